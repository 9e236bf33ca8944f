/*
 * Tests MovieFile against clips that mkclip writes on the spot, so the right answer to each check
 * follows from the options given. Pictures are checked through their colour, which mkclip turns
 * back into a frame number, and sound through sample values that state their own position. The
 * fixture gives each test a fresh directory and removes it afterwards. Besides decoding, the tests
 * cover the sources Open must refuse by returning null, track details and the list of extensions.
 */
#include "platform/media/movie_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/mkclip/clip_writer.h"

namespace platform::media {
namespace {

class MovieFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_file_XXXXXX";
    // mkdtemp writes the directory's real name over the X's in place, so pattern must be a
    // writable string, and dir_ is taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Clip(const std::string& name, const mkclip::ClipOptions& o) {
    const std::string path = dir_ + "/" + name;
    std::string error;
    // EXPECT, not ASSERT: a fatal assertion can only be used in a function returning void. The
    // path is returned even when writing failed, with the error in the test's log.
    EXPECT_TRUE(mkclip::WriteClip(path, o, &error)) << error;
    return path;
  }
  static int FrameAtCentre(const gfx::Image& image) {
    // The centre is worked out from the picture's own size, so it also holds for pictures that are
    // not 320 x 240.
    const auto p = image.PixelAt(image.width() / 2, image.height() / 2);
    return mkclip::FrameFromColour(p.r, p.g, p.b);
  }

  std::string dir_;
};

TEST_F(MovieFileTest, ClipReportsSizeDurationAndStreams) {
  mkclip::ClipOptions o;
  o.seconds = 5;
  auto movie = MovieFile::Open(Clip("clip.mov", o));
  ASSERT_NE(movie, nullptr);
  // Only seconds was set: the size, frame rate, sample rate and channels checked here are mkclip's
  // defaults, and a change to those breaks this test.
  EXPECT_EQ(movie->NaturalSize(), (gfx::Size{320, 240}));
  // The tolerance is a little over one frame, which lasts 0.04 s at 25 fps.
  EXPECT_NEAR(movie->Duration().Seconds(), 5.0, 0.05);
  EXPECT_EQ(movie->Duration().scale, 1000);
  EXPECT_TRUE(movie->HasVideo());
  EXPECT_TRUE(movie->HasAudio());
  EXPECT_DOUBLE_EQ(movie->FrameRate(), 25.0);
  EXPECT_EQ(movie->AudioSampleRate(), 44100);
  EXPECT_EQ(movie->AudioChannels(), 2);
}

TEST_F(MovieFileTest, ExactSeekShowsTheFrameOfThatTime) {
  mkclip::ClipOptions o;
  o.seconds = 5;
  auto movie = MovieFile::Open("file://" + Clip("seek.mov", o));
  ASSERT_NE(movie, nullptr);
  struct Case {
    double seconds;
    int frame;
  };
  // 2 s is frame 50 at 25 fps, between key frames (one a second).
  for (const Case& c : {Case{2.0, 50}, Case{0.0, 0}, Case{2.03, 50}, Case{1.0, 25}, Case{4.96, 124},
                        Case{0.5, 12}}) {
    gfx::Image picture;
    ASSERT_TRUE(movie->PictureAt(TimeValue::FromSeconds(c.seconds), picture)) << c.seconds;
    EXPECT_EQ(picture.width(), 320);
    // A time between two frames belongs to the earlier one: 2.03 x 25 = 50.75 gives 50 and 0.5 x
    // 25 = 12.5 gives 12. 4.96 s is the start of frame 124, the last of the clip's 125.
    EXPECT_EQ(FrameAtCentre(picture), c.frame) << c.seconds;
  }
  // Asked in another time scale, the same frame.
  gfx::Image picture;
  // 1200 / 600 is 2 s, the first case above.
  ASSERT_TRUE(movie->PictureAt(TimeValue{1200, 600}, picture));
  EXPECT_EQ(FrameAtCentre(picture), 50);
}

TEST_F(MovieFileTest, SampleAspectWidensTheNaturalSize) {
  mkclip::ClipOptions o;
  o.seconds = 1;
  o.audio = false;
  o.sar_num = 2;
  o.sar_den = 1;
  auto movie = MovieFile::Open(Clip("wide.mov", o));
  ASSERT_NE(movie, nullptr);
  // 320 x 2 / 1 = 640: the sample aspect stretches the width and leaves the height.
  EXPECT_EQ(movie->NaturalSize(), (gfx::Size{640, 240}));
  EXPECT_FALSE(movie->HasAudio());
  gfx::Image picture;
  ASSERT_TRUE(movie->PictureAt(TimeValue{0, 1000}, picture));
  // The decoded picture has the widened size too, not just the reported one.
  EXPECT_EQ(picture.width(), 640);
}

TEST_F(MovieFileTest, SoundOnlyAndUnreadableFiles) {
  mkclip::ClipOptions o;
  o.seconds = 1;
  o.video = false;
  auto sound = MovieFile::Open(Clip("tone.wav", o));
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(sound->HasVideo());
  EXPECT_TRUE(sound->HasAudio());
  EXPECT_NEAR(sound->Duration().Seconds(), 1.0, 0.05);
  gfx::Image picture;
  EXPECT_FALSE(sound->PictureAt(TimeValue{0, 1000}, picture));

  const std::string text = dir_ + "/notes.mov";
  // The unnamed stream is closed at the end of this statement, so the text is on disk before Open
  // reads it.
  std::ofstream(text) << "not a movie at all";
  EXPECT_EQ(MovieFile::Open(text), nullptr);
  EXPECT_EQ(MovieFile::Open(dir_ + "/missing.mov"), nullptr);
  EXPECT_EQ(MovieFile::Open(""), nullptr);
  // Nothing answers there; and no protocol but files and HTTP(S) is opened.
  EXPECT_EQ(MovieFile::Open("http://127.0.0.1:9/clip.mov"), nullptr);
  EXPECT_EQ(MovieFile::Open("ftp://127.0.0.1:9/clip.mov"), nullptr);
  EXPECT_EQ(MovieFile::Open("concat:" + text + "|" + text), nullptr);
  EXPECT_EQ(MovieFile::OpenMemory({}), nullptr);
}

TEST_F(MovieFileTest, OpensFromMemoryToo) {
  mkclip::ClipOptions o;
  o.seconds = 1;
  const std::string path = Clip("mem.mov", o);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses round the first argument keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto movie = MovieFile::OpenMemory(std::move(bytes));
  ASSERT_NE(movie, nullptr);
  gfx::Image picture;
  ASSERT_TRUE(movie->PictureAt(TimeValue::FromSeconds(0.4), picture));
  EXPECT_EQ(FrameAtCentre(picture), 10);
}

TEST_F(MovieFileTest, DemuxableExtensions) {
  const auto& list = MovieFile::DemuxableExtensions();
  for (const char* ext : {"mov", "mp4", "avi", "wav", "flv", "mkv"}) {
    EXPECT_TRUE(std::binary_search(list.begin(), list.end(), ext)) << ext;
  }
  EXPECT_FALSE(std::binary_search(list.begin(), list.end(), "doc"));
  // binary_search above only means something on a sorted list, so the order is part of what
  // callers rely on.
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

TEST_F(MovieFileTest, TracksTellSamplesDurationScaleAndMpegRate) {
  mkclip::ClipOptions o;
  o.width = 64;
  o.height = 48;
  o.fps = 30;
  o.seconds = 2;
  o.time_scale = 600;
  auto movie = MovieFile::Open(Clip("tracks.mov", o));
  ASSERT_NE(movie, nullptr);
  const std::vector<MovieTrack>& tracks = movie->Tracks();
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].media_type, FourCC("vide"));
  EXPECT_TRUE(tracks[0].has_frame_rate);
  // 30 frames a second for 2 s; the duration below is the same 2 s in units of 1/600 s, 1200.
  EXPECT_EQ(tracks[0].sample_count, 60);
  EXPECT_EQ(tracks[0].time_scale, 600);
  EXPECT_EQ(tracks[0].display_duration, 1200);
  EXPECT_FALSE(tracks[0].mpeg);
  EXPECT_EQ(tracks[1].media_type, 0x736F756Eu);  // 'soun'
  EXPECT_FALSE(tracks[1].has_frame_rate);

  // A copy, so the size, the 2 s length and the time scale of 600 carry over.
  mkclip::ClipOptions m = o;
  m.mpeg2 = true;
  m.fps = 25;
  m.audio = false;
  auto mpeg = MovieFile::Open(Clip("tracks_mpeg2.mp4", m));
  ASSERT_NE(mpeg, nullptr);
  ASSERT_EQ(mpeg->Tracks().size(), 1u);
  EXPECT_TRUE(mpeg->Tracks()[0].mpeg);
  // The rate is fixed point with 16 fraction bits: 25 frames a second is 25 x 65536 = 1638400.
  EXPECT_EQ(mpeg->Tracks()[0].encoded_frame_rate, 25 << 16);
  // Reading the rate left the file at its start: the first picture decodes.
  gfx::Image picture;
  ASSERT_TRUE(mpeg->PictureAt(TimeValue{0, 1000}, picture));
  EXPECT_EQ(FrameAtCentre(picture), 0);
  ASSERT_TRUE(mpeg->PictureAt(TimeValue{1000, 1000}, picture));
  EXPECT_EQ(FrameAtCentre(picture), 25);
}

// A mono 16-bit PCM file whose sample n holds n - 28800 (so each sample
// says where it is), 48000 samples a second for 1.2 s, written field by
// field.
std::string CountingWav(const std::string& path) {
  // 57600 is 48000 x 1.2. The values run from -28800 to 28799, which fits 16 bits without
  // repeating, so a value names exactly one sample.
  constexpr uint32_t kRate = 48000, kSamples = 57600;
  std::string b;
  // WAV fields are little-endian: the low byte goes first whatever the host's byte order.
  auto u16 = [&b](uint32_t v) { b.push_back(char(v & 0xff)), b.push_back(char(v >> 8 & 0xff)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
  b += "RIFF";
  // The RIFF size leaves out its own 8 bytes of tag and size: 36 bytes of remaining header plus
  // the samples.
  u32(36 + kSamples * 2);
  b += "WAVEfmt ";
  u32(16);         // format chunk size
  u16(1);          // PCM
  u16(1);          // channels
  u32(kRate);      // sample rate
  u32(kRate * 2);  // bytes a second
  u16(2);          // bytes a frame
  u16(16);         // bits a sample
  b += "data";
  u32(kSamples * 2);
  for (uint32_t n = 0; n < kSamples; ++n) u16(uint16_t(int16_t(int(n) - 28800)));
  std::ofstream(path, std::ios::binary) << b;
  return path;
}

// Sound read after a seek starts at the sample of that time, to the
// sample, wherever the time falls in the file's packets: in the
// hand-written file, and in a movie whose sound comes in packets of 1024
// samples (21.33 ms) beside its pictures.
TEST_F(MovieFileTest, SoundSeeksToTheSampleOfTheTime) {
  mkclip::ClipOptions o;
  o.seconds = 1.2;
  o.sample_rate = 48000;
  o.channels = 1;
  // The same ramp as in CountingWav, as floats, so one set of checks serves both files.
  for (int n = 0; n < 57600; ++n) o.sound.push_back(float(n - 28800) / 32767.0f);
  for (const std::string& path : {CountingWav(dir_ + "/count.wav"), Clip("count.mov", o)}) {
    SCOPED_TRACE(path);
    auto movie = MovieFile::Open(path);
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->AudioSampleRate(), 48000);
    // Turns a float back into its sample number: -28800 / 32768 gives 0. Rounding absorbs the
    // small error of the float conversions.
    auto sample = [](float f) { return std::lround(f * 32768.0f) + 28800; };
    // 21 and 22 ms lie on either side of the first packet boundary, and 43 ms just past the second
    // at 42.67 ms. 1199 ms starts at sample 57552, leaving 48 to read.
    for (int64_t ms : {0, 1, 7, 21, 22, 43, 333, 1000, 1111, 1199}) {
      ASSERT_TRUE(movie->SeekAudio(TimeValue{ms, 1000}, 48000, 1));
      float first[3] = {};
      ASSERT_EQ(movie->ReadAudio(first, 3), 3u) << ms;
      // 48 samples make a millisecond, so 333 ms must start at sample 15984.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(sample(first[k]), ms * 48 + k) << "at " << ms << " ms, sample " << k;
    }
    // A time given in another scale lands on its sample too.
    ASSERT_TRUE(movie->SeekAudio(TimeValue{701, 600}, 48000, 1));
    float first = 0;
    ASSERT_EQ(movie->ReadAudio(&first, 1), 1u);
    // 701 x 48000 / 600 = 56080. Rounding the time to 1168 ms first would land on 56064.
    EXPECT_EQ(sample(first), 56080);  // 701 / 600 s
  }
}

}  // namespace
}  // namespace platform::media

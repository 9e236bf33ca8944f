/*
 * Checks the stateless movie helpers against fake movies: display size, attribute store, frame
 * rate, track lookup, argument checks and the frame rate read from an MPEG sequence header. The
 * attribute store is shared by the whole process, and a size put there under a movie's key
 * overrides that movie's own bounds. The fixture therefore clears the store after each of its
 * tests and catches trace output, so that reports of bad arguments can be counted and read in call
 * order.
 */
#include "moviekit/player/movie_statics.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moviekit/tests/fake_movie.h"
#include "moviekit/util/tnd_log.h"
#include "platform/media/movie.h"

namespace {

using moviekit_testing::FakeMovie;
using moviekit_testing::SoundTrack;
using moviekit_testing::VideoTrack;
using platform::gfx::Size;

class MovieStaticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures the fixture itself, so TearDown has to take it out before the fixture is
    // destroyed.
    moviekit::SetTraceSinkForTesting(
        [this](int level, const std::string&, const std::string& text) { errors_.push_back({level, text}); });
  }
  void TearDown() override {
    moviekit::SetTraceSinkForTesting(nullptr);
    MovieStatics::ResetForTesting();
  }
  // Level and text of each trace entry, oldest first.
  std::vector<std::pair<int, std::string>> errors_;
};

// The first three sizes come out as 16:9 (1440 * 9 / 16 = 810) and the three 720-wide standard
// definition sizes as 4:3 (720 * 3 / 4 = 540). The width is kept and only the height changes. 720
// x 400 stays as it is, so a width of 720 alone does not trigger the correction.
TEST_F(MovieStaticsTest, DisplaySizeCorrectsAnamorphicAndStandardDefinitionFrames) {
  struct Case {
    Size natural, shown;
  } cases[] = {
      {{1440, 1080}, {1440, 810}}, {{1280, 1080}, {1280, 720}}, {{960, 720}, {960, 540}},
      {{720, 576}, {720, 540}},    {{720, 480}, {720, 540}},    {{720, 486}, {720, 540}},
      {{1920, 1080}, {1920, 1080}}, {{720, 400}, {720, 400}},
  };
  for (const Case& c : cases) {
    FakeMovie movie(c.natural);
    QDRect r;
    MovieStatics::natureSize_size(&movie, &r);
    // QDRect lists top, left, bottom, right, so the height comes before the width.
    EXPECT_EQ(r, (QDRect{0, 0, int16_t(c.shown.height), int16_t(c.shown.width)})) << c.natural.width;
    Size out;
    MovieStatics::natureSize_outSize(&c.natural, &out);
    EXPECT_EQ(out.width, c.shown.width);
    EXPECT_EQ(out.height, c.shown.height) << c.natural.width << "x" << c.natural.height;
  }
}

TEST_F(MovieStaticsTest, AStoredSizeWinsOverTheNaturalBoundsAndIsKeyedByTheWholePointer) {
  FakeMovie movie({320, 240});
  // The stored size passes through the same correction as a natural one: 1440 x 1080 is read back
  // as 1440 x 810, not as the movie's own 320 x 240.
  MovieStatics::updateMovieAttribute_key(Size{1440, 1080}, MovieStatics::keyForMovie(&movie));
  QDRect r;
  MovieStatics::natureSize_size(&movie, &r);
  EXPECT_EQ(r, (QDRect{0, 0, 810, 1440}));
  // Two movies whose addresses agree in their low 32 bits keep apart.
  const auto* a = reinterpret_cast<const platform::media::Movie*>(uintptr_t(0x100000010));
  // These made-up addresses are only turned into keys and must not be dereferenced. The key is the
  // full address in decimal: 0x100000010 is 4294967296 + 16.
  const auto* b = reinterpret_cast<const platform::media::Movie*>(uintptr_t(0x200000010));
  EXPECT_NE(MovieStatics::keyForMovie(a), MovieStatics::keyForMovie(b));
  EXPECT_EQ(MovieStatics::keyForMovie(a), "4294967312");
}

// The outputs start with odd values so that any write to them would show.
TEST_F(MovieStaticsTest, NothingHappensWithoutBothArguments) {
  QDRect r{1, 2, 3, 4};
  MovieStatics::natureSize_size(nullptr, &r);
  EXPECT_EQ(r, (QDRect{1, 2, 3, 4}));
  FakeMovie movie;
  MovieStatics::natureSize_size(&movie, nullptr);
  Size out{7, 7};
  MovieStatics::natureSize_outSize(nullptr, &out);
  EXPECT_EQ(out.width, 7);
}

TEST_F(MovieStaticsTest, AttributeStore) {
  EXPECT_FALSE(MovieStatics::attributeForKey("k").has_value());
  // Looking up an absent key must not create the dictionary; the first store does. The null check
  // also relies on the reset after earlier tests that stored something.
  EXPECT_EQ(gMovieDictionary, nullptr);
  MovieStatics::updateMovieAttribute_key(std::string("v"), "k");
  ASSERT_NE(gMovieDictionary, nullptr);
  EXPECT_EQ(std::any_cast<std::string>(MovieStatics::attributeForKey("k")), "v");
  EXPECT_FALSE(MovieStatics::attributeForKey("").has_value());
}

// The rate is samples divided by seconds: 6000 units at 600 a second are 10 s, so 300 samples give
// 30.
TEST_F(MovieStaticsTest, StaticFrameRate) {
  struct Case {
    int64_t samples, duration;
    int32_t scale;
    double fps;
  } cases[] = {
      {300, 6000, 600, 30},
      {0, 6000, 600, 0},
      // Samples without a display duration: 0, not a division by 0.
      {300, 0, 600, 0},
  };
  for (const Case& c : cases) {
    const platform::media::MovieTrack t = VideoTrack(c.samples, c.duration, c.scale);
    // Starting at -1 proves that a rate of 0 was really written.
    double fps = -1;
    EXPECT_EQ(MediaGetStaticFrameRate(&t, &fps), 0);
    EXPECT_EQ(fps, c.fps) << c.samples << " " << c.duration;
    // The sound track comes first, so the video track has to be found by its type and not by its
    // position.
    FakeMovie movie({320, 240}, {SoundTrack(), t});
    EXPECT_EQ(MovieStatics::frameRate(&movie), c.fps);
  }
  FakeMovie sound_only({0, 0}, {SoundTrack()});
  EXPECT_EQ(MovieStatics::frameRate(&sound_only), 0);
  EXPECT_EQ(MovieStatics::frameRate(nullptr), 0);
}

TEST_F(MovieStaticsTest, MpegMoviesReportTheirEncodedRate) {
  platform::media::MovieTrack t = VideoTrack(300, 6000, 600);
  t.mpeg = true;
  // The encoded rate is 16.16 fixed point, hence the shift. It wins over the 30 that 300 samples
  // in 10 s would give.
  t.encoded_frame_rate = 25 << 16;
  FakeMovie movie({320, 240}, {t});
  EXPECT_EQ(MovieStatics::frameRate(&movie), 25);
  // Without the encoded rate the samples count.
  movie.tracks_[0].encoded_frame_rate = 0;
  EXPECT_EQ(MovieStatics::frameRate(&movie), 30);
}

// A disabled video track gives no frame rate, yet the track type queries still count it.
TEST_F(MovieStaticsTest, DisabledTracksAndTrackTypes) {
  platform::media::MovieTrack t = VideoTrack(300, 6000, 600);
  t.enabled = false;
  FakeMovie movie({320, 240}, {t, SoundTrack()});
  EXPECT_EQ(MovieStatics::frameRate(&movie), 0);
  EXPECT_TRUE(MovieStatics::hasTrack_type(&movie, platform::media::FourCC("soun")));
  EXPECT_TRUE(MovieStatics::hasTrack_type(&movie, platform::media::FourCC("vide")));
  EXPECT_FALSE(MovieStatics::hasTrack_type(&movie, platform::media::FourCC("text")));
  EXPECT_FALSE(MovieStatics::hasTrack_type(nullptr, platform::media::kSoundMediaType));
  EXPECT_FALSE(MovieStatics::hasAudio(nullptr));
  EXPECT_TRUE(MovieStatics::hasVideo(&movie));
}

TEST_F(MovieStaticsTest, MissingArgumentsAreReportedAndAnswerParamErr) {
  const platform::media::MovieTrack t = VideoTrack(300, 6000, 600);
  FakeMovie movie({320, 240}, {t});
  // Arbitrary non-null handles: they pass the null checks, and line up with the later check that a
  // refused call leaves its outputs alone.
  Media media = reinterpret_cast<Media>(uintptr_t(1));
  MediaHandler handler = reinterpret_cast<MediaHandler>(uintptr_t(1));
  bool is_mpeg = true;
  double fps = 7;
  Fixed rate = 7;
  EXPECT_EQ(MovieGetVideoMediaAndMediaHandler(nullptr, &media, &handler), -50);
  EXPECT_EQ(MovieGetVideoMediaAndMediaHandler(&movie, nullptr, &handler), -50);
  EXPECT_EQ(MovieGetVideoMediaAndMediaHandler(&movie, &media, nullptr), -50);
  EXPECT_EQ(media, reinterpret_cast<Media>(uintptr_t(1)));
  EXPECT_EQ(IsMPEGMediaHandler(nullptr, &is_mpeg), -50);
  EXPECT_EQ(IsMPEGMediaHandler(&t, nullptr), -50);
  EXPECT_TRUE(is_mpeg);
  EXPECT_EQ(MediaGetStaticFrameRate(nullptr, &fps), -50);
  EXPECT_EQ(MediaGetStaticFrameRate(&t, nullptr), -50);
  EXPECT_EQ(fps, 7);
  EXPECT_EQ(MPEGMediaGetStaticFrameRate(nullptr, &rate), -50);
  EXPECT_EQ(MPEGMediaGetStaticFrameRate(&t, nullptr), -50);
  EXPECT_EQ(rate, 7);
  // Nine refused calls, one report each, in call order; index 2 is the call without a handler
  // output, index 8 the last one. The assertion stops the test before the indexing below could run
  // past the end.
  ASSERT_EQ(errors_.size(), 9u);
  EXPECT_EQ(errors_[0].first, 8);
  for (const char* part : {"MovieGetVideoMediaAndMediaHandler", "MovieStatics", "98", "inMovie != nil"})
    EXPECT_NE(errors_[0].second.find(part), std::string::npos) << errors_[0].second;
  EXPECT_NE(errors_[2].second.find("100"), std::string::npos);
  EXPECT_NE(errors_[2].second.find("outMediaHandler != nil"), std::string::npos);
  EXPECT_NE(errors_[4].second.find("outIsMPEG != nil"), std::string::npos);
  EXPECT_NE(errors_[5].second.find("40"), std::string::npos);
  EXPECT_NE(errors_[8].second.find("outStaticFrameRate != nil"), std::string::npos);
  EXPECT_NE(errors_[8].second.find("75"), std::string::npos);
}

// The byte after the three size bytes holds the aspect in its high half and the rate code in its
// low half: 0x15 is aspect 1, code 5, 30 a second. The second sample starts with a stray byte, so
// the start code has to be searched for. An unassigned code (9), a header cut before the rate byte
// and a picture start code all give 0.
TEST(MpegSequenceHeaderTest, RateCodes) {
  // Sequence header: start code, 352 x 240, aspect 1, rate code, bit rate...
  const std::vector<uint8_t> thirty = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x15, 0xFF, 0xFF};
  EXPECT_EQ(platform::media::MpegSequenceFrameRate(thirty), 30 * 65536);
  const std::vector<uint8_t> ntsc = {0xAA, 0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x14, 0x00};
  EXPECT_EQ(platform::media::MpegSequenceFrameRate(ntsc), 1964116);  // 30000/1001 in 16.16, rounded
  const std::vector<uint8_t> pal = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x33};
  EXPECT_EQ(platform::media::MpegSequenceFrameRate(pal), 25 * 65536);
  const std::vector<uint8_t> bad_code = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x19};
  EXPECT_EQ(platform::media::MpegSequenceFrameRate(bad_code), 0);
  const std::vector<uint8_t> cut = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0};
  EXPECT_EQ(platform::media::MpegSequenceFrameRate(cut), 0);
  const std::vector<uint8_t> picture = {0x00, 0x00, 0x01, 0x00, 0x16, 0x00, 0xF0, 0x15};
  EXPECT_EQ(platform::media::MpegSequenceFrameRate(picture), 0);
}

}  // namespace

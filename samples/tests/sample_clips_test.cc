// The clips of the sample presentation's media page, as the build wrote
// them: the movie's pictures carry their frame numbers at the times they
// are shown, its sound track is the spoken count where the speech put it,
// and the sound clip is speech that opens as a sound-only movie.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mediachannels/audio/testing/envelope.h"
#include "platform/audio/wav_format.h"
#include "platform/media/movie_file.h"
#include "tools/mkclip/clip_writer.h"

namespace {

using platform::media::MovieFile;
using platform::media::TimeValue;

bool LoadWav(const std::string& path, platform::audio::WavData& out) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return platform::audio::ParseWav(bytes, out);
}

TEST(SampleClipsTest, MoviePicturesCarryTheFrameShownAtTheirTime) {
  auto movie = MovieFile::Open(QVX_SAMPLE_MOVIE);
  ASSERT_NE(movie, nullptr);
  EXPECT_NEAR(movie->Duration().Seconds(), 21.0, 0.05);
  EXPECT_EQ(movie->NaturalSize().width, 640);
  EXPECT_EQ(movie->NaturalSize().height, 360);
  EXPECT_DOUBLE_EQ(movie->FrameRate(), 25.0);
  // Across a whole second, the middle, and the last frame.
  for (int frame : {0, 1, 24, 25, 262, 401, 524}) {
    std::vector<uint32_t> words;
    int w = 0, h = 0;
    ASSERT_TRUE(movie->PictureWordsAt(TimeValue::FromSeconds((frame + 0.5) / 25.0, 100000), words, w, h)) << frame;
    ASSERT_EQ(words.size(), size_t(w) * size_t(h));
    const uint32_t px = words[size_t(h / 2) * size_t(w) + size_t(w / 2)];
    EXPECT_EQ(mkclip::FrameFromColour(uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)), frame);
  }
}

TEST(SampleClipsTest, MovieSoundIsTheSpokenCountFromItsStart) {
  platform::audio::WavData speech;
  ASSERT_TRUE(LoadWav(QVX_SAMPLE_MOVIE_SPEECH, speech));
  ASSERT_EQ(speech.format.channels, 1u);
  const int rate = static_cast<int>(speech.format.sample_rate);
  auto movie = MovieFile::Open(QVX_SAMPLE_MOVIE);
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->HasAudio());
  ASSERT_TRUE(movie->SeekAudio(TimeValue{0, 1000}, rate, 1));
  std::vector<float> sound(size_t(rate) * 22);
  sound.resize(movie->ReadAudio(sound.data(), sound.size()));
  EXPECT_NEAR(double(sound.size()) / rate, 21.0, 0.05);
  const int speechMs = static_cast<int>(speech.samples.size() * 1000 / size_t(rate));
  ASSERT_GT(speechMs, 15000);  // a count of twenty, about a word a second
  const auto a = audiotest::Align(audiotest::Envelope(speech.samples, rate), audiotest::Envelope(sound, rate), 0,
                                  speechMs, 200);
  EXPECT_GE(a.correlation, 0.99);
  EXPECT_EQ(a.lagMs, 0);
  // Silence after the count.
  double tail = 0;
  for (size_t i = speech.samples.size() + size_t(rate / 100); i < sound.size(); ++i) tail += std::fabs(sound[i]);
  EXPECT_LT(tail, 1e-3);
}

TEST(SampleClipsTest, SoundClipIsSpeechThatOpensAsASoundOnlyMovie) {
  platform::audio::WavData clip;
  ASSERT_TRUE(LoadWav(QVX_SAMPLE_SOUND_CLIP, clip));
  const double seconds = double(clip.samples.size()) / clip.format.channels / clip.format.sample_rate;
  EXPECT_GT(seconds, 0.5);
  EXPECT_LT(seconds, 6.0);
  auto movie = MovieFile::Open(QVX_SAMPLE_SOUND_CLIP);
  ASSERT_NE(movie, nullptr);
  EXPECT_FALSE(movie->HasVideo());
  EXPECT_TRUE(movie->HasAudio());
  EXPECT_NEAR(movie->Duration().Seconds(), seconds, 0.05);
  // Speech, not silence: a tenth of the 10 ms windows well above the floor.
  const auto env = audiotest::Envelope(clip.samples, static_cast<int>(clip.format.sample_rate));
  size_t loud = 0;
  for (double e : env) loud += e > 0.02;
  EXPECT_GT(loud, env.size() / 10);
}

}  // namespace

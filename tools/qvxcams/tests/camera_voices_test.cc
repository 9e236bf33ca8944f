// The mouth's track from a voices file and the WAVs of its lines: each
// camera's mouth moves only while its own speaker talks.
#include "tools/qvxcams/camera_voices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tools/audiofixtures/audio_fixture.h"

namespace {

// The say lines are counted from 0 across all speakers, and the count names the WAV: Ann's are
// say-0 and say-2, Bob's is say-1.
constexpr const char* kVoices =
    "voice Ann voip ssrc=7 codec=opus espeak=en+f3\n"
    "voice Bob voip ssrc=9 codec=alaw espeak=en+m3\n"
    "say 1000 Ann Hello.\n"
    "say 3000 Bob Hi.\n"
    "say 4000 Ann Bye.\n";

// A square wave of 6000 has an RMS of 6000, loud enough to open the mouth wide in a frame it
// fills.
audiofixture::Wav Loud(int rate, int ms) {
  audiofixture::Wav wav{rate, {}};
  for (int i = 0; i < rate * ms / 1000; ++i) wav.samples.push_back(int16_t(i % 2 ? 6000 : -6000));
  return wav;
}

class CameraVoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    folder_ = ::testing::TempDir() + "qvxcams_voices_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder_);
    // The lengths set which frames the test expects to be loud, and the rates differ so that each
    // file's own rate has to be used.
    ASSERT_TRUE(audiofixture::SaveWav(folder_ + "/say-0.wav", Loud(22050, 400)));
    ASSERT_TRUE(audiofixture::SaveWav(folder_ + "/say-1.wav", Loud(16000, 600)));
    ASSERT_TRUE(audiofixture::SaveWav(folder_ + "/say-2.wav", Loud(22050, 200)));
    std::string error;
    ASSERT_TRUE(qvxvoices::ParseVoicesScript(kVoices, voices_, &error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
  qvxvoices::VoicesScript voices_;
};

TEST_F(CameraVoicesTest, EachMouthMovesWithItsOwnSpeaker) {
  std::string error;
  const auto ann = qvxcams::SpeakerSpeech(voices_, folder_, "Ann", &error);
  const auto bob = qvxcams::SpeakerSpeech(voices_, folder_, "Bob", &error);
  // Both results must hold a value before they are dereferenced below.
  ASSERT_TRUE(ann && bob) << error;
  ASSERT_EQ(ann->size(), 2u);
  EXPECT_EQ((*ann)[0].ms, 1000u);
  EXPECT_EQ((*ann)[0].rate, 22050);
  EXPECT_EQ((*ann)[1].ms, 4000u);
  ASSERT_EQ(bob->size(), 1u);
  const auto ann_mouth = qvxcams::MouthTrack(*ann, 90);
  const auto bob_mouth = qvxcams::MouthTrack(*bob, 90);
  // Ann: frames 15..20 and 60..62; Bob: frames 45..53.
  for (uint32_t f = 0; f < 90; ++f) {
    // Frame n starts at n * 1000 / 15 ms. Ann's 1000 to 1400 ms is frames 15 to 20 and her 4000 to
    // 4200 ms frames 60 to 62; Bob's 3000 to 3600 ms is frames 45 to 53.
    const bool ann_talks = (f >= 15 && f <= 20) || (f >= 60 && f <= 62);
    const bool bob_talks = f >= 45 && f <= 53;
    EXPECT_EQ(ann_mouth[f] > 0.9f, ann_talks) << "frame " << f;
    EXPECT_EQ(bob_mouth[f] > 0.9f, bob_talks) << "frame " << f;
    if (!ann_talks) {
      EXPECT_LT(ann_mouth[f], 0.6f) << "frame " << f;
    }
    if (!bob_talks) {
      EXPECT_EQ(bob_mouth[f], 0.0f) << "frame " << f;
    }
  }
}

TEST_F(CameraVoicesTest, AnUnknownSpeakerOrAMissingWavIsAnError) {
  std::string error;
  EXPECT_EQ(qvxcams::SpeakerSpeech(voices_, folder_, "Cleo", &error), std::nullopt);
  EXPECT_EQ(error, "no speaker Cleo in the voices file");
  // This is Ann's second line. One missing WAV fails her whole result, though say-0.wav is still
  // there.
  std::filesystem::remove(folder_ + "/say-2.wav");
  EXPECT_EQ(qvxcams::SpeakerSpeech(voices_, folder_, "Ann", &error), std::nullopt);
  EXPECT_EQ(error, "cannot read " + folder_ + "/say-2.wav");
  // Bob's lines are all there.
  EXPECT_TRUE(qvxcams::SpeakerSpeech(voices_, folder_, "Bob", &error).has_value());
}

}  // namespace

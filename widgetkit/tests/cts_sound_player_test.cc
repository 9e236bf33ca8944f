/*
 * Plays short silent wave files on a null audio backend and checks when players and finish
 * callbacks come and go. The fixture puts the run loop on a manual clock, so playback moves on
 * when a test calls RunFor. The tests give TNDPlaySoundFile a path and keep no player, so they
 * follow its lifetime through the static count CTSoundPlayer::Alive().
 */
#include "widgetkit/cts_sound_player.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/wav_format.h"
#include "platform/base/file_io.h"

namespace {

class SoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    platform::audio::Sound::SetBackend(platform::audio::CreateNullBackend(), &platform::RunLoop::Current());
  }
  // Pending work runs while the backend and clock are still there. The clock is a member of the
  // fixture, so the run loop must let go of it before the fixture is destroyed.
  void TearDown() override {
    platform::RunLoop::Current().RunUntilIdle();
    platform::audio::Sound::SetBackend(nullptr, nullptr);
    platform::RunLoop::Current().SetClock(nullptr);
  }
  // A quarter second of mono 8 kHz silence.
  std::string Wav(const char* name) {
    platform::audio::StreamFormat f{8000, 1};
    // 8000 samples a second at 2 bytes each make 16000 bytes a second, so 4000 bytes last 0.25 s.
    // The size in the header must match the zero bytes added below.
    std::vector<uint8_t> bytes = platform::audio::Pcm16WavHeader(f, 4000);
    bytes.resize(bytes.size() + 4000);
    const std::string path = ::testing::TempDir() + "/" + name;
    EXPECT_TRUE(platform::WriteFileAtomically(path, bytes, 0600));
    return path;
  }
  platform::ManualClock clock_;
};

TEST_F(SoundPlayerTest, APlayerLivesUntilItsSoundHasEnded) {
  TNDPlaySoundFile({Wav("wk_sound.wav")});
  EXPECT_EQ(CTSoundPlayer::Alive(), 1);
  // 100 ms is inside the 250 ms sound; the next step brings the total to 400 ms, well past its
  // end.
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(100));
  EXPECT_EQ(CTSoundPlayer::Alive(), 1);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(CTSoundPlayer::Alive(), 0);
}

TEST_F(SoundPlayerTest, FailuresAreSilent) {
  const std::string text = ::testing::TempDir() + "/wk_not_sound.wav";
  ASSERT_TRUE(platform::WriteFileAtomically(text, std::vector<uint8_t>{'h', 'i'}, 0600));
  for (const std::string& path : {std::string(), text, ::testing::TempDir() + "/wk_missing.wav",
                                  std::string(5000, 'a')}) {
    TNDPlaySoundFile({path});
    EXPECT_EQ(CTSoundPlayer::Alive(), 0) << path.substr(0, 40);
  }
  EXPECT_EQ(CTSoundPlayer::initWith(text), nullptr);
}

TEST_F(SoundPlayerTest, ASoundTellsItsEndOrItsStop) {
  auto sound = platform::audio::Sound::FromFile(Wav("wk_sound2.wav"));
  ASSERT_NE(sound, nullptr);
  EXPECT_DOUBLE_EQ(sound->duration(), 0.25);
  std::vector<bool> ends;
  sound->on_finish = [&](platform::audio::Sound&, bool finished) { ends.push_back(finished); };
  ASSERT_TRUE(sound->Play());
  EXPECT_FALSE(sound->Play());  // already playing
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(400));
  ASSERT_TRUE(sound->Play());
  sound->Stop();
  EXPECT_FALSE(sound->IsPlaying());
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(400));
  // The first play ran out (true) and the second was stopped (false). The 400 ms after Stop()
  // would show a second report for the same play.
  EXPECT_EQ(ends, (std::vector<bool>{true, false}));
  // Destroyed while playing: nobody is told.
  ASSERT_TRUE(sound->Play());
  sound.reset();
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(400));
  EXPECT_EQ(ends.size(), 2u);
}

}  // namespace

#include "platform/audio/playback_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace platform::audio {
namespace {

TEST(PlaybackSettings, VolumeIsClampedAndMuteSilences) {
  ResetPlaybackSettings();
  struct Case {
    float asked;
    float kept;
  } cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {std::nanf(""), 0.0f}};
  for (const Case& c : cases) {
    SetPlaybackVolume(c.asked);
    EXPECT_EQ(CurrentPlaybackSettings().volume, c.kept) << c.asked;
  }
  SetPlaybackVolume(0.25f);
  std::vector<float> samples{1.0f, -0.5f, 0.0f};
  ApplyGain(samples.data(), samples.size(), CurrentPlaybackSettings().Gain());
  EXPECT_EQ(samples, (std::vector<float>{0.25f, -0.125f, 0.0f}));
  SetPlaybackMuted(true);
  EXPECT_EQ(CurrentPlaybackSettings().Gain(), 0.0f);
  ResetPlaybackSettings();
  EXPECT_EQ(CurrentPlaybackSettings().Gain(), 1.0f);
  EXPECT_EQ(CurrentPlaybackSettings().name, "playback");
}

// Every change reaches each listener with the settings as they now stand;
// a removed one hears nothing more.
TEST(PlaybackSettings, ListenersHearEveryChange) {
  ResetPlaybackSettings();
  std::vector<PlaybackSettings> heard;
  const int id = AddPlaybackListener([&](const PlaybackSettings& s) { heard.push_back(s); });
  SetPlaybackIdentity("QVX2 Player", "video");
  SetPlaybackPaused(true);
  SetPlaybackPaused(true);  // no news
  SetPlaybackVolume(0.5f);
  RemovePlaybackListener(id);
  SetPlaybackMuted(true);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].name, "QVX2 Player");
  EXPECT_EQ(heard[0].role, "video");
  EXPECT_FALSE(heard[0].paused);
  EXPECT_TRUE(heard[1].paused);
  EXPECT_EQ(heard[2].volume, 0.5f);
  EXPECT_TRUE(heard[2].paused);
  ResetPlaybackSettings();
}

}  // namespace
}  // namespace platform::audio

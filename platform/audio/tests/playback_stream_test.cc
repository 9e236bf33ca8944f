#include "platform/audio/playback_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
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

// A thread changing the settings one change after another, each held up
// by its listener (a unit corking its stream on the server), lets in a
// thread that asked for them meanwhile: its next change comes only after
// that thread has read them. Taken back at once, a plain lock went to the
// changing thread again, and a unit starting on another thread waited for
// as long as the changes went on.
TEST(PlaybackSettings, AThreadChangingWithoutPauseLetsAWaitingThreadIn) {
  ResetPlaybackSettings();
  constexpr auto kHang = std::chrono::seconds(60);  // only a hang waits this long
  std::mutex mu;
  std::condition_variable cv;
  int calls = 0;
  bool reader_waits = false;
  bool read = false;
  bool read_before_second_change = false;
  const int id = AddPlaybackListener([&](const PlaybackSettings&) {
    std::unique_lock l(mu);
    ++calls;
    cv.notify_all();
    if (calls == 1) {
      // Held until the reader waits for the registry this call holds.
      l.unlock();
      WaitForPlaybackRegistryWaiterForTesting(kHang);
      l.lock();
      reader_waits = PlaybackRegistryWaitersForTesting() > 0;
    } else if (calls == 2) {
      read_before_second_change = cv.wait_for(l, kHang, [&] { return read; });
    }
  });
  std::thread changer([] {
    for (int i = 0; i < 4; ++i) SetPlaybackPaused(i % 2 == 0);
  });
  {
    std::unique_lock l(mu);
    ASSERT_TRUE(cv.wait_for(l, kHang, [&] { return calls >= 1; }));
  }
  std::thread reader([&] {
    const bool paused = CurrentPlaybackSettings().paused;
    std::lock_guard l(mu);
    read = true;
    EXPECT_TRUE(paused);  // the first change's settings
    cv.notify_all();
  });
  changer.join();
  reader.join();
  RemovePlaybackListener(id);
  EXPECT_TRUE(reader_waits);
  EXPECT_TRUE(read_before_second_change);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(PlaybackRegistryWaitersForTesting(), 0u);
  ResetPlaybackSettings();
}

}  // namespace
}  // namespace platform::audio

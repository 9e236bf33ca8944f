#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"
#include "platform/audio/playback_stream.h"

namespace platform::audio {
namespace {

// A unit opened with no loop runs its callback on a thread of its own, and
// none runs once Stop() has returned.
TEST(OwnThreadUnitTest, CallbacksRunOnTheUnitsThreadUntilStop) {
  auto null = CreateNullBackend();
  std::mutex mu;
  std::condition_variable cv;
  int calls = 0;
  std::thread::id where;
  auto out = null->OpenOutput("", {{48000, 2}, 48, nullptr}, [&](float*, size_t) {
    std::lock_guard lock(mu);
    ++calls;
    where = std::this_thread::get_id();
    cv.notify_all();
  });
  ASSERT_TRUE(out && out->Start());
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return calls >= 3; });
    EXPECT_NE(where, std::this_thread::get_id());
  }
  out->Stop();
  EXPECT_FALSE(out->IsRunning());
  int after_stop;
  {
    std::lock_guard lock(mu);
    after_stop = calls;
  }
  // Starting again after a stop works too.
  ASSERT_TRUE(out->Start());
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return calls > after_stop; });
  }
  EXPECT_TRUE(out->Close());
}

// Pausing and playing from another thread reaches the unit's own thread:
// play goes on after every pause, and a unit closed while paused, or while
// a change for it is on its way, goes cleanly.
TEST(OwnThreadUnitTest, PauseAndPlayFromAnotherThread) {
  ResetPlaybackSettings();
  auto null = CreateNullBackend();
  std::mutex mu;
  std::condition_variable cv;
  int calls = 0;
  auto out = null->OpenOutput("", {{48000, 2}, 48, nullptr}, [&](float*, size_t) {
    std::lock_guard lock(mu);
    ++calls;
    cv.notify_all();
  });
  ASSERT_TRUE(out && out->Start());
  for (int round = 0; round < 20; ++round) {
    SetPlaybackPaused(true);
    int before;
    {
      std::lock_guard lock(mu);
      before = calls;
    }
    SetPlaybackPaused(false);
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return calls > before; });
  }
  SetPlaybackPaused(true);
  EXPECT_TRUE(out->Close());
  auto again = null->OpenOutput("", {{48000, 2}, 48, nullptr}, nullptr);
  ASSERT_TRUE(again && again->Start());
  SetPlaybackPaused(false);
  again.reset();
  ResetPlaybackSettings();
}

}  // namespace
}  // namespace platform::audio

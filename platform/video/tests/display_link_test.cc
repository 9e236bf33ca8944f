/*
 * Runs the link on a loop with a manual clock, on a stepped tick thread and on a real thread, to
 * check the tick times, stopping from inside a callback, and that Stop outlasts a running one.
 */
#include "platform/video/display_link.h"

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/tick_thread.h"

namespace platform::video {
namespace {

TEST(DisplayLink, TicksSixtyTimesASecondOnTheLoopUntilStoppedFromInside) {
  ManualClock clock;
  RunLoop& loop = RunLoop::Current();
  loop.SetClock(&clock);
  std::vector<Duration> times;
  DisplayLink* self = nullptr;
  DisplayLink link([&] {
    times.push_back(clock.Now());
    if (times.size() == 70) self->Stop();
  });
  self = &link;
  link.StartOn(loop);
  EXPECT_TRUE(link.running());
  loop.RunFor(1s);
  // The interval is 16666666 ns, so the 60th tick falls at 999999960 ns, just inside the second;
  // the 70th comes at 1166666620 ns.
  ASSERT_EQ(times.size(), 60u);
  EXPECT_EQ(times.front(), DisplayLink::kInterval);
  EXPECT_EQ(times[59], 60 * DisplayLink::kInterval);
  loop.RunFor(1s);
  EXPECT_EQ(times.size(), 70u);  // stopped inside the 70th
  EXPECT_FALSE(link.running());
  loop.SetClock(nullptr);
}

TEST(DisplayLink, OnItsOwnThreadItIsSteppedWithTheOtherTickThreads) {
  ManualClock clock;
  TickThreadStepper stepper(clock);
  std::atomic<int> ticks{0};
  DisplayLink link([&] { ++ticks; });
  link.Start();
  stepper.RunFor(DisplayLink::kInterval * 3);
  EXPECT_EQ(ticks.load(), 4);  // at once, then every interval
  link.Stop();
  EXPECT_FALSE(link.running());
  EXPECT_FALSE(stepper.HasThreads());
  stepper.RunFor(1s);
  EXPECT_EQ(ticks.load(), 4);
}

TEST(DisplayLink, StopWaitsForTheRunningCallback) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> finished{false};
  std::atomic<int> calls{0};
  DisplayLink link([&] {
    // Only the first call blocks: a second set_value on the promise would throw.
    if (calls++ == 0) {
      entered.set_value();
      released.wait();
      finished = true;
    }
  });
  link.Start();
  entered.get_future().wait();
  std::atomic<bool> finished_when_stop_returned{false};
  // Stop runs on its own thread because this one must still release the callback. The callback
  // holds the link's mutex until finished is set, so Stop cannot return with it false, whichever
  // thread gets ahead.
  std::thread stopper([&] {
    link.Stop();
    finished_when_stop_returned = finished.load();
  });
  release.set_value();
  stopper.join();
  EXPECT_TRUE(finished_when_stop_returned.load());
}

}  // namespace
}  // namespace platform::video

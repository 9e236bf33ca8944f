// The 1 ms threads: stepped by a manual clock they run exactly what is due
// and nothing else; free-running they end on request without waiting for
// the clock.
#include "platform/base/tick_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/base/process_clock.h"

namespace {

using namespace std::chrono_literals;
using platform::TickThread;
using platform::TickThreadStepper;

TEST(TickThread, SteppedThreadsTickOncePerMillisecondInTurn) {
  platform::ManualClock clock;
  clock.Set(1000s);
  TickThreadStepper stepper(clock);
  std::vector<int> order;  // appended by both threads, never at once
  std::vector<platform::Duration> times;
  EXPECT_FALSE(stepper.HasThreads());
  TickThread a, b;
  a.Start(1ms, [&] {
    order.push_back(1);
    times.push_back(clock.Now());
  });
  b.Start(1ms, [&] { order.push_back(2); });
  EXPECT_TRUE(stepper.HasThreads());
  EXPECT_TRUE(order.empty());  // nothing runs before the first step
  stepper.RunFor(10ms);
  ASSERT_GE(times.size(), 10u);
  EXPECT_EQ(times.back(), 1000s + 10ms);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_LE(times[i] - times[i - 1], 1ms);
  // Each step runs a's due ticks, then b's: the two never interleave otherwise.
  size_t ones = 0;
  for (int v : order) ones += v == 1;
  EXPECT_EQ(ones * 2, order.size());
  EXPECT_EQ(order.front(), 1);
  EXPECT_EQ(order.back(), 2);
  const size_t before = order.size();
  stepper.RunFor(0ms);  // the clock stays: nothing new is due
  EXPECT_EQ(order.size(), before);
}

TEST(TickThread, TheFinalTickRunsWithoutTheClockMoving) {
  for (bool stepped : {false, true}) {
    SCOPED_TRACE(stepped ? "stepped" : "free");
    platform::ManualClock clock;
    clock.Set(5s);
    std::unique_ptr<TickThreadStepper> stepper;
    if (stepped) stepper = std::make_unique<TickThreadStepper>(clock);
    // Free-running on a frozen process clock, the timer never comes due.
    platform::SetProcessClock(&clock);
    std::atomic<int> ticks{0};
    std::atomic<bool> end{false};
    TickThread t;
    t.Start(1ms, [&] {
      ++ticks;
      if (end) t.Quit();
    });
    EXPECT_TRUE(t.running());
    EXPECT_NE(t.loop(), nullptr);
    end = true;
    t.RunOnceAndJoin();
    EXPECT_FALSE(t.running());
    EXPECT_GE(ticks.load(), 1);
    platform::ResetProcessClockForTesting();
  }
}

TEST(TickThread, DestroyingARunningThreadEndsItWithoutATick) {
  platform::ManualClock clock;
  TickThreadStepper stepper(clock);
  std::atomic<int> ticks{0};
  {
    TickThread t;
    t.Start(1ms, [&] { ++ticks; });
  }
  EXPECT_EQ(ticks.load(), 0);
}

}  // namespace

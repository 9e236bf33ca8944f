/*
 * Drives TNDTimer through the current thread's run loop and counts the calls of Notify(). The
 * fixture gives the loop a manual clock, so the first tests can state exact times without waiting
 * for them. The leeway test goes back to the system clock and really waits.
 */
#include "outside/tndbase/tnd_timer.h"

#include <gtest/gtest.h>

namespace {

// Counts its firings and can stop itself from inside Notify(). The default stop_after of -1 never
// equals the count, which is at least 1 when compared, so the timer then runs until stopped from
// outside.
class CountingTimer : public TNDTimer {
 public:
  int fired = 0;
  int stop_after = -1;

 protected:
  void Notify() override {
    ++fired;
    if (fired == stop_after) Stop();
  }
};

class TNDTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override { platform::RunLoop::ResetForTesting(); }
  platform::ManualClock clock_;
};

}  // namespace

TEST_F(TNDTimerTest, RepeatsUntilStopped) {
  CountingTimer t;
  ASSERT_TRUE(t.Start(200, TNDTimer::kRepeat));
  EXPECT_TRUE(t.IsRunning());
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(199));
  EXPECT_EQ(t.fired, 0);
  // 199 + 401 = 600 ms, so the dates 200, 400 and 600 have all come, the last one exactly.
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(401));
  EXPECT_EQ(t.fired, 3);
  t.Stop();
  EXPECT_FALSE(t.IsRunning());
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(t.fired, 3);
}

TEST_F(TNDTimerTest, StopFromNotifyAndOnce) {
  CountingTimer t;
  t.stop_after = 2;
  t.Start(200);
  // Ten intervals fit into two seconds, but the second Notify() stops the timer.
  platform::RunLoop::Current().RunFor(std::chrono::seconds(2));
  EXPECT_EQ(t.fired, 2);
  EXPECT_FALSE(t.IsRunning());

  CountingTimer once;
  once.Start(50, TNDTimer::kOnce);
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(once.fired, 1);
  EXPECT_FALSE(once.IsRunning());
  EXPECT_FALSE(once.Start(0));
}

// On the system clock: a wake of the loop 150 ms after the start serves a
// 200 ms timer with 100 ms of leeway, whose next date is then 400 ms; without
// the leeway it would still be due within 100 ms. Kept across a restart.
TEST_F(TNDTimerTest, ALeewayLetsItShareAnEarlierWakeAndKeepsItsDates) {
  using Clock = std::chrono::steady_clock;
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(nullptr);
  CountingTimer t;
  t.SetLeeway(std::chrono::milliseconds(100));
  // SetLeeway is called once, before the loop, so the second round passes only if Start applies
  // the stored leeway again.
  for (int round = 0; round < 2; ++round) {
    t.fired = 0;
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(t.Start(200, TNDTimer::kRepeat));
    bool woke = false;
    // Measured from start, so time spent in Start() does not push the wake beyond 150 ms.
    const auto wake = start + std::chrono::milliseconds(150) - Clock::now();
    loop.AddTimer(std::chrono::duration_cast<platform::Duration>(wake), platform::Duration(0), [&] { woke = true; });
    while (!woke) loop.RunFor(std::chrono::milliseconds(5));
    EXPECT_EQ(t.fired, 1) << "round " << round;
    EXPECT_FALSE(loop.HasTimerDueWithin(std::chrono::milliseconds(100))) << "round " << round;
    t.Stop();
  }
}

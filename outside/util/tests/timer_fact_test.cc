/*
 * Checks the stopwatch arithmetic of timer_fact and the clock policies beneath it without waiting
 * in real time. The fixture swaps a manual clock in for the process clock, so a test moves the
 * policies' time by setting or advancing it. WrappingPolicy reads a plain variable instead, which
 * lets a restart be staged with small numbers.
 */
#include "outside/util/timer_fact.h"

#include <gtest/gtest.h>

#include "outside/util/low_tick_policy.h"
#include "outside/util/tick_policy.h"
#include "outside/util/timer_policy.h"
#include "outside/util/wall_clock_policy.h"
#include "platform/base/process_clock.h"

namespace {

using namespace std::chrono_literals;

// A clock that starts again from 0 after 10 s.
struct WrappingPolicy {
  static long long now_value;
  static long long now() { return now_value; }
  static long long max_time_value() { return 10000000; }
};
long long WrappingPolicy::now_value = 0;

class TimerFactTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProcessClock(&clock_); }
  // Runs before the fixture's members are destroyed, so the process clock is not left pointing at
  // a dead clock_.
  void TearDown() override { platform::ResetProcessClockForTesting(); }
  platform::ManualClock clock_;
};

TEST_F(TimerFactTest, ElapsedInEachUnit) {
  clock_.Set(5s);
  timer_fact<timer_policy> t;
  EXPECT_EQ(t.latest_tag(), 5000000);
  clock_.Set(7500ms);
  EXPECT_EQ(t.elapsed(), 2500000u);
  EXPECT_EQ(t.elapsed_mills(), 2500u);
  EXPECT_EQ(t.elapsed_sec(), 2u);  // 7 - 5: whole seconds first
  EXPECT_TRUE(t.overtime_mills(2500));
  EXPECT_FALSE(t.overtime_mills(2501));
  EXPECT_TRUE(t.overtime(2500000));
  EXPECT_TRUE(t.overtime_sec(2));
  EXPECT_FALSE(t.overtime_sec(3));
  EXPECT_EQ(timer_fact<timer_policy>::now(), 7500000);

  t.reset();
  EXPECT_EQ(t.elapsed(), 0u);
  // Only -1 means "take the current time"; 0 is kept as a real tag.
  t.reset(0);
  EXPECT_EQ(t.elapsed(), 7500000u);  // equals now()
  timer_fact<tick_policy> tick(1000000);
  EXPECT_EQ(tick.elapsed_mills(), 6500u);
}

TEST_F(TimerFactTest, ClockThatStartedAgain) {
  WrappingPolicy::now_value = 9000000;
  timer_fact<WrappingPolicy> t;
  WrappingPolicy::now_value = 500000;  // 1 s to the restart, then 0.5 s
  EXPECT_EQ(t.elapsed(), 1500000u);
  EXPECT_EQ(t.elapsed_mills(), 1500u);
  EXPECT_EQ(t.elapsed_sec(), 1u);  // 0 + (10 - 9)
}

TEST_F(TimerFactTest, LowTickWrapsAfter32BitMilliseconds) {
  EXPECT_EQ(low_tick_policy::max_time_value(), (1LL << 32) * 1000);
  clock_.Set(std::chrono::milliseconds((1LL << 32) - 1) + 700us);
  EXPECT_EQ(low_tick_policy::now(), ((1LL << 32) - 1) * 1000);  // whole milliseconds
  timer_fact<low_tick_policy> t;
  clock_.Advance(3ms);  // past the restart
  EXPECT_EQ(low_tick_policy::now(), 2000);
  // The tag is 2^32 - 1 ms and the clock now reads 2 ms: 1 ms up to the wrap plus 2 ms after it.
  EXPECT_EQ(t.elapsed_mills(), 3u);
}

TEST_F(TimerFactTest, WallClockMovesWithTheProcessClock) {
  // The offset is taken once per process, so it cancels out of the difference and exactly the
  // advance remains.
  const long long before = wall_clock_policy::now();
  clock_.Advance(1500ms);
  EXPECT_EQ(wall_clock_policy::now() - before, 1500000);
  EXPECT_EQ(wall_clock_policy::now(), 1500000 + wall_clock_policy::epoch_offset());
  // The real-time origin: some time after 2020.
  EXPECT_GT(wall_clock_policy::epoch_offset() / 1000000, 1577836800LL - 1);
}

}  // namespace

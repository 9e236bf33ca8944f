/*
 * Drives timers with a microsecond clock that moves only when a test moves it, so due times are
 * exact and nothing waits. Scheduling puts a timer in the manager's ring, and gcc_heart_beat,
 * called by hand, fires those that are due. A queued timer holds an extra reference until it fires
 * or is cancelled.
 */
#include "recdecode/arm/qvxarm/T120_Timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint64_t g_micros = 0;
uint64_t TestClock() { return g_micros; }

struct Probe : T120_Timer_Object {
  void on_timer() override { ++fired; }
  int fired = 0;
};

class T120TimerTest : public ::testing::Test {
 protected:
  // The ring size only counts before the manager is first made.
  static void SetUpTestSuite() {
    set_t120_microsecond_clock(TestClock);
    T120_Timer_Manager::set_max_size(2);
  }
  static void TearDownTestSuite() { set_t120_microsecond_clock(nullptr); }
  void Advance(uint32_t ms) { g_micros += uint64_t{ms} * 1000; }
};

TEST_F(T120TimerTest, TickIsMillisecondsOfTheClock) {
  g_micros = 5'000'999;
  EXPECT_EQ(get_tick_count(), 5000u);
  // The clock stands 2^32 milliseconds and 3 more after zero, and the 32-bit tick keeps just the
  // 3.
  g_micros = (uint64_t{1} << 32) * 1000 + 3000;
  EXPECT_EQ(get_tick_count(), 3u);  // wraps at 32 bits
}

TEST_F(T120TimerTest, TwoSlotRingGrowsWhenTwoTimersAreQueuedAndTimersFireOnce) {
  Probe a;
  Probe b;
  // The probes live on the stack. This reference keeps the count at 1 when the ring gives up its
  // own, so they are not deleted.
  a.add_reference();
  b.add_reference();
  a.schedule(0);
  EXPECT_EQ(T120_Timer_Manager::max_size(), 2u);
  // The second timer doesn't fit the ring of two, which grows by 1024 to 1026.
  b.schedule(50);
  EXPECT_EQ(T120_Timer_Manager::max_size(), 1026u);
  EXPECT_EQ(a.slot(), 0);
  EXPECT_EQ(b.slot(), 1);
  a.schedule(30);  // already queued: keeps the shorter interval
  EXPECT_EQ(a.interval(), 0u);

  gcc_heart_beat();
  EXPECT_EQ(a.fired, 1);
  EXPECT_EQ(b.fired, 0);
  EXPECT_EQ(a.slot(), -1);
  EXPECT_GE(b.slot(), 0);
  b.schedule(10);  // a shorter interval wins
  Advance(10);
  gcc_heart_beat();
  EXPECT_EQ(b.fired, 1);
  gcc_heart_beat();
  EXPECT_EQ(a.fired, 1);
  EXPECT_EQ(b.fired, 1);
  EXPECT_EQ(a.ref_count(), 1);
  EXPECT_EQ(b.ref_count(), 1);
}

TEST_F(T120TimerTest, CancelledTimerDoesNotFire) {
  Probe a;
  a.add_reference();
  a.schedule(0);
  EXPECT_EQ(a.ref_count(), 2);
  a.schedule_cancel();
  EXPECT_EQ(a.ref_count(), 1);
  EXPECT_EQ(a.slot(), -1);
  gcc_heart_beat();
  EXPECT_EQ(a.fired, 0);
}

TEST_F(T120TimerTest, DueTimesAreCountedAcrossTheTickWrap) {
  // The tick starts at 0xFFFFFFFA, so ten milliseconds later it has wrapped to 4. At +9 the tick
  // is 3 and the timer must wait; a plain comparison with the start value would get this wrong.
  g_micros = (uint64_t{0xFFFFFFFF} - 5) * 1000;
  Probe a;
  a.add_reference();
  a.schedule(10);
  Advance(9);
  gcc_heart_beat();
  EXPECT_EQ(a.fired, 0);
  Advance(1);
  gcc_heart_beat();
  EXPECT_EQ(a.fired, 1);
}

}  // namespace

/*
 * Checks the timed waits of CCmClockCondition against a manual clock installed as the process
 * clock, so a deadline passes only when a test advances it. Waiter threads block on the fixture's
 * mutex and condition, while the test thread first waits until they count as timed waiters and
 * then advances the clock or signals. That order matters because a signal sent with nobody waiting
 * is lost.
 */
#include "outside/util/cm_clock_condition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/base/process_clock.h"

namespace {

using namespace std::chrono_literals;

class ClockConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(100s);
    platform::SetProcessClock(&clock_);
  }
  void TearDown() override { platform::ResetProcessClockForTesting(); }

  platform::ManualClock clock_;
  std::mutex mu_;
  CCmClockCondition cond_;
};

TEST_F(ClockConditionTest, ATimedWaitEndsWhenTheClockPassesItsDeadline) {
  // -1 while still waiting, 0 after a timeout, 1 after a signal.
  std::atomic<int> result{-1};
  std::thread waiter([&] {
    std::unique_lock<std::mutex> lock(mu_);
    result = cond_.WaitUntil(lock, clock_.Now() + 1500ms) ? 1 : 0;
    EXPECT_TRUE(lock.owns_lock());
  });
  // Without this the clock could move before the waiter computes its deadline from Now(), and 1499
  // ms plus 1 ms would no longer reach it.
  CCmClockCondition::WaitForTimedWaitersForTesting(1);
  clock_.Advance(1499ms);
  // The move returned only after the waiter looked at the clock again.
  EXPECT_EQ(result.load(), -1);
  clock_.Advance(1ms);
  waiter.join();
  EXPECT_EQ(result.load(), 0);
}

TEST_F(ClockConditionTest, ADeadlineAlreadyPastEndsAtOnce) {
  std::unique_lock<std::mutex> lock(mu_);
  // A deadline equal to the current time already counts as passed.
  EXPECT_FALSE(cond_.WaitUntil(lock, clock_.Now()));
  EXPECT_FALSE(cond_.WaitUntil(lock, clock_.Now() - 1s));
  EXPECT_TRUE(lock.owns_lock());
}

TEST_F(ClockConditionTest, ASignalWithNobodyWaitingIsNotKept) {
  cond_.Signal();
  cond_.Broadcast();
  std::unique_lock<std::mutex> lock(mu_);
  EXPECT_FALSE(cond_.WaitUntil(lock, clock_.Now()));
}

TEST_F(ClockConditionTest, SignalWakesOneWaiterAndBroadcastTheRest) {
  std::atomic<int> woken{0};
  std::atomic<int> timed_out{0};
  auto wait = [&] {
    std::unique_lock<std::mutex> lock(mu_);
    if (cond_.WaitUntil(lock, clock_.Now() + 10s)) {
      ++woken;
    } else {
      ++timed_out;
    }
  };
  std::thread a(wait), b(wait), c(wait);
  CCmClockCondition::WaitForTimedWaitersForTesting(3);
  cond_.Signal();
  // Only once the woken one has left do two still wait.
  while (woken.load() == 0) std::this_thread::yield();
  // The clock now reads 101 s against deadlines of 110 s.
  clock_.Advance(1s);  // every waiter looks again; nobody's deadline passed
  EXPECT_EQ(woken.load(), 1);
  {
    std::lock_guard<std::mutex> lock(mu_);
    cond_.Broadcast();
  }
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(woken.load(), 3);
  EXPECT_EQ(timed_out.load(), 0);
}

}  // namespace

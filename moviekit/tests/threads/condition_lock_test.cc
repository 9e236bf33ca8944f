// The condition lock's quiet unlock and timed condition wait.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "moviekit/avprovider/condition_lock.h"

namespace {

using namespace std::chrono_literals;

// A quiet unlock passes over timed condition waiters only: one waiting for
// the lock alone gets it.
TEST(ConditionLockTest, AQuietUnlockStillHandsOverTheLock) {
  moviekit::ConditionLock c(0);
  c.lock();
  std::promise<void> got;
  std::thread t([&] {
    c.lock();
    got.set_value();
    c.unlock();
  });
  // Most likely asleep in lock() by now.
  std::this_thread::sleep_for(50ms);
  c.unlockWithConditionQuietly(1);
  const bool handed = got.get_future().wait_for(10s) == std::future_status::ready;
  EXPECT_TRUE(handed);
  if (!handed) {
    c.lock();
    c.unlock();
  }
  t.join();
  EXPECT_EQ(c.condition(), 1);
}

TEST(ConditionLockTest, ATimedWaitTakesAQuietlySetConditionByItsDeadline) {
  moviekit::ConditionLock c(0);
  std::promise<bool> took;
  std::thread t([&] {
    // Each wait ends at its deadline unwoken; a slow main thread only takes
    // more of them.
    bool ok = false;
    for (int i = 0; i < 50 && !ok; ++i) ok = c.lockWhenCondition(1, 200ms);
    if (ok) c.unlockWithCondition(0);
    took.set_value(ok);
  });
  std::this_thread::sleep_for(20ms);
  c.lock();
  c.unlockWithConditionQuietly(1);
  EXPECT_TRUE(took.get_future().get());
  t.join();
  EXPECT_EQ(c.condition(), 0);
}

// A timed wait that gave up while the lock was held, followed by a wait
// without a deadline: the holder's quiet unlock must wake that one.
TEST(ConditionLockTest, AQuietUnlockWakesAConditionWaitWithoutADeadline) {
  moviekit::ConditionLock c(0);
  c.lock();
  std::promise<void> got;
  std::thread t([&] {
    EXPECT_FALSE(c.lockWhenCondition(1, 20ms));
    c.lockWhenCondition(1);
    got.set_value();
    c.unlockWithCondition(0);
  });
  // Most likely asleep in the second wait by now.
  std::this_thread::sleep_for(100ms);
  c.unlockWithConditionQuietly(1);
  const bool woke = got.get_future().wait_for(10s) == std::future_status::ready;
  EXPECT_TRUE(woke);
  if (!woke) c.drop();
  t.join();
}

TEST(ConditionLockTest, ATimedWaitGivesUpWithoutTheLock) {
  moviekit::ConditionLock c(0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(c.lockWhenCondition(1, 20ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  // Not held: a plain lock is taken at once.
  EXPECT_TRUE(c.tryLockWhenCondition(0));
  c.unlock();
  // Nor while another holds it, whatever the condition.
  c.lock();
  std::thread t([&] { EXPECT_FALSE(c.lockWhenCondition(0, 20ms)); });
  t.join();
  c.unlock();
}

// An unlock that keeps the condition: the condition stands for the next
// holder, and one asleep in a condition wait without a deadline is woken.
TEST(ConditionLockTest, AQuietUnlockKeepingTheConditionLeavesItForTheNextHolder) {
  for (int kept : {0, 1}) {
    moviekit::ConditionLock c(kept);
    c.lock();
    c.unlockQuietly();
    EXPECT_EQ(c.condition(), kept);
    EXPECT_FALSE(c.tryLockWhenCondition(1 - kept)) << kept;
    ASSERT_TRUE(c.tryLockWhenCondition(kept)) << kept;
    c.unlock();
  }
  moviekit::ConditionLock c(1);
  c.lock();
  std::promise<void> got;
  std::thread t([&] {
    c.lockWhenCondition(1);
    got.set_value();
    c.unlockWithCondition(0);
  });
  // Asleep in the wait: the lock is held, so it cannot have passed it.
  while (c.untimedSleepers() == 0) std::this_thread::yield();
  c.unlockQuietly();
  const bool woke = got.get_future().wait_for(10s) == std::future_status::ready;
  EXPECT_TRUE(woke);
  if (!woke) c.drop();
  t.join();
  EXPECT_EQ(c.condition(), 0);
}

}  // namespace

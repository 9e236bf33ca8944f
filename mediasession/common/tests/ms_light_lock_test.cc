#include "mediasession/common/ms_light_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <type_traits>
#include <thread>
#include <vector>

namespace {

// Several threads add to a plain counter under the lock, often all at once,
// so waiters wait as well as the fast path is taken: no addition is lost.
template <class Lock>
void CountUnder(Lock& lock, bool nested) {
  constexpr int kThreads = 4, kEach = 20000;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        std::lock_guard<Lock> hold(lock);
        if (nested) {
          if constexpr (std::is_same_v<Lock, ms::LightRecursiveLock>) {
            std::lock_guard<Lock> again(lock);
            ++counter;
          }
        } else {
          ++counter;
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kEach);
}

TEST(MsLightLock, ThreadsAddingUnderItLoseNothing) {
  ms::LightLock lock;
  CountUnder(lock, false);
  ms::LightRecursiveLock recursive;
  CountUnder(recursive, true);
}

TEST(MsLightLock, TryLockFailsWhileHeldAndSucceedsAfter) {
  ms::LightLock lock;
  lock.lock();
  bool got = true;
  std::thread([&] { got = lock.try_lock(); }).join();
  EXPECT_FALSE(got);
  lock.unlock();
  std::thread([&] {
    got = lock.try_lock();
    if (got) lock.unlock();
  }).join();
  EXPECT_TRUE(got);
}

// Taken twice by its holder, it stays closed to another thread until the
// second leave.
TEST(MsLightLock, RecursiveLockOpensOnlyAtTheLastLeave) {
  ms::LightRecursiveLock lock;
  lock.lock();
  lock.lock();
  std::atomic<bool> entered{false};
  std::thread other([&] {
    std::lock_guard<ms::LightRecursiveLock> hold(lock);
    entered = true;
  });
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered.load());
  lock.unlock();
  other.join();
  EXPECT_TRUE(entered.load());
}

// A send's take on a thread allowed to keep the lock leaves it held past
// the send's leave, closed to other threads until the keeper lets go; on
// a thread not allowed to, the leave opens it.
TEST(MsLightLock, RunTakeKeepsTheLockOnlyWhereAllowed) {
  for (const bool allowed : {false, true}) {
    ms::LightRecursiveLock lock;
    std::atomic<bool> entered{false};
    std::thread keeper([&] {
      if (allowed) ms::LightRecursiveLock::AllowKeep();
      lock.LockForRun();
      lock.unlock();
      std::thread other([&] {
        std::lock_guard<ms::LightRecursiveLock> hold(lock);
        entered = true;
      });
      if (allowed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(entered.load());
      }
      ms::LightRecursiveLock::LetGoKept();
      other.join();
    });
    keeper.join();
    EXPECT_TRUE(entered.load()) << "allowed " << allowed;
  }
}

// A thread that waits for a kept lock gets it at the keeper's next take,
// before that take returns; the keeper keeps it again after.
TEST(MsLightLock, KeptLockGivesWayAtTheKeepersNextTake) {
  ms::LightRecursiveLock lock;
  std::atomic<bool> got{false};
  std::thread keeper([&] {
    ms::LightRecursiveLock::AllowKeep();
    lock.LockForRun();
    lock.unlock();
    std::thread other([&] {
      lock.LockForRun();
      got = true;
      lock.unlock();
    });
    // Takes until the waiter is seen; without the give-way it never gets in.
    long takes = 0;
    while (!got.load() && takes < 1000000) {
      lock.LockForRun();
      lock.unlock();
      ++takes;
      std::this_thread::yield();
    }
    EXPECT_TRUE(got.load());
    ms::LightRecursiveLock::LetGoKept();
    other.join();
  });
  keeper.join();
}

}  // namespace

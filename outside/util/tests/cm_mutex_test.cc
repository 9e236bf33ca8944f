/*
 * Checks the recursive mutex and its scoped guard by probing from a second thread whether the lock
 * is held. The probe needs another thread because the owner could simply lock a recursive mutex
 * again. The last test has two threads contend for one counter.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

#include "outside/util/cm_error.h"
#include "outside/util/cm_mutex_guard_t.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_mutex_thread_recursive.h"

namespace {

// Whether another thread finds the mutex held.
struct Probe : CCmMutexThreadRecursive {
  // A successful trylock is undone at once on the same thread, so probing leaves no hold behind.
  // The join completes the write to held before it is returned.
  bool HeldElsewhere() {
    bool held = false;
    std::thread([&] {
      const int r = pthread_mutex_trylock(&m_Lock);
      held = r != 0;
      if (r == 0) pthread_mutex_unlock(&m_Lock);
    }).join();
    return held;
  }
};

}  // namespace

TEST(CmMutexTest, RecursiveLocksAgainOnItsThread) {
  Probe m;
  ASSERT_EQ(m.Lock(), CM_OK);
  ASSERT_EQ(m.Lock(), CM_OK);
  EXPECT_EQ(m.UnLock(), CM_OK);
  EXPECT_TRUE(m.HeldElsewhere());  // still held once
  EXPECT_EQ(m.UnLock(), CM_OK);
  EXPECT_FALSE(m.HeldElsewhere());
}

TEST(CmMutexTest, GuardUnlocksOnlyWhatItHolds) {
  Probe m;
  {
    CCmMutexGuardT<CCmMutexThreadRecursive> g(m);
    EXPECT_TRUE(m.HeldElsewhere());
    EXPECT_EQ(g.UnLock(), CM_OK);
    EXPECT_EQ(g.UnLock(), CM_ERROR_FAILURE);  // released already
    EXPECT_FALSE(m.HeldElsewhere());
    // Taken directly, not through the guard, whose destructor would release it if the guard forgot
    // its own unlock.
    ASSERT_EQ(m.Lock(), CM_OK);  // a hold of our own ...
  }
  // ... survives the guard's end.
  EXPECT_TRUE(m.HeldElsewhere());
  EXPECT_EQ(m.UnLock(), CM_OK);
  EXPECT_FALSE(m.HeldElsewhere());
}

// Two threads count under the lock; nothing is lost.
TEST(CmMutexTest, SerialisesThreads) {
  CCmMutexThreadRecursive m;
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 10000; ++i) {
      CCmMutexGuardT<CCmMutexThreadRecursive> g(m);
      // A second hold on the same thread, released before the first.
      CCmMutexGuardT<CCmMutexThreadRecursive> again(m);
      ++counter;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 20000);
}

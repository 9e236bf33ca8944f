#include <gtest/gtest.h>

#include <thread>

#include "outside/util/cm_error.h"
#include "outside/util/cm_mutex_guard_t.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_mutex_thread_recursive.h"

TEST(CmMutexTest, RecursiveLocksAgainOnItsThread) {
  CCmMutexThreadRecursive m;
  ASSERT_EQ(m.Lock(), CM_OK);
  ASSERT_EQ(m.Lock(), CM_OK);
  EXPECT_EQ(m.UnLock(), CM_OK);
  EXPECT_EQ(m.UnLock(), CM_OK);
  // Not held any more: unlocking a recursive mutex one owns no longer fails.
  EXPECT_EQ(m.UnLock(), CM_ERROR_FAILURE);
}

TEST(CmMutexTest, GuardUnlocksOnlyWhatItHolds) {
  CCmMutexThreadRecursive m;
  {
    CCmMutexGuardT<CCmMutexThreadRecursive> g(m);
    EXPECT_EQ(g.UnLock(), CM_OK);
    EXPECT_EQ(g.UnLock(), CM_ERROR_FAILURE);  // released already
    ASSERT_EQ(m.Lock(), CM_OK);               // a hold of our own ...
  }
  // ... survives the guard's end: exactly one unlock is left.
  EXPECT_EQ(m.UnLock(), CM_OK);
  EXPECT_EQ(m.UnLock(), CM_ERROR_FAILURE);
}

// Two threads count under the lock; nothing is lost.
TEST(CmMutexTest, SerialisesThreads) {
  CCmMutexThreadRecursive m;
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 10000; ++i) {
      CCmMutexGuardT<CCmMutexThreadRecursive> g(m);
      CCmMutexGuardT<CCmMutexThreadRecursive> again(m);
      ++counter;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 20000);
}

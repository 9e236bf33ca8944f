/*
 * Checks that a lock held by one thread is refused to another by TryLock, and that an unlock that
 * fails reports a line through the failure trace hook. The fixture points the hook at one list
 * shared by the tests, empties it before a test and takes the hook off afterwards. That lets a
 * test also assert that nothing was reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "outside/util/cm_error.h"
#include "outside/util/cm_mutex_failure_trace.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_mutex_thread_recursive.h"
#include "outside/util/tests/thread_sanitizer.h"

namespace {

std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
void Collect(const char* text) { Lines().emplace_back(text); }

class CmMutexTryLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Lines().clear();
    cm_set_mutex_failure_trace(&Collect);
  }
  void TearDown() override { cm_set_mutex_failure_trace(nullptr); }
};

TEST_F(CmMutexTryLockTest, HeldByAnotherThreadAnswersFailure) {
  CCmMutexThread plain;
  CCmMutexThreadRecursive recursive;
  ASSERT_EQ(plain.Lock(), CM_OK);
  ASSERT_EQ(recursive.Lock(), CM_OK);
  int plainResult = -1, recursiveResult = -1;
  // Joined at once, so both results are written before they are read and the locks are still held
  // during the attempts.
  std::thread([&] {
    plainResult = plain.TryLock();
    recursiveResult = recursive.TryLock();
  }).join();
  EXPECT_EQ(plainResult, CM_ERROR_FAILURE);
  EXPECT_EQ(recursiveResult, CM_ERROR_FAILURE);
  EXPECT_EQ(recursive.TryLock(), CM_OK);  // the owner may take it again
  EXPECT_EQ(recursive.UnLock(), CM_OK);
  EXPECT_EQ(recursive.UnLock(), CM_OK);
  EXPECT_EQ(plain.UnLock(), CM_OK);
  EXPECT_EQ(plain.TryLock(), CM_OK);
  EXPECT_EQ(plain.UnLock(), CM_OK);
  // A refused TryLock is an ordinary answer and leaves no trace line.
  EXPECT_TRUE(Lines().empty());
}

TEST_F(CmMutexTryLockTest, FailedUnlockWritesItsLine) {
  if (QVX_THREAD_SANITIZER) GTEST_SKIP() << "the wrong unlock is what this test makes";
  CCmMutexThreadRecursive m;  // a recursive mutex refuses an unlock by a non-owner
  EXPECT_EQ(m.UnLock(), CM_ERROR_FAILURE);
  ASSERT_EQ(Lines().size(), 1u);
  const std::string expected = "CCmMutexThreadBase::UnLock, pthread_mutex_unlock() failed! err=";
  // rfind from position 0 matches at the start alone; the error number after the prefix is left
  // open.
  EXPECT_EQ(Lines()[0].rfind(expected, 0), 0u) << Lines()[0];
  char self[32];
  std::snprintf(self, sizeof self, " this=%p", static_cast<void*>(&m));
  EXPECT_NE(Lines()[0].find(self), std::string::npos) << Lines()[0];
}

}  // namespace

// The test programs' watchdog: this program run again with a test that never
// ends and a limit of half a second fails, naming the test, with the stack
// of each of its threads.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/testing/child_process.h"

// Outside any namespace and not inlined, so the stacks name them.
__attribute__((noinline)) void QvxWatchdogWaitsForeverOnItsOwnThread(std::mutex& m, std::condition_variable& cv) {
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [] { return false; });
}

__attribute__((noinline)) void QvxWatchdogJoinsForever(std::thread& t) {
  t.join();
  asm volatile("" ::: "memory");  // no tail call: the frame stays
}

namespace {

// Runs only in the child the test below starts.
TEST(WatchdogHang, NeverEnds) {
  if (std::getenv("QVX_WATCHDOG_HANG") == nullptr) GTEST_SKIP() << "run by TestWatchdog's test only";
  std::mutex m;
  std::condition_variable cv;
  std::thread other([&] { QvxWatchdogWaitsForeverOnItsOwnThread(m, cv); });
  QvxWatchdogJoinsForever(other);
}

std::string Self() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(TestWatchdog, AHungTestFailsNamedWithEveryThreadsStack) {
  const std::string self = Self();
  ASSERT_FALSE(self.empty());
  const bool has_gdb = !qvx_testing::CommandOutput("command -v gdb").empty();
  for (const bool by_signal : {true, false}) {
    if (!by_signal && !has_gdb) continue;
    SCOPED_TRACE(by_signal ? "stacks by signal" : "stacks by gdb");
    const std::string out = qvx_testing::CommandOutput(
        std::string("QVX_WATCHDOG_HANG=1 QVX_TEST_TIME_LIMIT=0.5 QVX_TEST_STACKS=") + (by_signal ? "signal" : "gdb") +
        " '" + self + "' --gtest_filter=WatchdogHang.NeverEnds 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("[  HUNG    ] WatchdogHang.NeverEnds still running after its limit of 0.5 s"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nexit 1\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("[       OK ]"), std::string::npos) << out;
    if (by_signal) {
      // The test's thread and the one it waits for; the watchdog's own is left out.
      EXPECT_GE(Count(out, "\nThread "), 2u) << out;
      EXPECT_EQ(Count(out, "took no signal"), 0u) << out;
    } else {
      EXPECT_NE(out.find("QvxWatchdogWaitsForeverOnItsOwnThread"), std::string::npos) << out;
      EXPECT_NE(out.find("QvxWatchdogJoinsForever"), std::string::npos) << out;
    }
  }
}

// Without a limit's worth of waiting a test passes as ever; a limit of 0
// turns the watchdog off.
TEST(TestWatchdog, ATestWithinItsLimitPasses) {
  const std::string self = Self();
  ASSERT_FALSE(self.empty());
  for (const char* limit : {"30", "0"}) {
    SCOPED_TRACE(limit);
    const std::string out = qvx_testing::CommandOutput(std::string("QVX_TEST_TIME_LIMIT=") + limit + " '" + self +
                                                       "' --gtest_filter=WatchdogHang.NeverEnds 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("\nexit 0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("HUNG"), std::string::npos) << out;
  }
}

}  // namespace

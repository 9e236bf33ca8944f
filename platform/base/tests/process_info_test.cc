/*
 * Checks process lookups by pid, parent and name against facts the tests can be sure of: their own
 * pid and uid, and a child they fork and reap.
 */
#include "platform/base/process_info.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace platform::process {
namespace {

// The kernel cuts command names to 15 bytes.
constexpr const char* kOwnName = "platform_base_t";

TEST(ProcessInfoTest, OwnName) {
  EXPECT_EQ(ProcessName(getpid()), kOwnName);
  EXPECT_EQ(ProcessName(0), "");
  EXPECT_EQ(ProcessName(-1), "");
}

TEST(ProcessInfoTest, ChildSeesUsAsParent) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child answers through its exit code, since a failure recorded in its copy of memory would
  // never reach the parent. _exit skips exit handlers and the flushing of output buffers inherited
  // from the parent.
  if (child == 0) _exit(ParentProcessName() == kOwnName ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Reaped: gone.
  EXPECT_FALSE(IsProcessRunning(child));
  EXPECT_EQ(ProcessName(child), "");
}

TEST(ProcessInfoTest, ProcessListHasUsWithOurUid) {
  const auto list = RunningProcesses();
  const auto self = std::find_if(list.begin(), list.end(), [](const ProcessEntry& p) { return p.pid == getpid(); });
  // Must stop the test on failure, because self is dereferenced next.
  ASSERT_NE(self, list.end());
  EXPECT_EQ(self->uid, getuid());
  EXPECT_EQ(self->name, kOwnName);
}

TEST(ProcessInfoTest, RunningChecks) {
  EXPECT_TRUE(IsProcessRunning(getpid()));
  // To kill(2), 0 and -1 mean groups of processes, not a single one.
  EXPECT_FALSE(IsProcessRunning(0));
  EXPECT_FALSE(IsProcessRunning(-1));

  EXPECT_TRUE(IsProcessNamedRunning(kOwnName, getuid()));
  // The first 15 of these 19 characters are kOwnName.
  EXPECT_TRUE(IsProcessNamedRunning("platform_base_tests", getuid()));  // compared as the kernel keeps it
  EXPECT_FALSE(IsProcessNamedRunning(kOwnName, getuid() + 1));
  EXPECT_FALSE(IsProcessNamedRunning("no-such-process-name", getuid()));
  EXPECT_FALSE(IsProcessNamedRunning("", getuid()));
}

}  // namespace
}  // namespace platform::process

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/tracing/tnd_exception_handler.h"
#include "player/tracing/tndtrace.h"
#include "player/tracing/tests/trace_test_util.h"

namespace tndtrace {
namespace {

using testing::ListFolder;
using testing::ReadTraceFile;
using testing::TempFolder;

struct CrashCase {
  const char* what;
  int sig;
  bool hold_lock;  // the faulting thread is inside a write
  void (*crash)();
};

const CrashCase kCrashes[] = {
    {"segmentation fault", SIGSEGV, false, [] { raise(SIGSEGV); }},
    {"segmentation fault inside a write", SIGSEGV, true, [] { raise(SIGSEGV); }},
    {"abort", SIGABRT, false, [] { abort(); }},
    {"bus error", SIGBUS, false, [] { raise(SIGBUS); }},
    {"floating-point exception", SIGFPE, false, [] { raise(SIGFPE); }},
};

// Forks a child that loads the trace writer, writes one record and dies by
// the case's signal; answers the child's wait status.
int RunCrashingChild(const CrashCase& c, const std::string& folder, pid_t* pid) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    alarm(30);  // a handler that hangs shows up as SIGALRM, not a stuck test
    Settings settings;
    settings.folder = folder;
    settings.tracer_name = "";
    settings.announce = false;
    Load(settings);
    if (TNDTRACERAW(2, "child", nullptr, "before the crash") != 1) _exit(3);
    if (c.hold_lock) LockForTesting();
    c.crash();
    _exit(4);  // the handler must not let the process run on
  }
  *pid = child;
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return status;
}

TEST(CrashHandlerTest, FatalSignalLeavesSignalStackAndClosingRecords) {
  for (const CrashCase& c : kCrashes) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    pid_t child = 0;
    const int status = RunCrashingChild(c, folder.path(), &child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.sig);

    const std::vector<std::string> files = ListFolder(folder.path());
    ASSERT_EQ(files.size(), 1u);
    const std::vector<TraceRecord> records = ReadTraceFile(folder.path() + files[0]);
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records.front().text, "before the crash");

    const std::string sig = std::to_string(c.sig);
    EXPECT_EQ(records[1].text, "signalHandler(), sig = " + sig + "\n");
    EXPECT_EQ(records.back().text, "End of processing of signalHandler(), sig = " + sig + "\n");
    const size_t frames = records.size() - 3;
    EXPECT_LE(frames, 128u);
    bool names_this_program = false;
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].stamp.pid, static_cast<uint32_t>(child));
      if (i == 0) continue;
      EXPECT_EQ(records[i].stamp.level, 8u);
      EXPECT_EQ(records[i].module, "tndtrace");
      EXPECT_FALSE(records[i].submodule);
      if (i + 1 == records.size() || i == 1) continue;
      const std::string& text = records[i].text;
      EXPECT_EQ(text.rfind("stack ", 0), 0u) << text;
      const std::string tail = ", sigid = " + sig + "\n";
      ASSERT_GT(text.size(), tail.size());
      EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
      names_this_program |= text.find("tndtrace_tests") != std::string::npos;
    }
    EXPECT_TRUE(names_this_program) << "no frame names the test program";
  }
}

TEST(CrashHandlerTest, RemovingRestoresTheDefaultActions) {
  TndExceptionHandler::installSignalHandler();
  for (int sig : {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE}) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    EXPECT_EQ(current.sa_handler, &TndExceptionHandler::signalHandler) << sig;
  }
  TndExceptionHandler::removeSignalHandler();
  for (int sig : {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE}) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL) << sig;
  }
}

}  // namespace
}  // namespace tndtrace

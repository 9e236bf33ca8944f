#include "outside/playercontract/trace_front.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/playercontract/trace_front_testing.h"
#include "player/tracing/tests/trace_test_util.h"

namespace {

using tndtrace::TraceRecord;
using tndtrace::testing::ListFolder;
using tndtrace::testing::ReadTraceFile;
using tndtrace::testing::TempFolder;

int Trace2(int level, const char* module, const char* submodule, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int Trace2(int level, const char* module, const char* submodule, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = TNDTRACE2(level, module, submodule, format, args);
  va_end(args);
  return result;
}

// Every call through the front, with what it should answer when bound to a
// bundle outside debug mode.
struct FrontCall {
  const char* what;
  int (*call)();
  int bound_result;
};
const FrontCall kCalls[] = {
    {"TNDTRACE2", [] { return Trace2(4, "QVX2 Player", "sub", "two %d", 2); }, 1},
    {"TNDTRACERAW", [] { return TNDTRACERAW(8, "QVX2 Player", nullptr, "raw"); }, 1},
    {"TNDDEBUG", [] { return TNDDEBUG("debug %d", 1); }, 0},
    {"TNDINFO", [] { return TNDINFO("info %d", 2); }, 1},
    {"TNDWARN", [] { return TNDWARN("warn %d", 4); }, 1},
    {"TNDERROR", [] { return TNDERROR("error %d", 8); }, 1},
    {"TNDDEBUG2", [] { return TNDDEBUG2("QVX2 Player", "debug2"); }, 0},
    {"TNDINFO2", [] { return TNDINFO2("QVX2 Player", "ReOnlineHandler %s", "start"); }, 1},
    {"TNDWARN2", [] { return TNDWARN2("QVX2 Player", "warn2"); }, 1},
    {"TNDERROR2", [] { return TNDERROR2("QVX2 Player", "error2"); }, 1},
};

TEST(TraceFrontTest, WithoutTheBundleEveryCallAnswersMinusOne) {
  // Bound at load from the test program's own folder, where no bundle is.
  for (const FrontCall& c : kCalls) EXPECT_EQ(c.call(), -1) << c.what;
  // Nothing takes a trace, so callers need not format one.
  for (int level : {1, 2, 4, 8}) EXPECT_FALSE(tndtra_trace_enabled(level)) << level;
  for (int level : {1, 2, 4, 8}) EXPECT_FALSE(tndtra_trace_taken(level)) << level;

  TempFolder empty;
  EXPECT_FALSE(tndtra_rebind_for_testing(empty.path()));
  EXPECT_EQ(TNDINFO2("QVX2 Player", "ReOnlineHandler start"), -1);
}

TEST(TraceFrontTest, OldInterfaceDoesNothing) {
  InitTraceLevel();
  InitializeTrace();
  SetTraceType(3);
  OutputDebugString(2, "ignored");
  char buffer[4] = {'a', 'b', 'c', 0};
  TRACEBUF(buffer, 3, 2);
  ShutdownTrace();
  EXPECT_EQ(GetTraceLevel(), 0);
  EXPECT_STREQ(buffer, "abc");
}

// Binds the test copy of the bundle by its name, "tndtrace.bundle", from
// the test's application folder; that copy writes into a scratch folder.
TEST(TraceFrontTest, ForwardsEveryLevelToTheBundle) {
  TempFolder folder;
  ASSERT_EQ(setenv("TNDTRACE_TEST_FOLDER", folder.path().c_str(), 1), 0);
  ASSERT_TRUE(tndtra_rebind_for_testing(TNDTRACE_TEST_APP_DIR));
  for (int level : {1, 2, 4, 8}) EXPECT_TRUE(tndtra_trace_enabled(level)) << level;

  for (const FrontCall& c : kCalls) EXPECT_EQ(c.call(), c.bound_result) << c.what;
  EXPECT_EQ(GetTraceLevel(), 0);
  // The bundle refused the debug records: callers need format no more of
  // them, while every other level is still taken (and the front is still
  // bound for every level).
  EXPECT_FALSE(tndtra_trace_taken(1));
  for (int level : {2, 4, 8}) EXPECT_TRUE(tndtra_trace_taken(level)) << level;
  for (int level : {1, 2, 4, 8}) EXPECT_TRUE(tndtra_trace_enabled(level)) << level;
  // Bound again, the front asks the bundle afresh.
  ASSERT_TRUE(tndtra_rebind_for_testing(TNDTRACE_TEST_APP_DIR));
  EXPECT_TRUE(tndtra_trace_taken(1));
  EXPECT_EQ(TNDTRACERAW(1, "QVX2 Player", nullptr, "raw debug"), 0);
  EXPECT_FALSE(tndtra_trace_taken(1));

  const std::vector<std::string> files = ListFolder(folder.path());
  ASSERT_EQ(files.size(), 1u);
  const std::vector<TraceRecord> records = ReadTraceFile(folder.path() + files[0]);
  struct Expected {
    uint32_t level;
    const char* module;
    const char* submodule;
    const char* text;
  };
  const Expected expected[] = {
      {4, "QVX2 Player", "sub", "two 2"},   {8, "QVX2 Player", nullptr, "raw"},
      {2, "XPF_COMMON", nullptr, "info 2"}, {4, "XPF_COMMON", nullptr, "warn 4"},
      {8, "XPF_COMMON", nullptr, "error 8"}, {2, "QVX2 Player", nullptr, "ReOnlineHandler start"},
      {4, "QVX2 Player", nullptr, "warn2"}, {8, "QVX2 Player", nullptr, "error2"},
  };
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(records[i].stamp.level, expected[i].level);
    EXPECT_EQ(records[i].module, expected[i].module);
    EXPECT_EQ(records[i].submodule.has_value(), expected[i].submodule != nullptr);
    if (expected[i].submodule != nullptr) {
      EXPECT_EQ(*records[i].submodule, expected[i].submodule);
    }
    EXPECT_EQ(records[i].text, expected[i].text);
  }

  // Unbound again, the front answers -1 and the file stays as it was.
  tndtra_unbind_for_testing();
  EXPECT_EQ(TNDINFO("after"), -1);
  EXPECT_FALSE(tndtra_trace_enabled(4));
  EXPECT_EQ(ReadTraceFile(folder.path() + files[0]).size(), records.size());
  unsetenv("TNDTRACE_TEST_FOLDER");
}

}  // namespace

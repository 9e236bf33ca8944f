#include "outside/util/util_adapter_trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "outside/util/cm_assertion_report.h"
#include "outside/util/util_testing.h"
#include "player/tracing/tests/trace_test_util.h"

namespace {

class UtilTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    util_set_trace_capture_for_testing(
        [this](int level, std::string_view line) { lines.emplace_back(level, std::string(line)); });
  }
  void TearDown() override { util_reset_for_testing(); }
  std::vector<std::pair<int, std::string>> lines;
};

TEST_F(UtilTraceTest, CapturesFinishedLinesByLength) {
  util_adapter_trace(0, 0, "[UTIL] ERROR: broken-and-more", 20);
  util_adapter_trace(2, 0, "[UTIL] INFO: ok", 15);
  util_adapter_trace(1, 0, nullptr, 5);
  util_adapter_trace(1, 0, "x", -1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::pair<int, std::string>{0, "[UTIL] ERROR: broken"}));
  EXPECT_EQ(lines[1], (std::pair<int, std::string>{2, "[UTIL] INFO: ok"}));
}

TEST_F(UtilTraceTest, MaskAndAssertionCountReset) {
  EXPECT_EQ(get_external_trace_mask(), 2);
  set_external_trace_mask(-1);
  EXPECT_EQ(get_external_trace_mask(), -1);
  const long before = cm_assertion_report_count();
  cm_assertion_report();
  cm_assertion_report();
  EXPECT_EQ(cm_assertion_report_count(), before + 2);
  util_reset_for_testing();
  EXPECT_EQ(get_external_trace_mask(), 2);
  EXPECT_EQ(cm_assertion_report_count(), 0);
  util_adapter_trace(2, 0, "gone", 4);
  EXPECT_TRUE(lines.empty());  // the capture went with the reset
}

}  // namespace

namespace {

using tndtrace::testing::ListFolder;
using tndtrace::testing::ReadTraceFile;

// The bundle reads its folder once, when the process first loads it, so
// every test here writes into the one folder.
const std::string& TraceFolder() {
  static const tndtrace::testing::TempFolder folder;
  return folder.path();
}

// The records of the one trace file in the folder (none before it is made).
std::vector<std::pair<uint32_t, std::string>> TraceRecords() {
  std::vector<std::pair<uint32_t, std::string>> got;
  const std::vector<std::string> files = ListFolder(TraceFolder());
  EXPECT_LE(files.size(), 1u);
  if (files.empty()) return got;
  for (const auto& r : ReadTraceFile(TraceFolder() + files[0])) {
    EXPECT_EQ(r.module, "UTIL");
    got.emplace_back(r.stamp.level, r.text);
  }
  return got;
}

// Through the framework's own trace front into the test copy of the bundle,
// outside debug mode: errors and warnings are written at their levels, and
// information lines, which go as debug records, are not.
TEST(UtilTraceFileTest, InformationLinesWaitForDebugMode) {
  ASSERT_EQ(setenv("TNDTRACE_TEST_FOLDER", TraceFolder().c_str(), 1), 0);
  ASSERT_EQ(setenv("TNDTRACE_TEST_TRACER", "no-such-tracer-process", 1), 0);
  ASSERT_TRUE(util_rebind_trace_front_for_testing(TNDTRACE_TEST_APP_DIR));
  util_adapter_trace(0, 0, "[UTIL] ERROR: e", 15);
  util_adapter_trace(1, 0, "[UTIL] WARNING: w", 17);
  util_adapter_trace(2, 0, "[UTIL] INFO: i", 14);
  util_unbind_trace_front_for_testing();
  unsetenv("TNDTRACE_TEST_FOLDER");
  unsetenv("TNDTRACE_TEST_TRACER");

  const auto got = TraceRecords();
  const std::vector<std::pair<uint32_t, std::string>> expected = {{8, "[UTIL] ERROR: e"},
                                                                  {4, "[UTIL] WARNING: w"}};
  ASSERT_GE(got.size(), expected.size());
  EXPECT_EQ(decltype(got)(got.end() - 2, got.end()), expected);
}

// Outside debug mode the file drops information lines: once it has dropped
// one, few are built (one in 256 goes, to look again); warnings, a capture
// or a narrower mask are as before. (The bundle decides debug mode once per
// process, so a file that keeps them again is not shown here.)
TEST(UtilTraceFileTest, InformationLinesAreBuiltOnlyWhileTheFileKeepsThem) {
  util_reset_for_testing();
  ASSERT_EQ(setenv("TNDTRACE_TEST_FOLDER", TraceFolder().c_str(), 1), 0);
  ASSERT_EQ(setenv("TNDTRACE_TEST_TRACER", "no-such-tracer-process", 1), 0);
  ASSERT_TRUE(util_rebind_trace_front_for_testing(TNDTRACE_TEST_APP_DIR));
  auto wanted = [](int level, int calls) {
    int n = 0;
    for (int i = 0; i < calls; ++i) n += util_trace_line_wanted(level) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(wanted(2, 10), 10) << "nothing learnt yet";
  util_adapter_trace(2, 0, "[UTIL] INFO: dropped", 20);
  EXPECT_EQ(wanted(2, 1024), 4);
  EXPECT_EQ(wanted(1, 10), 10);
  EXPECT_EQ(wanted(0, 10), 10);
  util_set_trace_capture_for_testing([](int, std::string_view) {});
  EXPECT_EQ(wanted(2, 10), 10);
  util_set_trace_capture_for_testing(nullptr);
  set_external_trace_mask(1);
  EXPECT_EQ(wanted(2, 1024), 0);
  set_external_trace_mask(2);

  util_unbind_trace_front_for_testing();
  unsetenv("TNDTRACE_TEST_FOLDER");
  unsetenv("TNDTRACE_TEST_TRACER");
  util_reset_for_testing();
}

}  // namespace

/*
 * Checks where a trace line goes: to the external sink while one is set, otherwise to the bundle,
 * whose lines the fixture captures into a vector. The CVlxTrace object and the capture both
 * outlive a test, so SetUp installs the capture and TearDown clears it along with the sink. One
 * test reads its lines back from a real trace file instead.
 */
#include "video/common/vlx_trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "outside/playercontract/trace_front_testing.h"
#include "player/tracing/tests/trace_test_util.h"
#include "video/common/vlx_trace_testing.h"

namespace {

using Line = std::pair<unsigned long, std::string>;

class RecordingSink : public IVlxTraceSink {
 public:
  // The text is copied up to its terminating zero and the length is kept apart, so a test can
  // compare the two.
  int OnTrace(unsigned long level, char* text, int length) override {
    lines.emplace_back(level, std::string(text));
    lengths.push_back(length);
    return 0;
  }
  std::vector<Line> lines;
  std::vector<int> lengths;
};

class VlxTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vlx_set_trace_capture_for_testing(
        [this](unsigned long level, std::string_view line) { bundle.emplace_back(level, std::string(line)); });
  }
  // The sinks are locals of the test bodies and the capture lambda holds this fixture, so neither
  // may stay registered for the next test.
  void TearDown() override {
    CVlxTrace::instance()->SetExternalSink(nullptr);
    vlx_set_trace_capture_for_testing(nullptr);
  }
  std::vector<Line> bundle;  // what the bundle's road carried
};

TEST_F(VlxTraceTest, ASinkGetsTheWholeLineWithItsLevelAndLength) {
  RecordingSink sink;
  CVlxTrace::instance()->SetExternalSink(&sink);
  const int value = -12;
  VLX_WARNING_TRACE("CVlxTimer::Schedule, v=" << value << " n=" << 7ul);
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], (Line{1, "VLX Warning: CVlxTimer::Schedule, v=-12 n=7"}));
  // The length counts the prefix: 13 characters of "VLX Warning: " and 30 of message.
  EXPECT_EQ(sink.lengths[0], 43);
  EXPECT_TRUE(bundle.empty());
}

TEST_F(VlxTraceTest, ALongMessageIsCutTo960Characters) {
  RecordingSink sink;
  CVlxTrace::instance()->SetExternalSink(&sink);
  VLX_ERROR_TRACE(std::string(2000, 'x'));
  ASSERT_EQ(sink.lines.size(), 1u);
  // The limit holds for the whole line, so the 11 characters of "VLX Error: " leave room for 949
  // of the 2000 x's.
  EXPECT_EQ(sink.lines[0].second.size(), 960u);
  EXPECT_EQ(sink.lengths[0], 960);
  EXPECT_EQ(sink.lines[0].second.rfind("VLX Error: xxx", 0), 0u);
}

TEST_F(VlxTraceTest, LevelThreeReachesOnlyASink) {
  EXPECT_EQ(CVlxTrace::instance()->GetTraceLevel(), 2);
  char state[] = "VLX State: detail";
  // A direct call does not pass through the macro's level check; with no sink set, the level 3
  // line is dropped.
  CVlxTrace::instance()->trace_string(VLX_TRACE_STATE, state);
  EXPECT_TRUE(bundle.empty());
  // The level is 2: a state line is never built.
  VLX_STATE_TRACE("never");
  EXPECT_TRUE(bundle.empty());
  RecordingSink sink;
  CVlxTrace::instance()->SetExternalSink(&sink);
  CVlxTrace::instance()->trace_string(VLX_TRACE_STATE, state);
  // A sink does not raise the level, so the one line expected below is that of the direct call.
  VLX_STATE_TRACE("never");
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], (Line{3, "VLX State: detail"}));
}

TEST_F(VlxTraceTest, RemovingTheSinkRestoresTheBundle) {
  RecordingSink sink;
  CVlxTrace::instance()->SetExternalSink(&sink);
  VLX_INFO_TRACE("to the sink");
  CVlxTrace::instance()->SetExternalSink(nullptr);
  VLX_INFO_TRACE("to the bundle");
  // The next line works out this line's number from its own, so nothing may come between the two.
  VLX_ASSERT_TRACE("common/VlxTaskThread", "(aEh)");
  const int line = __LINE__ - 1;
  std::stringstream s;
  s << "stream " << 5;
  EXPECT_EQ(VlxMacWarnTrace(s), 0);
  EXPECT_EQ(VlxMacDebugTrace(s), 0);
  ASSERT_EQ(sink.lines.size(), 1u);
  const std::vector<Line> expected = {
      {2, "VLX Info: to the bundle"},
      {0, "VLX Error: common/VlxTaskThread:" + std::to_string(line) + " Assert failed: (aEh)"},
      {1, "VLX Warning: stream 5"},
  };
  EXPECT_EQ(bundle, expected);
}

// Through the trace front into the test copy of the bundle, which writes a
// trace file; unbound, nothing is written anywhere.
TEST_F(VlxTraceTest, BundleLinesCarryTheModuleEngineAndNothingGoesOutWithoutOne) {
  using tndtrace::testing::ListFolder;
  using tndtrace::testing::ReadTraceFile;
  tndtrace::testing::TempFolder folder;
  // The folder is in the environment before the bind, and the unbind comes before the file is
  // read.
  ASSERT_EQ(setenv("TNDTRACE_TEST_FOLDER", folder.path().c_str(), 1), 0);
  ASSERT_TRUE(tndtra_rebind_for_testing(TNDTRACE_TEST_APP_DIR));
  VLX_ERROR_TRACE("e");
  VLX_WARNING_TRACE("w");
  VLX_INFO_TRACE("i " << 100 << "%s");
  tndtra_unbind_for_testing();
  VLX_INFO_TRACE("unbound");
  unsetenv("TNDTRACE_TEST_FOLDER");

  const std::vector<std::string> files = ListFolder(folder.path());
  ASSERT_EQ(files.size(), 1u);
  const auto records = ReadTraceFile(folder.path() + files[0]);
  ASSERT_EQ(records.size(), 3u);
  // Levels 0, 1 and 2 are written as 8, 4 and 2. The "%s" must come through as text, not be taken
  // as a format.
  const std::pair<uint32_t, const char*> expected[] = {
      {8, "VLX Error: e"}, {4, "VLX Warning: w"}, {2, "VLX Info: i 100%s"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].stamp.level, expected[i].first);
    EXPECT_EQ(records[i].module, "Engine");
    EXPECT_EQ(records[i].text, expected[i].second);
  }
}

TEST(VlxTraceObjectTest, OneObjectAndTheProcessName) {
  CVlxTrace* t = CVlxTrace::instance();
  EXPECT_EQ(CVlxTrace::instance(), t);
  EXPECT_EQ(t->load(), 1);
  const std::string exec = CVlxTrace::get_exec_name();
  ASSERT_FALSE(exec.empty());
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is compared.
  EXPECT_EQ(exec.substr(exec.rfind('/') + 1), CVlxTrace::get_process_name());
  EXPECT_EQ(std::string(CVlxTrace::get_process_name()), "vlx_common_tests");
}

}  // namespace

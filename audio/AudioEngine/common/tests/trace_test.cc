/*
 * Checks the trace macros and the assertion helper through a capture callback that stores each
 * line as its level, a space and the text. The fixture resets the utility state before and after
 * each test.
 */
#include "audio/AudioEngine/common/tnd_ae_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/util/cm_assertion_report.h"
#include "outside/util/util_testing.h"

namespace {

class EngineTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    // The callback holds this and appends to lines, so it is usable only while the fixture lives.
    util_set_trace_capture_for_testing(
        [this](int level, std::string_view line) { lines.push_back(std::to_string(level) + " " + std::string(line)); });
  }
  void TearDown() override { util_reset_for_testing(); }
  std::vector<std::string> lines;
};

TEST_F(EngineTraceTest, LinesCarryTagAndLevelWordWithinTheMask) {
  struct Case {
    // A level passes when it is not above the mask: 1 keeps levels 0 and 1, and -1 drops even
    // errors.
    int mask;
    std::vector<std::string> expected;
  } cases[] = {
      {2, {"0 [UTIL] ERROR: e 1", "1 [UTIL] WARNING: w 2", "2 [UTIL] INFO: i 3"}},
      {1, {"0 [UTIL] ERROR: e 1", "1 [UTIL] WARNING: w 2"}},
      {0, {"0 [UTIL] ERROR: e 1"}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    lines.clear();
    set_external_trace_mask(c.mask);
    TNDAE_ERROR_TRACE("e " << 1);
    TNDAE_WARNING_TRACE("w " << 2);
    TNDAE_INFO_TRACE("i " << 3);
    EXPECT_EQ(lines, c.expected) << "mask " << c.mask;
  }
}

TEST_F(EngineTraceTest, AssertionLineThenReport) {
  TndAeAssertFailed("AudioEngine/src/common/TndAeMediaBlock", 42, "m_pBeginPtr");
  // Stops the test on a wrong count, since lines[0] below needs an element.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "0 [UTIL] ERROR: AudioEngine/src/common/TndAeMediaBlock:42 Assert failed: "
            "m_pBeginPtr[AudioEngine/src/common/TndAeMediaBlock:42]");
  EXPECT_EQ(cm_assertion_report_count(), 1);
  set_external_trace_mask(-1);
  TndAeAssertFailed("x", 1, "y");  // no line, still reported
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(cm_assertion_report_count(), 2);
}

}  // namespace

/*
 * Checks the log file by writing lines through rtp_trace and reading the file back as text. The
 * configuration decides which levels are written and how large the file may grow. Both the
 * configuration and the trace file are process-wide, so each test starts and ends by resetting
 * them, and settings are written before the first line that needs them.
 */
#include "rtp/platform/rtp_trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "rtp/platform/rtp_config.h"
#include "rtp/platform/tests/rtp_test_folders.h"

namespace {

class RTPTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CRTPConfig::reset_for_testing();
    CRtpTraceFile::reset_for_testing("");
  }
  void TearDown() override {
    CRtpTraceFile::reset_for_testing("");
    CRTPConfig::reset_for_testing();
  }
  void Configure(const std::string& text) {
    RtpTestFolders::Write(folders.config() + "/RtpConfig.ini", text);
  }
  // Reads the file afresh on each call; before anything has been written the result is "".
  std::string Log() const { return RtpTestFolders::Read(folders.temporary() + "/rtp.log"); }

  RtpTestFolders folders;
};

TEST_F(RTPTraceTest, BuiltInLevelWritesOnlyLevelZero) {
  // With no file the built-in TraceLevel of 0 applies, so levels 7 and 1 are both above it and
  // dropped.
  rtp_trace(7, "a.cc", 1, "debug");
  rtp_trace(1, "a.cc", 2, "alert");
  EXPECT_EQ(Log(), "");
  rtp_trace(0, "a.cc", 3, "emergency");
  EXPECT_NE(Log().find("[EMERG]"), std::string::npos);
  EXPECT_EQ(Log().find("alert"), std::string::npos);
}

TEST_F(RTPTraceTest, LineFormat) {
  Configure("TraceLevel 7\n");
  // The path mixes both kinds of slash and only the last part may remain. The argument holds "%s"
  // itself and must be copied in without being formatted a second time.
  rtp_trace(3, "/some/folder\\win/source_file.cc", 12, "value %d and %s", 5, "%s text");
  const std::string log = Log();
  const std::regex line(
      R"(^\[ERROR\]\[\d\d-\d\d \d\d:\d\d:\d\d\.\d{4}\]\[source_file\.cc:12\]: value 5 and %s text\n$)");
  EXPECT_TRUE(std::regex_match(log, line)) << log;
  rtp_trace(9, "x.cc", 1, "odd");
  EXPECT_EQ(Log().find("[UNKNOWN]"), std::string::npos);  // level 9 is above 7
  Configure("TraceLevel 10\n");
  // The settings were read already, so the new level counts only after this reset.
  CRTPConfig::reset_for_testing();
  rtp_trace(9, "x.cc", 1, "odd");
  EXPECT_NE(Log().find("[UNKNOWN][") , std::string::npos);
}

TEST_F(RTPTraceTest, FileIsPrivateAndNotFollowedThroughLinks) {
  Configure("TraceLevel 7\n");
  rtp_trace(6, "a.cc", 1, "first");
  struct stat st{};
  ASSERT_EQ(stat((folders.temporary() + "/rtp.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link planted in place of the log: nothing is written through it.
  CRtpTraceFile::reset_for_testing("");
  const std::string victim = folders.root() + "/victim";
  RtpTestFolders::Write(victim, "precious");
  unlink((folders.temporary() + "/rtp.log").c_str());
  ASSERT_EQ(symlink(victim.c_str(), (folders.temporary() + "/rtp.log").c_str()), 0);
  rtp_trace(6, "a.cc", 1, "second");
  EXPECT_EQ(RtpTestFolders::Read(victim), "precious");
}

TEST_F(RTPTraceTest, GrownFileIsEmptiedInPlace) {
  Configure("TraceLevel 7\nMaxLogFileSize 0.001\n");  // 1048 bytes
  // Forty lines of over 60 characters each pass the 1048 bytes during the loop.
  for (int i = 0; i < 40; ++i) rtp_trace(6, "a.cc", i, "line number %d of some length", i);
  const std::string log = Log();
  // The allowance covers a last line that takes the file past the limit.
  EXPECT_LT(log.size(), 1048u + 200u);
  EXPECT_EQ(log.find("line number 0 "), std::string::npos);  // the start went
  EXPECT_NE(log.find("line number 39 "), std::string::npos);
}

}  // namespace

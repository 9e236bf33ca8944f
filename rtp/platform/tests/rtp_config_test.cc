/*
 * Checks where a configuration value comes from: a line in the file, then a built-in table, then
 * the default the caller passes. Readers are built directly from text written to the test's
 * folder, except in the test of the shared instance. That instance outlives a test, so it is reset
 * both before and after each one.
 */
#include "rtp/platform/rtp_config.h"

#include <gtest/gtest.h>

#include <string>

#include "rtp/platform/tests/rtp_test_folders.h"

namespace {

class RTPConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { CRTPConfig::reset_for_testing(); }
  void TearDown() override { CRTPConfig::reset_for_testing(); }

  // The file has to be written before the reader is constructed, since the values are expected
  // straight after construction.
  CRTPConfig FromText(const std::string& text) {
    RtpTestFolders::Write(folders.config() + "/RtpConfig.ini", text);
    return CRTPConfig("RtpConfig.ini");
  }

  RtpTestFolders folders;
};

TEST_F(RTPConfigTest, BuiltInTableWinsOverReaderDefaults) {
  CRTPConfig c("RtpConfig.ini");  // no file
  // The caller's 5 loses to the table's 10, and further down the caller's 6 for TraceLevel loses
  // to 0. A null key has no entry, so it gives back the default.
  EXPECT_EQ(c.getDouble("MinRtcpInterval", 5), 10.0);
  EXPECT_EQ(c.getDouble("RtcpFirstInterval", 0.2), 0.2);
  EXPECT_EQ(c.getInt("TraceLevel", 6), 0);
  EXPECT_EQ(c.getDouble("MaxLostRate", 0), 0.4);
  EXPECT_EQ(c.getDouble("DiscountOfBandwidth", 0), 0.8);
  EXPECT_EQ(c.getInt("MinRTPCountPerRTCP", 0), 50);
  EXPECT_EQ(c.getInt("InitAvgPacketSize", 0), 512);
  EXPECT_EQ(c.getInt("MaxLogFileSize", 2), 2);
  EXPECT_EQ(c.getInt(nullptr, 7), 7);
}

TEST_F(RTPConfigTest, FileLines) {
  const std::string longKey(300, 'k');
  const std::string longValue(300, 'v');
  CRTPConfig c = FromText(
      "  maxlostrate 0.2 # less loss\n"
      "TraceLevel\n"
      "# MinRtcpInterval 1\n"
      "\tMinRtcpInterval\t\t5 trailing words\n"
      "Bare#5\n"
      "DiscountOfBandwidth 0.5\r\n" +
      longKey + " " + longValue + "\n" + "Word abc\n");
  EXPECT_EQ(c.getDouble("MaxLostRate", 0), 0.2);      // case, blanks, comment
  EXPECT_EQ(c.getInt("TraceLevel", 6), 0);            // key alone: unchanged
  EXPECT_EQ(c.getDouble("MinRtcpInterval", 0), 5.0);  // tabs; the rest ignored
  EXPECT_EQ(c.getInt("Bare", -1), -1);                // no value
  // This line ended in "\r\n"; the carriage return must not spoil the number.
  EXPECT_EQ(c.getDouble("DiscountOfBandwidth", 0), 0.5);
  char out[256] = {};
  // The key was written as 300 lower-case letters. Asking with 255 upper-case ones finds it only
  // if the key was cut and case is ignored.
  c.getString(std::string(255, 'K').c_str(), out, nullptr);
  EXPECT_EQ(std::string(out), std::string(255, 'v'));  // both cut to 255
  EXPECT_EQ(c.getInt("Word", 3), 3);                  // nothing parses
  EXPECT_EQ(c.getDouble("Word", 1.5), 1.5);
}

TEST_F(RTPConfigTest, BoolAndStringReaders) {
  CRTPConfig c = FromText("A TRUE\nB true\nC 1\nD yes\n");
  EXPECT_TRUE(c.getBool("A", false));
  EXPECT_TRUE(c.getBool("B", false));
  // "1" and "yes" are present but are not "true", so they read as false even against a default of
  // true.
  EXPECT_FALSE(c.getBool("C", true));
  EXPECT_FALSE(c.getBool("D", true));
  EXPECT_TRUE(c.getBool("Absent", true));
  char out[256] = "keep";
  // With no entry and a null default the buffer is left as it was, hence the text put in
  // beforehand.
  c.getString("Absent", out, nullptr);
  EXPECT_STREQ(out, "keep");
  c.getString("Absent", out, "fallback");
  EXPECT_STREQ(out, "fallback");
  c.getString("d", out, "fallback");
  EXPECT_STREQ(out, "yes");
  c.getString(nullptr, out, "x");
  EXPECT_STREQ(out, "yes");
}

TEST_F(RTPConfigTest, InstanceIsBuiltOnceFromTheConfigurationFolder) {
  // Must come first: once the instance exists, a null name returns it, as checked below.
  EXPECT_EQ(CRTPConfig::getInstance(nullptr), nullptr);
  RtpTestFolders::Write(folders.config() + "/RtpConfig.ini", "MinRtcpInterval 3\n");
  CRTPConfig* c = CRTPConfig::getInstance("RtpConfig.ini");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getInt("MinRtcpInterval", 0), 3);
  // The name matters only for the call that builds the instance; a different name gives the same
  // pointer.
  EXPECT_EQ(CRTPConfig::getInstance("Other.ini"), c);
  EXPECT_EQ(CRTPConfig::getInstance(nullptr), c);
  EXPECT_EQ(CRTPConfig::resolve_path("RtpConfig.ini"), folders.config() + "/RtpConfig.ini");
}

// A file in the working directory is not read.
TEST_F(RTPConfigTest, WorkingDirectoryFileIsIgnored) {
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(folders.root());
  RtpTestFolders::Write(folders.root() + "/RtpConfig.ini", "MinRtcpInterval 1\n");
  CRTPConfig c("RtpConfig.ini");
  // Restored before the fixture removes the folder, so that the process is not left in a deleted
  // directory.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(c.getInt("MinRtcpInterval", 0), 10);
}

}  // namespace

#include "companion/qlkbase/qlk_time_reporter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "outside/tndrlogger/tndr_logger.h"
#include "platform/base/paths.h"

namespace {

class QLKTimeReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qlk_stamp_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    platform::paths::ResetForTesting();
    // The companion's own name does not move the shared folder.
    ASSERT_TRUE(platform::paths::SetApplicationName("qlkhost"));
    folder_ = root_ + "/qvxplayer/Tandor Folder/3.1";
    TNDRLogger::sharedLogger().setSinkForTesting(
        [this](int, const std::string&, const std::string& text) { lines.push_back(text); });
    shared().setProductVersion("");
    shared().setMeetingID("");
  }
  void TearDown() override {
    TNDRLogger::sharedLogger().setSinkForTesting(nullptr);
    shared().setProductVersion("");
    shared().setMeetingID("");
    std::filesystem::remove_all(root_);
    unsetenv("XDG_DATA_HOME");
    platform::paths::ResetForTesting();
  }
  static QLKTimeReporter& shared() { return QLKTimeReporter::sharedInstance(); }
  bool Logged(const std::string& text) const {
    for (const std::string& l : lines)
      if (l == text) return true;
    return false;
  }
  void WriteFile(const std::string& text) {
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ + "/Info.plist") << text;
  }
  std::string root_, folder_;
  std::vector<std::string> lines;
};

TEST_F(QLKTimeReporterTest, NothingIsWrittenWithoutTheHostsFields) {
  shared().setProductVersion("3.1");
  EXPECT_FALSE(QLKTimeReporter::recordKey(qlk_jmt_key_extension_try_launch_app));
  EXPECT_TRUE(Logged("Meeting ID empty or null when record JMT time"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/qvxplayer"));

  lines.clear();
  shared().setProductVersion("");
  EXPECT_FALSE(QLKTimeReporter::recordKey("", std::nullopt));
  EXPECT_TRUE(Logged("Key empty or null when record JMT time"));
  EXPECT_TRUE(Logged("Product version empty or null when record JMT time"));
  EXPECT_TRUE(Logged("Meeting ID empty or null when record JMT time"));
  EXPECT_TRUE(shared().getJMTDict().isAbsent());
}

TEST_F(QLKTimeReporterTest, StampsOfOneMeeting) {
  shared().setProductVersion("3.1");
  shared().setMeetingID("m1");
  const double now = static_cast<double>(std::time(nullptr)) - 978307200.0;
  ASSERT_TRUE(QLKTimeReporter::recordKey(qlk_jmt_key_extension_try_launch_app));
  ASSERT_TRUE(QLKTimeReporter::recordKey(qlk_jmt_key_extension_update_size, 12345.0));
  ASSERT_TRUE(std::filesystem::exists(folder_ + "/Info.plist"));
  QLKValue stamp = shared().getNumberValueFromJMTDict("gpc_extension_try_launch_app");
  ASSERT_TRUE(stamp.isNumber());
  EXPECT_NEAR(stamp.number(), now, 5.0);
  EXPECT_EQ(shared().getValueFromJMTDict("gpc_extension_update_size").number(), 12345.0);
  EXPECT_EQ(shared().getValueFromJMTDict("meetingid").text(), "m1");

  shared().setMeetingID("m2");
  ASSERT_TRUE(QLKTimeReporter::recordKey(qlk_jmt_key_extension_success_launch_app));
  QLKValue jmt = shared().getJMTDict();
  EXPECT_EQ(jmt["meetingid"].text(), "m2");
  EXPECT_TRUE(jmt["gpc_extension_try_launch_app"].isAbsent());
  EXPECT_TRUE(jmt["gpc_extension_success_launch_app"].isNumber());
}

TEST_F(QLKTimeReporterTest, SelfUpdateMarkMustBeANumber) {
  shared().setProductVersion("3.1");
  shared().setMeetingID("m1");
  const char* head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>JMTRoot</key>\n<dict>\n"
      "<key>meetingid</key><string>m1</string>\n<key>qlk_after_self_update</key>";
  const char* tail = "\n</dict>\n</dict>\n</plist>\n";
  struct Case {
    const char* value;
    bool after;
  } cases[] = {{"<string>1</string>", false}, {"<integer>1</integer>", true}, {"<real>0</real>", false},
               {"<true/>", false}};
  for (const Case& c : cases) {
    WriteFile(std::string(head) + c.value + tail);
    EXPECT_EQ(shared().isAfterSelfUpdate(), c.after) << c.value;
  }
  std::filesystem::remove(folder_ + "/Info.plist");
  EXPECT_FALSE(shared().isAfterSelfUpdate());
  EXPECT_TRUE(Logged("Is after self update: 0"));
}

}  // namespace

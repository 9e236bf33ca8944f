#include "gpc/common/gpc_time_reporter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gpc/common/gpc_utils.h"
#include "platform/base/paths.h"

namespace {

class TimeReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "gpc_stamp_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    platform::paths::ResetForTesting();
    SetGpcClockForTesting([this] { return now_; });
    folder_ = root_ + "/qvxplayer/Tandor Folder/1.2";
  }
  void TearDown() override {
    SetGpcClockForTesting({});
    std::filesystem::remove_all(root_);
    unsetenv("XDG_DATA_HOME");
    platform::paths::ResetForTesting();
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string root_, folder_;
  double now_ = 100.25;
};

TEST_F(TimeReporterTest, StampsBelongToOneMeeting) {
  EXPECT_EQ(gpctimereporter::getPathOfPlistFileWithProductVersion("1.2"), folder_ + "/Info.plist");
  ASSERT_TRUE(gpctimereporter::appendTimeStamp_meetingid_key("1.2", "m1", kGpcCheckExtension));
  now_ = 200.5;
  ASSERT_TRUE(gpctimereporter::appendTimeStamp_meetingid_key_value("1.2", "m1", kGpcJMT1000, 7.0));
  ASSERT_TRUE(gpctimereporter::appendTimeStamp_meetingid_key("1.2", "m1", kGpcCheckExtension));
  std::string plist = Read(folder_ + "/Info.plist");
  EXPECT_NE(plist.find("<key>meetingid</key>\n\t\t<string>m1</string>"), std::string::npos) << plist;
  EXPECT_NE(plist.find("<key>gpc_check_extension</key>\n\t\t<real>200.5"), std::string::npos) << plist;
  EXPECT_NE(plist.find("<key>gpc#JMT1000</key>\n\t\t<real>7"), std::string::npos) << plist;

  ASSERT_TRUE(gpctimereporter::appendTimeStamp_meetingid_key("1.2", "m2", kGpcLoadExtension));
  plist = Read(folder_ + "/Info.plist");
  EXPECT_EQ(plist.find("gpc_check_extension"), std::string::npos) << plist;
  EXPECT_NE(plist.find("<string>m2</string>"), std::string::npos);
  EXPECT_NE(plist.find("gpc_load_extension"), std::string::npos);
}

TEST_F(TimeReporterTest, AHandWrittenFileOfAnotherMeetingIsEmptied) {
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ + "/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "<key>Other</key><string>kept</string>\n"
         "<key>JMTRoot</key><dict><key>meetingid</key><string>old</string>"
         "<key>gpc_check_extension</key><real>1.5</real></dict>\n</dict>\n</plist>\n";
  gpctimereporter::clearTimeStampsIfMeetingIdNotMatch_filePath("new", folder_ + "/Info.plist");
  std::string plist = Read(folder_ + "/Info.plist");
  EXPECT_NE(plist.find("<string>kept</string>"), std::string::npos) << plist;
  EXPECT_NE(plist.find("<string>new</string>"), std::string::npos) << plist;
  EXPECT_EQ(plist.find("gpc_check_extension"), std::string::npos) << plist;
}

TEST_F(TimeReporterTest, ParameterFileRecords) {
  EXPECT_FALSE(appendTimeStamp("1.2", "gpc_x"));  // never creates the file
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ + "/tandorparameters.txt") << "A";
  EXPECT_TRUE(appendTimeStamp("1.2", "gpc_x"));
  EXPECT_EQ(Read(folder_ + "/tandorparameters.txt"), "A[NAME]-=-gpc_x-=-[VALUE]-=-100.250000-=-\r");
  EXPECT_FALSE(appendTimeStamp("1.2", "a-=-b"));
  EXPECT_FALSE(appendTimeStamp("../1.2", "gpc_x"));
  EXPECT_FALSE(gpctimereporter::appendTimeStamp_meetingid_key("..", "m", "k"));
}

}  // namespace

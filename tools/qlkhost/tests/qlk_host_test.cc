#include "tools/qlkhost/qlk_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion/qlkbase/qlk_time_reporter.h"

namespace {

class QLKHostTest : public ::testing::Test {
 protected:
  QLKHost host{[this](const std::string& l) { lines.push_back(l); }};
  std::vector<std::string> lines;
  void Feed(const std::string& s) { host.Feed(s.data(), s.size()); }
};

TEST_F(QLKHostTest, OneMessagePerLineInOneAnswerPerLineOut) {
  ASSERT_TRUE(host.Load(QLK_TEST_PLUGIN_DIR, "qlkhost_echo")) << host.lastError();
  Feed("{\"type\":\"hello\"}\n{\"type\":\"launch");
  EXPECT_EQ(lines, std::vector<std::string>{"{\"type\":\"launch_meeting_ack\",\"n\":1,\"got\":{\"type\":\"hello\"}}"});
  Feed("_meeting\"}\r\n\n   \nbye\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "{\"type\":\"launch_meeting_ack\",\"n\":2,\"got\":{\"type\":\"launch_meeting\"}}");
  EXPECT_EQ(lines[2], "{\"type\": \"error\"}");  // the answer's line end became a space
  Feed("{\"last\":1}");
  EXPECT_EQ(lines.size(), 3u);
  host.FeedEnd();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[3].find("\"n\":4"), std::string::npos);
}

TEST_F(QLKHostTest, OverlongLineIsDroppedWhole) {
  ASSERT_TRUE(host.Load(QLK_TEST_PLUGIN_DIR, "qlkhost_echo"));
  Feed(std::string(QLKHost::kMaxLine + 10, 'x'));
  Feed("tail\n{\"ok\":1}\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"n\":1,\"got\":{\"ok\":1}"), std::string::npos);
}

TEST_F(QLKHostTest, LaunchRequestSetsTheTimeReportersMeeting) {
  ASSERT_TRUE(host.Load(QLK_TEST_PLUGIN_DIR, "qlkhost_echo"));
  QLKTimeReporter& reporter = QLKTimeReporter::sharedInstance();
  reporter.setProductVersion("");
  reporter.setMeetingID("");
  Feed("{\"message_type\":\"hello\",\"message\":{\"gpcproductversion\":\"9\"}}\n");
  EXPECT_EQ(reporter.productVersion(), "");
  Feed("{\"message_type\":\"launch_meeting\",\"message\":\"{\\\"GpcProductVersion\\\":\\\"3.1\\\","
       "\\\"MeetingID\\\":\\\"m-5\\\"}\"}\n");
  EXPECT_EQ(reporter.productVersion(), "3.1");
  EXPECT_EQ(reporter.meetingID(), "m-5");
  EXPECT_EQ(lines.size(), 2u);  // both lines still reach the plug-in
  reporter.setProductVersion("");
  reporter.setMeetingID("");
}

TEST_F(QLKHostTest, MissingBundleIsReported) {
  EXPECT_FALSE(host.Load(QLK_TEST_PLUGIN_DIR, "no_such_plugin"));
  EXPECT_FALSE(host.lastError().empty());
  Feed("{\"type\":\"hello\"}\n");  // nothing to hand it to
  EXPECT_TRUE(lines.empty());
}

}  // namespace

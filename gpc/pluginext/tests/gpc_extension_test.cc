#include "gpc/pluginext/gpc_extension.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <strings.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "gpc/common/gpc_deployment.h"
#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/pluginext/gpc_bridge.h"
#include "gpc/pluginext/tests/fake_host.h"
#include "gpc/pluginext/tests/trace_lines.h"
#include "platform/base/notification_center.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/scoped_env.h"
#include "platform/ipc/notifications.h"
#include "platform/ui/modal.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

extern "C" {
int32_t GpcInitInstance(void* cookie, const tagGPCInterface* table, void** out);
int32_t GpcExitInstance(void* cookie, void* handle);
int32_t GpcHeartbeat(void* cookie, void* handle);
void GpcActionNotify(void* cookie, uint32_t action, uint32_t parameter, void* handle);
int32_t GpcSetWindow(void* cookie, void* window, void* handle);
uint8_t GpcHandleEvent(void* cookie, void* event, uint8_t flag, void* handle);
}

namespace {

class GpcExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gpcext_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    config_.emplace("XDG_CONFIG_HOME", (dir_ / "config").c_str());
    data_.emplace("XDG_DATA_HOME", (dir_ / "data").c_str());
    region_.emplace("LC_ALL", "en_US.UTF-8");
    platform::paths::ResetForTesting();
    ui::ResetAlertsForTesting();
    table_ = FakeHost::Table();
  }
  void TearDown() override {
    ext_.reset();
    ui::ResetAlertsForTesting();
    platform::ipc::DistributedNotificationCenter::ResetForTesting();
    platform::paths::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    ResetGpcDeploymentForTesting();
    region_.reset();
    data_.reset();
    config_.reset();
    fs::remove_all(dir_);
  }
  // A fresh extension on the page; every page names its service root.
  CGpcExtension& Init() {
    host_.params.emplace("GpcUrlRoot", "https://www.brantel.com/client/");
    ext_ = std::make_unique<CGpcExtension>(&host_);
    ext_->InitInstance(&table_);
    return *ext_;
  }
  static void Press(int button) {
    ui::ScriptAlertForTesting(ui::ScriptedAlertStep{{button, false}, platform::Duration(0), nullptr});
  }
  // The meeting application's notice as the bridge gets it.
  static void Notice(CGpcExtension& ext, const platform::ipc::NotificationValues& values) {
    ext.bridge().meetingLaunced(kTNDMeetingLaunchedNotification, values);
  }

  fs::path dir_;
  std::optional<ScopedEnv> config_, data_, region_;
  FakeHost host_;
  tagGPCInterface table_{};
  std::unique_ptr<CGpcExtension> ext_;
};

TEST_F(GpcExtensionTest, EntryPointsRefuseMissingHandlesAndDriveTheObject) {
  TraceLines traces;
  EXPECT_EQ(GpcInitInstance(&host_, &table_, nullptr), 20007);
  EXPECT_TRUE(traces.Has("ASSERT ppComponent failed at file gpc_ext_entry.cc, line "));
  EXPECT_EQ(GpcExitInstance(&host_, nullptr), 20007);
  EXPECT_EQ(GpcHeartbeat(&host_, nullptr), 20007);
  EXPECT_EQ(GpcSetWindow(&host_, nullptr, nullptr), 20007);
  EXPECT_EQ(GpcHandleEvent(&host_, nullptr, 0, nullptr), 0);
  GpcActionNotify(&host_, 1, 2, nullptr);
  EXPECT_TRUE(traces.Has("ASSERT pComponent!=nil failed"));
  EXPECT_TRUE(host_.locations.empty());

  void* handle = nullptr;
  host_.params["GpcUrlRoot"] = "https://www.brantel.com/client/";
  ASSERT_EQ(GpcInitInstance(&host_, &table_, &handle), 0);
  ASSERT_NE(handle, nullptr);
  auto* ext = static_cast<CGpcExtension*>(handle);
  EXPECT_EQ(ext->m_pGpcCookie, &host_);
  EXPECT_EQ(ext->m_pGPCInterface, &table_);
  EXPECT_EQ(ext->m_nMeetingProcessId, -1);
  EXPECT_TRUE(traces.Has("Begin initializing extension..."));
  EXPECT_EQ(GpcSetWindow(nullptr, nullptr, handle), 0);
  EXPECT_EQ(GpcHandleEvent(nullptr, nullptr, 1, handle), 0);
  // A step that shows a message still answers 0.
  ext->SetTandorAppLaunched(true);
  ext->m_dwAppLaunchTick = 0;
  EXPECT_EQ(GpcHeartbeat(nullptr, handle), 0);
  EXPECT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(GpcExitInstance(nullptr, handle), 0);
  EXPECT_TRUE(traces.Has("GpcExitInstance Exit"));
}

TEST_F(GpcExtensionTest, InitInstanceLogsRecord1001WithTheCollectedTraces) {
  host_.params = {{"LoggingURL", "https://log.brantel.com/l.php"}, {"MeetingID", "m7"}, {"SessionID", "s9"}};
  Init();
  EXPECT_EQ(host_.Fetches(), std::vector<std::string>{"https://log.brantel.com/l.php?ConfID=m7&SessionID=s9"
                                                      "&Module=1&ErrorCode=1001&OptInfo3=no%20error"});
  EXPECT_FALSE(ext_->m_bStopped);

  // A catcher's answer goes in as it stands, and it is asked to reset.
  bool reset = false;
  platform::ScopedObserver catcher(platform::NotificationCenter::Default(), "QUERYWARINGMESSAGENOTIFICTION",
                                   [&](const platform::Notification& n) {
                                     reset = n.Get<bool>("RESETTRACES", false);
                                     (*n.reply)["QUERYTRACESKEY"] = std::string("w%201");
                                   });
  host_.locations.clear();
  EXPECT_TRUE(ext_->WriteErrorLog(990, "x"));
  EXPECT_TRUE(reset);
  EXPECT_EQ(host_.Fetches(), std::vector<std::string>{"https://log.brantel.com/l.php?ConfID=m7&SessionID=s9"
                                                      "&Module=1&ErrorCode=990&OptInfo1=x&OptInfo3=w%201"});
}

TEST_F(GpcExtensionTest, ErrorLogJoinsItsQueryToEveryFormOfLoggingUrl) {
  struct Case {
    const char* logging;
    const char* url;  // nullptr: no request
  } cases[] = {
      {"https://l/a", "https://l/a?ConfID=m&SessionID=s&Module=1&ErrorCode=5&OptInfo3=no%20error"},
      {"https://l/a?k=v", "https://l/a?k=v&ConfID=m&SessionID=s&Module=1&ErrorCode=5&OptInfo3=no%20error"},
      {"https://l/a?", "https://l/a?ConfID=m&SessionID=s&Module=1&ErrorCode=5&OptInfo3=no%20error"},
      {"https://l/a?k=v&", "https://l/a?k=v&ConfID=m&SessionID=s&Module=1&ErrorCode=5&OptInfo3=no%20error"},
      {"https://l/a&", "https://l/a&"},
  };
  ext_ = std::make_unique<CGpcExtension>(&host_);
  ext_->m_pGPCInterface = &table_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logging);
    host_.params = {{"LoggingURL", c.logging}, {"MeetingID", "m"}, {"SessionID", "s"}};
    host_.locations.clear();
    EXPECT_TRUE(ext_->WriteErrorLog(5));
    EXPECT_EQ(host_.Fetches(), std::vector<std::string>{c.url});
  }
  // Each of the three parameters is needed.
  for (const char* missing : {"LoggingURL", "MeetingID", "SessionID"}) {
    host_.params = {{"LoggingURL", "https://l/a"}, {"MeetingID", "m"}, {"SessionID", "s"}};
    host_.params.erase(missing);
    host_.locations.clear();
    EXPECT_FALSE(ext_->WriteErrorLog(5)) << missing;
    EXPECT_FALSE(ext_->WriteErrorLogForReportDownloadTime()) << missing;
    EXPECT_TRUE(host_.locations.empty()) << missing;
  }
}

TEST_F(GpcExtensionTest, TheDownloadTimeReportAlwaysStartsItsQueryWithAnAmpersand) {
  ext_ = std::make_unique<CGpcExtension>(&host_);
  ext_->m_pGPCInterface = &table_;
  host_.params = {{"LoggingURL", "https://l/a"}, {"MeetingID", "m"}, {"SessionID", "s"}};
  ext_->m_dwDownloadTotal = 123456;
  ext_->m_dwDownloadTicks = 789;
  ASSERT_TRUE(ext_->WriteErrorLogForReportDownloadTime());
  ASSERT_EQ(host_.Fetches().size(), 1u);
  EXPECT_TRUE(std::regex_match(host_.Fetches()[0],
                               std::regex("https://l/a&ConfID=m&SessionID=s&Module=1&ErrorCode=1106&OptInfo3="
                                          "\\d{4}-\\d\\d-\\d\\d-\\d\\d:\\d\\d:\\d\\d-(0|[1-9]\\d{0,2})"
                                          "&RefNum4=123456&RefNum5=789")))
      << host_.Fetches()[0];
}

TEST_F(GpcExtensionTest, MessagesShowTheirTextAndAreLogged) {
  const std::string failed = "Setup was unsuccessful. Please restart browser and try again.\n\n\n";
  struct Case {
    int number;
    const char* argument;
    std::string shown;
  } cases[] = {
      {2, nullptr, failed + "Error [2]\n\n"},
      {6, "https://x/p.7z", failed + "Error [6], URL [https://x/p.7z]\n"},
      {7003, "libx.so", failed + "Error [7003], File [libx.so]\n"},
      {18, "", failed + "Error [18], File []\n"},
      {24, nullptr,
       "You already have one meeting in progress. You can start or join a new meeting after you leave the "
       "previous meeting."},
      {99, nullptr, "99"},
      // A file name is shown as it stands, never read as a format.
      {15, "%s%n%d", failed + "Error [15], File [%s%n%d]\n"},
  };
  ext_ = std::make_unique<CGpcExtension>(&host_);
  ext_->m_pGPCInterface = &table_;
  host_.params = {{"LoggingURL", "https://l/a"}, {"MeetingID", "m"}, {"SessionID", "s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    host_.messages.clear();
    host_.locations.clear();
    ext_->ShowMessage(c.number, c.argument);
    EXPECT_EQ(host_.messages, std::vector<std::string>{c.shown});
    ASSERT_EQ(host_.Fetches().size(), 1u);
    EXPECT_NE(host_.Fetches()[0].find("&ErrorCode=" + std::to_string(c.number) + "&"), std::string::npos);
  }
  EXPECT_EQ(ext_->GetTitle(), "Tandor");
  host_.params["GpcMessageTitle"] = "Meetings";
  EXPECT_EQ(ext_->GetTitle(), "Meetings");
}

TEST_F(GpcExtensionTest, ConsentInRegionCA) {
  region_.emplace("LC_ALL", "en_CA.UTF-8");
  const fs::path flag = dir_ / "config" / "qvxplayer" / "com.brantel.tandor.casl_info.plist";
  {
    // Cancel, then Cancel: the page goes to szNextUrl in its frame and nothing follows.
    host_.params = {{"szNextUrl", "https://brantel.com/next"}, {"szFrameName", "main"}};
    Press(2);
    Press(2);
    Init();
    EXPECT_EQ(ui::ShownAlertsForTesting().size(), 2u);
    EXPECT_TRUE(ext_->m_bStopped);
    ASSERT_EQ(host_.Navigations().size(), 1u);
    EXPECT_EQ(host_.Navigations()[0].frame, "main");
    EXPECT_EQ(host_.Navigations()[0].url, "https://brantel.com/next");
    EXPECT_FALSE(fs::exists(flag));
  }
  {
    // Declined without a next page: it only stops.
    ui::ResetAlertsForTesting();
    host_ = FakeHost{};
    Press(2);
    Press(2);
    Init();
    EXPECT_TRUE(ext_->m_bStopped);
    EXPECT_TRUE(host_.Navigations().empty());
  }
  {
    // Accept is stored and goes on; the next page asks nothing.
    ui::ResetAlertsForTesting();
    host_ = FakeHost{};
    host_.params = {{"szNextUrl", "https://brantel.com/next"}};
    Press(1);
    Init();
    EXPECT_FALSE(ext_->m_bStopped);
    EXPECT_TRUE(fs::exists(flag));
    EXPECT_TRUE(host_.Navigations().empty());
    ui::ResetAlertsForTesting();
    Init();
    EXPECT_TRUE(ui::ShownAlertsForTesting().empty());
    EXPECT_FALSE(ext_->m_bStopped);
  }
}

TEST_F(GpcExtensionTest, OutsideCANoPromptShows) {
  host_.params = {{"szNextUrl", "https://brantel.com/next"}};
  Init();
  EXPECT_TRUE(ui::ShownAlertsForTesting().empty());
  EXPECT_FALSE(ext_->m_bStopped);
  EXPECT_TRUE(host_.Navigations().empty());
}

TEST_F(GpcExtensionTest, OnlyTheLaunchedProcessesNoticeSetsTheLaunchFlag) {
  CGpcExtension& ext = Init();
  // Nothing launched yet: the id -1 is no match, not even for a notice of -1.
  Notice(ext, {{kTNDMeetingProcessIDKey, "-1"}});
  EXPECT_FALSE(ext.bridge().launchFlag());

  ext.m_nMeetingProcessId = 4242;
  for (const platform::ipc::NotificationValues& refused : std::vector<platform::ipc::NotificationValues>{
           {{kTNDMeetingProcessIDKey, "4243"}},
           {{kJumpURLKey, "https://brantel.com/j"}},
           {{kTNDMeetingProcessIDKey, "4242x"}},
           {{kTNDMeetingProcessIDKey, ""}},
           {{kTNDMeetingProcessIDKey, "99999999999999999999"}},
       }) {
    Notice(ext, refused);
    EXPECT_FALSE(ext.bridge().launchFlag());
  }
  Notice(ext, {{kTNDMeetingProcessIDKey, "4242"}, {kJumpURLKey, "https://www.brantel.com/j?x=1"}});
  EXPECT_TRUE(ext.bridge().launchFlag());
  EXPECT_EQ(ext.bridge().jumpURL(), "https://www.brantel.com/j?x=1");
}

TEST_F(GpcExtensionTest, AJumpUrlOffTheApprovedSitesIsNeverNavigated) {
  host_.params = {{"szNextUrl", "https://brantel.com/next"}};
  CGpcExtension& ext = Init();
  ext.m_nMeetingProcessId = 77;
  struct Case {
    const char* jump;  // nullptr: none in the notice
    const char* to;
  } cases[] = {
      {"https://meet1.partner-conf.com/room", "https://meet1.partner-conf.com/room"},
      {"javascript:alert(1)", "https://brantel.com/next"},
      {"http://brantel.com/plain", "https://brantel.com/next"},
      {"https://brantel.com.evil.example/x", "https://brantel.com/next"},
      {"https://evilbrantel.com/x", "https://brantel.com/next"},
      {"", "https://brantel.com/next"},
      {nullptr, "https://brantel.com/next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jump ? c.jump : "(none)");
    platform::ipc::NotificationValues notice{{kTNDMeetingProcessIDKey, "77"}};
    if (c.jump) notice[kJumpURLKey] = c.jump;
    Notice(ext, notice);
    ASSERT_TRUE(ext.bridge().launchFlag());
    ext.SetTandorAppLaunched(true);
    ext.m_dwAppLaunchTick = GetTickCount() - 1000;
    host_.locations.clear();
    ext.Heartbeat();
    EXPECT_FALSE(ext.m_bTandorAppLaunched);
    ASSERT_EQ(host_.Navigations().size(), 1u);
    EXPECT_EQ(host_.Navigations()[0].url, c.to);
    EXPECT_EQ(host_.Navigations()[0].frame, "_self");
  }
}

TEST_F(GpcExtensionTest, TheLaunchWaitFollowsThePageAndTheNotice) {
  host_.params = {{"szNextUrl", "https://brantel.com/next"}, {"tndpagewaiting_value", "dHJ1ZQ=="},
                  {"LoggingURL", "https://l/a"}, {"MeetingID", "m"}, {"SessionID", "s"}};
  CGpcExtension& ext = Init();
  ext.m_nMeetingProcessId = 5;
  ext.SetTandorAppLaunched(true);
  ext.m_dwAppLaunchTick = GetTickCount() - 1000;
  // The page waits up to 300 s for the notice.
  ext.Heartbeat();
  EXPECT_TRUE(ext.m_bTandorAppLaunched);
  EXPECT_TRUE(host_.Navigations().empty());
  // The notice makes the next step supervise at once.
  Notice(ext, {{kTNDMeetingProcessIDKey, "5"}});
  ext.Heartbeat();
  EXPECT_FALSE(ext.m_bTandorAppLaunched);
  ASSERT_EQ(host_.Navigations().size(), 1u);
  EXPECT_EQ(host_.Navigations()[0].url, "https://brantel.com/next");

  // Without the page's wait, 200 ms pass; a launch that never ran and sent
  // no notice shows message 18.
  host_.params.erase("tndpagewaiting_value");
  CGpcExtension other(&host_);
  other.m_pGPCInterface = &table_;
  other.SetTandorAppLaunched(true);
  other.m_dwAppLaunchTick = GetTickCount() - 1000;
  host_.messages.clear();
  other.Heartbeat();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_NE(host_.messages[0].find("Error [18], File []"), std::string::npos);
  EXPECT_FALSE(other.m_bTandorAppLaunched);
}

TEST_F(GpcExtensionTest, TheNoticeArrivesOverTheSessionBus) {
  CGpcExtension& ext = Init();
  ext.m_nMeetingProcessId = 31337;
  auto& centre = platform::ipc::DistributedNotificationCenter::Default();
  if (!centre.Post(kTNDMeetingLaunchedNotification, {{kTNDMeetingProcessIDKey, "1"}}))
    GTEST_SKIP() << "no session bus; run under dbus-run-session";
  ASSERT_TRUE(centre.Post(kTNDMeetingLaunchedNotification,
                          {{kTNDMeetingProcessIDKey, "31337"}, {kJumpURLKey, "javascript:alert(1)"}}));
  ASSERT_TRUE(centre.Synchronize());
  platform::RunLoop::Main().RunUntilIdle();
  EXPECT_TRUE(ext.bridge().launchFlag());
  EXPECT_FALSE(ext.bridge().jumpURL().has_value());
  // Gone with its bridge: a later notice reaches nothing.
  ext_.reset();
  ASSERT_TRUE(centre.Post(kTNDMeetingLaunchedNotification, {{kTNDMeetingProcessIDKey, "31337"}}));
  ASSERT_TRUE(centre.Synchronize());
  platform::RunLoop::Main().RunUntilIdle();
}

TEST_F(GpcExtensionTest, SuppressInstallationAndLaunchFlagsTrace) {
  TraceLines traces;
  host_.params = {{"GpcSuppressInstallation", "TRUE"}};
  CGpcExtension& ext = Init();
  EXPECT_TRUE(ext.m_bSuppressInstallation);
  ext.SetQVXPlayerLaunched(true);
  EXPECT_TRUE(ext.m_bQVXPlayerLaunched);
  ext.SetQVXPlayerLaunched(false);
  EXPECT_FALSE(ext.m_bQVXPlayerLaunched);
  EXPECT_EQ(ext.m_dwPlayerLaunchTick, 0u);
  EXPECT_TRUE(traces.Has("CGpcExtension::SetQVXPlayerLaunched,bQVXPlayerLaunched=1"));
  EXPECT_TRUE(traces.Has("CGpcExtension::SetQVXPlayerLaunched,bQVXPlayerLaunched=0"));
}

}  // namespace

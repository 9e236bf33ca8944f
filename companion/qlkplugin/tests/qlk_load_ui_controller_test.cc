/*
 * Drives the load window through its controller and checks the title, button text, progress bar,
 * time label and cancel notification. The fixture sends remote log requests into a list instead of
 * the network, and can supply a resource bundle with a single language table. Both settings are
 * process-wide, so each test undoes them at its end. A table has to be in place before the
 * controller is built, since the button already has its text after construction.
 */
#include "companion/qlkplugin/qlk_load_ui_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"
#include "outside/tndrlogger/tndr_logger.h"
#include "platform/base/bundle.h"
#include "platform/base/notification_center.h"

namespace {

class LoadWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TNDRLogger::sharedLogger().setRemoteLogURL("https://log.example/r?x=1");
    // Records the URL and calls neither block, so a report never completes or fails. The lambda
    // captures the fixture, which is why TearDown removes it.
    QLKUtil::setRemoteLogRequesterForTesting(
        [this](const std::string& url, TNDRDataCompleteBlock, TNDRErrorBlock) { reports.push_back(url); });
  }
  void TearDown() override {
    QLKUtil::setRemoteLogRequesterForTesting(nullptr);
    TNDRLogger::sharedLogger().setRemoteLogURL("");
    QLKUtil::setResourceBundle(nullptr);
  }
  // A resource bundle whose only table is the given language's.
  void Tables(const std::string& language, const std::string& entries) {
    const std::string dir = env.root + "/qlkbase.bundle";
    std::filesystem::create_directories(dir + "/Resources");
    const char* head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    std::ofstream(dir + "/Info.plist") << head << "</dict></plist>\n";
    // Opening the stream truncates the file, so a second call for the same language replaces its
    // table.
    std::ofstream(dir + "/Resources/Localizable_" + language + ".strings") << head << entries << "</dict></plist>\n";
    bundle = platform::Bundle::Open(dir);
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(bundle);
    // Passes a plain pointer. `bundle` keeps the object alive, and TearDown clears the pointer
    // before the member is destroyed.
    QLKUtil::setResourceBundle(bundle.get());
  }

  PluginTestEnv env;
  std::unique_ptr<platform::Bundle> bundle;
  std::vector<std::string> reports;
};

TEST_F(LoadWindowTest, TitleFromTheRequestOrTheWindowsOwnAndAFloatingHiddenWindow) {
  QLKLoadUIController titled(QLKLoadUIController::Parameters{{qlk_param_key_gpcprogressbartitle, "Joining \xE2\x80\x9CWeekly\xE2\x80\x9D"}});
  EXPECT_EQ(titled.window()->title(), "Joining \xE2\x80\x9CWeekly\xE2\x80\x9D");
  EXPECT_EQ(titled.window()->level(), platform::ui::WindowLevelForKey(platform::ui::kFloatingWindowLevelKey));
  // Building the controller neither shows the window nor sends a report; both wait for the first
  // progress.
  EXPECT_FALSE(titled.window()->IsVisible());
  EXPECT_TRUE(titled.progressbar()->IsHidden());
  EXPECT_TRUE(reports.empty());

  QLKLoadUIController plain(QLKLoadUIController::Parameters{});
  EXPECT_EQ(plain.window()->title(), QLKLoadWindow::kTitle);
  EXPECT_EQ(plain.cancelButton()->title(), "Stop");
}

TEST_F(LoadWindowTest, ChineseSettingLooksInTheChineseTableAndKeepsStopWhenMissing) {
  Tables("zh_CN", "<key>Stop</key><string>\xE5\x81\x9C\xE6\xAD\xA2</string>"
                  "<key>Time remaining: about 1 minute</key><string>\xE7\xBA\xA6 1 \xE5\x88\x86</string>");
  // The setting "3" selects Localizable_zh_CN.strings, where the English text is the key.
  QLKLoadUIController chinese(QLKLoadUIController::Parameters{{qlk_param_key_gpclocalsetting, "3"}});
  EXPECT_EQ(chinese.cancelButton()->title(), "\xE5\x81\x9C\xE6\xAD\xA2");
  chinese.showProgress(1, 2);
  EXPECT_EQ(chinese.infoLabel()->StringValue(), "\xE7\xBA\xA6 1 \xE5\x88\x86");
  // French has no table here.
  QLKLoadUIController french(QLKLoadUIController::Parameters{{qlk_param_key_gpclocalsetting, "7"}});
  EXPECT_EQ(french.cancelButton()->title(), "Stop");

  // The table exists this time but lacks the key, so the lookup falls back to the English text.
  Tables("zh_CN", "<key>Other</key><string>x</string>");
  QLKLoadUIController missing(QLKLoadUIController::Parameters{{qlk_param_key_gpclocalsetting, "3"}});
  EXPECT_EQ(missing.cancelButton()->title(), "Stop");
}

TEST_F(LoadWindowTest, ShownOnlyAtTheFirstReportWhichSetsTheBar) {
  QLKLoadUIController c(QLKLoadUIController::Parameters{});
  // 250 of 1000 gives a bar with maximum 1000 and value 250. This first call also shows and
  // activates the window and sends one remote report.
  c.showProgress(250, 1000);
  EXPECT_TRUE(c.window()->IsVisible());
  EXPECT_TRUE(c.window()->IsActive());
  EXPECT_FALSE(c.progressbar()->IsHidden());
  EXPECT_DOUBLE_EQ(c.progressbar()->max(), 1000);
  EXPECT_DOUBLE_EQ(c.progressbar()->value(), 250);
  EXPECT_EQ(c.infoLabel()->StringValue(), "Time remaining: about 1 minute");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("&ErrorCode=1003"), std::string::npos);

  // Hiding the window by hand shows that a later report only updates the bar: it neither brings
  // the window back nor sends a second remote report.
  c.window()->Hide();
  c.showProgress(0, 0);  // a total of 0 gives a bar of maximum 0
  EXPECT_FALSE(c.window()->IsVisible());
  EXPECT_DOUBLE_EQ(c.progressbar()->max(), 0);
  EXPECT_DOUBLE_EQ(c.progressbar()->value(), 0);
  EXPECT_EQ(reports.size(), 1u);

  c.deactivateProgress();
  EXPECT_TRUE(c.progressbar()->IsHidden());
}

TEST_F(LoadWindowTest, EveryPressOfStopPostsTheCancelNotification) {
  int posts = 0;
  // Declared after `posts`, which its callback captures by reference, so the observer is destroyed
  // before the counter.
  platform::ScopedObserver o(platform::NotificationCenter::Default(), qlk_notification_launch_cancelled,
                             [&](const platform::Notification& n) {
                               EXPECT_EQ(n.object, nullptr);
                               EXPECT_TRUE(n.values.empty());
                               ++posts;
                             });
  QLKLoadUIController c(QLKLoadUIController::Parameters{});
  c.cancelButton()->PerformClick();
  c.cancelButton()->PerformClick();
  // The button is not disarmed by the first press, so whoever handles the notification has to
  // accept repeats.
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(env.CountStartingWith("4 Cancelled by user."), 2);
}

}  // namespace

#include "gpc/pluginext/gpc_plugin_view.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gpc/common/gpc_utils.h"
#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/tests/fake_host.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/scoped_env.h"
#include "platform/ipc/notifications.h"
#include "platform/ipc/testing/session_bus.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty list, so a log the player has not created yet
// counts as zero lines.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(PluginViewTableTest, TheInstallPathSelectsTheApplication) {
  ResetGpcLaunchSettingsForTesting();
  CPluginView view(nullptr);
  std::string name, exe;
  ASSERT_TRUE(view.GetMainComponant("/f/T9/qvxpfw.bundle", &name, &exe));
  // The bundle's own name is swapped for the executable's in the same folder, and the name handed
  // back is the last part of that path.
  EXPECT_EQ(exe, "/f/T9/qvxplayer");
  EXPECT_EQ(name, "qvxplayer");
  ASSERT_TRUE(view.GetMainComponant("/f/T9/shareplayback.bundle", &name, &exe));
  EXPECT_EQ(exe, "/f/T9/SharePlayback.app/Contents/MacOS/SharePlayback");
  EXPECT_EQ(name, "SharePlayback");
  EXPECT_FALSE(view.GetMainComponant("/f/T9/other.bundle", &name, &exe));
  EXPECT_FALSE(view.GetMainComponant("", &name, &exe));
}

// The stand-in player, installed under a name of this test's own, started
// and then found running.
class PluginViewLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ipc_testing::SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
    // mkdtemp replaces the X's in place, so it needs this writable string rather than a literal.
    std::string pattern = (fs::temp_directory_path() / "gpcview_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // A process name (at most 15 characters) no other process has.
    name_ = "gpcv" + std::to_string(getpid());
    fs::copy_file(GPC_FAKE_PLAYER, dir_ / name_);
    // From here on "qvxpfw.bundle" in dir_ resolves to dir_/name_, the copy made above.
    GpcLaunchSettingsShared().player_executable = name_;
    log_ = (dir_ / "player.log").string();
    // Both variables must be set before a launch, because a child process gets its environment
    // when it starts.
    log_env_.emplace("QLK_FAKE_PLAYER_LOG", log_.c_str());
    name_env_.emplace("QLK_FAKE_PLAYER_NAME", ("View Player " + std::to_string(getpid())).c_str());
    table_ = FakeHost::Table();
    ext_ = std::make_unique<CGpcExtension>(&host_);
    ext_->m_pGPCInterface = &table_;
    CPluginView::SetWaitForTesting([this](int) {
      // Waits for the stand-in's next log line rather than a fixed time.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      // The count is taken on entry, so a line written before this point does not end the wait;
      // the two seconds then bound it.
      const size_t had = Lines(log_).size();
      while (std::chrono::steady_clock::now() < until && Lines(log_).size() == had)
        platform::RunLoop::Current().RunFor(std::chrono::milliseconds(5));
    });
  }
  void TearDown() override {
    // Without the check for a positive pid, kill would signal the whole process group for 0 and
    // every process it may reach for -1. The waitpid reaps the child, so its name is gone before
    // the next test.
    const int32_t pid = GetPIDForProcessName(name_.c_str());
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    // The wait hook captures this fixture and has to be dropped before the fixture is destroyed.
    CPluginView::SetWaitForTesting(nullptr);
    CPluginView::SetBringToFrontForTesting(nullptr);
    ext_.reset();
    ResetGpcLaunchSettingsForTesting();
    platform::ipc::DistributedNotificationCenter::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    name_env_.reset();
    log_env_.reset();
    // TearDown also runs after a skipped SetUp, when no folder was made and dir_ is still empty.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Turns the run loop until the log has n lines or 20 seconds are over, then returns what is
  // there. Surplus or missing lines therefore show up in the caller's comparison.
  std::vector<std::string> Log(size_t n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && Lines(log_).size() < n)
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(10));
    return Lines(log_);
  }

  fs::path dir_;
  std::string name_, log_;
  std::optional<ScopedEnv> log_env_, name_env_;
  FakeHost host_;
  tagGPCInterface table_{};
  // Declared after host_ and table_, whose addresses it holds, so it would be destroyed before
  // them even without the reset in TearDown.
  std::unique_ptr<CGpcExtension> ext_;
};

TEST_F(PluginViewLaunchTest, AStartedPlayerGetsNothingARunningOneGetsReOnline) {
  const std::string install = (dir_ / "qvxpfw.bundle").string();
  CPluginView& view = *ext_->m_pluginView;
  EXPECT_FALSE(view.IsMainComponantRunning(install));
  ASSERT_TRUE(view.LoadMainComponant(install));
  EXPECT_TRUE(view.IsMainComponantRunning(install));
  EXPECT_EQ(ext_->m_nMeetingProcessId, GetPIDForProcessName(name_.c_str()));
  EXPECT_TRUE(ext_->m_bQVXPlayerLaunched);
  EXPECT_EQ(Log(1), std::vector<std::string>{"args 0"});

  // Found running: not started again, told 're-online' with [true].
  const int32_t started = ext_->m_nMeetingProcessId;
  ASSERT_TRUE(view.LoadMainComponant(install));
  EXPECT_EQ(Log(2), (std::vector<std::string>{"args 0", "reol true"}));
  // The same pid as before shows that the second load started no new process.
  EXPECT_EQ(ext_->m_nMeetingProcessId, started);
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(PluginViewLaunchTest, TheLaunchedPlayerIsBroughtToTheFrontAndAgainOnRequestOnce) {
  std::vector<pid_t> raised;
  CPluginView::SetBringToFrontForTesting([&](pid_t pid) {
    raised.push_back(pid);
    return 1;
  });
  const std::string install = (dir_ / "qvxpfw.bundle").string();
  CPluginView& view = *ext_->m_pluginView;
  ASSERT_TRUE(view.LoadMainComponant(install));
  const pid_t pid = GetPIDForProcessName(name_.c_str());
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(raised.empty());
  for (pid_t p : raised) EXPECT_EQ(p, pid);
  // A launch may raise the window more than once, so the checks below count from here instead of
  // from a fixed number.
  const size_t after_launch = raised.size();
  view.SetComponantAsFrontProcess();
  ASSERT_EQ(raised.size(), after_launch + 1);
  // The process is dropped once brought to the front.
  view.SetComponantAsFrontProcess();
  EXPECT_EQ(raised.size(), after_launch + 1);
}

TEST_F(PluginViewLaunchTest, AnApplicationThatCannotStartShows18WithItsPath) {
  // The path still resolves, but there is no file left to start.
  fs::remove(dir_ / name_);
  const std::string install = (dir_ / "qvxpfw.bundle").string();
  EXPECT_FALSE(ext_->m_pluginView->LoadMainComponant(install));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_NE(host_.messages[0].find("Error [18], File [" + (dir_ / name_).string() + "]"), std::string::npos);
}

TEST_F(PluginViewLaunchTest, TheOtherPlayerNeedsItsRecordAddress) {
  const std::string install = (dir_ / "shareplayback.bundle").string();
  EXPECT_FALSE(ext_->m_pluginView->LoadMainComponant(install));
  ASSERT_EQ(host_.messages.size(), 1u);
  // The same code as for a file that cannot start, but with nothing between the brackets where the
  // other test finds a path.
  EXPECT_NE(host_.messages[0].find("Error [18], File []"), std::string::npos);
}

}  // namespace

namespace {

TEST(FrameworkLinksTest, LinkFilesInsideTheApplicationsFolderBecomeLinks) {
  std::string pattern = (fs::temp_directory_path() / "gpclinks_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const fs::path fw = root / "Kit.framework";
  fs::create_directories(fw / "Versions" / "A");
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
  // The text ends in a newline, which must not become part of the link's target.
  write(fw / "Versions" / "Current", "A\n");
  write(fw / "Kit", "Versions/Current/Kit");
  write(fw / "Resources", "Versions/Current/Resources");
  write(fw / "Other", "A");                 // not a link name: left alone
  write(fw / "Versions" / "A" / "Kit", "");  // the real file
  // Dangling, as root has no entry "A": the walk has to get past a link whose target is missing.
  fs::create_directory_symlink("A", root / "already");
  const fs::path evil = root / "Evil.framework";
  fs::create_directories(evil);
  write(evil / "Evil", "/etc/passwd");
  write(evil / "Resources", "../../outside");

  // The argument is the executable. Going up past P, MacOS, Contents and P.app gives root, the
  // folder whose frameworks are converted.
  makeFrameworkLinks((root / "P.app/Contents/MacOS/P").string());
  EXPECT_EQ(fs::read_symlink(fw / "Versions" / "Current"), "A");
  EXPECT_EQ(fs::read_symlink(fw / "Kit"), "Versions/Current/Kit");
  EXPECT_EQ(fs::read_symlink(fw / "Resources"), "Versions/Current/Resources");
  EXPECT_FALSE(fs::is_symlink(fw / "Other"));
  // Targets outside the framework are never made.
  EXPECT_FALSE(fs::is_symlink(evil / "Evil"));
  EXPECT_FALSE(fs::is_symlink(evil / "Resources"));
  EXPECT_EQ(convert_to_symlink(nullptr), -1);

  // A plain program's folder is not walked.
  const fs::path plain = root / "Plain.framework";
  fs::create_directories(plain);
  write(plain / "Plain", "x");
  // As deep as the path above, so four steps up would reach root here too; what differs is that no
  // ".app" is in it.
  makeFrameworkLinks((root / "a" / "b" / "c" / "qvxplayer").string());
  EXPECT_FALSE(fs::is_symlink(plain / "Plain"));
  fs::remove_all(root);
}

}  // namespace

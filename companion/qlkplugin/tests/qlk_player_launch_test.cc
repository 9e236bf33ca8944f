/*
 * Starts a fake player through QLKPlayerLaunch and checks what it received by reading the log it
 * writes. The table test needs no player, while the fixture's tests are skipped when there is no
 * session bus. A typical test copies the fake into an app bundle, launches it, remembers its
 * process for TearDown and then waits for log lines. The first line gives the arguments and later
 * ones the events. Launch hooks are process-wide and are cleared after each test.
 */
#include "companion/qlkplugin/qlk_player_launch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"

namespace {

namespace fs = std::filesystem;

// Opens a real connection and closes it again, so a bus that is configured but not running counts
// as unavailable.
bool SessionBusAvailable() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  sd_bus_flush_close_unref(bus);
  return true;
}

// A missing file gives an empty list, which is the normal state before the player has started.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(PlayerLaunchTableTest, ComponentInAnyCaseSelectsItsApplication) {
  TNDRError e;
  EXPECT_EQ(QLKPlayerLaunch::getBundleName({{qlk_param_key_gpccomponentname, "QVXPFW.bundle"}}, &e),
            "Session Replay Player.app");
  // The playback name is static and outlives the test, so it is set back below before anything
  // else relies on it.
  QLKPlayerLaunch::setPlaybackBundleName("Other Player.app");
  EXPECT_EQ(QLKPlayerLaunch::getBundleName({{qlk_param_key_gpccomponentname, "SharePlayback.bundle"}}, &e),
            "Other Player.app");
  QLKPlayerLaunch::setPlaybackBundleName("Share Playback.app");
  EXPECT_FALSE(QLKPlayerLaunch::getBundleName({{qlk_param_key_gpccomponentname, "Meet.Bundle"}}, &e));
  EXPECT_EQ(e.domain, QLKParamErrorDomain);
  EXPECT_EQ(e.code, 2);
  // The message shows the name in lower case because it is folded before the lookup.
  EXPECT_EQ(e.localizedDescription, "Component name not expected: meet.bundle");
  // The executable is named after the bundle without ".app" and sits in its Contents/MacOS folder.
  EXPECT_EQ(QLKPlayerLaunch::executablePath("/i/Session Replay Player.app"),
            "/i/Session Replay Player.app/Contents/MacOS/Session Replay Player");

  TNDRError missing;
  // The missing record address is reported although "/nowhere" holds no player, so parameters are
  // checked before the executable.
  EXPECT_FALSE(QLKPlayerLaunch::launchClientWithInstallPath(
      "/nowhere", {{qlk_param_key_gpccomponentname, "shareplayback.bundle"}}, false, &missing));
  EXPECT_EQ(missing.domain, QLKParamErrorDomain);
  EXPECT_EQ(missing.code, 4);
  EXPECT_EQ(missing.localizedDescription, "Param missing: recordaddress");
}

class PlayerLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
    // canonical requires env.root to exist. The install folder is appended afterwards because it
    // does not exist until InstallApp creates it.
    install = fs::canonical(env.root).string() + "/install";
    log = env.root + "/player.log";
    env.Save("QLK_FAKE_PLAYER_LOG", log);
    setenv("QLK_FAKE_PLAYER_LOG", log.c_str(), 1);
    env.Save("QLK_FAKE_PLAYER_NAME", "");
    // The process id keeps the names apart when several test processes run at once.
    setenv("QLK_FAKE_PLAYER_NAME", ("Fake Player " + std::to_string(getpid())).c_str(), 1);
    // A wait is the player's first line coming, or the time running out.
    auto wait = [this](double seconds) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      // The count is taken on entry, so the wait ends at the first new line. A line written before
      // the call does not end it, and the full time then passes.
      const size_t had = Lines(log).size();
      while (std::chrono::steady_clock::now() < until && Lines(log).size() == had) std::this_thread::yield();
    };
    QLKUtil::LaunchHooks util;
    util.sleep = wait;
    QLKUtil::setLaunchHooksForTesting(util);
    QLKPlayerLaunch::Hooks hooks;
    hooks.sleep = wait;
    QLKPlayerLaunch::setHooksForTesting(hooks);
  }
  void TearDown() override {
    // The signal goes first, since waitpid would otherwise block on a player that is still
    // running. The hooks are cleared afterwards because their lambdas capture the fixture.
    for (pid_t pid : started) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    QLKUtil::setLaunchHooksForTesting({});
    QLKPlayerLaunch::setHooksForTesting({});
  }
  void InstallApp(const std::string& bundle) {
    // Asks the code under test for the path, so the fake lands exactly where a launch will look
    // for it.
    const std::string exe = QLKPlayerLaunch::executablePath(install + "/" + bundle);
    fs::create_directories(fs::path(exe).parent_path());
    fs::copy_file(QLK_FAKE_PLAYER, exe, fs::copy_options::overwrite_existing);
    fs::permissions(exe, fs::perms::owner_all);
  }
  // Lines of the player's log once it has at least n.
  std::vector<std::string> Await(size_t n) {
    // After 20 seconds it returns the lines there are, so a missing event shows up as a failed
    // comparison and not as a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::string> lines = Lines(log);
    while (lines.size() < n && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
      lines = Lines(log);
    }
    return lines;
  }
  void Remember(const std::string& bundle) {
    // Has to be called while the player runs; if none is found, nothing is noted and TearDown has
    // nothing to stop.
    if (auto app = QLKUtil::runningApp(install + "/" + bundle)) started.push_back(app->pid);
  }

  PluginTestEnv env;
  std::string install, log;
  std::vector<pid_t> started;
};

TEST_F(PlayerLaunchTest, PlayerStartsWithoutArgumentsGetsReOnlineAndARunningOneIsReused) {
  InstallApp("Session Replay Player.app");
  const QLKPlayerLaunch::Parameters p{{qlk_param_key_gpccomponentname, "qvxpfw.bundle"}};
  TNDRError e;
  ASSERT_TRUE(QLKPlayerLaunch::launchClientWithInstallPath(install, p, false, &e)) << e.localizedDescription;
  Remember("Session Replay Player.app");
  EXPECT_EQ(Await(2), (std::vector<std::string>{"args 0", "reol true"}));

  ASSERT_TRUE(QLKPlayerLaunch::launchClientWithInstallPath(install, p, true, &e)) << e.localizedDescription;
  // The second launch adds an event but no new "args" line, so no second process was started. Its
  // fast-load flag has no effect on a player that is already running.
  EXPECT_EQ(Await(3), (std::vector<std::string>{"args 0", "reol true", "reol true"}));
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(PlayerLaunchTest, FastLoadPassesExactlyTheLaunchArgument) {
  InstallApp("Session Replay Player.app");
  TNDRError e;
  ASSERT_TRUE(QLKPlayerLaunch::launchClientWithInstallPath(install, {{qlk_param_key_gpccomponentname, "QVXPFW.bundle"}},
                                                           true, &e));
  Remember("Session Replay Player.app");
  // The flag adds one argument and changes nothing else: the event still follows.
  EXPECT_EQ(Await(2), (std::vector<std::string>{"args 1 -LaunchByGPC", "reol true"}));
}

TEST_F(PlayerLaunchTest, RecordAddressWithNonAsciiTextArrivesWhole) {
  QLKPlayerLaunch::setPlaybackBundleName("Share Playback.app");
  InstallApp("Share Playback.app");
  // The literal is split before the last "e" because a hex escape takes in every hex digit that
  // follows, and "\xA9e" would be read as one number.
  const std::string address = "https://rec.example/p?topic=\xE4\xBC\x9A\xE8\xAE\xAE&by=Ren\xC3\xA9" "e";
  TNDRError e;
  ASSERT_TRUE(QLKPlayerLaunch::launchClientWithInstallPath(
      install, {{qlk_param_key_gpccomponentname, "shareplayback.bundle"}, {qlk_param_key_recordaddress, address}},
      false, &e));
  Remember("Share Playback.app");
  // The address travels in the event and not on the command line, so the player starts with no
  // arguments.
  EXPECT_EQ(Await(2), (std::vector<std::string>{"args 0", "tnou " + address}));
}

TEST_F(PlayerLaunchTest, ActivationFailureStillSendsTheEventThenReportsCodeSix) {
  InstallApp("Session Replay Player.app");
  QLKPlayerLaunch::Hooks hooks;
  // Replaces the fixture's timed wait: it returns as soon as the log has a line, even one written
  // before the call, and ignores the seconds asked for.
  hooks.sleep = [this](double) { Await(1); };
  hooks.activate = [](pid_t) { return false; };
  QLKPlayerLaunch::setHooksForTesting(hooks);
  TNDRError e;
  EXPECT_FALSE(QLKPlayerLaunch::launchClientWithInstallPath(install, {{qlk_param_key_gpccomponentname, "qvxpfw.bundle"}},
                                                            false, &e));
  Remember("Session Replay Player.app");
  // The event is sent even though activation failed, and the failure is reported only as the
  // result of the launch.
  EXPECT_EQ(Await(2), (std::vector<std::string>{"args 0", "reol true"}));
  EXPECT_EQ(e.domain, QLKCommonPluginErrorDomain);
  EXPECT_EQ(e.code, 6);
  EXPECT_EQ(e.localizedDescription,
            "Activate client app failed: " + QLKPlayerLaunch::executablePath(install + "/Session Replay Player.app"));
}

TEST_F(PlayerLaunchTest, MissingExecutableIsTheStartsError) {
  TNDRError e;
  EXPECT_FALSE(QLKPlayerLaunch::launchClientWithInstallPath(install, {{qlk_param_key_gpccomponentname, "qvxpfw.bundle"}},
                                                            false, &e));
  EXPECT_EQ(e.domain, QLKCommonErrorDomain);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // path after it open.
  EXPECT_EQ(e.localizedDescription.rfind("Component binary file not exists: ", 0), 0u);
}

}  // namespace

#include "companion/qlkplugin/qlk_plugin.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkbase/tndr_site_lock.h"
#include "companion/qlkplugin/qlk_player_launch.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"
#include "gpc/pluginext/casl_helper.h"
#include "platform/base/notification_center.h"
#include "platform/ui/modal.h"

namespace {

namespace fs = std::filesystem;

// Records every answer.
class RecordingHost : public QLKMessageHandlerDelegate {
 public:
  void handleMessage(const QLKMessage& m, QLKMessageHandlerDelegate* sender) override {
    EXPECT_EQ(sender, nullptr);
    answers.push_back(m);
  }
  // "ack <ReturnURL>" or "error <code>".
  std::vector<std::string> Summary() const {
    std::vector<std::string> out;
    for (const QLKMessage& m : answers) {
      const auto& d = m.message().dictionary();
      if (m.messageType() == std::string("launch_meeting_ack"))
        out.push_back("ack " + d.at("result").text() + " " + d.at("reason").text() + " [" + d.at("ReturnURL").text() + "]");
      else
        out.push_back(m.messageType().value_or("?") + " " + d.at("error_code").text());
    }
    return out;
  }
  std::vector<QLKMessage> answers;
};

// The window's manager in fast-load mode: says whether the cache is good.
class FakeWindow final : public IGpcFuzzyWindowManager {
 public:
  void start() override {}
  void stop() override { ++stops; }
  void noticeDownloadSuccess() override { ++successes; }
  bool isReady() override { return true; }
  bool isNeedUpdateGpcIni() override { return needUpdate; }
  std::string getSavedGpcIniPath() override { return saved; }
  void saveGpcIniFile(const char* path) override {
    std::ifstream in(path);
    cached.assign(std::istreambuf_iterator<char>(in), {});
  }
  void setTotalDownloadSize(std::uint32_t) override {}
  void updateDownloadedSize(std::uint32_t) override {}
  bool needUpdate = true;
  std::string saved, cached;
  int stops = 0, successes = 0;
  IGpcFuzzyWindowDelegate* delegate = nullptr;
};

QLKMessage Launch(QLKValue::Dictionary params) {
  QLKMessage m;
  m.setMessageType(std::string("launch_meeting"));
  m.setMessage(QLKValue(std::move(params)));
  return m;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct PendingRequest {
  std::string url;
  TNDRDataCompleteBlock complete;
  TNDRErrorBlock error;
};

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TNDRSiteLock::trustedDomains() = {"site.example", "", "", "", ""};
    plugin = std::make_unique<QLKPlugin>("org.example.host");
    plugin->setManifestRequesterForTesting([this](const std::string& url, TNDRDataCompleteBlock c, TNDRErrorBlock e) {
      requests.push_back({url, std::move(c), std::move(e)});
    });
    QLKFastLoadManager::setWindowFactoryForTesting({
        [this](IGpcFuzzyWindowDelegate* d) {
          window.delegate = d;
          return &window;
        },
        [](IGpcFuzzyWindowManager*) {},
    });
  }
  void TearDown() override {
    plugin.reset();
    QLKFastLoadManager::setWindowFactoryForTesting({});
    TNDRSiteLock::resetTrustedDomainsForTesting();
  }
  QLKValue::Dictionary Params(QLKValue::Dictionary extra = {}) {
    QLKValue::Dictionary p{{"gpcproductversion", "T33"},
                           {"gpccomponentname", "qvxpfw.bundle"},
                           {"gpcurlroot", "http://gpc.site.example/root"},
                           {"gpcactiveinisection", "Tandor"}};
    for (auto& [k, v] : extra) p[k] = v;
    return p;
  }
  std::string ParamFile() const { return env.TandorFolder() + "/T33/tandorparameters.txt"; }

  PluginTestEnv env;
  RecordingHost host;
  FakeWindow window;
  std::vector<PendingRequest> requests;
  std::unique_ptr<QLKPlugin> plugin;
};

TEST_F(PluginTest, HelloIsIgnoredAndKeepsTheHost) {
  RecordingHost other;
  QLKMessage hello;
  hello.setMessageType(std::string("hello"));
  plugin->handleMessage(hello, &other);
  EXPECT_TRUE(env.Logged("4 QLKPlugin don't handle message types: hello"));
  EXPECT_TRUE(other.answers.empty());
  plugin->handleMessage(Launch(Params({{"gpccomponentname", "nope.bundle"}})), &host);
  plugin->handleMessage(hello, &other);
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"error 2005"}));
  EXPECT_TRUE(other.answers.empty());
}

TEST_F(PluginTest, FailuresEachEndTheRequestWithOneErrorCode) {
  struct Case {
    const char* name;
    QLKValue::Dictionary extra;
    int requestOutcome;  // 0: none made; 1: answer garbage; 2: network error; 3: user-action error
    const char* code;
  };
  const Case cases[] = {
      {"component not in the table", {{"gpccomponentname", "meet.bundle"}}, 0, "2005"},
      {"no product version", {{"gpcproductversion", ""}}, 0, "2005"},
      {"product version climbs out", {{"gpcproductversion", "../x"}}, 0, "2005"},
      {"manifest not parsable", {}, 1, "2005"},
      {"manifest download failed", {}, 2, "2002"},
      {"download cancelled by the user", {}, 3, "2001"},
      {"launch failed: no player installed", {}, 4, "2005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.answers.clear();
    requests.clear();
    plugin->handleMessage(Launch(Params(c.extra)), &host);
    if (c.requestOutcome == 0) {
      EXPECT_TRUE(requests.empty());
    } else {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].url, "https://gpc.site.example/root/gpcmac.ini");
      EXPECT_TRUE(host.answers.empty());
      if (c.requestOutcome == 1) requests[0].complete(Bytes("no manifest here"));
      if (c.requestOutcome == 4) requests[0].complete(Bytes("[Tandor]\n"));
      TNDRError e;
      e.domain = c.requestOutcome == 3 ? QLKUserActionErrorDomain : kTNDRNetworkErrorDomain;
      if (c.requestOutcome == 2 || c.requestOutcome == 3) requests[0].error(e);
    }
    EXPECT_EQ(host.Summary(), (std::vector<std::string>{std::string("error ") + c.code}));
    EXPECT_FALSE(plugin->isRunning());
  }
  host.answers.clear();
  plugin->checkAndLaunchWithParam(QLKValue("not a dictionary"));
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"error 2005"}));
}

TEST_F(PluginTest, RefusedRootAnswers2005AndWritesNoFile) {
  for (const char* root : {"https://evil.example/root", "", "ftp://site.example/x", "https://site.example.evil.example/r"}) {
    SCOPED_TRACE(root);
    host.answers.clear();
    plugin->handleMessage(Launch(Params({{"gpcurlroot", root}})), &host);
    EXPECT_EQ(host.Summary(), (std::vector<std::string>{"error 2005"}));
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(fs::exists(ParamFile()));
  }
}

TEST_F(PluginTest, CancelWhileTheManifestDownloadsAnswersOnceAndNothingFollows) {
  plugin->handleMessage(Launch(Params()), &host);
  ASSERT_EQ(requests.size(), 1u);
  platform::Notification cancel;
  cancel.name = qlk_notification_launch_cancelled;
  platform::NotificationCenter::Default().Post(cancel);
  platform::NotificationCenter::Default().Post(cancel);
  requests[0].complete(Bytes("[Tandor]\n"));
  requests[0].error(TNDRError{});
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"error 2001"}));
}

TEST_F(PluginTest, NewLaunchEndsTheRunningOneWith2001First) {
  plugin->handleMessage(Launch(Params()), &host);
  ASSERT_EQ(requests.size(), 1u);
  plugin->handleMessage(Launch(Params({{"gpccomponentname", "meet.bundle"}})), &host);
  requests[0].error(TNDRError{});  // the old request's late answer counts for nothing
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"error 2001", "error 2005"}));
}

TEST_F(PluginTest, AnAbsentErrorStillAnswersLaunchMeetingFailed) {
  plugin->handleMessage(Launch(Params()), &host);
  ASSERT_EQ(requests.size(), 1u);
  plugin->errorHandler(nullptr);
  ASSERT_EQ(host.Summary(), (std::vector<std::string>{"error 2005"}));
  EXPECT_EQ(host.answers[0].message().dictionary().at("error_message").text(), "Launch meeting failed.");
  requests[0].error(TNDRError{});
  EXPECT_EQ(host.answers.size(), 1u);
}

TEST_F(PluginTest, ConsentDeclinedAnswers2001AndRemovesTheParameterFile) {
  std::string asked;
  plugin->setConsentCheck([&](const std::string& language, const std::string& folder) {
    asked = language + " " + folder;
    EXPECT_TRUE(fs::exists(ParamFile()));
    return true;
  });
  plugin->handleMessage(Launch(Params({{"gpclocalsetting", "3"}})), &host);
  EXPECT_EQ(asked, "zh_CN " + env.TandorFolder() + "/T33");
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"error 2001"}));
  EXPECT_FALSE(fs::exists(ParamFile()));
  EXPECT_TRUE(requests.empty());
}

// The plug-in's own consent prompt, answered through its scripted windows.
TEST_F(PluginTest, RegionCADeclinedInThePromptAnswers2001AndRemovesTheParameterFile) {
  env.Save("LC_ALL", "en_CA.UTF-8");
  platform::ui::ResetAlertsForTesting();
  bool fileWhileAsked = false;
  for (int i = 0; i < 2; ++i)  // Cancel in the agreement, then in the decline window
    platform::ui::ScriptAlertForTesting(platform::ui::ScriptedAlertStep{
        {2, false}, platform::Duration(0), [&] { fileWhileAsked = fs::exists(ParamFile()); }});
  plugin->handleMessage(Launch(Params()), &host);
  std::vector<std::string> titles;
  for (const auto& a : platform::ui::ShownAlertsForTesting()) titles.push_back(a.title);
  platform::ui::ResetAlertsForTesting();
  EXPECT_EQ(titles, (std::vector<std::string>{"Service Agreement", "Decline the Service Agreement"}));
  EXPECT_TRUE(fileWhileAsked);
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"error 2001"}));
  EXPECT_FALSE(fs::exists(ParamFile()));
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(fs::exists(env.root + "/config/qvxplayer/" + CaslHelper::kPreferenceFileName));
}

TEST_F(PluginTest, RegionCAAcceptedGoesOnAndIsNotAskedAgain) {
  env.Save("LC_ALL", "en_CA.UTF-8");
  platform::ui::ResetAlertsForTesting();
  platform::ui::ScriptAlertForTesting(platform::ui::ScriptedAlertStep{{1, false}, platform::Duration(0), nullptr});
  plugin->handleMessage(Launch(Params()), &host);
  EXPECT_EQ(platform::ui::ShownAlertsForTesting().size(), 1u);
  ASSERT_EQ(requests.size(), 1u);  // the manifest is fetched
  EXPECT_TRUE(host.answers.empty());
  EXPECT_TRUE(fs::exists(env.root + "/config/qvxplayer/" + CaslHelper::kPreferenceFileName));
  requests[0].error(TNDRError{});
  plugin->handleMessage(Launch(Params()), &host);
  EXPECT_EQ(platform::ui::ShownAlertsForTesting().size(), 1u);
  EXPECT_EQ(requests.size(), 2u);
  platform::ui::ResetAlertsForTesting();
}

TEST_F(PluginTest, FastLoadFlagOnlyForExactlyOneAndAValidCacheFetchesNoManifest) {
  for (const char* flag : {"1 ", "true", "0"}) {
    requests.clear();
    host.answers.clear();
    plugin->handleMessage(Launch(Params({{"gpcloadingmeetingfastflag", flag}})), &host);
    EXPECT_FALSE(plugin->isFastLoad()) << flag;
    EXPECT_NE(plugin->loadUIController(), nullptr);
    ASSERT_EQ(requests.size(), 1u);
    requests[0].error(TNDRError{});
  }
  // A cache that cannot be read ends the request.
  host.answers.clear();
  requests.clear();
  window.needUpdate = false;
  window.saved = env.root + "/missing.ini";
  plugin->handleMessage(Launch(Params({{"gpcloadingmeetingfastflag", "1"}})), &host);
  EXPECT_TRUE(plugin->isFastLoad());
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"error 2005"}));
  EXPECT_EQ(window.stops, 1);

  // A readable one is used: an active section that is missing fails after
  // the cache was read, still without any download.
  host.answers.clear();
  window.saved = env.root + "/cache.ini";
  std::ofstream(window.saved) << "[Other]\n";
  plugin->handleMessage(Launch(Params({{"gpcloadingmeetingfastflag", "1"}})), &host);
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(env.CountStartingWith("2 Use gpc mac ini cache file to launch meeting: ") >= 1);
  EXPECT_EQ(host.answers.size(), 1u);
}

// ---- Through the player ----

bool SessionBusAvailable() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  sd_bus_flush_close_unref(bus);
  return true;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class PluginLaunchTest : public PluginTest {
 protected:
  void SetUp() override {
    if (!SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
    PluginTest::SetUp();
    log = env.root + "/player.log";
    env.Save("QLK_FAKE_PLAYER_LOG", log);
    setenv("QLK_FAKE_PLAYER_LOG", log.c_str(), 1);
    env.Save("QLK_FAKE_PLAYER_NAME", "");
    setenv("QLK_FAKE_PLAYER_NAME", ("Plugin Player " + std::to_string(getpid())).c_str(), 1);
    auto wait = [this](double seconds) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      const size_t had = Lines(log).size();
      while (std::chrono::steady_clock::now() < until && Lines(log).size() == had) std::this_thread::yield();
    };
    QLKUtil::LaunchHooks util;
    util.sleep = wait;
    QLKUtil::setLaunchHooksForTesting(util);
    QLKPlayerLaunch::Hooks hooks;
    hooks.sleep = wait;
    QLKPlayerLaunch::setHooksForTesting(hooks);
    // The player as installed: its version current, so nothing downloads.
    app = env.TandorFolder() + "/T33/Session Replay Player.app";
    fs::create_directories(app + "/Contents/MacOS");
    std::ofstream(app + "/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.example.p</string>"
           "<key>CFBundleVersion</key><string>1</string></dict></plist>\n";
    const std::string exe = QLKPlayerLaunch::executablePath(app);
    fs::copy_file(QLK_FAKE_PLAYER, exe, fs::copy_options::overwrite_existing);
    fs::permissions(exe, fs::perms::owner_all);
  }
  void TearDown() override {
    if (auto running = QLKUtil::runningApp(app)) {
      kill(running->pid, SIGTERM);
      waitpid(running->pid, nullptr, 0);
    }
    QLKUtil::setLaunchHooksForTesting({});
    QLKPlayerLaunch::setHooksForTesting({});
    PluginTest::TearDown();
  }
  std::vector<std::string> Await(size_t n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::string> lines = Lines(log);
    while (lines.size() < n && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
      lines = Lines(log);
    }
    return lines;
  }
  static std::string Manifest() {
    const std::string name = "Session Replay Player.app";
    return "[Tandor]\nFile1=\"" + name + ";" + name + ".7z;;1;0;10;;;;;;sha256;\"\n";
  }

  std::string log, app;
};

TEST_F(PluginLaunchTest, LaunchStartsThePlayerSendsReOnlineAndAcksWithTheEncodedReturnURL) {
  plugin->handleMessage(Launch(Params({{"sznexturl", "https://site.example/next?a=1&b=2"}})), &host);
  ASSERT_EQ(requests.size(), 1u);
  requests[0].complete(Bytes(Manifest()));
  EXPECT_EQ(Await(2), (std::vector<std::string>{"args 0", "reol true"}));
  ASSERT_EQ(host.answers.size(), 1u);
  EXPECT_EQ(host.Summary()[0],
            "ack 0 Launch meeting done [" + QLKUtil::encodeURLString("https://site.example/next?a=1&b=2") + "]");
  EXPECT_NE(host.Summary()[0], "ack 0 Launch meeting done [https://site.example/next?a=1&b=2]");
  EXPECT_TRUE(fs::exists(ParamFile()));
}

TEST_F(PluginLaunchTest, DownloadOnlyStartsNothingAndAcksWithAnEmptyReturnURL) {
  plugin->handleMessage(Launch(Params({{"gpcdownloadonly", "True"}})), &host);
  ASSERT_EQ(requests.size(), 1u);
  requests[0].complete(Bytes(Manifest()));
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"ack 0 Launch meeting done []"}));
  EXPECT_FALSE(QLKUtil::runningApp(app));
  EXPECT_TRUE(Lines(log).empty());
}

TEST_F(PluginLaunchTest, FastLoadAcksOnlyOnceTheWindowHasGone) {
  window.needUpdate = true;
  plugin->handleMessage(Launch(Params({{"gpcloadingmeetingfastflag", "1"}})), &host);
  ASSERT_EQ(requests.size(), 1u);
  requests[0].complete(Bytes(Manifest()));
  EXPECT_EQ(Await(2), (std::vector<std::string>{"args 1 -LaunchByGPC", "reol true"}));
  EXPECT_EQ(window.successes, 1);
  EXPECT_EQ(window.cached, Manifest());
  EXPECT_TRUE(host.answers.empty());
  window.delegate->onWindowDisappear();
  window.delegate->onWindowDisappear();
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"ack 0 Launch meeting done []"}));
}

}  // namespace

namespace {

TEST_F(PluginLaunchTest, FastLoadWithAValidCacheFetchesNoManifestAndStillLaunches) {
  window.needUpdate = false;
  window.saved = env.root + "/cache.ini";
  std::ofstream(window.saved) << Manifest();
  plugin->handleMessage(Launch(Params({{"gpcloadingmeetingfastflag", "1"}})), &host);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(Await(2), (std::vector<std::string>{"args 1 -LaunchByGPC", "reol true"}));
  EXPECT_EQ(window.successes, 1);
  window.delegate->onWindowDisappear();
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"ack 0 Launch meeting done []"}));
}

TEST_F(PluginLaunchTest, StopInTheFastLoadWindowAnswers2001AndNothingElse) {
  window.needUpdate = true;
  plugin->handleMessage(Launch(Params({{"gpcloadingmeetingfastflag", "1"}})), &host);
  ASSERT_EQ(requests.size(), 1u);
  window.delegate->stopGpc();
  window.delegate->onWindowDisappear();
  requests[0].complete(Bytes(Manifest()));
  EXPECT_EQ(host.Summary(), (std::vector<std::string>{"error 2001"}));
  EXPECT_FALSE(QLKUtil::runningApp(app));
}

}  // namespace

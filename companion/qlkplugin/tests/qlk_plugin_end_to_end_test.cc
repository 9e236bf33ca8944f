// A launch request run whole: the manifest and a signed player package
// fetched from a loopback HTTPS server, the package verified and installed,
// the installed stand-in player started and sent 're-online', and the ack.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkbase/tndr_site_lock.h"
#include "companion/qlkplugin/qlk_player_launch.h"
#include "companion/qlkplugin/qlk_plugin.h"
#include "companion/qlkplugin/tests/end_to_end_support.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"
#include "companion/tndrnetwork/tndr_network.h"
#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "outside/tndrsecurity/tndr_security.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace fs = std::filesystem;

namespace {

using e2e::Ca;
using e2e::Lines;

class Host : public QLKMessageHandlerDelegate {
 public:
  void handleMessage(const QLKMessage& m, QLKMessageHandlerDelegate*) override { answers.push_back(m); }
  std::vector<QLKMessage> answers;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    platform::net::SetProxy("");
    env.Save("no_proxy", "*");
    TNDRSetTransport(nullptr);
    TNDRNetworkCommon::sharedInstance().resetForTesting();
    TNDRNetworkCommon::sharedInstance().setTrustPrompt(
        [](const TNDRProtectionSpace&, const TNDRServerCertificate&) { return 0; });
    ResetGpcVerificationForTesting();
    GpcTrustSettingsShared().use_system_anchors = false;
    Ca().WriteRootPem(env.root + "/anchor.pem");
    GpcTrustSettingsShared().extra_anchor_file = env.root + "/anchor.pem";
    service = std::make_unique<e2e::PlayerService>(pki);
    chain = service->chain;
    root = service->root;
    TNDRSiteLock::trustedDomains() = {"localhost", "", "", "", ""};

    log = env.root + "/player.log";
    env.Save("QLK_FAKE_PLAYER_LOG", log);
    setenv("QLK_FAKE_PLAYER_LOG", log.c_str(), 1);
    env.Save("QLK_FAKE_PLAYER_NAME", "");
    setenv("QLK_FAKE_PLAYER_NAME", ("E2E Player " + std::to_string(getpid())).c_str(), 1);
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
  }
  void TearDown() override {
    if (auto running = QLKUtil::runningApp(env.TandorFolder() + "/T33/Session Replay Player.app")) {
      kill(running->pid, SIGTERM);
      waitpid(running->pid, nullptr, 0);
    }
    plugin.reset();
    QLKUtil::setLaunchHooksForTesting({});
    QLKPlayerLaunch::setHooksForTesting({});
    TNDRSiteLock::resetTrustedDomainsForTesting();
    service.reset();
    ResetGpcVerificationForTesting();
    TNDRNetwork::sharedInstance().resetForTesting();
    platform::RunLoop::Current().RunUntilIdle();
    TNDRNetworkCommon::sharedInstance().resetForTesting();
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    platform::RunLoop::ResetForTesting();
  }
  void ServePlayer() { service->ServePlayer(QLK_FAKE_PLAYER); }
  bool Pump(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until) platform::RunLoop::Current().RunUntilIdle();
    return done();
  }
  QLKMessage Launch(QLKValue::Dictionary extra) {
    QLKValue::Dictionary p{{"gpcproductversion", "T33"}, {"gpccomponentname", "QVXPFW.bundle"},
                           {"gpcurlroot", root},       {"gpcactiveinisection", "Tandor"},
                           {"gpccertification", chain}};
    for (auto& [k, v] : extra) p[k] = v;
    QLKMessage m;
    m.setMessageType(std::string("launch_meeting"));
    m.setMessage(QLKValue(std::move(p)));
    return m;
  }

  PluginTestEnv env;
  net_testing::TestPki pki;
  std::unique_ptr<e2e::PlayerService> service;
  std::string chain, root, log;
  Host host;
  std::unique_ptr<QLKPlugin> plugin = std::make_unique<QLKPlugin>("com.example.host");
};

TEST_F(EndToEndTest, SignedPlayerIsInstalledStartedToldReOnlineAndTheHostAcked) {
  ServePlayer();
  plugin->handleMessage(Launch({{"sznexturl", "https://localhost/next?x=1"}}), &host);
  ASSERT_TRUE(Pump([this] { return !host.answers.empty(); }));
  ASSERT_EQ(host.answers.size(), 1u);
  ASSERT_EQ(host.answers[0].messageType(), std::string("launch_meeting_ack"))
      << host.answers[0].message().dictionary().begin()->second.text();
  EXPECT_EQ(host.answers[0].message().dictionary().at("ReturnURL").text(),
            QLKUtil::encodeURLString("https://localhost/next?x=1"));
  EXPECT_EQ(service->requested, (std::vector<std::string>{"/root/gpcmac.ini", "/root/pkgs/player.7z"}));
  EXPECT_TRUE(fs::exists(env.TandorFolder() + "/T33/Session Replay Player.app/Contents/MacOS/Session Replay Player"));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Lines(log).size() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"args 0", "reol true"}));
  for (int i = 0; i < 50; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(host.answers.size(), 1u);

  // A second request finds the installed player running: nothing is
  // downloaded again and it is not started again.
  service->requested.clear();
  plugin->handleMessage(Launch({}), &host);
  ASSERT_TRUE(Pump([this] { return host.answers.size() == 2; }));
  EXPECT_EQ(host.answers[1].messageType(), std::string("launch_meeting_ack"));
  EXPECT_EQ(service->requested, (std::vector<std::string>{"/root/gpcmac.ini"}));
  const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Lines(log).size() < 3 && std::chrono::steady_clock::now() < again) std::this_thread::yield();
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"args 0", "reol true", "reol true"}));
}

}  // namespace

// A launch request run whole: the manifest and a signed player package
// fetched from a loopback HTTPS server, the package verified and installed,
// the installed stand-in player started and sent 're-online', and the ack.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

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

struct Entry {
  std::string name, body;
  int perm;
};

std::string SevenZip(const std::vector<Entry>& files) {
  size_t total = 1 << 16;
  for (const Entry& f : files) total += f.body.size() * 2;
  std::vector<char> buf(total);
  size_t used = 0;
  archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  archive_write_open_memory(a, buf.data(), buf.size(), &used);
  for (const Entry& f : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, f.name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, f.perm);
    archive_entry_set_size(e, static_cast<la_int64_t>(f.body.size()));
    archive_write_header(a, e);
    archive_write_data(a, f.body.data(), f.body.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buf.data(), used);
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TestCa& Ca() {
  static TestCa* ca = new TestCa();
  return *ca;
}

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

class Host : public QLKMessageHandlerDelegate {
 public:
  void handleMessage(const QLKMessage& m, QLKMessageHandlerDelegate*) override { answers.push_back(m); }
  std::vector<QLKMessage> answers;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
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
    rsa = EVP_RSA_gen(2048);
    X509* signer = Ca().Issue({}, rsa, Ca().intermediate, Ca().intermediate_key);
    chain = TestCa::Base64(Ca().intermediate) + "|" + TestCa::Base64(signer);
    X509_free(signer);

    server = std::make_unique<net_testing::TlsServer>(*pki.valid);
    server->reply = [this](const std::string& got) { return Answer(got); };
    root = "https://localhost:" + std::to_string(server->port) + "/root";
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
    server.reset();
    EVP_PKEY_free(rsa);
    ResetGpcVerificationForTesting();
    TNDRNetwork::sharedInstance().resetForTesting();
    platform::RunLoop::Current().RunUntilIdle();
    TNDRNetworkCommon::sharedInstance().resetForTesting();
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    platform::RunLoop::ResetForTesting();
  }
  // The answer to the newest request a kept connection has read.
  std::string Answer(const std::string& all) {
    const size_t last = all.rfind("GET ");
    if (last == std::string::npos) return {};
    const std::string got = all.substr(last);
    if (got.find("\r\n\r\n") == std::string::npos) return {};
    const size_t start = got.find(' ') + 1;
    const std::string path = got.substr(start, got.find(' ', start) - start);
    requested.push_back(path);
    auto it = bodies.find(path);
    if (it == bodies.end()) return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) + "\r\n\r\n" + it->second;
  }
  // The manifest naming the player package, signed by the test signer.
  void ServePlayer() {
    std::ifstream in(QLK_FAKE_PLAYER, std::ios::binary);
    std::stringstream exe;
    exe << in.rdbuf();
    const std::string app = "Session Replay Player.app";
    const std::string archive = SevenZip({
        {app + "/Contents/Info.plist",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>com.example.p</string>"
         "<key>CFBundleVersion</key><string>2.0</string></dict></plist>\n",
         0644},
        {app + "/Contents/MacOS/Session Replay Player", exe.str(), 0755},
    });
    const std::string digest = TNDRSecurity::hash(Bytes(archive), "sha256");
    const std::vector<uint8_t> info = GpcDigestInfoOf(digest);
    const std::string signature = TestCa::Base64(TestCa::SignDigestInfo(rsa, {info.begin(), info.end()}));
    const std::string pack = "pkgs/player.7z";
    bodies["/root/" + pack] = archive;
    bodies["/root/gpcmac.ini"] = "[Tandor]\nFile1=\"" + app + ";" + pack + ";;2,0;0;" + std::to_string(archive.size()) +
                                 ";;;;;" + digest + ";sha256;" + signature + "\"\n";
  }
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
  EVP_PKEY* rsa = nullptr;
  std::string chain, root, log;
  std::unique_ptr<net_testing::TlsServer> server;
  std::map<std::string, std::string> bodies;
  std::vector<std::string> requested;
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
  EXPECT_EQ(requested, (std::vector<std::string>{"/root/gpcmac.ini", "/root/pkgs/player.7z"}));
  EXPECT_TRUE(fs::exists(env.TandorFolder() + "/T33/Session Replay Player.app/Contents/MacOS/Session Replay Player"));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Lines(log).size() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"args 0", "reol true"}));
  for (int i = 0; i < 50; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(host.answers.size(), 1u);

  // A second request finds the installed player running: nothing is
  // downloaded again and it is not started again.
  requested.clear();
  plugin->handleMessage(Launch({}), &host);
  ASSERT_TRUE(Pump([this] { return host.answers.size() == 2; }));
  EXPECT_EQ(host.answers[1].messageType(), std::string("launch_meeting_ack"));
  EXPECT_EQ(requested, (std::vector<std::string>{"/root/gpcmac.ini"}));
  const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Lines(log).size() < 3 && std::chrono::steady_clock::now() < again) std::this_thread::yield();
  EXPECT_EQ(Lines(log), (std::vector<std::string>{"args 0", "reol true", "reol true"}));
}

}  // namespace

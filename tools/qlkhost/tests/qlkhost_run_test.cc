// The host tool run as its own process with the real companion plug-in, as
// the start application runs it: a launch request on its standard input
// fetches the signed manifest and player from a loopback HTTPS service of
// this test, starts the player, tells it 're-online' and answers one ack
// line. The tool is given the test's trust anchors and approved site.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "companion/qlkbase/qlk_message.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkplugin/tests/end_to_end_support.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"
#include "platform/base/run_loop.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class QlkHostRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::SessionBusAvailable()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
    service_ = std::make_unique<e2e::PlayerService>(pki_);
    service_->ServePlayer(QLK_FAKE_PLAYER);
    signing_ = env_.root + "/signing.pem";
    e2e::Ca().WriteRootPem(signing_);
    log_ = env_.root + "/player.log";
    env_.Save("QLK_FAKE_PLAYER_LOG", log_);
    env_.Save("QLK_FAKE_PLAYER_NAME", "Host Run Player " + std::to_string(getpid()));
    env_.Save("no_proxy", "*");
    for (const char* proxy : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"})
      env_.Save(proxy, "");
  }
  void TearDown() override {
    if (in_ >= 0) close(in_);
    if (host_ > 0) {
      // The input's end ends the tool; a bounded wait, then it is stopped.
      const auto until = Clock::now() + std::chrono::seconds(30);
      int status = 0;
      while (waitpid(host_, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
          kill(host_, SIGKILL);
          waitpid(host_, &status, 0);
          break;
        }
        platform::RunLoop::Current().RunFor(std::chrono::milliseconds(10));
      }
    }
    if (out_source_) platform::RunLoop::Current().RemoveFdSource(out_source_);
    if (out_ >= 0) close(out_);
    if (auto running = QLKUtil::runningApp(env_.TandorFolder() + "/T33/Session Replay Player.app")) {
      kill(running->pid, SIGTERM);
      waitpid(running->pid, nullptr, WNOHANG);
    }
    service_.reset();
    platform::RunLoop::ResetForTesting();
  }
  // The tool with the test's anchors, and with localhost approved unless
  // approve is false.
  void Start(bool approve = true) {
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args = {QLK_HOST_TOOL, "--tls-anchor", pki_.caFile, "--signing-anchor", signing_};
    if (approve) args.insert(args.end(), {"--approved-site", "localhost"});
    args.push_back(QLK_PLUGIN_BUNDLE_DIR);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&host_, QLK_HOST_TOOL, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    out_source_ = platform::RunLoop::Current().AddFdSource(out_, platform::RunLoop::kReadable, [this](int) {
      char buf[4096];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n > 0) read_.append(buf, static_cast<size_t>(n));
    });
  }
  void Send(const std::string& line) {
    const std::string all = line + "\n";
    ASSERT_EQ(write(in_, all.data(), all.size()), static_cast<ssize_t>(all.size()));
  }
  // Serves the loopback service until the tool has written n lines.
  std::vector<std::string> Answers(size_t n) {
    const auto until = Clock::now() + std::chrono::seconds(90);
    while (Clock::now() < until && std::count(read_.begin(), read_.end(), '\n') < static_cast<long>(n))
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = read_.find('\n', from)) != std::string::npos; from = at + 1)
      lines.push_back(read_.substr(from, at - from));
    return lines;
  }
  std::vector<std::string> PlayerLog(size_t n) {
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until && e2e::Lines(log_).size() < n)
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(10));
    return e2e::Lines(log_);
  }
  std::string Launch(const std::string& extra) const {
    return "{\"message_type\":\"launch_meeting\",\"token\":\"t1\",\"message\":{\"gpcproductversion\":\"T33\","
           "\"gpccomponentname\":\"QVXPFW.bundle\",\"gpcurlroot\":\"" +
           service_->root + "\",\"gpcactiveinisection\":\"Tandor\",\"gpccertification\":\"" + service_->chain +
           "\"" + extra + "}}";
  }
  static QLKMessage Parse(const std::string& line) {
    QLKMessage m;
    EXPECT_TRUE(m.parseJSONString(line, nullptr)) << line;
    return m;
  }

  PluginTestEnv env_;
  net_testing::TestPki pki_;
  std::unique_ptr<e2e::PlayerService> service_;
  std::string signing_, log_;
  pid_t host_ = 0;
  int in_ = -1, out_ = -1;
  platform::RunLoop::SourceId out_source_ = 0;
  std::string read_;
};

TEST_F(QlkHostRunTest, ALaunchRequestStartsThePlayerTellsItReOnlineAndAcksOnce) {
  Start();
  Send(Launch(",\"sznexturl\":\"https://localhost/next?x=1\""));
  std::vector<std::string> lines = Answers(1);
  ASSERT_EQ(lines.size(), 1u) << read_;
  QLKMessage ack = Parse(lines[0]);
  ASSERT_EQ(ack.messageType(), std::string("launch_meeting_ack")) << lines[0];
  EXPECT_NE(lines[0].find("\"ReturnURL\":"), std::string::npos) << lines[0];
  EXPECT_EQ(ack.message().dictionary().at("returnurl").text(), QLKUtil::encodeURLString("https://localhost/next?x=1"));
  EXPECT_EQ(service_->requested, (std::vector<std::string>{"/root/gpcmac.ini", "/root/pkgs/player.7z"}));
  EXPECT_EQ(PlayerLog(2), (std::vector<std::string>{"args 0", "reol true"}));

  // The running player is reused: told again, not started again, nothing
  // downloaded but the manifest; and without "sznexturl" the return URL is empty.
  service_->requested.clear();
  Send(Launch(""));
  lines = Answers(2);
  ASSERT_EQ(lines.size(), 2u) << read_;
  ack = Parse(lines[1]);
  ASSERT_EQ(ack.messageType(), std::string("launch_meeting_ack")) << lines[1];
  EXPECT_EQ(ack.message().dictionary().at("returnurl").text(), "");
  EXPECT_EQ(service_->requested, (std::vector<std::string>{"/root/gpcmac.ini"}));
  EXPECT_EQ(PlayerLog(3), (std::vector<std::string>{"args 0", "reol true", "reol true"}));
}

TEST_F(QlkHostRunTest, DownloadOnlyInstallsStartsNothingAndAcks) {
  Start();
  Send(Launch(",\"gpcdownloadonly\":\"True\",\"sznexturl\":\"https://localhost/next\""));
  std::vector<std::string> lines = Answers(1);
  ASSERT_EQ(lines.size(), 1u) << read_;
  QLKMessage ack = Parse(lines[0]);
  ASSERT_EQ(ack.messageType(), std::string("launch_meeting_ack")) << lines[0];
  EXPECT_EQ(service_->requested, (std::vector<std::string>{"/root/gpcmac.ini", "/root/pkgs/player.7z"}));
  EXPECT_TRUE(std::filesystem::exists(env_.TandorFolder() +
                                      "/T33/Session Replay Player.app/Contents/MacOS/Session Replay Player"));
  EXPECT_TRUE(e2e::Lines(log_).empty());
  EXPECT_FALSE(QLKUtil::runningApp(env_.TandorFolder() + "/T33/Session Replay Player.app").has_value());
}

// Without the approved site the same request is refused before anything
// is fetched or started.
TEST_F(QlkHostRunTest, WithoutTheApprovedSiteTheRootIsRefusedWith2005) {
  Start(false);
  Send(Launch(""));
  std::vector<std::string> lines = Answers(1);
  ASSERT_EQ(lines.size(), 1u) << read_;
  QLKMessage answer = Parse(lines[0]);
  EXPECT_EQ(answer.messageType(), std::string("error")) << lines[0];
  EXPECT_EQ(answer.message().dictionary().at("error_code").text(), "2005");
  EXPECT_TRUE(service_->requested.empty());
  EXPECT_TRUE(e2e::Lines(log_).empty());
}

}  // namespace

#include "gpc/plugin/gpc_download.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpc/common/gpc_deployment.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/plugin/gpc_window.h"
#include "gpc/plugin/tests/test_folders.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/pump.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace fs = std::filesystem;

namespace {

struct Heard {
  int32_t kind;
  std::string path;  // kind 0; "<null>" for none
  intptr_t bytes;    // kind 1
  std::string body;  // the file's bytes when the callback ran
  mode_t mode;
};
std::map<std::string, std::vector<Heard>>* g_heard = nullptr;

void Record(void* /*cookie*/, void* user_data, int32_t kind, const void* data) {
  const std::string key = static_cast<const char*>(user_data);
  Heard h{kind, "", 0, "", 0};
  if (kind == kGpcGetFileFinished) {
    h.path = data ? static_cast<const char*>(data) : "<null>";
    if (data) {
      std::ifstream in(h.path, std::ios::binary);
      h.body.assign(std::istreambuf_iterator<char>(in), {});
      struct stat st {};
      stat(h.path.c_str(), &st);
      h.mode = st.st_mode & 0777;
    }
  } else {
    h.bytes = reinterpret_cast<intptr_t>(data);
  }
  (*g_heard)[key].push_back(h);
}

using qvx_testing::Pump;

std::string Response(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

class GpcDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard = &heard_;
    // A private temporary folder of this test's own.
    if (const char* old = getenv("XDG_RUNTIME_DIR")) old_runtime_ = old;
    setenv("XDG_RUNTIME_DIR", folders_.root().c_str(), 1);
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki_.caFile);
    platform::net::SetProxy("");
    setenv("no_proxy", "*", 1);
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override {
    window_.reset();
    ResetGpcDeploymentForTesting();
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    platform::RunLoop::Current().SetClock(nullptr);
    platform::RunLoop::ResetForTesting();
    g_heard = nullptr;
    if (old_runtime_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
  }
  std::string Url(const net_testing::TlsServer& s, const std::string& path) {
    return "https://localhost:" + std::to_string(s.port) + path;
  }
  CGpcWindow& Window() {
    if (!window_) window_ = std::make_unique<CGpcWindow>(&npp_);
    return *window_;
  }
  // The files of ours in the private temporary folder.
  static std::vector<std::string> TempFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(GetTempPath(), ec))
      if (e.path().filename().string().rfind("gpc_tmp_", 0) == 0) out.push_back(e.path().string());
    return out;
  }

  GpcTestFolders folders_;
  std::string old_runtime_;
  net_testing::TestPki pki_;
  platform::ManualClock clock_;
  NPP_t npp_{};
  std::unique_ptr<CGpcWindow> window_;
  std::map<std::string, std::vector<Heard>> heard_;
};

TEST_F(GpcDownloadTest, FiveRunAtOnceIntoTheirOwnPrivateFiles) {
  net_testing::TlsServer server(*pki_.valid);
  bool answer = false;
  server.reply = [&](const std::string& got) {
    size_t get = got.find("GET /f");
    if (!answer || get == std::string::npos || got.find("\r\n\r\n") == std::string::npos) return std::string();
    std::string n = got.substr(get + 6, 1);
    return Response(200, "body of " + n);
  };
  static const char* kNames[] = {"1", "2", "3", "4", "5", "6"};
  CGpcWindow& w = Window();
  for (const char* n : kNames)
    w.GetFileAtUrl(&Record, const_cast<char*>(n), Url(server, std::string("/f") + n).c_str());
  w.CheckFileDownloading();
  for (int i = 0; i < kGpcDownloadSlots; ++i) {
    ASSERT_NE(w.DownloadTask(i), nullptr);
    EXPECT_EQ(w.DownloadTask(i)->Item(), w.FileItems()[i].get());
  }
  answer = true;
  ASSERT_TRUE(Pump([&] { return heard_.size() == 5 && heard_.count("5"); }));
  EXPECT_EQ(w.FileItems().size(), 1u);
  w.CheckFileDownloading();  // the sixth takes a freed slot
  ASSERT_TRUE(Pump([&] { return heard_.count("6") && heard_["6"].back().kind == kGpcGetFileFinished; }));
  std::vector<std::string> paths;
  for (const char* n : kNames) {
    SCOPED_TRACE(n);
    const std::vector<Heard>& h = heard_[n];
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h.front().kind, kGpcGetFileProgress);
    EXPECT_EQ(h.back().kind, kGpcGetFileFinished);
    EXPECT_EQ(h.back().body, std::string("body of ") + n);
    EXPECT_EQ(h.back().mode, 0600u);
    EXPECT_EQ(h.back().path.rfind(GetTempPath(), 0), 0u);
    EXPECT_TRUE(fs::exists(h.back().path));  // kept until the instance goes
    paths.push_back(h.back().path);
  }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
  window_.reset();
  for (const std::string& p : paths) EXPECT_FALSE(fs::exists(p));
}

// A 404 (or any other answer than 2xx) keeps no file, and the next step
// gives the queue to the browser's streams, dropping every task and its
// partial file.
TEST_F(GpcDownloadTest, AnErrorStatusFailsAndSwitchesToBrowserStreams) {
  net_testing::TlsServer server(*pki_.valid);
  server.reply = [&](const std::string& got) {
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    if (got.find("GET /missing") == 0) return Response(404, "<html>not found</html>");
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial");
  };
  CGpcWindow& w = Window();
  w.GetFileAtUrl(&Record, const_cast<char*>("slow"), Url(server, "/slow").c_str());
  w.GetFileAtUrl(&Record, const_cast<char*>("missing"), Url(server, "/missing").c_str());
  w.CheckFileDownloading();
  ASSERT_TRUE(Pump([&] { return !w.DownloadTask(1) || w.DownloadTask(1)->State() != kDownloading; }));
  ASSERT_NE(w.DownloadTask(1), nullptr);
  EXPECT_EQ(w.DownloadTask(1)->State(), kDownloadFailed);
  ASSERT_TRUE(Pump([&] { return !TempFiles().empty(); }));  // the slow one's partial file
  EXPECT_TRUE(heard_["missing"].empty());
  w.CheckFileDownloading();
  EXPECT_FALSE(w.InHttpDownloadMode());
  EXPECT_EQ(w.DownloadTask(0), nullptr);
  EXPECT_EQ(w.DownloadTask(1), nullptr);
  EXPECT_EQ(w.FileItems().size(), 2u);  // both wait for the browser
  EXPECT_TRUE(TempFiles().empty());
}

// A body past the limit, announced or only sent, fails the task and leaves
// no file; one at the limit is the download.
TEST_F(GpcDownloadTest, ABodyPastTheLimitFailsAndKeepsNoFile) {
  struct Case {
    const char* name;
    int64_t limit;  // 0: the deployment's own
    std::string answer;
    bool close;  // the connection ends after the answer
    int32_t want;
  } cases[] = {
      // The rest of the announced body never comes: only the limit ends it.
      {"announced past the default", 0, "HTTP/1.1 200 OK\r\nContent-Length: 2300000000\r\n\r\nabcdef", false,
       kDownloadFailed},
      {"sent to the close, one past", 16, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(17, 'x'),
       true, kDownloadFailed},
      {"sent to the close, at the limit", 16,
       "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(16, 'x'), true, kDownloadCompleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGpcDeploymentForTesting();
    if (c.limit) GpcDeploymentSettings().max_download_bytes = c.limit;
    net_testing::TlsServer server(*pki_.valid);
    server.reply = [&](const std::string& got) {
      if (got.find("\r\n\r\n") == std::string::npos) return std::string();
      return c.answer;
    };
    GPCDownloadTask task(Url(server, "/big").c_str(), false, nullptr);
    task.Start();
    ASSERT_TRUE(Pump([&] {
      if (c.close && !server.conns.empty() && server.conns.back()->read.find("\r\n\r\n") != std::string::npos)
        server.CloseAll();
      return task.State() != kDownloading;
    }));
    EXPECT_EQ(task.State(), c.want);
    if (c.want == kDownloadFailed) {
      EXPECT_TRUE(TempFiles().empty());
    }
    platform::net::ResetHttpForTesting();
  }
}

// Through the browser the same limit holds: the item fails once, and what
// the stream still brings is dropped.
TEST_F(GpcDownloadTest, ABrowserStreamPastTheLimitFailsTheItem) {
  GpcDeploymentSettings().max_download_bytes = 10;
  CGpcWindow& w = Window();
  w.GetFileAtUrl(&Record, const_cast<char*>("s"), "https://localhost/client/pkg.7z");
  ASSERT_TRUE(w.OpenDownloadingStreamFile());
  const std::string file = w.DownloadingStreamFile();
  w.AppendToDownloadingStreamFile("0123456789", 10);
  ASSERT_EQ(heard_["s"].size(), 1u);
  EXPECT_EQ(heard_["s"][0].kind, kGpcGetFileProgress);
  w.AppendToDownloadingStreamFile("x", 1);
  ASSERT_EQ(heard_["s"].size(), 2u);
  EXPECT_EQ(heard_["s"][1].kind, kGpcGetFileFinished);
  EXPECT_EQ(heard_["s"][1].path, "<null>");
  EXPECT_FALSE(fs::exists(file));
  w.AppendToDownloadingStreamFile("y", 1);
  EXPECT_EQ(heard_["s"].size(), 2u);
}

TEST_F(GpcDownloadTest, AStallRestartsOnceThenFails) {
  net_testing::TlsServer server(*pki_.valid);  // accepts, never answers
  GPCDownloadTask task(Url(server, "/silent").c_str(), false, nullptr);
  task.Start();
  EXPECT_EQ(task.State(), kDownloading);
  clock_.Advance(std::chrono::seconds(16));
  task.CheckTask();
  EXPECT_EQ(task.State(), kDownloading);
  clock_.Advance(std::chrono::seconds(1));
  task.CheckTask();  // 17 s without data: started again
  EXPECT_EQ(task.State(), kDownloading);
  clock_.Advance(std::chrono::seconds(17));
  task.CheckTask();
  EXPECT_EQ(task.State(), kDownloadFailed);
}

TEST_F(GpcDownloadTest, ACredentialDemandEndsTheTask) {
  net_testing::TlsServer server(*pki_.valid);
  server.reply = [&](const std::string& got) {
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    return Response(407, "auth");
  };
  GPCDownloadTask task(Url(server, "/x").c_str(), false, nullptr);
  task.Start();
  ASSERT_TRUE(Pump([&] { return task.State() != kDownloading; }));
  EXPECT_EQ(task.State(), kDownloadProxyAsked);
  EXPECT_TRUE(TempFiles().empty());
}

// What a client tells its sink, and when: each end is counted.
struct EndSink : INetworkHttpSink {
  void OnHttpReturn(void*, int32_t length, const char* data) override {
    ++ends;
    body = data ? std::string(data, static_cast<size_t>(std::max(length, 0))) : "<null>";
  }
  void OnDataReceived(int32_t bytes) override { received += bytes; }
  bool OnAskProxy(std::string&, std::string&) override { return false; }
  int ends = 0;
  int32_t received = 0;
  std::string body;
};

// A blocking download answers only once the body is in: GetURL itself,
// and a running download made blocking by SetBlock.
TEST_F(GpcDownloadTest, ABlockingDownloadReturnsOnceItHasEnded) {
  net_testing::TlsServer server(*pki_.valid);
  server.reply = [&](const std::string& got) {
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    return Response(200, "hello");
  };
  {
    SCOPED_TRACE("blocking from the start");
    EndSink sink;
    GPCNetworkHttp http;
    ASSERT_EQ(http.GetURL(Url(server, "/a").c_str(), &sink, 0, true, false), 0);
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(sink.body, "hello");
    EXPECT_EQ(sink.received, 5);
  }
  {
    SCOPED_TRACE("made blocking while it runs");
    EndSink sink;
    GPCNetworkHttp http;
    ASSERT_EQ(http.GetURL(Url(server, "/b").c_str(), &sink, 0, false, false), 0);
    EXPECT_EQ(sink.ends, 0) << "a download that does not block is still running";
    EXPECT_FALSE(http.IsBlocking());
    http.SetBlock();
    EXPECT_TRUE(http.IsBlocking());
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(sink.body, "hello");
    http.SetBlock();  // nothing runs: returns at once
    EXPECT_EQ(sink.ends, 1);
  }
  {
    SCOPED_TRACE("a blocking task");
    GPCDownloadTask task(Url(server, "/c").c_str(), true, nullptr);
    task.Start();
    EXPECT_EQ(task.State(), kDownloadCompleted);
    std::ifstream in(task.FilePath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");
  }
}

// A plain HTTP proxy on loopback that answers every request itself.
class AnsweringProxy {
 public:
  explicit AnsweringProxy(std::string body) : m_body(std::move(body)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 4);
    socklen_t len = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) {
      const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
      if (c < 0) return;
      m_conns.push_back(c);
      m_srcs.push_back(platform::RunLoop::Current().AddFdSource(c, platform::RunLoop::kReadable, [this, c](int) {
        char buf[4096];
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) return;
        request.append(buf, static_cast<size_t>(n));
        if (request.find("\r\n\r\n") == std::string::npos) return;
        const std::string answer = Response(200, m_body);
        ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      }));
    });
  }
  ~AnsweringProxy() {
    for (auto s : m_srcs) platform::RunLoop::Current().RemoveFdSource(s);
    platform::RunLoop::Current().RemoveFdSource(m_src);
    for (int c : m_conns) ::close(c);
    ::close(m_fd);
  }
  std::uint16_t port = 0;
  std::string request;

 private:
  std::string m_body;
  int m_fd;
  platform::RunLoop::SourceId m_src;
  std::vector<int> m_conns;
  std::vector<platform::RunLoop::SourceId> m_srcs;
};

// The environment's proxy gets its credentials; nothing for the server
// travels with them.
TEST_F(GpcDownloadTest, ProxyCredentialsGoToTheProxyOnly) {
  AnsweringProxy proxy("package");
  unsetenv("no_proxy");
  setenv("http_proxy", ("http://user:secret@127.0.0.1:" + std::to_string(proxy.port)).c_str(), 1);
  CGpcWindow& w = Window();
  w.GetFileAtUrl(&Record, const_cast<char*>("p"), "http://origin.example/client/kqgpcext64.bundle.7z");
  w.CheckFileDownloading();
  const bool done = Pump([&] { return !heard_["p"].empty() && heard_["p"].back().kind == kGpcGetFileFinished; });
  unsetenv("http_proxy");
  setenv("no_proxy", "*", 1);
  ASSERT_TRUE(done);
  EXPECT_EQ(heard_["p"].back().body, "package");
  EXPECT_EQ(proxy.request.find("GET http://origin.example/client/kqgpcext64.bundle.7z HTTP/1.1\r\n"), 0u);
  EXPECT_NE(proxy.request.find("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
  EXPECT_EQ(proxy.request.find("\r\nAuthorization:"), std::string::npos);
}

}  // namespace

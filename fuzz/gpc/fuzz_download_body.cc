// Whatever a server answers, a download ends either completed, with its
// file in the private temporary folder, or failed, leaving no file.
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gpc/common/gpc_utils.h"
#include "gpc/plugin/gpc_download.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"

namespace {

// One connection's answer: the fuzzer's bytes, then the end of the connection.
class FakeServer {
 public:
  explicit FakeServer(std::string answer) : m_answer(std::move(answer)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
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
      m_conn = c;
      m_connSrc = platform::RunLoop::Current().AddFdSource(c, platform::RunLoop::kReadable, [this](int) { Read(); });
    });
  }
  ~FakeServer() {
    if (m_connSrc) platform::RunLoop::Current().RemoveFdSource(m_connSrc);
    platform::RunLoop::Current().RemoveFdSource(m_src);
    if (m_conn >= 0) ::close(m_conn);
    ::close(m_fd);
  }
  std::uint16_t port = 0;

 private:
  void Read() {
    char buf[4096];
    const ssize_t n = ::recv(m_conn, buf, sizeof buf, 0);
    if (n > 0) m_request.append(buf, static_cast<size_t>(n));
    if (m_answered || m_request.find("\r\n\r\n") == std::string::npos) return;
    m_answered = true;
    ::send(m_conn, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
    ::shutdown(m_conn, SHUT_WR);
  }
  std::string m_answer;
  std::string m_request;
  bool m_answered = false;
  int m_fd = -1;
  int m_conn = -1;
  platform::RunLoop::SourceId m_src = 0;
  platform::RunLoop::SourceId m_connSrc = 0;
};

bool NoDownloadFiles() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(GetTempPath(), ec))
    if (e.path().filename().string().rfind("gpc_tmp_", 0) == 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static bool once = [] {
    // A private temporary folder of this run's own.
    static std::string t = (std::filesystem::temp_directory_path() / "fuzz_download_XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) std::abort();
    setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(t, ec);
    });
    setenv("no_proxy", "*", 1);
    platform::net::SetProxy("");
    return true;
  }();
  (void)once;
  // libcurl's DNS cache keeps each input's loopback port for its 60 s, so
  // -trace_malloc sees a few blocks per input outlive it until they expire:
  // bounded by time, not a leak.
  {
    FakeServer server(std::string(reinterpret_cast<const char*>(data), size));
    GPCDownloadTask task(("http://127.0.0.1:" + std::to_string(server.port) + "/client/x.7z").c_str(), false, nullptr);
    task.Start();
    for (int i = 0; i < 200000 && task.State() == kDownloading; ++i) platform::RunLoop::Current().RunUntilIdle();
    if (task.State() == kDownloadCompleted) {
      struct stat st {};
      if (stat(task.FilePath().c_str(), &st) != 0 || (st.st_mode & 0777) != 0600 || st.st_size <= 0) std::abort();
      if (task.FilePath().rfind(GetTempPath(), 0) != 0) std::abort();
    } else if (task.State() != kDownloading && !NoDownloadFiles()) {
      std::abort();
    }
  }
  // The completed file goes with its task.
  if (!NoDownloadFiles()) std::abort();
  return 0;
}

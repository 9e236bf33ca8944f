// A 64 MiB extension package from a loopback HTTP server: through the
// plug-in's download task into its private file, and through plain
// libcurl into a file, in the same run.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gpc/plugin/gpc_download.h"
#include "platform/base/run_loop.h"

namespace {

// Times one body of kBody (67,108,864) bytes over loopback by two roads: GPCDownloadTask driven by
// the run loop, and a curl multi handle whose callback writes straight to a descriptor. The two
// share one in-process server, started by the first call of Server(), which falls inside a timed
// iteration. Each iteration compares the size on disk with kBody, so a cut-off transfer counts as
// an error and not as a fast run.
constexpr std::size_t kBody = 64u << 20;

// Answers every connection with the same body, one at a time.
class LoopbackServer {
 public:
  // SIGPIPE is ignored for the whole process: a client that hangs up mid-body then makes write
  // return -1, which ends that reply, instead of killing the benchmark.
  LoopbackServer() {
    ::signal(SIGPIPE, SIG_IGN);
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves sin_port at 0, so the kernel picks a free port at bind; getsockname reads it
    // back for Url().
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    std::thread([this] { Serve(); }).detach();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/client/kqgpcext64.bundle.7z"; }

 private:
  void Serve() {
    std::vector<char> chunk(1 << 20, 'z');
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string got;
      char buf[4096];
      while (got.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
      }
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody) + "\r\nConnection: close\r\n\r\n";
      bool ok = ::write(c, head.data(), head.size()) == static_cast<ssize_t>(head.size());
      // A write may take less than asked, so sent advances by what was taken. Restarting at the
      // head of chunk after a short write is harmless, since every byte of it is 'z'.
      for (std::size_t sent = 0; ok && sent < kBody;) {
        const ssize_t w = ::write(c, chunk.data(), std::min(chunk.size(), kBody - sent));
        ok = w > 0;
        if (ok) sent += static_cast<std::size_t>(w);
      }
      ::close(c);
    }
  }
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Never deleted: the detached thread goes on using the object until the process ends.
LoopbackServer& Server() {
  static LoopbackServer* s = new LoopbackServer();
  return *s;
}

class StopOnEnd : public IGPCDownloadNotify {
 public:
  void OnDataReceived(int32_t, CGetFileItem*) override {}
  // Stop makes Run return, and the benchmark's loop then looks at the task's state again.
  void OnDownloadCompleate() override { platform::RunLoop::Current().Stop(); }
};

void BM_GpcDownloadTask(benchmark::State& state) {
  setenv("no_proxy", "*", 1);
  StopOnEnd notify;
  for (auto _ : state) {
    GPCDownloadTask task(Server().Url().c_str(), false, &notify);
    task.Start();
    while (task.State() == kDownloading) platform::RunLoop::Current().Run();
    struct stat st {};
    // The order matters: the file is looked at only once the task has completed, and st_size is
    // read only after stat succeeded.
    if (task.State() != kDownloadCompleted || stat(task.FilePath().c_str(), &st) != 0 ||
        static_cast<std::size_t>(st.st_size) != kBody)
      state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBody));
}
// Wall time, because the bytes come from another thread, whose work this thread's CPU time would
// not show.
BENCHMARK(BM_GpcDownloadTask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// libcurl takes any count other than size * n as a failure. A write error, -1, turns into the
// largest size_t and so ends the transfer.
std::size_t WriteToFd(char* data, std::size_t size, std::size_t n, void* self) {
  const int fd = *static_cast<int*>(self);
  return static_cast<std::size_t>(::write(fd, data, size * n));
}

void BM_CurlIntoFile(benchmark::State& state) {
  // libcurl reads this variable; "*" keeps a proxy set in the environment out of the loopback
  // transfer.
  setenv("no_proxy", "*", 1);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string path = (std::filesystem::temp_directory_path() / "gpc_dl_bench.tmp").string();
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    CURLM* multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    // libcurl copies string options, so the temporary from Url() may die here; fd below is passed
    // by address and must outlive the transfer.
    curl_easy_setopt(easy, CURLOPT_URL, Server().Url().c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToFd);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &fd);
    curl_multi_add_handle(multi, easy);
    int running = 1;
    while (running > 0) {
      curl_multi_perform(multi, &running);
      // Sleeps until a socket is ready, at most 1000 ms, instead of spinning on perform.
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    struct stat st {};
    fstat(fd, &st);
    ::close(fd);
    if (static_cast<std::size_t>(st.st_size) != kBody) state.SkipWithError("short body");
    ::unlink(path.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBody));
}
BENCHMARK(BM_CurlIntoFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

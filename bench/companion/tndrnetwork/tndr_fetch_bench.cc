// A 200 MB body from a loopback HTTP server: through an operation of the
// companion's network framework, and through libcurl's multi interface
// straight into a vector, in the same run.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "companion/tndrnetwork/tndr_network.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"

namespace {

// The announced length, the operation's size limit and both length checks use this one value, so
// they change together.
constexpr std::size_t kBody = 200u << 20;

// Answers every connection with the same 200 MB body, one at a time.
class LoopbackServer {
 public:
  LoopbackServer() {
    ::signal(SIGPIPE, SIG_IGN);
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Serve never returns, so the thread cannot be joined. It is detached because destroying a
    // std::thread that is still joinable ends the process.
    thread_ = std::thread([this] { Serve(); });
    thread_.detach();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/pack.7z"; }

 private:
  void Serve() {
    // One 1 MB chunk is sent again and again, so the server never holds the whole body.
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
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody) +
                               "\r\nConnection: close\r\n\r\n";
      bool ok = ::write(c, head.data(), head.size()) == static_cast<ssize_t>(head.size());
      for (std::size_t sent = 0; ok && sent < kBody;) {
        // Each write starts at the front of the chunk, even after a partial one. That is right
        // only because all its bytes are equal; a body with varying content would need an offset.
        const std::size_t n = std::min(chunk.size(), kBody - sent);
        const ssize_t w = ::write(c, chunk.data(), n);
        ok = w > 0;
        if (ok) sent += static_cast<std::size_t>(w);
      }
      ::close(c);
    }
  }
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Allocated once and never freed, because the detached thread uses the object until the process
// ends.
LoopbackServer& Server() {
  static LoopbackServer* s = new LoopbackServer();
  return *s;
}

void BM_TndrOperation(benchmark::State& state) {
  setenv("no_proxy", "*", 1);
  TNDROperationQueue queue(kTNDRNetworkDefaultMaxConcurrent);
  for (auto _ : state) {
    std::size_t got = 0;
    bool done = false;
    // Both callbacks set done and stop the loop, so a failure cannot leave the benchmark waiting.
    // They write to locals of this iteration, which therefore has to go on until one has fired.
    auto op = TNDRNetworkOperation::initWithURL(
        Server().Url(),
        [&](const std::vector<std::uint8_t>& d) {
          got = d.size();
          done = true;
          platform::RunLoop::Main().Stop();
        },
        [&](const TNDRError&) {
          done = true;
          platform::RunLoop::Main().Stop();
        },
        nullptr);
    op->setMaxBodySize(kBody);  // as the installer sets the pack's size
    queue.addOperation(op);
    while (!done) platform::RunLoop::Main().Run();
    // Catches failures as well: the error callback leaves got at 0.
    if (got != kBody) state.SkipWithError("short body");
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBody));
}
// Wall-clock time, as the main thread's CPU time would miss the waiting for the body.
BENCHMARK(BM_TndrOperation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The returned count must equal what libcurl handed over, or it ends the transfer with a write
// error.
std::size_t Append(char* data, std::size_t size, std::size_t n, void* self) {
  auto* v = static_cast<std::vector<std::uint8_t>*>(self);
  v->insert(v->end(), data, data + size * n);
  return size * n;
}

void BM_CurlMultiIntoVector(benchmark::State& state) {
  setenv("no_proxy", "*", 1);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  for (auto _ : state) {
    // New in each iteration and without a reserve, so the vector's growth to 200 MB is part of the
    // time measured.
    std::vector<std::uint8_t> body;
    CURLM* multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    // libcurl copies the URL, so the temporary string may go after this statement. For WRITEDATA
    // it keeps only the pointer, so body has to outlive the transfer.
    curl_easy_setopt(easy, CURLOPT_URL, Server().Url().c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_multi_add_handle(multi, easy);
    int running = 1;
    // running drops to 0 when the transfer ends, whether it succeeded or failed, so the length
    // check after the cleanup tells the two apart.
    while (running > 0) {
      curl_multi_perform(multi, &running);
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // The easy handle has to leave the multi handle before either is freed.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    if (body.size() != kBody) state.SkipWithError("short body");
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBody));
}
BENCHMARK(BM_CurlMultiIntoVector)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

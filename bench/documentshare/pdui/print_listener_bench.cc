// A 50 MB print job over loopback into its page archive, against reading
// the same bytes from a plain socket into one buffer, in the same run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "documentshare/pdui/pd_print_job.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "platform/print/print_system.h"

namespace {

// Measures how fast one print job travels from a local TCP sender to its receiver. SendJob plays
// the client in both benchmarks; the receiver is either CAEPrintFile's listener or a bare accept
// and recv loop. Each pass takes a new port from FreePort, has the listener ready before the
// client connects, and checks the received byte count at the end.
constexpr size_t kJobBytes = size_t(50) << 20;

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// Binding to port 0 lets the kernel choose a free port, and getsockname reads back which one. The
// socket never connects, so closing it leaves no connection state on the port.
uint16_t FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Loopback(0);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

void SendJob(uint16_t port, const std::vector<uint8_t>& bytes) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Loopback(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    size_t done = 0;
    while (done < bytes.size()) {
      // send may take only part of the data, hence the running offset. MSG_NOSIGNAL turns a
      // connection closed by the receiver into an error return instead of a SIGPIPE that would end
      // the process.
      const ssize_t n = send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += size_t(n);
    }
  }
  close(s);
}

void BM_JobIntoItsArchive(benchmark::State& state) {
  const std::vector<uint8_t> bytes(kJobBytes, 'p');
  platform::print::FakePrintSystem fake;
  fake.jobs = {1};
  platform::print::PrintSystem::SetForTesting(&fake);
  for (auto _ : state) {
    CAEPrintFile job;
    CAEPrintFile::ListenerOptions options;
    options.port = FreePort();
    options.firstJobWait = std::chrono::milliseconds(0);
    options.allowedOwners = {getuid()};
    // New for each pass, since a promise can be set only once.
    std::promise<void> listening;
    options.onListening = [&] { listening.set_value(); };
    job.SetListenerOptionsForTesting(options);
    job.AEStartReadPDFFile();
    // Connecting before the port listens would be refused, and SendJob would then send nothing.
    listening.get_future().wait();
    SendJob(options.port, bytes);
    job.JoinListenerForTesting();
    if (job.GetPageArchiveCount() != 1 || size_t(job.GetPageArchiveAt(0)->GetArchiveSize()) != kJobBytes)
      state.SkipWithError("the archive did not get the whole job");
  }
  // The fake is a local object, so the global pointer to it is withdrawn before it goes out of
  // scope.
  platform::print::PrintSystem::SetForTesting(nullptr);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kJobBytes));
}
// Real time, because part of the work runs outside the benchmark's own thread and its CPU time
// would miss that.
BENCHMARK(BM_JobIntoItsArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JobIntoOneBuffer(benchmark::State& state) {
  const std::vector<uint8_t> bytes(kJobBytes, 'p');
  for (auto _ : state) {
    const uint16_t port = FreePort();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(port);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    // Sending needs its own thread: the job is far larger than the socket buffers, so send would
    // block until someone reads. listen has already run, so the connection can queue before
    // accept.
    std::thread sender([&] { SendJob(port, bytes); });
    const int conn = accept(listener, nullptr, nullptr);
    std::vector<uint8_t> buffer(kJobBytes);
    size_t got = 0;
    for (;;) {
      const ssize_t n = recv(conn, buffer.data() + got, std::min<size_t>(4096, buffer.size() - got), 0);
      if (n <= 0) break;
      got += size_t(n);
      // Keeps the next recv from asking for zero bytes, whose result of 0 would look like the end
      // of the job. After the last of the 52,428,800 bytes the buffer doubles once, and the
      // following recv returns 0 because the sender has closed.
      if (got == buffer.size()) buffer.resize(buffer.size() * 2);
    }
    sender.join();
    close(conn);
    close(listener);
    if (got != kJobBytes) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kJobBytes));
}
BENCHMARK(BM_JobIntoOneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

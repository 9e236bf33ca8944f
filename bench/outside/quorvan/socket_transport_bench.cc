// Loopback echo of 1,200-byte messages through the framework's TCP
// transport on the run loop, beside the same echo over bare non-blocking
// sockets and poll in the same run.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_message_block.h"
#include "platform/base/run_loop.h"

namespace {

// One iteration sends a message from the client end, lets Echo return it from the server end, and
// ends when kMessage bytes are back. Both ends live in one thread: the run loop dispatches them in
// the transport benchmark, a poll call in the bare one. Pair and Echo serve both, so the
// difference lies in how the client end is driven.
constexpr std::size_t kMessage = 1200;

// A connected loopback TCP pair, both ends non-blocking, without Nagle.
void Pair(int& a, int& b) {
  const int l = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port stays zero, so bind picks a free one; getsockname below reads it back for connect to
  // use.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(l, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(l, 1);
  socklen_t len = sizeof addr;
  getsockname(l, reinterpret_cast<sockaddr*>(&addr), &len);
  // Created blocking, so connect returns once the connection stands in the listener's backlog, and
  // accept4 then finds it waiting without a second thread.
  a = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(a, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  b = ::accept4(l, nullptr, nullptr, SOCK_NONBLOCK);
  ::close(l);
  const int one = 1;
  for (int fd : {a, b}) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Sends back whatever it reads.
void Echo(int fd) {
  std::uint8_t buf[4096];
  for (;;) {
    // The descriptor must be non-blocking: the loop ends when recv finds nothing left and returns
    // -1, or 0 once the peer has closed.
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    ssize_t off = 0;
    // A send may take part of the data: if 500 of 1,200 bytes go out, off becomes 500 and the next
    // call offers the remaining 700.
    while (off < n) {
      const ssize_t w = ::send(fd, buf + off, static_cast<size_t>(n - off), MSG_NOSIGNAL);
      if (w > 0) off += w;
    }
  }
}

class Counter final : public ICmTransportSink {
 public:
  // TCP keeps no message boundaries, so an echo may arrive in several calls; the lengths are
  // summed until the benchmark sees a full message.
  void OnReceive(CCmMessageBlock& d, ICmTransport*, void*) override { got += d.GetTopLevelLength(); }
  void OnSend(ICmTransport*, void*) override {}
  void OnDisconnect(CmResult, ICmTransport*) override {}
  std::size_t got = 0;
};

void BM_TransportEcho(benchmark::State& state) {
  int client = -1, server = -1;
  Pair(client, server);
  platform::RunLoop& loop = platform::RunLoop::Current();
  const auto src = loop.AddFdSource(server, platform::RunLoop::kReadable, [server](int) { Echo(server); });
  ICmTransport* t = CreateSocketTransportForFd(client, CM_TRANSPORT_KIND_TCP);
  // Held until the ReleaseReference after Disconnect, so the pointer stays valid through the timed
  // loop.
  t->AddReference();
  Counter sink;
  t->OpenWithSink(&sink);
  std::vector<std::uint8_t> msg(kMessage, 0x5a);
  for (auto _ : state) {
    CCmMessageBlock block(msg.data(), kMessage);
    // Cleared before sending, or the previous echo's count would end the wait at once.
    sink.got = 0;
    t->SendData(block, nullptr);
    while (sink.got < kMessage) loop.RunUntilIdle();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
  t->Disconnect(0);
  t->ReleaseReference();
  // The loop stops watching the server descriptor before it is closed, since its number could be
  // reused.
  loop.RemoveFdSource(src);
  ::close(server);
}
BENCHMARK(BM_TransportEcho);

void BM_BarePollEcho(benchmark::State& state) {
  int client = -1, server = -1;
  Pair(client, server);
  // The other flags are read first and kept; F_SETFL replaces the whole set.
  const int flags = fcntl(client, F_GETFL, 0);
  fcntl(client, F_SETFL, flags | O_NONBLOCK);
  std::vector<std::uint8_t> msg(kMessage, 0x5a);
  std::vector<std::uint8_t> in(65536);
  for (auto _ : state) {
    ::send(client, msg.data(), kMessage, MSG_NOSIGNAL);
    std::size_t got = 0;
    while (got < kMessage) {
      // No timeout is needed: until the echo is complete, bytes are still on their way to one of
      // the two ends.
      pollfd fds[2] = {{server, POLLIN, 0}, {client, POLLIN, 0}};
      ::poll(fds, 2, -1);
      if (fds[0].revents & POLLIN) Echo(server);
      if (fds[1].revents & POLLIN) {
        const ssize_t n = ::recv(client, in.data(), in.size(), 0);
        if (n > 0) got += static_cast<std::size_t>(n);
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
  ::close(client);
  ::close(server);
}
BENCHMARK(BM_BarePollEcho);

}  // namespace

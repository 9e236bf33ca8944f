// A socket connection's send-ready indication: only after the socket held
// data back, never for a send that went out at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "outside/quorvan/cm_socket_connector.h"
#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_message_block.h"
#include "platform/base/run_loop.h"

namespace {

class Sink final : public ICmTransportSink {
 public:
  void OnReceive(CCmMessageBlock&, ICmTransport*, void*) override {}
  void OnSend(ICmTransport* t, void*) override {
    ++ready;
    // A sink may send again from here; that send must not call back.
    if (resend) {
      CCmMessageBlock b("x", 1);
      t->SendData(b, nullptr);
    }
  }
  void OnDisconnect(CmResult, ICmTransport*) override { closed = true; }
  int ready = 0;
  bool resend = true;
  bool closed = false;
};

TEST(QuorvanSocket, SendReadyOnlyAfterTheSocketHeldDataBack) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const int small = 4096;
  ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL, 0) | O_NONBLOCK);
  Sink sink;
  {
    CCmComAutoPtr<ICmTransport> t(CreateSocketTransportForFd(fds[0], CM_TRANSPORT_KIND_TCP));
    ASSERT_EQ(t->OpenWithSink(&sink), 0u);
    CCmMessageBlock small4("abcd", 4);
    ASSERT_EQ(t->SendData(small4, nullptr), 0u);
    EXPECT_EQ(sink.ready, 0);
    char got[8] = {};
    EXPECT_EQ(::read(fds[1], got, sizeof got), 4);

    // More than the socket takes: the rest waits, then goes out as the peer
    // reads, and the sink hears once.
    const std::string big(1 << 20, 'z');
    CCmMessageBlock b(big.data(), static_cast<std::uint32_t>(big.size()));
    ASSERT_EQ(t->SendData(b, nullptr), 0u);
    EXPECT_EQ(sink.ready, 0);
    std::size_t read = 0;
    std::vector<char> buf(65536);
    for (int i = 0; i < 100000 && read < big.size() + 1; ++i) {
      platform::RunLoop::Current().RunUntilIdle();
      const ssize_t n = ::read(fds[1], buf.data(), buf.size());
      if (n > 0) read += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(read, big.size() + 1);  // and the one byte sent from the callback
    EXPECT_EQ(sink.ready, 1);
    t->Disconnect(0);
  }
  ::close(fds[1]);
  platform::RunLoop::Current().RunUntilIdle();
  platform::RunLoop::ResetForTesting();
}

}  // namespace

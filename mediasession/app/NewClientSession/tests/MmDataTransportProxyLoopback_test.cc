// The proxy with real data connections against a loopback media server: a
// TLS listener (test CA) standing for port 443 whose connections answer
// STUN checks and record the media frames that follow, and a UDP one.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/MmStunBindOperator.h"
#include "mediasession/app/NewClientSession/tests/proxy_test_support.h"
#include "mediasession/app/NewClientSession/tests/transport_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

namespace tt = transport_testing;
using _NEWCS_::CMmDataTransport;
using _NEWCS_::CMmDataTransportProxy;
using proxy_testing::Manager;
using tt::PumpUntil;

// Collects what the answering side sends.
class Capture final : public ICmTransport {
 public:
  // The count is fixed because the object lives on the stack in Answer and must not be deleted
  // through it.
  std::uint32_t AddReference() override { return 1; }
  std::uint32_t ReleaseReference() override { return 1; }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  // Appends, so several answers made in one pass leave as one string in order.
  CmResult SendData(CCmMessageBlock& d, void*) override {
    out += d.FlattenChained();
    return 0;
  }
  // Only the peer address is filled in, with a fixed value; for other ids arg stays untouched
  // although 0 is returned.
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_PEER_ADDR) *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("127.0.0.1", 40000);
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override { return 0; }
  std::string out;
};

// A TLS media server: each connection's frames are STUN (answered) or media
// (recorded).
class MediaServer {
 public:
  explicit MediaServer(const net_testing::KeyPair& kp) : tls(kp) {
    // The hook captures this, so the server object must stay at its address while connections are
    // alive.
    tls.reply = [this](const std::string& read) { return Answer(read); };
  }
  // used is the offset of the first byte in the connection's read buffer that has not yet been
  // taken as part of a complete frame.
  struct Peer {
    std::size_t used = 0;
    std::unique_ptr<CMmStunBindOperator> op;
    int stunRequests = 0;
    std::vector<std::string> media;
  };
  // The peer whose client end has this local port.
  Peer* ByClientPort(std::uint16_t port) {
    for (auto& c : tls.conns) {
      sockaddr_in a{};
      socklen_t len = sizeof a;
      if (c->fd >= 0 && getpeername(c->fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 && ntohs(a.sin_port) == port)
        return &peers[&c->read];
    }
    return nullptr;
  }
  // Counts connections with at least one STUN request, not the requests.
  int Answered() const {
    int n = 0;
    for (const auto& [k, p] : peers) n += p.stunRequests > 0 ? 1 : 0;
    return n;
  }
  net_testing::TlsServer tls;
  // Keyed by the address of the connection's read buffer, the same string that Answer receives by
  // reference.
  std::map<const std::string*, Peer> peers;

 private:
  std::string Answer(const std::string& read) {
    Peer& p = peers[&read];
    // Created on a connection's first data. The credentials are given peer first, the reverse of
    // the order in Make, because this is the other end of the check.
    if (!p.op) {
      p.op = std::make_unique<CMmStunBindOperator>(STUN_BIND_MODE_ANSWER);
      p.op->Initialize(tt::kPeerPwd, tt::kPeerUfrag, tt::kPwd, tt::kUfrag, 0);
    }
    Capture cap;
    // Each frame is a big-endian 16-bit length and then that many bytes: 00 04 80 61 11 22 gives
    // len 4 and moves used by 6. An incomplete frame is left for the next call, when more has been
    // read.
    while (read.size() - p.used >= 2) {
      const std::size_t len = (static_cast<unsigned char>(read[p.used]) << 8) | static_cast<unsigned char>(read[p.used + 1]);
      if (read.size() - p.used < len + 2) break;
      const std::string frame = read.substr(p.used, len + 2);
      p.used += len + 2;
      // The top two bits tell the protocols apart: RTP version 2 starts with binary 10, so 0x80 is
      // media, while a STUN message starts with 00.
      if (len > 0 && (static_cast<unsigned char>(frame[2]) & 0xC0) == 0x80) {
        // Stored without the length prefix, so index 1 is the tag written by Send. STUN frames go
        // to the operator with the prefix still on.
        p.media.push_back(frame.substr(2));
        continue;
      }
      ++p.stunRequests;
      CCmMessageBlock b(frame.data(), static_cast<std::uint32_t>(frame.size()));
      p.op->ProcessStunMessage(b, &cap);
    }
    return cap.out;
  }
};

// Returns 0 when there is no connection, no transport or no address, which the callers then see as
// a peer that is not found.
std::uint16_t LocalPort(CMmDataTransport* c) {
  ICmTransport* t = nullptr;
  CCmInetAddr a;
  if (c == nullptr || c->GetTransport(t) != 0 || t == nullptr || t->GetOption(CM_OPT_TRANSPORT_LOCAL_ADDR, &a) != 0)
    return 0;
  return a.GetPort();
}

class ProxyLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    platform::RunLoop::Current().SetClock(&clock);
    // The run loop and the process clock share one manual clock, so timers and time readings
    // agree.
    platform::SetProcessClock(&clock);
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
  }
  void TearDown() override {
    // The proxy goes first, while the loop, the thread attachment and the connection manager it
    // uses still exist. RunUntilIdle then finishes work left in the queue.
    proxy.reset();
    ResetSocketRedirectsForTesting();
    platform::RunLoop::Current().RunUntilIdle();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::net::ResetTrustForTesting();
    platform::ResetProcessClockForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // Builds the proxy and gives it its STUN credentials, own pair first, which must happen before
  // Connect starts any checks. A second call would replace the proxy.
  CMmDataTransportProxy& Make(std::uint32_t appType, bool multi) {
    proxy = std::make_unique<CMmDataTransportProxy>(CCmConnectionManager::Instance(), &manager, 8, appType, 0);
    proxy->SetInfo(7, 5, multi ? 1 : 0, 7);
    proxy->InitStunBind(tt::kPwd, tt::kUfrag, tt::kPeerPwd, tt::kPeerUfrag);
    return *proxy;
  }
  CmResult Send(char tag) {
    // The leading 0x80 makes the server file the packet as media, and the tag identifies it there.
    const char bytes[] = {static_cast<char>(0x80), tag, 0x11, 0x22};
    CCmMessageBlock b(bytes, 4);
    return proxy->SendMultiMediaData(&b, 0);
  }

  platform::ManualClock clock;
  net_testing::TestPki pki;
  Manager manager;
  std::unique_ptr<CMmDataTransportProxy> proxy;
};

TEST_F(ProxyLoopback, StreamMainBindsFourTlsConnectionsAndSendsGoRoundInBindOrder) {
  MediaServer server(*pki.valid);
  SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", server.tls.port);
  Make(2, true);
  ASSERT_EQ(proxy->Connect(CCmInetAddr("127.0.0.1", 9), CCmInetAddr("127.0.0.1", 443), CCmInetAddr("127.0.0.1", 9), 0,
                           3, 0, "", 0, nullptr),
            0u);
  // The main connection plus three extended ones; each joins the vector once it is bound.
  ASSERT_TRUE(PumpUntil([&] { return proxy->m_vecBindDataTpt.size() == 4; }));
  EXPECT_TRUE(proxy->m_bMultiSend);
  EXPECT_TRUE(proxy->m_bRebuildTimerOn);
  // The main's connect and bind went up; the others' did not.
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"connect 0 0", "stunbind 0"}));
  // Each connection checked and then bound with STUN over its own link.
  EXPECT_GE(server.Answered(), 4);
  for (CMmDataTransport* c : proxy->m_vecBindDataTpt) {
    MediaServer::Peer* p = server.ByClientPort(LocalPort(c));
    ASSERT_NE(p, nullptr);
    // At least two requests on each link: one for the check and one for the bind.
    EXPECT_GE(p->stunRequests, 2);
    EXPECT_EQ(c->status, CMmDataTransport::kBound);
    EXPECT_EQ(c->conntype, 4u);
  }
  // Copied before sending, since the position in this vector is what the expected order is
  // measured against.
  const std::vector<CMmDataTransport*> order = proxy->m_vecBindDataTpt;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Send(static_cast<char>('a' + i)), 0u);
  ASSERT_TRUE(PumpUntil([&] {
    std::size_t n = 0;
    for (auto& [k, p] : server.peers) n += p.media.size();
    return n == 8;
  }));
  // Eight sends over four connections give each one two, four apart: connection 1 receives 'b' and
  // then 'f'.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    MediaServer::Peer* p = server.ByClientPort(LocalPort(order[i]));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->media.size(), 2u);
    EXPECT_EQ(p->media[0][1], 'a' + i);
    EXPECT_EQ(p->media[1][1], 'a' + i + 4);
  }
}

// Multi-send is asked for here as well, but a main connection over UDP must leave it off and the
// extended slots empty.
TEST_F(ProxyLoopback, UdpMainStaysSingle) {
  tt::UdpServer udp(tt::Answer::kAnswer);
  Make(2, true);
  ASSERT_EQ(proxy->Connect(CCmInetAddr("127.0.0.1", udp.port), CCmInetAddr("127.0.0.1", 9), CCmInetAddr("127.0.0.1", 9),
                           0, 1, 0, "", 0, nullptr),
            0u);
  ASSERT_TRUE(PumpUntil([&] { return proxy->m_vecBindDataTpt.size() == 1; }));
  EXPECT_FALSE(proxy->m_bMultiSend);
  for (CMmDataTransport* c : proxy->m_extendDataTp) EXPECT_EQ(c, nullptr);
  unsigned kind = 0;
  EXPECT_TRUE(proxy->GetForceConnType(kind));
  EXPECT_EQ(kind, 1u);
  ASSERT_TRUE(udp.peer);
  // STUN packets have already been counted by now, so the media packet is measured as one more
  // than this.
  const int before = udp.peer->received;
  EXPECT_EQ(Send('z'), 0u);
  ASSERT_TRUE(PumpUntil([&] { return udp.peer->received == before + 1; }));
  // 0x22 is the last byte Send writes, so the newest datagram is the media packet.
  EXPECT_EQ(udp.peer->bytes.back(), 0x22);
}

}  // namespace

/*
 * Runs a session's RTCP connector against a real loopback UDP socket, then against a connector
 * that fails at once. The fixture attaches an event queue to the test thread, and the tests pump
 * it until the network side has caught up. Effects inside the session are read from captured trace
 * lines, while the connector's own state is read through its getters.
 */
#include "mediasession/app/SessionDll/CRTCPConnector.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "mediasession/app/SessionDll/tests/streaming_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

namespace {

using streaming_testing::PumpIdle;
using streaming_testing::PumpUntil;
using streaming_testing::SessionRig;
using streaming_testing::TraceLines;

class StreamingRtcp : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    traces.Install();
    ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), 0);
  }
  void TearDown() override {
    // Work still queued is run before the connection manager is reset and the thread loses its
    // queue.
    PumpIdle();
    CCmConnectionManager::ResetForTesting();
    CmDetachCurrentThread();
    util_reset_for_testing();
  }
  TraceLines traces;
};

// Two digits per byte, high half first, with a space before each byte but the first: 0x64 0x00
// gives "64 00", and no bytes give "".
std::string Hex(const unsigned char* p, std::size_t n) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += d[p[i] >> 4];
    out += d[p[i] & 15];
  }
  return out;
}

TEST_F(StreamingRtcp, UdpConnectsAndTheSessionSendsItsHello) {
  // Non-blocking, because recv runs inside the pump's condition: a blocking call would stall the
  // very thread that has to send the hello.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the kernel picks a free one and getsockname reads it back.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const unsigned short port = ntohs(a.sin_port);

  SessionRig rig;
  CRTCPConnector* c = rig.session->GetRtcpConnector();
  EXPECT_EQ(c->Connect("127.0.0.1", port, CSession::CMRGT_UDP), 0);
  EXPECT_TRUE(traces.Has("CRTCPConnector::Connect(), will connect in UDP"));
  unsigned char got[64] = {};
  ssize_t n = -1;
  ASSERT_TRUE(PumpUntil([&] {
    n = ::recv(fd, got, sizeof got, 0);
    return n > 0;
  }));
  EXPECT_EQ(Hex(got, static_cast<std::size_t>(n)), "64 00 00 00 00 00 00 00 00");
  ICmTransport* t = nullptr;
  EXPECT_EQ(c->GetUDPTransport(t), 0);
  ASSERT_NE(t, nullptr);

  // A datagram back is an RTCP command for the session.
  sockaddr_in from{};
  socklen_t fromLen = sizeof from;
  unsigned char probe[1];
  (void)probe;
  CCmInetAddr local;
  // The connector's local port is not chosen by the test, so it is asked from the transport before
  // a datagram can be sent back.
  ASSERT_EQ(t->GetOption(CM_OPT_TRANSPORT_LOCAL_ADDR, &local), 0u);
  from.sin_family = AF_INET;
  from.sin_port = htons(local.GetPort());
  from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  fromLen = sizeof from;
  const char cmd[] = "cmd!";
  // Four bytes, not sizeof cmd, which is 5 with the terminating zero; the trace must report length
  // 4.
  ASSERT_EQ(::sendto(fd, cmd, 4, 0, reinterpret_cast<sockaddr*>(&from), fromLen), 4);
  EXPECT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnReceiveRTCPCmd(), length = 4"); }));

  // The framework's disconnect reaches the session with its reason.
  c->OnDisconnect(31000003, t);
  EXPECT_TRUE(traces.Has("reason = 31000003"));
  // A non-null start value shows that the getter itself writes the null.
  t = reinterpret_cast<ICmTransport*>(1);
  c->GetUDPTransport(t);
  EXPECT_EQ(t, nullptr);
  ::close(fd);
}

TEST_F(StreamingRtcp, OtherTypesOnlyRecordTheType) {
  SessionRig rig;
  CRTCPConnector* c = rig.session->GetRtcpConnector();
  EXPECT_EQ(c->GetConnectType(), static_cast<std::uint32_t>(CSession::CMRGT_NONE));
  for (unsigned type : {CSession::CMRGT_TCP, CSession::CMRGT_HTTP, CSession::CMRGT_SSL}) {
    SCOPED_TRACE(type);
    // Connect answers 0 for these types too, so success here means that the type was recorded, not
    // that a connection was begun.
    EXPECT_EQ(c->Connect("127.0.0.1", 5004, type), 0);
    EXPECT_EQ(c->GetConnectType(), type);
    EXPECT_FALSE(c->HasConnector());
    ICmTransport* t = reinterpret_cast<ICmTransport*>(1);
    c->GetUDPTransport(t);
    EXPECT_EQ(t, nullptr);
  }
  EXPECT_FALSE(traces.Has("will connect in UDP"));
}

// Refuses at once.
class RefusingConnector : public ICmConnector {
 public:
  // The count starts at 0, so the first holder brings it to 1 and the last release deletes the
  // object.
  std::uint32_t AddReference() override { return ++refs; }
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --refs;
    if (left == 0) delete this;
    return left;
  }
  bool IsConnector() override { return true; }
  void AsycConnect(ICmAcceptorConnectorSink* aSink, const CCmInetAddr&, CCmTimeValue*, CCmInetAddr*) override {
    // The sink is called from inside AsycConnect, so the failure arrives before Connect has
    // returned. That is why the test below needs no pumping.
    aSink->OnConnectIndication(31000001, nullptr, this);
  }
  void CancelConnect(CmResult) override {}
  std::uint32_t refs = 0;
};

TEST_F(StreamingRtcp, AFailedUdpConnectKeepsNothingAndTellsNobody) {
  std::uint32_t askedType = 0;
  CCmConnectionManager::SetConnectorFactoryForTesting([&](std::uint32_t type) -> ICmConnector* {
    askedType = type;
    return new RefusingConnector;
  });
  SessionRig rig;
  CRTCPConnector* c = rig.session->GetRtcpConnector();
  // The result is still 0: the failure shows in the trace and in the dropped connector, not in the
  // return value.
  EXPECT_EQ(c->Connect("127.0.0.1", 5005, CSession::CMRGT_UDP), 0);
  EXPECT_EQ(askedType, 2u);
  EXPECT_FALSE(c->HasConnector());
  ICmTransport* t = reinterpret_cast<ICmTransport*>(1);
  c->GetUDPTransport(t);
  EXPECT_EQ(t, nullptr);
  EXPECT_TRUE(traces.Has("CRTCPConnector::OnConnectIndication(), Failed to connect Addr = 127.0.0.1 Port = 5005"));
  EXPECT_FALSE(traces.Has("CSession::OnConnect()"));
}

}  // namespace

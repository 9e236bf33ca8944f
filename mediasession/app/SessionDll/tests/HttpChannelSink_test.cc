// The HTTP server channel sink: which peers it takes, what it passes to
// the acceptor, and how its channel's end (or another's) is told.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"
#include "mediasession/app/SessionDll/CAudioStreamAcceptor.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/app/SessionDll/tests/streaming_test_support.h"
#include "outside/quorvan/cm_channel_server.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

namespace {

using streaming_testing::BytesSink;
using streaming_testing::PumpIdle;
using streaming_testing::TraceLines;

// An accepted channel that the test drives: its peer, the sink it was
// opened with, and what was done to it.
class FakeServerChannel : public ICmChannelHttpServer {
 public:
  FakeServerChannel(const char* aIp, std::uint16_t aPort) : peer(aIp, aPort) {}
  std::uint32_t AddReference() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t ReleaseReference() override { return static_cast<std::uint32_t>(--refs); }
  CmResult OpenWithSink(ICmTransportSink* aSink) override {
    ++opens;
    if (openResult != 0) return openResult;
    sink = aSink;
    return 0;
  }
  CmResult SendData(CCmMessageBlock&, void*) override { return 0; }
  CmResult GetOption(std::uint32_t aCommand, void* aArg) override {
    if (aCommand != CM_OPT_TRANSPORT_PEER_ADDR || !peerReadable) return 30000001;
    *static_cast<CCmInetAddr*>(aArg) = peer;
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 30000001; }
  CmResult Disconnect(CmResult) override {
    ++disconnects;
    sink = nullptr;
    return 0;
  }
  void Deliver(const std::string& aBytes, ICmTransport* aAs = nullptr) {
    CCmMessageBlock b(aBytes.data(), static_cast<std::uint32_t>(aBytes.size()));
    sink->OnReceive(b, aAs != nullptr ? aAs : this, nullptr);
  }

  CCmInetAddr peer;
  bool peerReadable = true;
  CmResult openResult = 0;  // what OpenWithSink answers
  ICmTransportSink* sink = nullptr;
  int refs = 0, opens = 0, disconnects = 0;
};

class HttpChannelSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    traces.Install();
    platform::RunLoop::Current().SetClock(&clock);
    ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), 0);
    session = new CSession(nullptr);
    proxy = new CABSessionThreadProxy(CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN), session,
                                      &sink);
    session->SetSink(proxy.Get());
    acceptor = session->GetAcceptor();
  }
  void TearDown() override {
    proxy->Destroy();
    proxy = nullptr;
    PumpIdle();
    CmDetachCurrentThread();
    platform::RunLoop::Current().SetClock(nullptr);
    util_reset_for_testing();
  }
  // A sink for the address that has taken the channel.
  CHttpChannelSink* Accepted(FakeServerChannel& aChannel, const char* aAddress) {
    auto* s = new CHttpChannelSink(acceptor, aAddress);
    s->OnServerCreation(&aChannel);
    EXPECT_EQ(aChannel.opens, 1);
    return s;
  }

  platform::ManualClock clock;
  TraceLines traces;
  BytesSink sink;
  CSession* session = nullptr;
  CCmComAutoPtr<CABSessionThreadProxy> proxy;
  CAudioStreamAcceptor* acceptor = nullptr;
};

// Only the streaming server's own address at port 80 is taken; anything
// else is refused with a warning naming the peer, and the sink goes (the
// leak check would see it stay).
TEST_F(HttpChannelSinkTest, OnlyTheServersAddressAtPort80IsTaken) {
  struct Case {
    const char* what;
    const char* expected;  // the address text the sink is made with
    const char* peer;
    std::uint16_t port;
    bool readable;
    bool taken;
    const char* warning;  // after "Reject connecting( Addr ="
  };
  const Case cases[] = {
      {"IPv4, its address at 80", "10.1.2.3", "10.1.2.3", 80, true, true, nullptr},
      {"IPv4, wrong port", "10.1.2.3", "10.1.2.3", 8080, true, false, "10.1.2.3, Port = 8080 )"},
      {"IPv4, port 443", "10.1.2.3", "10.1.2.3", 443, true, false, "10.1.2.3, Port = 443 )"},
      {"IPv4, another address", "10.1.2.3", "10.1.2.4", 80, true, false, "10.1.2.4, Port = 80 )"},
      {"IPv6, its address at 80", "2001:db8::7", "2001:db8::7", 80, true, true, nullptr},
      {"IPv6, wrong port", "2001:db8::7", "2001:db8::7", 8080, true, false, "2001:db8::7, Port = 8080 )"},
      {"IPv6, last byte differs", "2001:db8::7", "2001:db8::8", 80, true, false, "2001:db8::8, Port = 80 )"},
      {"IPv6, first byte differs", "2001:db8::7", "3001:db8::7", 80, true, false, "3001:db8::7, Port = 80 )"},
      {"IPv4 expected, IPv6 peer mapping it", "10.1.2.3", "::ffff:10.1.2.3", 80, true, false,
       "::ffff:10.1.2.3, Port = 80 )"},
      {"IPv6 expected, IPv4 peer", "::ffff:10.1.2.3", "10.1.2.3", 80, true, false, "10.1.2.3, Port = 80 )"},
      // The other family's side of an address is zeros: only the family
      // tells these apart from the expected peer.
      {"IPv4 expected, IPv6 peer ::", "10.1.2.3", "::", 80, true, false, "::, Port = 80 )"},
      {"IPv6 expected, IPv4 peer 0.0.0.0", "2001:db8::7", "0.0.0.0", 80, true, false, "0.0.0.0, Port = 80 )"},
      {"peer address not readable", "10.1.2.3", "10.1.2.3", 80, false, false, ", Port = 0 )"},
      {"a host name names no peer", "wss.example", "0.0.0.0", 80, true, false, "0.0.0.0, Port = 80 )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    traces.Clear();
    FakeServerChannel channel(c.peer, c.port);
    channel.peerReadable = c.readable;
    auto* s = new CHttpChannelSink(acceptor, c.expected);
    s->OnServerCreation(&channel);
    const int warnings = traces.Count("WARNING: CHttpChannelSink::OnServerCreation, Reject connecting( Addr =");
    if (c.taken) {
      EXPECT_EQ(warnings, 0);
      EXPECT_EQ(channel.opens, 1);
      EXPECT_EQ(channel.sink, static_cast<ICmTransportSink*>(s));
      EXPECT_EQ(channel.refs, 1);
      EXPECT_EQ(traces.Count("CSession::OnStartListen()"), 1);
      channel.sink->OnDisconnect(0, &channel);  // the sink goes with it
    } else {
      EXPECT_EQ(warnings, 1);
      EXPECT_TRUE(traces.Has(std::string("CHttpChannelSink::OnServerCreation, Reject connecting( Addr =") +
                             c.warning));
      EXPECT_EQ(channel.opens, 0);
      EXPECT_EQ(channel.sink, nullptr);
      EXPECT_EQ(traces.Count("CSession::OnStartListen()"), 0);
    }
    EXPECT_EQ(channel.refs, 0);
  }
}

// What arrives on its channel reaches the session, each block as it
// came; another transport's or none gives an assertion and passes nothing.
TEST_F(HttpChannelSinkTest, DataOfItsChannelIsPassedOnAsItCame) {
  FakeServerChannel channel("10.1.2.3", 80), other("10.1.2.3", 80);
  Accepted(channel, "10.1.2.3");
  const std::string a("\x80\x60\x00\x01\x00\x00\x03\xe8\x12\x34\x56\x78\xaa", 13), b(700, '\x42');
  channel.Deliver(a);
  channel.Deliver(b);
  EXPECT_EQ(sink.packets, (std::vector<std::string>{a, b}));
  EXPECT_EQ(traces.Count("CHttpChannelSink::OnDataArrival()"), 2);

  traces.Clear();
  channel.Deliver(a, &other);
  EXPECT_TRUE(traces.Has("Assert failed: pTransport == m_pChannel.Get()"));
  CCmMessageBlock none(a.data(), static_cast<std::uint32_t>(a.size()));
  channel.sink->OnReceive(none, nullptr, nullptr);
  EXPECT_EQ(traces.Count("Assert failed: pTransport"), 2);
  EXPECT_EQ(sink.packets.size(), 2u);

  channel.sink->OnSend(&channel, nullptr);
  EXPECT_TRUE(traces.Has("CHttpChannelSink::OnSend()"));
  channel.sink->OnDisconnect(0, &channel);
}

// Another transport's end gives an assertion and changes nothing; its own
// channel's end reaches the acceptor and the session once, with the
// reason, and the sink goes, disconnecting and releasing the channel.
TEST_F(HttpChannelSinkTest, ItsChannelsEndIsToldAnothersIsNot) {
  FakeServerChannel channel("2001:db8::7", 80), other("2001:db8::7", 80);
  Accepted(channel, "2001:db8::7");
  ICmTransportSink* s = channel.sink;
  traces.Clear();
  s->OnDisconnect(5, &other);
  EXPECT_TRUE(traces.Has("CHttpChannelSink::OnStopChannel()"));
  EXPECT_TRUE(traces.Has("Assert failed: pTransport == m_pChannel.Get()"));
  EXPECT_FALSE(traces.Has("CAudioStreamAcceptor::OnRemoteDisconnect()"));
  EXPECT_FALSE(traces.Has("CSession::OnDisconnect()"));
  EXPECT_EQ(channel.refs, 1);
  EXPECT_EQ(channel.disconnects, 0);
  channel.Deliver("still");
  EXPECT_EQ(sink.packets, std::vector<std::string>{"still"});

  traces.Clear();
  s->OnDisconnect(7, &channel);
  EXPECT_EQ(traces.Count("CAudioStreamAcceptor::OnRemoteDisconnect() reason = 7"), 1);
  EXPECT_EQ(traces.Count("CSession::OnDisconnect(),conf id = 0,reason = 7"), 1);
  EXPECT_FALSE(traces.Has("Assert failed"));
  EXPECT_EQ(channel.refs, 0);
  EXPECT_EQ(channel.disconnects, 1);
  EXPECT_EQ(channel.sink, nullptr);
}

// The expected peer's channel that cannot be opened with the sink: the
// failure is logged with its result, the acceptor and the session hear
// nothing, and the sink goes, letting the channel go (the leak check
// would see the sink stay).
TEST_F(HttpChannelSinkTest, AChannelThatCannotBeOpenedIsLetGoAndLogged) {
  FakeServerChannel channel("10.1.2.3", 80);
  channel.openResult = 30000002;
  auto* s = new CHttpChannelSink(acceptor, "10.1.2.3");
  s->OnServerCreation(&channel);
  EXPECT_EQ(channel.opens, 1);
  EXPECT_EQ(traces.Count("CHttpChannelSink::OnServerCreation, OpenWithSink() Failed cmResult = 30000002"), 1);
  EXPECT_FALSE(traces.Has("Reject connecting"));
  EXPECT_EQ(traces.Count("CSession::OnStartListen()"), 0);
  EXPECT_EQ(channel.sink, nullptr);
  EXPECT_EQ(channel.disconnects, 1);
  EXPECT_EQ(channel.refs, 0);
  EXPECT_TRUE(sink.Calls().empty()) << sink.Summary();
}

// A sink that was never given a channel refuses every end and block as
// another transport's.
TEST_F(HttpChannelSinkTest, BeforeAChannelNothingIsItsOwn) {
  FakeServerChannel channel("10.1.2.3", 80);
  auto* s = new CHttpChannelSink(acceptor, "10.1.2.3");
  CCmMessageBlock b("x", 1);
  s->OnReceive(b, &channel, nullptr);
  s->OnDisconnect(3, &channel);
  EXPECT_EQ(traces.Count("Assert failed: pTransport == m_pChannel.Get()"), 2);
  EXPECT_TRUE(sink.packets.empty());
  EXPECT_FALSE(traces.Has("CAudioStreamAcceptor::OnRemoteDisconnect()"));
  s->OnServerCreation(&channel);
  ASSERT_EQ(channel.opens, 1);
  channel.sink->OnDisconnect(0, &channel);
  EXPECT_EQ(channel.refs, 0);
}

}  // namespace

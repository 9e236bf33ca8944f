#include "mediasession/app/SessionDll/CWSSConnector.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <deque>
#include <cstring>
#include <string>

#include "mediasession/app/SessionDll/CRTSPClient.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/app/SessionDll/tests/streaming_test_support.h"
#include "outside/quorvan/cm_channel_manager.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/loopback_listener.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

using streaming_testing::PumpIdle;
using streaming_testing::PumpUntil;
using streaming_testing::SessionRig;
using streaming_testing::TraceLines;

class StreamingWss : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    traces.Install();
    ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), 0);
  }
  void TearDown() override {
    PumpIdle();
    CCmConnectionManager::ResetForTesting();
    CmDetachCurrentThread();
    util_reset_for_testing();
  }
  TraceLines traces;
};

// A loopback listener; Close makes its port refuse.
struct Listener {
  Listener() { fd = qvx_testing::ListenOnLoopback(&port, 0, 4); }
  ~Listener() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd = -1;
  unsigned short port = 0;
};

// Ends and releases a connector on every way out of a test, before the
// session it reports to goes.
struct HeldConnector {
  ~HeldConnector() {
    c->Disconnect();
    c->ReleaseReference();
  }
  CWSSConnector* c;
};

CWSSConnector* NewConnector(CSession* aSession) {
  auto* c = new CWSSConnector(aSession, CCmChannelManager::Instance(), CCmConnectionManager::Instance());
  c->AddReference();
  return c;
}

bool StandardBase64(const std::string& aText) {
  for (char ch : aText)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '+' && ch != '/') return false;
  return true;
}

TEST_F(StreamingWss, TunnelIdsAre36StandardBase64CharactersAndDiffer) {
  SessionRig rig;
  CWSSConnector* c = NewConnector(rig.session);
  const std::string first = c->GetTunnelId();
  ASSERT_EQ(c->RenewUUID(), 0);
  const std::string second = c->GetTunnelId();
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(second.size(), 36u);
  EXPECT_TRUE(StandardBase64(first)) << first;
  EXPECT_TRUE(StandardBase64(second)) << second;
  EXPECT_NE(first, second);
  c->ReleaseReference();
}

TEST_F(StreamingWss, TcpConnectsToTheNamedPortAndCarriesBytesUnchanged) {
  SessionRig rig;
  Listener server;
  CWSSConnector* c = NewConnector(rig.session);
  ICmTransport* untouched = reinterpret_cast<ICmTransport*>(0x1);
  ICmTransport* out = untouched;
  c->GetTransport(out);
  EXPECT_EQ(out, untouched);  // no type yet: left as it was
  ASSERT_EQ(c->Connect("127.0.0.1", server.port), 0);
  EXPECT_TRUE(traces.Has("CWSSConnector::Connect(), will connect in TCP,127.0.0.1:" + std::to_string(server.port)));
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnConnect(),conf id = 0,result = 0"); }));
  std::uint32_t type = 0;
  c->GetConnectorType(type);
  EXPECT_EQ(type, static_cast<std::uint32_t>(CSession::CMRGT_TCP));
  ASSERT_NE(c->GetTransport(), nullptr);

  const int peer = ::accept(server.fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  unsigned char request[] = "OPTIONS rtsp://127.0.0.1/a RTSP/1.0\r\nCSeq: 1\r\n\r\n";
  const unsigned length = sizeof request - 1;
  ASSERT_EQ(c->SendData(request, length), 0);
  std::string got;
  char buf[256];
  while (got.size() < length) {
    const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, std::string(reinterpret_cast<char*>(request), length));
  EXPECT_EQ(c->SendData(nullptr, length), 10008);
  ::close(peer);
  c->Disconnect();
  c->ReleaseReference();
}

TEST_F(StreamingWss, ARefusedTcpConnectMovesToPort80ThenTo443ThenFails) {
  SessionRig rig;
  Listener closed;
  const unsigned short port = closed.port;
  closed.Close();
  CWSSConnector* c = NewConnector(rig.session);
  ASSERT_EQ(c->Connect("127.0.0.1", port), 0);
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnConnect(),conf id = 0,result = 10001"); }));
  const auto lines = traces.Lines();
  auto at = [&](const std::string& part) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return static_cast<long>(i);
    return -1L;
  };
  const long tcp = at("will connect in TCP,127.0.0.1:" + std::to_string(port));
  const long http = at("will connect in HTTP ( 80 )");
  const long ssl = at("will connect in SSL");
  ASSERT_GE(tcp, 0);
  ASSERT_GT(http, tcp);
  ASSERT_GT(ssl, http);
  // One failure only, after the last rung.
  EXPECT_EQ(traces.Count("CSession::OnConnect(),conf id = 0,result = 10001"), 1);
  EXPECT_FALSE(traces.Has("result = 0 "));
  c->ReleaseReference();
}

TEST_F(StreamingWss, AfterSwitchingToSslTheNextConnectGoesStraightToTheTlsRung) {
  SessionRig rig;
  CWSSConnector* c = NewConnector(rig.session);
  c->SwitchConnectionTypeSSL();
  std::uint32_t type = 0;
  c->GetConnectorType(type);
  EXPECT_EQ(type, static_cast<std::uint32_t>(CSession::CMRGT_SSL));
  ASSERT_EQ(c->Connect("127.0.0.1", 554), 0);
  EXPECT_TRUE(traces.Has("will connect in SSL"));
  EXPECT_FALSE(traces.Has("will connect in TCP"));
  EXPECT_FALSE(traces.Has("will connect in HTTP"));
  c->Disconnect();
  c->ReleaseReference();
}

TEST_F(StreamingWss, ARebuildBeforeTheTunnelIsConfirmedIsRefused) {
  SessionRig rig;
  CWSSConnector* c = NewConnector(rig.session);
  EXPECT_EQ(c->Rebuild(), 10001);
  EXPECT_TRUE(traces.Has("CWSSConnector::Rebuild, Not Supported, PostHeader: 0, GetHeader: 0, GetChannel: "));
  EXPECT_EQ(c->Connect(nullptr, 554), 10008);
  char text[] = "ab$cd";
  EXPECT_EQ(CWSSConnector::RtspStrChr(text, 5, '$'), text + 2);
  EXPECT_EQ(CWSSConnector::RtspStrChr(text, 2, '$'), nullptr);
  c->ReleaseReference();
}

// A loopback server for both tunnel halves: it keeps what each connection
// sent and answers a GET once its head is whole.
class TunnelServer {
 public:
  TunnelServer() {
    m_fd = qvx_testing::ListenOnLoopback(&port, SOCK_NONBLOCK);
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) { Accept(); });
  }
  ~TunnelServer() {
    for (auto& c : m_conns) {
      if (c.src != 0) platform::RunLoop::Current().RemoveFdSource(c.src);
      ::close(c.fd);
    }
    platform::RunLoop::Current().RemoveFdSource(m_src);
    ::close(m_fd);
  }
  std::string Read(const char* aStart) const {
    for (const auto& c : m_conns)
      if (c.read.rfind(aStart, 0) == 0) return c.read;
    return std::string();
  }
  // Sends bytes on every GET connection, or on the nth one (from 0).
  void SendOnGet(const std::string& aBytes, int aNth = -1) {
    int n = 0;
    for (const auto& c : m_conns)
      if (c.read.rfind("GET ", 0) == 0 && (aNth < 0 || n++ == aNth))
        (void)::send(c.fd, aBytes.data(), aBytes.size(), MSG_NOSIGNAL);
  }
  const std::string* NthGet(int aNth) const {
    int n = 0;
    for (const auto& c : m_conns)
      if (c.read.rfind("GET ", 0) == 0 && n++ == aNth) return &c.read;
    return nullptr;
  }
  std::string ReadGet(int aNth) const { return NthGet(aNth) != nullptr ? *NthGet(aNth) : std::string(); }
  // The client closed the nth GET connection.
  bool GetClosed(int aNth) const {
    int n = 0;
    for (const auto& c : m_conns)
      if (c.read.rfind("GET ", 0) == 0 && n++ == aNth) return c.closed;
    return false;
  }
  unsigned short port = 0;

 private:
  struct Conn {
    int fd;
    platform::RunLoop::SourceId src;
    std::string read;
    bool closed = false;
  };
  void Accept() {
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
    if (fd < 0) return;
    m_conns.push_back({fd, 0, std::string()});
    const std::size_t i = m_conns.size() - 1;
    m_conns[i].src = platform::RunLoop::Current().AddFdSource(fd, platform::RunLoop::kReadable, [this, i](int) {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(m_conns[i].fd, buf, sizeof buf)) > 0) m_conns[i].read.append(buf, static_cast<std::size_t>(n));
      if (n == 0 && !m_conns[i].closed) {
        m_conns[i].closed = true;
        platform::RunLoop::Current().RemoveFdSource(m_conns[i].src);
        m_conns[i].src = 0;
      }
    });
  }
  int m_fd;
  platform::RunLoop::SourceId m_src;
  std::deque<Conn> m_conns;
};

class StreamingWssTunnel : public StreamingWss {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock);
    StreamingWss::SetUp();
  }
  void TearDown() override {
    StreamingWss::TearDown();
    platform::RunLoop::Current().SetClock(nullptr);
  }
  // Opens the tunnel to the server and waits for the GET's head.
  void Open(CWSSConnector* aConnector, TunnelServer& aServer) {
    ASSERT_EQ(aConnector->HTTPConnect("127.0.0.1", aServer.port), 0);
    ASSERT_TRUE(PumpUntil([&] { return !aServer.Read("POST ").empty(); }));
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(600));
    ASSERT_TRUE(PumpUntil([&] { return aServer.Read("GET ").find("\r\n\r\n") != std::string::npos; }));
  }
  platform::ManualClock clock;
};

TEST_F(StreamingWssTunnel, ThePostCarriesTheIdLineAndTheGetNamesTheIdThenAThirdByteOfZeroConfirms) {
  SessionRig rig;
  TunnelServer server;
  CWSSConnector* c = NewConnector(rig.session);
  const std::string id = c->GetTunnelId();
  const std::string host = "127.0.0.1:" + std::to_string(server.port);
  Open(c, server);
  const std::string post = server.Read("POST ");
  EXPECT_EQ(post,
            "POST /SmpDsBhgRl HTTP/1.1\r\nHost: " + host +
                "\r\nPragma: no-cache\r\nExpires: Mon, 18 May 1974 00:00:00 GMT\r\n"
                "Accept: application/x-rtsp-tunnelled, */*\r\nContent-type: application/x-pncmd\r\n"
                "Content-length: 6720000\r\n\r\n" + id + "\r\n");
  EXPECT_EQ(server.Read("GET "),
            "GET /SmpDsBhgRl" + id + " HTTP/1.1\r\nHost: " + host +
                "\r\nExpires: Mon, 18 May 1974 00:00:00 GMT\r\nPragma: no-cache\r\n"
                "Accept: application/x-rtsp-tunnelled, */*\r\nConnection: close\r\n\r\n");
  // The first message comes a byte at a time; its third byte answers.
  server.SendOnGet("HTTP/1.1 200 OK\r\n\r\n");
  for (const char b : std::string("\x01\x02\x00\x07", 4)) {
    server.SendOnGet(std::string(1, b));
    PumpIdle();
  }
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnConnect(),conf id = 0,result = 0"); }));
  std::uint32_t type = 0;
  c->GetConnectorType(type);
  EXPECT_EQ(type, static_cast<std::uint32_t>(CSession::CMRGT_HTTP));
  // Requests continue the POST body as they are.
  unsigned char request[] = "T1BUSU9OUw==";
  ASSERT_EQ(c->SendData(request, 13), 0);
  ASSERT_TRUE(PumpUntil([&] { return server.Read("POST ").size() == post.size() + 13; }));
  EXPECT_EQ(server.Read("POST ").substr(post.size()), std::string("T1BUSU9OUw==\0", 13));
  c->Disconnect();
  c->ReleaseReference();
}

TEST_F(StreamingWssTunnel, AGetAnsweredWithAnotherStatusReachesTheSession) {
  SessionRig rig;
  TunnelServer server;
  CWSSConnector* c = NewConnector(rig.session);
  Open(c, server);
  server.SendOnGet("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc");
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnReceiveWSSResponseStatus,response status = 404"); }));
  EXPECT_FALSE(traces.Has("CSession::OnConnect(),conf id = 0,result = 0"));
  c->Disconnect();
  c->ReleaseReference();
}


TEST_F(StreamingWssTunnel, AThirdByteOfOneOnTheHttpRungClosesBothHalvesAndTakesTheTlsRung) {
  SessionRig rig;
  TunnelServer server;
  CWSSConnector* c = NewConnector(rig.session);
  c->SwitchConnectType();  // TCP tried
  c->SwitchConnectType();  // HTTP tried: the tunnel below is the HTTP rung
  Open(c, server);
  traces.Clear();
  server.SendOnGet(std::string("HTTP/1.1 200 OK\r\n\r\n\x05\x06\x01\x00", 23));
  // Nothing listens on 443 here, so the TLS rung fails and that is the end.
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnConnect(),conf id = 0,result = 10001"); }));
  EXPECT_TRUE(traces.Has("CWSSConnector::OnReceive(), Recv msg from server, msg != 200"));
  EXPECT_TRUE(traces.Has("CWSSConnector::Connect(), host = 127.0.0.1, port = 443"));
  EXPECT_TRUE(traces.Has("CWSSConnector::Connect(), will connect in SSL"));
  EXPECT_FALSE(traces.Has("will connect in TCP"));
  EXPECT_FALSE(traces.Has("result = 0 "));
  EXPECT_EQ(traces.Count("CSession::OnConnect(),conf id = 0,result = 10001"), 1);
  c->ReleaseReference();
}


TEST_F(StreamingWssTunnel, ThroughTheGatewayBothHalvesCarryTheRedirectionHeaders) {
  for (unsigned long long conf : {1000000ULL, 999999ULL}) {
    SCOPED_TRACE(conf);
    SessionRig rig;
    unsigned char ticket[] = "AB+/cd==";
    ASSERT_EQ(rig.session->Initialize(ticket, 8, nullptr, 0, 0, 0, conf, false, nullptr, 0, 0), 0);
    char gateway[] = "https://10.7.7.7:8443";
    ASSERT_EQ(rig.session->SetOpt(SS_OPT_SSL_GATEWAY, gateway), 0);
    rig.session->GetWssConnector()->SetConnectResultForTesting(0);  // the session's own road stays still
    const std::string answer = "rtsp://10.1.2.3:554/x&SSLGateway=10.9.9.9&SPA=1";
    CCmMessageBlock block(answer.data(), static_cast<std::uint32_t>(answer.size()));
    rig.session->OnReceiveFromSSM(200, &block);
    ASSERT_TRUE(rig.session->IsSpa());
    TunnelServer server;
    CWSSConnector* c = NewConnector(rig.session);
    Open(c, server);
    const std::string spa = std::string("TND-Redirection-Address: http://10.1.2.3:554\r\n") +
                            "TND-Redirection-Option: 0\r\n" + "TND-Location-ID: " +
                            (conf > 999999 ? "0" : "") + "\r\n";
    EXPECT_NE(server.Read("POST ").find("Content-length: 6720000\r\n" + spa + "\r\n"), std::string::npos)
        << server.Read("POST ");
    EXPECT_NE(server.Read("GET ").find("Accept: application/x-rtsp-tunnelled, */*\r\n" + spa), std::string::npos)
        << server.Read("GET ");
    // A rebuild repeats the GET with the same gateway headers.
    server.SendOnGet(std::string("HTTP/1.1 200 OK\r\n\r\n\x01\x02\x00\x07", 23));
    const std::string confirmed = "CSession::OnConnect(),conf id = " + std::to_string(conf) + ",result = 0";
    ASSERT_TRUE(PumpUntil([&] { return traces.Has(confirmed); }));
    ASSERT_EQ(c->Rebuild(), 0);
    ASSERT_TRUE(PumpUntil([&] { return server.ReadGet(1).find("\r\n\r\n") != std::string::npos; }));
    EXPECT_EQ(server.ReadGet(1), server.ReadGet(0));
    c->Disconnect();
    c->ReleaseReference();
  }
}

// A confirmed tunnel asked to rebuild opens a second GET with the same
// request, and only a first message of four bytes or more whose third byte
// is 0 replaces the GET half; anything else, or no answer within 3 s,
// closes the new GET and leaves the old one carrying the server's bytes.
TEST_F(StreamingWssTunnel, ARebuildReplacesTheGetHalfOnlyWhenTheServerAccepts) {
  const std::string ok = "HTTP/1.1 200 OK\r\n\r\n";
  struct Case {
    const char* name;
    std::string answer;  // empty: none
    bool replaced;
  };
  const Case cases[] = {
      {"four bytes, third 0", ok + std::string("\x05\x06\x00\x07", 4), true},
      {"three bytes, third 0", ok + std::string("\x05\x06\x00", 3), false},
      {"four bytes, third 1", ok + std::string("\x05\x06\x01\x00", 4), false},
      {"status 503", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\n\r\nbusy", false},
      {"no answer", "", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    traces.Clear();
    SessionRig rig;
    const unsigned char ticket[] = "AB+/cd==";
    ASSERT_EQ(rig.session->GetRTSPClient()->InitRTSPClientMsg("127.0.0.1:554", ticket, 8), 0u);
    TunnelServer server;
    CWSSConnector* c = NewConnector(rig.session);
    HeldConnector held{c};
    Open(c, server);
    server.SendOnGet(ok + std::string("\x01\x02\x00\x07", 4));
    ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnConnect(),conf id = 0,result = 0"); }));

    ASSERT_EQ(c->Rebuild(), 0);
    EXPECT_TRUE(c->IsRebuilding());
    ASSERT_TRUE(PumpUntil([&] { return server.ReadGet(1).find("\r\n\r\n") != std::string::npos; }));
    EXPECT_EQ(server.ReadGet(1), server.ReadGet(0));  // the same URL, id and headers
    // One rebuild at a time; the running one goes on.
    EXPECT_EQ(c->Rebuild(), 10001);
    EXPECT_TRUE(traces.Has("CWSSConnector::Rebuild, One Rebuild Processing, "));

    if (k.answer.empty())
      platform::RunLoop::Current().RunFor(std::chrono::milliseconds(3100));
    else
      server.SendOnGet(k.answer, 1);
    ASSERT_TRUE(PumpUntil([&] { return !c->IsRebuilding(); }));
    PumpIdle();
    EXPECT_EQ(traces.Count("CDataChannelRebuild::~CDataChannelRebuild"), 1);
    EXPECT_FALSE(traces.Has("m_pRebuildEngine"));
    EXPECT_EQ(server.GetClosed(0), k.replaced);
    EXPECT_EQ(server.GetClosed(1), !k.replaced);
    EXPECT_FALSE(traces.Has("CSession::OnConnect(),conf id = 0,result = 10001"));

    // The server's bytes now come on the GET that stayed, and reach the
    // session (a partial answer waits in its RTSP client).
    server.SendOnGet("RTSP/1.0 200 OK\r\n", k.replaced ? 1 : 0);
    ASSERT_TRUE(PumpUntil([&] { return rig.session->GetRTSPClient()->GetBufferedLength() != 0; }));
    // And the rebuild may run again.
    if (!k.replaced) {
      EXPECT_EQ(c->Rebuild(), 0);
    }
    c->Disconnect();
    EXPECT_FALSE(c->IsRebuilding());
  }
}

// The TLS rung is the same tunnel over TLS to port 443, checked against the
// test CA: there a third byte of 0 confirms as an SSL connection, and a 1
// ends the ladder with 10001.
TEST_F(StreamingWssTunnel, ARefusalOnTheHttpRungMovesToTlsOn443WhereTheThirdByteDecidesForTheLastTime) {
  net_testing::TestPki pki;
  platform::net::ResetTrustForTesting();
  platform::net::SetExtraTrustAnchorFile(pki.caFile);
  for (const char answer : {'\x00', '\x01'}) {
    SCOPED_TRACE(static_cast<int>(answer));
    traces.Clear();
    net_testing::TlsServer tls(*pki.valid);
    SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", tls.port);
    SessionRig rig;
    TunnelServer http;
    CWSSConnector* c = NewConnector(rig.session);
    HeldConnector held{c};
    c->SwitchConnectType();  // TCP tried
    c->SwitchConnectType();  // HTTP tried: the tunnel below is the HTTP rung
    Open(c, http);
    const std::string id = c->GetTunnelId();
    http.SendOnGet(std::string("HTTP/1.1 200 OK\r\n\r\n\x05\x06\x01\x00", 23));

    ASSERT_TRUE(PumpUntil([&] { return !tls.read().empty(); }));
    EXPECT_EQ(tls.read().rfind("POST /SmpDsBhgRl HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0), 0u) << tls.read();
    EXPECT_NE(tls.read().find("\r\n\r\n" + id + "\r\n"), std::string::npos);
    // Both halves up again (two on each rung), then the GET's 0.5 s.
    ASSERT_TRUE(PumpUntil([&] { return traces.Count("CWSSConnector::OnConnect(),result = 0,") == 4; }));
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(600));
    ASSERT_TRUE(PumpUntil([&] {
      return tls.conns.size() == 2 && tls.conns[1]->read.find("\r\n\r\n") != std::string::npos;
    }));
    EXPECT_EQ(tls.conns[1]->read.rfind("GET /SmpDsBhgRl" + id + " HTTP/1.1\r\nHost: 127.0.0.1\r\n", 0), 0u);
    tls.Send(std::string("HTTP/1.1 200 OK\r\n\r\n\x05\x06", 21) + answer + "\x07");
    const std::string result = answer == 0 ? "0" : "10001";
    ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnConnect(),conf id = 0,result = " + result); }));
    EXPECT_EQ(traces.Count("CSession::OnConnect(),conf id = 0,result = "), 1);
    if (answer == 0) {
      std::uint32_t type = 0;
      c->GetConnectorType(type);
      EXPECT_EQ(type, static_cast<std::uint32_t>(CSession::CMRGT_SSL));
      unsigned char request[] = "T1BUSU9OUw==";
      const std::size_t before = tls.read().size();
      ASSERT_EQ(c->SendData(request, 13), 0);
      ASSERT_TRUE(PumpUntil([&] { return tls.read().size() == before + 13; }));
      EXPECT_EQ(tls.read().substr(before), std::string("T1BUSU9OUw==\0", 13));
    } else {
      EXPECT_EQ(c->GetTransport(), nullptr);  // both halves gone
    }
    ResetSocketRedirectsForTesting();
  }
  platform::net::ResetTrustForTesting();
}

}  // namespace

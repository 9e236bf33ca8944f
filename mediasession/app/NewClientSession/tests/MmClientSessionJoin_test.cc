// The join of a client session against loopback servers (a controller over
// HTTPS or plain HTTP and a TLS media server, test CA), the join-argument
// checks, and the manager's routing of server PDUs to its sessions.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCommandTransport.h"
#include "mediasession/app/NewClientSession/MmMccTransport.h"
#include "mediasession/app/NewClientSession/tests/http_test_server.h"
#include "mediasession/app/NewClientSession/tests/session_test_support.h"
#include "mediasession/app/NewClientSession/tests/transport_test_support.h"
#include "outside/quorvan/cm_channel_manager.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

using _NEWCS_::CMmClientSession;
using _NEWCS_::CMmClientSessionManager;
using _NEWCS_::CMmCommandTransport;
using _NEWCS_::CMmMccTransport;
using _NEWCS_::CMmSessionTransport;
using qvx_testing::Hex;
using session_testing::Capture;
using session_testing::Sink;
using transport_testing::PumpUntil;

// The layout strings used with this hold hex digits, bars that part the fields, and quoted text
// that stands for its own characters, so the expected bytes can be laid out field by field.
std::string Bytes(const std::string& hex) { return qvx_testing::HexString(hex); }

// The length of 8 leaves out the literal's closing zero. The array is not const because it is
// handed to JoinSession as it is.
unsigned char kTicket[] = "AbC+/9==";
constexpr unsigned int kTicketLen = 8;
unsigned char kRandom[] = "0123456789abcdef";

// The fixture under every suite here. Much of what it touches is process-wide (run loop, trust
// store, HTTP and proxy state, socket redirects, both transport classes), so SetUp starts from a
// clean slate and TearDown resets each piece for the next case. Derived fixtures must call this
// SetUp first and this TearDown last.
class Join : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    // Timers run on this hand-driven clock, so waits such as 120 seconds pass with one Advance.
    // The loop gets a pointer to a member of the fixture, which is why TearDown resets the loop
    // while the member still exists.
    platform::RunLoop::Current().SetClock(&clock);
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    // By the usual convention for this variable, a star exempts every host from a proxy, so a
    // proxy set in the environment can't come between the client and the loopback servers.
    setenv("no_proxy", "*", 1);
    // Many checks read the trace, as some outcomes show nowhere else. Each captured line lands in
    // lines, where Count searches it.
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    // Walks a copy of the list, so that RemoveSession may change m_Sessions without breaking the
    // iteration.
    for (CMmClientSession* s : std::vector<CMmClientSession*>(manager.m_Sessions.begin(), manager.m_Sessions.end()))
      manager.RemoveSession(s);
    manager.m_TptManager.ClearTptPairs();
    ResetSocketRedirectsForTesting();
    // Runs whatever the removals left queued while the transport and network state it may refer to
    // still stands; the resets come after.
    platform::RunLoop::Current().RunUntilIdle();
    CMmMccTransport::ResetForTesting();
    CMmCommandTransport::ResetForTesting();
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // Sessions take their join tags in the order they are added: the first gets 1, the second 2, and
  // the expected bytes rely on this. The manager hands the session back as the interface type; the
  // cast opens the concrete class, whose state the tests read and set directly. TearDown removes
  // the session, so callers must not delete it.
  CMmClientSession* Add(unsigned char type, Sink* sink) {
    IMmClientSession* s = nullptr;
    manager.AddSession(type, sink, s);
    return static_cast<CMmClientSession*>(s);
  }
  // The default conference id, 1234567, lies above the 1000000 limit that
  // ConferenceIdLimitsPickTheGateway checks, so it counts as a long one. Port 80 is what the
  // caller asks for; a controller over HTTPS is reached on the port given to
  // SetHttpsPortForTesting.
  static int JoinOf(CMmClientSession* s, const char* addr, unsigned char enc = 0, unsigned long long conf = 1234567) {
    return s->JoinSession(const_cast<char*>(addr), 80, enc, kTicket, kTicketLen, nullptr, 0, kRandom, 16, 77, 5,
                          conf);
  }
  // Counts lines, not hits: a line that holds the text twice adds one.
  int Count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }

  platform::ManualClock clock;
  net_testing::TestPki pki;
  CMmClientSessionManager manager;
  std::vector<std::string> lines;
};

// Sends on the server's connection that carried the client's bytes.
void SendOnUsed(net_testing::TlsServer& server, const std::string& bytes) {
  // A connection that was opened but carried nothing is passed over, as is one without a TLS
  // object. With one used connection the bytes go out exactly once.
  for (auto& c : server.conns)
    if (!c->read.empty() && c->ssl != nullptr) SSL_write(c->ssl, bytes.data(), static_cast<int>(bytes.size()));
}

// Leaves out connections on which the server has read nothing, so an opened but idle one doesn't
// count as use.
int UsedConnections(const net_testing::TlsServer& server) {
  int n = 0;
  for (const auto& c : server.conns) n += c->read.empty() ? 0 : 1;
  return n;
}

// The length header is worked out from the body, so a one-character body gives "Content-Length: 1"
// and the client can tell where the answer ends.
std::string HttpAnswer(long status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The standard join request of a type-8 session with join tag 1 and
// encryption type 2: versions and features (bit 4 for encrypted audio), an
// empty reserved record, no breakout, then the join fields with the ticket
// and the user information.
const char kJoinRequest8[] =
    "ce | 03040200 001f0001 00000004 | 00000000 00000000 0000 0000 | 00 00 | 02 08 0007 | 0008 \"AbC+/9==\" | "
    "00000001 | 00000001 0003 \"usr\"";

// Follows one join from end to end: ticket query to the controller, media server address from its
// answer, join request, join response, key delivery. A second session then joins over the same
// connection.
TEST_F(Join, LoopbackRoadForAudioThenASecondSessionOnTheSharedTransport) {
  net_testing::TlsServer mcs(*pki.valid);
  net_testing::TlsServer controller(*pki.valid);
  const std::string body = "http://127.0.0.1:" + std::to_string(mcs.port) + "/x?sequenceid=7";
  controller.reply = [&](const std::string& got) {
    // The callback sees what has arrived so far. An empty string means no answer yet, so the
    // controller waits for the blank line that ends the request headers.
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    return HttpAnswer(200, body);
  };
  // The servers listen on ports chosen at run time, so both the HTTPS port of the controller and
  // port 443 of the media server have to be pointed at them before the join starts.
  CMmMccTransport::SetHttpsPortForTesting(controller.port);
  // Encryption type 2 asks for TLS on 443 only.
  SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", mcs.port);
  Sink sink;
  CMmClientSession* audio = Add(8, &sink);
  ASSERT_EQ(JoinOf(audio, "localhost", 2), 0);
  // JoinSession only starts the work. Status 1 holds until the controller has answered, and the
  // rest happens while the loop is pumped.
  EXPECT_EQ(audio->sess_status, 1u);
  // Waits for the full length of the request, since the bytes may come in pieces and the exact
  // comparison below needs them all.
  ASSERT_TRUE(PumpUntil([&] { return mcs.read().size() >= Hex(kJoinRequest8).size(); }, 20000));
  // The ticket query, with the required version for a long conference id.
  EXPECT_EQ(controller.read().find("GET /tndma.smi?ticket=AbC+/9==&mcsip=&version=50594304 HTTP/1.1\r\n"), 0u);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"55000", "55001", "GetUserInfo", "55003"}));
  // The version field 03040200 is the same number that the ticket query carries in decimal:
  // 0x03040200 is 50594304.
  EXPECT_EQ(mcs.read(), Bytes(kJoinRequest8));
  // Status 4 means that the join request is out and its response is awaited.
  EXPECT_EQ(audio->sess_status, 4u);
  // Address and port come from the URL in the controller's answer, not from the arguments of the
  // join.
  EXPECT_EQ(audio->m_pszMCSAddr, "127.0.0.1");
  EXPECT_EQ(audio->m_wMCSPort, mcs.port);

  // The join response with the session's tag; then the server's key.
  SendOnUsed(mcs, Bytes("0c | 00000000 | 00000063 | 00000042 | 00 | 000004d2 | 1f90 | 00000001 | 03090000"));
  // Result 0, session id 0x63 and user id 0x42 arrive at the sink as 0, 99 and 66. In the same
  // response 0x4d2 is conference id 1234 and 0x1f90 is UDP port 8080; the id kept in
  // m_qwSessConfId is the server's, not the 1234567 that was asked for.
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("OnSessionJoin 0 0 99 66"); }, 20000));
  EXPECT_EQ(audio->m_dwServerVersion, 0x03090000u);
  EXPECT_EQ(audio->m_wUdpPort, 8080);
  EXPECT_EQ(audio->m_qwSessConfId, 1234u);
  // Joining with encryption type 2 doesn't yet give an encryptor. It is made once the server has
  // sent its key, so code that sends media must expect null here.
  EXPECT_EQ(audio->GetEncryptor(), nullptr);
  // The field 0002 after the session id and the value 1 is the type that the sink hears in
  // "OnMcsEncryptInfo 2". Two values of 0x10, that is 16, bytes follow it.
  SendOnUsed(mcs, Bytes("51 | 00000063 | 00000001 | 0002 | 00000002 | 0010 \"fedcba9876543210\" | 00000003 | "
                 "0010 \"ivivivivivivivív\""));
  // Compares only the start of the call, as the rest of it carries further text. The list can't be
  // empty here, since the join has already filled it.
  ASSERT_TRUE(PumpUntil([&] { return sink.calls.back().rfind("OnMcsEncryptInfo 2", 0) == 0; }, 20000));
  ASSERT_NE(audio->GetEncryptor(), nullptr);
  // Only the first 16 of the 32 bytes are passed as the packet. The call is checked for success
  // alone, not for what the output holds.
  unsigned char packet[32] = {0x80, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  unsigned char* out = nullptr;
  std::uint32_t outLen = 0;
  EXPECT_EQ(audio->GetEncryptor()->MultiMediaDataEncrypt(packet, 16, out, outLen, 12), 0);
  // Secrets stay out of the trace.
  EXPECT_EQ(Count("AbC+/9=="), 0);
  EXPECT_EQ(Count("0123456789abcdef"), 0);
  EXPECT_EQ(Count("fedcba9876543210"), 0);

  // A video session for the same server finds the transport connected.
  Sink video;
  CMmClientSession* v = Add(4, &video);
  // Read before the second join starts, so that everything the server receives from here on
  // belongs to the video session.
  const std::size_t before = mcs.read().size();
  ASSERT_EQ(JoinOf(v, "localhost"), 0);
  ASSERT_TRUE(PumpUntil([&] { return video.Has("55003"); }, 20000));
  // Compared with the audio join, 55002 now appears between 55001 and GetUserInfo.
  EXPECT_EQ(video.calls, (std::vector<std::string>{"55000", "55001", "55002", "GetUserInfo", "55003"}));
  // The transport was opened for a join with encryption type 2, yet the video join with type 0
  // shares it.
  EXPECT_EQ(v->m_pCmdTransport, audio->m_pCmdTransport);
  ASSERT_TRUE(PumpUntil([&] { return mcs.read().size() > before; }, 20000));
  const std::string second = mcs.read().substr(before);
  // Guards the fixed offsets used below: without 42 bytes, index 28 or a cut starting at 41 could
  // lie outside the string.
  ASSERT_GE(second.size(), 42u);
  // 206 is 0xce, the type byte of a join request.
  EXPECT_EQ(static_cast<unsigned char>(second[0]), 206);
  // The fields ahead of the session type take 28 bytes: 1 for the type, 12 for versions and
  // features, 12 reserved, 2 for the breakout part and 1 more. The ticket then fills offsets 33 to
  // 40, so the join tag starts at 41.
  EXPECT_EQ(second[28], 4);  // its session type
  EXPECT_EQ(second.substr(41, 4), Bytes("00000002"));  // its join tag
  // Proof that the second request really went over the first connection, and not merely that both
  // sessions hold the same pointer.
  EXPECT_EQ(UsedConnections(mcs), 1);
}

// A refused join must leave the session as it was, so that a bad call can't tear down or overwrite
// a running one.
TEST_F(Join, ArgumentsAreCheckedBeforeAnythingIsTouched) {
  Sink sink;
  CMmClientSession* s = Add(8, &sink);
  // Gives the port a value that a disconnect would change, so that its survival shows none took
  // place.
  s->m_wMCSPort = 9;
  for (unsigned char enc : {1, 3, 5, 7, 8, 255}) {
    SCOPED_TRACE(static_cast<int>(enc));
    EXPECT_EQ(JoinOf(s, "127.0.0.1", enc), 30000001);
    EXPECT_EQ(s->m_wMCSPort, 9);  // not even disconnected
    EXPECT_TRUE(s->m_Ticket.empty());
    EXPECT_TRUE(s->m_pszMCCAddr.empty());
    EXPECT_EQ(s->sess_status, 8u);
  }
  // A null address and a null ticket both give 30000005, unlike the 30000001 for a bad encryption
  // type.
  EXPECT_EQ(s->JoinSession(nullptr, 80, 0, kTicket, kTicketLen, nullptr, 0, nullptr, 0, 0, 0, 0), 30000005);
  EXPECT_EQ(s->JoinSession(const_cast<char*>("h"), 80, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 0), 30000005);
  EXPECT_EQ(Count("lpTicket"), 1);
  // The argument after the reserved pair is the sequence; 0 is refused here. The next call passes
  // 1 and fails on encryption type 3 instead, so both checks guard this entry point as well.
  EXPECT_EQ(s->JoinBoSession(const_cast<char*>("h"), 80, 0, kTicket, kTicketLen, nullptr, 0, 0, 0, nullptr, 0, 0, 0,
                             0),
            30000001);
  EXPECT_EQ(Count("wSequence != 0"), 1);
  EXPECT_EQ(s->JoinBoSession(const_cast<char*>("h"), 80, 3, kTicket, kTicketLen, nullptr, 0, 1, 0, nullptr, 0, 0, 0,
                             0),
            30000001);
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(s->sess_status, 8u);
}

// With a connect mode other than 0 both kinds of join return 0 and set status 1, but they don't
// keep the ticket, ask the controller or call the sink.
TEST_F(Join, ANonZeroConnectModeSendsNoRequest) {
  transport_testing::HttpServer controller;
  controller.reply = [](std::size_t, const std::string&) { return HttpAnswer(200, "x"); };
  Sink sink;
  CMmClientSession* s = Add(8, &sink);
  s->m_nPlainHttp = 1;
  s->m_dwConnectMode = 1;
  EXPECT_EQ(s->JoinSession(const_cast<char*>("127.0.0.1"), controller.port, 0, kTicket, kTicketLen, nullptr, 0,
                           nullptr, 0, 0, 0, 0),
            0);
  EXPECT_EQ(s->sess_status, 1u);
  EXPECT_TRUE(s->m_Ticket.empty());
  CMmClientSession* bo = Add(4, &sink);
  bo->m_nPlainHttp = 1;
  bo->m_dwConnectMode = 1;
  EXPECT_EQ(bo->JoinBoSession(const_cast<char*>("127.0.0.1"), controller.port, 0, kTicket, kTicketLen, nullptr, 0, 1,
                              0, nullptr, 0, 0, 0, 0),
            0);
  EXPECT_EQ(bo->sess_status, 1u);
  // Nothing is expected to happen, so there is no condition to wait for. The loop is turned 200
  // times to give a stray request the chance to show up.
  for (int i = 0; i < 200; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(controller.requests.empty());
  EXPECT_TRUE(sink.calls.empty());
}

// After 65018 the controller is asked without the location and without a
// media server hint, so it may name another server.
TEST_F(Join, After65018TheNextRequestNamesNeitherLocationNorServer) {
  transport_testing::HttpServer controller;
  // The controller takes the request but gives no answer, so the session stays in that phase and
  // the media server's rejection can be handed to it directly.
  controller.reply = [](std::size_t, const std::string&) { return std::string(); };
  Sink sink;
  CMmClientSession* s = Add(4, &sink);
  s->m_nPlainHttp = 1;
  // Option 16 sets the location and option 11 the media server hint. Both must show in the first
  // request, or their absence in the second would prove nothing.
  s->SetOpt(16, const_cast<char*>("loc-1"));
  s->SetOpt(11, const_cast<char*>("mcs-1"));
  ASSERT_EQ(s->JoinSession(const_cast<char*>("127.0.0.1"), controller.port, 0, kTicket, kTicketLen, nullptr, 0,
                           nullptr, 0, 0, 0, 0),
            0);
  ASSERT_TRUE(PumpUntil([&] { return controller.requests.size() == 1; }, 20000));
  EXPECT_NE(controller.requests[0].find("&locationid="), std::string::npos);
  EXPECT_NE(controller.requests[0].find("&mcsip=mcs-1"), std::string::npos);
  CMmSessionJoinPDUResponse rejected;
  rejected.m_dwResult = 65018;
  s->OnMCSSessionJoin(&rejected, nullptr);
  // The rejection starts the reconnect schedule, whose first attempt comes 2 seconds after the
  // loss. Without this step the second request would not be sent.
  clock.Advance(std::chrono::seconds(2));
  ASSERT_TRUE(PumpUntil([&] { return controller.requests.size() == 2; }, 20000));
  const std::string& next = controller.requests[1];
  EXPECT_EQ(next.find("&locationid="), std::string::npos) << next;
  // The key stays, without a value.
  EXPECT_EQ(next.find("GET /tndmv.smi?ticket=AbC+/9==&mcsip= HTTP/1.1\r\n"), 0u) << next;
}

// Status 600 redirects the query: the body names another controller, which gets the same ticket
// request.
TEST_F(Join, Answer600AsksTheControllerItNames) {
  // Created first because the answer of the other server has to contain this one's port.
  transport_testing::HttpServer second;
  second.reply = [](std::size_t, const std::string&) { return std::string(); };
  transport_testing::HttpServer first;
  const std::string named = "http://127.0.0.1:" + std::to_string(second.port) + "/y?sequenceid=3";
  first.reply = [&](std::size_t, const std::string&) { return HttpAnswer(600, named); };
  Sink sink;
  CMmClientSession* s = Add(4, &sink);
  s->m_nPlainHttp = 1;
  ASSERT_EQ(s->JoinSession(const_cast<char*>("127.0.0.1"), first.port, 0, kTicket, kTicketLen, nullptr, 0, nullptr, 0,
                           0, 0, 0),
            0);
  ASSERT_TRUE(PumpUntil([&] { return !second.requests.empty(); }, 20000));
  // One request only: the redirect goes on to the named controller and doesn't ask the first one
  // again.
  EXPECT_EQ(first.requests.size(), 1u);
  EXPECT_EQ(second.requests[0].find("GET /tndmv.smi?ticket=AbC+/9==&mcsip= HTTP/1.1\r\n"), 0u);
  // The sequence number is taken from the redirecting answer itself (sequenceid=3), before the
  // second controller has said anything.
  EXPECT_EQ(s->m_wSequence, 3);
  // The controller phase isn't over yet. The response timer depends on this flag: false makes a
  // timeout a silent controller (65010), true makes it a silent media server.
  EXPECT_FALSE(s->bConnectMCC);
  EXPECT_TRUE(s->GetMccTransport()->IsReconnect());
}

// With a gateway in the answer, long conference ids go to that gateway with
// location "0"; short ones (meetings of the other kind) go to the proxy SSL
// gateway with the spa location id.
TEST_F(Join, ConferenceIdLimitsPickTheGateway) {
  struct Row {
    // The limit depends on the server type: for 1 an id counts as long from 10000, for 0 from
    // 1000000. The rows sit on either side of each limit.
    std::uint32_t serverType;
    // The last row, 0x100000001, has 1 in its lower 32 bits. Cut down to 32 bits it would look
    // like a short id and pick the wrong gateway, so the comparison has to use the whole value.
    unsigned long long conf;
    bool viaGateway;
  } rows[] = {{1, 9999, false}, {1, 10000, true}, {0, 999999, false}, {0, 1000000, true}, {0, 0x100000001ull, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.conf);
    // Both servers are new in each row, so bytes read by one of them can only come from this row's
    // session.
    net_testing::TlsServer gateway(*pki.valid);
    net_testing::TlsServer proxy(*pki.valid);
    Sink sink;
    CMmClientSession* s = Add(8, &sink);
    s->m_dwServerType = r.serverType;
    s->m_qwConfId = r.conf;
    s->m_strSpaLocationId = "spa-9";
    s->m_strProxySslGateway = "127.0.0.1:" + std::to_string(proxy.port);
    // The media server's own address lies in a range reserved for documentation and isn't
    // contacted directly; it should turn up only in the Redirection-Address header sent to the
    // gateway.
    const std::string text = "http://192.0.2.80:1853/x?sequenceid=2&SSLGateway=127.0.0.1:" +
                             std::to_string(gateway.port) + (r.serverType == 1 ? "&PELLAS" : "&SPA");
    CCmMessageBlock block(text.data(), static_cast<std::uint32_t>(text.size()));
    // The answer is handed over directly, so no controller is needed. The PELLAS mark in the text
    // gives kind 2 and SPA gives kind 1.
    s->OnReceiveMCCResponse(&block, 200);
    EXPECT_EQ(s->m_byMediaServerKind, r.serverType == 1 ? 2 : 1);
    net_testing::TlsServer& used = r.viaGateway ? gateway : proxy;
    net_testing::TlsServer& unused = r.viaGateway ? proxy : gateway;
    ASSERT_TRUE(PumpUntil([&] { return used.read().find("\r\n\r\n") != std::string::npos; }, 20000));
    EXPECT_NE(used.read().find("Redirection-Address: tcp://192.0.2.80:1853\r\n"), std::string::npos);
    if (r.serverType == 1) {
      EXPECT_NE(used.read().find(r.viaGateway ? "X-TND-Location-ID: 0\r\n" : "X-TND-Location-ID: spa-9\r\n"),
                std::string::npos);
    }
    EXPECT_TRUE(unused.read().empty());
    // The session and its transport must go before the two servers leave scope. Clearing the pairs
    // also keeps the next row from finding a transport that is already connected.
    manager.RemoveSession(s);
    manager.m_TptManager.ClearTptPairs();
    platform::RunLoop::Current().RunUntilIdle();
  }
}

// Each gateway host an answer sends a session to stays marked until that
// session leaves; two sessions' hosts are gone once both left.
TEST_F(Join, TheGatewayHostsOfTheAnswersGoWhenTheirSessionsLeave) {
  // No connector means no real connection attempt, so only the marking of hosts is observed.
  // TearDown resets the connection manager afterwards.
  CCmConnectionManager::SetConnectorFactoryForTesting([](std::uint32_t) -> ICmConnector* { return nullptr; });
  ASSERT_EQ(SPAHostCountForTesting(), 0u);
  Sink sinkA, sinkB;
  CMmClientSession* a = Add(8, &sinkA);
  CMmClientSession* b = Add(8, &sinkB);
  for (auto [s, gateway] : {std::pair{a, "192.0.2.7:443"}, std::pair{b, "gw.example:8443"}}) {
    // Server type 0 with an id of exactly 1000000 is just long enough for the answer's gateway to
    // be chosen, and it is that host which gets marked.
    s->m_dwServerType = 0;
    s->m_qwConfId = 1000000;
    const std::string text = std::string("http://192.0.2.80:1853/x?sequenceid=2&SSLGateway=") + gateway + "&SPA";
    CCmMessageBlock block(text.data(), static_cast<std::uint32_t>(text.size()));
    s->OnReceiveMCCResponse(&block, 200);
    platform::RunLoop::Current().RunUntilIdle();
  }
  EXPECT_EQ(SPAHostCountForTesting(), 2u);
  // Each leave takes away one mark, 2 to 1 to 0, so a session must not clear the host of another.
  a->LeaveSession(CMmSID(0), 0);
  EXPECT_EQ(SPAHostCountForTesting(), 1u);
  b->LeaveSession(CMmSID(0), 0);
  EXPECT_EQ(SPAHostCountForTesting(), 0u);
}

TEST_F(Join, AnUnreadableAnswerFailsWithoutAServer) {
  Sink sink;
  CMmClientSession* s = Add(8, &sink);
  // Port 99999 doesn't fit in 16 bits (at most 65535), so no server can be taken from this URL.
  const std::string text = "http://127.0.0.1:99999/x?sequenceid=2";
  CCmMessageBlock block(text.data(), static_cast<std::uint32_t>(text.size()));
  s->sess_status = 2;
  s->OnReceiveMCCResponse(&block, 200);
  EXPECT_EQ(s->m_pCmdTransport, nullptr);
  EXPECT_FALSE(s->bConnectMCC);
  // Reported as a failed join, and the reconnect schedule starts.
  EXPECT_EQ(sink.calls, std::vector<std::string>{"OnSessionJoin 65002 65002 0 0"});
  // The trace names the cause, 65007, while the sink gets the general 65002.
  EXPECT_TRUE(s->m_bReconnect);
  EXPECT_EQ(Count("failure 65007"), 1);
}

// An untrusted controller asks the user; trusting the certificate repeats the
// request, which then reaches the media server; refusing gives up.
TEST_F(Join, UntrustedControllerAsksTheUserThenConnectsOnTrust) {
  // Decision 0 trusts the certificate and 1 refuses it. That is the reverse of what a flag might
  // suggest, so take care when passing option 42.
  for (unsigned char decision : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(decision));
    // The first round ends with the certificate trusted. If that carried over, the second round
    // would connect without a question.
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    net_testing::TlsServer mcs(*pki.valid);
    // Only the controller has a certificate from an unknown issuer; the media server's is valid,
    // so the question can only be about the controller.
    net_testing::TlsServer controller(*pki.unknownIssuer);
    const std::string body = "http://127.0.0.1:" + std::to_string(mcs.port) + "/x?sequenceid=7";
    controller.reply = [&](const std::string& got) {
      if (got.find("\r\n\r\n") == std::string::npos) return std::string();
      return HttpAnswer(200, body);
    };
    CMmMccTransport::SetHttpsPortForTesting(controller.port);
    SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", mcs.port);
    Sink sink;
    CMmClientSession* s = Add(8, &sink);
    ASSERT_EQ(JoinOf(s, "localhost", 2), 0);
    ASSERT_TRUE(PumpUntil([&] { return sink.Has("OnSessionJoin 65028 12045 0 0"); }, 20000));
    // The certificate reaches the sink right before the failed join is reported, so a client can
    // already show it when it hears 65028.
    EXPECT_EQ(sink.calls.at(sink.calls.size() - 2), "OnSecurityCertification 1");
    EXPECT_EQ(s->dwCerPendingStatus, 1u);
    // No reconnect schedule runs while the user decides; a timed retry would only meet the same
    // certificate again.
    EXPECT_FALSE(s->m_bReconnect);
    EXPECT_TRUE(mcs.read().empty());
    EXPECT_EQ(s->SetOpt(42, &decision), 0);
    if (decision == 1) {
      EXPECT_EQ(sink.calls.back(), "OnSessionJoin 65006 65006 0 0");
    } else {
      ASSERT_TRUE(PumpUntil([&] { return mcs.read().size() >= Hex(kJoinRequest8).size(); }, 20000));
      EXPECT_EQ(s->sess_status, 4u);
    }
    manager.RemoveSession(s);
    manager.m_TptManager.ClearTptPairs();
    ResetSocketRedirectsForTesting();
    platform::RunLoop::Current().RunUntilIdle();
  }
}

// Routing -------------------------------------------------------------------

class Routing : public Join {
 protected:
  // Two sessions, a of type 4 with tag 1 and b of type 8 with tag 2, share one Capture, which
  // records in sent what they send. No real join takes place, so tests fill in ids, ticket and
  // status themselves.
  void SetUp() override {
    Join::SetUp();
    a = Add(4, &sinkA);
    b = Add(8, &sinkB);
    cmd = std::make_unique<Capture>(&manager);
    a->m_pCmdTransport = cmd.get();
    b->m_pCmdTransport = cmd.get();
  }
  void TearDown() override {
    // The sessions outlive cmd, because Join::TearDown removes them later. Their pointers are
    // cleared first, or that removal would work on a destroyed transport.
    a->m_pCmdTransport = nullptr;
    b->m_pCmdTransport = nullptr;
    cmd.reset();
    Join::TearDown();
  }
  // Feeds one PDU in as if it had come from the server. It takes the normal way in, through the
  // transport to the manager, so type dispatch and decoding are covered too.
  void Receive(const std::string& hex) {
    const std::string bytes = Bytes(hex);
    CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    cmd->OnReceive(block, nullptr, nullptr);
  }
  Sink sinkA, sinkB;
  CMmClientSession* a = nullptr;
  CMmClientSession* b = nullptr;
  std::unique_ptr<Capture> cmd;
};

TEST_F(Routing, SessionsSharingACommandTransportGetItsConnectInListOrder) {
  // The join request carries the ticket, and as JoinSession was not called here nothing else has
  // stored one.
  a->m_Ticket.assign(kTicket, kTicket + kTicketLen);
  b->m_Ticket.assign(kTicket, kTicket + kTicketLen);
  manager.OnConnect(0, 1, cmd.get());
  ASSERT_EQ(cmd->sent.size(), 2u);
  // The tag is found from the end: 4 bytes of tag, 4 of the next field, 2 of length and the 3 of
  // "usr" make 13.
  EXPECT_EQ(cmd->sent[0].substr(cmd->sent[0].size() - 13, 4), Bytes("00000001"));  // a's join tag
  EXPECT_EQ(cmd->sent[1].substr(cmd->sent[1].size() - 13, 4), Bytes("00000002"));
  EXPECT_EQ(sinkA.calls, (std::vector<std::string>{"GetUserInfo", "55003"}));
  EXPECT_EQ(sinkB.calls, (std::vector<std::string>{"GetUserInfo", "55003"}));
  // Another transport reaches nobody.
  Capture other(&manager);
  manager.OnConnect(0, 1, &other);
  EXPECT_EQ(cmd->sent.size(), 2u);
  EXPECT_TRUE(other.sent.empty());
}

TEST_F(Routing, JoinResponsesGoByTagAndAnOrphanSuccessIsLeftAgain) {
  // Tag 2 belongs to b, and the ids 0x11 and 0x21 reach its sink as 17 and 33. The response ends
  // after the tag: the server version seen in the loopback join is left out here and the PDU is
  // still accepted.
  Receive("0c | 00000000 | 00000011 | 00000021 | 00 | 00000001 | 0001 | 00000002");
  EXPECT_TRUE(sinkA.calls.empty());
  EXPECT_EQ(sinkB.calls, std::vector<std::string>{"OnSessionJoin 0 0 17 33"});
  // Version 2 with a text conference id.
  Receive("c3 | 00000000 | 00000012 | 00000022 | 00 | 0004 \"0x1f\" | 0001 | 00000001");
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnSessionJoin 0 0 18 34"});
  // The text "0x1f" is read as hex with its prefix, giving 31.
  EXPECT_EQ(a->m_qwSessConfId, 31u);
  EXPECT_TRUE(cmd->sent.empty());
  // Tag 9 waits nowhere: a success is left on the server, a failure only traced.
  Receive("0c | 00000000 | 00000063 | 00000021 | 00 | 00000001 | 0001 | 00000009");
  // The server believes that this session has joined, though nobody here waits for it. The manager
  // therefore sends a leave (type 0d) for session id 0x63 with reason 0.
  ASSERT_EQ(cmd->sent.size(), 1u);
  EXPECT_EQ(cmd->sent[0], Bytes("0d | 00000063 | 00000000 | 00000000"));
  // The result 0xfdfa is 65018. A failed join leaves nothing on the server to clean up, so the
  // count of sent PDUs stays at 1.
  Receive("0c | 0000fdfa | 00000064 | 00000021 | 00 | 00000001 | 0001 | 00000009");
  EXPECT_EQ(cmd->sent.size(), 1u);
  EXPECT_EQ(Count("CMmClientSessionManager::OnMCSSessionJoin, Error, 65018"), 1);
  // A short response is dropped.
  Receive("0c | 00000000 | 0000");
  EXPECT_EQ(Count("res == 0"), 1);
  // The two calls are the successes from the start, one for each sink; none of the three later
  // PDUs added to them.
  EXPECT_EQ(sinkA.calls.size() + sinkB.calls.size(), 2u);
}

TEST_F(Routing, UnknownTypesAndBindOnTheCommandTransportDeliverNothing) {
  // This PDU type needs a transport of the other kind, so on a command transport it ends in a
  // trace that names pTransport.
  Receive("15 | 00000001");
  EXPECT_EQ(Count("pTransport"), 1);
  Receive("63 | 0102");
  // An empty PDU doesn't even have a type byte; it must be dropped without being read.
  Receive("");
  EXPECT_TRUE(sinkA.calls.empty());
  EXPECT_TRUE(sinkB.calls.empty());
  // The next PDU still routes.
  Receive("0c | 00000000 | 00000011 | 00000021 | 00 | 00000001 | 0001 | 00000001");
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnSessionJoin 0 0 17 33"});
}

TEST_F(Routing, DownLinkReportOnTheCommandTransportReachesVideoSinksWithCode200) {
  Sink second;
  // This session is never given a command transport, so the report goes by session type alone, not
  // by the transport it came in on.
  CMmClientSession* v2 = Add(4, &second);
  // A session without a sink must be skipped, and must not keep the report from the others.
  CMmClientSession* noSink = Add(4, nullptr);
  (void)noSink;
  Receive("d4 | 00 | 00000005 00000002 00000003 00000004 00000006");
  // The 5 is the report's first field. The code 200 isn't in the PDU; it is added on the way to
  // the sink.
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnDownlinkStatusRept 5 0 200"});
  EXPECT_EQ(second.calls, std::vector<std::string>{"OnDownlinkStatusRept 5 0 200"});
  EXPECT_TRUE(sinkB.calls.empty());
  (void)v2;
  // Too short: dropped.
  Receive("d4 | 00 | 00000005");
  EXPECT_EQ(sinkA.calls.size(), 1u);
}

TEST_F(Routing, EncryptInfoGoesBySessionIdOnItsTransport) {
  // Key PDUs are matched by session id, which a join response would normally have set.
  b->m_SessionId = CMmSID(0x63);
  b->encrypt_type = 0;
  const std::string pdu = "51 | 00000063 | 00000001 | 0001 | 00000002 | 0002 \"rn\" | 00000003 | 0000";
  Receive(pdu);
  EXPECT_EQ(sinkB.calls, std::vector<std::string>{"OnMcsEncryptInfo 1 "});
  // Encryption type without bit 2: the session keeps no encryptor.
  EXPECT_EQ(b->GetEncryptor(), nullptr);
  EXPECT_TRUE(sinkA.calls.empty());
  // Another session id: nobody.
  Receive("51 | 00000064 | 00000001 | 0001 | 00000002 | 0002 \"rn\" | 00000003 | 0000");
  // The id 0x64 belongs to no session, so the count stays at the one call from before.
  EXPECT_EQ(sinkB.calls.size(), 1u);
}

}  // namespace

namespace {

// Gives a PDU's wire bytes by way of its own encoder. The block may grow into a chain, so the
// chain is flattened into one string. EXPECT is used because ASSERT can't return from a function
// with a value.
template <class Pdu>
std::string Encoded(Pdu& p) {
  CCmMessageBlock b(256);
  EXPECT_EQ(p.Encode(b), 0u);
  return b.FlattenChained();
}

// Rows of the command table: the right session (or none) is picked, by the
// fields each row names, and its sink hears of it.
TEST_F(Routing, CommandRowsPickTheirSessionByTheirFields) {
  // All four ids differ, so a match by the wrong field or on the wrong session shows at once.
  a->m_SessionId = CMmSID(0x11);
  a->m_UserId = CMmSID(0x21);
  b->m_SessionId = CMmSID(0x12);
  b->m_UserId = CMmSID(0x22);
  Capture other(&manager);
  struct Row {
    const char* name;
    std::string bytes;
    // True sends the row over a transport that no session holds, which shows that the match by
    // user id doesn't look at the transport.
    bool onOther;
    const char* handler;
    CMmClientSession* want;
  };
  CMmPerfReptPDU perf;
  CMmRecvStausRptPDU bandwidth;
  // The id 0x22 is b's user and appears as 34 in the sink call.
  bandwidth.m_Report.dwUserID = 0x22;
  CMmApplicationCommandPDUQVX2 command;
  command.m_SessionID = CMmSID(0x11);
  Row rows[] = {
      {"performance report to video", Encoded(perf), false, "OnPerfRept", a},
      {"bandwidth by user id", Encoded(bandwidth), true, "OnBandwidthAdjust 34", b},
      {"command by session id", Encoded(command), false, "OnReceiveCommand 0", a},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    sinkA.calls.clear();
    sinkB.calls.clear();
    CCmMessageBlock block(r.bytes.data(), static_cast<std::uint32_t>(r.bytes.size()));
    (r.onOther ? static_cast<CMmCommandTransport&>(other) : *cmd).OnReceive(block, nullptr, nullptr);
    const std::vector<std::string> got{r.handler};
    EXPECT_EQ(sinkA.calls, r.want == a ? got : std::vector<std::string>{});
    EXPECT_EQ(sinkB.calls, r.want == b ? got : std::vector<std::string>{});
  }
  EXPECT_TRUE(cmd->sent.empty());
}

// Rows whose handlers are built: a channel join by user id alone (on any
// command transport), SDP and CRC answers to every session of the type.
TEST_F(Routing, ChannelJoinSdpAndCrcAnswersReachTheirSessions) {
  a->m_SessionId = CMmSID(0x11);
  a->m_UserId = CMmSID(0x21);
  b->m_SessionId = CMmSID(0x12);
  b->m_UserId = CMmSID(0x22);
  // A second type-8 session shows that answers by type go to all sessions of that type. It reports
  // to sinkA, so sinkB still counts the calls of b alone.
  CMmClientSession* b2 = Add(8, &sinkA);
  b2->m_pCmdTransport = cmd.get();
  Capture other(&manager);
  CMmChannelJoinPDUResponse channel;
  channel.m_UserID = CMmSID(0x21);
  channel.m_ChannelID = CMmSID(5);
  CMmPduSessionMediaNegotiateRspn sdp;
  sdp.m_wSessionType = 8;
  sdp.m_strSdp = "a=ice-ufrag:u\r\na=ice-pwd:p\r\n";
  CMmPduSessionDataCRCNegotiateRspn crc;
  crc.m_wSessionType = 4;
  crc.m_dwEnable = 1;
  crc.m_dataCRC_keyDe = "PK";
  crc.m_dataCRC_IVDe = "PI";
  const auto deliver = [&](CMmCommandTransport& on, const std::string& bytes) {
    CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    on.OnReceive(block, nullptr, nullptr);
  };
  deliver(other, Encoded(channel));
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnChannelJoinConfirm 0 5"});
  EXPECT_TRUE(sinkB.calls.empty());

  sinkA.calls.clear();
  deliver(other, Encoded(sdp));
  // The answer came in over a transport that neither session holds, and both still took it: only
  // the session type decides.
  EXPECT_EQ(b->m_IceSets[0].peerUfrag, "u");
  EXPECT_EQ(b2->m_IceSets[0].peerUfrag, "u");
  EXPECT_TRUE(a->m_IceSets[0].peerUfrag.empty());
  EXPECT_EQ(sinkB.calls.size(), 1u);

  deliver(*cmd, Encoded(crc));
  EXPECT_EQ(a->m_dataCRC_keyDe, "PK");
  EXPECT_EQ(a->m_dataCRC_IVDe, "PI");
  EXPECT_TRUE(b->m_dataCRC_keyDe.empty());
  // Routing::TearDown clears the pointers of a and b only, so this one has to be cleared here
  // before cmd is destroyed.
  b2->m_pCmdTransport = nullptr;
}

TEST_F(Routing, ADataTransportLostToSslForcesTlsAndTellsEverySession) {
  // Serves only as an address that matches no session's transport. Nothing may dereference it, so
  // the path under test must do no more than compare it.
  CMmSessionTransport* data = reinterpret_cast<CMmSessionTransport*>(0x1000);
  manager.OnDisconnect(31000017, 0, data);
  // The loss of one data transport changes a setting of the manager, which then holds for all of
  // its sessions.
  EXPECT_EQ(manager.m_dwForcedConnType, 3u);
  EXPECT_EQ(Count("CMmClientSession::OnDisconnect, cmResult: 31000017"), 2);
  // A lost command transport reaches its own sessions only.
  a->m_pCmdTransport = cmd.get();
  // Attached afresh, so the second half doesn't depend on what the first loss did to the pointers.
  b->m_pCmdTransport = cmd.get();
  lines.clear();
  Capture other(&manager);
  manager.OnDisconnect(5, 1, &other);
  // The comma in the searched text ends the number, so that a result merely starting with 5 isn't
  // counted.
  EXPECT_EQ(Count("CMmClientSession::OnDisconnect, cmResult: 5,"), 0);
  manager.OnDisconnect(5, 1, cmd.get());
  EXPECT_EQ(Count("CMmClientSession::OnDisconnect, cmResult: 5,"), 2);
  // A new command connect of these sessions uses the forced type.
  EXPECT_EQ(a->GetConnType(1), 3u);
}

}  // namespace

// Channels, roles, options and the SDP offer and answer -----------------------

namespace options_testing {

// Gives a the ids that a joined session would have. Their bytes all differ, so a swapped byte
// order or a mixed-up field shows in the hex comparison.
class Options : public Routing {
 protected:
  void SetUp() override {
    Routing::SetUp();
    a->m_SessionId = CMmSID(0x01020304);
    a->m_UserId = CMmSID(0x0A0B0C0D);
    a->m_qwSessConfId = 0x1122334455667788ULL;
  }
  // Throws when fewer PDUs were sent, so a missing one fails the case instead of reading past the
  // list.
  std::string SentHex(std::size_t i) const { return qvx_testing::HexDigits(cmd->sent.at(i)); }
};

TEST_F(Options, ChannelAndRoleRequestsGoOutByteExactOnlyForTheOwnUser) {
  // User 99 isn't the session's own. The refusal comes before anything is sent.
  EXPECT_EQ(a->JoinChannel(CMmSID(99), CMmSID(7), 1), 30000001);
  EXPECT_EQ(a->LeaveChannel(CMmSID(99), CMmSID(7), 1), 30000001);
  EXPECT_TRUE(cmd->sent.empty());

  EXPECT_EQ(a->JoinChannel(CMmSID(0x0A0B0C0D), CMmSID(7), -2), 0);
  EXPECT_EQ(a->LeaveChannel(CMmSID(0x0A0B0C0D), CMmSID(7), 3), 0);
  // Unlike the channel calls, a role change may name another user; 0x55 is not this session's id.
  EXPECT_EQ(a->ChangeRole(CMmSID(0x55), 6), 0);
  ASSERT_EQ(cmd->sent.size(), 3u);
  // type, session, channel, user, conference value, option.
  EXPECT_EQ(SentHex(0), "0f" "01020304" "00000007" "0a0b0c0d" "00000000" "fffffffe");
  // The leave carries the lower 32 bits of the conference id, 55667788 out of 1122334455667788,
  // while the join sends zero there. In the join, option -2 goes out in two's complement as
  // fffffffe.
  EXPECT_EQ(SentHex(1), "11" "01020304" "00000007" "0a0b0c0d" "55667788" "00000003");
  // type, session, target user, value, role.
  EXPECT_EQ(SentHex(2), "13" "01020304" "00000055" "00000000" "00000006");

  a->m_pCmdTransport = nullptr;
  EXPECT_EQ(a->JoinChannel(CMmSID(0x0A0B0C0D), CMmSID(7), 0), 30000005);
  EXPECT_EQ(a->ChangeRole(CMmSID(0x55), 6), 30000005);
}

TEST_F(Options, ChannelJoinAnswerReachesTheSink) {
  CMmChannelJoinPDUResponse pdu;
  // A result other than 0 is passed on too, so the sink has to look at it.
  pdu.m_dwResult = 3;
  pdu.m_ChannelID = CMmSID(9);
  a->OnMCSChannelJoin(&pdu, nullptr);
  EXPECT_TRUE(sinkA.Has("OnChannelJoinConfirm 3 9"));
}

TEST_F(Options, SetOptTable) {
  // The part up to "://" is cut off whatever the scheme, and a value without one is kept as it is.
  // What is stored is always host and port.
  a->SetOpt(19, const_cast<char*>("https://gw.example:8443"));
  EXPECT_EQ(a->m_strProxySslGateway, "gw.example:8443");
  a->SetOpt(19, const_cast<char*>("gw.example:8443"));
  EXPECT_EQ(a->m_strProxySslGateway, "gw.example:8443");
  a->SetOpt(19, const_cast<char*>("tls://h:1"));
  EXPECT_EQ(a->m_strProxySslGateway, "h:1");

  std::uint32_t v = 7;
  // The call succeeds, yet the 7 isn't taken over: the client version stays 0x001F0001, the value
  // sent in the join request.
  EXPECT_EQ(a->SetOpt(23, &v), 0);
  EXPECT_EQ(a->m_dwClientVersion, 0x001F0001u);

  // Features add up: 0x10 and then 0x03 give 0x13. A later call can't clear a bit that an earlier
  // one set.
  std::uint32_t f1 = 0x10, f2 = 0x03;
  a->SetOpt(24, &f1);
  a->SetOpt(24, &f2);
  EXPECT_EQ(a->m_dwFeatures, 0x13u);

  EXPECT_EQ(a->SetOpt(7, &v), 30000001);
  EXPECT_EQ(Count("Unknow option type"), 1);

  // Null values: 16 refuses, the others keep what they had.
  EXPECT_EQ(a->SetOpt(16, nullptr), 30000001);
  std::uint32_t req = 0x03050000;
  a->SetOpt(22, &req);
  EXPECT_EQ(a->SetOpt(22, nullptr), 0);
  EXPECT_EQ(a->m_dwRequiredServerVersion, 0x03050000u);
  EXPECT_EQ(Count("SetOpt Required VerInfo: Null"), 1);
  // Option 3 refuses a null value as 16 does, while 22 accepts it and only traces.
  EXPECT_EQ(a->SetOpt(3, nullptr), 30000001);

  a->SetOpt(16, const_cast<char*>("loc-1"));
  // For this option GetOpt points out at the session's own text instead of filling a buffer. The
  // length is taken from m_Location, so the check doesn't rely on a closing zero.
  void* out = nullptr;
  ASSERT_EQ(a->GetOpt(16, out), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(out), a->m_Location.size()), "loc-1");

  // Set as option 29 but read back as 15: the two numbers stand for the same value.
  std::uint32_t bo = 44;
  a->SetOpt(29, &bo);
  ASSERT_EQ(a->GetOpt(15, out), 0);
  EXPECT_EQ(*static_cast<std::uint32_t*>(out), 44u);

  int plain = 1;
  EXPECT_EQ(a->SetOpt(10, &plain), 0);
  EXPECT_EQ(Count("the ticket travels unencrypted"), 1);
  plain = 0;
  a->SetOpt(10, &plain);
  // Still 1, as the warning comes when plain HTTP is switched on and not when it is switched off.
  EXPECT_EQ(Count("the ticket travels unencrypted"), 1);
}

TEST_F(Options, GetOptTextsNeverWritePastTheNamedBufferSize) {
  // The 16 extra bytes hold 'x', so a write past the named size would leave a visible mark.
  std::vector<char> buffer(MM_SESS_OPT_TEXT_BUFFER_SIZE + 16, 'x');
  void* out = buffer.data();
  EXPECT_EQ(a->GetOpt(6, out), 30000001);  // no address yet
  // A failed call sets the pointer to null. It must be pointed at the buffer again before each
  // further call.
  EXPECT_EQ(out, nullptr);

  a->m_pszMCSAddr = "10.1.2.3";
  out = buffer.data();
  ASSERT_EQ(a->GetOpt(6, out), 0);
  EXPECT_STREQ(buffer.data(), "10.1.2.3");

  std::fill(buffer.begin(), buffer.end(), 'x');
  // As many characters as the buffer has bytes leaves no room for the closing zero. The address is
  // then refused as a whole and the buffer stays untouched, since a shortened address would name
  // another host.
  a->m_pszMCSAddr = std::string(MM_SESS_OPT_TEXT_BUFFER_SIZE, 'h');
  out = buffer.data();
  EXPECT_EQ(a->GetOpt(6, out), 30000001);
  EXPECT_EQ(buffer[0], 'x');

  out = buffer.data();
  EXPECT_EQ(a->GetOpt(42, out), 0);
  EXPECT_EQ(buffer[0], '\0');

  std::fill(buffer.begin(), buffer.end(), 'x');
  // A certificate that is too long is shortened instead: the result is the size less one, the
  // number of characters written, and the last byte holds the zero.
  a->m_strCertificate = std::string(3000, 'c');
  out = buffer.data();
  EXPECT_EQ(a->GetOpt(42, out), static_cast<int>(MM_SESS_OPT_TEXT_BUFFER_SIZE - 1));
  EXPECT_EQ(buffer[MM_SESS_OPT_TEXT_BUFFER_SIZE - 1], '\0');
  EXPECT_EQ(buffer[MM_SESS_OPT_TEXT_BUFFER_SIZE], 'x');
}

TEST_F(Options, CertificateDecision) {
  unsigned char flag = 0;
  EXPECT_EQ(a->SetOpt(42, &flag), 0);  // nothing pending: only traced
  EXPECT_TRUE(sinkA.calls.empty());
  EXPECT_EQ(Count("certification flag, dwCerPendingStatus="), 1);

  // The same option now ends the join, because a question is pending. Answering clears the mark,
  // so a second answer would only be traced.
  a->dwCerPendingStatus = 1;
  flag = 1;
  EXPECT_EQ(a->SetOpt(42, &flag), 0);
  EXPECT_TRUE(sinkA.Has("OnSessionJoin 65006 65006 0 0"));
  EXPECT_EQ(a->dwCerPendingStatus, 0u);
}

// One row for PickICEKey: the answer, the section marker to start from (null for the whole text),
// and the result and values expected.
struct IceCase {
  const char* answer;
  const char* marker;
  int result;
  const char* ufrag;
  const char* pwd;
};

TEST_F(Options, PickICEKeyTable) {
  const IceCase cases[] = {
      {"v=0\r\na=ice-ufrag:uf1\r\na=ice-pwd:pw1\r\n", nullptr, 0, "uf1", "pw1"},
      // The password line may come first.
      {"a=ice-pwd:pw2\r\na=ice-ufrag:uf2\r\n", nullptr, 0, "uf2", "pw2"},
      // The user fragment ends the text without a line end.
      {"a=ice-pwd:pw\r\na=ice-ufrag:uf", nullptr, 30000011, "", ""},
      {"a=ice-ufrag:\r\na=ice-pwd:pw\r\n", nullptr, 30000011, "", ""},
      {"a=ice-ufrag:u\r\n", nullptr, 30000011, "", ""},
      {"a=ice-ufrag:u\r\na=ice-pwd:p\r\n", "m=video", 30000011, "", ""},
      // A section runs to the end of the answer: audio takes video's values.
      {"m=audio 1\r\nm=video 2\r\na=ice-ufrag:vu\r\na=ice-pwd:vp\r\n", "m=audio", 0, "vu", "vp"},
      {"a=ice-ufrag:au\r\na=ice-pwd:ap\r\nm=video 2\r\na=ice-ufrag:vu\r\na=ice-pwd:vp\r\n", "m=video", 0, "vu",
       "vp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    CCmString ownPwd, ownUfrag, peerPwd, peerUfrag;
    // Own and peer values come out the same, both taken from the answer. The password precedes the
    // user fragment in each pair of arguments. On failure all four stay empty, even when one of
    // the two attributes was found.
    EXPECT_EQ(a->PickICEKey(c.answer, ownPwd, ownUfrag, peerPwd, peerUfrag, c.marker), c.result);
    EXPECT_EQ(peerUfrag, c.ufrag);
    EXPECT_EQ(peerPwd, c.pwd);
    EXPECT_EQ(ownUfrag, c.ufrag);
    EXPECT_EQ(ownPwd, c.pwd);
  }
  CCmString x1, x2, x3, x4;
  EXPECT_EQ(a->PickICEKey(nullptr, x1, x2, x3, x4, nullptr), 30000005);
}

TEST_F(Options, SdpOfferSendsTheCrcRequestThenTheOffer) {
  // Preset keys make the bytes predictable; a session without them makes its own during the
  // negotiation.
  a->m_dataCRC_Key = "K1";
  a->m_dataCRC_IVEn = "IV";
  EXPECT_EQ(a->SendSDPOffer("v=0\r\na=ice-pwd:secret\r\n"), 0);
  // In the offer the length 0x17 is 23: 5 bytes for "v=0" with its line end, 16 for the password
  // attribute and 2 for the last line end. In the CRC request 4956 is "IV" and 4b31 is "K1".
  ASSERT_EQ(cmd->sent.size(), 2u);
  // type, session type, enable, reserved, IV, key.
  EXPECT_EQ(SentHex(0), "dc" "0004" "00000001" "0000" "0002" "4956" "0002" "4b31");
  // type, session type, offer.
  EXPECT_EQ(SentHex(1), "fc" "0004" "0017" "763d300d0a" "613d6963652d7077643a736563726574" "0d0a");
  EXPECT_EQ(Count("secret"), 0);

  // The CRC request goes even when the offer is refused.
  EXPECT_EQ(a->SendSDPOffer(nullptr), 30000005);
  EXPECT_EQ(cmd->sent.size(), 3u);
}

TEST_F(Options, CrcAnswerKeepsThePeerKeysOrWipesAll) {
  a->m_dataCRC_Key = "K1";
  a->m_dataCRC_IVEn = "IV";
  a->OnMCSDataCRCAnswer(1, "PK", "PI");
  EXPECT_EQ(a->m_dataCRC_keyDe, "PK");
  EXPECT_EQ(a->m_dataCRC_IVDe, "PI");
  // With enable 0 the keys in the same answer are ignored and the session's own are wiped as well,
  // so no half of an old pair remains.
  a->OnMCSDataCRCAnswer(0, "PK", "PI");
  EXPECT_TRUE(a->m_dataCRC_Key.empty() && a->m_dataCRC_IVEn.empty() && a->m_dataCRC_keyDe.empty() &&
              a->m_dataCRC_IVDe.empty());
  // A new negotiation then makes a new own key.
  a->NegotiateCRCInfo();
  EXPECT_FALSE(a->m_dataCRC_Key.empty());
  EXPECT_FALSE(a->m_dataCRC_IVEn.empty());
}

TEST_F(Options, SdpAnswerTakesBothIceSetsOrLeaves) {
  // A type-32 session needs two sets from one answer: index 0 for audio and index 1 for video.
  CMmClientSession* v = Add(32, &sinkA);
  v->sess_status = 7;
  v->OnMCSSDPAnswer("m=audio 1\r\na=ice-ufrag:au\r\na=ice-pwd:ap\r\nm=video 2\r\na=ice-ufrag:vu\r\na=ice-pwd:vp\r\n");
  EXPECT_EQ(v->m_IceSets[0].peerUfrag, "au");
  EXPECT_EQ(v->m_IceSets[1].peerUfrag, "vu");
  EXPECT_EQ(v->m_IceSets[1].ownPwd, "vp");
  EXPECT_EQ(Count("BuildDataTpt"), 0);  // status 7 builds nothing
  EXPECT_EQ(Count("SilentLeave"), 0);

  // Attributes only in the audio section fail at the video step.
  v->OnMCSSDPAnswer("m=audio 1\r\na=ice-ufrag:au\r\na=ice-pwd:ap\r\nm=video 2\r\n");
  EXPECT_EQ(Count("can't get ice-uflag/ice-pwd"), 1);
  // One missing set is enough to leave, even though the audio part was complete.
  EXPECT_EQ(Count("SilentLeave"), 1);
  EXPECT_EQ(Count("a=ice-pwd:ap"), 0);

  a->sess_status = 4;
  a->OnMCSSDPAnswer("a=ice-ufrag:u\r\na=ice-pwd:p\r\n");
  // The same kind of answer at status 4 does start the data transport, in contrast to status 7
  // above.
  EXPECT_EQ(Count("CMmClientSession::BuildDataTpt, sess_type: 4"), 1);
  EXPECT_TRUE(sinkA.Has("OnSDPAnswer a=ice-ufrag:u\r\na=ice-pwd:p\r\n"));
}

}  // namespace options_testing

// Leave, losses and the reconnect schedule ------------------------------------

namespace recovery_testing {

class Recovery : public options_testing::Options {
 protected:
  // Seconds (from now) at which the reconnect attempts were traced, up to
  // aSeconds.
  std::vector<int> AttemptsWithin(int aSeconds) {
    std::vector<int> at;
    for (int t = 1; t <= aSeconds; ++t) {
      lines.clear();
      clock.Advance(std::chrono::seconds(1));
      platform::RunLoop::Current().RunUntilIdle();
      if (Count("CMmClientSession::OnTimer, reconnect, recon_count: ") != 0) at.push_back(t);
      if (!sinkA.calls.empty() && sinkA.calls.back().rfind("OnSessionJoin 65006", 0) == 0 && giveUpAt == 0)
        giveUpAt = t;
    }
    return at;
  }
  int giveUpAt = 0;
};

TEST_F(Recovery, ALossStartsOneScheduleOfFiveAttemptsThenGivesUp) {
  // Part of each delay is random. Three fixed seeds keep the runs repeatable while the checks
  // allow the whole range.
  for (std::uint32_t seed : {1u, 7u, 12345u}) {
    SCOPED_TRACE(seed);
    sinkA.calls.clear();
    giveUpAt = 0;
    a->SetGeneratorSeedForTesting(seed);
    // The round before ended with this pointer cleared, so the transport is attached again.
    a->m_pCmdTransport = cmd.get();
    a->sess_status = 4;
    a->OnDisconnect(31000001, static_cast<CMmSessionTransport*>(cmd.get()));
    ASSERT_EQ(sinkA.calls, std::vector<std::string>{"OnSessionJoin 65002 65002 0 0"});
    EXPECT_EQ(a->m_pCmdTransport, nullptr);
    // A second loss during the schedule does not restart it.
    clock.Advance(std::chrono::seconds(1));
    platform::RunLoop::Current().RunUntilIdle();
    a->OnDisconnect(31000002, static_cast<CMmSessionTransport*>(nullptr));
    // One second has already passed since the first loss, hence the + 1 in the checks below. The
    // latest possible end is 119 + 30 = 149 seconds after the loss, so 170 more cover the whole
    // schedule.
    const std::vector<int> at = AttemptsWithin(170);
    ASSERT_EQ(at.size(), 5u);
    EXPECT_EQ(at[0] + 1, 2);
    EXPECT_GE(at[1] + 1, 20);
    EXPECT_LE(at[1] + 1, 39);
    EXPECT_GE(at[2] + 1, 45);
    EXPECT_LE(at[2] + 1, 79);
    EXPECT_GE(at[3] + 1, 90);
    EXPECT_LE(at[3] + 1, 99);
    EXPECT_GE(at[4] + 1, 110);
    EXPECT_LE(at[4] + 1, 119);
    // After the fifth attempt 30 seconds pass without success before the session gives up.
    EXPECT_EQ(giveUpAt, at[4] + 30);
    // The last error of the second loss is reported.
    EXPECT_EQ(sinkA.calls.back(), "OnSessionJoin 65006 31000002 0 0");
    EXPECT_FALSE(a->m_bReconnect);
  }
}

// At status 6 the user is already in the session, so the sink hears a leave and not a failed join.
// The reconnect starts all the same.
TEST_F(Recovery, ALossWhenJoinedIsALeave) {
  a->sess_status = 6;
  a->OnDisconnect(5, static_cast<CMmSessionTransport*>(cmd.get()));
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnSessionLeave"});
  EXPECT_EQ(a->m_SessionId.m_dwSessionID, 0u);
  EXPECT_TRUE(a->m_bReconnect);
}

TEST_F(Recovery, ControllerSilenceGivesUpWith65010) {
  // Marks the controller's answer as still awaited, which is what leads to 65010 when the timer
  // fires.
  a->bConnectMCC = false;
  a->m_ResponseTimer.Schedule(a, CCmTimeValue(120L, 0));
  clock.Advance(std::chrono::seconds(119));
  platform::RunLoop::Current().RunUntilIdle();
  // At 119 seconds nothing may have happened yet; the next second brings the timeout. It ends the
  // join at once, without a reconnect schedule.
  EXPECT_TRUE(sinkA.calls.empty());
  clock.Advance(std::chrono::seconds(1));
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnSessionJoin 65006 65010 0 0"});
}

TEST_F(Recovery, LeaveSendsTheLeaveRequestAndDestroyDoesNot) {
  EXPECT_EQ(a->LeaveSession(CMmSID(0), 9), 0);
  ASSERT_EQ(cmd->sent.size(), 1u);
  // type, session id, zero, reason.
  EXPECT_EQ(SentHex(0), "0d" "01020304" "00000000" "00000009");
  EXPECT_EQ(a->m_pCmdTransport, nullptr);
  EXPECT_EQ(a->m_SessionId.m_dwSessionID, 0u);
  // A leave that the caller asked for isn't reported back to its sink.
  EXPECT_TRUE(sinkA.calls.empty());

  CMmClientSession* c = Add(4, &sinkA);
  c->m_pCmdTransport = cmd.get();
  c->m_SessionId = CMmSID(0x77);
  c->sess_status = 6;
  // Removing a session sends nothing, even at status 6. A caller who wants the server to know has
  // to call LeaveSession first.
  manager.RemoveSession(c);
  EXPECT_EQ(cmd->sent.size(), 1u);
}

TEST_F(Recovery, LeaveAnswerThreeReconnectsOthersReachTheSinkTwice) {
  CMmSessionLeavePDUResponse three;
  // The result is set through the base class by name, so it is the field of CMmSessionPDUResponse
  // that holds the 3.
  three.CMmSessionPDUResponse::m_dwResult = 3;
  a->OnMCSSessionLeave(&three, nullptr);
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnSessionLeave"});
  EXPECT_TRUE(a->m_bReconnect);

  CMmSessionLeavePDUResponse other;
  other.CMmSessionPDUResponse::m_dwResult = 12;
  other.m_SessionID = CMmSID(0x44);
  b->OnMCSSessionLeave(&other, nullptr);
  EXPECT_EQ(sinkB.calls, std::vector<std::string>{"OnSessionLeave"});
  // With 12 the sink is told in the same way, but no reconnect follows.
  EXPECT_FALSE(b->m_bReconnect);
}

TEST_F(Recovery, ThreeGatewayFailuresSwitchToTheDataCentreForm) {
  for (int i = 0; i < 3; ++i) {
    // Flag and kind are set anew in each round, as the failure before it starts a reconnect that
    // may have changed them.
    a->bConnectMCC = true;
    a->m_byMediaServerKind = 1;
    a->OnConnect(31000001, static_cast<CMmSessionTransport*>(nullptr));
  }
  // The third failure makes the switch and puts the counter back to 0, so three more would be
  // needed for another.
  EXPECT_EQ(a->ExtTimes, 0u);
  EXPECT_EQ(Count("CMmClientSession::SwitchToDc, 3"), 1);
  EXPECT_TRUE(a->m_bReconnect);
}

TEST_F(Recovery, CertificateQuestionThenTheUsersAnswer) {
  a->OnTPSecurityCertification(1, "Host: mcc\nSHA-256: ab\n");
  a->OnSSLCertification(12045, static_cast<CMmMccTransport*>(nullptr));
  EXPECT_EQ(sinkA.calls, (std::vector<std::string>{"OnSecurityCertification 1", "OnSessionJoin 65028 12045 0 0"}));
  EXPECT_EQ(sinkA.certificate, "Host: mcc\nSHA-256: ab\n");
  EXPECT_EQ(a->dwCerPendingStatus, 1u);
  std::vector<char> buffer(MM_SESS_OPT_TEXT_BUFFER_SIZE);
  void* out = buffer.data();
  // The result is the length without the closing zero: 10 characters in the first line and 12 in
  // the second, line ends included.
  EXPECT_EQ(a->GetOpt(42, out), 22);
  EXPECT_STREQ(buffer.data(), "Host: mcc\nSHA-256: ab\n");
  unsigned char cancel = 1;
  EXPECT_EQ(a->SetOpt(42, &cancel), 0);
  EXPECT_EQ(sinkA.calls.back(), "OnSessionJoin 65006 65006 0 0");
}

TEST_F(Recovery, FiveRejectedJoinsGiveUpWithTheResult) {
  for (int i = 0; i < 5; ++i) {
    CMmSessionJoinPDUResponse rejected;
    rejected.m_dwResult = 65011;
    // A rejection moves the session out of status 4, so each round puts it back to waiting for a
    // join response. The clock never moves: it is the number of rejections that ends the attempts,
    // not time.
    a->sess_status = 4;
    a->OnMCSSessionJoin(&rejected, nullptr);
  }
  ASSERT_EQ(sinkA.calls.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sinkA.calls[i], "OnSessionJoin 65002 65002 0 0");
  // The final report keeps the server's own result, 65011, as the second number; the four before
  // it show only 65002.
  EXPECT_EQ(sinkA.calls[4], "OnSessionJoin 65006 65011 0 0");
  EXPECT_FALSE(a->m_bReconnect);
}

TEST_F(Recovery, RebuildNeedsTheReadyStatusTheOwnUserAndAFlowOfTheSession) {
  MmStRebuildInfo info;
  info.userId = a->m_UserId;
  info.byFlowType = 200;  // video: session type 4
  a->sess_status = 6;
  EXPECT_EQ(a->RebuildDataTpt(info), 30000001);
  // 168496141 is the user id 0x0A0B0C0D in decimal. A refusal is both returned and reported to the
  // sink.
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnRebuildResult 168496141 30000001"});

  a->sess_status = 7;
  sinkA.calls.clear();
  info.byFlowType = 1;  // audio is not this session's
  EXPECT_EQ(a->RebuildDataTpt(info), 30000001);
  info.byFlowType = 200;
  info.userId = CMmSID(5);
  EXPECT_EQ(a->RebuildDataTpt(info), 30000001);
  // One report for the wrong flow and one for the wrong user.
  EXPECT_EQ(sinkA.calls.size(), 2u);
  info.userId = a->m_UserId;
  sinkA.calls.clear();
  EXPECT_EQ(a->RebuildDataTpt(info), 0);
  // Success is silent here: the return value 0 is all the caller gets at this point.
  EXPECT_TRUE(sinkA.calls.empty());
}

TEST_F(Recovery, RecoverLeavesAndStartsTheSchedule) {
  a->sess_status = 7;
  b->sess_status = 4;
  manager.AllRebuildImp();
  EXPECT_EQ(a->m_pCmdTransport, nullptr);
  EXPECT_EQ(b->m_pCmdTransport, nullptr);
  EXPECT_TRUE(a->m_bReconnect && b->m_bReconnect);
  // The status at the time decides what each sink hears: 7 counts as joined and gives a leave, 4
  // is still joining and gives a failed join.
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnSessionLeave"});
  EXPECT_EQ(sinkB.calls, std::vector<std::string>{"OnSessionJoin 65002 65002 0 0"});
}

TEST_F(Recovery, NoJoinResponseIn120SecondsLosesTheCommandTransportOfEverySessionOnIt) {
  // The controller has answered, so the timeout is blamed on the media server and its connection
  // is given up. That also hits b, which had joined without trouble but shares the transport.
  a->bConnectMCC = true;
  a->sess_status = 4;
  b->sess_status = 6;
  a->m_ResponseTimer.Schedule(a, CCmTimeValue(120L, 0));
  clock.Advance(std::chrono::seconds(120));
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sinkA.calls, std::vector<std::string>{"OnSessionJoin 65002 65002 0 0"});
  EXPECT_EQ(sinkB.calls, std::vector<std::string>{"OnSessionLeave"});
  EXPECT_TRUE(a->m_bReconnect && b->m_bReconnect);
}

}  // namespace recovery_testing

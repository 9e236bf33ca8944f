/*
 * Drives CMmCommandTransport in two ways: the dispatch tests hand raw PDU blocks straight to
 * OnReceive, and the CommandConnect tests call Connect against loopback servers. In both, a
 * recording Manager takes the callbacks, and the tests read the outcome from what it stored. The
 * connect tests run on two kinds of time: RunFor steps the manual clock that fires the timers,
 * while PumpUntil lets real socket events arrive, so the two calls alternate. Trust, redirects,
 * the run loop and the transport's static settings outlive a single test, which is why the fixture
 * resets them around each one.
 */
#include "mediasession/app/NewClientSession/MmCommandTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/StunDetectionConnector.h"
#include "mediasession/app/NewClientSession/tests/transport_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

using namespace std::chrono_literals;
using _NEWCS_::CMmCommandTransport;
using _NEWCS_::CMmSessionTransport;
using _NEWCS_::MmCmdGatewayParam;
using transport_testing::PumpUntil;

// Records each call as its name, its numbers and the bytes left after the
// type byte.
class Manager : public _NEWCS_::CMmClientSessionManager {
 public:
  using _NEWCS_::CMmClientSessionManager::OnMcsDownLinkReport;
  void OnConnect(CmResult r, signed char c, CMmSessionTransport* t) override { Log("OnConnect", r, c, t); }
  void OnDisconnect(CmResult r, signed char c, CMmSessionTransport* t) override { Log("OnDisconnect", r, c, t); }
  // The certificate is kept beside the call list, so a second report would overwrite the first
  // one's text but still add its own entry to calls.
  void OnMCSConnectCertification(CmResult r, const CCmString& cert, CMmSessionTransport* t) override {
    certificate = cert;
    Log("OnMCSConnectCertification", r, 0, t);
  }
  void OnMCSSessionJoin(CCmMessageBlock* b, signed char v, CMmSessionTransport* t) override {
    Pdu("OnMCSSessionJoin", b, v, t);
  }
  void OnMCSSessionLeave(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMCSSessionLeave", b, 0, t); }
  void OnMCSChannelJoin(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMCSChannelJoin", b, 0, t); }
  void OnMCSChannelLeave(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMCSChannelLeave", b, 0, t); }
  // Folds the two pointer arguments into the recorded number: 0 when both are null, -1 otherwise.
  // The expected 0 for type 21 in the dispatch table therefore also checks that neither a proxy
  // nor a context is passed.
  void OnMCSBindDataChannel(CCmMessageBlock* b, _NEWCS_::CMmDataTransportProxy* p, void* c) override {
    Pdu("OnMCSBindDataChannel", b, (p == nullptr && c == nullptr) ? 0 : -1, nullptr);
  }
  void OnMCSChannelChange(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMCSChannelChange", b, 0, t); }
  void OnMCSChannelSubscribe(CCmMessageBlock* b, CMmSessionTransport* t) override {
    Pdu("OnMCSChannelSubscribe", b, 0, t);
  }
  void OnMCSRosterChange(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMCSRosterChange", b, 0, t); }
  void OnMCSSessionStatus(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMCSSessionStatus", b, 0, t); }
  void OnMCSCommandReceive(CCmMessageBlock* b, CMmSessionTransport* t) override {
    Pdu("OnMCSCommandReceive", b, 0, t);
  }
  void OnMCSPerfRpt(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMCSPerfRpt", b, 0, t); }
  void OnMcsRejectUser(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMcsRejectUser", b, 0, t); }
  void OnMCSBandWidthAdjust(CCmMessageBlock* b, CMmSessionTransport* t) override {
    Pdu("OnMCSBandWidthAdjust", b, 0, t);
  }
  void OnMcsEncryptInfo(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMcsEncryptInfo", b, 0, t); }
  // This callback carries no transport, so null is recorded, and the flow lands in Call::a, where
  // the row for type 212 expects 200. The using declaration at the top of the class keeps any
  // other base overload of this name visible, which this override would otherwise hide.
  void OnMcsDownLinkReport(CCmMessageBlock* b, unsigned int flow) override {
    Pdu("OnMcsDownLinkReport", b, static_cast<int>(flow), nullptr);
  }
  void OnMCSDataCRCAnswer(CCmMessageBlock* b, CMmSessionTransport* t) override { Pdu("OnMCSDataCRCAnswer", b, 0, t); }
  void OnMCSMediaSDPAnswer(CCmMessageBlock* b, CMmSessionTransport* t) override {
    Pdu("OnMCSMediaSDPAnswer", b, 0, t);
  }

  // Finds nothing for any type, so the transport has to take its path for a missing data
  // connection. Lookups have their own list, so a test can require that no handler ran and still
  // see that a lookup was made.
  _NEWCS_::CMmDataTransportProxy* find_its_data_tpt(CMmCommandTransport* c, unsigned int type) override {
    lookups.push_back({c, type});
    return nullptr;
  }

  // The numbers depend on who recorded them. Log puts the result in a and the signed char in b;
  // Pdu puts the handler's extra argument in a and leaves b at 0. The transport pointer is kept
  // for comparison only and is not dereferenced.
  struct Call {
    std::string name;
    long a, b;
    CMmSessionTransport* t;
    std::string rest;
  };
  std::vector<Call> calls;
  std::vector<std::pair<CMmCommandTransport*, unsigned int>> lookups;
  CCmString certificate;

 private:
  void Log(const char* n, CmResult r, int c, CMmSessionTransport* t) { calls.push_back({n, static_cast<long>(r), c, t, ""}); }
  // Flattening turns the block's chain into one string at the time of the call, so the record does
  // not depend on the block afterwards.
  void Pdu(const char* n, CCmMessageBlock* b, int v, CMmSessionTransport* t) {
    calls.push_back({n, v, 0, t, b->FlattenChained()});
  }
};

// Type 213: one byte, a big-endian application data type, a u16-length
// text; the data connection of that type is looked up and nothing else.
TEST(CommandTransportDispatch, QosControlLooksUpTheDataConnectionOfItsType) {
  util_reset_for_testing();
  std::vector<std::string> lines;
  // The lambda refers to the local lines vector, so it may run only while this body's locals
  // exist. Levels above 1 are dropped, which keeps ordinary tracing out of the line counts below.
  util_set_trace_capture_for_testing([&](int level, std::string_view line) {
    if (level <= 1) lines.emplace_back(line);
  });
  // The first row reads as D5 = 213, the single byte 07, the type 00 01 02 2A = 0x0001022A, the
  // length 00 03 and then three text bytes. The second shows that a text of length 0 is accepted.
  // In the last, the length claims four bytes and one follows.
  struct Row {
    const char* hex;
    bool decoded;
    unsigned int type;
  } rows[] = {
      {"D5 07 00 01 02 2A 00 03 61 62 63", true, 0x0001022A},
      {"D5 00 00 00 00 05 00 00", true, 5},
      {"D5 07 00 01 02", false, 0},           // the type runs short
      {"D5 07 00 00 00 05 00 04 61", false, 0},  // the text runs short
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hex);
    // Each row gets its own manager and transport, so the recorded lists start empty. The manager
    // is declared first and so destroyed last, which keeps the transport's pointer to it valid
    // throughout.
    Manager m;
    CMmCommandTransport t(CCmConnectionManager::Instance(), &m, 0);
    const std::vector<std::uint8_t> pdu = qvx_testing::Hex(r.hex);
    CCmMessageBlock block(pdu.data(), static_cast<std::uint32_t>(pdu.size()));
    // Cleared after construction, so that just the lines traced by OnReceive are counted.
    lines.clear();
    t.OnReceive(block, nullptr, nullptr);
    EXPECT_TRUE(m.calls.empty());
    if (r.decoded) {
      // Fatal, because the next checks index element 0.
      ASSERT_EQ(m.lookups.size(), 1u);
      EXPECT_EQ(m.lookups[0].first, &t);
      EXPECT_EQ(m.lookups[0].second, r.type);
      ASSERT_EQ(lines.size(), 1u);  // none is registered in the stand-in
      // The type is traced in decimal: 0x0001022A appears as 66090.
      EXPECT_NE(lines[0].find("OnRecvQosControlPdu, app_type: " + std::to_string(r.type)), std::string::npos);
    } else {
      // A PDU that runs short is dropped before the lookup, even when its type was complete and
      // only the text was cut, as in the fourth row.
      EXPECT_TRUE(m.lookups.empty());
    }
  }
  util_reset_for_testing();
}

TEST(CommandTransportDispatch, EveryTypeReachesItsHandlerAfterTheTypeByte) {
  util_reset_for_testing();
  // Types 12 and 195 share a handler and differ in the number passed, 0 and 1, while 51 and 76
  // share one without any difference. Type 31 is recognised but calls nothing; 13 and 0 are
  // unknown types.
  struct Row {
    std::uint8_t type;
    const char* handler;  // empty: nothing called
    long arg;
    bool withTransport;
  } rows[] = {
      {12, "OnMCSSessionJoin", 0, true},      {195, "OnMCSSessionJoin", 1, true},
      {14, "OnMCSSessionLeave", 0, true},     {16, "OnMCSChannelJoin", 0, true},
      {18, "OnMCSChannelLeave", 0, true},     {21, "OnMCSBindDataChannel", 0, false},
      {23, "OnMCSChannelChange", 0, true},    {24, "OnMCSChannelSubscribe", 0, true},
      {25, "OnMCSRosterChange", 0, true},     {26, "OnMCSSessionStatus", 0, true},
      {31, "", 0, false},                     {51, "OnMCSCommandReceive", 0, true},
      {76, "OnMCSCommandReceive", 0, true},   {68, "OnMCSPerfRpt", 0, true},
      {69, "OnMcsRejectUser", 0, true},       {70, "OnMCSBandWidthAdjust", 0, true},
      {81, "OnMcsEncryptInfo", 0, true},      {212, "OnMcsDownLinkReport", 200, false},
      {221, "OnMCSDataCRCAnswer", 0, true},   {253, "OnMCSMediaSDPAnswer", 0, true},
      {13, "", 0, false},                     {0, "", 0, false},
  };
  std::vector<std::string> lines;
  util_set_trace_capture_for_testing([&](int level, std::string_view line) {
    if (level <= 1) lines.emplace_back(line);
  });
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type));
    Manager m;
    CMmCommandTransport t(CCmConnectionManager::Instance(), &m, 0);
    // Two known bytes follow the type, so a handler given the block with the type byte still in
    // front, or with one byte too few, fails the comparison with AB CD.
    const std::uint8_t pdu[] = {r.type, 0xAB, 0xCD};
    CCmMessageBlock block(pdu, sizeof pdu);
    lines.clear();
    t.OnReceive(block, nullptr, nullptr);
    if (*r.handler == 0) {
      EXPECT_TRUE(m.calls.empty());
      // Separates a type that is ignored on purpose from an unknown one: 13 and 0 must produce
      // this line, 31 must not. The search text has to match the traced wording exactly, spelling
      // included.
      const bool warned = !lines.empty() && lines[0].find("Unknow head type = " + std::to_string(r.type)) != std::string::npos;
      EXPECT_EQ(warned, r.type != 31);
      continue;
    }
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0].name, r.handler);
    EXPECT_EQ(m.calls[0].a, r.arg);
    // Rows with withTransport false belong to handlers that take no transport argument, for which
    // the manager records null.
    EXPECT_EQ(m.calls[0].t, r.withTransport ? &t : nullptr);
    EXPECT_EQ(m.calls[0].rest, "\xAB\xCD");
    // Only the bind request on the command channel is worth an error.
    EXPECT_EQ(!lines.empty(), r.type == 21);
  }
  // An empty block is dropped.
  Manager m;
  CMmCommandTransport t(CCmConnectionManager::Instance(), &m, 0);
  // Room for one byte with nothing written, so the readable length is 0 and there is no type byte
  // to read.
  CCmMessageBlock empty(1);
  t.OnReceive(empty, nullptr, nullptr);
  EXPECT_TRUE(m.calls.empty());
  util_reset_for_testing();
}

class CommandConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    // Timers now move only when a test calls RunFor, so limits of five and fifteen seconds can be
    // checked to the millisecond without waiting for them.
    platform::RunLoop::Current().SetClock(&clock);
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    platform::net::ResetTrustForTesting();
    // With the test CA as an extra anchor, the server using pki.valid passes verification. The
    // reset before it drops whatever trust an earlier test set up.
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
  }
  void TearDown() override {
    // Work still queued runs here, while the thread is attached and the connection manager has not
    // yet been reset.
    platform::RunLoop::Current().RunUntilIdle();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    // SetPlainTcpCandidate is a static setting, so without this a test that switches it off would
    // change the tests after it.
    CMmCommandTransport::ResetForTesting();
    platform::net::ResetTrustForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // The run loop holds a pointer to this clock. Members outlive TearDown, so the loop is reset
  // before the clock goes away.
  platform::ManualClock clock;
  net_testing::TestPki pki;
};

// Three ways to the same result: choice 0 passes 3 as the third argument, choice 1 passes 2 as the
// second, and choice 2 keeps the ordinary 0 and 1 but turns the plain TCP candidate off.
TEST_F(CommandConnect, TypeThreeOrTheTlsOptionGivesOnlyTlsOn443) {
  for (int choice = 0; choice < 3; ++choice) {
    SCOPED_TRACE(choice);
    net_testing::TlsServer tls(*pki.valid);
    // Listens on the very address handed to Connect, so a plain attempt would show up in its
    // peers, while TLS has to go to 443 instead.
    transport_testing::TcpServer tcp(transport_testing::Answer::kSilent);
    // The TLS server listens on a port of its own, and attempts aimed at 443 are sent there.
    SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", tls.port);
    if (choice == 2) CMmCommandTransport::SetPlainTcpCandidate(false);
    Manager m;
    CMmCommandTransport t(CCmConnectionManager::Instance(), &m, 0);
    ASSERT_EQ(t.Connect(CCmInetAddr("127.0.0.1", tcp.port), choice == 1 ? 2 : 0, choice == 0 ? 3 : 1, 0, "", 0, nullptr),
              0u);
    ASSERT_TRUE(PumpUntil([&] { return !m.calls.empty(); }));
    // Twenty seconds passes both the five-second start of a TCP candidate and the fifteen-second
    // timeout, so a late attempt or a second report would be seen.
    platform::RunLoop::Current().RunFor(20s);
    // The predicate never holds, so this pumps socket events until its limit runs out. It gives
    // unwanted events a chance to arrive before the counts are checked.
    PumpUntil([] { return false; }, 50);
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0].name, "OnConnect");
    EXPECT_EQ(m.calls[0].a, 0);
    EXPECT_EQ(m.calls[0].b, 1);
    EXPECT_TRUE(t.IsConnected());
    EXPECT_TRUE(tcp.peers.empty());  // no plain candidate at all
    t.Disconnect(0);
    CMmCommandTransport::ResetForTesting();
  }
}

TEST_F(CommandConnect, TlsAtOnceAndTcpAfterFiveSeconds) {
  // Both candidates go to a plain listener that never answers a TLS
  // handshake: only TCP can win.
  transport_testing::TcpServer tcp(transport_testing::Answer::kSilent);
  Manager m;
  CMmCommandTransport t(CCmConnectionManager::Instance(), &m, 0);
  ASSERT_EQ(t.Connect(CCmInetAddr("127.0.0.1", tcp.port), 0, 1, 0, "", 0, nullptr), 0u);
  // The TLS type gives its two attempts at once (the second derived from
  // it); TCP waits.
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(tcp.peers.size(), 2u);
  // Stops one millisecond short of the TCP start. The counts must be unchanged here and change
  // after the last millisecond, which pins the delay at exactly five seconds.
  platform::RunLoop::Current().RunFor(4999ms);
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(tcp.peers.size(), 2u);
  EXPECT_TRUE(m.calls.empty());
  platform::RunLoop::Current().RunFor(1ms);
  ASSERT_TRUE(PumpUntil([&] { return !m.calls.empty(); }));
  // The two TLS connections plus the delayed TCP one. The silent listener is enough for TCP to
  // win, since a plain connect needs no reply from the application behind it.
  EXPECT_EQ(tcp.peers.size(), 3u);
  ASSERT_EQ(m.calls.size(), 1u);
  EXPECT_EQ(m.calls[0].name, "OnConnect");
  EXPECT_EQ(m.calls[0].a, 0);
  EXPECT_TRUE(t.IsConnected());
  // The TLS attempts were given up; nothing more is reported.
  platform::RunLoop::Current().RunFor(20s);
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(m.calls.size(), 1u);
  t.Disconnect(0);
}

// At 0 s the TLS attempts reach the silent server and hang; at 5 s the TCP candidate meets the
// closed port; at 15 s the connect as a whole gives up.
TEST_F(CommandConnect, NothingConnectsAndTheFailureComesAtFifteenSeconds) {
  transport_testing::TcpServer silent(transport_testing::Answer::kSilent);  // TLS handshakes hang here
  transport_testing::RefusingPort closed;
  SetSocketRedirectForTesting("127.0.0.1", 7100, "127.0.0.1", silent.port);
  Manager m;
  CMmCommandTransport t(CCmConnectionManager::Instance(), &m, 0);
  CMmCommandTransport::SetPlainTcpCandidate(true);
  ASSERT_EQ(t.Connect(CCmInetAddr("127.0.0.1", 7100), 0, 1, 0, "", 0, nullptr), 0u);
  // The delayed TCP candidate goes to the same redirect and connects, so
  // switch it to the closed port before it starts.
  SetSocketRedirectForTesting("127.0.0.1", 7100, "127.0.0.1", closed.port);
  // This span includes the refused TCP attempt at five seconds. That refusal must not be reported,
  // because the TLS attempts are still pending.
  platform::RunLoop::Current().RunFor(14999ms);
  PumpUntil([] { return false; }, 50);
  EXPECT_TRUE(m.calls.empty());
  platform::RunLoop::Current().RunFor(1ms);
  ASSERT_TRUE(PumpUntil([&] { return !m.calls.empty(); }));
  ASSERT_EQ(m.calls.size(), 1u);
  EXPECT_EQ(m.calls[0].name, "OnConnect");
  // The single report carries the overall timeout, not the refusal of the TCP candidate.
  EXPECT_EQ(m.calls[0].a, static_cast<long>(CM_ERROR_NETWORK_CONNECT_TIMEOUT));
  EXPECT_FALSE(t.IsConnected());
}

TEST_F(CommandConnect, GatewayReadsTheHeaderBlockFirst) {
  // The first row passes enc 0 and expects the gateway address in readable form; the second passes
  // enc 1 and expects the text given as Connect's fifth argument, ZW5j, in its place. Header names
  // differ between the rows and are compared byte for byte.
  struct Case {
    const char* name;
    std::uint32_t serverType;
    signed char enc;
    const char* want;
  } cases[] = {
      {"server type 1, empty location", 1, 0,
       "GET /\r\nHTTP/1.1\r\nExpires: Mon, 18 May 1974 00:00:00 GMT\r\nPragma: no-cache\r\nAccept: "
       "application/tandor-ssl-gateway, */*\r\nX-TND-Redirection-Address: tcp://127.0.0.1:7000\r\n"
       "X-TND-Redirection-Option: 1\r\n\r\n"},
      {"server type 0, encrypted address", 0, 1,
       "GET /\r\nHTTP/1.1\r\nExpires: Mon, 18 May 1974 00:00:00 GMT\r\nPragma: no-cache\r\nAccept: "
       "application/tandor-ssl-gateway, */*\r\nX-Tnd-Redirection-Enc-Addr: ZW5j\r\n"
       "TND-Redirection-Option: 1\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_testing::TlsServer gateway(*pki.valid);
    Manager m;
    CMmCommandTransport t(CCmConnectionManager::Instance(), &m, c.serverType);
    MmCmdGatewayParam param{"127.0.0.1:7000", ""};
    ASSERT_EQ(t.Connect(CCmInetAddr("127.0.0.1", gateway.port), 0, 1, c.enc, "ZW5j", 2, &param), 0u);
    const std::string want = c.want;
    // The connect report and the bytes reaching the gateway are separate events that may come in
    // either order, so both are awaited.
    ASSERT_TRUE(PumpUntil([&] { return !m.calls.empty() && gateway.read().size() >= want.size(); }));
    EXPECT_EQ(gateway.read(), want);
    EXPECT_EQ(m.calls[0].name, "OnConnect");
    EXPECT_EQ(m.calls[0].a, 0);
    t.Disconnect(0);
  }
}

TEST_F(CommandConnect, BadGatewayTextsStartNothing) {
  Manager m;
  CMmCommandTransport t(CCmConnectionManager::Instance(), &m, 1);
  // Each entry puts a control character in one of the two texts. A CR or LF would end a header
  // line early in the block sent to the gateway; 0x01 is refused as well.
  const MmCmdGatewayParam bad[] = {{"127.0.0.1:7000", "dc\r1"}, {"127.0.0.1:7000\n", ""}, {"127.0.0.1:7000", "a\x01"}};
  for (const auto& p : bad) EXPECT_EQ(t.Connect(CCmInetAddr("127.0.0.1", 9), 0, 1, 0, "", 1, const_cast<MmCmdGatewayParam*>(&p)), 30000001u);
  MmCmdGatewayParam ok{"127.0.0.1:7000", ""};
  // Here the gateway parameter is good and the line break sits in the encrypted address, which
  // must be checked too.
  EXPECT_EQ(t.Connect(CCmInetAddr("127.0.0.1", 9), 0, 1, 1, "enc\nX: y", 1, &ok), 30000001u);
  // Gateway mode without a parameter block is refused with the same code.
  EXPECT_EQ(t.Connect(CCmInetAddr("127.0.0.1", 9), 0, 1, 0, "", 2, nullptr), 30000001u);
  EXPECT_FALSE(t.m_pConnector);  // nothing was started
  // Runs past the fifteen-second limit to show that no timer was left behind: the refusal is
  // reported by the return value alone.
  platform::RunLoop::Current().RunFor(20s);
  EXPECT_TRUE(m.calls.empty());
}

TEST_F(CommandConnect, CertificateFailuresGoOnlyToTheCertificateHandler) {
  // The key pairs belong to the fixture's pki member, so these raw pointers stay valid for the
  // whole test.
  struct Case {
    const net_testing::KeyPair* kp;
    CmResult want;
  } cases[] = {{pki.unknownIssuer.get(), 12045}, {pki.wrongHost.get(), 12038}, {pki.expired.get(), 12037}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    net_testing::TlsServer server(*c.kp);
    SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", server.port);
    Manager m;
    CMmCommandTransport t(CCmConnectionManager::Instance(), &m, 0);
    // Third argument 3 allows only TLS on 443, so the connection reaches the redirected server
    // although the address names port 80.
    ASSERT_EQ(t.Connect(CCmInetAddr("127.0.0.1", 80), 0, 3, 0, "", 0, nullptr), 0u);
    ASSERT_TRUE(PumpUntil([&] { return !m.calls.empty(); }));
    // Also passes the fifteen-second timeout, so the single call checked next shows that no
    // OnConnect follows the certificate report.
    platform::RunLoop::Current().RunFor(20s);
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0].name, "OnMCSConnectCertification");
    EXPECT_EQ(m.calls[0].a, static_cast<long>(c.want));
    EXPECT_NE(m.certificate.find("-----BEGIN CERTIFICATE-----"), std::string::npos);
    EXPECT_FALSE(t.IsConnected());
  }
}

}  // namespace

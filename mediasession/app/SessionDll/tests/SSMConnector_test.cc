/*
 * Follows a session's request to its manager over real loopback connections, both plain HTTP and
 * TLS, and checks what the server read, what the sink was told and what was traced. The
 * certificate tests stop at a failed TLS handshake and go on when the caller accepts or cancels
 * through an option. The ticket travels in the request's URL, and several tests search the
 * captured traces to confirm that it never appears there.
 */
#include "mediasession/app/SessionDll/CSSMConnector.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "mediasession/app/SessionDll/StreamingSessionEntry.h"
#include "mediasession/app/SessionDll/tests/streaming_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

using streaming_testing::DrainThread;
using streaming_testing::PlainHttpServer;
using streaming_testing::PumpIdle;
using streaming_testing::PumpUntil;
using streaming_testing::RecordingSink;
using streaming_testing::SessionRig;
using streaming_testing::TraceLines;

const std::string kTicket = "SECRET-TICKET-4711";

// An empty string means that no answer is due yet, so the reply waits until the blank line ending
// the request head has arrived. Content-Length 7 is the length of "missing".
std::string Answer404(const std::string& got) {
  if (got.find("\r\n\r\n") == std::string::npos) return std::string();
  return "HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing";
}

class StreamingManager : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    // Keeps proxy settings in the environment from diverting the loopback requests.
    setenv("no_proxy", "*", 1);
    traces.Install();
    ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), 0);
  }
  void TearDown() override {
    PumpIdle();
    // Work running on the session thread may post back to this one, hence a second pump after the
    // drain. Trust and HTTP settings are reset once both are quiet.
    DrainThread(kABSessionThreadId);
    PumpIdle();
    ResetSocketRedirectsForTesting();
    CmDetachCurrentThread();
    platform::net::ResetTrustForTesting();
    platform::net::ResetHttpForTesting();
    util_reset_for_testing();
  }
  void NoTicketTraced() {
    for (const std::string& l : traces.Lines()) EXPECT_EQ(l.find(kTicket), std::string::npos) << l;
  }
  // The cast serves a parameter type that is not const; the string itself is constant and must not
  // be written through this pointer.
  unsigned char* Ticket() { return reinterpret_cast<unsigned char*>(const_cast<char*>(kTicket.data())); }
  unsigned TicketLen() const { return static_cast<unsigned>(kTicket.size()); }

  net_testing::TestPki pki;
  TraceLines traces;
};

TEST_F(StreamingManager, PlainHttpGetArrivesAndItsStatusReachesTheSession) {
  PlainHttpServer manager;
  manager.reply = Answer404;
  SessionRig rig;
  // The 5 is the conference id that the OnConnect trace repeats below. The last argument is 0 here
  // and 2 in the HTTPS tests.
  ASSERT_EQ(rig.session->Initialize(Ticket(), TicketLen(), nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, manager.port), 0);
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnReceiveFromSSM(),dwStatus = 404"); }));
  // rfind with position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(manager.read.rfind("GET /tndsa.smi?ticket=" + kTicket + "&version=50594304 HTTP/1.1\r\n", 0), 0u)
      << manager.read;
  EXPECT_TRUE(traces.Has("CSession::OnReceiveFromSSM(),dwStatus = 404, length = 7"));
  EXPECT_TRUE(traces.Has("CSSMConnector::SendData(),length = " + std::to_string(kTicket.size())));
  // The space right after the path shows that the trace stops before the query, which holds the
  // ticket.
  EXPECT_TRUE(traces.Has("CSSMConnector::Connect(), Url = http://127.0.0.1:" + std::to_string(manager.port) +
                         "/tndsa.smi "));
  // The answer was not 200: the connection is closed and a retry timed.
  EXPECT_TRUE(traces.Has("CSession::OnConnect(),conf id = 5,result = 0"));
  EXPECT_FALSE(rig.session->IsSsmConnected());
  EXPECT_TRUE(rig.sink.Calls().empty());
  NoTicketTraced();
}

TEST_F(StreamingManager, HttpsWithTheTestCaReachesTheManagerOn443) {
  net_testing::TlsServer manager(*pki.valid);
  manager.reply = Answer404;
  // The session connects to port 443, while the test server listens on a port of its own; the
  // redirect joins the two.
  SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", manager.port);
  SessionRig rig;
  ASSERT_EQ(rig.session->Initialize(Ticket(), TicketLen(), nullptr, 0, 0, 0, 5, false, nullptr, 0, 2), 0);
  char host[] = "127.0.0.1";
  // The port passed here does not reach the URL: the trace below shows https on 443, not 80.
  ASSERT_EQ(rig.session->JoinSession(host, 80), 0);
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnReceiveFromSSM(),dwStatus = 404, length = 7"); }));
  EXPECT_EQ(manager.read().rfind("GET /tndsa.smi?ticket=" + kTicket, 0), 0u);
  EXPECT_TRUE(traces.Has("CSSMConnector::Connect(), Url = https://127.0.0.1:443/tndsa.smi "));
  NoTicketTraced();
}

// The whole road across threads: a split session meets a certificate
// nobody trusts; the caller hears 3 on the main thread, the proxy keeps
// the report, and cancelling answers 1.
TEST_F(StreamingManager, ACertificateFailureWaitsForTheCallersDecision) {
  net_testing::TlsServer manager(*pki.unknownIssuer);
  manager.reply = Answer404;
  SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", manager.port);
  RecordingSink sink;
  CCmComAutoPtr<IStreamingSessionInterface> instance;
  ASSERT_EQ(MMCreateStreamingSessionInstance(&sink, instance, true), 0);
  ASSERT_EQ(instance->Initialize(Ticket(), TicketLen(), nullptr, 0, 0, 0, 5, false, nullptr, 0, 2), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(instance->JoinSession(host, 80), 0);
  // JoinSession has returned 0, but its outcome is still to come and reaches the sink when this
  // thread is pumped.
  EXPECT_TRUE(sink.Calls().empty());
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("join", 3); }));
  // The session works on another thread, yet the callback has to arrive on the caller's.
  EXPECT_EQ(sink.Calls().front().thread, std::this_thread::get_id());
  EXPECT_FALSE(sink.Has("event", 3));
  std::int32_t code = 0;
  void* codeOut = &code;
  // Options 7 and 8 read the kept failure: first the code 12045, then a text that describes the
  // certificate and contains its host name.
  ASSERT_EQ(instance->GetOpt(7, codeOut), 0);
  EXPECT_EQ(code, 12045);
  char key[kSsCertKeyBufferSize];
  void* keyOut = key;
  EXPECT_GT(instance->GetOpt(8, keyOut), 0);
  EXPECT_NE(std::string(key).find("localhost"), std::string::npos) << key;
  EXPECT_TRUE(manager.read().empty());  // nothing was sent to it
  // Option 9 carries the decision: 1 cancels and ends the join with 1, while 0, used in the next
  // test, accepts and connects again.
  signed char cancel = 1;
  ASSERT_EQ(instance->SetOpt(9, &cancel), 0);
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("join", 1); }));
  NoTicketTraced();
  instance->Destroy();
  // Drained here and not left to TearDown, because the sink and the server are locals and a late
  // callback would reach a sink that is already gone.
  DrainThread(kABSessionThreadId);
  PumpIdle();
}

// Accepting the certificate asks the manager again, now trusting it.
TEST_F(StreamingManager, AnAcceptedCertificateConnectsAgain) {
  net_testing::TlsServer manager(*pki.unknownIssuer);
  manager.reply = Answer404;
  SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", manager.port);
  SessionRig rig;
  ASSERT_EQ(rig.session->Initialize(Ticket(), TicketLen(), nullptr, 0, 0, 0, 5, false, nullptr, 0, 2), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, 80), 0);
  ASSERT_TRUE(PumpUntil([&] { return rig.sink.Has("join", 3); }));
  // The session stays pending at 1 until the caller decides, and is back at 0 once the accepted
  // connection has been answered.
  EXPECT_EQ(rig.session->GetCerPendingStatus(), 1u);
  signed char accept = 0;
  ASSERT_EQ(rig.session->SetOpt(9, &accept), 0);
  EXPECT_TRUE(traces.Has("CSession::SetOpt(), restart connect"));
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnReceiveFromSSM(),dwStatus = 404"); }));
  EXPECT_EQ(rig.session->GetCerPendingStatus(), 0u);
  NoTicketTraced();
}

TEST_F(StreamingManager, ACertificateCodeWithoutAnIdOnlyAsserts) {
  SessionRig rig;
  CSSMConnector* c = rig.session->GetSsmConnector();
  // An error id of -1 means that there is no stored certificate to ask about, so the caller hears
  // nothing and no decision becomes pending.
  c->OnConnect(12045, nullptr, -1);
  EXPECT_TRUE(traces.Has("errId != -1"));
  EXPECT_TRUE(rig.sink.Calls().empty());
  EXPECT_EQ(rig.session->GetCerPendingStatus(), 0u);
  EXPECT_FALSE(traces.Has("CSession::OnConnect()"));
  // Another failure is a plain connect failure for the session.
  c->OnConnect(31000001, nullptr, -1);
  EXPECT_TRUE(traces.Has("CSession::OnConnect(),conf id = 0,result = 10001"));
}

TEST_F(StreamingManager, ALongTicketStillSendsAnEmptyBody) {
  PlainHttpServer manager;
  manager.reply = [](const std::string& got) {
    return got.find("\r\n\r\n") == std::string::npos ? std::string() : std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  };
  SessionRig rig;
  CSSMConnector* c = rig.session->GetSsmConnector();
  CCmHttpUrl* url = nullptr;
  ASSERT_EQ(CCmChannelManager::Instance()->CreateUrl(url, "http://127.0.0.1:" + std::to_string(manager.port) +
                                                              "/tndsa.smi?ticket=" + kTicket),
            0u);
  EXPECT_EQ(c->Connect(url), 0);
  url->ReleaseReference();
  EXPECT_TRUE(traces.Has("CSSMConnector::Connect(), Url = http://127.0.0.1:" + std::to_string(manager.port) +
                         "/tndsa.smi "));
  // The channel has to be up before the direct SendData below.
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnConnect(),conf id = 0,result = 0"); }));
  // The session sent its own request already (without a ticket, as it
  // was never initialised); a 300-byte ticket adds nothing either.
  std::string ticket(300, 'T');
  const unsigned len = 300;
  // The length is traced as 300, yet the bytes themselves are not sent, as the checks on the
  // server's input show.
  EXPECT_EQ(c->SendData(reinterpret_cast<unsigned char*>(ticket.data()), len), 0);
  EXPECT_TRUE(traces.Has("CSSMConnector::SendData(),length = 300"));
  ASSERT_TRUE(PumpUntil([&] { return traces.Has("CSession::OnReceiveFromSSM(),dwStatus = 200, length = 2"); }));
  const std::size_t head = manager.read.find("\r\n\r\n");
  ASSERT_NE(head, std::string::npos);
  // The head ends with its four-byte blank line, so any body would make the input longer than head
  // + 4.
  EXPECT_EQ(manager.read.size(), head + 4);  // nothing after the head
  EXPECT_EQ(manager.read.find("TTTT"), std::string::npos);
  EXPECT_EQ(c->Disconnect(), 0);
  NoTicketTraced();
}

TEST_F(StreamingManager, DisconnectWithoutAChannelIsFine) {
  SessionRig rig;
  // With no channel open the call still returns 0, so callers need not check first.
  EXPECT_EQ(rig.session->GetSsmConnector()->Disconnect(), 0);
  EXPECT_EQ(CSSMConnector::TraceableUrl(nullptr), "");
}

}  // namespace

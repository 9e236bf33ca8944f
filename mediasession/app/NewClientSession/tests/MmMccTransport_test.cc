/*
 * Checks how CMmMccTransport builds its ticket URL and how it reports a request's life to its
 * session. The MccQuery tests call FormatTicket and FormatBOTicket directly and compare whole
 * strings, so key order and escaping are pinned as well as values. The MccConnect tests call
 * Connect against local TLS or plain HTTP servers and turn the run loop until the expected
 * callbacks have arrived. Session writes those callbacks to a log of text lines, which is what the
 * tests compare. Port, trust, proxy and run loop state is shared by the process, so the fixture
 * resets it after each test.
 */
#include "mediasession/app/NewClientSession/MmMccTransport.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/tests/http_test_server.h"
#include "mediasession/app/NewClientSession/tests/transport_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

using _NEWCS_::CMmMccTransport;
using transport_testing::PumpUntil;

// Records callbacks as text, in the order they come. One comparison with calls then checks which
// callbacks ran, how often, in what order and with what result.
class Session : public _NEWCS_::CMmClientSession {
 public:
  void OnConnect(CmResult r, CMmMccTransport* t) override { Log("OnConnect", r, t); }
  void OnReceiveMCCResponse(CCmMessageBlock* b, long status) override {
    // The body may lie in a chain of blocks. Joining them keeps the log line the same however the
    // network split the answer.
    calls.push_back("OnReceiveMCCResponse " + std::to_string(status) + " " + b->FlattenChained());
  }
  void OnDisconnect(CmResult r, CMmMccTransport* t) override { Log("OnDisconnect", r, t); }
  void OnTPSecurityCertification(signed char v, const CCmString& cert) override {
    // Kept out of the log, where only the number goes, so the exact log comparisons do not depend
    // on the certificate's text.
    certificate = cert;
    calls.push_back("OnTPSecurityCertification " + std::to_string(v));
  }
  void OnSSLCertification(CmResult r, CMmMccTransport* t) override { Log("OnSSLCertification", r, t); }

  std::vector<std::string> calls;
  CCmString certificate;
  // The test sets this to its transport after building it, because the transport's constructor
  // needs the session first. While it is null, a transport passed to a callback is logged as
  // "other".
  CMmMccTransport* self = nullptr;

 private:
  void Log(const char* n, CmResult r, CMmMccTransport* t) {
    // Null is tested before self, so a null transport logs as "none" even when self was not set. A
    // successful connect with self set gives "OnConnect 0 this".
    calls.push_back(std::string(n) + " " + std::to_string(r) + (t == nullptr ? " none" : t == self ? " this" : " other"));
  }
};

// The ticket holds +, / and = on purpose: the expected URLs carry them unescaped.
const std::uint8_t kTicket[] = "AbC+/9==";
// Leaves out the NUL that ends the literal; the array itself has 9 elements.
constexpr std::uint32_t kTicketLen = 8;

// Runs FormatTicket with the fixed ticket and returns the URL whatever the result was, so refused
// calls can be checked for an empty URL too.
std::string Query(CMmMccTransport& t, std::uint8_t type, const char* loc, std::uint32_t locLen, const CCmString* mcs,
                  const char* token, CmResult* result = nullptr) {
  CCmString url;
  const auto* tok = reinterpret_cast<const std::uint8_t*>(token);
  // A null token goes with length 0, which also keeps strlen away from a null pointer.
  const CmResult r = t.FormatTicket(url, type, kTicket, kTicketLen, mcs, loc, locLen, tok,
                                    token == nullptr ? 0 : static_cast<std::uint32_t>(strlen(token)));
  if (result != nullptr) *result = r;
  return url;
}

TEST(MccQuery, PageAndKeysInOrderWithValuesEscaped) {
  util_reset_for_testing();
  const CCmString mcs = "10.1.2.3:443";
  // Copied raw, the & would end the mcsip value and start a second ticket key. The expected text
  // has %26 there, while the = stays as it is because it cannot start a new key.
  const CCmString evil = "1.2.3.4&ticket=x";
  struct Row {
    const char* name;
    std::uint8_t type;
    const char* loc;
    // Counts bytes, not text length. "LOC-1\0" is passed with 6 and must still give LOC-1, and
    // "\0X" with 2 counts as no location: the text ends at the first NUL.
    std::uint32_t locLen;
    const CCmString* mcs;
    const char* token;
    // Changes the session or transport before the URL is built. Rows that need no change leave it
    // null.
    std::function<void(Session&, CMmMccTransport&)> setup;
    const char* want;
  } rows[] = {
      {"audio, hybrid, nothing else", 8, nullptr, 0, nullptr, nullptr,
       [](Session& s, CMmMccTransport&) { s.m_byHybridAudio = 1; }, "/tndma.smi?ticket=AbC+/9==&mcsip=&hybrid=1"},
      {"hybrid is only for audio", 4, nullptr, 0, nullptr, nullptr,
       [](Session& s, CMmMccTransport&) { s.m_byHybridAudio = 1; }, "/tndmv.smi?ticket=AbC+/9==&mcsip="},
      {"location, server, token", 16, "LOC-1\0", 6, &mcs, "tk=", nullptr,
       "/tndns.smi?ticket=AbC+/9==&locationid=LOC-1&mcsip=10.1.2.3:443&cbtoken=tk="},
      {"released: neither location nor server", 32, "LOC-1", 5, &mcs, nullptr,
       [](Session&, CMmMccTransport& t) { t.m_bReleased = true; }, "/tndms.smi?ticket=AbC+/9==&mcsip="},
      {"a location starting with NUL is none", 32, "\0X", 2, nullptr, nullptr, nullptr,
       "/tndms.smi?ticket=AbC+/9==&mcsip="},
      {"escaping keeps keys from being added", 32, "a&b=1#c %d", 10, &evil, "t t", nullptr,
       "/tndms.smi?ticket=AbC+/9==&locationid=a%26b=1%23c%20%25d&mcsip=1.2.3.4%26ticket=x&cbtoken=t%20t"},
      {"version for a long conference id", 32, nullptr, 0, nullptr, nullptr,
       [](Session& s, CMmMccTransport&) {
         // The location id is set as well, yet only version may appear: a long conference id
         // selects the version key.
         s.m_qwConfId = 1000000;
         s.m_dwRequiredServerVersion = 3;
         s.m_strSpaLocationId = "SPA";
       },
       "/tndms.smi?ticket=AbC+/9==&mcsip=&version=3"},
      {"short Pellas id: location key, no version", 32, nullptr, 0, nullptr, nullptr,
       [](Session& s, CMmMccTransport&) {
         // The same fields with server type 1 and id 5000 give the opposite choice: spalocationid
         // appears and version is left out. The space in the value becomes %20.
         s.m_dwServerType = 1;
         s.m_qwConfId = 5000;
         s.m_dwRequiredServerVersion = 3;
         s.m_strSpaLocationId = "SPA 1";
       },
       "/tndms.smi?ticket=AbC+/9==&mcsip=&spalocationid=SPA%201"},
      {"10000 is long for Pellas", 32, nullptr, 0, nullptr, nullptr,
       [](Session& s, CMmMccTransport&) {
         // Together with the 5000 row this places the Pellas limit above 5000 and no higher than
         // 10000.
         s.m_dwServerType = 1;
         s.m_qwConfId = 10000;
         s.m_dwRequiredServerVersion = 7;
         s.m_strSpaLocationId = "SPA";
       },
       "/tndms.smi?ticket=AbC+/9==&mcsip=&version=7"},
      {"high bits make an id long", 32, nullptr, 0, nullptr, nullptr,
       [](Session& s, CMmMccTransport&) {
         // The low 32 bits of this id are just 1. A comparison cut to 32 bits would take it for a
         // short id and drop the version key.
         s.m_qwConfId = 0x100000001ull;
         s.m_dwRequiredServerVersion = 2;
       },
       "/tndms.smi?ticket=AbC+/9==&mcsip=&version=2"},
      {"fjordel, token, conference-id version last", 32, nullptr, 0, nullptr, "T",
       [](Session& s, CMmMccTransport&) {
         // Two session keys stand on either side of the token: fjordel before cbtoken, confidver
         // after it. Appending both in one place would break the expected order.
         s.m_byFjordel = 1;
         s.m_ResvInfo.m_dwValue2 = 1;
       },
       "/tndms.smi?ticket=AbC+/9==&mcsip=&fjordel=1&cbtoken=T&confidver=1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Session s;
    CMmMccTransport t(CCmChannelManager::Instance(), &s);
    // Calling an empty std::function throws, so rows without a setup must be skipped here.
    if (r.setup) r.setup(s, t);
    // Starts at a value other than the expected 0, so the check below sees what the call returned.
    // The refused types further down start at 0 for the same reason.
    CmResult result = 1;
    EXPECT_EQ(Query(t, r.type, r.loc, r.locLen, r.mcs, r.token, &result), r.want);
    EXPECT_EQ(result, 0u);
  }
  // Without a session only the ticket, location, server and token keys.
  CMmMccTransport alone(CCmChannelManager::Instance(), nullptr);
  // Type 8 has no hybrid key here, since that value comes from the session.
  EXPECT_EQ(Query(alone, 8, nullptr, 0, &mcs, "T"), "/tndma.smi?ticket=AbC+/9==&mcsip=10.1.2.3:443&cbtoken=T");
  // Types are matched as whole values, not as bit masks: 5 contains the bit of type 4 and is still
  // refused. A refusal leaves the URL empty.
  for (std::uint8_t type : {0, 2, 5, 64}) {
    SCOPED_TRACE(static_cast<int>(type));
    CmResult result = 0;
    EXPECT_EQ(Query(alone, type, nullptr, 0, nullptr, nullptr, &result), "");
    EXPECT_EQ(result, 30000001u);
  }
}

// The sequence number has two sources. The argument is used on a reconnect or when host is 0;
// otherwise the session's m_dwBOSequenceId is used, and only in some cases. The first row shows
// the case with no sequenceid: host 1, no reconnect, and a session of the requested type 4 without
// hybrid audio.
TEST(MccQuery, BreakOutKeys) {
  util_reset_for_testing();
  struct Row {
    std::uint8_t type;
    signed char host;
    bool reconnect;
    // 65535 is the largest value this type holds and must be printed in full, not as a negative
    // number.
    std::uint16_t sequence;
    unsigned char sessType, hybrid;
    // Differs from the sequence argument in these rows so the output shows which one was used: the
    // last row has 7 and 12, and expects 12. A value of 0 is still written, as sequenceid=0.
    std::uint32_t boSequence;
    const char* tail;
  } rows[] = {
      {4, 1, false, 7, 4, 0, 9, "&mcsip=&bo=1"},
      {4, 1, true, 7, 4, 0, 9, "&mcsip=&bo=1&sequenceid=7"},
      {4, 0, false, 65535, 4, 0, 9, "&mcsip=&bo=1&sequenceid=65535"},
      {32, 1, false, 7, 32, 0, 0, "&mcsip=&bo=1&sequenceid=0"},
      {4, 1, false, 7, 8, 1, 12, "&mcsip=&bo=1&sequenceid=12"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tail);
    Session s;
    s.m_bySessionType = r.sessType;
    s.m_byHybridAudio = r.hybrid;
    s.m_dwBOSequenceId = r.boSequence;
    CMmMccTransport t(CCmChannelManager::Instance(), &s);
    // Despite its name this sets the flag, and it has to be set before the URL is built.
    t.IsReconnect(r.reconnect ? 1 : 0);
    CCmString url;
    ASSERT_EQ(t.FormatBOTicket(url, r.type, kTicket, kTicketLen, nullptr, r.host, r.sequence, nullptr, 0, nullptr, 0),
              0u);
    const std::string page = r.type == 4 ? "/tndmv.smi?ticket=AbC+/9==" : "/tndms.smi?ticket=AbC+/9==";
    EXPECT_EQ(url, page + r.tail);
  }
  CMmMccTransport alone(CCmChannelManager::Instance(), nullptr);
  CCmString url;
  // Unlike FormatTicket, which works without a session, the break-out form refuses a null one.
  EXPECT_EQ(alone.FormatBOTicket(url, 4, kTicket, kTicketLen, nullptr, 1, 0, nullptr, 0, nullptr, 0), 30000001u);
}

using transport_testing::HttpServer;

// Builds a complete response. Content-Length is taken from the body, so the client can tell where
// the answer ends without relying on the close.
std::string Answer(long status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Gives each test a fresh test PKI and clears the process-wide state around it.
class MccConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    // Keeps a proxy configured in the environment from taking the requests meant for the local
    // servers.
    setenv("no_proxy", "*", 1);
  }
  // Runs after the test body's locals are gone, so no transport or session from the body is alive
  // while the shared state is reset.
  void TearDown() override {
    CMmMccTransport::ResetForTesting();
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    CCmConnectionManager::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // Shortest form of Connect: fixed ticket, and no location, server or token. The expected query
  // therefore ends with an empty mcsip.
  CmResult Connect(CMmMccTransport& t, const std::string& addr, std::uint16_t port, std::uint8_t type = 32) {
    return t.Connect(addr.c_str(), port, type, kTicket, kTicketLen, nullptr, 0, nullptr, nullptr, 0);
  }
  net_testing::TestPki pki;
};

// Status 600 runs beside 200 to show that an unusual status still reaches OnReceiveMCCResponse
// with its body instead of becoming a failure.
TEST_F(MccConnect, HttpsDeliversTheWholeBodyWithItsStatusOnce) {
  for (long status : {200L, 600L}) {
    SCOPED_TRACE(status);
    net_testing::TlsServer controller(*pki.valid);
    controller.reply = [&](const std::string& got) {
      // The request can arrive in pieces. An empty reply sends nothing until the blank line that
      // ends the headers is there.
      if (got.size() < 4 || got.compare(got.size() - 4, 4, "\r\n\r\n") != 0) return std::string();
      // Announces 9 bytes but sends 3. The other 6 follow below, so the body has to be put
      // together from separate sends.
      return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 9\r\n\r\nabc";
    };
    CMmMccTransport::SetHttpsPortForTesting(controller.port);
    Session s;
    CMmMccTransport t(CCmChannelManager::Instance(), &s);
    s.self = &t;
    // The given port is for plain HTTP only.
    ASSERT_EQ(Connect(t, "localhost", 8080, 4), 0u);
    ASSERT_TRUE(PumpUntil([&] { return !s.calls.empty(); }, 20000));
    EXPECT_EQ(s.calls, std::vector<std::string>{"OnConnect 0 this"});
    // The channel is up before any answer; the answer starts once the
    // controller has read the request.
    ASSERT_TRUE(PumpUntil([&] { return controller.read().find("\r\n\r\n") != std::string::npos; }, 20000));
    controller.Send("def");
    controller.Send("ghi");
    // All 9 announced bytes are sent by now, so this close must not add an OnDisconnect to the
    // log.
    controller.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return s.calls.size() >= 2; }, 20000));
    EXPECT_EQ(s.calls[1], "OnReceiveMCCResponse " + std::to_string(status) + " abcdefghi");
    // Gives a late or repeated callback the chance to run before the count is checked.
    for (int i = 0; i < 50; ++i) platform::RunLoop::Current().RunUntilIdle();
    EXPECT_EQ(s.calls.size(), 2u);
    // Position 0 means the request starts with this line, not merely that it contains it.
    EXPECT_EQ(controller.read().find("GET /tndmv.smi?ticket=AbC+/9==&mcsip= HTTP/1.1\r\n"), 0u);
  }
}

// A controller that takes the request and never answers does not hold it
// for ever: the request ends as a drop with the framework's time-out.
TEST_F(MccConnect, ASilentControllerEndsTheRequestAfterItsAnswerTime) {
  platform::ManualClock clock;
  // Installed before Connect, so the request's time limit runs on this clock and the test need not
  // wait for real.
  platform::RunLoop::Current().SetClock(&clock);
  net_testing::TlsServer controller(*pki.valid);  // reads, never answers
  CMmMccTransport::SetHttpsPortForTesting(controller.port);
  Session s;
  CMmMccTransport t(CCmChannelManager::Instance(), &s);
  s.self = &t;
  ASSERT_EQ(Connect(t, "localhost", 8080, 4), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !s.calls.empty(); }, 20000));
  ASSERT_EQ(s.calls, std::vector<std::string>{"OnConnect 0 this"});
  // The request has to reach the controller before time moves; what is then timed is the wait for
  // an answer.
  ASSERT_TRUE(PumpUntil([&] { return controller.read().find("\r\n\r\n") != std::string::npos; }, 20000));
  // Stops one second short of the limit, where nothing may happen yet. The single second added
  // below reaches it exactly, which pins the limit from both sides.
  clock.Advance(std::chrono::seconds(CMmMccTransport::kAnswerSeconds - 1));
  for (int i = 0; i < 50; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(s.calls.size(), 1u);
  clock.Advance(std::chrono::seconds(1));
  ASSERT_TRUE(PumpUntil([&] { return s.calls.size() >= 2; }, 20000));
  EXPECT_EQ(s.calls, (std::vector<std::string>{"OnConnect 0 this", "OnDisconnect 31000002 none"}));
  // Ended: the controller's connection is closed.
  ASSERT_TRUE(PumpUntil([&] { return controller.conns.empty() || controller.conns.back()->peerClosed; }, 20000));
  // The loop holds a pointer to a local clock, so it is taken back before that clock goes out of
  // scope.
  platform::RunLoop::Current().SetClock(nullptr);
}

TEST_F(MccConnect, PlainHttpUsesTheGivenPort) {
  HttpServer controller;
  controller.reply = [](std::size_t, const std::string&) { return Answer(200, "mcs=1"); };
  Session s;
  // Switches the session from TLS to plain HTTP; only then does the port given to Connect count.
  s.m_nPlainHttp = 1;
  CMmMccTransport t(CCmChannelManager::Instance(), &s);
  s.self = &t;
  ASSERT_EQ(Connect(t, "127.0.0.1", controller.port, 8), 0u);
  ASSERT_TRUE(PumpUntil([&] { return s.calls.size() >= 2; }, 20000));
  EXPECT_EQ(s.calls, (std::vector<std::string>{"OnConnect 0 this", "OnReceiveMCCResponse 200 mcs=1"}));
  ASSERT_EQ(controller.requests.size(), 1u);
  EXPECT_EQ(controller.requests[0].find("GET /tndma.smi?ticket=AbC+/9==&mcsip= HTTP/1.1\r\n"), 0u);
  // One channel, no redirection header outside Pellas.
  EXPECT_EQ(controller.requests[0].find("X-TND-Redirection-Address"), std::string::npos);
}

// A refusal is reported by the return value alone: no callback follows and nothing reaches the
// controller.
TEST_F(MccConnect, RefusedRequestsOpenNoChannel) {
  HttpServer controller;
  Session s;
  s.m_nPlainHttp = 1;
  CMmMccTransport t(CCmChannelManager::Instance(), &s);
  const std::string at = "127.0.0.1:" + std::to_string(controller.port);
  EXPECT_EQ(Connect(t, "127.0.0.1", controller.port, 2), 30000001u);
  // A line break in the address would let it add header lines of its own to the request.
  EXPECT_EQ(Connect(t, "127.0.0.1\r\nX-A: b", controller.port), 30000001u);
  // The explicit length is the 9 characters of the address plus one control character, which is
  // refused like the line break above.
  EXPECT_EQ(Connect(t, std::string("127.0.0.1\x01", 10), controller.port), 30000001u);
  // A missing address, a missing ticket and a Send without a channel share this code, distinct
  // from the one for bad types and bad address text.
  EXPECT_EQ(t.Connect(nullptr, 80, 32, kTicket, kTicketLen, nullptr, 0, nullptr, nullptr, 0), 30000005u);
  EXPECT_EQ(t.Connect("127.0.0.1", 80, 32, nullptr, 0, nullptr, 0, nullptr, nullptr, 0), 30000005u);
  CCmMessageBlock block(1);
  EXPECT_EQ(t.Send(&block), 30000005u);
  // Turns the loop long enough for a connection started by mistake to show up in the checks below.
  for (int i = 0; i < 200; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(controller.requests.empty());
  EXPECT_TRUE(s.calls.empty());
}

// The race is over once a channel connects: the other one is dropped
// before it sends anything, and what the controller does with the
// winner's request is the request's outcome. One race per row, so each
// ends with fresh connections.
struct RaceRow {
  // Becomes the suffix of the generated test name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  bool answer;
  // The one log line expected after the successful OnConnect.
  const char* then;
};

class MccRace : public MccConnect, public ::testing::WithParamInterface<RaceRow> {};

TEST_P(MccRace, CarriesTheHeadersAndReportsOneSuccess) {
  const RaceRow r = GetParam();
  HttpServer controller;
  // The empty string leaves the winner without an answer. That must end as a disconnect, not as a
  // second attempt on the other channel.
  controller.reply = [&](std::size_t, const std::string&) { return r.answer ? Answer(200, "B") : std::string(); };
  Session s;
  s.m_nPlainHttp = 1;
  // Server type 1 brings in the race and the redirection header; the plain HTTP test leaves it
  // unset and expects no such header.
  s.m_dwServerType = 1;
  CMmMccTransport t(CCmChannelManager::Instance(), &s);
  s.self = &t;
  ASSERT_EQ(Connect(t, "127.0.0.1", controller.port), 0u);
  ASSERT_TRUE(PumpUntil([&] { return s.calls.size() >= 2; }, 20000));
  for (int i = 0; i < 100; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(s.calls, (std::vector<std::string>{"OnConnect 0 this", r.then}));
  // Two channels compete, but only the winner may send, so the controller sees a single request.
  ASSERT_EQ(controller.requests.size(), 1u);
  const std::string host = "127.0.0.1:" + std::to_string(controller.port);
  // The leading line break ties the match to the start of a header line, so the same text inside
  // another value would not count.
  EXPECT_NE(controller.requests[0].find("\r\nX-TND-Redirection-Address: http://" + host + "\r\n"), std::string::npos);
  EXPECT_NE(controller.requests[0].find("\r\nHost: " + host + "\r\n"), std::string::npos);
  // Searches again from just past the first match: finding nothing proves there is one Host line.
  EXPECT_EQ(controller.requests[0].find("\r\nHost: ", controller.requests[0].find("\r\nHost: ") + 1),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rows, MccRace,
                         ::testing::Values(RaceRow{"Answered", true, "OnReceiveMCCResponse 200 B"},
                                           RaceRow{"WinnerDropped", false, "OnDisconnect 31000003 none"}),
                         [](const ::testing::TestParamInfo<RaceRow>& i) { return std::string(i.param.name); });

TEST_F(MccConnect, PellasRaceWithBothFailedReportsOneFailure) {
  // Supplies a port that refuses connections, so both sides of the race fail.
  transport_testing::RefusingPort closed;
  Session s;
  s.m_nPlainHttp = 1;
  s.m_dwServerType = 1;
  CMmMccTransport t(CCmChannelManager::Instance(), &s);
  // The address already names its port: it is not written twice.
  const std::string addr = "127.0.0.1:" + std::to_string(closed.port);
  ASSERT_EQ(Connect(t, addr, closed.port), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !s.calls.empty(); }, 20000));
  for (int i = 0; i < 100; ++i) platform::RunLoop::Current().RunUntilIdle();
  // The first failure must not be reported while the other channel is open, nor the second one on
  // top of it.
  ASSERT_EQ(s.calls.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a prefix test. The result
  // code itself is left open.
  EXPECT_EQ(s.calls[0].rfind("OnConnect ", 0), 0u);
  EXPECT_NE(s.calls[0], "OnConnect 0 this");
  // The last five characters show that the failure was reported with a null transport.
  EXPECT_EQ(s.calls[0].substr(s.calls[0].size() - 5), " none");
}

// Runs both forms of Connect with an address that already carries its port; a second ":port" would
// break the exact header matches.
TEST_F(MccConnect, PellasHostTextHasThePortOnce) {
  HttpServer controller;
  controller.reply = [](std::size_t, const std::string&) { return Answer(200, ""); };
  const std::string host = "127.0.0.1:" + std::to_string(controller.port);
  for (bool breakOut : {false, true}) {
    SCOPED_TRACE(breakOut);
    // The controller serves both rounds, so the first round's requests must not be checked again
    // in the second.
    controller.requests.clear();
    Session s;
    s.m_nPlainHttp = 1;
    s.m_dwServerType = 1;
    CMmMccTransport t(CCmChannelManager::Instance(), &s);
    // The overload with two leading numbers makes the break-out request.
    const CmResult r = breakOut ? t.Connect(1, 3, host.c_str(), controller.port, 4, kTicket, kTicketLen, nullptr, 0,
                                            nullptr, nullptr, 0)
                                : Connect(t, host, controller.port);
    ASSERT_EQ(r, 0u);
    // The answer has an empty body, and the wait relies on it still producing a second callback.
    ASSERT_TRUE(PumpUntil([&] { return !controller.requests.empty() && s.calls.size() >= 2; }, 20000));
    for (const std::string& req : controller.requests) {
      EXPECT_NE(req.find("\r\nX-TND-Redirection-Address: http://" + host + "\r\n"), std::string::npos) << req;
      EXPECT_NE(req.find("\r\nHost: " + host + "\r\n"), std::string::npos) << req;
    }
    if (breakOut) {
      // The space right after bo=1 shows that no sequenceid follows, although 3 was passed.
      EXPECT_NE(controller.requests[0].find("&bo=1 HTTP/1.1"), std::string::npos);
    }
  }
}

TEST_F(MccConnect, OnSendEndsTheRequest) {
  HttpServer controller;
  controller.reply = [](std::size_t, const std::string&) { return Answer(200, "x"); };
  Session s;
  s.m_nPlainHttp = 1;
  CMmMccTransport t(CCmChannelManager::Instance(), &s);
  s.self = &t;
  ASSERT_EQ(Connect(t, "127.0.0.1", controller.port), 0u);
  // Called before the loop has run, so no OnConnect has been logged. The disconnect is reported
  // from inside this call, which is why the log can be checked without pumping.
  t.OnSend(nullptr, nullptr);
  EXPECT_EQ(s.calls, std::vector<std::string>{"OnDisconnect 30000014 none"});
  CCmMessageBlock block(1);
  EXPECT_EQ(t.Send(&block), 30000005u);  // no channel left
  // The abandoned connect must stay silent even once the loop gets to it.
  for (int i = 0; i < 200; ++i) platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(s.calls.size(), 1u);
}

TEST_F(MccConnect, ARefusedCertificateGoesToTheCertificateCallsOnly) {
  // Pairs a server certificate with the code it must produce: unknown issuer 12045, wrong host
  // name 12038, expired 12037.
  struct Row {
    const net_testing::KeyPair* kp;
    CmResult code;
  } rows[] = {{pki.unknownIssuer.get(), 12045}, {pki.wrongHost.get(), 12038}, {pki.expired.get(), 12037}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    net_testing::TlsServer controller(*r.kp);
    CMmMccTransport::SetHttpsPortForTesting(controller.port);
    Session s;
    CMmMccTransport t(CCmChannelManager::Instance(), &s);
    ASSERT_EQ(Connect(t, "localhost", 80), 0u);
    ASSERT_TRUE(PumpUntil([&] { return s.calls.size() >= 2; }, 20000));
    // The certificate is handed over first and the code second. Neither OnConnect nor OnDisconnect
    // may appear, so the session learns of this failure through the certificate calls alone.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"OnTPSecurityCertification 1",
                                                 "OnSSLCertification " + std::to_string(r.code) + " none"}));
    EXPECT_NE(s.certificate.find("-----BEGIN CERTIFICATE-----"), std::string::npos);
  }
}

TEST_F(MccConnect, AnOverlongAnswerFailsTheRequest) {
  HttpServer controller;
  // One byte over the limit, the smallest body that has to be refused.
  const std::string big(CMmMccTransport::kMaxResponseBody + 1, 'z');
  controller.reply = [&](std::size_t, const std::string&) { return Answer(200, big); };
  Session s;
  s.m_nPlainHttp = 1;
  CMmMccTransport t(CCmChannelManager::Instance(), &s);
  s.self = &t;
  ASSERT_EQ(Connect(t, "127.0.0.1", controller.port), 0u);
  ASSERT_TRUE(PumpUntil([&] { return s.calls.size() >= 2; }, 20000));
  for (int i = 0; i < 100; ++i) platform::RunLoop::Current().RunUntilIdle();
  // The connect had already been reported, so the failure comes as a disconnect. Neither the 200
  // status nor a cut-off body is passed on.
  EXPECT_EQ(s.calls, (std::vector<std::string>{"OnConnect 0 this", "OnDisconnect 30000001 none"}));
}

}  // namespace

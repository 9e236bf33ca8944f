#include "mediasession/app/SessionDll/CSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "mediasession/app/SessionDll/tests/streaming_test_support.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

namespace {

using streaming_testing::PumpIdle;
using streaming_testing::SessionRig;
using streaming_testing::TraceLines;

unsigned char kTicket[] = "TKT";

class StreamingSession : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    traces.Install();
    ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), 0);
  }
  void TearDown() override {
    PumpIdle();
    CmDetachCurrentThread();
    util_reset_for_testing();
  }
  TraceLines traces;
};

TEST_F(StreamingSession, InitializeNeedsATicketAndKnowsTwoEncryptionTypes) {
  SessionRig rig;
  CSession* s = rig.session;
  EXPECT_EQ(s->Initialize(nullptr, 3, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 10001);
  EXPECT_EQ(s->Initialize(kTicket, 0, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 10001);
  EXPECT_FALSE(s->IsInitialized());
  EXPECT_TRUE(traces.Has("CSession::Initialize(), lpFileName is NULL or dwFileNamelen is 0"));
  char host[] = "127.0.0.1";
  EXPECT_EQ(s->JoinSession(host, 1), 10002);
  EXPECT_TRUE(traces.Has("CSession::JoinSession, UnInitalized, ConfId: 0"));

  // Type 1 is refused but keeps the ticket: a join still goes ahead.
  EXPECT_EQ(s->Initialize(kTicket, 3, nullptr, 0, 0, 0, 5, false, nullptr, 0, 1), 10001);
  EXPECT_TRUE(s->IsInitialized());
  EXPECT_TRUE(traces.Has("encryption type.encryption type 1"));
  EXPECT_EQ(s->JoinSession(host, 1), 0);
  ASSERT_NE(s->GetSsmUrl(), nullptr);
  EXPECT_EQ(s->GetSsmUrl()->GetScheme(), "http");
  EXPECT_EQ(s->GetSsmUrl()->GetPort(), 1);

  // Type 2 asks over https on 443, whatever port the join names.
  traces.Clear();
  EXPECT_EQ(s->Initialize(kTicket, 3, nullptr, 0, 0, 0, 5, false, nullptr, 0, 2), 0);
  EXPECT_FALSE(traces.Has("plain HTTP"));
  EXPECT_EQ(s->JoinSession(host, 8080), 0);
  EXPECT_EQ(s->GetSsmUrl()->GetScheme(), "https");
  EXPECT_EQ(s->GetSsmUrl()->GetPort(), 443);
  EXPECT_EQ(s->JoinSession(nullptr, 1), 10001);
  EXPECT_TRUE(traces.Has("pszAppSvrIP"));
}

TEST_F(StreamingSession, PlainEncryptionWarnsThatTheTicketTravelsInTheClear) {
  SessionRig rig;
  EXPECT_EQ(rig.session->Initialize(kTicket, 3, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  bool warned = false;
  for (const std::string& l : traces.Lines())
    if (l.find("WARNING: ") != std::string::npos && l.find("plain HTTP") != std::string::npos) warned = true;
  EXPECT_TRUE(warned);
}

TEST_F(StreamingSession, TheManagerUrlCarriesTicketLocationVersionAndConfIdFlag) {
  SessionRig rig;
  CSession* s = rig.session;
  unsigned char loc[] = "L9";
  ASSERT_EQ(s->Initialize(kTicket, 3, nullptr, 0, 0, 0, 5, true, loc, 2, 0), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(s->JoinSession(host, 1), 0);
  EXPECT_EQ(s->GetSsmUrl()->GetPath(), "/tndsa.smi?ticket=TKT&locationid=L9&version=50594304&confidver=1");
  std::uint32_t noVersion = 0;
  ASSERT_EQ(s->SetOpt(3, &noVersion), 0);
  // A null location id keeps the one before.
  ASSERT_EQ(s->Initialize(kTicket, 3, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  ASSERT_EQ(s->JoinSession(host, 1), 0);
  EXPECT_EQ(s->GetSsmUrl()->GetPath(), "/tndsa.smi?ticket=TKT&locationid=L9");
}

TEST_F(StreamingSession, OptionTable) {
  SessionRig rig;
  CSession* s = rig.session;
  std::uint32_t v = 102;
  struct Row {
    unsigned option;
    void* value;
    int result;
  };
  for (const Row& r : {Row{0, nullptr, 30000001}, Row{1, nullptr, 30000001}, Row{2, nullptr, 30000001},
                       Row{3, nullptr, 0}, Row{4, nullptr, 0}, Row{5, nullptr, 0}, Row{6, nullptr, 30000001},
                       Row{9, nullptr, 30000001}, Row{7, &v, 30000001}, Row{8, &v, 30000001}, Row{42, &v, 30000001},
                       Row{2, &v, 0}, Row{6, &v, 0}}) {
    SCOPED_TRACE(r.option);
    EXPECT_EQ(s->SetOpt(r.option, r.value), r.result);
  }
  EXPECT_TRUE(traces.Has("CSession::SetOpt Required VerInfo: Null"));
  EXPECT_TRUE(traces.Has("CSession::SetOpt(), option spa_location_id value is NULL"));
  EXPECT_TRUE(traces.Has("CSession::SetOpt(),unknown Opt type = 42"));
  void* out = &v;
  EXPECT_EQ(s->GetOpt(2, out), 0);
  ASSERT_NE(out, &v);
  EXPECT_EQ(*static_cast<std::uint32_t*>(out), 102u);
  void* same = &v;
  EXPECT_EQ(s->GetOpt(5, same), 0);
  EXPECT_EQ(same, &v);

  struct Gw {
    const char* given;
    const char* kept;
  };
  for (const Gw& g : {Gw{"https://gw.example:443", "gw.example:443"}, Gw{"gw.example:443", "gw.example:443"}}) {
    traces.Clear();
    ASSERT_EQ(s->SetOpt(1, const_cast<char*>(g.given)), 0);
    EXPECT_TRUE(traces.Has(std::string("DC SSL Gateway = ") + g.kept));
  }
}

TEST_F(StreamingSession, SmallOperations) {
  SessionRig rig;
  CSession* s = rig.session;
  char buf[kSsCertKeyBufferSize];
  EXPECT_EQ(s->StreamingEvent(1, buf), 10001);  // no server known yet
  EXPECT_EQ(s->RequireServerData(1), 0);
  const char text[] = "abcabc";
  EXPECT_EQ(CSession::FindChrInStr(text, 'c', 6), text + 2);
  EXPECT_EQ(CSession::FindChrInStr(text, 'c', 2), nullptr);
  EXPECT_EQ(CSession::ASStrChr(nullptr, 'c', 2), nullptr);
  EXPECT_TRUE(traces.Has("CSession::ASStrChr, Error pszSource is NULL"));
  for (long code : {12037L, 12038L, 12045L, 12057L, 12169L, 12170L}) EXPECT_TRUE(CSession::IsSSLCertification(code));
  for (long code : {0L, 12036L, 12171L, 10011L}) EXPECT_FALSE(CSession::IsSSLCertification(code));
}

TEST_F(StreamingSession, LeavingAnIdleSessionSendsNoTeardownButAnswers) {
  SessionRig rig;
  EXPECT_EQ(rig.session->LeaveSession(), 0);
  EXPECT_TRUE(rig.sink.Has("leave", 36));
  EXPECT_FALSE(traces.Has("CRTSPClient::Reject"));
}

TEST_F(StreamingSession, RandomIntervalsStayInTheirRangeAndFollowTheSeed) {
  SessionRig rig;
  CSession* s = rig.session;
  EXPECT_EQ(s->GetRandomInterval(10, 0), 10u);
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 400; ++i) {
    const std::uint32_t v = s->GetRandomInterval(10, 10);
    ASSERT_GE(v, 10u);
    ASSERT_LE(v, 19u);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 10u);
  for (int i = 0; i < 100; ++i) {
    const std::uint32_t v = s->GetRandomInterval(2, 3);
    ASSERT_GE(v, 2u);
    ASSERT_LE(v, 4u);
  }
  std::vector<std::uint32_t> a, b;
  s->SetRandomSeedForTesting(99);
  for (int i = 0; i < 8; ++i) a.push_back(s->GetRandomInterval(0, 1000));
  s->SetRandomSeedForTesting(99);
  for (int i = 0; i < 8; ++i) b.push_back(s->GetRandomInterval(0, 1000));
  EXPECT_EQ(a, b);
  // Two sessions are seeded apart.
  SessionRig other;
  std::vector<std::uint32_t> c;
  s->SetRandomSeedForTesting(99);
  for (int i = 0; i < 8; ++i) c.push_back(other.session->GetRandomInterval(0, 1000000));
  std::vector<std::uint32_t> d;
  for (int i = 0; i < 8; ++i) d.push_back(s->GetRandomInterval(0, 1000000));
  EXPECT_NE(c, d);
}

TEST_F(StreamingSession, ASecondCertificateFailureIsReportedAgain) {
  SessionRig rig;
  CSession* s = rig.session;
  s->OnSSLCertification(12045, "key-1");
  s->OnSSLCertification(12038, "key-2");
  EXPECT_TRUE(traces.Has("once only have one ssl certification, dwCerPendingStatus=1"));
  EXPECT_EQ(s->GetCerKey(), "key-2");
  EXPECT_EQ(s->GetCerPendingStatus(), 1u);
  char buf[kSsCertKeyBufferSize];
  void* out = buf;
  EXPECT_EQ(rig.proxy->GetOpt(8, out), 5);
  EXPECT_STREQ(buf, "key-2");
  // A decision while nothing is pending is handed on, and no reconnect.
  signed char cancel = 1;
  ASSERT_EQ(s->SetOpt(9, &cancel), 0);
  EXPECT_EQ(s->GetCerPendingStatus(), 0u);
  signed char accept = 0;
  traces.Clear();
  ASSERT_EQ(s->SetOpt(9, &accept), 0);
  EXPECT_TRUE(traces.Has("CSession::SetOpt(), certification flag"));
  EXPECT_FALSE(traces.Has("restart connect"));
  // Pending without a URL to go back to.
  s->OnSSLCertification(12045, "key-3");
  EXPECT_EQ(s->SetOpt(9, &accept), 30000001);
  EXPECT_TRUE(traces.Has("m_pSsmUrl.Get()"));
}

TEST_F(StreamingSession, JoinEndingResultsStopTheJoin) {
  SessionRig rig;
  CSession* s = rig.session;
  s->OnConnect(s->GetSsmConnector(), 31000019);
  s->OnConnect(nullptr, 31000020);
  EXPECT_EQ(rig.sink.Summary(), "join:1 join:1 ");
  s->OnConnect(s->GetSsmConnector(), 10011);
  EXPECT_TRUE(rig.sink.Has("join", 3));
  s->OnConnect(reinterpret_cast<void*>(0x10), 10001);  // not one of its connectors
  EXPECT_EQ(rig.sink.Calls().size(), 3u);
}

}  // namespace

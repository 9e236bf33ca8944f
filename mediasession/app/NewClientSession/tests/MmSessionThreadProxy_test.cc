// The session thread proxy: create and destroy through the exports, calls
// queued to the task thread, callbacks relayed to the main thread in
// order, direct deliveries, options, data sends and their results, leave
// and stop, and sends racing the session's life on the task thread.
#include "mediasession/app/NewClientSession/MmSessionThreadProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/mediasession/app/NewClientSession/ready_session.h"
#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionExports.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/tests/proxy_test_support.h"
#include "mediasession/app/NewClientSession/tests/session_test_support.h"
#include "mediasession/app/NewClientSession/tests/thread_event_support.h"
#include "mediasession/app/SessionDll/tests/streaming_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

namespace {

using _NEWCS_::CMmClientSession;
using _NEWCS_::CMmSessionThreadProxy;
using streaming_testing::DrainThread;
using streaming_testing::PumpIdle;
using streaming_testing::PumpUntil;
using streaming_testing::TraceLines;

constexpr int kTask = 2000, kForward = 2002, kSend = 2006;

// Records callbacks with the thread they arrived on.
class ThreadSink : public session_testing::Sink {
 public:
  void OnSessionJoin(int r, int reason, CMmSID sid, CMmSID uid) override {
    Note();
    session_testing::Sink::OnSessionJoin(r, reason, sid, uid);
  }
  void OnSessionStatus(CMmSID id, unsigned int s) override {
    Note();
    session_testing::Sink::OnSessionStatus(id, s);
  }
  void OnRosterChanged(unsigned char, const CMmRosterInfo* r, unsigned int n) override {
    Note();
    roster = r;
    for (unsigned int i = 0; i < n; ++i) rosterTexts.push_back(r[i].m_strText);
    calls.push_back("OnRosterChanged " + std::to_string(n));
  }
  void OnReceiveCommand(CMmSID, unsigned int n, unsigned char* d) override {
    Note();
    calls.push_back("OnReceiveCommand " + std::string(reinterpret_cast<char*>(d), n));
  }
  void OnReceiveData(CMmSID id, unsigned char a, unsigned char b, unsigned short v, unsigned int n,
                     unsigned char* d) override {
    Note();
    session_testing::Sink::OnReceiveData(id, a, b, v, n, d);
  }
  void Note() { threads.push_back(std::this_thread::get_id()); }
  std::vector<std::thread::id> threads;
  const CMmRosterInfo* roster = nullptr;
  std::vector<std::string> rosterTexts;
};

// Runs fn on a library thread, as the session would call the proxy there,
// and waits for it.
void OnThread(int id, std::function<void()> fn) { ASSERT_EQ(thread_testing::OnThread(id, std::move(fn)), 0); }
using thread_testing::FnEvent;

class SessionProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    traces.Install();
    ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), 0);
  }
  void TearDown() override {
    for (IMmClientSession*& p : proxies)
      if (p != nullptr) MMDestroyClientSession(0, &p);
    Settle();
    CCmThreadManager::ResetForTesting();
    CMmSessionThreadProxy::ResetForTesting();
    PumpIdle();
    _NEWCS_::MmClientSessionResetForTesting();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // Everything queued on the library's threads and then the main thread
  // has run.
  static void Settle() {
    DrainThread(kTask);
    DrainThread(kSend);
    DrainThread(kForward);
    PumpIdle();
  }
  IMmClientSession* Create(unsigned char type, IMmClientSessionSink* sink) {
    IMmClientSession* p = nullptr;
    EXPECT_EQ(MMCreateClientSession(type, sink, &p, 1), 0);
    proxies.push_back(p);
    return p;
  }
  static CMmSessionThreadProxy* Proxy(IMmClientSession* p) { return static_cast<CMmSessionThreadProxy*>(p); }
  // A session ready to send on a wire of its own, made by a manager of its
  // own on the task thread.
  struct ReadySend {
    IMmClientSession* p = nullptr;
    bench_testing::ReadyManager* manager = nullptr;
    proxy_testing::Wire* wire = nullptr;
  };
  bool CreateReady(IMmClientSessionSink& sink, ReadySend& r) {
    ACmThread* task = nullptr;
    if (CCmThreadManager::Instance()->CreateUserTaskThread("NewClientSession_task", task, 1, 1, kTask) != 0)
      return false;
    r.manager = new bench_testing::ReadyManager();
    OnThread(kTask, [m = r.manager] { _NEWCS_::s_pSessManager = m; });
    r.p = Create(4, &sink);
    r.wire = new proxy_testing::Wire(CM_TRANSPORT_KIND_TLS);
    r.wire->AddReference();
    bool ready = false;
    OnThread(kTask, [&] { ready = bench_testing::MakeReady(*r.manager, Proxy(r.p)->SessionForTesting(), r.wire, false); });
    return ready;
  }
  void Finish(ReadySend& r) {
    OnThread(kTask, [&] { r.manager->Clear(); });
    ASSERT_EQ(MMDestroyClientSession(4, &proxies[0]), 0);
    r.wire->ReleaseReference();
  }
  int Count(const std::string& needle) {
    int n = 0;
    for (const auto& l : traces.Lines()) n += l.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }
  TraceLines traces;
  std::vector<IMmClientSession*> proxies;
};

TEST_F(SessionProxy, CreatedOnTheMainThreadStartsASessionOnTheTaskThread) {
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSplitedTag(), 1);
  DrainThread(kTask);
  CMmClientSession* s = Proxy(p)->SessionForTesting();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_bySessionType, 8);
  EXPECT_NE(CCmThreadManager::Instance()->GetThread(kTask), nullptr);
  EXPECT_NE(CCmThreadManager::Instance()->GetThread(kForward), nullptr);
  EXPECT_NE(CCmThreadManager::Instance()->GetThread(kSend), nullptr);

  // A second proxy finds the threads and shares the manager.
  ACmThread* task = CCmThreadManager::Instance()->GetThread(kTask);
  const int made = Count("Create Task Thread") + Count("Create Another Thread: ");
  IMmClientSession* q = Create(4, &sink);
  DrainThread(kTask);
  EXPECT_EQ(Count("Create Task Thread") + Count("Create Another Thread: "), made);
  EXPECT_EQ(CCmThreadManager::Instance()->GetThread(kTask), task);
  EXPECT_EQ(CMmSessionThreadProxy::SessManagerForTesting()->GetSessionCount(), 2u);

  // The last close deletes the manager.
  ASSERT_EQ(MMDestroyClientSession(8, &proxies[0]), 0);
  EXPECT_NE(CMmSessionThreadProxy::SessManagerForTesting(), nullptr);
  ASSERT_EQ(MMDestroyClientSession(4, &proxies[1]), 0);
  EXPECT_EQ(q, q);
  EXPECT_EQ(proxies[1], nullptr);
  EXPECT_EQ(CMmSessionThreadProxy::SessManagerForTesting(), nullptr);
}

TEST_F(SessionProxy, CreatedOffTheMainThreadIsRefusedAndCounted) {
  ThreadSink sink;
  const int before = _NEWCS_::MmCreateCountForTesting();
  int result = 0;
  IMmClientSession* marker = reinterpret_cast<IMmClientSession*>(0x1);
  IMmClientSession* out = marker;
  std::thread([&] { result = MMCreateClientSession(8, &sink, &out, 1); }).join();
  EXPECT_EQ(result, 30000001);
  EXPECT_EQ(out, marker);
  EXPECT_EQ(_NEWCS_::MmCreateCountForTesting(), before + 1);
  EXPECT_EQ(Count("Global::MMCreateClientSessionEx, Create Error"), 1);
}

TEST_F(SessionProxy, CallbacksReachTheMainThreadAsCopiesInTheSessionsOrder) {
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  unsigned char ticket[] = "T";
  EXPECT_EQ(p->JoinSession(const_cast<char*>("127.0.0.1"), 1, 0, ticket, 1, nullptr, 0, nullptr, 0, 1, 2, 3), 0);
  // The join returned at once; the session's report of its refused
  // connection comes later, on the main thread.
  EXPECT_TRUE(sink.calls.empty());
  ASSERT_TRUE(PumpUntil([&] { return !sink.calls.empty(); }));
  EXPECT_EQ(sink.calls[0].rfind("OnSessionJoin ", 0), 0u) << sink.calls[0];
  EXPECT_EQ(sink.threads[0], std::this_thread::get_id());
  EXPECT_GE(Count("CMmClientSession::JoinSession"), 1);
  Settle();
  sink.calls.clear();
  sink.threads.clear();

  std::thread::id task;
  std::vector<CMmRosterInfo> roster(2);
  roster[0].m_strText = "ann";
  roster[1].m_strText = "bob";
  OnThread(kTask, [&] {
    task = std::this_thread::get_id();
    auto* face = static_cast<IMmClientSessionSink*>(Proxy(p));
    face->OnSessionJoin(0, 0, CMmSID(7), CMmSID(9));
    face->OnRosterChanged(1, roster.data(), 2);
    face->OnSessionStatus(CMmSID(7), 55005);
    unsigned char relayed[] = "xyz";
    face->OnReceiveCommand(CMmSID(7), 3, relayed);
    relayed[0] = 'Q';  // the relay carries its own copy
    unsigned char direct[] = "\xfb" "ab";
    face->OnReceiveCommand(CMmSID(7), 3, direct);
  });
  roster.clear();  // the session's own copy is gone
  ASSERT_TRUE(PumpUntil([&] { return sink.calls.size() >= 5; }));
  Settle();
  // The 251 command comes at once, on the task thread; the rest in order on
  // the main thread.
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"OnReceiveCommand \xfb" "ab", "OnSessionJoin 0 0 7 9",
                                                  "OnRosterChanged 2", "55005", "OnReceiveCommand xyz"}));
  EXPECT_EQ(sink.rosterTexts, (std::vector<std::string>{"ann", "bob"}));
  ASSERT_EQ(sink.threads.size(), 5u);
  EXPECT_EQ(sink.threads[0], task);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(sink.threads[i], std::this_thread::get_id());

  // Media data is delivered directly, on the session's thread.
  OnThread(kTask, [&] {
    unsigned char d[] = "md";
    static_cast<IMmClientSessionSink*>(Proxy(p))->OnReceiveData(CMmSID(7), 1, 2, 3, 2, d);
  });
  EXPECT_EQ(sink.calls.back(), "OnReceiveData 7 1 2 3 md");
  EXPECT_EQ(sink.threads.back(), task);
}

TEST_F(SessionProxy, OptionsCopyTheirValueByTheTable) {
  struct Row {
    unsigned int option;
    int result;
    unsigned int length;
  };
  const char text[] = "abc";
  for (const Row& r : {Row{11, 0, 4}, Row{3, 0, 4}, Row{36, 0, 1}, Row{42, 0, 1}, Row{16, 0, 4}, Row{5, 30000001, 0},
                       Row{41, 30000001, 0}}) {
    unsigned int len = 0;
    EXPECT_EQ(CMmSessionThreadProxy::GetOptValLen(r.option, const_cast<char*>(text), len), r.result) << r.option;
    EXPECT_EQ(len, r.length) << r.option;
  }
  unsigned int len = 0;
  EXPECT_EQ(CMmSessionThreadProxy::GetOptValLen(3, nullptr, len), 30000005);

  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  char hint[] = "abc";
  std::uint32_t mode = 2;
  unsigned char fjordel = 1;
  StMmRevedInfo info;
  info.m_dwValue1 = 5;
  info.m_strText1 = "r1";
  std::uint32_t five = 9;
  EXPECT_EQ(p->SetOpt(11, hint), 0);
  EXPECT_EQ(p->SetOpt(3, &mode), 0);
  EXPECT_EQ(p->SetOpt(36, &fjordel), 0);
  EXPECT_EQ(p->SetOpt(25, &info), 0);
  EXPECT_EQ(p->SetOpt(5, &five), 0);
  EXPECT_EQ(p->SetOpt(3, nullptr), 30000001);
  // The caller's buffers may change at once.
  hint[0] = 'z';
  mode = 7;
  info.m_strText1 = "changed";
  DrainThread(kTask);
  CMmClientSession* s = Proxy(p)->SessionForTesting();
  ASSERT_NE(s, nullptr);
  OnThread(kTask, [&] {
    EXPECT_EQ(s->m_strMcsHint, "abc");
    EXPECT_EQ(s->m_dwConnectMode, 2u);
    EXPECT_EQ(s->m_byFjordel, 1);
    EXPECT_EQ(s->m_ResvInfo.m_dwValue1, 5u);
    EXPECT_EQ(s->m_ResvInfo.m_strText1, "r1");
  });
  // Option 5 never reached the session.
  EXPECT_EQ(Count("!(m_pData.empty())"), 1);
  EXPECT_EQ(Count("CMmClientSession::SetOpt(), Unknow option type"), 0);
  EXPECT_EQ(Count("CMmSessionThreadProxy::SetOpt, lpVal: 0, Opt: 3"), 1);
}

TEST_F(SessionProxy, CertificateTextIsStoredAndReadBackBounded) {
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  char buffer[MM_SESS_OPT_TEXT_BUFFER_SIZE + 8];
  std::memset(buffer, 'x', sizeof buffer);
  void* out = buffer;
  EXPECT_EQ(p->GetOpt(42, out), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(p->GetOpt(41, out), 30000001);

  const std::string key(2000, 'k');
  OnThread(kTask, [&] { static_cast<IMmClientSessionSink*>(Proxy(p))->OnSecurityCertification(1, key); });
  ASSERT_TRUE(PumpUntil([&] {
    void* o = buffer;
    return p->GetOpt(42, o) > 0;
  }));
  EXPECT_EQ(p->GetOpt(42, out), static_cast<int>(MM_SESS_OPT_TEXT_BUFFER_SIZE - 1));
  EXPECT_EQ(buffer[MM_SESS_OPT_TEXT_BUFFER_SIZE - 1], 0);
  EXPECT_EQ(buffer[MM_SESS_OPT_TEXT_BUFFER_SIZE], 'x');
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(Count(key.substr(0, 16)), 0);  // the key text is never traced
}

// The QoS record as it crosses the boundary: each field at its place,
// little-endian on this platform, no padding.
TEST(MmQosControlParaTest, BytesOfTheRecord) {
  MmQosControlPara q;
  q.dwAppType = 2;
  q.dwMaxBitrate = 0x000186A0;  // 100000 kbit/s
  q.dwMinBitrate = 0x01020304;
  q.wMaxDelay = 0x0190;  // 400 ms
  q.byMaxLossRate = 5;
  q.byPriority = 3;
  q.dwFlags = 0x80000001;
  const unsigned char want[20] = {0x02, 0x00, 0x00, 0x00,  // application data type
                                  0xA0, 0x86, 0x01, 0x00,  // highest bit rate
                                  0x04, 0x03, 0x02, 0x01,  // lowest bit rate
                                  0x90, 0x01,              // longest delay
                                  0x05,                    // loss rate
                                  0x03,                    // priority
                                  0x01, 0x00, 0x00, 0x80};  // flags
  unsigned char got[sizeof want];
  std::memcpy(got, &q, sizeof got);
  EXPECT_EQ(std::vector<unsigned char>(got, got + sizeof got), std::vector<unsigned char>(want, want + sizeof want));
}

// A session that notes its QoS calls and the thread they ran on.
class QosSession : public CMmClientSession {
 public:
  using CMmClientSession::CMmClientSession;
  int SetQosParam(const MmQosControlPara& aPara, const CMmSID& aId) override {
    calls.push_back("SetQosParam " + std::to_string(aId.m_dwSessionID));
    para = aPara;
    threads.push_back(std::this_thread::get_id());
    return 30000001;
  }
  int ClearQosParam(unsigned int aValue, const CMmSID& aId) override {
    calls.push_back("ClearQosParam " + std::to_string(aValue) + " " + std::to_string(aId.m_dwSessionID));
    threads.push_back(std::this_thread::get_id());
    return 30000001;
  }
  int SetQosOption(unsigned int a, unsigned int b, void* aContent, unsigned int aLength) override {
    calls.push_back("SetQosOption " + std::to_string(a) + " " + std::to_string(b) + " " +
                    std::string(static_cast<const char*>(aContent), aLength));
    threads.push_back(std::this_thread::get_id());
    return 30000001;
  }
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
  MmQosControlPara para;
};

class QosManager final : public _NEWCS_::CMmClientSessionManager {
 public:
  CMmClientSession* NewSess(unsigned char aSessType, IMmClientSessionSink* aSink) override {
    return new QosSession(aSessType, aSink, this);
  }
};

TEST_F(SessionProxy, QosCallsReachTheSessionOnTheTaskThreadWithTheirFields) {
  ACmThread* task = nullptr;
  ASSERT_EQ(CCmThreadManager::Instance()->CreateUserTaskThread("NewClientSession_task", task, 1, 1, kTask), 0);
  // The manager of the proxies' sessions goes with their last session.
  OnThread(kTask, [] { _NEWCS_::s_pSessManager = new QosManager(); });
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  MmQosControlPara q;
  q.dwAppType = 2;
  q.dwMaxBitrate = 1500;
  q.dwMinBitrate = 300;
  q.wMaxDelay = 400;
  q.byMaxLossRate = 5;
  q.byPriority = 1;
  q.dwFlags = 3;
  CMmSID id(7);
  char option[] = "opt";
  // Each returns once its call is queued, not the session's answer.
  EXPECT_EQ(p->SetQosParam(q, id), 0);
  EXPECT_EQ(p->ClearQosParam(9, CMmSID(8)), 0);
  EXPECT_EQ(p->SetQosOption(4, 6, option, 3), 0);
  // The caller's copies may change at once.
  q = MmQosControlPara{};
  id = CMmSID(99);
  option[0] = 'x';
  DrainThread(kTask);
  auto* s = static_cast<QosSession*>(Proxy(p)->SessionForTesting());
  ASSERT_NE(s, nullptr);
  std::thread::id taskId;
  OnThread(kTask, [&] {
    taskId = std::this_thread::get_id();
    EXPECT_EQ(s->calls, (std::vector<std::string>{"SetQosParam 7", "ClearQosParam 9 8", "SetQosOption 4 6 opt"}));
    EXPECT_EQ(s->para.dwAppType, 2u);
    EXPECT_EQ(s->para.dwMaxBitrate, 1500u);
    EXPECT_EQ(s->para.dwMinBitrate, 300u);
    EXPECT_EQ(s->para.wMaxDelay, 400u);
    EXPECT_EQ(s->para.byMaxLossRate, 5u);
    EXPECT_EQ(s->para.byPriority, 1u);
    EXPECT_EQ(s->para.dwFlags, 3u);
    ASSERT_EQ(s->threads.size(), 3u);
    for (const auto& t : s->threads) EXPECT_EQ(t, taskId);
  });
  EXPECT_NE(taskId, std::this_thread::get_id());
}

TEST_F(SessionProxy, SdpOfferTraceLeavesOutTheIcePassword) {
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  EXPECT_EQ(p->SendSDPOffer(nullptr), 30000005);
  EXPECT_EQ(p->SendSDPOffer("v=0\r\na=ice-ufrag:u1\r\na=ice-pwd:s3cretpw\r\nm=x"), 0);
  DrainThread(kTask);  // the session traces the offer too, on its own thread
  EXPECT_EQ(Count("s3cretpw"), 0);
  EXPECT_EQ(Count("a=ice-pwd:***"), 1);  // the proxy's form; the session's drops the value
  EXPECT_EQ(Count("a=ice-ufrag:u1"), 2);
}

TEST_F(SessionProxy, DataSendsReturnThePreviousResultAndStopAfterLeaving) {
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  DrainThread(kTask);  // sends have their own thread: let the session start first
  unsigned char d[] = "payload";
  EXPECT_EQ(p->SendData(7, d, 1), 0);
  DrainThread(kSend);
  // The session is not joined: its refusal comes back with the next send.
  EXPECT_EQ(p->SendData(7, d, 1), CM_RESULT_FAILURE);
  EXPECT_EQ(p->SendData(0, d, 1), 30000005);
  EXPECT_EQ(p->SendData(7, nullptr, 1), 30000005);
  EXPECT_EQ(p->SendRTCPData(CMmSID(1), 1, 0, 0, d), 0);

  EXPECT_EQ(p->LeaveSession(CMmSID(0), 0), 0);
  EXPECT_EQ(p->SendData(7, d, 1), 30000001);
  EXPECT_EQ(p->SendData(CMmSID(1), 0, 0, 0, 0, 7, d, 0, 0), 30000001);
  EXPECT_EQ(p->SendDataNew(CMmSID(1), 0, 0, 0, 0, 7, d, 0, 0, 0), 30000001);
  EXPECT_EQ(Count("CMmSessionThreadProxy::SendDataQOR, Stopped"), 1);
  std::uint32_t mode = 1;
  EXPECT_EQ(p->SetOpt(3, &mode), 0);
  EXPECT_EQ(p->JoinChannel(CMmSID(1), CMmSID(2), 0), 0);
  // Callbacks are dropped while left.
  OnThread(kTask, [&] { static_cast<IMmClientSessionSink*>(Proxy(p))->OnSessionStatus(CMmSID(1), 1); });
  Settle();
  EXPECT_TRUE(sink.calls.empty());

  // A new join lets data and callbacks flow again.
  unsigned char ticket[] = "T";
  EXPECT_EQ(p->JoinSession(const_cast<char*>("127.0.0.1"), 1, 0, ticket, 1, nullptr, 0, nullptr, 0, 1, 2, 3), 0);
  p->SendData(7, d, 1);
  EXPECT_EQ(Count("CMmSessionThreadProxy::SendDataQOR, Stopped"), 1);
  OnThread(kTask, [&] { static_cast<IMmClientSessionSink*>(Proxy(p))->OnSessionStatus(CMmSID(1), 2); });
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("2"); }));

  // After Stop nothing reaches the sink, and a join does not undo it.
  auto* proxy = Proxy(p);
  proxy->AddReference();
  p->Stop();
  EXPECT_EQ(proxy->SessionForTesting(), nullptr);
  EXPECT_EQ(p->JoinSession(const_cast<char*>("127.0.0.1"), 1, 0, ticket, 1, nullptr, 0, nullptr, 0, 1, 2, 3), 0);
  EXPECT_EQ(p->SendData(7, d, 1), 30000001);
  static_cast<IMmClientSessionSink*>(proxy)->OnSessionStatus(CMmSID(1), 3);
  Settle();
  EXPECT_FALSE(sink.Has("3"));
  // A call that fires without a session ends without touching one.
  EXPECT_EQ(p->ChangeRole(CMmSID(1), 1), 0);
  DrainThread(kTask);
  EXPECT_GE(Count("_p"), 1);
  proxy->ReleaseReference();
}

TEST_F(SessionProxy, StopWaitsForEverythingQueuedBeforeIt) {
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  std::atomic<int> ran{0};
  ACmThread* task = CCmThreadManager::Instance()->GetThread(kTask);
  for (int i = 0; i < 50; ++i) task->GetEventQueue()->PostEvent(new FnEvent([&] { ++ran; }), 1);
  p->Stop();
  EXPECT_EQ(ran.load(), 50);
  EXPECT_EQ(Proxy(p)->Sink(), nullptr);
  EXPECT_EQ(Count("CMmSessionThreadProxy, Stoped"), 1);
}

TEST_F(SessionProxy, StopOnTheTaskThreadDoesNotDeadlock) {
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  OnThread(kTask, [&] { p->Stop(); });
  EXPECT_EQ(Proxy(p)->SessionForTesting(), nullptr);
  EXPECT_EQ(CMmSessionThreadProxy::SessManagerForTesting(), nullptr);
}

// Sends from an application thread while the task thread joins, leaves,
// rebuilds and finally closes the session; ASan and TSan watch the session.
TEST_F(SessionProxy, SendsRaceTheSessionsLifeSafely) {
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  auto* proxy = Proxy(p);
  proxy->AddReference();  // the sender's own
  std::atomic<bool> go{false};
  std::atomic<int> sent{0};
  std::thread sender([&] {
    unsigned char d[1200] = {};
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 10000; ++i) {
      proxy->SendData(sizeof d, d, 1);
      proxy->SendDataNew(CMmSID(1), 0, 2, 0, 0, 100, d, 0, 0, 0);
      ++sent;
    }
  });
  go = true;
  unsigned char ticket[] = "T";
  MmStRebuildInfo rebuild;
  while (sent.load() < 5000) {
    p->JoinSession(const_cast<char*>("127.0.0.1"), 1, 0, ticket, 1, nullptr, 0, nullptr, 0, 1, 2, 3);
    p->RebuildDataTpt(rebuild);
    p->LeaveSession(CMmSID(0), 0);
    DrainThread(kTask);
    PumpIdle();
  }
  ASSERT_EQ(MMDestroyClientSession(8, &proxies[0]), 0);
  sender.join();
  EXPECT_EQ(sent.load(), 10000);
  Settle();
  EXPECT_EQ(proxy->SessionForTesting(), nullptr);
  proxy->ReleaseReference();
}

// The send thread holds the session's lock, and its data transport's lock,
// across a stream of sends, yet another thread that asks for either gets it
// within a send or two, not after a run of them. For each ask the send
// thread is held in a send, holding both locks, until the asker waits for
// the lock and a backlog of sends is queued behind; then every send that
// runs while a waiter it saw at the previous send still waits, with no turn
// in between, is one past the waiter. The task thread may ask for the
// session's lock too, whenever its loop wakes; its turns must come. Its
// turns also take the transport's lock from the send thread, so the asks
// for that one come without them, wherever the send thread is in its run.
class SessionProxyGiveWay : public SessionProxy {
 protected:
  struct LockCounts {
    unsigned waiting;
    unsigned turns;
  };
  void CountSendsPastAWaiter(const std::function<void(ReadySend&)>& aAsk,
                             const std::function<LockCounts(ReadySend&)>& aCounts, bool aTaskAsks) {
    ThreadSink sink;
    ReadySend r;
    ASSERT_TRUE(CreateReady(sink, r));
    IMmClientSession* p = r.p;
    proxy_testing::Wire* wire = r.wire;
    std::atomic<long> ran{0};
    std::atomic<long> queued{0};
    std::atomic<bool> hold{false}, held{false};
    // The send thread's own.
    bool waiterBefore = false;
    unsigned turnsBefore = 0;
    int streak = 0, longest = 0;
    long met = 0;
    OnThread(kSend, [&] {
      wire->record = false;
      wire->onSend = [&] {
        if (hold.load() && !held.load()) {
          held = true;
          // Only a hang reaches the limit.
          const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (hold.load() && (aCounts(r).waiting == 0 || queued.load() - ran.load() < 50) &&
                 std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
          }
          if (hold.load() && aCounts(r).waiting != 0) ++met;
        }
        const LockCounts c = aCounts(r);
        streak = waiterBefore && c.turns == turnsBefore ? streak + 1 : 0;
        longest = std::max(longest, streak);
        waiterBefore = c.waiting != 0;
        turnsBefore = c.turns;
        ran.fetch_add(1, std::memory_order_relaxed);
      };
    });
    std::atomic<bool> stop{false};
    std::thread sender([&] {
      unsigned char d[100] = {};
      while (!stop.load()) {
        if (queued.load() - ran.load() > 1000) {
          std::this_thread::yield();
          continue;
        }
        p->SendDataNew(CMmSID(5), 1, 200, 0, 0, sizeof d, d, 0, 0, 0);
        ++queued;
      }
    });
    constexpr int kAsks = 200;
    for (int i = 0; i < kAsks; ++i) {
      hold = true;
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!held.load() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
      ASSERT_TRUE(held.load());
      aAsk(r);
      hold = false;
      if (aTaskAsks) OnThread(kTask, [] {});
      const long now = ran.load();
      while (ran.load() < now + 5) std::this_thread::yield();
      held = false;
    }
    stop = true;
    sender.join();
    DrainThread(kSend);
    // Every ask came while the send thread was held in a send with sends
    // queued behind it.
    EXPECT_EQ(met, kAsks);
    EXPECT_LE(longest, 2);
    Finish(r);
  }
};

TEST_F(SessionProxyGiveWay, StreamingSendsGiveTheLockWayWithinASendOrTwo) {
  CountSendsPastAWaiter([this](ReadySend& r) { EXPECT_NE(Proxy(r.p)->SessionForTesting(), nullptr); },
                        [](ReadySend&) {
                          return LockCounts{CMmSessionThreadProxy::SessLockWaitingForTesting(),
                                            CMmSessionThreadProxy::SessLockTurnsForTesting()};
                        },
                        true);
}

// The data transport's lock asked for by a thread that holds no session
// lock: empty keys change nothing but take the transport's lock.
TEST_F(SessionProxyGiveWay, StreamingSendsGiveTheTransportLockWayWithinASendOrTwo) {
  CountSendsPastAWaiter([](ReadySend& r) { r.manager->proxy->SetDataCRCInfo({}, {}, {}, {}); },
                        [](ReadySend& r) {
                          const ms::LightRecursiveLock& l = r.manager->proxy->LockForTesting();
                          return LockCounts{l.WaitingForTesting(), l.TurnsForTesting()};
                        },
                        false);
}

// Every relayed event holds the proxy while it lives and lets go exactly
// once; sends hold it uncounted.
TEST_F(SessionProxy, EveryEventLetsGoOfTheProxyOnce) {
  ThreadSink sink;
  IMmClientSession* p = Create(8, &sink);
  auto* proxy = Proxy(p);
  DrainThread(kTask);
  const int held = proxy->AddReference();
  unsigned char d[1200] = {};
  OnThread(kTask, [&] {
    auto* face = static_cast<IMmClientSessionSink*>(proxy);
    for (int i = 0; i < 300; ++i) {
      face->OnSessionStatus(CMmSID(1), static_cast<unsigned int>(i));
      face->OnChannelJoinConfirm(i, CMmSID(2));
    }
  });
  for (int i = 0; i < 300; ++i) {
    p->SendData(sizeof d, d, 1);
    p->SendDataNew(CMmSID(1), 0, 2, 0, 0, 10 + i, d, 0, 0, 0);
  }
  ASSERT_TRUE(PumpUntil([&] { return sink.calls.size() >= 600; }));
  Settle();
  EXPECT_EQ(proxy->AddReference(), held + 1);
  proxy->ReleaseReference();
  proxy->ReleaseReference();
}

// Sends hold the proxy uncounted, so a proxy that queued sends goes on
// the send thread behind them; one that never sent goes at its last
// release. ASan watches the sends that run after the proxy was let go.
TEST_F(SessionProxy, AProxyOutlivesTheSendsItQueued) {
  for (const bool sends : {true, false}) {
    SCOPED_TRACE(sends);
    ThreadSink sink;
    IMmClientSession* p = Create(8, &sink);
    std::atomic<bool> hold{true};
    // A failed assertion returns early: the send thread must not be left held.
    struct Release {
      std::atomic<bool>& hold;
      ~Release() { hold = false; }
    } release{hold};
    ACmThread* send = CCmThreadManager::Instance()->GetThread(kSend);
    ASSERT_NE(send, nullptr);
    send->GetEventQueue()->PostEvent(new FnEvent([&] {
                                       while (hold.load()) std::this_thread::yield();
                                     }),
                                     1);
    unsigned char d[1200] = {};
    for (int i = 0; sends && i < 100; ++i) EXPECT_EQ(p->SendDataNew(CMmSID(1), 0, 2, 0, 0, sizeof d, d, 0, 0, 0), 0);
    const int gone = Count("~CMmSessionThreadProxy");
    ASSERT_EQ(MMDestroyClientSession(8, &proxies.back()), 0);
    DrainThread(kTask);
    DrainThread(kForward);
    PumpIdle();
    EXPECT_EQ(Count("~CMmSessionThreadProxy"), gone + (sends ? 0 : 1));
    hold = false;
    DrainThread(kSend);
    EXPECT_EQ(Count("~CMmSessionThreadProxy"), gone + 1);
  }
}

// A callback on its way to the main thread keeps the proxy that sent it,
// also past the end of the library's threads (a reset between tests
// destroys them): the proxy goes once the main thread has run it.
TEST_F(SessionProxy, AProxyOutlivesTheCallbacksOnTheirWay) {
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    ThreadSink sink;
    IMmClientSession* p = Create(8, &sink);
    unsigned char d[1200] = {};
    p->SendDataNew(CMmSID(1), 0, 2, 0, 0, sizeof d, d, 0, 0, 0);
    DrainThread(kSend);
    static_cast<IMmClientSessionSink*>(Proxy(p))->OnSessionStatus(CMmSID(1), 55005);
    DrainThread(kForward);
    ASSERT_EQ(MMDestroyClientSession(8, &proxies.back()), 0);
    const int gone = Count("~CMmSessionThreadProxy");
    if (reset) CCmThreadManager::ResetForTesting();
    DrainThread(kTask);
    DrainThread(kSend);
    DrainThread(kForward);
    EXPECT_EQ(Count("~CMmSessionThreadProxy"), gone);
    // Under load the retire can still be on its way through the send and
    // forward threads when the main loop first goes idle.
    for (int i = 0; i < 200 && Count("~CMmSessionThreadProxy") == gone; ++i) {
      PumpIdle();
      DrainThread(kSend);
      DrainThread(kForward);
      std::this_thread::yield();
    }
    PumpIdle();
    EXPECT_EQ(Count("~CMmSessionThreadProxy"), gone + 1);
    EXPECT_TRUE(sink.threads.empty());
  }
}

// What the send thread's wire holds: one send a payload, in order, each
// the same header and then its payload's bytes.
void ExpectSentInOrder(proxy_testing::Wire* aWire, const std::vector<std::string>& aPayloads) {
  std::vector<std::string> sent;
  OnThread(kSend, [&] { sent = aWire->sent; });
  ASSERT_EQ(sent.size(), aPayloads.size());
  const std::size_t header = sent[0].size() - aPayloads[0].size();
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(sent[i].size(), header + aPayloads[i].size()) << i;
    EXPECT_EQ(sent[i].substr(header), aPayloads[i]) << i;
  }
}

// Send events are reused; each one carries the bytes and length of its
// own send, shorter or longer than the one before it, up to the longest
// the event holds itself and just beyond.
TEST_F(SessionProxy, EachSendCarriesItsOwnBytes) {
  ThreadSink sink;
  ReadySend r;
  ASSERT_TRUE(CreateReady(sink, r));
  IMmClientSession* p = r.p;
  proxy_testing::Wire* wire = r.wire;
  OnThread(kSend, [&] { wire->sent.clear(); });
  std::vector<std::string> payloads;
  for (int i = 0; i < 300; ++i) {
    std::size_t n = 1 + (static_cast<std::size_t>(i) * 397) % 1400;
    if (i == 150) n = 4000;
    if (i >= 200 && i < 204) n = 1535 + static_cast<std::size_t>(i - 200);
    payloads.emplace_back(n, static_cast<char>('a' + i % 26));
    std::string buf = payloads.back();
    p->SendDataNew(CMmSID(5), 1, 200, 0, 0, static_cast<unsigned int>(n),
                   reinterpret_cast<unsigned char*>(buf.data()), 0, 0, 0);
    buf.assign(buf.size(), '#');  // the caller's buffer may change at once
  }
  ExpectSentInOrder(wire, payloads);
  Finish(r);
}

// A step threads wait for, told when it is reached; a wait gives up only
// after 120 s, which only a hang reaches.
class Step {
 public:
  void Reach(int aStep) {
    {
      std::lock_guard<std::mutex> lock(m_);
      step_ = aStep;
    }
    cv_.notify_all();
  }
  bool WaitFor(int aStep) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(120), [&] { return step_ == aStep; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int step_ = 0;
};

// Holds the send thread in an event until release reaches step 1; true
// once the thread is held.
bool HoldSendThread(Step& aRelease) {
  ACmThread* send = CCmThreadManager::Instance()->GetThread(kSend);
  if (send == nullptr) return false;
  auto busy = std::make_shared<Step>();
  send->GetEventQueue()->PostEvent(new FnEvent([busy, &aRelease] {
    busy->Reach(1);
    aRelease.WaitFor(1);
  }));
  return busy->WaitFor(1);
}

// Sends made while the send thread is busy wait together: they still go
// out in the order they were made, each with its own bytes, past a send
// too long to wait with the short ones, and each answers the result of
// the last send that ran before it.
TEST_F(SessionProxy, SendsWaitingTogetherKeepTheirOrder) {
  ThreadSink sink;
  ReadySend r;
  ASSERT_TRUE(CreateReady(sink, r));
  IMmClientSession* p = r.p;
  proxy_testing::Wire* wire = r.wire;
  OnThread(kSend, [&] { wire->sent.clear(); });
  Step release;
  ASSERT_TRUE(HoldSendThread(release));
  // Lengths: runs of short sends, one too long between them, the longest
  // short ones and the shortest long one.
  std::vector<std::size_t> lengths;
  for (int i = 0; i < 40; ++i) lengths.push_back(1200 + static_cast<std::size_t>(i));
  lengths.push_back(3000);
  for (int i = 0; i < 40; ++i) lengths.push_back(1 + static_cast<std::size_t>(i) * 37);
  lengths.insert(lengths.end(), {1536, 1537, 1536, 64});
  std::vector<std::string> payloads;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    payloads.emplace_back(lengths[i], static_cast<char>('A' + i % 50));
    std::string buf = payloads.back();
    const auto n = static_cast<unsigned int>(buf.size());
    auto* d = reinterpret_cast<unsigned char*>(buf.data());
    const int res = i % 3 == 0 ? p->SendData(CMmSID(5), 1, 200, 0, 0, n, d, 0, 0)
                               : p->SendDataNew(CMmSID(5), 1, 200, 0, 0, n, d, 0, 0, 0);
    EXPECT_EQ(res, 0) << i;
    buf.assign(buf.size(), '#');
  }
  release.Reach(1);
  ExpectSentInOrder(wire, payloads);
  Finish(r);
}

// Sends of two threads taking turns while the send thread is busy go out
// in the turns' order: a send made after another thread's send does not
// wait with earlier sends of its own thread.
TEST_F(SessionProxy, SendsOfThreadsTakingTurnsKeepTheTurnsOrder) {
  ThreadSink sink;
  ReadySend r;
  ASSERT_TRUE(CreateReady(sink, r));
  IMmClientSession* p = r.p;
  proxy_testing::Wire* wire = r.wire;
  OnThread(kSend, [&] { wire->sent.clear(); });
  Step release;
  ASSERT_TRUE(HoldSendThread(release));
  // Turn k belongs to thread k % 2 and sends two packets marked with k.
  constexpr int kTurns = 12;
  Step turn;
  auto taker = [&](int aSide) {
    for (int k = aSide; k < kTurns; k += 2) {
      EXPECT_TRUE(turn.WaitFor(k)) << "turn " << k;
      for (int n = 0; n < 2; ++n) {
        std::string bytes(100, static_cast<char>('a' + k));
        p->SendDataNew(CMmSID(5), 1, 200, 0, 0, static_cast<unsigned int>(bytes.size()),
                       reinterpret_cast<unsigned char*>(bytes.data()), 0, 0, 0);
      }
      turn.Reach(k + 1);
    }
  };
  std::thread other(taker, 1);
  taker(0);
  other.join();
  release.Reach(1);
  std::vector<std::string> sent;
  OnThread(kSend, [&] { sent = wire->sent; });
  ASSERT_EQ(sent.size(), static_cast<std::size_t>(2 * kTurns));
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].back(), static_cast<char>('a' + i / 2)) << i;
  Finish(r);
}

}  // namespace

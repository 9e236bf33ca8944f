/*
 * Drives the session factories and the thread proxy, checking results through a sink that records
 * callbacks and a log of trace lines. In split mode a call is only queued for the session thread
 * and most callbacks are queued for the main loop, so the tests drain the one and pump the other
 * before they look. In unsplit mode everything has happened when the call returns. A test that
 * makes a session through the fixture destroys it before the fixture takes the threads down.
 */
#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/app/SessionDll/StreamingSessionEntry.h"
#include "mediasession/app/SessionDll/tests/streaming_test_support.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

namespace {

using streaming_testing::DrainThread;
using streaming_testing::PumpIdle;
using streaming_testing::PumpUntil;
using streaming_testing::RecordingSink;
using streaming_testing::TraceLines;

// Ten characters; the tests pass 10 as the length, which leaves out the closing null.
unsigned char kTicket[] = "TICKET-ABC";

class StreamingProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    traces.Install();
    // The test's own thread needs an event queue, because it plays the main thread on which
    // callbacks are delivered.
    ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), 0);
  }
  void TearDown() override {
    // The first pump runs main-loop work that may post to the session thread, the drain lets that
    // thread finish, and the second pump delivers whatever it posted back. The thread is detached
    // only after that.
    PumpIdle();
    DrainThread(kABSessionThreadId);
    PumpIdle();
    CmDetachCurrentThread();
    util_reset_for_testing();
  }
  CABSessionThreadProxy* Make(bool split) {
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. If creation
    // fails the instance is empty and the cast gives null.
    EXPECT_EQ(MMCreateStreamingSessionInstance(&sink, instance, split), 0);
    return dynamic_cast<CABSessionThreadProxy*>(instance.Get());
  }
  // Ends the session in the order split mode needs: Destroy, then the session thread's queue, then
  // the callbacks left for the main loop. The reference is dropped last so that the proxy outlives
  // the queued work.
  void Done() {
    if (instance) instance->Destroy();
    DrainThread(kABSessionThreadId);
    PumpIdle();
    instance = nullptr;
  }

  // Members are destroyed in reverse order, so the instance goes before the trace log and the sink
  // that its proxy may still use.
  RecordingSink sink;
  TraceLines traces;
  CCmComAutoPtr<IStreamingSessionInterface> instance;
};

// An outside caller may pass any byte as the split flag; C++ cannot make
// such a bool, so the factory is called as the byte-taking function it is
// at the boundary.
using RawFactory = int (*)(IStreamingSessionSink*, CCmComAutoPtr<IStreamingSessionInterface>&, unsigned char);
#if defined(__clang__)
// The call is made through a function type that differs from the real one, which clang's function
// sanitizer would report.
__attribute__((no_sanitize("function")))
#endif
int CreateWithSplitByte(IStreamingSessionSink* aSink, CCmComAutoPtr<IStreamingSessionInterface>& aInstance,
                        unsigned char aByte) {
  // The step through void (*)() keeps compilers from warning about a cast between unlike function
  // types.
  auto* generic = reinterpret_cast<void (*)()>(&MMCreateStreamingSessionInstance);
  return reinterpret_cast<RawFactory>(generic)(aSink, aInstance, aByte);
}

// Factories ----------------------------------------------------------------

TEST_F(StreamingProxy, AnInstanceThatIsNotEmptyIsRefusedAndKeepsItsObject) {
  Make(false);
  IStreamingSessionInterface* held = instance.Get();
  // An equal count after the refused call shows that no reference was taken or dropped.
  const int refs = held->GetReference();
  EXPECT_EQ(MMCreateStreamingSessionInstance(&sink, instance, false), 10008);
  EXPECT_EQ(instance.Get(), held);
  EXPECT_EQ(held->GetReference(), refs);
  EXPECT_TRUE(traces.Has("!pInstance"));
  Done();
}

TEST_F(StreamingProxy, ANullSinkIsRefusedBeforeAnyThreadIsMade) {
  // The manager is shared by the whole process, so a session thread left by an earlier test would
  // hide whether this one makes it.
  CCmThreadManager::ResetForTesting();
  ASSERT_EQ(CCmThreadManager::Instance()->GetThread(kABSessionThreadId), nullptr);
  EXPECT_EQ(MMCreateStreamingSessionInstance(nullptr, instance, true), 10005);
  EXPECT_FALSE(instance);
  EXPECT_EQ(CCmThreadManager::Instance()->GetThread(kABSessionThreadId), nullptr);
  // A recognisable value that is never dereferenced; finding it unchanged shows that a refused
  // call does not write the caller's pointer.
  IStreamingSessionInterface* plain = reinterpret_cast<IStreamingSessionInterface*>(0x1);
  EXPECT_EQ(CreateStreamingSessionInstance(nullptr, &plain, true), 10005);
  EXPECT_EQ(plain, reinterpret_cast<IStreamingSessionInterface*>(0x1));
  EXPECT_EQ(CCmThreadManager::Instance()->GetThread(kABSessionThreadId), nullptr);
}

TEST_F(StreamingProxy, ANullPlaceForThePlainPointerMakesNothing) {
  EXPECT_EQ(CreateStreamingSessionInstance(&sink, nullptr, false), 10005);
  EXPECT_FALSE(traces.Has("CSession::Disconnect"));
  // The constructor's trace would give away a proxy that was made and then thrown away.
  EXPECT_FALSE(traces.Has("CABSessionThreadProxy::CABSessionThreadProxy"));
}

TEST_F(StreamingProxy, AnyNonZeroSplitByteSplits) {
  // 2 is neither of the usual bool bytes: compared with zero it means split, while the trace still
  // prints the 2 as given.
  ASSERT_EQ(CreateWithSplitByte(&sink, instance, 2), 0);
  auto* p = dynamic_cast<CABSessionThreadProxy*>(instance.Get());
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->IsSameThread());
  EXPECT_EQ(p->GetOwnerThread(), CCmThreadManager::Instance()->GetThread(kABSessionThreadId));
  EXPECT_TRUE(traces.Has("Global::CreateStreamingSessionInstance, Splited: 2"));
  Done();
  // Done has emptied the instance, so the factory accepts it a second time.
  CABSessionThreadProxy* q = Make(false);
  EXPECT_TRUE(q->IsSameThread());
  EXPECT_TRUE(traces.Has("Global::CreateStreamingSessionInstance, Splited: 0"));
  Done();
}

TEST_F(StreamingProxy, FirstSplitSessionsMadeAtOnceShareOneThread) {
  CCmThreadManager::ResetForTesting();
  RecordingSink s1, s2;
  CCmComAutoPtr<IStreamingSessionInterface> i1, i2;
  // A starting gate: each thread adds one and spins until the count is 2, so both enter the
  // factory close together while no session thread exists yet.
  std::atomic<int> go{0};
  int r1 = -1, r2 = -1;
  std::thread a([&] {
    ++go;
    while (go.load() < 2) std::this_thread::yield();
    r1 = MMCreateStreamingSessionInstance(&s1, i1, true);
  });
  std::thread b([&] {
    ++go;
    while (go.load() < 2) std::this_thread::yield();
    r2 = MMCreateStreamingSessionInstance(&s2, i2, true);
  });
  a.join();
  b.join();
  ASSERT_EQ(r1, 0);
  ASSERT_EQ(r2, 0);
  ACmThread* t = CCmThreadManager::Instance()->GetThread(kABSessionThreadId);
  ASSERT_NE(t, nullptr);
  // Comparing both owners with the thread registered under the id would show a second thread made
  // beside it.
  EXPECT_EQ(dynamic_cast<CABSessionThreadProxy*>(i1.Get())->GetOwnerThread(), t);
  EXPECT_EQ(dynamic_cast<CABSessionThreadProxy*>(i2.Get())->GetOwnerThread(), t);
  // Done handles only the fixture's own instance, so these two are destroyed and drained by hand.
  i1->Destroy();
  i2->Destroy();
  DrainThread(kABSessionThreadId);
  PumpIdle();
}

TEST_F(StreamingProxy, ThePlainPointerLivesOnTheSessionsReferenceUntilDestroy) {
  IStreamingSessionInterface* plain = nullptr;
  ASSERT_EQ(CreateStreamingSessionInstance(&sink, &plain, false), 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetReference(), 1);  // the session's only
  // Cleared so that the destructor's trace must come from the Destroy below. That call drops the
  // last reference, and plain dangles after it.
  traces.Clear();
  EXPECT_EQ(plain->Destroy(), 0);
  EXPECT_TRUE(traces.Has("CABSessionThreadProxy::~CABSessionThreadProxy"));
}

// Split mode ---------------------------------------------------------------

TEST_F(StreamingProxy, SplitCallsReturnAtOnceAndCallbacksComeOnTheMainThread) {
  CABSessionThreadProxy* p = Make(true);
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->IsSameThread());
  EXPECT_EQ(p->Initialize(kTicket, 10, nullptr, 0, 0, 0, 77, false, nullptr, 0, 0), 0);
  // The cancelled certificate decision answers on the main thread.
  std::thread::id mainId = std::this_thread::get_id();
  signed char cancel = 1;
  EXPECT_EQ(p->SetOpt(9, &cancel), 0);
  EXPECT_TRUE(sink.Calls().empty());  // nothing before the main loop runs
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("join", 1); }));
  EXPECT_EQ(sink.Calls().front().thread, mainId);
  char host[] = "127.0.0.1";
  // In split mode 0 says only that the request was queued. The traces checked after the drain show
  // that the session really received it, with host and port intact.
  EXPECT_EQ(p->JoinSession(host, 1), 0);
  DrainThread(kABSessionThreadId);
  EXPECT_TRUE(traces.Has("CEventJoinSession::OnEventFire"));
  EXPECT_TRUE(traces.Has("CSession::JoinSession(),server ip = 127.0.0.1,port = 1"));
  Done();
}

TEST_F(StreamingProxy, AfterALeaveOnlyTheLeaveAnswerPasses) {
  CABSessionThreadProxy* p = Make(true);
  ASSERT_EQ(p->Initialize(kTicket, 10, nullptr, 0, 0, 0, 1, false, nullptr, 0, 0), 0);
  DrainThread(kABSessionThreadId);
  // The mark is set on the calling thread, so the callbacks below are refused with -1 whether or
  // not the session thread has got to the leave yet.
  EXPECT_EQ(p->LeaveSession(), 0);
  EXPECT_EQ(p->OnJoinSession(0), -1);
  EXPECT_EQ(p->OnSessionStatus(19), -1);
  EXPECT_EQ(p->OnConnectionIndication(1), -1);
  EXPECT_EQ(p->OnStreamingEventNotify(5, nullptr), -1);
  unsigned char data[4] = {1, 2, 3, 4};
  EXPECT_EQ(p->OnDataIndication(data, 4), -1);
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("leave", 36); }));
  // One more pump gives a wrongly queued callback the chance to arrive before the exact summary is
  // compared.
  PumpIdle();
  EXPECT_EQ(sink.Summary(), "leave:36 ");
  EXPECT_TRUE(traces.Has("CABSessionThreadProxy::OnJoinSession, Leaved"));
  EXPECT_TRUE(traces.Has("CABSessionThreadProxy::OnSessStatus, Leaved"));
  EXPECT_TRUE(traces.Has("CABSessionThreadProxy::OnConnInc, Leaved"));
  Done();
}

TEST_F(StreamingProxy, AStatusQueuedBeforeTheLeaveIsDroppedOnDelivery) {
  CABSessionThreadProxy* p = Make(true);
  ASSERT_EQ(p->Initialize(kTicket, 10, nullptr, 0, 0, 0, 1, false, nullptr, 0, 0), 0);
  EXPECT_EQ(p->OnSessionStatus(19), 0);  // queued for the main thread
  EXPECT_EQ(p->OnJoinSession(0), 0);
  // The main loop has not run yet, so the leave falls between queueing and delivery. The mark is
  // tested again on delivery, which drops both callbacks although their calls had answered 0.
  EXPECT_EQ(p->LeaveSession(), 0);
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("leave", 36); }));
  PumpIdle();
  EXPECT_EQ(sink.Summary(), "leave:36 ");
  EXPECT_TRUE(traces.Has("OCABSessionThreadProxy::OnSessStatus_M, Leaved"));
  EXPECT_TRUE(traces.Has("CABSessionThreadProxy::OnJoinSess_M, Leaved"));
  Done();
}

TEST_F(StreamingProxy, InitializeClearsTheLeaveMark) {
  CABSessionThreadProxy* p = Make(true);
  ASSERT_EQ(p->LeaveSession(), 0);
  EXPECT_EQ(p->OnSessionStatus(19), -1);
  ASSERT_EQ(p->Initialize(kTicket, 10, nullptr, 0, 0, 0, 1, false, nullptr, 0, 0), 0);
  // The same call answered -1 just above, so the change is due to Initialize alone.
  EXPECT_EQ(p->OnSessionStatus(19), 0);
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("status", 19); }));
  unsigned char data[2] = {9, 9};
  // Data is handed to the sink within the call, so no pump is needed before the check, unlike the
  // status above.
  EXPECT_EQ(p->OnDataIndication(data, 2), 0);
  EXPECT_TRUE(sink.Has("data", 2));
  Done();
}

TEST_F(StreamingProxy, ASecondDestroyFindsNothingAndAnswersZero) {
  for (bool split : {true, false}) {
    SCOPED_TRACE(split);
    CABSessionThreadProxy* p = Make(split);
    EXPECT_EQ(p->Destroy(), 0);
    EXPECT_FALSE(p->HasSession());
    EXPECT_EQ(p->Destroy(), 0);
    // In split mode the session is taken down on its own thread. The proxy pointer stays valid
    // meanwhile because the instance still holds a reference.
    DrainThread(kABSessionThreadId);
    // With the session gone, calls that need it are refused.
    int v = 0;
    EXPECT_EQ(p->SetOpt(2, &v), 30000005);
    EXPECT_EQ(p->RebuildDataTpt(), 30000005);
    PumpIdle();
    // Emptied for the next round, since the factory refuses an instance that already holds an
    // object.
    instance = nullptr;
  }
}

TEST_F(StreamingProxy, SplitStreamingEventsOtherThanTheCertificateReachTheSink) {
  CABSessionThreadProxy* p = Make(true);
  CJitterStatusInfo info;
  // Count and array must agree, as DeepCopy reads count times entry size from it: one entry,
  // twelve bytes. The report owns the array and frees it in its destructor.
  info.m_dwEntryCount = 1;
  info.m_pEntries = new std::uint8_t[12]();
  info.m_pEntries[11] = 0x5A;
  EXPECT_EQ(p->OnStreamingEventNotify(1, &info), 0);
  EXPECT_EQ(p->OnStreamingEventNotify(5, &info), 0);
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("event", 5); }));
  EXPECT_EQ(sink.lastInfo, nullptr);  // type 5 carries nothing
  EXPECT_TRUE(sink.Has("event", 1));
  Done();
}

// Same thread --------------------------------------------------------------

TEST_F(StreamingProxy, UnsplitCallbacksArriveBeforeTheCallReturns) {
  CABSessionThreadProxy* p = Make(false);
  ASSERT_TRUE(p->IsSameThread());
  ASSERT_EQ(p->Initialize(kTicket, 10, nullptr, 0, 0, 0, 1, false, nullptr, 0, 0), 0);
  signed char cancel = 1;
  // Nothing is drained or pumped in this test: on one thread the sink has already been called when
  // SetOpt returns.
  EXPECT_EQ(p->SetOpt(9, &cancel), 0);
  EXPECT_TRUE(sink.Has("join", 1));
  EXPECT_EQ(p->LeaveSession(), 0);
  EXPECT_TRUE(sink.Has("leave", 36));
  // Left: status still arrives, data does not.
  EXPECT_EQ(p->OnSessionStatus(19), 0);
  EXPECT_TRUE(sink.Has("status", 19));
  unsigned char data[3] = {1, 2, 3};
  EXPECT_EQ(p->OnDataIndication(data, 3), -1);
  EXPECT_FALSE(sink.Has("data", 3));
  char host[] = "127.0.0.1";
  EXPECT_EQ(p->JoinSession(host, 1), 0);  // the session's own result: the request started
  Done();
}

TEST_F(StreamingProxy, UnsplitJoinGivesTheSessionsOwnResult) {
  CABSessionThreadProxy* p = Make(false);
  char host[] = "127.0.0.1";
  EXPECT_EQ(p->JoinSession(host, 80), 10002);  // not initialised
  // The session is uninitialised in both calls, so the different code shows that a null host is
  // refused ahead of that check.
  EXPECT_EQ(p->JoinSession(nullptr, 80), 10001);
  Done();
}

// Options ------------------------------------------------------------------

TEST(StreamingOptions, LengthsOfTheCopiedOptions) {
  // GetOptLen is static, so a plain test without a session or threads is enough.
  util_reset_for_testing();
  TraceLines traces;
  char text[] = "abc";
  std::uint32_t four = 4;
  signed char one = 1;
  struct Row {
    unsigned option;
    void* value;
    int result;
    unsigned length;
  };
  // Options 0 and 1 are measured as text, so "abc" gives 3 without its closing null; 2, 4 and 6
  // have a fixed length of 4, and 9 has 1. The refused rows expect 99, the value len starts with,
  // which shows that a refusal leaves the output unwritten.
  for (const Row& r : {Row{0, text, 0, 3}, Row{1, text, 0, 3}, Row{2, &four, 0, 4}, Row{4, &four, 0, 4},
                       Row{6, &four, 0, 4}, Row{9, &one, 0, 1}, Row{7, &four, 30000001, 99},
                       Row{8, &four, 30000001, 99}, Row{10, &four, 30000001, 99}}) {
    SCOPED_TRACE(r.option);
    unsigned len = 99;
    EXPECT_EQ(CABSessionThreadProxy::GetOptLen(r.option, r.value, len), r.result);
    EXPECT_EQ(len, r.length);
  }
  EXPECT_TRUE(traces.Has("Unknown Opt: 7"));
  unsigned len = 5;
  EXPECT_EQ(CABSessionThreadProxy::GetOptLen(1, nullptr, len), 30000001);  // no text to measure
}

TEST_F(StreamingProxy, SplitSetOptOfAnOptionWithoutALengthNeverReachesTheSession) {
  CABSessionThreadProxy* p = Make(true);
  std::uint32_t v = 1;
  // The caller still gets 0. Without a length the value cannot be copied for the session thread,
  // so the queued event arrives with none and stops before the session.
  EXPECT_EQ(p->SetOpt(7, &v), 0);
  std::uint32_t payload = 102;
  EXPECT_EQ(p->SetOpt(2, &payload), 0);
  // The trace expected below has host and port without the scheme, so the session strips it.
  char gw[] = "https://gw.example:8443";
  EXPECT_EQ(p->SetOpt(1, gw), 0);
  DrainThread(kABSessionThreadId);
  EXPECT_TRUE(traces.Has("ABSetOptEvent, Null Value"));
  EXPECT_FALSE(traces.Has("CSession::SetOpt(),unknown Opt type = 7"));
  EXPECT_TRUE(traces.Has("ABSetOptEvent, OptType: 2"));
  EXPECT_TRUE(traces.Has("CSession::SetOpt(), DC SSL Gateway = gw.example:8443"));
  // A null value is refused at once with an error, unlike the unknown option above.
  EXPECT_EQ(p->SetOpt(2, nullptr), 30000001);
  EXPECT_TRUE(traces.Has("lpValue"));
  Done();
}

TEST_F(StreamingProxy, GetOptAnswersTheKeptCertificateReport) {
  CABSessionThreadProxy* p = Make(false);
  // The eight spare bytes and the 'x' filling make it visible how far a call writes.
  char buf[kSsCertKeyBufferSize + 8];
  std::memset(buf, 'x', sizeof buf);
  void* out = buf;
  // With no report kept the key is empty: the result is 0, a null goes to buf[0] and buf[1] keeps
  // its 'x'.
  EXPECT_EQ(p->GetOpt(8, out), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], 'x');
  // Preset to a value that is not expected, so the 0 read afterwards must have been written by
  // GetOpt.
  std::int32_t code = -5;
  void* codeOut = &code;
  EXPECT_EQ(p->GetOpt(7, codeOut), 0);
  EXPECT_EQ(code, 0);

  CSSLCertificationInfo info;
  info.m_iErrorCode = 12045;
  info.m_strCerKey = "abc";
  EXPECT_EQ(p->OnStreamingEventNotify(3, &info), 0);
  EXPECT_FALSE(sink.Has("event", 3));  // kept, not passed on
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(p->GetOpt(8, out), 3);
  // Five bytes are compared, so the closing null after "abc" and the untouched byte behind it are
  // both checked.
  EXPECT_EQ(std::string(buf, 5), std::string("abc\0x", 5));
  EXPECT_EQ(p->GetOpt(7, codeOut), 0);
  EXPECT_EQ(code, 12045);

  void* none = nullptr;
  // Without a place to write to, the key option answers 0 while the error code option fails.
  EXPECT_EQ(p->GetOpt(8, none), 0);
  EXPECT_EQ(p->GetOpt(7, none), 30000005);
  EXPECT_EQ(p->GetOpt(2, out), 30000001);
  // Seven GetOpt calls were made above, and each one leaves this trace, the successful ones
  // included.
  EXPECT_EQ(traces.Count("CABSessionThreadProxy::GetOpt, Not Supported"), 7);
  Done();
}

TEST_F(StreamingProxy, ALongCertificateKeyIsCutToTheNamedBuffer) {
  CABSessionThreadProxy* p = Make(false);
  CSSLCertificationInfo info;
  info.m_iErrorCode = 12038;
  info.m_strCerKey = std::string(3000, 'k');
  ASSERT_EQ(p->OnStreamingEventNotify(3, &info), 0);
  char buf[kSsCertKeyBufferSize + 16];
  std::memset(buf, 'x', sizeof buf);
  void* out = buf;
  // The result counts the characters copied, not the closing null: the last 'k' sits at size - 2
  // and the null at size - 1.
  EXPECT_EQ(p->GetOpt(8, out), static_cast<int>(kSsCertKeyBufferSize - 1));
  EXPECT_EQ(buf[kSsCertKeyBufferSize - 2], 'k');
  EXPECT_EQ(buf[kSsCertKeyBufferSize - 1], '\0');
  EXPECT_EQ(buf[kSsCertKeyBufferSize], 'x');  // nothing past the buffer
  Done();
}

TEST_F(StreamingProxy, RefusedOperationsOfTheProxy) {
  CABSessionThreadProxy* p = Make(false);
  char buf[16];
  EXPECT_EQ(p->StreamingEvent(1, buf), 30000001);
  // The trace carries the text of the failed assertion, as "!pInstance" and "lpValue" do in the
  // tests above.
  EXPECT_TRUE(traces.Has("FALSE"));
  EXPECT_EQ(p->RequireServerData(1), 0);
  unsigned char version = 0;
  EXPECT_EQ(p->GetTicketVersion(nullptr, 0, version), 30000002);
  Done();
}

}  // namespace

// A session status relayed by the thread proxy to the main thread, against
// an empty event posted to the same main queue: both are posted from the
// session's side and run by the main loop in the same run.
#include <benchmark/benchmark.h>

#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"
#include "mediasession/app/SessionDll/StreamingSessionEntry.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_event_queue.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

namespace {

constexpr int kBatch = 64;

// Only OnSessionStatus counts; the total is checked after the loop, so a lost status shows as an
// error and not as a faster run.
class CountingSink : public IStreamingSessionSink {
 public:
  int OnJoinSession(int) override { return 0; }
  int OnLeaveSession(int) override { return 0; }
  int OnSessionStatus(int) override { return ++statuses; }
  int OnDataIndication(unsigned char*, unsigned int) override { return 0; }
  int OnConnectionIndication(int) override { return 0; }
  int OnStreamingEventNotify(int, void*) override { return 0; }
  void OnDataPathSwitched(unsigned char) override {}
  int statuses = 0;
};

// Borrows the counter it raises, so the int has to outlive the event's turn in the queue.
class Empty : public ICmEvent {
 public:
  explicit Empty(int* ran) : m_ran(ran) {}
  int OnEventFire() override { return ++*m_ran; }

 private:
  int* m_ran;
};

void BM_RelayedSessionStatus(benchmark::State& state) {
  CmAttachCurrentThreadWithEventQueue();
  set_external_trace_mask(-1);
  // Declared ahead of instance, so it is destroyed after the session that reports to it.
  CountingSink sink;
  CCmComAutoPtr<IStreamingSessionInterface> instance;
  if (MMCreateStreamingSessionInstance(&sink, instance, true) != 0) {
    state.SkipWithError("no session");
    return;
  }
  // The status is raised on the proxy class itself, standing in for the session beneath it, so no
  // real session activity is timed.
  auto* proxy = dynamic_cast<CABSessionThreadProxy*>(instance.Get());
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) proxy->OnSessionStatus(19);
    // This thread both posts and runs the batch: draining the queue inside the timed turn makes
    // the 64 deliveries part of its cost.
    platform::RunLoop::Current().RunUntilIdle();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  // 1,000 turns should give 64,000 statuses. The comparison has to come before the Empty event
  // below, which adds one to the same counter.
  if (sink.statuses != static_cast<int>(state.iterations()) * kBatch) state.SkipWithError("statuses lost");
  instance->Destroy();
  ACmThread* t = CCmThreadManager::Instance()->GetThread(kABSessionThreadId);
  if (t != nullptr) t->GetEventQueue()->SendEvent(new Empty(&sink.statuses));
  // Runs what the teardown left on the main queue while the proxy is still referenced and the
  // thread still attached.
  platform::RunLoop::Current().RunUntilIdle();
  instance = nullptr;
  CmDetachCurrentThread();
}
BENCHMARK(BM_RelayedSessionStatus);

void BM_EmptyMainEvent(benchmark::State& state) {
  CmAttachCurrentThreadWithEventQueue();
  set_external_trace_mask(-1);
  ICmEventQueue* q = CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN)->GetEventQueue();
  int ran = 0;
  for (auto _ : state) {
    // Posts straight to the main queue, with one allocated event per item as the baseline for a
    // relayed status.
    for (int i = 0; i < kBatch; ++i) q->PostEvent(new Empty(&ran), 1);
    platform::RunLoop::Current().RunUntilIdle();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  if (ran != static_cast<int>(state.iterations()) * kBatch) state.SkipWithError("events lost");
  CmDetachCurrentThread();
}
BENCHMARK(BM_EmptyMainEvent);

}  // namespace

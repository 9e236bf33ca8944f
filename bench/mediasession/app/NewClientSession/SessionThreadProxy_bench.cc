// The session thread proxy's two costs: a session status relayed across
// the forward thread to the application's sink on the main thread, beside
// an empty event posted to the main queue; and a 1,200-byte media send
// queued to the send thread and run there on a ready session, beside the
// same send made directly. Each runs in batches of 64 and of 4,096 items
// (the goals' size: they are throughputs); a time is a batch's, in real
// time, and at 4,096 also in the process's CPU time, which counts the work
// on every thread the batch passes and none of the waits for a core. The
// host moves the threads' virtual CPUs near each other or far apart from
// second to second: a CPU time is the median of five runs, not one run's
// placement.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "bench/mediasession/app/NewClientSession/null_transport.h"
#include "bench/mediasession/app/NewClientSession/ready_session.h"
#include "mediasession/app/NewClientSession/MmClientSessionExports.h"
#include "mediasession/app/NewClientSession/MmSessionThreadProxy.h"
#include "mediasession/app/NewClientSession/tests/session_test_support.h"
#include "mediasession/app/NewClientSession/tests/thread_event_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"

namespace {

constexpr int kTask = 2000, kForward = 2002, kSend = 2006;

using thread_testing::FnEvent;
using thread_testing::OnThread;

// The main thread sleeps in its loop until the batch's last event has run
// there and stopped it, so its wait costs no CPU: the process's CPU time
// is the work of the threads the batch went through, whatever else the
// machine runs. (A loop polling with yield would count its own turns.)
void RunUntilStopped() { platform::RunLoop::Current().Run(); }
void StopAt(int count, int target) {
  if (count == target) platform::RunLoop::Current().Stop();
}

// A proxy is deleted behind what it queued: its sends, then its callbacks
// across the forward thread and on this one. The main thread's queue goes
// when it detaches, so a callback still on its way there would be posted to
// a queue no longer there: each hop is waited for first, twice, as the
// last callback to run may be what hands the proxy to its retire.
void SettleProxies() {
  for (int i = 0; i < 2; ++i) {
    OnThread(kSend, [] {});
    OnThread(kForward, [] {});
    platform::RunLoop::Current().RunUntilIdle();
  }
}

class StatusSink final : public session_testing::Sink {
 public:
  void OnSessionStatus(CMmSID, unsigned int) override { StopAt(++count, target); }
  int count = 0;
  int target = -1;
};

void BM_EmptyMainEvent(benchmark::State& state) {
  CmAttachCurrentThreadWithEventQueue();
  ICmEventQueue* main = CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN)->GetEventQueue();
  int ran = 0;
  const int kBatch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const int target = ran + kBatch;
    for (int i = 0; i < kBatch; ++i) main->PostEvent(new FnEvent([&ran, target] { StopAt(++ran, target); }), 1);
    RunUntilStopped();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  CmDetachCurrentThread();
}
BENCHMARK(BM_EmptyMainEvent)->Arg(64)->Arg(4096)->UseRealTime();
BENCHMARK(BM_EmptyMainEvent)->Arg(4096)->MeasureProcessCPUTime()->Repetitions(5);

void BM_RelayedSessionStatus(benchmark::State& state) {
  set_external_trace_mask(-1);
  CmAttachCurrentThreadWithEventQueue();
  StatusSink sink;
  IMmClientSession* p = nullptr;
  if (MMCreateClientSession(8, &sink, &p, 1) != 0) state.SkipWithError("no proxy");
  auto* face = static_cast<IMmClientSessionSink*>(static_cast<_NEWCS_::CMmSessionThreadProxy*>(p));
  const int kBatch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    sink.target = sink.count + kBatch;
    for (int i = 0; i < kBatch; ++i) face->OnSessionStatus(CMmSID(1), 55005);
    RunUntilStopped();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  MMDestroyClientSession(8, &p);
  SettleProxies();
  CmDetachCurrentThread();
}
BENCHMARK(BM_RelayedSessionStatus)->Arg(64)->Arg(4096)->UseRealTime();
BENCHMARK(BM_RelayedSessionStatus)->Arg(4096)->MeasureProcessCPUTime()->Repetitions(5);

constexpr unsigned int kPacket = 1200;

void BM_DirectSend(benchmark::State& state) {
  set_external_trace_mask(-1);
  CmAttachCurrentThread();
  session_testing::Sink sink;
  bench_testing::NullTransport wire;
  {
    bench_testing::ReadyManager manager;
    IMmClientSession* out = nullptr;
    manager.AddSession(4, &sink, out);
    auto* s = static_cast<_NEWCS_::CMmClientSession*>(out);
    if (!bench_testing::MakeReady(manager, s, &wire, false)) state.SkipWithError("not ready");
    std::vector<std::uint8_t> packet(kPacket, 0x80);
    const int kBatch = static_cast<int>(state.range(0));
  for (auto _ : state) {
      for (int i = 0; i < kBatch; ++i)
        if (s->SendDataNew(CMmSID(5), 1, 200, 0, 0, kPacket, packet.data(), 0, 0, 0) != 0)
          state.SkipWithError("send failed");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    manager.Clear();
  }
  CmDetachCurrentThread();
}
BENCHMARK(BM_DirectSend)->Arg(64)->Arg(4096)->UseRealTime();
BENCHMARK(BM_DirectSend)->Arg(4096)->MeasureProcessCPUTime()->Repetitions(5);

// The proxy's manager is ours, made on the task thread before the proxy
// starts its session there.
void BM_ProxiedSend(benchmark::State& state) {
  set_external_trace_mask(-1);
  CmAttachCurrentThreadWithEventQueue();
  session_testing::Sink sink;
  bench_testing::NullTransport wire;
  ACmThread* task = nullptr;
  CCmThreadManager::Instance()->CreateUserTaskThread("NewClientSession_task", task, 1, 1, kTask);
  auto* manager = new bench_testing::ReadyManager();
  OnThread(kTask, [manager] { _NEWCS_::s_pSessManager = manager; });
  IMmClientSession* p = nullptr;
  if (MMCreateClientSession(4, &sink, &p, 1) != 0) state.SkipWithError("no proxy");
  auto* proxy = static_cast<_NEWCS_::CMmSessionThreadProxy*>(p);
  bool ready = false;
  OnThread(kTask, [&] { ready = bench_testing::MakeReady(*manager, proxy->SessionForTesting(), &wire, false); });
  if (!ready) state.SkipWithError("not ready");
  std::vector<std::uint8_t> packet(kPacket, 0x80);
  int failed = 0;
  const int kBatch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      failed += p->SendDataNew(CMmSID(5), 1, 200, 0, 0, kPacket, packet.data(), 0, 0, 0) != 0 ? 1 : 0;
    // The batch counts once the send thread has run it.
    OnThread(kSend, [] {});
  }
  if (failed != 0) state.SkipWithError("send failed");
  state.SetItemsProcessed(state.iterations() * kBatch);
  // The manager goes with the proxy's session, the last of it.
  MMDestroyClientSession(4, &p);
  SettleProxies();
  CmDetachCurrentThread();
}
BENCHMARK(BM_ProxiedSend)->Arg(64)->Arg(4096)->UseRealTime();
BENCHMARK(BM_ProxiedSend)->Arg(4096)->MeasureProcessCPUTime()->Repetitions(5);

}  // namespace

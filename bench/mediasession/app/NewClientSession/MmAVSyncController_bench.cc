// The play decision with tracing off against a bare lock and unlock of a
// recursive POSIX mutex, in one run: at most twice its cost and no
// allocation per picture.
#include <benchmark/benchmark.h>

#include "bench/mediasession/alloc_count.h"
#include "mediasession/app/NewClientSession/MmAVSyncController.h"
#include "outside/util/cm_mutex_thread_recursive.h"
#include "outside/util/util_adapter_trace.h"

namespace {

void BM_DecidePlay(benchmark::State& state) {
  set_external_trace_mask(-1);
  CMmAVSyncController::ResetForTesting();
  CMmAVSyncController* c = CMmAVSyncController::Instance();
  c->RegisterListen(1, 11, AV_SYNC_MEDIA_TYPE_VIDEO);
  c->RegisterListen(1, 12, AV_SYNC_MEDIA_TYPE_AUDIO);
  c->SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_SOURCE, 12, 1000);
  unsigned long v = 1000;
  const long before = BenchAllocCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(c->DecidePlay(AV_SYNC_MEDIA_TYPE_VIDEO, AV_SYNC_ID_TYPE_SOURCE, 11, v));
    v += 33;
  }
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(BenchAllocCount() - before) / static_cast<double>(state.iterations()));
  CMmAVSyncController::ResetForTesting();
}
BENCHMARK(BM_DecidePlay);

void BM_RecursiveLockUnlock(benchmark::State& state) {
  CCmMutexThreadRecursive m;
  for (auto _ : state) {
    m.Lock();
    m.UnLock();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RecursiveLockUnlock);

// What one read of the endpoints' millisecond tick costs, for reading the
// pair above.
void BM_CurrentMs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(AVSyncSourceEndpoint::GetCurrentMs());
}
BENCHMARK(BM_CurrentMs);

}  // namespace

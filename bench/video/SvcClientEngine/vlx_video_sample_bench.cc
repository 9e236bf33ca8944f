// One picture's trip through the pool: GetSample then Release, warm, with
// 1 and with 50 free samples of the picture's size (the steady state: the
// sample just returned is an exact fit at the head), and with 50 free
// samples none of which fits exactly (every request scans them all for the
// smallest spare). The reference is four uncontended lock/unlock pairs of
// the engine's mutex, measured in the same run; allocs_per_op counts heap
// allocations.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/documentshare/zpdf/pdcore/alloc_count.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_mutex.h"

namespace {

constexpr size_t kPicture = 176 * 144 * 3 / 2;

// step: the size difference between the free samples' blocks; 0 makes
// them all the picture's size.
void RunPairs(benchmark::State& state, size_t step, size_t size) {
  const int free = static_cast<int>(state.range(0));
  IVlxVideoSampleAllocator* allocator = nullptr;
  CreateVideoSampleAllocator(64, &allocator);
  std::vector<IVlxVideoSample*> out;
  for (int i = 0; i < free; ++i) {
    IVlxVideoSample* sample = nullptr;
    allocator->GetSample(kPicture + step * static_cast<size_t>(i), &sample);
    out.push_back(sample);
  }
  for (IVlxVideoSample* sample : out) sample->Release();
  const uint64_t before = g_allocs;
  for (auto _ : state) {
    IVlxVideoSample* sample = nullptr;
    allocator->GetSample(size, &sample);
    benchmark::DoNotOptimize(sample);
    sample->Release();
  }
  state.counters["allocs_per_op"] =
      benchmark::Counter(static_cast<double>(g_allocs - before) / static_cast<double>(state.iterations()));
  allocator->Release();
}

void BM_SamplePair(benchmark::State& state) { RunPairs(state, 0, kPicture); }
BENCHMARK(BM_SamplePair)->Arg(1)->Arg(50);

// Blocks 64 bytes apart, all above the request's wanted size.
void BM_SampleScan(benchmark::State& state) { RunPairs(state, 64, kPicture - 64); }
BENCHMARK(BM_SampleScan)->Arg(50);

void BM_FourMutexPairs(benchmark::State& state) {
  CVlxMutex mutex;
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      mutex.Lock();
      mutex.UnLock();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FourMutexPairs);

}  // namespace

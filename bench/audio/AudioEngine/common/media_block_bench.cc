// Media blocks on the audio path: create/release pairs and runs of 20 ms
// frames through the block list. Goals: no heap allocation per block in
// steady state (the allocs_per_iter counter, from a counting operator new)
// and at least 5 million create/release pairs per second.
#include <benchmark/benchmark.h>

#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/common/tnd_ae_media_block_list.h"
#include "bench/audio/AudioEngine/common/counting_alloc.h"

namespace {

constexpr unsigned kFrame20ms = 640;  // 16 kHz mono, 16-bit

void Report(benchmark::State& state, long allocs) {
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

void BM_BlockCreateRelease(benchmark::State& state) {
  // Warm the pools: steady state is what is measured.
  for (int i = 0; i < 4; ++i) {
    auto* b = new CTndAeMediaBlock(kFrame20ms);
    b->AddRef();
    b->Release();
  }
  const long before = g_allocs.load();
  for (auto _ : state) {
    auto* b = new CTndAeMediaBlock(kFrame20ms);
    b->AddRef();
    benchmark::DoNotOptimize(b->GetWritePtr());
    b->Release();
  }
  Report(state, g_allocs.load() - before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockCreateRelease);

// 20 ms blocks pushed, runs of state.range(0) bytes taken: 640 hands out
// whole blocks, 960 (30 ms) crosses block boundaries and copies.
void BM_GetDataPtr(benchmark::State& state) {
  const unsigned run = static_cast<unsigned>(state.range(0));
  CTndAeMediaBlockList list;
  auto step = [&] {
    auto* in = new CTndAeMediaBlock(kFrame20ms);
    in->AddRef();
    in->AdvanceWritePtr(kFrame20ms);
    list.PushBack(in);
    in->Release();
    for (;;) {
      unsigned char* data = nullptr;
      CTndAeMediaBlock* out = nullptr;
      list.GetDataPtr(data, run, out);
      if (data == nullptr) break;
      benchmark::DoNotOptimize(data[0]);
      out->Release();
    }
  };
  for (int i = 0; i < 64; ++i) step();
  const long before = g_allocs.load();
  for (auto _ : state) step();
  Report(state, g_allocs.load() - before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetDataPtr)->Arg(640)->Arg(960);

}  // namespace

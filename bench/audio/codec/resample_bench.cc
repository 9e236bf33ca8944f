// The sample-rate converter against the duration of the audio it converts:
// the "x_realtime" counter is seconds of audio converted per second of run
// time, per stream (the goal is at least 200). Construction builds every
// phase table and should stay under 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/codec/tnd_resample.h"

namespace {

std::vector<short> Signal(int rate, size_t count) {
  std::vector<short> out(count);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    out[i] = static_cast<short>(6000 * std::sin(2 * M_PI * 180 * t) + 3000 * std::sin(2 * M_PI * 1230 * t) +
                                1500 * std::sin(2 * M_PI * 3100 * t));
  }
  return out;
}

// Rates, and optionally how the sums are worked out (CtndResample::Sums).
void BM_Resample(benchmark::State& state) {
  const int inRate = static_cast<int>(state.range(0));
  const int outRate = static_cast<int>(state.range(1));
  const int inBlock = inRate / 50;  // 20 ms blocks
  const int outBlock = outRate / 50;
  const int blocks = 50;            // one second of audio per iteration
  const std::vector<short> input = Signal(inRate, static_cast<size_t>(inBlock) * blocks);
  std::vector<short> in(input);
  std::vector<short> out(static_cast<size_t>(outBlock));
  CtndResample resampler(inRate, outRate);
  if (state.range(2) >= 0) resampler.setSumsForTesting(static_cast<CtndResample::Sums>(state.range(2)));
  for (auto _ : state) {
    for (int b = 0; b < blocks; ++b) {
      benchmark::DoNotOptimize(resampler.resample(in.data() + b * inBlock, inBlock, out.data(), outBlock));
    }
    benchmark::ClobberMemory();
  }
  state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Resample)
    ->Args({16000, 48000, -1})
    ->Args({48000, 16000, -1})
    ->Args({8000, 16000, -1})
    ->Args({16000, 8000, -1})
    // 16 to 48 kHz one output at a time, and side by side without AVX.
    ->Args({16000, 48000, 0})
    ->Args({16000, 48000, 1});

void BM_Construct(benchmark::State& state) {
  const int inRate = static_cast<int>(state.range(0));
  const int outRate = static_cast<int>(state.range(1));
  for (auto _ : state) {
    CtndResample resampler(inRate, outRate);
    benchmark::DoNotOptimize(resampler.getPhaseTableCount());
  }
}
BENCHMARK(BM_Construct)->Args({16000, 48000})->Args({48000, 16000})->Unit(benchmark::kMillisecond);

}  // namespace

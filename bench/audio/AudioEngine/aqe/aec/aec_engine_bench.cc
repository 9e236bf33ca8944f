// CAEC::process per 10 ms frame of noise-like far end and its echo, at 16
// and 48 kHz: real time per frame over the frame's duration is the share of
// a core. Goal: under 2 % at 16 kHz and under 6 % at 48 kHz.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tnd_aec_engine.h"

namespace {

void BM_AecFrame(benchmark::State& state) {
  const int fs = int(state.range(0));
  const int L = fs / 100;
  CAEC aec(fs, 16.0f, 10.0f, 32768.0f);
  std::mt19937 rng(1);
  std::normal_distribution<float> d(0, 3000);
  std::vector<float> far(static_cast<size_t>(L) * 50), mic(static_cast<size_t>(L) * 50), out(static_cast<size_t>(L));
  for (size_t i = 0; i < far.size(); ++i) {
    far[i] = d(rng);
    mic[i] = (i >= 240 ? 0.4f * far[i - 240] : 0.0f) + 0.01f * d(rng);
  }
  size_t at = 0;
  for (auto _ : state) {
    aec.process(mic.data() + at, far.data() + at, out.data(), L, L, 0);
    at = (at + size_t(L)) % (far.size() - size_t(L));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_AecFrame)->Arg(16000)->Arg(48000)->Unit(benchmark::kMicrosecond);

}  // namespace

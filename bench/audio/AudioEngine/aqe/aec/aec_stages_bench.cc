// The echo canceller's stages for one 10 ms frame at 16 and 48 kHz (the
// argument is the rate), each reported on its own: the forward and inverse
// transforms of the window, analysis and synthesis of one frame (transforms
// included), the bulk delay estimation, the far-end voice
// activity and the two coherence detectors, the post filter (with its
// noise suppressor) and the shell with the limiter. "us_per_frame" is the
// time of one frame (Google Benchmark prints the inverted rate with an "s"
// after it; the number is as named).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/aecdata.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_delay.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_dtd.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_filter_bank.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_post_filter.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_shell.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_vad.h"
#include "audio/AudioEngine/aqe/aec/tnd_fft.h"

namespace {

// Each benchmark prepares its noise and, where the stage is an object, the object itself before
// the timed loop, then runs kFrames frames per iteration and hands the run time to PerFrame.
// WindowOf picks the transform length from the rate, and Spectra supplies the input, as spectra or
// as plain samples. Stage objects live through all iterations, so whatever state they hold carries
// over from one pass to the next.
constexpr int kFrames = 100;  // one second of frames per iteration

// Both lengths span 16 ms: 256 samples at 16 kHz, 768 at 48 kHz. Any rate other than 16000 gets
// 768, so a further Arg needs its own case here.
int WindowOf(int fs) { return fs == 16000 ? 256 : 768; }

// kFrames packed spectra of noise.
std::vector<std::vector<float>> Spectra(int N, float sigma, unsigned seed) {
  // One generator fills the rows in turn, so a seed repeats its noise from run to run. Callers
  // pass different seeds to keep signals such as far end and microphone unrelated.
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, sigma);
  std::vector<std::vector<float>> out(kFrames, std::vector<float>(static_cast<size_t>(N)));
  for (auto& s : out)
    for (float& x : s) x = g(rng);
  return out;
}

void PerFrame(benchmark::State& state) {
  // The rate is 1e-4 times the iterations over the seconds, and kInvert turns it over: an
  // iteration of 1 ms gives 0.001 / 1e-4 = 10, which is 1 ms shared by 100 frames, in us.
  state.counters["us_per_frame"] =
      benchmark::Counter(1e-6 * kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Transforms(benchmark::State& state) {
  const int N = WindowOf(static_cast<int>(state.range(0)));
  std::vector<float> x(static_cast<size_t>(N)), scratch(x.size()), re(x.size()), im(x.size());
  const auto input = Spectra(N, 0.1f, 1);
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      // The buffers are refilled for each frame so that no transform starts from an earlier
      // result; these copies count in the time.
      x = input[static_cast<size_t>(f)];
      tndFFT(x.data(), scratch.data(), N);
      re = input[static_cast<size_t>(f)];
      // The next row serves as the imaginary part, so it differs from the real one; the modulo
      // sends frame 99 back to row 0.
      im = input[static_cast<size_t>((f + 1) % kFrames)];
      tndInvFFT(re.data(), im.data(), N);
      benchmark::DoNotOptimize(re.data());
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_Transforms)->Arg(16000)->Arg(48000);

void BM_AnalysisAndSynthesis(benchmark::State& state) {
  const int fs = static_cast<int>(state.range(0));
  const int N = WindowOf(fs);
  // 10 ms of samples, 160 or 480; the rows from Spectra are time-domain noise here.
  const int R = fs / 100;
  CAnalysis ana(fs, 10.0f, 16.0f);
  CSynthesis syn(fs, 10.0f, 16.0f);
  const auto frames = Spectra(R, 0.1f, 12);
  std::vector<float> spectrum(static_cast<size_t>(N)), out(static_cast<size_t>(R));
  for (auto _ : state) {
    for (int t = 0; t < kFrames; ++t) {
      ana.analyse_process(frames[static_cast<size_t>(t)].data(), spectrum.data());
      syn.Synth_process(spectrum.data(), out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_AnalysisAndSynthesis)->Arg(16000)->Arg(48000);

void BM_DelayEstimation(benchmark::State& state) {
  const int fs = static_cast<int>(state.range(0));
  const int N = WindowOf(fs);
  CDelay delay(fs, 16.0f, 50, 20, 0.0f, 0.0f);
  const auto far = Spectra(N, 0.05f, 2);
  const auto mic = Spectra(N, 0.05f, 3);
  std::vector<float> f(static_cast<size_t>(N));
  for (auto _ : state) {
    for (int t = 0; t < kFrames; ++t) {
      // Both inputs are copied, so the stored noise stays the same for later iterations whatever
      // the call does to its arguments.
      f = far[static_cast<size_t>(t)];
      std::vector<float> m = mic[static_cast<size_t>(t)];
      benchmark::DoNotOptimize(delay.DelayEstimation(m.data(), f.data()));
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_DelayEstimation)->Arg(16000)->Arg(48000);

void BM_Detectors(benchmark::State& state) {
  const int fs = static_cast<int>(state.range(0));
  const int N = WindowOf(fs);
  CAecVad vad(N);
  CDTDetector low(fs, 15, 4, 32, 10, 10.0f);
  CDTDetector high(fs, 15, 33, 60, 10, 10.0f);
  const auto far = Spectra(N, 0.05f, 4);
  const auto mic = Spectra(N, 0.05f, 5);
  const float frame[1] = {0.0f};
  for (auto _ : state) {
    for (int t = 0; t < kFrames; ++t) {
      // Must run before the second detector, which takes its result v; the first detector gets a
      // constant 1 instead.
      const short v = vad.Aec_vad(frame, far[static_cast<size_t>(t)].data());
      benchmark::DoNotOptimize(low.process(far[static_cast<size_t>(t)].data(), mic[static_cast<size_t>(t)].data(), 1));
      benchmark::DoNotOptimize(high.process(far[static_cast<size_t>(t)].data(), mic[static_cast<size_t>(t)].data(), v));
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_Detectors)->Arg(16000)->Arg(48000);

void BM_PostFilter(benchmark::State& state) {
  const int fs = static_cast<int>(state.range(0));
  const int N = WindowOf(fs);
  CPostFilter pf(fs, N);
  const auto mic = Spectra(N, 0.1f, 6);
  const auto err = Spectra(N, 0.03f, 7);
  const auto echo = Spectra(N, 0.05f, 8);
  const auto far = Spectra(N, 0.05f, 9);
  uint8_t switches[4] = {1, 1, 1, 1};
  aecdata d;
  d.nFFT = N;
  d.nBins = N / 2;
  d.pSwitches = switches;
  d.farVad = 1;
  d.dtdWeight = 0.3f;
  for (auto _ : state) {
    for (int t = 0; t < kFrames; ++t) {
      const auto i = static_cast<size_t>(t);
      // aecdata holds plain float pointers, hence the casts. Nothing is copied, so a write through
      // them would remain in the noise of later iterations.
      d.pMicSpec = const_cast<float*>(mic[i].data());
      d.pErrSpec = const_cast<float*>(err[i].data());
      d.pEchoSpec = const_cast<float*>(echo[i].data());
      d.pFarSpec = const_cast<float*>(far[i].data());
      pf.Process(&d);
      benchmark::DoNotOptimize(pf.GetGain());
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_PostFilter)->Arg(16000)->Arg(48000);

void BM_ShellAndLimiter(benchmark::State& state) {
  const int fs = static_cast<int>(state.range(0));
  const int N = WindowOf(fs);
  const int L = fs / 100;
  CShell shell(fs / 1000, 116, N);
  CLmtr lim(fs, 10);
  // Declarators are initialised from left to right, so noise already has its N / 2 elements (128
  // or 384) when the other two ask for its size.
  std::vector<float> noise(static_cast<size_t>(N / 2), 1e-6f), micPow(noise.size(), 1e-2f), errPow(noise.size(), 1e-2f);
  aecdata d;
  d.pNoisePerBin = noise.data();
  d.pMicPowSmooth = micPow.data();
  d.pErrPowSmooth = errPow.data();
  d.gainFloorDb = -75.0f;
  const auto far = Spectra(N, 0.05f, 10);
  const auto frames = Spectra(L, 0.1f, 11);
  std::vector<float> out(static_cast<size_t>(L));
  for (auto _ : state) {
    for (int t = 0; t < kFrames; ++t) {
      const auto i = static_cast<size_t>(t);
      shell.shell_input(frames[i].data());
      benchmark::DoNotOptimize(shell.shell_process(&d, far[i].data()));
      // A fresh copy per frame, because shell_output and then the limiter work on this same
      // buffer. Taking the next row keeps it different from the input frame, and row 99 is paired
      // with row 0.
      out = frames[(i + 1) % kFrames];
      shell.shell_output(out.data());
      lim.lslimiter(frames[i].data(), out.data(), d);
      lim.InvAerl(0.5f, 1);
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_ShellAndLimiter)->Arg(16000)->Arg(48000);

}  // namespace

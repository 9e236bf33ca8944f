// The automatic gain core per 10 ms block at 16 kHz against the audio's
// duration (the goal is under 0.2 percent of one core), and the digital
// gain module around it at the capture place (block creation included).
// Each iteration is one second of audio (100 blocks); "core_percent" is the
// share of one core, "us_per_block" the time of one block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AudioEngine/aqe/tnd_ae_digital_agc_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/aqe/tnd_tandor_agc.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "outside/util/util_adapter_trace.h"

namespace {

// Both benchmarks cut the same second of synthetic audio into blocks and pass it through one
// long-lived gain object, so the gain state runs on across iterations. The first calls the core
// directly; the second wraps each piece in a media block and sends it through a connected module.
// Counters reports both.
constexpr int kBlocks = 100;
constexpr int kRate = 16000;
constexpr size_t kPerBlock = kRate / 100;

std::vector<float> Speechlike(size_t count) {
  std::vector<float> out(count);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The absolute value doubles the 2 Hz sine to four swells a second, between 0.2 and 1. All the
    // sines complete whole cycles in one second, so block 99 runs into block 0 of the next
    // iteration without a jump.
    const double envelope = 0.2 + 0.8 * std::fabs(std::sin(2 * M_PI * 2 * t));
    out[i] = static_cast<float>(envelope * (4000 * std::sin(2 * M_PI * 210 * t) + 2000 * std::sin(2 * M_PI * 1400 * t)));
  }
  return out;
}

void Counters(benchmark::State& state) {
  // The inverted rate is seconds per iteration over 0.01: 2 ms for one second of audio gives 0.2
  // percent, and the counter below gives 20 us.
  state.counters["core_percent"] =
      benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["us_per_block"] =
      benchmark::Counter(1e-6 * kBlocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GainCore16k(benchmark::State& state) {
  CTandorAgc core;
  core.SetAGCParameters(tagAGCParameters{kRate, 10, static_cast<int>(kPerBlock)});
  const std::vector<float> input = Speechlike(kPerBlock * kBlocks);
  std::vector<float> out(kPerBlock);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      core.DoAgcProcess(input.data() + static_cast<size_t>(b) * kPerBlock, out.data(), static_cast<int>(kPerBlock), 0);
      benchmark::DoNotOptimize(out.data());
    }
  }
  Counters(state);
}
BENCHMARK(BM_GainCore16k);

// Ends the module chain by accepting each block and doing nothing. The override would hide the
// base class's other OnInputData overloads; the using declaration keeps them visible.
class NullSink : public CBaseModule {
 public:
  int OnInputData(CTndAeMediaBlock*, int) override { return 0; }
  using CBaseModule::OnInputData;
};

void BM_DigitalGainModuleCapture16k(benchmark::State& state) {
  // Keeps the building of information lines out of the measured time; the mask goes back to 2
  // after the loop.
  set_external_trace_mask(1);
  CCmComAutoPtr<CDigitalAGC_Module> agc(new CDigitalAGC_Module(PRE_PROC_AFTER_AEC));
  CCmComAutoPtr<NullSink> sink(new NullSink);
  agc->InitPara();
  agc->Connect(sink.Get());
  agc->Start();
  sink->Start();
  const std::vector<float> input = Speechlike(kPerBlock * kBlocks);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      // A new block each time, so the module never works on the shared input itself.
      TndAeBlockRef block(new CTndAeMediaBlock(12000));
      // The format has to agree with the float data type set below: 4 bytes a sample, 64000 bytes
      // a second.
      block->m_WaveFormat = TNDWAVEFORMAT{20, 1, 1, kRate, 4 * kRate, 4, 32};
      block->GetProperty()->dwSize = 148;
      block->GetProperty()->dataType = AE_FLOAT_32_TYPE;
      std::memcpy(block->GetWritePtr(), input.data() + static_cast<size_t>(b) * kPerBlock, kPerBlock * 4);
      block->AdvanceWritePtr(kPerBlock * 4);
      benchmark::DoNotOptimize(agc->OnInputData(block.get(), 10));
    }
  }
  set_external_trace_mask(2);
  Counters(state);
}
BENCHMARK(BM_DigitalGainModuleCapture16k);

}  // namespace

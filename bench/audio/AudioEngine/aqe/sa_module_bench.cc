// The signal analysis module per 10 ms block against the audio's duration:
// at the microphone input (place 2: 16-bit to float, full analysis with DC
// removal and high-pass, 16 kHz) and at the speaker output (place 1: 16 to
// 48 kHz, quick level, back to 16-bit, to the receiver). Each iteration is
// one second of audio (100 blocks); "core_percent" is the share of one core
// the module takes (the goal is under 0.5 for each), "us_per_block" the
// time of one block. The argument is the trace mask: 2 builds every
// information line (the default), 1 only warnings. Google Benchmark prints
// the two inverted rates with an "s" after them; the numbers are as named.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/aqe/tnd_ae_signal_analysis_module.h"
#include "audio/AudioEngine/common/i_playback_receiver.h"
#include "bench/audio/AudioEngine/aqe/speechlike.h"
#include "outside/util/util_adapter_trace.h"

namespace {

constexpr int kBlocks = 100;  // one second of 10 ms blocks

class NullSink : public CBaseModule {
 public:
  int OnInputData(CTndAeMediaBlock*, int) override { return 0; }
  using CBaseModule::OnInputData;
};

struct NullReceiver : IPlaybackReceiver {
  int OnPlaybackData(CTndAeMediaBlock*) override { return 0; }
};

void RunBlocks(benchmark::State& state, CSignalAnalysis_Module* sa, const std::vector<short>& input, int rate) {
  const size_t perBlock = static_cast<size_t>(rate / 100);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      TndAeBlockRef block(new CTndAeMediaBlock(12000));
      block->m_WaveFormat = TNDWAVEFORMAT{20, 1, 1, static_cast<uint32_t>(rate), static_cast<uint32_t>(2 * rate), 2, 16};
      block->GetProperty()->dwSize = 148;
      block->GetProperty()->dataType = AE_SHORT_16_TYPE;
      std::memcpy(block->GetWritePtr(), input.data() + static_cast<size_t>(b) * perBlock, perBlock * 2);
      block->AdvanceWritePtr(perBlock * 2);
      benchmark::DoNotOptimize(sa->OnInputData(block.get(), 10));
    }
  }
  // Seconds of run time per second of audio, in percent of one core.
  state.counters["core_percent"] =
      benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["us_per_block"] =
      benchmark::Counter(1e-6 * kBlocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MicrophoneInputFullAnalysis(benchmark::State& state) {
  set_external_trace_mask(static_cast<int>(state.range(0)));
  CCmComAutoPtr<CSignalAnalysis_Module> sa(new CSignalAnalysis_Module(PRE_PROC_BEFORE_AEC));
  CCmComAutoPtr<NullSink> sink(new NullSink);
  sa->InitPara();
  sa->Connect(sink.Get());
  sa->Start();
  RunBlocks(state, sa.Get(), Speechlike(16000, 16000), 16000);
  set_external_trace_mask(2);
}
BENCHMARK(BM_MicrophoneInputFullAnalysis)->Arg(2)->Arg(1);

void BM_SpeakerOutputTo48kAnd16Bit(benchmark::State& state) {
  set_external_trace_mask(static_cast<int>(state.range(0)));
  CCmComAutoPtr<CSignalAnalysis_Module> sa(new CSignalAnalysis_Module(POST_PROC_AFTER_AEC));
  NullReceiver receiver;
  sa->InitPara();
  int32_t rate = 48000;
  sa->SetPara(SAMPLERATE, &rate);
  sa->SetPlayReceiver(&receiver);
  sa->Start();
  RunBlocks(state, sa.Get(), Speechlike(16000, 16000), 16000);
  set_external_trace_mask(2);
}
BENCHMARK(BM_SpeakerOutputTo48kAnd16Bit)->Arg(2)->Arg(1);

}  // namespace

// The quality pipeline per 10 ms block against the audio's duration, with
// all twelve modules loaded and linked: the playback chain (a 16 kHz mixed
// block to 48 kHz 16-bit audio at the speaker, the far end saving it) and
// the capture chain with the echo canceller and the analog gain decision
// (a 48 kHz microphone block to 16 kHz 16-bit audio at the record channel).
// Each iteration is one second of audio (100 blocks); "core_percent" is the
// share of one core the chain takes (the playback goal is under 1),
// "us_per_block" the time of one block. The argument is the trace mask: 2
// builds every information line (the default), 1 only warnings. Google
// Benchmark prints the two inverted rates with an "s" after them; the
// numbers are as named.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AudioEngine/aqe/tnd_ae_aqe.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/common/i_capture_receiver.h"
#include "audio/AudioEngine/common/i_playback_receiver.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "bench/audio/AudioEngine/aqe/speechlike.h"
#include "outside/util/util_adapter_trace.h"

namespace {

constexpr int kBlocks = 100;  // one second of 10 ms blocks

struct NullReceivers : ICaptureReceiver, IPlaybackReceiver {
  int OnCaptureData(int, CTndAeMediaBlock*) override { return 0; }
  int OnPlaybackData(CTndAeMediaBlock*) override { return 0; }
};

template <class Enter>
void RunBlocks(benchmark::State& state, int rate, Enter enter) {
  const std::vector<short> input = Speechlike(rate, static_cast<size_t>(rate));
  const size_t perBlock = static_cast<size_t>(rate / 100);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      TndAeBlockRef block(new CTndAeMediaBlock(12000));
      block->m_WaveFormat =
          TNDWAVEFORMAT{20, 1, 1, static_cast<uint32_t>(rate), static_cast<uint32_t>(2 * rate), 2, 16};
      std::memcpy(block->GetWritePtr(), input.data() + static_cast<size_t>(b) * perBlock, perBlock * 2);
      block->AdvanceWritePtr(perBlock * 2);
      benchmark::DoNotOptimize(enter(block.get()));
    }
  }
  state.counters["core_percent"] =
      benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["us_per_block"] =
      benchmark::Counter(1e-6 * kBlocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A started pipeline as the engine sets it up: 16 kHz network rates, a
// 48 kHz microphone, both receivers registered (so the far end saves).
struct StartedPipeline {
  StartedPipeline() {
    aqe.Initial();
    int32_t net = 16000;
    int32_t mic = 48000;
    aqe.SetModulePara(AQE_MODULE, NET_OUT_SAMPRATE, IN_AQE, &net);
    aqe.SetModulePara(AQE_MODULE, NET_IN_SAMPRATE, IN_AQE, &net);
    aqe.SetModulePara(AQE_MODULE, MIC_IN_SAMPRATE, IN_AQE, &mic);
    aqe.SetSinkPlaybackData(&receivers);
    aqe.SetSinkCaptureData(&receivers);
    aqe.StartWork();
  }
  ~StartedPipeline() {
    aqe.StopWork();
    aqe.RemoveSinkCaptureData(&receivers);
    aqe.RemoveSinkPlaybackData(&receivers);
    aqe.Unload();
  }
  NullReceivers receivers;
  CTNDAE_AQE aqe;
};

void BM_PlaybackChain16kTo48k(benchmark::State& state) {
  set_external_trace_mask(static_cast<int>(state.range(0)));
  {
    StartedPipeline p;
    RunBlocks(state, 16000, [&](CTndAeMediaBlock* b) { return p.aqe.OnPlaybackData(b); });
  }
  set_external_trace_mask(2);
}
BENCHMARK(BM_PlaybackChain16kTo48k)->Arg(2)->Arg(1);

void BM_CaptureChain48kTo16k(benchmark::State& state) {
  set_external_trace_mask(static_cast<int>(state.range(0)));
  {
    StartedPipeline p;
    RunBlocks(state, 48000, [&](CTndAeMediaBlock* b) { return p.aqe.OnCaptureData(0, b); });
  }
  set_external_trace_mask(2);
}
BENCHMARK(BM_CaptureChain48kTo16k)->Arg(2)->Arg(1);

}  // namespace

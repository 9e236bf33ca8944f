// One output cycle of 512 frames through the output platform and the
// playback front end with audio queued: the render callback's whole path
// (pull of 1024 int16 bytes, conversion to float, copy to both channels).
// Goals: no heap allocation per callback (allocs_per_render, from a
// counting operator new, counted inside the callback only) and under 20 us
// per callback.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/device/tests/fake_backend.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_playback.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_playback_platform_mac.h"
#include "bench/audio/AudioEngine/common/counting_alloc.h"

namespace {

constexpr TNDWAVEFORMAT kMono48k{20, 1, 1, 48000, 96000, 2, 16};
constexpr unsigned kFrames = 512;
constexpr unsigned kBlockBytes = 960;  // 10 ms of the device format

void Feed(CTndAeAudioPlayback& front) {
  auto* b = new CTndAeMediaBlock(kBlockBytes);
  b->AddRef();
  std::memset(b->GetWritePtr(), 0x11, kBlockBytes);
  b->AdvanceWritePtr(kBlockBytes);
  b->m_WaveFormat = kMono48k;
  front.OnPlaybackData(b);
  b->Release();
}

void BM_Render512Frames(benchmark::State& state) {
  auto owned = std::make_unique<tndae_test::FakeBackend>();
  TndAeSetAudioBackend(std::move(owned), nullptr);
  auto* platform = new TndAeAudioPlaybackPlatformMac;
  CTndAeAudioPlayback front(platform);
  TndAEdeviceID device{};
  std::strcpy(device.szDeviceUID, "speaker");
  TNDWAVEFORMAT format = kMono48k;
  front.SetDevice(&device, &format);
  front.StartRender();
  CAudioUnitPlayChannel* channel = platform->GetPlayChannel();

  std::vector<float> left(kFrames), right(kFrames);
  TndAeAudioBuffer buffers[2] = {{1, 0, left.data()}, {1, 0, right.data()}};
  // Warm-up: the queue's ring and the block pool reach their steady size.
  for (int i = 0; i < 64; ++i) {
    while (front.GetDelayBytes() < 4 * 1024) Feed(front);
    CAudioUnitPlayChannel::OutputProc(channel, kFrames, buffers, 2);
  }
  long allocs = 0;
  long silent = 0;
  for (auto _ : state) {
    if (front.GetDelayBytes() < 1024) {
      state.PauseTiming();
      while (front.GetDelayBytes() < 4 * 1024) Feed(front);
      state.ResumeTiming();
    }
    const long before = g_allocs.load(std::memory_order_relaxed);
    CAudioUnitPlayChannel::OutputProc(channel, kFrames, buffers, 2);
    allocs += g_allocs.load(std::memory_order_relaxed) - before;
    silent += buffers[0].mDataByteSize == kFrames * 4 ? 0 : 1;
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["allocs_per_render"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
  state.counters["silent_cycles"] = benchmark::Counter(static_cast<double>(silent));
  front.StopRender();
  TndAeSetAudioBackend(nullptr, nullptr);
}
BENCHMARK(BM_Render512Frames);

}  // namespace

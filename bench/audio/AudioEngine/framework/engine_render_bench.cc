// Ten Opus voices decoded, mixed and processed by the engine: the CPU time
// of the render pulls (10 ms each, as the output device asks) for 60 s of
// audio, reported as the iteration's time. Packet input runs outside the
// measured time. Goal: under 5 % of one core, 3 s of CPU for the 60 s.
// And eight voices of which one speaks (no goal of its own: it shows what
// the silent ones cost).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <vector>

#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_playback.h"
#include "audio/codec/tnd_ae_codec_factory.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/audio/audio_device.h"
#include "platform/base/run_loop.h"
#include "tools/audiofixtures/audio_fixture.h"

namespace {

using Packet = std::vector<uint8_t>;

// 60 s of the vowel fixture at 16 kHz as 20 ms Opus payloads.
std::vector<Packet> OpusPayloads() {
  const audiofixture::Wav vowels = audiofixture::SynthesizeVowels(16000);
  tagTndAECodecInst inst{};
  EnumerateTndAECodec(&inst, 3);
  ITndAeCodec* codec = nullptr;
  CreateTndAECodecInstance(&codec, inst);
  std::vector<Packet> out;
  if (!codec) return out;
  codec->InitializeEncode(audiofixture::EngineEncodePara(16000, 20, 32000));
  std::vector<uint8_t> buf(4000);
  size_t at = 0;
  while (out.size() < 3000) {
    if (at + 320 > vowels.samples.size()) at = 0;
    uint32_t len = 0;
    TNDAE_AUDIO_CODEC_ENCODED_TYPE type{};
    codec->EncodeFrame(reinterpret_cast<const unsigned char*>(vowels.samples.data() + at), 640, buf.data(),
                       static_cast<uint32_t>(buf.size()), len, type);
    out.emplace_back(buf.begin(), buf.begin() + len);
    at += 320;
  }
  DestroyTndAECodecInstance(codec);
  return out;
}

Packet Rtp(const Packet& payload, uint16_t seq, uint32_t ts, uint32_t ssrc) {
  Packet p = {0x80, 101, uint8_t(seq >> 8), uint8_t(seq), uint8_t(ts >> 24), uint8_t(ts >> 16), uint8_t(ts >> 8),
              uint8_t(ts), uint8_t(ssrc >> 24), uint8_t(ssrc >> 16), uint8_t(ssrc >> 8), uint8_t(ssrc)};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Of `voices` started channels the first `speaking` get the payloads; the
// rest play silence.
void RenderVoices(benchmark::State& state, int voices, int speaking) {
  set_external_trace_mask(-1);
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1700000000));
  platform::RunLoop::Current().SetClock(&clock);
  CCmTimeValue::SetTimeOfDayClockForTesting(&clock);
  TndAeSetAudioBackend(platform::audio::CreateNullBackend(), &platform::RunLoop::Current());
  const std::vector<Packet> payloads = OpusPayloads();
  for (auto _ : state) {
    auto engine = std::make_unique<CTndAudioEngineImpl>();
    engine->Init();
    for (int c = 0; c < voices; ++c) {
      engine->CreatePlaybackChannel();
      engine->StartPlayback(c);
    }
    std::vector<unsigned char> pcm(960);  // 10 ms at 48 kHz, mono 16-bit
    double cpu = 0;
    for (size_t i = 0; i < 2 * payloads.size(); ++i) {
      if (i % 2 == 0) {
        const size_t k = i / 2;
        for (int c = 0; c < speaking; ++c) {
          const Packet p = Rtp(payloads[k], static_cast<uint16_t>(k), static_cast<uint32_t>(960 * k), 0x100u + c);
          engine->ReceivedRTPPacket(c, p.data(), static_cast<unsigned>(p.size()));
        }
      }
      clock.Advance(std::chrono::milliseconds(10));
      const double t0 = CpuSeconds();
      engine->GetPlaybackEngine()->OnNeedData(pcm.data(), static_cast<int>(pcm.size()));
      cpu += CpuSeconds() - t0;
    }
    state.SetIterationTime(cpu);
    state.counters["core_share"] = cpu / 60.0;
    engine.reset();
  }
  TndAeSetAudioBackend(nullptr, nullptr);
  CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
  platform::RunLoop::ResetForTesting();
}

void BM_TenOpusVoices(benchmark::State& state) { RenderVoices(state, 10, 10); }
BENCHMARK(BM_TenOpusVoices)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A meeting's usual shape: eight voices started, one speaking.
void BM_EightVoicesOneSpeaking(benchmark::State& state) { RenderVoices(state, 8, 1); }
BENCHMARK(BM_EightVoicesOneSpeaking)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

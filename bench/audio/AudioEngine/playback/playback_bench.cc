// Playout costs against the audio's duration. Goals: one packet in and one
// out of a jitter buffer holding 250 packets under 5 us, and the play-speed
// processor at 1.1 under 1 % of one core per 16 kHz channel (the
// audio_per_cpu_second counter above 100).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/AudioEngine/playback/audio_jitter_buffer.h"
#include "audio/AudioEngine/playback/i_speed_m.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/process_clock.h"

namespace {

using namespace std::chrono_literals;

void SetPacket(std::vector<unsigned char>& p, uint16_t seq, uint32_t ts) {
  p[2] = static_cast<unsigned char>(seq >> 8);
  p[3] = static_cast<unsigned char>(seq);
  p[4] = static_cast<unsigned char>(ts >> 24);
  p[5] = static_cast<unsigned char>(ts >> 16);
  p[6] = static_cast<unsigned char>(ts >> 8);
  p[7] = static_cast<unsigned char>(ts);
}

void BM_JitterBufferInsertAndPull250(benchmark::State& state) {
  set_external_trace_mask(-1);
  platform::ManualClock clock;
  platform::SetProcessClock(&clock);
  {
    CAudioJitterBuffer buffer;
    // 20 ms of G.711: a 12-byte header and 160 bytes.
    std::vector<unsigned char> packet(172, 0x55);
    packet[0] = 0x80, packet[1] = 0, packet[8] = 1;
    uint16_t seq = 0;
    uint32_t ts = 0;  // its own count: it must not wrap with the sequence number
    for (; seq < 250; ++seq, ts += 160) {
      clock.Advance(20ms);
      SetPacket(packet, seq, ts);
      buffer.InputPacket(packet.data(), packet.size(), true, true);
    }
    TNDAE_AJB_GET_FRAME_TYPE type = TNDAE_AJB_FRAME_NORMAL;
    for (auto _ : state) {
      clock.Advance(20ms);
      delete buffer.GetOutputPacket(type);
      SetPacket(packet, seq, ts);
      buffer.InputPacket(packet.data(), packet.size(), true, true);
      ++seq;
      ts += 160;
    }
    if (buffer.Size() != 250 || type != TNDAE_AJB_FRAME_NORMAL) state.SkipWithError("buffer did not stay at 250");
  }
  platform::SetProcessClock(nullptr);
  state.counters["packets_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JitterBufferInsertAndPull250);

void BM_SpeedM11Per10ms16k(benchmark::State& state) {
  ISpeedM* speed = CreateISpeedMInst(16000);
  std::vector<short> block(160);
  std::vector<short> out(480);
  int phase = 0;
  for (auto _ : state) {
    for (short& s : block) s = static_cast<short>(8000 * std::sin(phase++ * 0.0785));
    speed->Process(block.data(), 160, 1.1f, 1);
    while (speed->GetData(out.data(), 10) > 0) {
    }
    benchmark::DoNotOptimize(out.data());
  }
  DeleteISpeedMInst(speed);
  // Seconds of audio per second of CPU: 100 means 1 % of one core.
  state.counters["audio_per_cpu_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.010, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpeedM11Per10ms16k);

}  // namespace

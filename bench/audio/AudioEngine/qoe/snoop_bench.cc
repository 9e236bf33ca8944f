// The QoE snoop per packet of one 20 ms Opus stream, once its 3 s window
// is full (each packet then evaluates one old packet). Goal: under 2 us.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "audio/AudioEngine/qoe/tnd_qoe_measure.h"
#include "audio/codec/tnd_ae_codec_factory.h"
#include "outside/util/cm_time_value.h"
#include "platform/base/run_loop.h"

namespace {

void BM_SnoopFullWindow(benchmark::State& state) {
  platform::ManualClock clock;
  CCmTimeValue::SetTimeOfDayClockForTesting(&clock);
  {
    TndQoEMeasure measure;
    tagTndAECodecInst opus;
    opus.pltype = 101;
    std::vector<char> p(12 + 60, 0x55);
    p[0] = char(0x80), p[1] = 101, p[8] = 0x11, p[12] = 0x78, p[13] = char(0x80);
    uint32_t seq = 0, ts = 0;
    auto feed = [&] {
      p[2] = char(seq >> 8), p[3] = char(seq);
      p[4] = char(ts >> 24), p[5] = char(ts >> 16), p[6] = char(ts >> 8), p[7] = char(ts);
      ++seq;
      ts += 960;
      clock.Advance(std::chrono::milliseconds(20));
      return measure.OnFlowMediaSnoop(1, p.data(), int(p.size()), &opus, 2);
    };
    for (int i = 0; i < 200; ++i) feed();  // fill the window
    for (auto _ : state) benchmark::DoNotOptimize(feed());
  }
  CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
}
BENCHMARK(BM_SnoopFullWindow);

}  // namespace

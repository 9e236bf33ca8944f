// The QoE snoop over any packets: the input is cut into packets by a
// length byte each; every fourth packet the clock moves on and, now and
// then, a period closes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/AudioEngine/qoe/tnd_qoe_measure.h"
#include "audio/codec/tnd_ae_codec_factory.h"
#include "outside/util/cm_time_value.h"
#include "platform/base/run_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::ManualClock clock;
  CCmTimeValue::SetTimeOfDayClockForTesting(&clock);
  TndQoEMeasure measure;
  tagTndAECodecInst opus;
  opus.pltype = 101;
  size_t at = 0;
  int n = 0;
  while (at < size) {
    const size_t len = std::min<size_t>(data[at], size - at - 1);
    std::vector<char> packet(data + at + 1, data + at + 1 + len);
    at += 1 + len;
    measure.OnFlowMediaSnoop(n % 3, packet.data(), int(packet.size()), &opus, 2);
    if (++n % 4 == 0) clock.Advance(std::chrono::milliseconds(20 + (len % 7) * 300));
    if (n % 50 == 0) {
      TNDAE_QoEParams::SpkParams local;
      TndQoESpkDataStat stats[10];
      int count = 10, maxLoss = 0;
      unsigned maxSsrc = 0;
      measure.GetOoEParam(local, stats, count, maxLoss, maxSsrc);
      measure.OnPlayFeedBack(n % 4, int(len) * 10, int(len) * 25, 1.0f + float(len % 5) / 10);
      int buf = 0;
      float speed = 0, jit = 0;
      measure.CalJitMos(4.0f, buf, speed, jit);
    }
  }
  CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
  return 0;
}

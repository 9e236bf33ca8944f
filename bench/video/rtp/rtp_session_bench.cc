// The SVC session's receive path: 1,200-octet FU-A packets, ten to a NAL
// unit, no loss, each unit handed over when its last fragment arrives.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "video/rtp/mm_rtp_session_svc.h"

namespace {

class NullSink : public IVlxRTPSessionSink {
 public:
  void OnRTPReceivedIndication(CVlxRtpPacket& p) override { bytes += p.get_payload_size(); }
  long long bytes = 0;
};

void BM_ReceiveFuA(benchmark::State& state) {
  constexpr int kPerUnit = 10;
  constexpr int kSize = 1200;
  NullSink sink;
  CMMRTPSession4SVC session(&sink, 0x01020304);
  std::vector<unsigned char> packet(kSize, 0x5A);
  packet[0] = 0x80;
  packet[1] = 98;
  packet[12] = 0x7C;
  uint16_t seq = 0;
  uint32_t ts = 0;
  unsigned long now = 0;
  int frag = 0;
  for (auto _ : state) {
    packet[2] = static_cast<unsigned char>(seq >> 8);
    packet[3] = static_cast<unsigned char>(seq);
    const uint32_t wire_ts = ts;
    packet[4] = static_cast<unsigned char>(wire_ts >> 24);
    packet[5] = static_cast<unsigned char>(wire_ts >> 16);
    packet[6] = static_cast<unsigned char>(wire_ts >> 8);
    packet[7] = static_cast<unsigned char>(wire_ts);
    packet[13] = static_cast<unsigned char>(0x05 | (frag == 0 ? 0x80 : 0) | (frag == kPerUnit - 1 ? 0x40 : 0));
    session.InputReceivedData(packet.data(), kSize, now);
    ++seq;
    if (++frag == kPerUnit) {
      frag = 0;
      ts += 3000;  // 30 pictures a second
      now += 33;
    }
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(sink.bytes);
}
BENCHMARK(BM_ReceiveFuA);

}  // namespace

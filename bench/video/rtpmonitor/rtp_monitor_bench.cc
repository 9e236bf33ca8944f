// One received video packet with a GCC element through its RTP monitor and
// the monitor manager, as a listen channel feeds them: arrivals 1 ms apart,
// so a feedback pass runs every 201 packets and a statistics line every
// five seconds of arrivals.
#include <benchmark/benchmark.h>

#include <vector>

#include "video/common/rtp_extend.h"
#include "video/rtpmonitor/rtp_monitor_manager.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {

class NullSink : public IVlxRtpMonitorManagerSink {
 public:
  int SendRtcpPacket(unsigned char*, int len, bool) override {
    sent += len;
    return 0;
  }
  long sent = 0;
};

// Layout of the packet below: the GCC element follows the 4-octet
// extension header at 12.
constexpr int kGcc = 16;

std::vector<unsigned char> VideoPacket(unsigned int ssrc) {
  CVlxRtpPacket p(1300);
  p.set_payload_type(96);
  p.set_sync_source(ssrc);
  p.set_payload_size(1100);
  unsigned char gcc[CRtpOneByteHeaderExtend_GCC::kSize];
  CRtpOneByteHeaderExtend_GCC::Init(gcc);
  CRtpOneByteHeaderExtend_GCC::SetRTT(gcc, 80);
  p.add_onebyte_extension_element(2, gcc, sizeof(gcc));
  return std::vector<unsigned char>(p.get_buffer(), p.get_buffer() + p.get_packet_size());
}

void BM_MonitorPacket(benchmark::State& state) {
  const int sources = static_cast<int>(state.range(0));
  NullSink sink;
  CVlxRtpMonitorManager manager(&sink);
  manager.Initialize();
  std::vector<IVlxRtpMonitor*> monitors(sources);
  std::vector<std::vector<unsigned char>> packets;
  for (int i = 0; i < sources; ++i) {
    manager.AddRtpMonitor(static_cast<unsigned int>(i + 1), &monitors[i]);
    packets.push_back(VideoPacket(static_cast<unsigned int>(i + 1)));
  }
  unsigned long now = 1000;
  unsigned short seq = 0;
  int source = 0;
  for (auto _ : state) {
    unsigned char* p = packets[source].data();
    CVlxRtpPacket::set_sequence_number(p, seq);
    CVlxRtpPacket::set_timestamp(p, static_cast<unsigned int>(now * 90));
    CRtpOneByteHeaderExtend_GCC::SetSequence(p + kGcc, seq);
    CRtpOneByteHeaderExtend_GCC::SetTimestamp(p + kGcc, now);
    benchmark::DoNotOptimize(
        monitors[source]->InputReceivedRtpData(p, static_cast<int>(packets[source].size()), now));
    if (++source == sources) {
      source = 0;
      ++seq;
    }
    ++now;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rtcp_octets"] = static_cast<double>(sink.sent);
}
BENCHMARK(BM_MonitorPacket)->Arg(1)->Arg(8);

}  // namespace

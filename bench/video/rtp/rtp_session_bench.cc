// The SVC session's receive path: 1,200-octet FU-A packets, ten to a NAL
// unit, each unit handed over when its last fragment arrives; without FEC
// and loss, and with Reed-Solomon FEC under loss.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <new>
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

// Receiving with Reed-Solomon FEC, two parity packets to every ten media
// packets (one NAL unit of ten 1,200-octet FU-A fragments), at a loss rate
// in percent over all packets. The stream comes from the send half and is
// replayed into a fresh session whenever it runs out.
namespace {

struct RsStream {
  std::vector<std::vector<unsigned char>> packets;
  std::vector<unsigned long> times;
};

RsStream BuildRsStream(int lossPercent) {
  constexpr int kGroups = 200, kK = 10, kM = 2, kNal = 11800;
  CMMRTPSession4SVC sender(nullptr, 0x01020304);
  RsStream st;
  std::vector<unsigned char> nal(kNal, 0x3C);
  nal[0] = 0x65;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % 100;
  };
  for (int g = 0; g < kGroups; ++g) {
    alignas(CVlxRtpPacket) unsigned char mediaMem[sizeof(CVlxRtpPacket) * kK];
    auto* m = reinterpret_cast<CVlxRtpPacket*>(mediaMem);
    for (int i = 0; i < kK; ++i) new (&m[i]) CVlxRtpPacket(1300);
    sender.CreateFuaPackets(3000u * g, kNal, nal.data(), kK, m);
    CVlxRtpPacketForEncRsFEC fecs[kM];
    sender.CreateRsFecPackets(m, kK, fecs, kM);
    auto keep = [&](const CVlxRtpPacket& p) {
      if (static_cast<int>(next()) < lossPercent) return;
      st.packets.emplace_back(p.get_buffer(), p.get_buffer() + p.get_packet_size());
      st.times.push_back(33ul * g);
    };
    for (int i = 0; i < kK; ++i) keep(m[i]);
    for (auto& f : fecs) keep(f);
    for (int i = 0; i < kK; ++i) m[i].~CVlxRtpPacket();
  }
  return st;
}

void BM_ReceiveRsFec(benchmark::State& state) {
  RsStream st = BuildRsStream(static_cast<int>(state.range(0)));
  NullSink sink;
  auto session = std::make_unique<CMMRTPSession4SVC>(&sink, 0x01020304);
  size_t at = 0;
  for (auto _ : state) {
    if (at == st.packets.size()) {
      state.PauseTiming();
      session = std::make_unique<CMMRTPSession4SVC>(&sink, 0x01020304);
      at = 0;
      state.ResumeTiming();
    }
    std::vector<unsigned char>& p = st.packets[at];  // copied in by the session
    session->InputReceivedData(p.data(), static_cast<int>(p.size()), st.times[at]);
    ++at;
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(sink.bytes);
}
BENCHMARK(BM_ReceiveRsFec)->Arg(0)->Arg(5)->Arg(10);

}  // namespace

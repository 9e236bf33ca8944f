// The packer on a 10,000-octet unit at FEC state 3: ten 1,000-octet pieces
// with their four Reed-Solomon packets and every header extension, next to
// the Reed-Solomon encode of the same ten packets alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "video/SvcClientEngine/svc_rtp_packer.h"
#include "video/rtp/rs_fec.h"

namespace {

constexpr int kUnit = 10000;
constexpr int kK = 10;
constexpr int kM = 4;

class NullSink : public IVlxRtpPackerSink {
 public:
  int OnRtpPacked(unsigned long, CVlxRtpPacket* packets, int count) override {
    benchmark::DoNotOptimize(packets);
    sent += count;
    return 0;
  }
  long sent = 0;
};

std::vector<unsigned char> Unit() {
  std::vector<unsigned char> u(4 + kUnit);
  u[3] = 1;
  u[4] = 0x65;
  for (int i = 5; i < 4 + kUnit; ++i) u[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 31 + 7);
  return u;
}

void BM_PackWithRsFec(benchmark::State& state) {
  NullSink sink;
  CVlxRtpPacker packer(0x1234, &sink);
  packer.SetFecLevel(3);
  std::vector<unsigned char> unit = Unit();
  unsigned long ts = 0;
  for (auto _ : state) {
    packer.pack(ts, unit.data(), static_cast<int>(unit.size()), true);
    packer.OnFramePacked(ts);
    ts += 33;
  }
  if (sink.sent != static_cast<long>(state.iterations()) * (kK + kM)) state.SkipWithError("unexpected packet count");
}
BENCHMARK(BM_PackWithRsFec);

// The same strings: ten packets of the packer's size (RTP header, the
// 20-octet extension block and a 1,000-octet FU-A payload).
void BM_RsEncodeSamePackets(benchmark::State& state) {
  constexpr int kPacket = 12 + 20 + 2 + 999;
  std::vector<std::vector<unsigned char>> strings(kK + kM, std::vector<unsigned char>(kPacket + 8));
  std::vector<unsigned char> unit = Unit();
  std::vector<unsigned char*> data, parity;
  std::vector<int> sizes(kK, kPacket);
  for (int j = 0; j < kK; ++j) {
    for (int i = 0; i < kPacket; ++i) strings[j][static_cast<size_t>(i)] = unit[static_cast<size_t>((j * kPacket + i) % kUnit)];
    data.push_back(strings[j].data());
  }
  for (int j = 0; j < kM; ++j) parity.push_back(strings[kK + j].data());
  rs_param_* model = GetRsModel(kK, kK + kM);
  for (auto _ : state) {
    CRsFec::Encode(model, data.data(), sizes.data(), parity.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RsEncodeSamePackets);

}  // namespace

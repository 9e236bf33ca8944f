// The Reed-Solomon coder against plain XOR parity over the same group: ten
// packets of 1200 octets, encoding 2 or 4 parity packets and rebuilding as
// many lost ones, next to one deployXorProcess pass over the ten.
#include <benchmark/benchmark.h>

#include <vector>

#include "video/rtp/rs_fec.h"
#include "video/rtp/vlx_rtp_util.h"

namespace {

constexpr int kK = 10;
constexpr int kLen = 1200;

struct Group {
  explicit Group(int m) : m(m), strings(kK + m, std::vector<unsigned char>(kLen)) {
    for (int j = 0; j < kK; ++j)
      for (int i = 0; i < kLen; ++i) strings[j][i] = static_cast<unsigned char>(i * 31 + j * 7 + 1);
    for (int j = 0; j < kK + m; ++j) ptrs.push_back(strings[j].data());
  }
  int m;
  std::vector<std::vector<unsigned char>> strings;
  std::vector<unsigned char*> ptrs;
};

void BM_XorPass(benchmark::State& state) {
  Group g(1);
  unsigned char* parity = g.ptrs[kK];
  for (auto _ : state) {
    deployXorProcess(parity, g.ptrs[0], g.ptrs[1], kLen);
    for (int j = 2; j < kK; ++j) deployXorProcess(parity, parity, g.ptrs[j], kLen);
    benchmark::DoNotOptimize(parity);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_XorPass);

void BM_RsEncode(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  Group g(m);
  rs_param_* model = CRsFec::CreateRsModel(kK, kK + m);
  for (auto _ : state) {
    CRsFec::Encode(model, g.ptrs.data(), kLen, g.ptrs.data() + kK);
    benchmark::ClobberMemory();
  }
  CRsFec::DeleteRsModel(model);
}
BENCHMARK(BM_RsEncode)->Arg(2)->Arg(4);

// The first m data packets lost; the group's parity stands in for them.
void BM_RsDecode(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  Group g(m);
  rs_param_* model = CRsFec::CreateRsModel(kK, kK + m);
  CRsFec::Encode(model, g.ptrs.data(), kLen, g.ptrs.data() + kK);
  std::vector<unsigned char*> received;
  std::vector<int> positions;
  for (int p = m; p < kK + m; ++p) {
    received.push_back(g.ptrs[p]);
    positions.push_back(p);
  }
  std::vector<std::vector<unsigned char>> out(m, std::vector<unsigned char>(kLen));
  std::vector<unsigned char*> outs;
  std::vector<int> wanted;
  for (int r = 0; r < m; ++r) {
    outs.push_back(out[r].data());
    wanted.push_back(r);
  }
  for (auto _ : state) {
    if (CRsFec::Decode(model, received.data(), kLen, positions.data(), outs.data(), wanted.data(), m) != 0)
      state.SkipWithError("decode failed");
    benchmark::ClobberMemory();
  }
  if (out[0] != g.strings[0]) state.SkipWithError("decoded the wrong bytes");
  CRsFec::DeleteRsModel(model);
}
BENCHMARK(BM_RsDecode)->Arg(2)->Arg(4);

}  // namespace

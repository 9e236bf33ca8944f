// Reassembling one user-data unit of 1,024,000 bytes from 1,000 send-data
// segments, against copying the same bytes once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "recdecode/arm/qvxarm/QVXARM.h"
#include "recdecode/arm/qvxarm/tests/qvxarm_blocks.h"

namespace {

using namespace qvxarm_blocks;

// Feeds a prepared train of segments through CQVXARM and compares the cost with one plain copy of
// the same size. Segments builds the wire form once, outside the timing; BM_Reassemble1MB replays
// it in every iteration on one CQVXARM, and CountingSink adds up what comes out, so a unit that
// was never reported turns into an error instead of a fast figure.
constexpr uint32_t kSegments = 1000;
constexpr uint32_t kSegment = 1024;
constexpr uint32_t kTotal = kSegments * kSegment;

class CountingSink : public IQVXARMSink {
 public:
  uint64_t bytes = 0;
  void OnConfCreate(const char*, const char*, const char*, const char*, uint8_t, uint32_t, uint32_t, const char*,
                    uint16_t, GCC_Resource**) override {}
  void OnCLin(uint8_t) override {}
  void OnResourceUpdate(uint16_t, GCC_Resource_Update_Record**) override {}
  void OnNodeRoster(uint16_t, uint16_t, uint16_t, uint16_t, GCC_Node_Record**) override {}
  void OnCHAin(uint32_t) override {}
  void OnCHAin2(uint32_t) override {}
  void OnCMin(uint32_t, uint32_t, const uint8_t*, uint32_t) override {}
  void OnSessionResources(GCC_Session_Key*, uint16_t, GCC_Resource**, uint32_t) override {}
  void OnSCLin(GCC_Session_Key*, uint16_t) override {}
  void OnSessionResourceUpdate(GCC_Session_Key*, uint16_t, GCC_Resource_Update_Record**) override {}
  // The one callback that counts: n is added to the total that BM_Reassemble1MB checks after its
  // loop.
  void OnSendData(GCC_Session_Key*, uint32_t, uint32_t, uint8_t, uint8_t, const uint8_t* p, uint32_t n) override {
    benchmark::DoNotOptimize(p);
    bytes += n;
  }
  void OnSendDataEx(GCC_Session_Key*, uint32_t, uint32_t, uint8_t, uint8_t, const uint8_t*, uint32_t, const uint8_t*,
                    uint32_t) override {}
  void OnApeRoster(GCC_Session_Key*, uint16_t, uint16_t, uint16_t, uint16_t, GCC_APE_Record**) override {}
  void OnCacheData(uint32_t, uint32_t, const uint8_t*, uint32_t) override {}
  void OnCacheDataEx(CACHE_DATA*, uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t*, uint32_t) override {}
};

std::vector<Bytes> Segments() {
  std::vector<Bytes> out;
  Bytes piece(kSegment);
  for (uint32_t i = 0; i < kSegments; ++i) {
    for (uint32_t j = 0; j < kSegment; ++j) piece[j] = static_cast<uint8_t>(i + j);
    // The first segment carries 0x80, the last 0x40 and those between 0. Only the first states the
    // full length, 1,024,000; the others pass 0.
    const uint8_t flags = i == 0 ? 0x80 : i + 1 == kSegments ? 0x40 : 0;
    out.push_back(SendData(flags, i == 0 ? kTotal : 0, piece));
  }
  return out;
}

void BM_Reassemble1MB(benchmark::State& state) {
  const std::vector<Bytes> segments = Segments();
  // Must outlive arm, which is given its address in Init; being declared first, it is destroyed
  // last.
  CountingSink sink;
  CQVXARM arm;
  arm.Init(&sink);
  for (auto _ : state) {
    GCC_Session_Key key{3, 0};
    for (const Bytes& s : segments) arm.HandleSessionData(key, s.data(), static_cast<uint32_t>(s.size()));
  }
  // Every iteration has to deliver exactly kTotal bytes. The sum is kept in 64 bits because it
  // passes 2^32 at the 4,195th iteration.
  if (sink.bytes != uint64_t{kTotal} * state.iterations()) state.SkipWithError("unit not reported");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
}
BENCHMARK(BM_Reassemble1MB);

void BM_CopyOnce1MB(benchmark::State& state) {
  const std::vector<uint8_t> source(kTotal, 7);
  for (auto _ : state) {
    // The allocation and zero fill of the target are timed along with the memcpy.
    std::vector<uint8_t> copy(kTotal);
    std::memcpy(copy.data(), source.data(), kTotal);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
}
BENCHMARK(BM_CopyOnce1MB);

}  // namespace

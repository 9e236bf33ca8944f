// 100,000 offset look-ups in a four-hour video index (an entry a second),
// against std::lower_bound over the same time stamps in the same run.
// Goal: within 2x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "mediachannels/common/index/index_manager.h"

namespace {

// Compares CIndexManager::GetOffset with a binary search over plain vectors. FourHours and
// BM_LowerBound's vectors describe the same entries, time 1000 * i at offset 72 + 1000 * i, and
// must be kept in step. Both indexes are built before the timed loops.
constexpr uint32_t kEntries = 4 * 3600;
constexpr int kLookups = 100000;

std::vector<uint8_t> FourHours() {
  std::vector<uint8_t> payload;
  for (uint32_t i = 0; i < kEntries; ++i) {
    uint8_t item[23] = {};
    WriteDword(item, 23);
    WriteDword(item + 4, 72 + 1000 * i);
    WriteDword(item + 10, 1000 * i);
    WriteDword(item + 14, 9);
    item[18] = 0x10;
    payload.insert(payload.end(), item, item + 23);
  }
  return payload;
}

std::vector<uint32_t> Times() {
  std::vector<uint32_t> t(kLookups);
  uint32_t x = 7;
  // Unsigned wrap-around and the fixed seed give both benchmarks the same times. The first is
  // 3429651764 % 14400000 = 2451764.
  for (uint32_t& v : t) v = (x = x * 1103515245u + 12345u) % (kEntries * 1000);
  return t;
}

void BM_IndexGetOffset(benchmark::State& state) {
  const std::vector<uint8_t> payload = FourHours();
  CIndexManager m;
  m.Append(uint32_t(payload.size()), payload.data(), 1000, nullptr);
  const std::vector<uint32_t> times = Times();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t t : times) {
      uint32_t offset = 0, length = 0, id = 0, start = 0, end = 0;
      m.GetOffset(t, offset, length, id, start, end, false, false);
      sum += offset;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_IndexGetOffset)->Unit(benchmark::kMillisecond);

void BM_LowerBound(benchmark::State& state) {
  std::vector<uint32_t> stamps(kEntries), offsets(kEntries);
  for (uint32_t i = 0; i < kEntries; ++i) stamps[i] = 1000 * i, offsets[i] = 72 + 1000 * i;
  const std::vector<uint32_t> times = Times();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t t : times) {
      // Finds the last entry at or before t: for 2451764, upper_bound stops at index 2452, so i is
      // 2451 and the offset 2451072. The first stamp is 0, so the subtraction cannot go below
      // zero.
      const size_t i = size_t(std::upper_bound(stamps.begin(), stamps.end(), t) - stamps.begin()) - 1;
      sum += offsets[i];
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LowerBound)->Unit(benchmark::kMillisecond);

}  // namespace

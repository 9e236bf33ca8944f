// Merging subsets of one font into a container and writing the merged
// resource once: ten subsets of a 5,000-character font against one, in the
// same run. The cost must follow the characters merged (at most 15 times
// one subset), not their square.
#include <benchmark/benchmark.h>

#include <vector>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

constexpr uint32_t kChars = 5000;
constexpr uint32_t kSubsets = 10;

pfr_test::Bytes WriteCodes(CPfr& pfr, uint32_t first, uint32_t count) {
  CPfrSubset subset;
  for (uint32_t c = first; c < first + count; ++c) subset.Add(static_cast<unsigned short>(32 + c), 0);
  CEnhanceBuf out(16384, 65536);
  uint32_t size = 0;
  if (pfr.WriteContent(out, &subset, size) != kPfrOk) return {};
  return pfr_test::Contents(out);
}

struct Subsets {
  pfr_test::Bytes skeleton;  // the first character only
  std::vector<pfr_test::Bytes> parts;
  Subsets() {
    const pfr_test::Bytes font = pfr_test::SyntheticPfr0(kChars, 40);
    CPfr pfr;
    uint32_t total = 0;
    pfr.ReadContent(font.data(), font.size(), total);
    skeleton = WriteCodes(pfr, 0, 1);
    for (uint32_t i = 0; i < kSubsets; ++i) parts.push_back(WriteCodes(pfr, i * (kChars / kSubsets), kChars / kSubsets));
  }
};

const Subsets& TheSubsets() {
  static const Subsets s;
  return s;
}

void BM_MergeSubsets(benchmark::State& state) {
  const Subsets& s = TheSubsets();
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    CPfr pfr;
    uint32_t total = 0;
    if (pfr.ReadContent(s.skeleton.data(), s.skeleton.size(), total) != kPfrOk) state.SkipWithError("read failed");
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t size = 0;
      if (pfr.MergeExtractData2(s.parts[i].data(), s.parts[i].size(), nullptr, size) != kPfrOk)
        state.SkipWithError("merge failed");
    }
    CEnhanceBuf out(16384, 4096);
    uint32_t size = 0;
    if (pfr.WriteContent(out, nullptr, size) != kPfrOk) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(out.GetBuffer());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n * (kChars / kSubsets));
}
BENCHMARK(BM_MergeSubsets)->Arg(1)->Arg(10);

}  // namespace

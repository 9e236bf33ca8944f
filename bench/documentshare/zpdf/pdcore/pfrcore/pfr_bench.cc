// Reading and writing a whole font resource: the cost per character must
// stay flat, so 5,000 characters cost at most 12 times 500 characters.
#include <benchmark/benchmark.h>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

namespace {

void BM_ReadAndWriteResource(benchmark::State& state) {
  const auto chars = static_cast<uint32_t>(state.range(0));
  const pfr_test::Bytes bytes = pfr_test::SyntheticPfr0(chars, 40);
  for (auto _ : state) {
    CPfr pfr;
    uint32_t total = 0;
    if (pfr.ReadContent(bytes.data(), bytes.size(), total) != kPfrOk) state.SkipWithError("read failed");
    CEnhanceBuf out(16384, 4096);
    uint32_t size = 0;
    if (pfr.WriteContent(out, nullptr, size) != kPfrOk) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(out.GetBuffer());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * chars);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadAndWriteResource)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000);

}  // namespace

// Looking up a bundle that is not loaded, as code that finds its own bundle
// on every call does in tests and tools: asked again with nothing loaded or
// unloaded in between, the answer should cost less than one walk over the
// process's objects.
#include <benchmark/benchmark.h>

#include "platform/base/bundle.h"

namespace platform {
namespace {

void BM_FindLoadedMissing(benchmark::State& state) {
  Bundle::ResetRegistryForTesting();
  for (auto _ : state) benchmark::DoNotOptimize(Bundle::FindLoaded("com.qvx.bench.absent"));
}
BENCHMARK(BM_FindLoadedMissing);

// The reference: the same miss with nothing remembered, each time a walk
// over the objects of the process.
void BM_FindLoadedMissingForgotten(benchmark::State& state) {
  for (auto _ : state) {
    Bundle::ResetRegistryForTesting();
    benchmark::DoNotOptimize(Bundle::FindLoaded("com.qvx.bench.absent"));
  }
}
BENCHMARK(BM_FindLoadedMissingForgotten);

}  // namespace
}  // namespace platform

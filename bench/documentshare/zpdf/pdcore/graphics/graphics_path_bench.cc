// Writing (with the size estimate a page asks first) and reading one path
// of a million points in the plain and the run-length form, in one run so
// the two forms can be set against each other.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_generator.h"

namespace {

// Times writing and reading one generated path of a million points, with argument 0 for the plain
// form and 1 for the run-length form. All runs share a single path object, and its encoding method
// is switched in place. Each function that writes must therefore set the method first, or it would
// use whatever form the previous run left.
constexpr uint32_t kPoints = 1000000;

const CPDPathData& Path() {
  // Built on the first call and released from its owner, so it lives until the process ends.
  static const auto* path = pdgraphicsgen::DrawingPath(kPoints, 7).release();
  return *path;
}

std::vector<unsigned char> Stored(bool rle) {
  auto& path = const_cast<CPDPathData&>(Path());
  path.SetEncodingMethod(rle ? 1 : 0);
  CPDDoc doc(nullptr);
  CPDMemArchive ar;
  path.SerializeToArchive(ar, doc);
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

void BM_WritePath(benchmark::State& state) {
  const bool rle = state.range(0) == 1;
  auto& path = const_cast<CPDPathData&>(Path());
  path.SetEncodingMethod(rle ? 1 : 0);
  CPDDoc doc(nullptr);
  size_t bytes = 0;
  for (auto _ : state) {
    const unsigned long estimate = path.GetSerializeSize();
    CPDMemArchive ar;
    path.SerializeToArchive(ar, doc);
    bytes = static_cast<size_t>(ar.GetArchiveSize());
    benchmark::DoNotOptimize(estimate);
  }
  state.counters["stored_bytes"] = static_cast<double>(bytes);
  // The rate multiplies the points by the iterations: 10 iterations in 2 seconds give 5,000,000
  // points per second.
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WritePath)->ArgName("runlength")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadPath(benchmark::State& state) {
  const bool rle = state.range(0) == 1;
  std::vector<unsigned char> stored = Stored(rle);
  for (auto _ : state) {
    CPDMemArchive ar(stored.data(), stored.size(), 0);
    CPDPathData path;
    // Read is told the form by the caller, so rle must be the value that Stored was given.
    const bool ok = path.Read(ar, rle) == CPDPathData::ReadResult::Ok;
    benchmark::DoNotOptimize(ok);
    if (!ok || path.GetPointsCount() != kPoints) state.SkipWithError("path did not read");
  }
  state.counters["stored_bytes"] = static_cast<double>(stored.size());
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadPath)->ArgName("runlength")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Reading 100 pen strokes of 5,000 points each from memory, against
// copying the same bytes once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

// Measures parsing of pen strokes against a bare memory copy. StrokeBytes writes all the strokes
// into one archive during setup, and both benchmarks then work on those bytes. Each reports the
// same byte count per iteration, so their throughputs compare directly.
constexpr int kStrokes = 100;
constexpr int kPoints = 5000;

std::vector<unsigned char> StrokeBytes(CPDDocument& doc) {
  CPDMemArchive ar;
  for (int s = 0; s < kStrokes; ++s) {
    CPDAnnotFreeHand pen;
    pen.SetPDDocument(&doc);
    pen.SetObjectID(s + 1);
    PDPointArray pts;
    pts.Reserve(kPoints);
    // y climbs by 7 and wraps below 9000: point 1285 has y 8995 and point 1286 has y 2.
    for (int i = 0; i < kPoints; ++i) pts.Add({i * 3, (i * 7) % 9000}, 0);
    pen.SetPDAnnotFreeHandStru({0, 28, 0, 0, 0, kPoints});
    pen.SetPDAnnotFreeHandData(pts);
    pen.SerializeToArchive(ar, PDSER_CURRENT);
  }
  // The bytes are copied out because ar and its buffer end with this function.
  return {ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()};
}

void BM_ReadStrokes(benchmark::State& state) {
  CPDDocument doc;
  std::vector<unsigned char> bytes = StrokeBytes(doc);
  for (auto _ : state) {
    // A new archive per iteration starts again at the first byte; the strokes then follow one
    // another from the same read position.
    CPDMemArchive ar(bytes.data(), bytes.size(), 0);
    for (int s = 0; s < kStrokes; ++s) {
      CPDAnnotFreeHand pen;
      pen.SetPDDocument(&doc);
      if (!pen.SerializeFromArchive(ar, PDSER_CURRENT, nullptr)) state.SkipWithError("read");
      benchmark::DoNotOptimize(pen.GetCachedBound());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadStrokes);

void BM_CopyStrokeBytes(benchmark::State& state) {
  CPDDocument doc;
  std::vector<unsigned char> bytes = StrokeBytes(doc);
  for (auto _ : state) {
    std::vector<unsigned char> copy(bytes.size());
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    // Together with DoNotOptimize this makes the copied bytes count as used, so the compiler
    // cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyStrokeBytes);

}  // namespace

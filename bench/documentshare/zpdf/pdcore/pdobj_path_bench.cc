// Reading 10,000 stored paths from memory, per byte against the framing
// benchmark's small records (same binary), and heap allocations per path.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"

extern uint64_t g_allocs;  // framing_bench.cc

namespace {

constexpr int kPaths = 10000;

// A polyline of count points: mostly small steps, some byte-sized steps
// and long jumps, as converted slides store them.
void Fill(CPDPath& path, CPDDocument& doc, unsigned count, unsigned seed) {
  path.SetPDDocument(&doc);
  tagPDPath s{};
  s.kind = 9;
  s.mode = 0x10;
  s.back = {255, 255, 255};
  s.fore = {12, 34, 56};
  s.rop = 13;
  s.penId = 0x40001;
  s.pointCount = static_cast<uint16_t>(count);
  path.SetPDPathStru(s);
  auto* types = static_cast<unsigned char*>(PDAllocMem(count));
  auto* points = static_cast<tagPDPoint*>(PDAllocMem(count * sizeof(tagPDPoint)));
  int32_t x = static_cast<int32_t>(seed % 5000), y = static_cast<int32_t>(seed % 3000);
  for (unsigned i = 0; i < count; ++i) {
    types[i] = i == 0 ? 6 : 2;
    const unsigned r = (seed * 31 + i * 17) % 10;
    const int32_t step = r < 6 ? 5 : r < 9 ? 100 : 2000;
    x += (i % 2 ? step : -step / 2);
    y += (i % 3 ? step / 3 : -step);
    points[i] = tagPDPoint{x, y};
  }
  path.SetPDPathExtraData(types, points);
}

void ReadPaths(benchmark::State& state, unsigned minPoints, unsigned spread) {
  CPDDocument doc;
  CPDMemArchive table;
  for (int i = 0; i < kPaths; ++i) {
    CPDPath path;
    Fill(path, doc, minPoints + static_cast<unsigned>(i) % spread, static_cast<unsigned>(i));
    path.SetObjectID(static_cast<unsigned long>(i));
    path.SerializeToArchive(table, PDSER_CURRENT);
  }
  CPDPath path;
  path.SetPDDocument(&doc);
  uint64_t allocs = 0, sum = 0;
  for (auto _ : state) {
    CPDMemArchive ar(table.GetBuffer(), static_cast<unsigned long>(table.GetArchiveSize()), 0);
    const uint64_t before = g_allocs;
    for (int i = 0; i < kPaths; ++i) {
      if (!path.SerializeFromArchive(ar, PDSER_CURRENT, nullptr)) state.SkipWithError("read failed");
      sum += static_cast<uint64_t>(path.GetPoints()[path.GetPointCount() - 1].x);
    }
    allocs += g_allocs - before;
  }
  benchmark::DoNotOptimize(sum);
  const double paths = static_cast<double>(state.iterations()) * kPaths;
  state.SetItemsProcessed(static_cast<int64_t>(paths));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * table.GetArchiveSize());
  state.counters["allocs_per_path"] = static_cast<double>(allocs) / paths;
  state.counters["bytes_per_path"] = static_cast<double>(table.GetArchiveSize()) / kPaths;
}

// The mix: 5 to 50 points.
void BM_ReadStoredPaths(benchmark::State& state) { ReadPaths(state, 5, 46); }
BENCHMARK(BM_ReadStoredPaths);

// Paths that keep their points inside the object: no allocation.
void BM_ReadInlinePaths(benchmark::State& state) { ReadPaths(state, 5, 5); }
BENCHMARK(BM_ReadInlinePaths);

}  // namespace

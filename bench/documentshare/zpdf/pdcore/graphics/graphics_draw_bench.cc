// Drawing a page of 1,000 vector-draw records into the recording context:
// each record looking its vector, pen, brush and transform up on the page
// at every draw, against the same calls made with those resolved once and
// held, in one run so the two can be set against each other.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/documentshare/zpdf/pdcore/graphics/graphics_draw_page.h"

namespace {

using pdgraphicsbench::kRecords;
using pdgraphicsbench::Page;

Page& ThePage() {
  static Page* page = new Page();
  return *page;
}

void Report(benchmark::State& state) {
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DrawLookingUp(benchmark::State& state) {
  Page& p = ThePage();
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  CPDRendering rendering;
  rendering.SetGC(&gc);
  for (auto _ : state) {
    recorder.calls.clear();
    for (CPDVectorDraw* d : p.records) d->Draw(rendering, &p.page);
    benchmark::DoNotOptimize(recorder.calls.data());
  }
  if (recorder.calls.size() != kRecords || recorder.calls[0].transform == nullptr) state.SkipWithError("not drawn");
  Report(state);
}
BENCHMARK(BM_DrawLookingUp)->Unit(benchmark::kMicrosecond);

void BM_DrawHeld(benchmark::State& state) {
  Page& p = ThePage();
  const std::vector<pdgraphicsbench::Held> held = pdgraphicsbench::Resolve(p);
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  CPDRendering rendering;
  rendering.SetGC(&gc);
  for (auto _ : state) {
    recorder.calls.clear();
    for (const pdgraphicsbench::Held& h : held) {
      if (h.vector != nullptr) rendering.DrawVector(h.vector, h.pen, h.brush, h.transform, &p.page);
    }
    benchmark::DoNotOptimize(recorder.calls.data());
  }
  if (recorder.calls.size() != kRecords) state.SkipWithError("not drawn");
  Report(state);
}
BENCHMARK(BM_DrawHeld)->Unit(benchmark::kMicrosecond);

}  // namespace

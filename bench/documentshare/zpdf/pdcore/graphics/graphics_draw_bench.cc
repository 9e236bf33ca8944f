// Drawing a page of 1,000 vector-draw records into the recording context:
// each record looking its vector, pen, brush and transform up on the page
// at every draw, against the same calls made with those resolved once and
// held, in one run so the two can be set against each other.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_draw.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

namespace {

constexpr int kRecords = 1000;
constexpr int kPens = 16;
constexpr int kBrushes = 16;

// A converted page: its resources first, then the drawing records, each
// naming its own vector and one of a few pens and brushes.
struct Page {
  CPDDocument doc;
  CPDWbPage page{&doc};
  std::vector<CPDVectorDraw*> records;

  Page() {
    auto add = [this](CPDIDObject* obj) {
      return static_cast<uint32_t>(page.AddObject(obj, PDOBJSET_SHAPE_DRAWING, 0));
    };
    std::vector<uint32_t> vectors, pens, brushes;
    for (int i = 0; i < kRecords; ++i) {
      auto* v = new CPDVector();
      auto* r = new CPDRect();
      r->SetRect({i, i, i + 100, i + 50});
      v->SetRect(r);
      vectors.push_back(add(v));
    }
    for (int i = 0; i < kPens; ++i) {
      auto* p = new CPDPen2();
      p->SetWidth(i + 1);
      pens.push_back(add(p));
    }
    for (int i = 0; i < kBrushes; ++i) {
      auto* b = new CPDBrush2();
      b->SetColor({static_cast<unsigned char>(i * 15), 0, 0, 255});
      brushes.push_back(add(b));
    }
    const uint32_t matrix = add(new CPDMatrix());
    for (int i = 0; i < kRecords; ++i) {
      auto* d = new CPDVectorDraw();
      d->SetVectorID(vectors[i]);
      d->SetPenID(pens[i % kPens]);
      d->SetBrushID(brushes[i % kBrushes]);
      d->SetTransformID(matrix);
      add(d);
      records.push_back(d);
    }
  }
};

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
  struct Held {
    CPDVector* vector;
    CPDPen2* pen;
    CPDBrush2* brush;
    CPDMatrix* transform;
  };
  std::vector<Held> held;
  for (CPDVectorDraw* d : p.records) {
    held.push_back({d->GetVector(&p.page), d->GetPen(&p.page), d->GetBrush(&p.page), d->GetTransform(&p.page)});
  }
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  CPDRendering rendering;
  rendering.SetGC(&gc);
  for (auto _ : state) {
    recorder.calls.clear();
    for (const Held& h : held) {
      if (h.vector != nullptr) rendering.DrawVector(h.vector, h.pen, h.brush, h.transform, &p.page);
    }
    benchmark::DoNotOptimize(recorder.calls.data());
  }
  if (recorder.calls.size() != kRecords) state.SkipWithError("not drawn");
  Report(state);
}
BENCHMARK(BM_DrawHeld)->Unit(benchmark::kMicrosecond);

}  // namespace

// One animation frame of 20 fading (or masked) groups on a 1920 x 1080 page
// against drawing the same groups plainly in the same run. Each group is a
// rectangle with a solid fill and an outline, drawn by the shape renderer.
// The counters: off-screens made while timing (none: the one buffer the
// first frame made serves every group of every frame), and the share of
// the page a frame paints. A frame that paints other than the groups' area
// stops the run with an error.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;
constexpr int kW = 1920, kH = 1080;
constexpr int kGroups = 20;

enum class Kind { kPlain, kFading, kMasked };

struct Scene {
  explicit Scene(Kind kind) {
    RegisterFormatObjects();
    RegisterShapeObjects();
    PDInstallShapeRenderer();
    PDAnimOffscreenResetForTesting();
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(1);
    doc.SetPDDocumentHeader(header);
    doc.SetOriginalDocVersion(100);
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    page->SetPageFrame(kW * 15, kH * 15);
    // Groups of 360 x 200 pixels in a grid of 5 x 4.
    for (int i = 0; i < kGroups; ++i) {
      auto* fill = new CPDFillFormat;
      tagPDFillFormat f{};
      f.fillType = 1;
      f.SetColor(0, tagPDColor{static_cast<unsigned char>(40 + 10 * i), 90, 160});
      fill->SetPDFillFormatStru(f);
      fill->SetPDDocument(&doc);
      auto* line = new CPDStrokeLineFormat;
      tagPDStrokeLineFormat l{};
      l.fillKind = 1;
      l.dashStyle = 1;
      l.lineStyle = 1;
      l.width = 30;
      line->SetPDStrokeLineFormatStru(l);
      line->SetPDDocument(&doc);
      auto* s = new CPDShapeAutoBoxedShape;
      s->SetPDShapeAutoBoxedShapeStru({1});
      s->SetPDDocument(&doc);
      s->SetShapeFillID(page->AddObject(fill, PDOBJSET_SHAREABLE, 0));
      s->SetShapeStrokeLineID(page->AddObject(line, PDOBJSET_SHAREABLE, 0));
      s->SetShapeSize({360 * 15, 200 * 15});
      s->SetShapePosition({(i % 5) * 384 * 15 + 150, (i / 5) * 270 * 15 + 150});
      page->AddObject(s, PDOBJSET_SHAPE, 0);
      auto* g = new CPDShapeGroup;
      g->SetPDDocument(&doc);
      page->AddObject(g, PDOBJSET_SHAPE_GROUP, 0);
      g->AddShapeItem(new tagPDShapeItem{0, 0, s});
      g->GetPDShapeGroupStru().position = s->GetShapePosition();
      g->GetPDShapeGroupStru().size = s->GetShapeSize();
      if (kind == Kind::kFading) g->ResetOpacity(0.5f, nullptr);
      if (kind == Kind::kMasked) {
        GraphicContext* h = &gc;
        g->InitializeDrawingMask(&h, 0, nullptr);
        tagPDDrawingMask m = g->GetDrawingMask(nullptr);
        for (size_t b = 0; b < PDMaskRowBytes(m.width) * m.height; b += 3) m.bits[b] = 0xF0;
        g->SetAnimStatus(PDANIM_STATUS_MASK, 1, nullptr);
      }
      groups.push_back(g);
    }
  }
  ~Scene() {
    DvSetCurrentGC(nullptr);
    PDAnimOffscreenResetForTesting();
  }
  void Frame() {
    GraphicContext* h = &gc;
    gc.SetCurrentGC();  // as the page's drawing leaves it
    for (CPDShapeGroup* g : groups) g->DrawXP(&h, 0, 0, nullptr, page);
  }

  CPDDocument doc;
  CPDWbPage* page = nullptr;
  gfx::BitmapContext screen{kW, kH, gfx::BitmapContext::Origin::kTopLeft};
  GraphicContext gc{&screen, PDFloatRect{0, 0, float(kW), float(kH)}, 0};
  std::vector<CPDShapeGroup*> groups;
};

// The share of the page's pixels (every fourth column of every fourth row)
// that are not transparent.
double PaintedShare(const gfx::BitmapContext& screen) {
  const gfx::Image shot = screen.ToImage();
  double painted = 0;
  for (int y = 0; y < kH; y += 4) {
    for (int x = 0; x < kW; x += 4) painted += shot.PixelAt(x, y).a != 0;
  }
  return painted / ((kW / 4) * (kH / 4));
}

void Run(benchmark::State& state, Kind kind) {
  Scene scene(kind);
  scene.Frame();  // the first frame makes the buffer
  // The groups cover 20 x 360 x 200 of the page's pixels (their outlines a
  // pixel more each side); the mask hides 4 of every 24 columns.
  const double groups = double(kGroups) * 360 * 200 / (double(kW) * kH);
  const double expected = kind == Kind::kMasked ? groups * 20 / 24 : groups;
  const double first = PaintedShare(scene.screen);
  if (first < expected * 0.97 || first > expected * 1.05) {
    state.SkipWithError("the frame does not paint the groups");
    return;
  }
  const unsigned long before = PDAnimOffscreenCount();
  for (auto _ : state) {
    scene.Frame();
    benchmark::DoNotOptimize(scene.screen.Words());
  }
  state.counters["offscreens_made_while_timing"] = double(PDAnimOffscreenCount() - before);
  // What the frames leave on the page: the groups drawn, nothing else.
  state.counters["painted_share"] = PaintedShare(scene.screen);
}

void BM_PlainFrame(benchmark::State& state) { Run(state, Kind::kPlain); }
BENCHMARK(BM_PlainFrame);

void BM_FadingFrame(benchmark::State& state) { Run(state, Kind::kFading); }
BENCHMARK(BM_FadingFrame);

void BM_MaskedFrame(benchmark::State& state) { Run(state, Kind::kMasked); }
BENCHMARK(BM_MaskedFrame);

}  // namespace

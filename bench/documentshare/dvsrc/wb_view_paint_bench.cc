// One paint of the page view at 1000 x 700 on cairo, of a page of 200
// shapes (a filled and outlined rounded box each): repainted from the
// page's cached snapshot, against the full paint of the same page (the
// snapshot dropped before each), in the same run.
#include <benchmark/benchmark.h>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;
constexpr int kW = 1000, kH = 700;
constexpr int kColumns = 20, kRows = 10;  // 200 shapes

// A rounded box in its rectangle (page units are pixels here), filled and
// outlined.
class BoxShape : public CPDShape {
 public:
  // The context arrives as a pointer to a GraphicContext pointer, hence the double cast. Without a
  // current drawing context the shape reports false and draws nothing.
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
    if (cg == nullptr) return false;
    const tagPDSize size = GetShapeSize();
    const double x = at.x, y = at.y, w = size.cx, h = size.cy, r = 8;
    // Save and Restore keep this shape's colours and line width from carrying over to the next
    // one.
    cg->Save();
    cg->BeginPath();
    cg->MoveTo({x + r, y});
    cg->LineTo({x + w - r, y});
    // Both control points sit on the corner itself, so the curve runs closer to the corner than a
    // circular arc of radius 8 would.
    cg->CurveTo({x + w, y}, {x + w, y}, {x + w, y + r});
    cg->LineTo({x + w, y + h - r});
    cg->CurveTo({x + w, y + h}, {x + w, y + h}, {x + w - r, y + h});
    cg->LineTo({x + r, y + h});
    cg->CurveTo({x, y + h}, {x, y + h}, {x, y + h - r});
    cg->LineTo({x, y + r});
    cg->CurveTo({x, y}, {x, y}, {x + r, y});
    cg->ClosePath();
    // The colour follows the position. The last column is at x = 952 and the last row at y = 632,
    // giving 238 and 210, so neither overflows a byte.
    cg->SetFillColor(gfx::Color::FromRgba8(static_cast<uint8_t>(at.x / 4), 120, static_cast<uint8_t>(at.y / 3)));
    cg->FillPath();
    cg->BeginPath();
    cg->AddRect(gfx::Rect(x + 4, y + 4, w - 8, h - 8));
    cg->SetStrokeColor(gfx::Color::Black());
    cg->SetLineWidth(2);
    cg->StrokePath();
    cg->Restore();
    return true;
  }
};

class App : public CDvApp {
 public:
  bool GetWbViewRect(Rect& r) const override {
    // Height comes before width in this rectangle: 700, then 1000.
    r = Rect{0, 0, kH, kW};
    return true;
  }
  bool IsSupportShareContentCentered() const override { return true; }
};

struct Scene {
  Scene() {
    RegisterFormatObjects();
    RegisterShapeObjects();
    DvSetZoomFactor(1.0);
    DvSetApp(&app);
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(1);
    doc.SetPDDocumentHeader(header);
    doc.AddPageOffsetItem(0);
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    doc.SetCurrentPagePos(0);
    doc.SetFocusPagePos(0);
    // The frame is given at 15 units to the pixel, 15,000 x 10,500, while the shapes below are
    // placed in plain pixels.
    page->SetPageFrame(kW * 15, kH * 15);
    doc.AddView(&view);
    view.SetMasterDoc(&doc);
    CDvApp::SetActiveDoc({true, 0, 0, &doc});
    const int32_t cw = kW / kColumns, ch = kH / kRows;
    for (int i = 0; i < kColumns * kRows; ++i) {
      // Cells are 50 x 70 with a margin of 2 on each side, which leaves boxes of 46 x 66. Shape 25
      // falls in column 5, row 1, at (252, 72).
      const int32_t x = (i % kColumns) * cw + 2, y = (i / kColumns) * ch + 2;
      auto* shape = new BoxShape;
      Add(shape, PDOBJSET_SHAPE);
      shape->SetShapeSize(tagPDSize{cw - 4, ch - 4});
      auto* g = new CPDShapeGroup;
      Add(g, PDOBJSET_SHAPE_GROUP);
      // The position and size are given twice, in the item and in the group's record, and the two
      // must agree.
      g->AddShapeItem(new tagPDShapeItem{x, y, shape});
      tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
      rec.zOrder = static_cast<uint16_t>(i);
      rec.position = tagPDPoint{x, y};
      rec.size = tagPDSize{cw - 4, ch - 4};
    }
    // This comes after the loop so that all 200 groups are already on the page.
    page->InitializeShapeGroup();
    view.SetScreenPtr(&screen);
  }
  // The view is taken off the document while both exist. The other three calls clear state held
  // outside the scene, which the next benchmark's scene would otherwise inherit.
  ~Scene() {
    doc.RemoveView(&view);
    CDvApp::Reset();
    DvSetApp(nullptr);
    CDvWbView::FreeGworldBuffer();
  }
  uint32_t Add(CPDIDObject* o, unsigned long set) {
    o->SetPDDocument(&doc);
    return static_cast<uint32_t>(page->AddObject(o, set, 0));
  }

  App app;
  CPDDocument doc;
  CDvWbView view{&app};
  CPDWbPage* page = nullptr;
  gfx::BitmapContext screen{kW, kH};
};

void BM_FullPaint(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    // Dropping the snapshot is inside the timed loop, so its cost counts towards the full paint.
    scene.page->InvalidSnapShot(0);
    scene.view.OnPaint(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

void BM_SnapshotPaint(benchmark::State& state) {
  Scene scene;
  scene.view.OnPaint(1);  // keeps the page's snapshot
  // Without a kept snapshot the loop below would time full paints under the wrong name, so the run
  // is given up instead.
  if (scene.page->GetCurrentSnapShot() == 0) {
    state.SkipWithError("the full paint kept no snapshot");
    return;
  }
  for (auto _ : state) scene.view.OnPaint(1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnapshotPaint)->Unit(benchmark::kMillisecond);

}  // namespace

// One thumbnail cell of a page of 200 shapes (each a filled box with a
// line of text, as on a slide) drawn from its cache file, against the same
// cell rendered from the page, in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;

// Fills its rectangle with one colour and writes a label in it.
class FilledShape : public CPDShape {
 public:
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    if (gc == nullptr || gc->GetCurrentGC() == nullptr) return false;
    const tagPDSize size = GetShapeSize();
    gc->GetCurrentGC()->SetFillColor(gfx::Color::FromRgba8(static_cast<uint8_t>(at.x), 90, 160));
    gc->GetCurrentGC()->FillRect(gfx::Rect(at.x / 15.0, at.y / 15.0, size.cx / 15.0, size.cy / 15.0));
    gfx::Font font;
    font.size = 9;
    gc->GetCurrentGC()->DrawText("Quarterly results", {at.x / 15.0 + 2, at.y / 15.0 + 12}, font, gfx::Color::Black());
    return true;
  }
};

class App : public CDvApp {
 public:
  bool IsSortVisible() const override { return true; }
  bool GetWbSortViewRect(Rect& rect) const override {
    rect = Rect{0, 0, 300, 500};
    return true;
  }
  bool WbSortViewLockFocus() override { return true; }
};

struct Scene {
  explicit Scene(bool cached) {
    RegisterFormatObjects();
    RegisterShapeObjects();
    PDPageRegisterKinds();
    DvSetApp(&app);
    // The page's header in the page file; the page itself stays current.
    CPDWbPage* stored = doc.NewPage();
    stored->SetPageFrame(12000, 9000);
    doc.SaveImportingPage();
    doc.SetPageCount(1);
    doc.SetThumbnailState(1);
    page = new CPDWbPage(&doc);
    page->SetPageFrame(12000, 9000);
    doc.SetCurrentPage(page);
    for (int i = 0; i < 200; ++i) {
      const int32_t x = 600 * (i % 20), y = 450 * (i / 20);
      auto* shape = new FilledShape;
      Add(shape, PDOBJSET_SHAPE);
      shape->SetShapeSize(tagPDSize{500, 400});
      auto* g = new CPDShapeGroup;
      Add(g, PDOBJSET_SHAPE_GROUP);
      g->AddShapeItem(new tagPDShapeItem{x, y, shape});
      tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
      rec.zOrder = static_cast<uint16_t>(i);
      rec.position = tagPDPoint{x, y};
      rec.size = tagPDSize{500, 400};
    }
    page->InitializeShapeGroup();
    DvSortGrid grid;
    grid.columns = 3;
    grid.leftMargin = 10;
    grid.cellWidth = 120;
    grid.cellHeight = 90;
    grid.columnGap = 20;
    grid.pageMaxWidth = 800;
    grid.pageMaxHeight = 600;
    view.SetGrid(grid);
    view.SetScreenPtr(&screen);
    view.SetActualRect(LongRect{0, 0, 300, 500});
    view.AddDoc(&doc);
    view.SetMasterDoc(&doc);
    if (cached) {
      // Rendered once with its data complete, so the cache file is written.
      doc.GetPageOffsetItem(0)->bReady = 1;
      view.OnPaint();
      doc.GetPageOffsetItem(0)->bReady = 0;
      view.createGWBuffer(0, 0);  // a cell drawn from the file makes none
    }
  }
  ~Scene() { DvSetApp(nullptr); }
  void Add(CPDIDObject* o, unsigned long set) {
    o->SetPDDocument(&doc);
    page->AddObject(o, set, 0);
  }

  PDTempFolderScope tmp;
  App app;
  CPDDocument doc;
  CPDWbPage* page = nullptr;
  gfx::BitmapContext screen{500, 300, gfx::BitmapContext::Origin::kTopLeft};
  CDvWbSortView view{&app};
};

void BM_ThumbnailFromCache(benchmark::State& state) {
  Scene scene(true);
  for (auto _ : state) scene.view.OnPaint();
  if (scene.view.CellBuffer() != nullptr) state.SkipWithError("the cell was rendered");
}
BENCHMARK(BM_ThumbnailFromCache);

void BM_ThumbnailRendered(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) scene.view.OnPaint();
  if (scene.view.CellBuffer() == nullptr) state.SkipWithError("the cell was not rendered");
}
BENCHMARK(BM_ThumbnailRendered);

}  // namespace

BENCHMARK_MAIN();

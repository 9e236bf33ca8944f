// One build-step frame (flags 0: the groups above are drawn again over it)
// of a page of 40 groups, five of them above the
// animated one and over its frame, against one copy of the frame
// rectangle from the work context to the screen in the same run; and the
// same frame when a group above carries a transparent colour fill, which
// redraws the whole page.
#include <benchmark/benchmark.h>

#include <memory>

#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;
constexpr int kW = 1920, kH = 1080;

// Fills its rectangle with one colour.
class FilledShape : public CPDShape {
 public:
  // One counter for all shapes. Building a scene doesn't reset it, so a benchmark that reads it
  // must set it to zero first.
  static inline long s_draws = 0;
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    ++s_draws;
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    if (gc == nullptr || gc->GetCurrentGC() == nullptr) return false;
    const tagPDSize size = GetShapeSize();
    // The cast keeps the low eight bits of x, so shapes at different places mostly differ in red:
    // 700 gives 188.
    gc->GetCurrentGC()->SetFillColor(gfx::Color::FromRgba8(static_cast<uint8_t>(at.x), 90, 160));
    // Page units are 15 to a pixel, so a shape at x = 6000 is filled from pixel 400.
    gc->GetCurrentGC()->FillRect(gfx::Rect(at.x / 15.0, at.y / 15.0, size.cx / 15.0, size.cy / 15.0));
    return true;
  }
};

class Viewer : public PDViewer {
 public:
  unsigned long CreateSnapShot(void*) override {
    gfx::BitmapContext b(kW, kH);
    b.SetFillColor(gfx::Color::White());
    b.FillRect(gfx::Rect(0, 0, kW, kH));
    return PDNewImageHandle(b.Snapshot());
  }
  // The screen is a bitmap in memory too, so the copies measured here go from bitmap to bitmap.
  GraphicContext* CreateGC(void*) override { return Memory(); }
  GraphicContext* CreateMemoryGC(void*) override { return Memory(); }

 private:
  static GraphicContext* Memory() {
    return new GraphicContext(CreateGCBitmap(nullptr, kW, kH), PDFloatRect{0, 0, float(kW), float(kH)}, 1);
  }
};

// 40 groups in z-order; group 34 builds, groups 35 to 39 lie over it.
struct Scene {
  // The order matters: the document gets its header and page, the viewer is set, the groups are
  // added, and only then is the page told to initialise its groups and prepare the animated one.
  explicit Scene(unsigned char aboveTransparency) {
    RegisterFormatObjects();
    RegisterShapeObjects();
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(1);
    doc.SetPDDocumentHeader(header);
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    page->SetPageFrame(kW * 15, kH * 15);
    PDSetViewer(&viewer);
    for (int i = 0; i < 40; ++i) {
      const bool above = i > 34;
      // Group 34 lies at (2800, 4500) and reaches (8800, 9000). The groups above step from (6000,
      // 4500) to (8400, 6300), so all five start inside its frame.
      const int32_t x = above ? 6000 + 600 * (i - 35) : 700 * (i % 10);
      const int32_t y = above ? 4500 + 450 * (i - 35) : 1500 * (i / 10);
      const int32_t cx = above ? 3000 : 6000, cy = above ? 2250 : 4500;
      auto* fill = new CPDFillFormat;
      tagPDFillFormat f{};
      f.fillType = 1;
      // Only the topmost group can get a transparent fill; the other 39 pass 0.
      f.payload[3] = i == 39 ? aboveTransparency : 0;
      fill->SetPDFillFormatStru(f);
      auto* shape = new FilledShape;
      // The fill has to be on the page first, because the shape refers to it by the ID that Add
      // returns.
      shape->SetShapeFillID(Add(fill, PDOBJSET_SHAREABLE));
      Add(shape, PDOBJSET_SHAPE);
      shape->SetShapeSize(tagPDSize{cx, cy});
      auto* g = new CPDShapeGroup;
      Add(g, PDOBJSET_SHAPE_GROUP);
      g->AddShapeItem(new tagPDShapeItem{x, y, shape});
      tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
      rec.zOrder = static_cast<uint16_t>(i);
      rec.position = tagPDPoint{x, y};
      rec.size = tagPDSize{cx, cy};
      if (i == 34) {
        auto* s = new CPDAnimationSettings;
        tagPDAnimationSettings b{};
        b.trigger = 1;
        b.entryEffect = 0x0301;
        b.textAnimation = {16, 0, 0, 1};
        s->SetPDAnimationSettingsStru(b);
        rec.animationSettingsID = Add(s, PDOBJSET_SHAREABLE);
        animated = g;
        // Kept in page units as left, top, right and bottom, here {2800, 4500, 8800, 9000}, for
        // the benchmarks to pass as the dirty area.
        frame = tagPDRect{x, y, x + cx, y + cy};
      }
    }
    page->InitializeShapeGroup();
    page->PrepareAnimatingShapeGroup(&viewer, animated);
  }
  // The body runs before any member is destroyed, so the page and viewer still exist while the
  // animation is finished. The global viewer pointer is cleared after that, before the viewer
  // itself goes.
  ~Scene() {
    page->FinishAnimatingShapeGroup(&viewer);
    PDSetViewer(nullptr);
  }
  // Ties the object to the document before the page takes it, and returns the ID that other
  // records use to refer to it.
  uint32_t Add(CPDIDObject* o, unsigned long set) {
    o->SetPDDocument(&doc);
    return static_cast<uint32_t>(page->AddObject(o, set, 0));
  }

  CPDDocument doc;
  CPDWbPage* page = nullptr;
  Viewer viewer;
  CPDShapeGroup* animated = nullptr;
  tagPDRect frame{};
};

void BM_BuildStepFrame(benchmark::State& state) {
  Scene scene(0);
  // The measured cost depends on how many groups lie above, so a scene with another count is
  // reported as an error rather than timed.
  if (scene.page->GetHighZOrderShapeGroups().size() != 5) state.SkipWithError("expected 5 groups above");
  // Drops the draws made while the scene was being prepared, so the average covers only the timed
  // frames.
  FilledShape::s_draws = 0;
  for (auto _ : state) {
    // The callback takes a pointer it may write through, so each frame starts from a new copy of
    // the rectangle.
    tagPDRect r = scene.frame;
    scene.page->OnAfterAnimatingOneStepCallback(scene.animated, &r, &scene.viewer, 0);
  }
  // Groups drawn again per frame: the five above, never the whole page.
  state.counters["draws"] = benchmark::Counter(double(FilledShape::s_draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildStepFrame);

void BM_CopyFrameRectangle(benchmark::State& state) {
  // Uses the same prepared scene, so the contexts, snapshot and rectangle match those of the build
  // step, but only the copy is timed.
  Scene scene(0);
  for (auto _ : state) {
    tagPDRect r = scene.frame;
    DisplayBitmap(scene.page->GetCurrentPageGC(), scene.page->GetWorkGC(), scene.page->GetBackgroundSnapshot(), &r, 0,
                  nullptr, 0);
  }
}
BENCHMARK(BM_CopyFrameRectangle);

void BM_BuildStepFrameUnderATransparentFill(benchmark::State& state) {
  // The 40 ends up in the fill of group 39 alone; the geometry is the same as in
  // BM_BuildStepFrame, so the difference in time comes from that fill.
  Scene scene(40);
  for (auto _ : state) {
    tagPDRect r = scene.frame;
    scene.page->OnAfterAnimatingOneStepCallback(scene.animated, &r, &scene.viewer, 0);
  }
}
BENCHMARK(BM_BuildStepFrameUnderATransparentFill);

}  // namespace

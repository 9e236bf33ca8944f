// A crawl of a quarter-page group at 1920 x 1080 on cairo against drawing
// the group once and copying one whole page. The page shows each step as
// the page view does: the shown rectangle of the off-screen context copied
// to a screen surface, then (flag 1) the same rectangle of the page's
// snapshot back into the off-screen context. A crawl within 150 reference
// runs keeps each of its 100 steps within 1.5 of one.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>

#include "documentshare/zpdf/mppt/pdanimate.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;
constexpr int kW = 1920, kH = 1080;

// Paints its box and a frame in it, a pixel for 15 twips.
class PaintedShape final : public CPDShape {
 public:
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    GraphicContext* gc = context != nullptr ? *static_cast<GraphicContext**>(context) : nullptr;
    gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
    if (cg == nullptr) return false;
    const gfx::Rect box(at.x / 15.0, at.y / 15.0, GetShapeSize().cx / 15.0, GetShapeSize().cy / 15.0);
    cg->Save();
    cg->SetFillColor(gfx::Color::FromRgba8(30, 120, 200));
    cg->FillRect(box);
    cg->SetStrokeColor(gfx::Color::FromRgba8(250, 250, 250));
    cg->SetLineWidth(4);
    cg->StrokeRect(gfx::Rect(box.x() + 10, box.y() + 10, box.width() - 20, box.height() - 20));
    cg->Restore();
    return true;
  }
};

struct Scene {
  Scene()
      : offscreenBitmap(new gfx::BitmapContext(kW, kH, gfx::BitmapContext::Origin::kTopLeft)),
        offscreen(offscreenBitmap, PDFloatRect{0, 0, kW, kH}, 1),
        snapshot(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH)),
        screen(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH)),
        toScreen(cairo_create(screen)), toOffscreen(cairo_create(offscreenBitmap->surface())) {
    cairo_t* cr = cairo_create(snapshot);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.85);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_set_operator(toOffscreen, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(toOffscreen, snapshot, 0, 0);
    cairo_paint(toOffscreen);
    // A quarter of the page in its middle.
    shape.SetShapeSize({kW / 2 * 15, kH / 2 * 15});
    group.AddShapeItem(new tagPDShapeItem{kW / 4 * 15, kH / 4 * 15, &shape});
    tagPDShapeGroup& rec = group.GetPDShapeGroupStru();
    rec.shapeCount = 1;
    rec.position = {kW / 4 * 15, kH / 4 * 15};
    rec.size = {kW / 2 * 15, kH / 2 * 15};
    rec.bound[0] = static_cast<int16_t>(rec.position.x), rec.bound[1] = static_cast<int16_t>(rec.position.y);
    rec.bound[2] = static_cast<int16_t>(rec.position.x + rec.size.cx);
    rec.bound[3] = static_cast<int16_t>(rec.position.y + rec.size.cy);
  }
  ~Scene() {
    group.DeleteAllShapeItems();
    cairo_destroy(toOffscreen);
    cairo_destroy(toScreen);
    cairo_surface_destroy(screen);
    cairo_surface_destroy(snapshot);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // rect in pixels, clipped to the page.
  static bool Clip(double& x, double& y, double& w, double& h) {
    const double r = std::min<double>(x + w, kW), b = std::min<double>(y + h, kH);
    x = std::max(0.0, x), y = std::max(0.0, y);
    w = r - x, h = b - y;
    return w > 0 && h > 0;
  }
  void CopyToScreen(double x, double y, double w, double h) {
    cairo_surface_flush(offscreenBitmap->surface());
    cairo_set_operator(toScreen, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(toScreen, offscreenBitmap->surface(), 0, 0);
    cairo_rectangle(toScreen, x, y, w, h);
    cairo_fill(toScreen);
    cairo_surface_flush(screen);
  }
  void RestoreFromSnapshot(double x, double y, double w, double h) {
    cairo_set_source_surface(toOffscreen, snapshot, 0, 0);
    cairo_rectangle(toOffscreen, x, y, w, h);
    cairo_fill(toOffscreen);
    cairo_surface_flush(offscreenBitmap->surface());
    cairo_surface_mark_dirty(offscreenBitmap->surface());
  }

  gfx::BitmapContext* offscreenBitmap;  // owned by offscreen
  GraphicContext offscreen;
  cairo_surface_t* snapshot;
  cairo_surface_t* screen;
  cairo_t* toScreen;
  cairo_t* toOffscreen;
  PaintedShape shape;
  CPDShapeGroup group;
};

class ScreenPage final : public CPDAnimationPage {
 public:
  explicit ScreenPage(Scene* scene) : m_scene(scene) {}
  unsigned short GetPageWidth() const override { return kW * 15; }
  unsigned short GetPageHeight() const override { return kH * 15; }
  using CPDAnimationPage::OnAfterAnimatingOneStepCallback;
  unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup*, tagPDRect* r, void*, unsigned long flags) override {
    double x = r->left / 15.0, y = r->top / 15.0, w = (r->right - r->left) / 15.0, h = (r->bottom - r->top) / 15.0;
    if (!Scene::Clip(x, y, w, h)) return 1;
    m_scene->CopyToScreen(x, y, w, h);
    if ((flags & 6) != 6 && (flags & 1) != 0) m_scene->RestoreFromSnapshot(x, y, w, h);
    return 1;
  }
  using CPDAnimationPage::DrawHighZOrderShapeGroup;
  long DrawHighZOrderShapeGroup(void*, tagPDRect*) override { return 0; }
  void RebuildBackground(tagPDRect*, unsigned long) override {}

 private:
  Scene* m_scene;
};

// The whole crawl: 100 steps.
void BM_CrawlQuarterPage(benchmark::State& state) {
  Scene scene;
  ScreenPage page(&scene);
  GraphicContext* target = &scene.offscreen;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AnimateShapeGroup(&scene.group, 0x0D0D, &target, &page, nullptr));
  }
  state.counters["steps"] = 100;
}

// The reference: the group drawn once and one whole page copied to the
// screen.
void BM_DrawGroupAndCopyPage(benchmark::State& state) {
  Scene scene;
  GraphicContext* target = &scene.offscreen;
  for (auto _ : state) {
    scene.group.Draw(&target, nullptr);
    scene.CopyToScreen(0, 0, kW, kH);
  }
}

}  // namespace

BENCHMARK(BM_DrawGroupAndCopyPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrawlQuarterPage)->Unit(benchmark::kMillisecond)->UseRealTime();

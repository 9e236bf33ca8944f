// One animation tick of the page's time line at 1920 x 1080 on cairo: three
// of twelve groups move by 8 pixels, each leaving a dirty rectangle of its
// old and new place; the tick restores those from the background, draws
// the three and what lies over them, and copies the rectangles to the
// screen. Against it, in the same run, the whole page drawn again and
// copied to the screen. A second tick runs the three through the real
// kinds of a main sequence instead: one follows a motion path, one fades
// and one is wiped in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/pdui/pd_cache_image_rep.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;
constexpr int kW = 1920, kH = 1080;

// Fills its rectangle (page units are pixels here) and strokes a frame.
class FilledShape : public CPDShape {
 public:
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
    if (cg == nullptr) return false;
    const tagPDSize size = GetShapeSize();
    cg->Save();
    cg->SetFillColor(gfx::Color::FromRgba8(static_cast<uint8_t>(at.x), 90, 160));
    cg->FillRect(gfx::Rect(at.x, at.y, size.cx, size.cy));
    cg->SetStrokeColor(gfx::Color::White());
    cg->SetLineWidth(3);
    cg->StrokeRect(gfx::Rect(at.x + 6, at.y + 6, size.cx - 12, size.cy - 12));
    cg->Restore();
    return true;
  }
};

// Contexts in pixels; the screen is a bitmap that lives as long as the
// view. The cached page image is lent by the UI's own bitmaps behind it.
class Viewer : public PDViewer {
 public:
  explicit Viewer(bool lendsCache) : m_lendsCache(lendsCache) {}
  GraphicContext* CreateGC(void* view) override {
    return view != nullptr ? new GraphicContext(&screen, PDFloatRect{0, 0, float(kW), float(kH)}, 0) : nullptr;
  }
  GraphicContext* CreateMemoryGC(void* view) override {
    if (view == nullptr) return nullptr;
    auto* gc = new GraphicContext(CreateGCBitmap(nullptr, kW, kH), PDFloatRect{0, 0, float(kW), float(kH)}, 1);
    gc->SetMapMode(GraphicContext::kMapPixels);
    return gc;
  }
  bool WbViewLockFocus() override { return true; }
  gfx::Context* GetScreenPtr(void*) override { return &screen; }
  gfx::Context* WbCacheImageLock(GraphicContext* gc) override {
    if (!m_lendsCache || gc == nullptr) return nullptr;
    const PDFloatRect r = gc->GetRect();
    return cache.Lock(gfx::Rect(r.x, r.y, r.width, r.height), gc->GetCurrentGC());
  }
  unsigned long WbCacheImageUnlock(GraphicContext*) override {
    if (!m_lendsCache) return 0;
    const gfx::RetainedImage image = cache.Unlock();
    return image.empty() ? 0 : PDNewImageHandle(image);
  }

  gfx::BitmapContext screen{kW, kH};
  PDCacheImageRep cache;

 private:
  bool m_lendsCache;
};

// Twelve groups: the page's background, then a 4 x 3 grid less one cell;
// groups 2, 6 and 9 move, and groups above them overlap their paths.
struct Scene {
  explicit Scene(bool lendsCache = true, bool realKinds = false) : viewer(lendsCache) {
    RegisterFormatObjects();
    RegisterShapeObjects();
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(1);
    doc.SetPDDocumentHeader(header);
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    page->SetPageFrame(kW, kH);
    doc.AddView(&view);
    PDSetViewer(&viewer);
    for (int i = 0; i < 12; ++i) {
      const int32_t x = i == 0 ? 0 : 60 + 460 * ((i - 1) % 4), y = i == 0 ? 0 : 60 + 330 * ((i - 1) / 4);
      const int32_t cx = i == 0 ? kW : 520, cy = i == 0 ? kH : 360;
      auto* shape = new FilledShape;
      Add(shape, PDOBJSET_SHAPE);
      shape->SetShapeSize(tagPDSize{cx, cy});
      auto* g = new CPDShapeGroup;
      Add(g, PDOBJSET_SHAPE_GROUP);
      g->AddShapeItem(new tagPDShapeItem{x, y, shape});
      tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
      rec.zOrder = static_cast<uint16_t>(i);
      rec.position = tagPDPoint{x, y};
      rec.size = tagPDSize{cx, cy};
      if (i == 2 || i == 6 || i == 9) moving.push_back(g);
    }
    page->InitializeShapeGroup();
    tl = std::make_unique<CPDTimeLine>(page);
    tl->SetPDDocument(&doc);
    tl->InitializeDrawingObjects(page->GetShapeGroups());
    gfx::BitmapContext white(kW, kH);
    white.SetFillColor(gfx::Color::White());
    white.FillRect(gfx::Rect(0, 0, kW, kH));
    const unsigned long image = PDNewImageHandle(white.Snapshot());
    tl->SetRealBackgroundBitmap(image);
    tl->SetBackgroundBitmap(image, 0);
    DeleteGCObject(image);
    if (realKinds) {
      BuildKinds();
    } else {
      objects.resize(moving.size());
      for (size_t k = 0; k < moving.size(); ++k) {
        objects[k] = tagPDAnimObject{moving[k], PDANIM_LEVEL_WHOLE};
        tl->AddOneAnimObject(&objects[k]);
      }
    }
    tl->RebuildBackground();
  }
  ~Scene() {
    behaviors.clear();
    tl.reset();
    PDSetViewer(nullptr);
    doc.RemoveView(&view);
  }
  uint32_t Add(CPDIDObject* o, unsigned long set) {
    o->SetPDDocument(&doc);
    return static_cast<uint32_t>(page->AddObject(o, set, 0));
  }
  // Moves the three groups 8 pixels right and back within 40 steps, as
  // their effects would, recording old and new places.
  void Step() {
    const int32_t dx = (step++ / 40) % 2 == 0 ? 8 : -8;
    for (CPDShapeGroup* g : moving) {
      tagPDShapeItem* item = g->GetShapeItemAt(0);
      const tagPDSize size = item->shape->GetShapeSize();
      tagPDRect r{item->x, item->y, item->x + size.cx, item->y + size.cy};
      item->x += dx;
      r.left = std::min(r.left, item->x);
      r.right = std::max(r.right, item->x + size.cx);
      tl->AddOneDirtyRect(&r);
    }
  }

  // One effect of the main sequence for each moving group, each with one
  // behaviour: a motion path of three lines (right, down and back), a
  // fade in and a wipe in from the left.
  void BuildKinds() {
    PDRegisterAnimationBehaviors();
    auto* sequence = new CPDSequence(tl.get());
    sequence->SetPDDocument(&doc);
    tl->SetMainSequence(sequence);
    for (size_t k = 0; k < moving.size(); ++k) {
      CPDEffect* e = PDAddScriptedEffect(sequence, tagPDEffectTiming{});
      e->GetPDEffectStru().targetID = static_cast<uint32_t>(moving[k]->GetObjectID());
      auto b = std::make_unique<CPDAnimationBehavior>(e);
      b->SetPDDocument(&doc);
      tagPDAnimationBehavior rec;
      rec.timing.duration = 1000;
      rec.timing.repeatCount = 1;
      rec.timing.speed = 1000;
      CPDIDObject* kind = nullptr;
      if (k == 0) {
        rec.kind = PDBEHAVIOR_MOTION;
        auto* m = new CPDMotionEffect;
        const tagPDPoint at = moving[k]->GetShapeItemAt(0) != nullptr
                                  ? tagPDPoint{moving[k]->GetShapeItemAt(0)->x, moving[k]->GetShapeItemAt(0)->y}
                                  : tagPDPoint{0, 0};
        const tagPDPoint16 path[4] = {{int16_t(at.x), int16_t(at.y)},
                                      {int16_t(at.x + 64), int16_t(at.y)},
                                      {int16_t(at.x + 64), int16_t(at.y + 48)},
                                      {int16_t(at.x), int16_t(at.y)}};
        auto* points = static_cast<tagPDPoint16*>(PDAllocMem(sizeof(path)));
        std::copy(path, path + 4, points);
        auto* types = static_cast<uint8_t*>(PDAllocMem0(4));
        m->SetPathData(points, sizeof(path), types, 4);
        m->GetPDMotionEffectStru().pointCount = 4;
        kind = m;
      } else {
        rec.kind = PDBEHAVIOR_FILTER;
        auto* f = new CPDFilterEffect;
        f->SetPDFilterEffectStru(k == 1 ? tagPDFilterEffect{CPDFilterEffect::kFade, 0, 1} : tagPDFilterEffect{18, 23, 1});
        kind = f;
      }
      b->SetPDAnimationBehaviorStru(rec);
      kind->SetPDDocument(&doc);
      b->SetBehaviorEffect(kind);
      tl->AddOneAnimObject(b->GetAnimObject());
      behaviors.push_back(std::move(b));
    }
  }
  // Every behaviour a step further through 40 steps that never reach the
  // end, so the wipe keeps its mask and the next round starts over.
  void StepKinds() {
    const float p = static_cast<float>(step++ % 40 + 1) / 41.0f;
    GraphicContext* off = tl->GetOffscreenGC();
    tagPDRect reference{0, 0, kW, kH};
    for (auto& b : behaviors) b->Animate(&off, p, &reference, tl.get());
  }

  CPDDocument doc;
  CDvWbView view;
  CPDWbPage* page = nullptr;
  Viewer viewer;
  std::unique_ptr<CPDTimeLine> tl;
  std::vector<CPDShapeGroup*> moving;
  std::vector<tagPDAnimObject> objects;
  std::vector<std::unique_ptr<CPDAnimationBehavior>> behaviors;
  long step = 0;
};

void BM_TimeLineTick(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.Step();
    scene.tl->Animate();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeLineTick)->Unit(benchmark::kMillisecond);

// The tick with the three groups run by their behaviours and kinds.
void BM_TimeLineTickRealKinds(benchmark::State& state) {
  Scene scene(true, true);
  // A kind that did nothing would make the tick cheap: check each once.
  scene.StepKinds();
  tagPDAnimObject* wiped = scene.behaviors[2]->GetAnimObject();
  if (scene.moving[0]->GetCurRefPosition(nullptr).x == scene.moving[0]->GetOrgRefPosition(nullptr).x &&
      scene.moving[0]->GetCurRefPosition(nullptr).y == scene.moving[0]->GetOrgRefPosition(nullptr).y) {
    state.SkipWithError("the motion path left its group in place");
    return;
  }
  if (scene.moving[1]->GetOpacity(scene.behaviors[1]->GetAnimObject()) >= 1.0f ||
      scene.moving[2]->GetDrawingMask(wiped).bits == nullptr) {
    state.SkipWithError("the fade or the wipe did not take hold");
    return;
  }
  for (auto _ : state) {
    scene.StepKinds();
    scene.tl->Animate();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeLineTickRealKinds)->Unit(benchmark::kMillisecond);

// The same tick on a view that lends no cached page image: the frame is
// composed in the off-screen context itself, which is the time line's own
// work without the hand-over of the whole page image.
void BM_TimeLineTickWithoutCacheImage(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) {
    scene.Step();
    scene.tl->Animate();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeLineTickWithoutCacheImage)->Unit(benchmark::kMillisecond);

// The hand-over alone: the off-screen context borrows the cached page
// image and gives it back, keeping the last frame as the time line does.
void BM_CacheImageHandOver(benchmark::State& state) {
  Scene scene;
  GraphicContext* off = scene.tl->GetOffscreenGC();
  unsigned long frame = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.viewer.WbCacheImageLock(off));
    const unsigned long next = scene.viewer.WbCacheImageUnlock(off);
    if (frame != 0) DeleteGCObject(frame);
    frame = next;
  }
  if (frame != 0) DeleteGCObject(frame);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheImageHandOver)->Unit(benchmark::kMillisecond);

void BM_RedrawWholePage(benchmark::State& state) {
  Scene scene;
  GraphicContext* off = scene.tl->GetOffscreenGC();
  GraphicContext* screen = scene.tl->GetScreenGC();
  for (auto _ : state) {
    scene.Step();
    scene.tl->FreeDirtyRects();
    for (CPDShapeGroup* g : scene.page->GetShapeGroups()) g->Draw(&off, scene.page);
    tagPDRect whole{0, 0, kW, kH};
    DisplayBitmap(&screen, &off, scene.tl->GetOffscreenBitmap(), &whole, 0, nullptr, 0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RedrawWholePage)->Unit(benchmark::kMillisecond);

}  // namespace

// End to end on cairo: a main sequence of three real kinds (a group that
// follows a motion path, one that fades in, one wiped in from the side)
// run through their behaviours and the time line's frames onto the screen.
// Half way through, the moved, the faded and the half-wiped groups pass
// coarse pixel checks; the last frame is the page drawn without animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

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
#include "documentshare/zpdf/pdcore/tests/pd_wb_view_log.h"
#include "platform/gfx/bitmap_context.h"

namespace {

namespace gfx = platform::gfx;
constexpr int kW = 200, kH = 120;

// Page units are twips, 15 a pixel, as on a stored page.
constexpr int32_t kTwips = 15;

// Fills its rectangle in one colour, placed in twips on the pixel grid.
class SolidShape : public CPDShape {
 public:
  explicit SolidShape(gfx::Color c) : m_color(c) {}
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
    if (cg == nullptr) return false;
    const tagPDSize size = GetShapeSize();
    cg->Save();
    cg->SetFillColor(m_color);
    cg->FillRect(gfx::Rect(at.x / kTwips, at.y / kTwips, size.cx / kTwips, size.cy / kTwips));
    cg->Restore();
    return true;
  }
  // Animated, it paints the same at the place the group gives it.
  void DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject* anim, CPDWbPage* page) override {
    const AnimFrame f = BeginDrawXP(original, anim);
    if (f.draw) Draw(context, f.position, page);
  }

 private:
  gfx::Color m_color;
};

class Viewer : public PDViewer {
 public:
  Viewer() {
    screen.SetFillColor(gfx::Color::White());
    screen.FillRect(gfx::Rect(0, 0, kW, kH));
  }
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
    const PDFloatRect r = gc->GetRect();
    return cache.Lock(gfx::Rect(r.x, r.y, r.width, r.height), gc->GetCurrentGC());
  }
  unsigned long WbCacheImageUnlock(GraphicContext*) override {
    const gfx::RetainedImage image = cache.Unlock();
    return image.empty() ? 0 : PDNewImageHandle(image);
  }
  gfx::BitmapContext screen{kW, kH, platform::gfx::BitmapContext::Origin::kTopLeft};
  PDCacheImageRep cache;
};

const gfx::Color kRed = gfx::Color::FromRgba8(200, 0, 0);
const gfx::Color kGreen = gfx::Color::FromRgba8(0, 160, 0);
const gfx::Color kBlue = gfx::Color::FromRgba8(0, 0, 200);

// Groups at rest (pixels): red (moves), green (fades), blue (wiped).
struct Placed {
  int32_t x, y, cx, cy;
  gfx::Color color;
};
const Placed kGroups[3] = {{10, 20, 40, 40, kRed}, {80, 20, 40, 40, kGreen}, {140, 20, 50, 40, kBlue}};
constexpr int32_t kMotionDx = 30;

class TimeLineKindsEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterFormatObjects();
    RegisterShapeObjects();
    PDRegisterAnimationBehaviors();
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(1);
    doc.SetPDDocumentHeader(header);
    page = new CPDWbPage(&doc);
    doc.SetCurrentPage(page);
    page->SetPageFrame(kW * kTwips, kH * kTwips);
    doc.AddView(&view);
    PDSetViewer(&viewer);
    // Group 0 is the page's own background: white, under the three.
    for (int i = -1; i < 3; ++i) {
      const Placed p = i < 0 ? Placed{0, 0, kW, kH, gfx::Color::White()} : kGroups[i];
      auto* shape = new SolidShape(p.color);
      Add(shape, PDOBJSET_SHAPE);
      const int32_t x = p.x * kTwips, y = p.y * kTwips, cx = p.cx * kTwips, cy = p.cy * kTwips;
      shape->SetShapeSize(tagPDSize{cx, cy});
      auto* g = new CPDShapeGroup;
      Add(g, PDOBJSET_SHAPE_GROUP);
      g->AddShapeItem(new tagPDShapeItem{x, y, shape});
      shape->SetShapePosition(tagPDPoint{x, y});
      tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
      rec.zOrder = static_cast<uint16_t>(i + 1);
      rec.position = tagPDPoint{x, y};
      rec.size = tagPDSize{cx, cy};
      if (i >= 0) groups.push_back(g);
    }
    page->InitializeShapeGroup();
    plain = DrawPlain();
    tl = std::make_unique<CPDTimeLine>(page);
    tl->SetPDDocument(&doc);
    tl->InitializeDrawingObjects(page->GetShapeGroups());
    gfx::BitmapContext white(kW, kH, gfx::BitmapContext::Origin::kTopLeft);
    white.SetFillColor(gfx::Color::White());
    white.FillRect(gfx::Rect(0, 0, kW, kH));
    const unsigned long image = PDNewImageHandle(white.Snapshot());
    tl->SetRealBackgroundBitmap(image);
    tl->SetBackgroundBitmap(image, 0);
    DeleteGCObject(image);
    BuildKinds();
    tl->RebuildBackground();
  }
  void TearDown() override {
    behaviors.clear();
    tl.reset();
    PDSetViewer(nullptr);
    doc.RemoveView(&view);
  }
  void Add(CPDIDObject* o, unsigned long set) {
    o->SetPDDocument(&doc);
    page->AddObject(o, set, 0);
  }
  gfx::Image DrawPlain() {
    gfx::BitmapContext bitmap(kW, kH, gfx::BitmapContext::Origin::kTopLeft);
    bitmap.SetFillColor(gfx::Color::White());
    bitmap.FillRect(gfx::Rect(0, 0, kW, kH));
    GraphicContext gc(&bitmap, PDFloatRect{0, 0, float(kW), float(kH)}, 0);
    gc.SetMapMode(GraphicContext::kMapPixels);
    GraphicContext* p = &gc;
    for (CPDShapeGroup* g : page->GetShapeGroups()) g->Draw(&p, page);
    return bitmap.ToImage();
  }
  // One effect per group in the main sequence, each with one behaviour of
  // one second: a straight motion path right, a fade in, a wipe in.
  void BuildKinds() {
    auto* sequence = new CPDSequence(tl.get());
    sequence->SetPDDocument(&doc);
    tl->SetMainSequence(sequence);
    for (size_t k = 0; k < groups.size(); ++k) {
      CPDEffect* e = PDAddScriptedEffect(sequence, tagPDEffectTiming{});
      e->GetPDEffectStru().targetID = static_cast<uint32_t>(groups[k]->GetObjectID());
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
        const Placed& p = kGroups[0];
        // Out and back, so the page ends as it started.
        const auto x = int16_t(p.x * kTwips), y = int16_t(p.y * kTwips);
        const tagPDPoint16 path[3] = {{x, y}, {int16_t(x + kMotionDx * kTwips), y}, {x, y}};
        auto* points = static_cast<tagPDPoint16*>(PDAllocMem(sizeof(path)));
        std::copy(path, path + 3, points);
        auto* types = static_cast<uint8_t*>(PDAllocMem0(3));
        m->SetPathData(points, sizeof(path), types, 3);
        m->GetPDMotionEffectStru().pointCount = 3;
        kind = m;
      } else {
        rec.kind = PDBEHAVIOR_FILTER;
        auto* f = new CPDFilterEffect;
        f->SetPDFilterEffectStru(k == 1 ? tagPDFilterEffect{CPDFilterEffect::kFade, 0, 1}
                                        : tagPDFilterEffect{18, 23, 1});
        kind = f;
      }
      b->SetPDAnimationBehaviorStru(rec);
      kind->SetPDDocument(&doc);
      b->SetBehaviorEffect(kind);
      tl->AddOneAnimObject(b->GetAnimObject());
      behaviors.push_back(std::move(b));
    }
  }
  // One frame at a time into the effects' second.
  gfx::Image FrameAt(int ms) {
    const float progress = static_cast<float>(ms) / 1000.0f;
    GraphicContext* off = tl->GetOffscreenGC();
    tagPDRect reference{0, 0, kW * kTwips, kH * kTwips};
    for (auto& b : behaviors) b->Animate(&off, progress, &reference, tl.get());
    // What the sequence marks before a frame: the places of the running groups.
    for (const Placed& p : kGroups) {
      tagPDRect r{p.x * kTwips, p.y * kTwips, (p.x + p.cx + kMotionDx) * kTwips, (p.y + p.cy) * kTwips};
      tl->AddOneDirtyRect(&r);
    }
    tl->Animate();
    return viewer.screen.ToImage();
  }
  // Pixel in page coordinates (y down).
  static gfx::Image::Pixel At(const gfx::Image& image, int x, int y) { return image.PixelAt(x, y); }
  static bool Near(gfx::Image::Pixel p, gfx::Color c, int tolerance = 3) {
    auto near = [&](uint8_t v, double want) { return std::abs(int(v) - int(want * 255 + 0.5)) <= tolerance; };
    return near(p.r, c.r) && near(p.g, c.g) && near(p.b, c.b);
  }

  CPDDocument doc;
  WbViewLog view;
  CPDWbPage* page = nullptr;
  Viewer viewer;
  std::unique_ptr<CPDTimeLine> tl;
  std::vector<CPDShapeGroup*> groups;
  std::vector<std::unique_ptr<CPDAnimationBehavior>> behaviors;
  gfx::Image plain;
};

TEST_F(TimeLineKindsEndToEndTest, MoveFadeAndWipeShowHalfWayAndTheLastFrameIsThePagePlain) {
  ASSERT_TRUE(Near(At(plain, 30, 40), kRed));
  ASSERT_TRUE(Near(At(plain, 100, 40), kGreen));
  ASSERT_TRUE(Near(At(plain, 165, 40), kBlue));

  const gfx::Image half = FrameAt(500);
  // Half way along its path the moving group is at the far end of it.
  const Placed& red = kGroups[0];
  EXPECT_TRUE(Near(At(half, red.x + kMotionDx + 2, 40), kRed));
  EXPECT_TRUE(Near(At(half, red.x + red.cx + kMotionDx - 3, 40), kRed));
  EXPECT_TRUE(Near(At(half, red.x + 3, 40), gfx::Color::White()));
  // The fading group is part way between the page and its colour.
  const gfx::Image::Pixel faded = At(half, 100, 40);
  EXPECT_GT(int(faded.r), 30);
  EXPECT_LT(int(faded.r), 225);
  EXPECT_GT(int(faded.g), 160);
  // The wiped group is revealed from its left: blue there, the page white
  // at its right end.
  const Placed& blue = kGroups[2];
  EXPECT_TRUE(Near(At(half, blue.x + 5, 40), kBlue));
  EXPECT_TRUE(Near(At(half, blue.x + blue.cx - 5, 40), gfx::Color::White()));

  FrameAt(800);
  const gfx::Image last = FrameAt(1000);
  ASSERT_EQ(last.width(), plain.width());
  ASSERT_EQ(last.height(), plain.height());
  // Small tolerance: the frame went through the cached page image.
  int differ = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const gfx::Image::Pixel g = last.PixelAt(x, y), w = plain.PixelAt(x, y);
      differ += std::abs(g.r - w.r) > 3 || std::abs(g.g - w.g) > 3 || std::abs(g.b - w.b) > 3 ? 1 : 0;
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace

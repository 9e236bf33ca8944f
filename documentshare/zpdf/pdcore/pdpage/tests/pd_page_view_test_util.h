// Helpers of the page drawing, build, input and transition tests: a viewer
// fake over cairo bitmaps, shapes that paint their rectangle, a page with
// build groups, and an entry-effect fake that draws the group and calls the
// page back as an effect does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/zpdf/mppt/tests/played_effects.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/mppt/pd_page_players.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_wb_view_log.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdviewtest {

namespace gfx = platform::gfx;
using pdshapetest::ShapeTest;

// A shape that fills its rectangle (twips, at its item's placement) with
// one colour; every draw is logged as its tag.
class PaintingShape : public CPDShape {
 public:
  PaintingShape(std::string tag, gfx::Color color, std::vector<std::string>* log)
      : m_tag(std::move(tag)), m_color(color), m_pLog(log) {}
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    GraphicContext* gc = context != nullptr ? *static_cast<GraphicContext**>(context) : nullptr;
    if (m_pLog != nullptr) m_pLog->push_back(m_tag);
    if (gc == nullptr || gc->GetCurrentGC() == nullptr) return false;
    const tagPDSize size = GetShapeSize();
    gfx::Context* dc = gc->GetCurrentGC();
    dc->Save();
    dc->SetFillColor(m_color);
    dc->FillRect(gfx::Rect(at.x / 15.0, at.y / 15.0, size.cx / 15.0, size.cy / 15.0));
    dc->Restore();
    return true;
  }
  // Its animated state draws the same, when visible or for the original.
  void DrawXP(void* context, tagPDPoint at, unsigned char original, tagPDAnimObject* anim,
              CPDWbPage* page) override {
    CPDShape::DrawXP(context, at, original, anim, page);
    if (original != 0 || GetVisibility(anim) != 0) Draw(context, at, page);
  }

 private:
  std::string m_tag;
  gfx::Color m_color;
  std::vector<std::string>* m_pLog;
};

// The viewer: contexts are cairo bitmaps of the page's size in pixels (one
// pixel per 15 twips); the screen is one bitmap that outlives the screen
// contexts; snapshots are the current page drawn fresh on white.
class FakeViewer : public PDViewer {
 public:
  FakeViewer(CPDDocument& doc, int width, int height) : m_doc(doc), m_width(width), m_height(height) {
    screen = std::make_unique<gfx::BitmapContext>(width, height, gfx::BitmapContext::Origin::kTopLeft);
  }

  GraphicContext* CreateGC(void* view) override {
    if (view == nullptr) return nullptr;
    ++screenContexts;
    gfx::Context* target = recorder != nullptr ? static_cast<gfx::Context*>(recorder) : screen.get();
    return new GraphicContext(target, PDFloatRect{0, 0, float(m_width), float(m_height)}, 0);
  }
  GraphicContext* CreateMemoryGC(void* view) override {
    if (view == nullptr || failMemory) return nullptr;
    return new GraphicContext(CreateGCBitmap(nullptr, m_width, m_height),
                              PDFloatRect{0, 0, float(m_width), float(m_height)}, 1);
  }
  void ReleaseGC(void*, GraphicContext* gc) override {
    ++released;
    delete gc;
  }
  unsigned long CreateSnapShot(void*) override {
    ++snapshots;
    CPDWbPage* page = m_doc.GetCurrentPage();
    if (page == nullptr) return 0;
    gfx::BitmapContext* bitmap = CreateGCBitmap(nullptr, m_width, m_height);
    GraphicContext gc(bitmap, PDFloatRect{0, 0, float(m_width), float(m_height)}, 1);
    bitmap->SetFillColor(gfx::Color::White());
    bitmap->FillRect(gfx::Rect(0, 0, m_width, m_height));
    GraphicContext* handle = &gc;
    page->Draw(&handle);
    return PDNewImageHandle(bitmap->Snapshot());
  }
  void DrawAnnotation(void*, GraphicContext*) override { ++annotations; }
  bool IsSupportShareContentCentered() override { return centred; }
  bool IsInfoDoc(CPDDocument*) override { return infoDoc; }
  void* GetWbView() override { return pageView; }
  gfx::Context* WbCacheImageLock(GraphicContext*) override {
    messages.push_back(6086);
    cache = std::make_unique<gfx::BitmapContext>(m_width, m_height, gfx::BitmapContext::Origin::kTopLeft);
    return cache.get();
  }
  unsigned long WbCacheImageUnlock(GraphicContext*) override {
    messages.push_back(6087);
    return cache != nullptr ? PDNewImageHandle(cache->Snapshot()) : 0;
  }
  PDFloatSize GetWbCanvasFrameSize() override { return canvas; }
  tagPDPoint GetPageOrigin() override { return origin; }
  tagPDRect GetFocusPageRect() override { return {0, 0, m_width, m_height}; }
  tagPDViewRect16 GetWbViewRect() override { return {0, 0, 30, 40}; }
  void DrawPng(gfx::Context*, const char* name, const PDFloatRect& rect) override {
    pictures.push_back(name);
    pictureRect = rect;
  }
  bool AsyncNextPage(CPDDocument* d) override { return Command(d, 10105); }
  bool AsyncPreviousPage(CPDDocument* d) override { return Command(d, 10106); }
  bool AsyncSwitchPage(CPDDocument* d, long index) override {
    switchedTo.push_back(index);
    return Command(d, index == -1 ? 10108 : 10201);
  }
  void AsyncSwitchDoc(long first, long second) override { switchedDocs.emplace_back(first, second); }

  // The screen's pixel at page pixel (x, y).
  gfx::Image::Pixel ScreenAt(int x, int y) const { return screen->ToImage().PixelAt(x, y); }

  std::unique_ptr<gfx::BitmapContext> screen;
  gfx::RecordingContext* recorder = nullptr;  // when set, the screen contexts draw into it
  std::unique_ptr<gfx::BitmapContext> cache;
  bool centred = false, infoDoc = false, failMemory = false;
  void* pageView = nullptr;
  PDFloatSize canvas{};
  tagPDPoint origin{0, 0};
  int screenContexts = 0, released = 0, snapshots = 0, annotations = 0;
  std::vector<int> messages;  // UI messages and viewer commands, in order
  std::vector<long> switchedTo;
  std::vector<std::pair<long, long>> switchedDocs;
  std::vector<std::string> pictures;
  PDFloatRect pictureRect{};

 private:
  bool Command(CPDDocument* d, int command) {
    if (d == nullptr) return false;
    messages.push_back(command);
    return true;
  }
  CPDDocument& m_doc;
  int m_width, m_height;
};

// The page view: keeps the animating commands the document sends out
// (notification 10045) as (code, group id, step) and counts the requests
// to draw a page again.
class RecordingView : public WbViewLog {
 public:
  struct Sent {
    unsigned long code, group;
    long step;
    bool operator==(const Sent&) const = default;
  };
  int OnDocNotify(unsigned long code, unsigned long param) override {
    if (code == 10045) {
      const auto* r = reinterpret_cast<const tagPDAnimationEventPDU*>(param);
      sent.push_back({r->action, r->shapeGroupID, static_cast<long>(static_cast<int32_t>(r->param))});
    }
    if (code == 10018) ++pageRedraws;
    return 0;
  }
  std::vector<Sent> sent;
  int pageRedraws = 0;  // notifications 10018: draw the page again
};
using Sent = RecordingView::Sent;

// The entry-effect fake: draws the group into the work context and calls
// the page back once with the group's rectangle as its last frame.
struct EffectFake {
  static inline std::function<void(CPDShapeGroup*, void*, CPDWbPage*)> frame;
  static void Observer(CPDShapeGroup* group, void* context, CPDWbPage* page) {
    if (frame) {
      frame(group, context, page);
      return;
    }
    group->Draw(context, page);
    tagPDRect r{};
    group->GetNormalBoundRect(&r);
    page->OnAfterAnimatingOneStepCallback(group, &r, nullptr, 22);
  }
};

inline tagPDAnimationSettings Build(unsigned char trigger = 1, uint32_t delay = 0, unsigned char afterEffect = 0,
                                    uint16_t entry = 0x0301) {
  tagPDAnimationSettings r{};
  r.trigger = trigger;
  r.delay = delay;
  r.entryEffect = entry;
  r.afterEffect = afterEffect;
  r.dimColor = {10, 20, 30};
  r.textAnimation = {16, 0, 0, 1};
  return r;
}

// A page of 40 x 30 pixels (600 x 450 twips) whose groups are added with
// a rectangle (twips), a colour and build settings or none.
class PageViewTest : public ShapeTest {
 protected:
  static constexpr int kWidth = 40, kHeight = 30;
  void SetUp() override {
    CDvSessionCtrlContext::ResetForTesting();
    ShapeTest::SetUp();
    page->SetPageFrame(kWidth * 15, kHeight * 15);
    page->GetPDPageHeader()->SetPageSize(100);
    pptsteps::ResetPlayedEffects();
    pptsteps::SetAnimateObserver(&EffectFake::Observer);
    EffectFake::frame = nullptr;
    PDRegisterPagePlayers();
    viewer = std::make_unique<FakeViewer>(doc, kWidth, kHeight);
    PDSetViewer(viewer.get());
    clock.Set(std::chrono::milliseconds(100000));
    platform::RunLoop::Main().SetClock(&clock);
    doc.AddView(&view);
  }
  void TearDown() override {
    doc.RemoveView(&view);
    platform::RunLoop::Main().SetClock(nullptr);
    PDSetViewer(nullptr);
    CPDWbPage::SetPlayers(nullptr, nullptr);
    pptsteps::SetAnimateObserver(nullptr);
    EffectFake::frame = nullptr;
    CDvSessionCtrlContext::ResetForTesting();
    ShapeTest::TearDown();
  }

  CPDShapeGroup* AddPainted(const std::string& tag, tagPDRect r, gfx::Color color, unsigned short z,
                            const tagPDAnimationSettings* build = nullptr, uint32_t order = 0,
                            unsigned char transparency = 0) {
    auto* shape = new PaintingShape(tag, color, &drawn);
    shape->SetShapeFillID(Fill(transparency));
    shape->SetShapeStrokeLineID(AddLine(1));
    shape->SetTextBoxID(CPDShape::kNoID);
    Add(shape, PDOBJSET_SHAPE);
    shape->SetShapeSize(tagPDSize{r.right - r.left, r.bottom - r.top});
    auto* g = new CPDShapeGroup;
    Add(g, PDOBJSET_SHAPE_GROUP);
    g->AddShapeItem(new tagPDShapeItem{r.left, r.top, shape});
    tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
    rec.zOrder = z;
    rec.position = tagPDPoint{r.left, r.top};
    rec.size = tagPDSize{r.right - r.left, r.bottom - r.top};
    if (build != nullptr) {
      tagPDAnimationSettings b = *build;
      b.buildOrder = order;
      GiveBuild(g, b);
    }
    return g;
  }
  // A colour fill with the given transparency.
  uint32_t Fill(unsigned char transparency) {
    auto* f = new CPDFillFormat;
    tagPDFillFormat r{};
    r.fillType = 1;
    r.payload[3] = transparency;
    f->SetPDFillFormatStru(r);
    return Add(f);
  }
  // The groups' lists built as after a page read.
  void Ready() { page->InitializeShapeGroup(); }
  bool Space() { return page->OnKeyEvent(&view, 0x20, 0); }
  void Advance(long ms) { clock.Advance(std::chrono::milliseconds(ms)); }

  // The document's animating items of the page as (code, group, step),
  // only those recorded as pending (kind 1) or all.
  std::vector<Sent> Items(bool pendingOnly = false) const {
    std::vector<Sent> out;
    for (unsigned short i = 0; i < doc.GetAnimatingItemCount(); ++i) {
      const tagPDAnimatingItem* it = doc.GetAnimatingItemAt(i);
      if (it == nullptr || (pendingOnly && it->byKind != 1)) continue;
      out.push_back({it->byAction, it->dwShapeGroupID, it->nStep});
    }
    return out;
  }

  std::unique_ptr<FakeViewer> viewer;
  platform::ManualClock clock;
  RecordingView view;
  std::vector<std::string> drawn;
};

}  // namespace pdviewtest

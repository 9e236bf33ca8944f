// A page of a stored presentation played by its own time line on the run
// loop's manual clock, outside any player: a viewer whose contexts are
// bitmaps of the page's size (a pixel for 15 twips), whose snapshot is the
// page drawn plain on white, and whose screen takes the time line's frames.
// The page is shown as the page view shows it: drawn, its picture handed
// to the page as its snapshot, its real background drawn, its timer
// started; each tick then comes every 30 ms of the clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/pdui/pd_cache_image_rep.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"

namespace qvxdeck {

namespace gfx = platform::gfx;

class AnimStage {
 public:
  static constexpr uint32_t kTickMs = CPDTimeLine::kTimerPeriodMs;

  // page belongs to doc, which is made the active document while the
  // stage lives (text draws through its fonts).
  AnimStage(CPDDocument& doc, CPDWbPage* page)
      : m_doc(doc), m_page(page), m_viewer(doc, page), m_before(CDvApp::GetActiveDoc()) {
    m_clock.Set(std::chrono::milliseconds(100000));
    m_callersClock = platform::RunLoop::Main().clock();
    platform::RunLoop::Main().SetClock(&m_clock);
    PDSetViewer(&m_viewer);
    CDvApp::SetActiveDoc(CDvApp::ActiveDoc{true, 0, 0, &doc});
    doc.AddView(&m_view);
    doc.SetCurrentPage(page);
    doc.SetPresentationSettings(1);
  }
  ~AnimStage() {
    if (CPDTimeLine* tl = m_page->GetPageTimeLine()) {
      tl->DestroyTimer();
      tl->FinishAnimation();
    }
    m_page->InvalidSnapShot(1);
    m_doc.RemoveView(&m_view);
    CDvApp::SetActiveDoc(m_before);
    PDSetViewer(nullptr);
    platform::RunLoop::Main().SetClock(m_callersClock);
  }
  AnimStage(const AnimStage&) = delete;
  AnimStage& operator=(const AnimStage&) = delete;

  int width() const { return m_viewer.width; }
  int height() const { return m_viewer.height; }
  CPDTimeLine* timeLine() const { return m_page->GetPageTimeLine(); }

  // The page drawn on the screen and its animation ready; time 0.
  void Show() {
    m_page->InitializeShapeGroupXP();
    m_page->InitializeAnimationXP();
    const unsigned long picture = m_viewer.CreateSnapShot(&m_view);
    m_viewer.Paint(picture);
    m_page->SetCurrentSnapShot(picture, 0);
    gfx::BitmapContext* background = CreateGCBitmap(nullptr, width(), height());
    background->SetFillColor(gfx::Color::White());
    background->FillRect(gfx::Rect(0, 0, width(), height()));
    auto* gc = new GraphicContext(background, PDFloatRect{0, 0, float(width()), float(height())}, 1);
    // As the page view makes it: the page's first group, its background.
    GraphicContext* handle = gc;
    m_page->DrawRealBackground(&handle, 0);
    m_page->SetRealBackgroundBitmap(gc);
    m_page->StartTimer();
    m_now = 0;
  }
  // The presenter's next step (the space key).
  bool Step() { return m_page->OnKeyEventXP(&m_view, 32, 0, 0) != 0; }
  // A press on the group: the sequence it triggers, if any, plays.
  bool Press(CPDShapeGroup* group) {
    return m_page->OnMouseEventXP(&m_view, 2, 0, tagPDPoint{0, 0}, 0, group) != 0;
  }
  // Ticks every 30 ms of the clock up to ms after Show; the screen then
  // (a y-up bitmap's picture: see Px).
  gfx::Image At(uint32_t ms) {
    while (m_now + kTickMs <= ms) Tick();
    if (m_now < ms) {
      m_clock.Advance(std::chrono::milliseconds(ms - m_now));
      m_now = ms;
    }
    return Screen();
  }
  // One tick of the page's timer, 30 ms after the last.
  void Tick() {
    m_clock.Advance(std::chrono::milliseconds(kTickMs));
    m_now += kTickMs;
    m_page->OnTimerXP(&m_view, CPDTimeLine::kTimerID, 0);
  }
  uint32_t now() const { return m_now; }
  gfx::Image Screen() const { return m_viewer.screen->ToImage(); }
  // Pixel (x, y) of a screen picture, y counted down from the page's top.
  static gfx::Image::Pixel Px(const gfx::Image& image, int x, int y) {
    return image.PixelAt(x, y);
  }

 private:
  // The page view: it only says that it keeps the timer the time line
  // asks for.
  class View : public CDvWbView {
   public:
    unsigned long CreateTimer(unsigned long, unsigned long, void*) override { return 1; }
    unsigned long DeleteTimer(unsigned long) override { return 0; }
  };

  class Viewer : public PDViewer {
   public:
    Viewer(CPDDocument& doc, CPDWbPage* page) : m_doc(doc) {
      const tagUPDRect16 frame = page->GetPageFrame();
      width = (frame.right - frame.left) / 15;
      height = (frame.bottom - frame.top) / 15;
      screen = std::make_unique<gfx::BitmapContext>(width, height, gfx::BitmapContext::Origin::kTopLeft);
    }
    GraphicContext* CreateGC(void* view) override {
      if (view == nullptr) return nullptr;
      return new GraphicContext(screen.get(), PDFloatRect{0, 0, float(width), float(height)}, 0);
    }
    GraphicContext* CreateMemoryGC(void* view) override {
      if (view == nullptr) return nullptr;
      return new GraphicContext(CreateGCBitmap(nullptr, width, height), PDFloatRect{0, 0, float(width), float(height)},
                                1);
    }
    void ReleaseGC(void*, GraphicContext* gc) override { delete gc; }
    // The current page drawn plain on white, y up as the bitmaps are.
    unsigned long CreateSnapShot(void*) override {
      gfx::BitmapContext* bitmap = CreateGCBitmap(nullptr, width, height);
      bitmap->SetFillColor(gfx::Color::White());
      bitmap->FillRect(gfx::Rect(0, 0, width, height));
      GraphicContext gc(bitmap, PDFloatRect{0, 0, float(width), float(height)}, 1);
      GraphicContext* handle = &gc;
      if (CPDWbPage* page = m_doc.GetCurrentPage()) page->Draw(&handle);
      return PDNewImageHandle(bitmap->Snapshot());  // the context owns the bitmap
    }
    void Paint(unsigned long image) {
      if (const gfx::RetainedImage* picture = PDImageOf(image)) {
        gfx::ImageDraw how;
        how.smooth = false;
        screen->DrawImage(gfx::Rect(0, 0, width, height), *picture, how);
      }
    }
    bool WbViewLockFocus() override { return true; }
    gfx::Context* GetScreenPtr(void*) override { return screen.get(); }
    gfx::Context* WbCacheImageLock(GraphicContext* gc) override {
      const PDFloatRect r = gc->GetRect();
      return m_cache.Lock(gfx::Rect(r.x, r.y, r.width, r.height), gc->GetCurrentGC());
    }
    unsigned long WbCacheImageUnlock(GraphicContext*) override {
      const gfx::RetainedImage image = m_cache.Unlock();
      return image.empty() ? 0 : PDNewImageHandle(image);
    }
    tagPDRect GetFocusPageRect() override { return {0, 0, width, height}; }

    int width = 0, height = 0;
    std::unique_ptr<gfx::BitmapContext> screen;

   private:
    CPDDocument& m_doc;
    PDCacheImageRep m_cache;
  };

  CPDDocument& m_doc;
  CPDWbPage* m_page;
  Viewer m_viewer;
  View m_view;
  platform::ManualClock m_clock;
  platform::Clock* m_callersClock = nullptr;
  CDvApp::ActiveDoc m_before;
  uint32_t m_now = 0;
};

}  // namespace qvxdeck

// Time-line drawing: the background, off-screen, screen and scratch
// contexts; the frame composed on every tick over the dirty rectangles; the
// background rebuilt without what is animated; the copies between the
// contexts and the snapshots of animated frames.
//
// Selecting an image into a context changes nothing on this platform, so
// what a context shows is its own target's content; images are handles of
// the drawing layer, and the timeline keeps its own reference to each one
// it holds.
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/bitmap_context.h"

namespace {

// Margins in device pixels around each dirty rectangle.
constexpr long kOffscreenMargin = 15;
constexpr long kScreenMargin = 15;
constexpr long kBackgroundMargin = 4;

unsigned long Retain(unsigned long image) {
  const platform::gfx::RetainedImage* picture = PDImageOf(image);
  return picture != nullptr ? PDNewImageHandle(*picture) : 0;
}

void Release(unsigned long& image) {
  if (image != 0) DeleteGCObject(image);
  image = 0;
}

// An image of what the context's own target holds; 0 without a bitmap.
unsigned long PictureOf(GraphicContext* gc) {
  auto* bitmap = gc != nullptr ? dynamic_cast<platform::gfx::BitmapContext*>(gc->GetCurrentGC()) : nullptr;
  return bitmap != nullptr ? PDNewImageHandle(bitmap->Snapshot()) : 0;
}

// The time line's rectangles are twips, its copies convert them through
// the source context: its own contexts count in twips whatever mode the
// viewer hands them out in.
GraphicContext* NewMemoryGC(PDViewer* app, void* view) {
  GraphicContext* gc = app->CreateMemoryGC(view);
  if (gc == nullptr) return nullptr;
  gc->SetMapMode(GraphicContext::kMapTwips);
  app->PrepareGC(view, gc);
  return gc;
}

// The page view's cached page image lent to a context while it draws: its
// own target is kept aside, not owned by it meanwhile, and put back when
// the image is returned.
class CacheImageLoan {
 public:
  CacheImageLoan(PDViewer* app, GraphicContext* gc) : m_app(app), m_gc(gc) {
    if (app == nullptr || gc == nullptr) return;
    platform::gfx::Context* lent = app->WbCacheImageLock(gc);
    if (lent == nullptr) return;
    m_own = gc->GetCurrentGC();
    m_owns = gc->GetOwnsBitmap();
    gc->SetOwnsBitmap(0);
    gc->SetContext(lent);
    m_lent = true;
  }
  CacheImageLoan(const CacheImageLoan&) = delete;
  CacheImageLoan& operator=(const CacheImageLoan&) = delete;
  ~CacheImageLoan() { Return(); }
  bool IsLent() const { return m_lent; }
  // The returned image (the caller releases it); 0 when nothing was lent.
  unsigned long Return() {
    if (!m_lent) return 0;
    m_lent = false;
    const unsigned long image = m_app->WbCacheImageUnlock(m_gc);
    m_gc->SetContext(m_own);
    m_gc->SetOwnsBitmap(m_owns);
    return image;
  }

 private:
  PDViewer* m_app;
  GraphicContext* m_gc;
  platform::gfx::Context* m_own = nullptr;
  short m_owns = 0;
  bool m_lent = false;
};

}  // namespace

// ---- resources --------------------------------------------------------------------

void CPDTimeLine::PrepareAnimation() {
  if (m_bAnimationPrepared) return;
  CPDView* view = GetDvWbView();
  CPDWbPage* page = GetOwnPage();
  PDViewer* app = PDGetViewer();
  if (view == nullptr || page == nullptr || page->GetPDDocument() == nullptr || app == nullptr) return;
  if (m_hBackgroundGC == nullptr) m_hBackgroundGC = NewMemoryGC(app, view);
  if (m_hOffscreenGC == nullptr) m_hOffscreenGC = NewMemoryGC(app, view);
  if (m_hBackgroundBitmap != 0 && m_hOffscreenBitmap == 0 && m_hOffscreenGC != nullptr) {
    m_hOffscreenBitmap = CloneBitmap(&m_hOffscreenGC, m_hBackgroundBitmap);
    m_hOffscreenOldObject = SelectGCObject(&m_hOffscreenGC, m_hOffscreenBitmap);
  }
  if (m_hScreenGC == nullptr) m_hScreenGC = app->CreateGC(view);
  if (m_hTempGC == nullptr) m_hTempGC = NewMemoryGC(app, view);
  if (m_hBackgroundBitmap != 0 && m_hTempBitmap == 0 && m_hTempGC != nullptr) {
    m_hTempBitmap = CloneBitmap(&m_hTempGC, m_hBackgroundBitmap);
  }
  m_bAnimationPrepared = m_hBackgroundGC != nullptr && m_hOffscreenGC != nullptr && m_hOffscreenBitmap != 0 &&
                         m_hScreenGC != nullptr && m_hTempGC != nullptr && m_hTempBitmap != 0;
}

void CPDTimeLine::FinishAnimation() {
  // Everything is released even without a view or page, so that a
  // timeline destroyed after its page left the view keeps nothing.
  if (m_hBackgroundGC != nullptr) DeleteGC(&m_hBackgroundGC);
  m_hBackgroundGC = nullptr;
  if (m_hOffscreenGC != nullptr) {
    // The displaced object is the off-screen image itself here: selecting
    // it back only ends the selection; the image is released below.
    if (m_hOffscreenOldObject != 0) SelectGCObject(&m_hOffscreenGC, m_hOffscreenOldObject);
    DeleteGC(&m_hOffscreenGC);
    m_hOffscreenGC = nullptr;
  }
  m_hOffscreenOldObject = 0;
  Release(m_hOffscreenBitmap);
  if (m_hScreenGC != nullptr) {
    if (PDViewer* app = PDGetViewer()) {
      app->ReleaseGC(GetDvWbView(), m_hScreenGC);
    } else {
      delete m_hScreenGC;
    }
    m_hScreenGC = nullptr;
  }
  if (m_hTempGC != nullptr) DeleteGC(&m_hTempGC);
  m_hTempGC = nullptr;
  Release(m_hTempBitmap);
  m_bAnimationPrepared = false;
}

void CPDTimeLine::ReleaseBackgroundImages() {
  Release(m_hRealBackgroundBitmap);
  Release(m_hBackgroundBitmap);
}

void CPDTimeLine::SetRealBackgroundBitmap(unsigned long image) {
  const unsigned long own = Retain(image);
  Release(m_hRealBackgroundBitmap);
  m_hRealBackgroundBitmap = own;
}

void CPDTimeLine::SetBackgroundBitmap(unsigned long image, unsigned char rebuild) {
  const bool hadOne = m_hBackgroundBitmap != 0;
  const unsigned long own = Retain(image);
  Release(m_hBackgroundBitmap);
  m_hBackgroundBitmap = own;
  if (own == 0) return;
  if (rebuild != 0) {
    FinishAnimation();
    // The rebuild needs the background and scratch contexts, which the
    // release has just deleted: they are made again first.
    PrepareAnimation();
    RebuildBackground();
  } else if (!hadOne) {
    FinishAnimation();
    PrepareAnimation();
  }
}

void CPDTimeLine::SetBackgroundBitmapForQS(unsigned long image) {
  const unsigned long own = Retain(image);
  Release(m_hBackgroundBitmap);
  m_hBackgroundBitmap = own;
}

void CPDTimeLine::ExtractOffScreeBitMap() {
  if (m_hOffscreenGC != nullptr && m_hOffscreenOldObject != 0) SelectGCObject(&m_hOffscreenGC, m_hOffscreenOldObject);
}

void CPDTimeLine::RestoreOffScreeBitMap(unsigned long image) {
  if (m_hOffscreenGC != nullptr) m_hOffscreenOldObject = SelectGCObject(&m_hOffscreenGC, image);
}

// ---- frames -------------------------------------------------------------------------

void CPDTimeLine::Animate() {
  if (m_aDirtyRects.empty() || m_hRealBackgroundBitmap == 0 || m_hBackgroundBitmap == 0) return;
  CombineRectangles();
  UpdateOffscreenFromBackground(nullptr);
  bool composedInCache = false;
  if (m_aDrawingObjects.size() > 1) {
    // The frame is composed in the view's cached page image, which then
    // becomes the off-screen image.
    CacheImageLoan loan(PDGetViewer(), m_hOffscreenGC);
    DrawAllAnimObjects();
    DrawAnnotation();
    if (loan.IsLent()) {
      const unsigned long image = loan.Return();
      Release(m_hOffscreenBitmap);
      m_hOffscreenBitmap = image;
      composedInCache = true;
    }
  } else {
    DrawAllAnimObjects();
    DrawAnnotation();
  }
  UpdateScreenFromOffscreen(nullptr, composedInCache ? 1 : 0);
  FreeDirtyRects();
  SendSnapshot();
}

void CPDTimeLine::DrawAllAnimObjects() {
  PrepareAnimation();
  if (m_hOffscreenGC == nullptr) return;
  m_hOffscreenGC->SetCurrentGC();
  CPDWbPage* page = GetOwnPage();
  void* off = &m_hOffscreenGC;
  const size_t n = m_aAnimObjects.size();
  size_t i = 0;
  // From the first group above the real background, which is drawn into
  // the background image already.
  const size_t start = page != nullptr ? page->GetFirstContentGroupIndex() : 1;
  for (size_t k = start; k < m_aDrawingObjects.size(); ++k) {
    CPDShapeGroup* g = m_aDrawingObjects[k];
    if (g == nullptr) continue;
    if (i < n && m_aAnimObjects[i]->group == g) {
      const int32_t level = m_aAnimObjects[i]->level;
      // A paragraph is drawn over its group's static parts; an animated
      // shape goes below the static text.
      if (level >= 0) g->DrawXP(off, 0, nullptr, m_aAnimObjects, nullptr);
      for (; i < n && m_aAnimObjects[i]->group == g; ++i) g->DrawXP(off, 0, 0, m_aAnimObjects[i], page);
      if (level < 0 && level != PDANIM_LEVEL_ALL_TEXT) g->DrawXP(off, 0, nullptr, m_aAnimObjects, nullptr);
    } else if (i > 0) {
      if (g->HasTransparencyFill()) {
        g->DrawXP(off, 0, 0, nullptr, page);
        continue;
      }
      const tagPDRect r = g->GetCurDrawingRectXP(1);
      for (const tagPDRect& d : m_aDirtyRects) {
        if (RectIntersect(&r, &d)) {
          g->DrawXP(off, 0, 0, nullptr, nullptr);
          break;
        }
      }
    }
  }
}

void CPDTimeLine::DrawAnnotation() {
  CPDWbPage* page = GetOwnPage();
  CPDView* view = GetDvWbView();
  PDViewer* app = PDGetViewer();
  if (m_hOffscreenGC == nullptr || page == nullptr || page->GetPDDocument() == nullptr || view == nullptr ||
      app == nullptr)
    return;
  app->DrawAnnotation(view, m_hOffscreenGC);
}

void CPDTimeLine::RebuildBackground(std::vector<void*>*) {
  if (m_hRealBackgroundBitmap == 0 || m_hBackgroundBitmap == 0 || m_hBackgroundGC == nullptr ||
      m_hTempGC == nullptr)
    return;
  CPDWbPage* page = GetOwnPage();
  const size_t start = page != nullptr ? page->GetFirstContentGroupIndex() : 1;
  PrepareAnimation();
  void* temp = &m_hTempGC;
  const unsigned long displaced = SelectGCObject(temp, m_hTempBitmap);
  CopyBitmap(temp, m_hTempBitmap, temp, m_hRealBackgroundBitmap, nullptr, 0);
  m_hTempGC->SetCurrentGC();
  unsigned long image = 0;
  {
    CacheImageLoan loan(PDGetViewer(), m_hTempGC);
    const std::vector<tagPDAnimObject*> none;
    if (!m_aAnimObjects.empty()) {
      const CPDShapeGroup* first = m_aAnimObjects.front()->group;
      bool reached = false;
      for (size_t k = start; k < m_aDrawingObjects.size(); ++k) {
        CPDShapeGroup* g = m_aDrawingObjects[k];
        if (g == nullptr) continue;
        if (!reached && g == first) reached = true;
        // Transparency-filled groups from the first animated one upwards
        // are drawn on every frame instead.
        if (reached && g->HasTransparencyFill()) continue;
        g->DrawXP(temp, 0, nullptr, m_aAnimObjects, nullptr);
      }
    } else {
      for (size_t k = start; k < m_aDrawingObjects.size(); ++k) {
        if (CPDShapeGroup* g = m_aDrawingObjects[k]) g->DrawXP(temp, 0, nullptr, none, nullptr);
      }
    }
    // Without a cached page image the groups went into the scratch
    // context's own target.
    image = loan.IsLent() ? loan.Return() : PictureOf(m_hTempGC);
  }
  Release(m_hTempBitmap);
  m_hTempBitmap = image;
  tagPDRect pageRect = page != nullptr ? page->GetPageRect() : tagPDRect{};
  DisplayBitmapFromImg(&m_hBackgroundGC, temp, m_hTempBitmap, &pageRect, 0, nullptr);
  if (image != 0) {
    if (page != nullptr) page->UpdateSnapShotForAnimation(Retain(image));
    Release(m_hBackgroundBitmap);
    m_hBackgroundBitmap = Retain(image);
  }
  SelectGCObject(temp, displaced);
}

// ---- copies -------------------------------------------------------------------------

void CPDTimeLine::RenewScreenGC() {
  CPDView* view = GetDvWbView();
  PDViewer* app = PDGetViewer();
  if (view == nullptr || app == nullptr) return;
  if (m_hScreenGC != nullptr && m_hScreenGC->GetCurrentGC() == app->GetScreenPtr(view)) return;
  if (m_hScreenGC != nullptr) app->ReleaseGC(view, m_hScreenGC);
  m_hScreenGC = app->CreateGC(view);
}

void CPDTimeLine::Copy(GraphicContext** to, unsigned long toImage, GraphicContext** from, unsigned long fromImage,
                       tagPDRect* rect, long margin) {
  if (rect != nullptr) {
    CopyBitmap(to, toImage, from, fromImage, rect, 0);
    return;
  }
  for (tagPDRect& d : m_aDirtyRects) CopyBitmap(to, toImage, from, fromImage, &d, margin);
}

void CPDTimeLine::UpdateOffscreenFromBackground(tagPDRect* rect) {
  Copy(&m_hOffscreenGC, m_hOffscreenBitmap, &m_hBackgroundGC, m_hBackgroundBitmap, rect, kOffscreenMargin);
}

void CPDTimeLine::UpdateBackgroundFromOffscreen(tagPDRect* rect) {
  Copy(&m_hBackgroundGC, m_hBackgroundBitmap, &m_hOffscreenGC, m_hOffscreenBitmap, rect, kBackgroundMargin);
}

void CPDTimeLine::UpdateScreenFromOffscreen(tagPDRect* rect, unsigned char fromImage) {
  PDViewer* app = PDGetViewer();
  if (app == nullptr || !app->WbViewLockFocus()) return;
  RenewScreenGC();
  if (rect != nullptr) {
    DisplayBitmap(&m_hScreenGC, &m_hOffscreenGC, m_hOffscreenBitmap, rect, 0, nullptr, 0);
  } else {
    for (tagPDRect& d : m_aDirtyRects) {
      if (fromImage != 0) {
        DisplayBitmapFromImg(&m_hScreenGC, &m_hOffscreenGC, m_hOffscreenBitmap, &d, kScreenMargin, nullptr);
      } else {
        DisplayBitmap(&m_hScreenGC, &m_hOffscreenGC, m_hOffscreenBitmap, &d, kScreenMargin, nullptr, 0);
      }
    }
  }
  app->WbViewUnLockFocus();
}

void CPDTimeLine::UpdateScreenFromBackground(tagPDRect* rect) {
  RenewScreenGC();
  if (rect != nullptr) {
    DisplayBitmap(&m_hScreenGC, &m_hBackgroundGC, m_hBackgroundBitmap, rect, 0, nullptr, 0);
    return;
  }
  for (tagPDRect& d : m_aDirtyRects) DisplayBitmap(&m_hScreenGC, &m_hBackgroundGC, m_hBackgroundBitmap, &d, 0, nullptr, 0);
}

// ---- repaints and snapshots ---------------------------------------------------------

void CPDTimeLine::UpdateDirty() {
  if (m_aDirtyRects.empty() || m_hRealBackgroundBitmap == 0 || m_hBackgroundBitmap == 0) return;
  if (!m_aAnimObjects.empty()) {
    // The next tick paints.
    RebuildBackground();
    return;
  }
  CombineRectangles();
  RebuildBackground();
  UpdateOffscreenFromBackground(nullptr);
  DrawAnnotation();
  UpdateScreenFromOffscreen(nullptr, 0);
  FreeDirtyRects();
  SendSnapshot();
}

void CPDTimeLine::RestoreDisplay() {
  // Without both images the rectangles wait for a later repaint.
  if (m_aDirtyRects.empty() || m_hRealBackgroundBitmap == 0 || m_hBackgroundBitmap == 0) return;
  CombineRectangles();
  CPDWbPage* page = GetOwnPage();
  PDViewer* app = PDGetViewer();
  const bool quickStart = app != nullptr && page != nullptr && app->IsQsDoc(page->GetPDDocument());
  if (!quickStart) {
    RebuildBackground();
    UpdateOffscreenFromBackground(nullptr);
    DrawAnnotation();
    UpdateScreenFromOffscreen(nullptr, 0);
  }
  FreeDirtyRects();
}

int CPDTimeLine::SendSnapshot() {
  PDViewer* app = PDGetViewer();
  if (app == nullptr) return 1;
  app->SetSnapshotCaptureAction(3);
  if (!app->ShouldSendSnapshot() || m_hOffscreenGC == nullptr) return 1;
  const unsigned long image = m_aDrawingObjects.size() > 1 && m_hOffscreenBitmap != 0 ? Retain(m_hOffscreenBitmap)
                                                                                       : PictureOf(m_hOffscreenGC);
  if (image != 0) app->SendPDSnapshot(image);
  return 1;
}

void CPDTimeLine::UpdateSnapshot() {
  CPDWbPage* page = GetOwnPage();
  CPDView* view = GetDvWbView();
  PDViewer* app = PDGetViewer();
  if (page == nullptr || view == nullptr) return;
  page->CreateSnapShot(view);
  if (app == nullptr || !app->WbViewLockFocus()) return;
  // Renewed under the lock: the view's screen is the lock's context.
  RenewScreenGC();
  page->DrawSnapShot(&m_hScreenGC);
  app->WbViewUnLockFocus();
}

void CPDTimeLine::UpdateSnapshotForAnimation(unsigned long image) {
  CPDWbPage* page = GetOwnPage();
  if (page != nullptr) {
    page->UpdateSnapShotForAnimation(image);
  } else {
    DeleteGCObject(image);
  }
}

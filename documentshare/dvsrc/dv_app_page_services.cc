// The application as the viewer the document engine's pages reach: each
// service the page asks for is the application's own, or its page view's.
#include <memory>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"

namespace {

namespace gfx = platform::gfx;

// The pages hand back the page view they were given, a CPDView.
CPDView* ViewOf(void* view) { return static_cast<CPDView*>(view); }

// Adapter registered as the engine's viewer by InstallPageServices. It keeps no state but the
// reference to the application, so it must not outlive it. Calls that create a context or draw
// answer a null view themselves, with null, 0 or no drawing; PrepareGC and ReleaseGC pass a null
// view on.
class PageServices final : public PDViewer {
 public:
  explicit PageServices(CDvApp& app) : m_app(app) {}

  bool IsSupportShareContentCentered() override { return m_app.IsSupportShareContentCentered(); }
  bool IsInfoDoc(CPDDocument* document) override { return m_app.IsInfoDoc(document); }
  void* GetWbView() override { return m_app.GetWbView(); }

  GraphicContext* CreateGC(void* view) override { return view != nullptr ? m_app.CreateGC(ViewOf(view)) : nullptr; }
  GraphicContext* CreateMemoryGC(void* view) override {
    return view != nullptr ? m_app.CreateMemoryGC(ViewOf(view)) : nullptr;
  }
  // The application takes the context by address and gets the address of this parameter, so a
  // pointer it writes there ends with the call and is not seen by the page.
  void PrepareGC(void* view, GraphicContext* gc) override { m_app.PrepareGC(ViewOf(view), &gc); }
  void ReleaseGC(void* view, GraphicContext* gc) override { m_app.ReleaseGC(ViewOf(view), &gc); }

  unsigned long CreateSnapShot(void* view) override { return view != nullptr ? m_app.CreateSnapShot(ViewOf(view)) : 0; }
  void DrawAnnotation(void* view, GraphicContext* gc) override {
    if (view != nullptr) m_app.DrawAnnotation(ViewOf(view), &gc);
  }
  void PaintOutsidePageBackground(void* view, GraphicContext* gc) override {
    if (view != nullptr) m_app.PaintOutsidePageBackground(ViewOf(view), &gc);
  }

  // The target starts as null, so the page gets null when the application sets nothing.
  gfx::Context* WbCacheImageLock(GraphicContext* gc) override {
    void* target = nullptr;
    m_app.WbCacheImageLock(gc, &target);
    return static_cast<gfx::Context*>(target);
  }
  // Turns the picture handed back into an image handle. The picture is owned here and deleted on
  // return, after the handle has been made from it; a missing or empty picture gives 0.
  unsigned long WbCacheImageUnlock(GraphicContext* gc) override {
    void* image = nullptr;
    m_app.WbCacheImageUnlock(gc, &image);
    // The UI hands over a new image, or nothing.
    std::unique_ptr<gfx::RetainedImage> picture(static_cast<gfx::RetainedImage*>(image));
    return picture != nullptr && !picture->empty() ? PDNewImageHandle(*picture) : 0;
  }
  bool WbViewLockFocus() override { return m_app.WbViewLockFocus(); }
  void WbViewUnLockFocus() override { m_app.WbViewUnLockFocus(); }
  // A null view, or one that is not a CDvWbView, makes the cast yield null, and the application's
  // current page view stands in for it.
  gfx::Context* GetScreenPtr(void* view) override {
    auto* page = dynamic_cast<CDvWbView*>(ViewOf(view));
    if (page == nullptr) page = m_app.GetWbView();
    return page != nullptr ? page->GetScreenPtr() : nullptr;
  }

  void SetSnapshotCaptureAction(int action) override {
    m_app.SetSnapshotCaptureAction(static_cast<CDvApp::enumSnapshotCaptureAction>(action));
  }
  bool ShouldSendSnapshot() override { return m_app.ShouldSendSnapshot(); }
  void SendPDSnapshot(unsigned long image) override { m_app.SendPDSnapshot(image); }
  bool IsQsDoc(CPDDocument* document) override { return m_app.IsQsDoc(document); }

  // The fields go out as top, left, bottom, right, unlike in GetFocusPageRect: left 10, top 20,
  // right 110, bottom 220 becomes {20, 10, 220, 110}. Swapping the order would still compile. A
  // failed query gives all zeros.
  tagPDViewRect16 GetWbViewRect() override {
    Rect r{0, 0, 0, 0};
    if (!m_app.GetWbViewRect(r)) return {};
    return {r.top, r.left, r.bottom, r.right};
  }
  PDFloatSize GetWbCanvasFrameSize() override {
    int width = 0, height = 0;
    if (!m_app.GetWbCanvasFrameSize(width, height)) return {};
    return {static_cast<float>(width), static_cast<float>(height)};
  }
  tagPDPoint GetPageOrigin() override {
    CDvWbView* view = m_app.GetWbView();
    if (view == nullptr) return {0, 0};
    int degree = 0;
    // The call needs a variable for the angle; only the point is passed on.
    const gfx::Point origin = view->GetPageOrigin(degree);
    return {static_cast<int32_t>(origin.x), static_cast<int32_t>(origin.y)};
  }
  tagPDRect GetFocusPageRect() override {
    CDvWbView* view = m_app.GetWbView();
    if (view == nullptr) return {0, 0, 0, 0};
    Rect r{0, 0, 0, 0};
    view->GetFocusPageRect(&r);
    return {r.left, r.top, r.right, r.bottom};
  }

  // The three page turns answer false for a null document without asking the application, and turn
  // its nonzero result into true.
  bool AsyncNextPage(CPDDocument* document) override {
    return document != nullptr && m_app.AsyncNextPage(document) != 0;
  }
  bool AsyncPreviousPage(CPDDocument* document) override {
    return document != nullptr && m_app.AsyncPreviousPage(document) != 0;
  }
  bool AsyncSwitchPage(CPDDocument* document, long index) override {
    return document != nullptr && m_app.AsyncSwitchPage(document, index) != 0;
  }
  void AdjustAdvanceRemaining(CPDDocument* document, unsigned long value) override {
    m_app.AdjustAdvanceRemaining(document, value);
  }

  // The leading :: in the body picks the global function; without it the name would resolve to
  // this member.
  void DrawPng(gfx::Context* context, const char* name, const PDFloatRect& rect) override {
    ::DrawPng(context, name, gfx::Rect(rect.x, rect.y, rect.width, rect.height));
  }

 private:
  CDvApp& m_app;
};

}  // namespace

void CDvApp::InstallPageServices() {
  // The old adapter goes first; its deleter clears the engine's viewer if that is still the old
  // one, so the engine holds no deleted pointer before the new one is set.
  m_pageServices.reset();
  auto* services = new PageServices(*this);
  PDSetViewer(services);
  // Held as void, so users of the member need not know the local class; the deleter casts back to
  // the real type. It unregisters before deleting, and only when this adapter is still the
  // registered one, which leaves a viewer set later in place.
  m_pageServices = std::shared_ptr<void>(services, [](void* p) {
    auto* mine = static_cast<PageServices*>(p);
    if (PDGetViewer() == mine) PDSetViewer(nullptr);
    delete mine;
  });
}

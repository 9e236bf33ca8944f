/*
 * Carries a document engine's requests to one tree of views, moves the page view between its
 * container and a full-screen window, and passes mouse events and tool changes to the annotation
 * manager. The views exist only when the constructor got a parent; otherwise Container() and
 * GetWbCanvas() answer null, and the methods check for that before using a view. The focus and
 * cache-image locks share one current drawing target and a stack of saved ones, so they must be
 * released in the reverse order of taking. Tool 2, the laser pointer, is reported off when it is
 * left through the methods here.
 */
#include "documentshare/pdui/pd_ui_mgr.h"

#include <optional>
#include <sstream>

#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/pdui/pd_print_job.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/base/run_loop.h"
#include "platform/ui/font_chooser.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"

using GRect = platform::gfx::Rect;

namespace {
// Drops the fraction towards zero, so 598.7 becomes 598. The result can hold only -32768 to 32767,
// which bounds the sizes and scroll positions reported through it.
int16_t To16(double v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }
}  // namespace

CPDUIMgr::CPDUIMgr(platform::ui::View* parentView) {
  // The observer touches no UI manager: it only queues the end.
  m_pdfFinishObserver = platform::ScopedObserver(platform::NotificationCenter::Default(),
                                                 kPDFFinishHandlerNotification,
                                                 [](const platform::Notification&) { notifyPDFFinishHandler(); });
  // The observer is already in place here, so a manager without views still passes on the end of a
  // PDF print.
  if (!parentView) return;
  m_pParentView = parentView;
  m_pContainerControl = std::make_unique<CPDContainerControl>();
  m_pContainerControl->AttachPDContainer(parentView);
  if (CPDBundle::GetInstance()->isQVXMode()) m_pContainerControl->enterQVXMode();
}

CPDUIMgr::~CPDUIMgr() {
  // What refers to the container's views is let go while they still exist: the sort lock holds a
  // context of the sort canvas, and the full-screen window may still be showing the page view
  // borrowed from the container.
  m_pSortFocusLock.reset();
  if (auto* canvas = GetWbCanvas()) canvas->unlockFocus();
  m_pLoadingIndicator.reset();
  m_pFullScreenWindow.reset();
  if (!m_pContainerControl) return;
  CPdWbContainerView* container = m_pContainerControl->GetPDWbContainerView();
  container->cleanUp();
  container->RemoveFromSuperview();
}

CPdWbContainerView* CPDUIMgr::Container() const {
  return m_pContainerControl ? m_pContainerControl->GetPDWbContainerView() : nullptr;
}

int CPDUIMgr::PDChangeNormalView() {
  // Ignored in full screen, yet still answers 0, so the result does not tell whether the mode
  // changed. The thumbnail flag keeps its value for the return from full screen.
  if (m_bFullScreen) return 0;
  m_bThumbnail = false;
  if (auto* c = Container()) c->normalView();
  return 0;
}

int CPDUIMgr::PDChangeThumbnailView() {
  if (m_bFullScreen) return 0;
  m_bThumbnail = true;
  if (auto* c = Container()) c->sortView();
  return 0;
}

// Unlike PDChangeNormalView, leaves m_bThumbnail alone and does not check for full screen, so
// GetViewMode can go on answering kPDViewThumbnail.
int CPDUIMgr::PDHideThumbnailView() {
  if (auto* c = Container()) c->normalView();
  return 0;
}

// Activating the application, hiding the menu bar and the workspace's
// activation notices have no counterpart here.
int CPDUIMgr::PDChangeFullScreenView() {
  auto* c = Container();
  if (m_bFullScreen || !c) return 0;
  m_bFullScreen = true;
  CPDWbScrollView* page = c->getWbView();
  // The page view itself is moved into the window, not copied; PDExitFullScreen puts it back.
  page->RemoveFromSuperview();
  if (!m_pFullScreenWindow) {
    const GRect screen = platform::ui::Screen::MainFrame();
    // Reaches one unit past the screen on each side: a 1920 x 1080 screen at (0, 0) gives (-1, -1,
    // 1922, 1082).
    const GRect frame(screen.x() - 1, screen.y() - 1, screen.width() + 2, screen.height() + 2);
    platform::ui::Window* host = m_pParentView ? m_pParentView->window() : nullptr;
    m_pFullScreenWindow = std::make_unique<CPDFullScreenWindow>(
        frame, host ? host->backend_kind() : platform::ui::WindowBackendKind::kOffscreen);
    platform::ui::View& content = m_pFullScreenWindow->contentView();
    page->SetAutoresizingMask(platform::ui::View::kFillSuperview);
    page->SetFrame(GRect(0, 0, content.bounds().width(), content.bounds().height()));
    content.AddSubview(page);
    m_pFullScreenWindow->window().MakeFirstResponder(c->getWbCanvasView());
    m_pFullScreenWindow->registerScreenCallback();
    m_pFullScreenWindow->window().Show();
    if (m_pLoadingIndicator && !m_pLoadingIndicator->view()->IsHidden()) {
      m_pLoadingIndicator->view()->SetFrame(content.bounds());
      content.SetNeedsDisplay();
    }
  }
  return 0;
}

int CPDUIMgr::PDExitFullScreen() {
  if (!m_bFullScreen) return 0;
  m_bFullScreen = false;
  if (m_pFullScreenWindow) {
    // Leaving is often asked from inside the window's own key handling:
    // hide it now and free it once that has unwound.
    std::shared_ptr<CPDFullScreenWindow> doomed(m_pFullScreenWindow.release());
    // Unregistered now rather than on destruction, because the object outlives this call until the
    // posted task is gone.
    doomed->unregisterScreenCallback();
    doomed->window().Hide();
    // The empty body is enough: the captured pointer keeps the window alive until the loop drops
    // the task. The member was emptied by release(), so entering full screen again before then
    // makes a new window.
    platform::RunLoop::Current().PostTask([doomed] {});
  }
  if (auto* c = Container()) {
    CPDWbScrollView* page = c->getWbView();
    // The page returns to the container within this call, before the posted task can free the
    // window that was showing it.
    page->SetAutoresizingMask(platform::ui::View::kNotSizable);
    c->AddSubview(page);
    c->LayoutView();
    if (platform::ui::Window* w = c->window()) w->MakeFirstResponder(c->getWbCanvasView());
  }
  return 0;
}

int CPDUIMgr::GetViewMode(MACPDViewMode* mode) const {
  // Full screen wins over the thumbnail flag, which may still be set underneath it.
  if (mode) *mode = m_bFullScreen ? kPDViewFullScreen : m_bThumbnail ? kPDViewThumbnail : kPDViewNormal;
  return 0;
}

bool CPDUIMgr::IsKeyWindowInFullScreen() const {
  return m_pFullScreenWindow && m_pFullScreenWindow->window().IsActive();
}

bool CPDUIMgr::isSortVisible() const {
  auto* c = Container();
  // Asks the view rather than m_bThumbnail, since PDHideThumbnailView changes the one without the
  // other.
  return c && !c->getSortView()->IsHidden();
}

int CPDUIMgr::PDViewRefresh() {
  if (m_bFullScreen) {
    if (m_pFullScreenWindow) m_pFullScreenWindow->contentView().SetNeedsDisplay();
  } else if (auto* c = Container()) {
    c->SetNeedsDisplay();
  }
  return 0;
}

int CPDUIMgr::PDSortViewRefresh() {
  if (m_pContainerControl) m_pContainerControl->GetPDWbSortContainerView()->SetNeedsDisplay();
  return 0;
}

CPdCanvasView* CPDUIMgr::GetWbCanvas() const {
  auto* c = Container();
  return c ? c->getWbCanvasView() : nullptr;
}

void CPDUIMgr::GetWbViewRect(Rect* rect) const {
  if (!rect) return;
  auto* c = Container();
  // The result lists top, left, bottom, right, so height comes before width, each less 2: a frame
  // 800 wide and 600 high gives {0, 0, 598, 798}.
  const GRect frame = c ? c->getWbView()->frame() : GRect();
  *rect = ::Rect{0, 0, To16(frame.height() - 2), To16(frame.width() - 2)};
}

void CPDUIMgr::GetWbSortViewRect(Rect* rect) const {
  if (!rect) return;
  auto* c = Container();
  const platform::gfx::Size content = c ? c->getSortView()->content_size() : platform::gfx::Size{0, 0};
  *rect = ::Rect{0, 0, To16(content.height), To16(content.width)};
}

void CPDUIMgr::GetWbViewOrigin(Point* origin) const {
  if (!origin) return;
  auto* c = Container();
  // Point takes the vertical value first: a page scrolled to x 40, y 300 gives {300, 40}.
  const GRect visible = c ? c->getWbView()->DocumentVisibleRect() : GRect();
  *origin = ::Point{To16(visible.y()), To16(visible.x())};
}

void CPDUIMgr::SetWbCanvasFrame(const Rect* rect) {
  auto* c = Container();
  if (!rect || !c) return;
  c->getWbCanvasView()->SetFrame(GRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
  c->SetNeedsDisplay();
}

void CPDUIMgr::SetWbSortCanvasFrame(const tagMacPDRect* rect) {
  auto* c = Container();
  if (!rect || !c) return;
  // The casts come before the subtraction, so the width and height are computed in double rather
  // than in the fields' own type.
  c->getSortCanvasView()->SetFrame(
      GRect(rect->left, rect->top, double(rect->right) - rect->left, double(rect->bottom) - rect->top));
  c->getSortView()->ReflectScrolledClipView();
  c->SetNeedsDisplay();
}

void CPDUIMgr::GetWbCanvasFrameSize(tagSIZE* size) const {
  if (!size) return;
  auto* canvas = GetWbCanvas();
  const GRect frame = canvas ? canvas->frame() : GRect();
  *size = tagSIZE{static_cast<int32_t>(frame.width()), static_cast<int32_t>(frame.height())};
}

void CPDUIMgr::WbViewScrollPointTo(const Point* point) {
  auto* c = Container();
  if (!point || !c) return;
  c->getWbView()->ScrollToPoint(platform::gfx::Point{double(point->h), double(point->v)});
  c->SetNeedsDisplay();
  c->getWbCanvasView()->SetNeedsDisplay();
}

void CPDUIMgr::SortViewScrollPointTo(const tagMacPDPoint* point) {
  auto* c = Container();
  if (!point || !c) return;
  c->getSortView()->ScrollToPoint(platform::gfx::Point{double(point->h), double(point->v)});
  c->SetNeedsDisplay();
}

// A focus lock makes the locked view's context the current drawing target
// until the unlock.
bool CPDUIMgr::WbViewLockFocus() {
  auto* canvas = GetWbCanvas();
  // Does not nest: a second call while locked answers false and saves nothing. Unlock only after a
  // true answer, since an unlock after a false one would end the lock already held.
  if (!canvas || canvas->isFocusLocked() || !canvas->lockFocusIfCanDraw()) return false;
  // A null target is saved too, so that the outermost unlock brings null back.
  m_savedTargets.push_back(m_pCurrentTarget);
  m_pCurrentTarget = canvas->FocusContext();
  return true;
}

void CPDUIMgr::WbViewUnLockFocus() {
  auto* canvas = GetWbCanvas();
  if (!canvas || !canvas->isFocusLocked()) return;
  canvas->FlushFocus();
  // Must come before unlockFocus, as it needs the context of the lock still held to compare with
  // the current target.
  RestoreTarget(canvas->FocusContext());
  canvas->unlockFocus();
}

bool CPDUIMgr::WbSortViewLockFocus() {
  auto* c = Container();
  // A non-null m_pSortFocusLock is itself the mark that the lock is held; a failed attempt leaves
  // it null with nothing saved.
  if (!c || m_pSortFocusLock) return false;
  m_pSortFocusLock = platform::ui::FocusLock::LockFocusIfCanDraw(*c->getSortCanvasView());
  if (!m_pSortFocusLock) return false;
  m_savedTargets.push_back(m_pCurrentTarget);
  m_pCurrentTarget = &m_pSortFocusLock->context();
  return true;
}

void CPDUIMgr::WbSortViewUnLockFocus() {
  if (!m_pSortFocusLock) return;
  // The lock owns the context whose address is compared here, so it is reset only afterwards.
  RestoreTarget(&m_pSortFocusLock->context());
  m_pSortFocusLock.reset();
}

// Back to the target saved when `locked` became current (when it still is).
void CPDUIMgr::RestoreTarget(platform::gfx::Context* locked) {
  // Does nothing when a later lock has taken over the target. With the page locked first and the
  // sort view second, unlocking the sort view brings back the page's context, and unlocking the
  // page then brings back the target from before both.
  if (m_pCurrentTarget != locked || m_savedTargets.empty()) return;
  m_pCurrentTarget = m_savedTargets.back();
  m_savedTargets.pop_back();
}

void CPDUIMgr::DrawLaserPointer(int x, int y) {
  if (auto* canvas = GetWbCanvas()) canvas->DrawLaserPointer(x, y);
}

platform::gfx::Image CPDUIMgr::GetWbCanvasViewImage() {
  auto* c = Container();
  return c ? platform::ui::SnapshotView(*c->getWbView()) : platform::gfx::Image();
}

platform::gfx::Context* CPDUIMgr::WbCacheImgLock(const GraphicContext* gc) {
  if (!gc) return nullptr;
  const PDFloatRect r = gc->GetRect();
  platform::gfx::BitmapContext* bitmap = m_pCacheImageRep.Lock(GRect(r.x, r.y, r.width, r.height), gc->GetCurrentGC());
  // Nothing has been saved at this point, so a null answer must not be followed by
  // WbCacheImgUnLock.
  if (!bitmap) return nullptr;
  m_savedTargets.push_back(m_pCurrentTarget);
  m_pCurrentTarget = bitmap;
  return bitmap;
}

platform::gfx::RetainedImage CPDUIMgr::WbCacheImgUnLock(const GraphicContext*) {
  // Pops the newest saved target without checking whose it is, unlike RestoreTarget, so this must
  // pair with the latest successful WbCacheImgLock.
  if (m_savedTargets.empty()) return {};
  platform::gfx::RetainedImage image = m_pCacheImageRep.Unlock();
  m_pCurrentTarget = m_savedTargets.back();
  m_savedTargets.pop_back();
  return image;
}

void CPDUIMgr::ReportLaserOff() {
  // The point (-1, -1), sent as both points, marks the laser as gone.
  platform::gfx::Point off{-1.0, -1.0};
  CPDBundle::GetInstance()->OnAnnoControlNotify(2, &off, &off, nullptr);
}

int CPDUIMgr::PDSetCurrentTool(MACPDToolType tool) {
  // Checked before the tool changes, because GetCurrentToolType reads the annotation manager.
  // Choosing tool 2 again reports nothing.
  if (GetCurrentToolType() == 2 && tool != 2) ReportLaserOff();
  ResetTextTool();
  // Starts as true, so the tool is allowed unless the query writes false. Tools 15, 16 and -1 go
  // through even then.
  bool granted = true;
  CPDBundle::GetInstance()->PDGetMenuCapbility(35, &granted);
  if (granted || tool == 15 || tool == 16 || tool == -1) {
    // The present colour index is read back and passed in again, so changing the tool keeps the
    // colour.
    m_annotationManage.InitToolManage(GetWbCanvas(), m_szOwnerText, 100, tool, m_annotationManage.GetColorIndex());
    m_annotationManage.OnSetCurrentTool(tool);
  }
  return 0;
}

int CPDUIMgr::PDSelectColorSet(int index) {
  m_annotationManage.OnSetAnnotationColor(index);
  return 0;
}

int CPDUIMgr::PDSetAnnotOn(MACPDAnnotOn mode) {
  m_annotationManage.OnSetAnnotOn(mode);
  return 0;
}

int CPDUIMgr::ResetTextTool() {
  m_annotationManage.ResetTextTool();
  return 0;
}

int CPDUIMgr::ResetCurrentTool() {
  // Asked before the reset, after which the current tool may no longer be 2.
  if (GetCurrentToolType() == 2) ReportLaserOff();
  m_annotationManage.ResetCurrentTool();
  return 0;
}

int CPDUIMgr::RestoreCurrentTool() {
  m_annotationManage.RestoreCurrentTool();
  return 0;
}

int CPDUIMgr::OnPresenterChange(bool isPresenter) {
  // Acts only when the presenter role is lost while the laser is in use; other tools stay
  // selected.
  if (!isPresenter && GetCurrentToolType() == 2) {
    m_annotationManage.ResetCurrentTool();
    ReportLaserOff();
  }
  return 0;
}

int CPDUIMgr::NotifyZoomChange() {
  m_annotationManage.NotifyZoomChange();
  return 0;
}

int CPDUIMgr::OnWbViewMouseDown(int x, int y, unsigned modifierFlags) {
  // Stored ahead of the message because OnMessage is given no modifiers. Its first argument is the
  // event: 0 down, 1 up, 2 dragged, 3 moved, 4 double click, 5 refresh.
  m_annotationManage.SetModifierFlags(modifierFlags);
  return m_annotationManage.OnMessage(0, x, y, 0);
}
int CPDUIMgr::OnWbViewMouseUp(int x, int y) { return m_annotationManage.OnMessage(1, x, y, 0); }
int CPDUIMgr::OnWbViewMouseDragged(int x, int y) { return m_annotationManage.OnMessage(2, x, y, 0); }
int CPDUIMgr::OnWbViewMouseMoved(int x, int y) {
  // Moves reach the tool only while it asked for them (the laser pointer).
  if (!m_annotationManage.AcceptsMouseMovedEvents()) return 0;
  return m_annotationManage.OnMessage(3, x, y, 0);
}
int CPDUIMgr::OnWbViewDblClick(int x, int y, unsigned modifierFlags) {
  m_annotationManage.SetModifierFlags(modifierFlags);
  return m_annotationManage.OnMessage(4, x, y, 0);
}
int CPDUIMgr::OnWbViewRefresh() { return m_annotationManage.OnMessage(5, 0, 0, 0); }

int CPDUIMgr::PDSelectFont(void*) {
  platform::gfx::Font font;
  font.family = "Times New Roman";
  font.size = 20;
  // Set before Run, which returns once the dialog is over, so code running meanwhile sees the
  // session. Afterwards only this flag is cleared; the kind stays 3 and means something only while
  // the flag is true.
  m_bModalRunning = true;
  m_nModalSessionType = 3;
  if (std::optional<platform::gfx::Font> chosen = platform::ui::FontChooser::Run(font, "Fonts")) font = *chosen;
  m_annotationManage.OnChangedFont(&font);
  m_bModalRunning = false;
  return 0;
}

void CPDUIMgr::setCursor(int id) {
  auto* canvas = GetWbCanvas();
  if (!canvas) return;
  // The hot spot (3, 3) is the tip that FingerCursor draws. Any other id removes the custom
  // cursor.
  if (id == 15511)
    canvas->setCursor("drawcursor_finger.png", platform::gfx::Point{3, 3});
  else
    canvas->clearCursor();
}

void CPDUIMgr::showTip(const char* utf8) {
  auto* canvas = GetWbCanvas();
  // Null text is ignored and does not hide a tip already showing; that takes hideTip.
  if (canvas && utf8) canvas->showTip(utf8);
}

void CPDUIMgr::hideTip() {
  if (auto* canvas = GetWbCanvas()) canvas->hideTip();
}

int CPDUIMgr::handlePDFFinish() { return notifyPDFFinishHandler(); }

int CPDUIMgr::notifyPDFFinishHandler() {
  // Returns before the viewer has been told. The module is looked up when the task runs, not when
  // it is posted, so one that has gone by then is skipped.
  platform::RunLoop::Main().PostTask([] {
    if (CPDMod* mod = CPDBundle::GetInstance()->GetPDMod()) mod->OnPDFPrintFinished();
  });
  return 0;
}

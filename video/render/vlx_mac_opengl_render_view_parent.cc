/*
 * Receives pictures, overlays and settings from a renderer and passes them to a drawing view,
 * either a windowed one it owns or the process-wide full-screen one. The view itself draws in the
 * main thread's pass: while the countdown m_isInResizing is above zero it paints background and
 * picture opaquely, and afterwards it clears its area so that the drawing view's surface shows.
 * Deliveries, swaps of the drawing view and drawing meet under the recursive m_lock. Window,
 * ancestor and loading notifications, plus a repeating timer, move the view between the two kinds
 * of drawing. The drawing view is made only once the view enters a window.
 */
#include "video/render/vlx_mac_opengl_render_view_parent.h"

#include <chrono>
#include <cmath>
#include <new>

#include "platform/gfx/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/video/picture_converter.h"
#include "video/common/vlx_trace.h"
#include "video/render/vlx_aspect_fit.h"
#include "video/render/vlx_render_exports.h"
#include "video/render/vlx_render_notifications.h"

using platform::gfx::Color;
using platform::gfx::Rect;
using platform::gfx::Size;

namespace {

// How long the opaque drawing lasts after an ordinary transition. RaiseCountdown uses it as a
// floor, so longer counts below are not shortened by it.
constexpr int kTransitionPasses = 5;
// Large enough that the count is not expected to run out while the user drags; LiveResizeDidEnd
// replaces it with the short count.
constexpr int kLiveResizePasses = 200000;
constexpr int kMiniaturizePasses = 200;
constexpr int kSpacesPasses = 50;
constexpr int kFullScreenAnimationPasses = 2000;
// Outside full screen the main thread redraws every this many pictures.
constexpr int64_t kRedrawEveryPictures = 20;
// A nested video re-shows its drawing view during its first pictures.
constexpr int64_t kReshowPictures = 200;
constexpr double kTimerSeconds = 0.03;
// Ticks between the full-screen frame checks after a reconfiguration.
constexpr int64_t kDisplayCheckTicks = 30;

// Compares addresses only and never reads through view, so it can be asked about a pointer whose
// object may already be gone. A null root gives false.
bool InTree(const platform::ui::View* root, const void* view) {
  if (root == nullptr) return false;
  if (root == view) return true;
  for (const platform::ui::View* sub : root->subviews())
    if (InTree(sub, view)) return true;
  return false;
}

// A change of the screens reaches the render views as a display
// reconfiguration, from the first parent view on.
void HearScreenChanges() {
  // The function-local static runs the registration once per process, however many parent views
  // are constructed.
  static const bool registered = [] {
    platform::ui::Screen::AddChangeObserver(
        [](uint32_t changes) { VlxDisplayReconfigurationCallBack(0, changes, nullptr); });
    return true;
  }();
  (void)registered;
}

// An empty holder means that no full-screen view has been made yet. setGLRendWithWindow and
// OnTimer test it for that, without creating anything.
std::unique_ptr<VlxMacPureOpenGLRenderView>& FullScreenViewHolder() {
  static auto* holder = new std::unique_ptr<VlxMacPureOpenGLRenderView>();  // kept for the process
  return *holder;
}

}  // namespace

// Creates the window on the first call, so a caller that only wants to know whether there is one
// must look at FullScreenViewHolder first, as OnTimer does.
PureOpenGLViewMagicWindow* VlxFullScreenWindow() {
  static PureOpenGLViewMagicWindow* window = nullptr;  // made once, kept for the process
  if (window == nullptr) {
    window = new PureOpenGLViewMagicWindow(Rect());
    window->window().SetBackgroundColor(Color::FromRgba8(0, 0, 255));
  }
  return window;
}

// The controller is a local that hands its view over and then goes away; from then on the holder
// owns the view, and callers get a plain pointer they must not delete.
VlxMacPureOpenGLRenderView* VlxFullScreenView() {
  std::unique_ptr<VlxMacPureOpenGLRenderView>& view = FullScreenViewHolder();
  if (!view) {
    PureOpenGLViewController controller;
    view = controller.TakeShadowView();
    view->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  }
  return view.get();
}

// m_alive is a shared cell holding this view's address. Tasks posted by refresh keep only a weak
// reference to it, so they do not prolong the view's life.
VlxMacOpenGLRenderViewParent::VlxMacOpenGLRenderViewParent(const Rect& frame)
    : View(frame), m_alive(std::make_shared<VlxMacOpenGLRenderViewParent*>(this)) {
  HearScreenChanges();
  Observe();
  startTimer(kTimerSeconds);
}

// Observers and timer go first because their callbacks capture this. Emptying the alive cell then
// turns redraws still queued into no-ops. The windowed view is cleaned up and taken out of the
// tree before it is freed; the shared full-screen window is merely hidden.
VlxMacOpenGLRenderViewParent::~VlxMacOpenGLRenderViewParent() {
  m_observers.clear();
  stopTimer();
  *m_alive = nullptr;
  if (m_windowedView) {
    m_windowedView->cleanUp();
    (void)m_windowedView->RemoveFromSuperview();
    m_windowedView.reset();
  }
  if (m_delegateWindow4FullScreen) m_delegateWindow4FullScreen->window().Hide();
}

std::unique_ptr<platform::ui::View> VlxMacOpenGLRenderViewParent::Make(VlxMacRenderType type,
                                                                       const Rect& frame) {
  if (type != VlxMacRenderTypeOpenGL) return nullptr;
  return std::make_unique<VlxMacOpenGLRenderViewParent>(frame);
}

// Each subscription is stored in m_observers, so clearing that list, as cleanUp and the destructor
// do, ends them together. The callbacks capture this and must not outlive the view.
void VlxMacOpenGLRenderViewParent::Observe() {
  platform::NotificationCenter& center = platform::NotificationCenter::Default();
  auto on = [&](const char* name, std::function<void(const platform::Notification&)> fn) {
    m_observers.emplace_back(center, name, std::move(fn));
  };
  on(AVOpenGLViewEnterCrashSectionNotification, [this](auto&) { OnSVSEnterCriticalSection(); });
  on(AVOpenGLViewLeaveCrashSectionNoticiation, [this](auto&) { OnSVSLeaveCriticalSection(); });
  // Our windows have no collection behaviour, so a reopen never orders the
  // window front.
  on(SVCapplicationShouldHandleReopenNotification, [](auto&) {});
  on(TndOpenGLSuperviewWillBeRemoved, [this](auto& n) { onAncestorViewWillBeRemoved(n.object); });
  on(TndOpenGLSuperviewHideStateWillChangeHide,
     [this](auto& n) { onAncestorViewWillBeHided(n.object); });
  on(TndOpenGLSuperviewHideStateWillChangeShow,
     [this](auto& n) { onAncestorViewWillBeShowed(n.object); });
  on(TndOpenGLNeedsRecoverBackground,
     [this](auto& n) { onNeedsRecoverOpengGLViewBackground(n.object); });
  // Just the address is noted here; OnTimer does the re-ordering on its next tick, after checking
  // that the view is still in the tree.
  on(kVlxResetOrderPinPText, [this](auto& n) {
    m_ReorderView = static_cast<const platform::ui::View*>(n.object);
  });
  on(TndDisplayReconfigurationNotification, [this](auto&) { OnDisplayReconfiguraton(); });
  // Wraps a member function so that it runs only for this view's window. The window is looked up
  // when the notification arrives, so the subscriptions stay right after the view moves to another
  // window.
  auto own = [this](void (VlxMacOpenGLRenderViewParent::*fn)()) {
    return [this, fn](const platform::Notification& n) {
      if (IsOwnWindow(n.object)) (this->*fn)();
    };
  };
  using P = VlxMacOpenGLRenderViewParent;
  // Losing or gaining key status, a finished resize and a finished move share one handler: each of
  // them ends a window move and lets a postponed drawing view be made.
  on(platform::ui::kWindowDidResignKeyNotification, own(&P::OnWindowResignKey));
  on(platform::ui::kWindowDidBecomeKeyNotification, own(&P::OnWindowResignKey));
  on(platform::ui::kWindowWillMiniaturizeNotification, own(&P::OnWindowWillMiniaturized));
  on(platform::ui::kWindowDidDeminiaturizeNotification, own(&P::OnWindowDidDeMiniaturized));
  on(platform::ui::kWindowDidResizeNotification, own(&P::OnWindowResignKey));
  on(platform::ui::kWindowDidMoveNotification, own(&P::OnWindowResignKey));
  on(platform::ui::kWindowWillMoveNotification, own(&P::OnWindowWillMove));
}

// Runs on the delivering thread and holds m_lock throughout, so the drawing view cannot be swapped
// out halfway. A refused picture returns -1 before any field changes, which leaves the previous
// one in place.
int VlxMacOpenGLRenderViewParent::renderFrame_Length_Width_Height_ColorSpace(char* pixels,
                                                                             size_t length,
                                                                             int width, int height,
                                                                             int colorSpace) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  VlxDrawingView* drawing = m_delegateDrawingView;
  if (drawing) {
    // The drawing view checks the picture against its length; one it
    // refuses is not taken here either.
    if (drawing->renderFrame_Length_Width_Height_ColorSpace(pixels, length, width, height,
                                                            colorSpace) != 0)
      return -1;
  } else {
    // With no drawing view to judge the picture, the same kind of length check is made here.
    // Anything but YUY2 counts as 24-bit RGB, and a needed length of 0 is a refusal.
    const auto format = colorSpace == VlxRenderColorSpaceYUY2 ? platform::video::PictureFormat::kYuy2
                                                              : platform::video::PictureFormat::kRgb24;
    const size_t needed = platform::video::PictureConverter::NeededLength(format, width, height);
    if (pixels == nullptr || needed == 0 || length < needed) return -1;
  }
  m_width = width;
  m_height = height;
  // The pixels are not copied. The caller has to keep this memory until the next accepted picture
  // or clearFrame, since setShadowWinDelegate may read it later.
  m_imageBuffer = pixels;
  m_imageBufferSize = length;
  m_colorSpace = colorSpace;
  if (drawing) {
    // A hidden drawing view shows nothing, so every picture then asks for an opaque main-thread
    // pass. With a visible one outside full screen, pictures 0, 20, 40 and so on ask for a redraw.
    // In full screen a redraw is asked for only until a full clearing pass has reset
    // m_isNeedsClearBackGround.
    if (m_drawingHidden) {
      RaiseCountdown();
      refresh();
    } else if ((!InFullScreen() && m_tickcount % kRedrawEveryPictures == 0) ||
               (InFullScreen() && m_isNeedsClearBackGround)) {
      refresh();
    }
  } else {
    m_isInResizing = kTransitionPasses;
    refresh();
  }
  // Counts accepted pictures only; the redraw rhythm above and the re-show limit in
  // reDisplayinMainThread both depend on it.
  ++m_tickcount;
  return 0;
}

// Drops the pointer to the caller's pixels under the lock, so later passes paint just the
// background. The countdown makes those passes opaque.
int VlxMacOpenGLRenderViewParent::clearFrame() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) m_delegateDrawingView->clearFrame();
  m_width = 0;
  m_height = 0;
  m_imageBuffer = nullptr;
  m_imageBufferSize = 0;
  m_isInResizing = kTransitionPasses;
  if (!InFullScreen()) refresh();
  return 0;
}

Rect VlxMacOpenGLRenderViewParent::translateRenderRect(VlxRenderRect) { return Rect(); }

// Overlays live in the drawing view alone. With none present the call still returns 0 and nothing
// is remembered here; the other overlay calls behave alike.
int VlxMacOpenGLRenderViewParent::addPicture_withID_withRect(const platform::gfx::Image* picture,
                                                             unsigned id, VlxRenderRect rect) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) m_delegateDrawingView->addPicture_withID_withRect(picture, id, rect);
  return 0;
}

int VlxMacOpenGLRenderViewParent::removePictureWithID(unsigned id) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) m_delegateDrawingView->removePictureWithID(id);
  return 0;
}

int VlxMacOpenGLRenderViewParent::addText_withAttributes_withID_withRect(
    const std::string* text, const platform::ui::TextAttributes* attributes, unsigned id,
    VlxRenderRect rect) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView)
    m_delegateDrawingView->addText_withAttributes_withID_withRect(text, attributes, id, rect);
  return 0;
}

int VlxMacOpenGLRenderViewParent::removeTextWithID(unsigned id) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) m_delegateDrawingView->removeTextWithID(id);
  return 0;
}

// The drawing view gets the call even for null, but the colour remembered here changes only for a
// real one. That copy serves the opaque drawing and drawing views attached later.
int VlxMacOpenGLRenderViewParent::setRenderBackgroundColor(const Color* color) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) m_delegateDrawingView->setRenderBackgroundColor(color);
  if (color == nullptr) return -1;  // every colour here is RGB
  m_backColor = *color;
  return 0;
}

int VlxMacOpenGLRenderViewParent::setAspectRadioMode(int mode) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) m_delegateDrawingView->setAspectRadioMode(mode);
  // Kept for the opaque drawing's fit and for drawing views that are attached later.
  m_arMode = mode;
  return 0;
}

int VlxMacOpenGLRenderViewParent::lockRender() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) m_delegateDrawingView->lockRender();
  return 0;
}

int VlxMacOpenGLRenderViewParent::unlockRender() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) m_delegateDrawingView->unlockRender();
  return 0;
}

int VlxMacOpenGLRenderViewParent::reRender() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) m_delegateDrawingView->reRender();
  return 0;
}

// Silences notifications, tracking and the timer first, so that nothing starts new work on the
// drawing view while it is being detached.
void VlxMacOpenGLRenderViewParent::cleanUp() {
  m_observers.clear();
  RemoveTrackingArea(m_MouseTrackArea);
  m_MouseTrackArea = 0;
  m_ReorderView = nullptr;
  stopTimer();
  recoverBackGroundWithNormalDraw();
  VlxDrawingView* drawing;
  // Keeps a windowed view alive until the function ends, because the plain pointer beside it is
  // still used after the members are emptied. It stays null when the drawing view is the
  // full-screen one.
  std::unique_ptr<VlxMacOpenGLRenderView> owned;
  {
    // A delivery in progress finishes with the view first.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    drawing = m_delegateDrawingView;
    m_delegateDrawingView = nullptr;
    owned = std::move(m_windowedView);
  }
  // From here on a delivery finds no drawing view, so the clean-up can run without holding m_lock.
  if (drawing) {
    drawing->cleanUp();
    drawing->setHidden(true);
    (void)drawing->view().RemoveFromSuperview();  // the full-screen view is kept elsewhere
  }
  if (m_delegateWindow4FullScreen) LeaveFullScreenWindow();
}

// Needs m_delegateWindow4FullScreen to be set; both callers test it. The window is unhooked from
// its parent before hiding and is not destroyed, since it is shared by the process.
void VlxMacOpenGLRenderViewParent::LeaveFullScreenWindow() {
  platform::ui::Window& full = m_delegateWindow4FullScreen->window();
  if (platform::ui::Window* up = full.parent_window()) up->RemoveChildWindow(&full);
  full.Hide();
  m_delegateWindow4FullScreen = nullptr;
}

// May be called from any thread and does not wait. The posted task checks twice: the weak
// reference fails once the view is destroyed, and the cell is null once its destructor has begun.
void VlxMacOpenGLRenderViewParent::refresh() {
  std::weak_ptr<VlxMacOpenGLRenderViewParent*> weak = m_alive;
  platform::RunLoop::Main().PostTask([weak] {
    if (auto alive = weak.lock(); alive && *alive) (*alive)->reDisplayinMainThread();
  });
}

void VlxMacOpenGLRenderViewParent::reDisplayinMainThread() {
  ++m_redisplays;
  SetNeedsDisplay();
  // The rest concerns only a video nested in another one; for other views the redraw request is
  // all.
  if (!m_NeedReshowWhileResized) return;
  VlxDrawingView* drawing = m_delegateDrawingView;
  if (drawing == nullptr) return;
  if (m_tickcount < kReshowPictures && !drawing->view().IsHidden()) {
    SetDrawingHidden(true);
    SetDrawingHidden(false);
  }
  // Repairs a drawing view left hidden although this view is shown and no movie is loading.
  // IsHidden() is false here, so the call below shows it.
  if (!g_SVS_QTMovieIsInializing && !IsHidden() && drawing->view().IsHidden()) {
    VLX_WARNING_TRACE("[VlxMacOpenGLRenderViewParent reDisplayinMainThread] opengl is hidden but it "
                      "should not be hidden, and it can be recovered, self = "
                      << static_cast<const void*>(this));
    SetDrawingHidden(IsHidden());
  }
}

// Makes the windowed drawing view once; later calls return at once. Settings are handed over
// before the stored picture, so its first drawing already has the right aspect mode and colour.
// The member pointer is set last, all under m_lock, so a delivery sees either no drawing view or a
// prepared one.
void VlxMacOpenGLRenderViewParent::setShadowWinDelegate() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_delegateDrawingView) return;
  auto drawing = std::make_unique<VlxMacOpenGLRenderView>(bounds());
  drawing->SetAutoresizingMask(kFillSuperview);
  if (g_SVS_QTMovieIsInializing) drawing->setHidden(true);
  // Placed below the other subviews so that those remain on top of the video.
  AddSubviewBelowOthers(drawing.get());
  drawing->setAspectRadioMode(m_arMode);
  // A colour given before the drawing view existed is not lost.
  if (m_backColor) drawing->setRenderBackgroundColor(&*m_backColor);
  m_drawingHidden = drawing->IsHidden();
  // A picture handed over before the view came into a window (the caller
  // keeps it until the next) is what the new drawing view shows first.
  if (m_imageBuffer != nullptr && m_imageBufferSize != 0 && m_width > 0 && m_height > 0)
    drawing->renderFrame_Length_Width_Height_ColorSpace(const_cast<char*>(m_imageBuffer), m_imageBufferSize, m_width,
                                                        m_height, m_colorSpace);
  // The plain pointer is the one used for calls, while m_windowedView carries the ownership. In
  // full screen the former points at the shared view and the latter is empty.
  m_delegateDrawingView = drawing.get();
  m_windowedView = std::move(drawing);
}

void VlxMacOpenGLRenderViewParent::SetDrawingHidden(bool hidden) {
  if (!m_delegateDrawingView) return;
  m_delegateDrawingView->setHidden(hidden);
  // Read back rather than copied from the argument, because the drawing view may stay hidden when
  // asked to show: during a movie load, false can still end as hidden. renderFrame uses this flag
  // on the delivering thread instead of asking the view.
  m_drawingHidden = m_delegateDrawingView->view().IsHidden();
}

// The countdown is raised before the early return, so a view that is hidden or being resized still
// paints opaquely at its next passes. Otherwise the window is drawn at once, not at its next
// regular pass.
void VlxMacOpenGLRenderViewParent::recoverBackGroundWithNormalDraw() {
  RaiseCountdown();
  if (InLiveResize() || IsHiddenOrHasHiddenAncestor()) return;
  SetNeedsDisplay();
  if (platform::ui::Window* w = window()) w->DisplayIfNeeded();
}

// Hides the drawing view first, which by itself makes Draw choose the opaque branch. Unlike
// recoverBackGroundWithNormalDraw it also goes on during a live resize, which is when
// LiveResizeWillStart needs it.
void VlxMacOpenGLRenderViewParent::switchOpenGLDrawToNormalDraw() {
  if (m_delegateDrawingView) SetDrawingHidden(true);
  RaiseCountdown();
  SetNeedsDisplay();
  if (platform::ui::Window* w = window()) w->DisplayIfNeeded();
}

// The drawing view follows this view's own hidden state, so a hidden parent does not reveal it.
// The countdown is left alone: remaining passes are still opaque.
void VlxMacOpenGLRenderViewParent::switchNormalDrawToOpenGLDraw() {
  if (m_delegateDrawingView) SetDrawingHidden(IsHidden());
  reOrderPinPView();
}

// Code 5 asks the views below this one to re-show their drawing views; this view is excepted so
// that it does not toggle its own.
void VlxMacOpenGLRenderViewParent::reOrderPinPView() {
  SendIncomingUIEventToOpenGlView(this, 5, this);
}

// Code 5 re-shows the drawing view, 4 returns to the surface and 3 goes to the opaque drawing.
// Other codes are ignored.
void VlxMacOpenGLRenderViewParent::VlxMacOpenGLRenderViewonAncestorUIEvent(int code) {
  switch (code) {
    case 5:
      if (IsHidden()) return;
      // Having heard code 5 marks the view as nested, which also switches on the extra work in
      // reDisplayinMainThread.
      m_NeedReshowWhileResized = true;
      if (m_delegateDrawingView) {
        SetDrawingHidden(true);
        SetDrawingHidden(false);
      }
      return;
    case 4:
      switchNormalDrawToOpenGLDraw();
      return;
    case 3:
      switchOpenGLDrawToNormalDraw();
      return;
    default:
      return;
  }
}

void VlxMacOpenGLRenderViewParent::onFullScreenResizeAnimationStart() {
  m_isInResizing = kFullScreenAnimationPasses;
}

void VlxMacOpenGLRenderViewParent::onFullScreenResizeAnimationEnd() {
  // Ends the long animation count outright, so the next pass of this view can already clear its
  // area for the surface.
  m_isInResizing = 0;
  if (m_delegateDrawingView) m_delegateDrawingView->view().SetNeedsDisplay();
}

void VlxMacOpenGLRenderViewParent::onSpacesChanged() { m_isInResizing = kSpacesPasses; }

void VlxMacOpenGLRenderViewParent::enterVLXGLRendFullScreen() { setGLRendWithWindow(true); }

// Entering replaces the current drawing view with the shared full-screen one, in a window placed
// as a child below the application's. Leaving only puts that window away.
void VlxMacOpenGLRenderViewParent::setGLRendWithWindow(bool enter) {
  platform::ui::Window* own = window();
  const Rect content = own ? own->content_view().bounds() : Rect();
  // Has to be read before the next line, which creates the view and would make this false every
  // time.
  const bool first = !FullScreenViewHolder();
  VlxMacPureOpenGLRenderView* full_view = VlxFullScreenView();
  PureOpenGLViewMagicWindow* full_window = VlxFullScreenWindow();
  if (first) {
    (void)full_view->RemoveFromSuperview();
    full_view->setAspectRadioMode(m_arMode);
    full_view->SetFrame(content);
    full_window->window().SetSize(content.size);
  }
  if (enter) {
    full_window->window().SetScreenFrame(own ? platform::ui::Screen::MainFrame() : Rect());
    full_window->window().Show();
    // Just below the application's window, which keeps its controls above.
    if (own) {
      full_window->window().SetLevel(own->level());
      own->AddChildWindow(&full_window->window(), platform::ui::Window::ChildOrder::kBelow);
    }
    m_delegateWindow4FullScreen = full_window;
    std::unique_ptr<VlxMacOpenGLRenderView> old;
    VlxDrawingView* previous;
    {
      // Only the swap is done under the lock. Pictures delivered afterwards go to the full-screen
      // view, while the old one is cleaned up below and freed at the end of this block.
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      previous = m_delegateDrawingView;
      old = std::move(m_windowedView);
      m_delegateDrawingView = full_view;
      m_drawingHidden = false;
    }
    // On entering again the previous view may already be the full-screen one, which must not be
    // cleaned up.
    if (previous && previous != full_view) {
      previous->cleanUp();
      (void)previous->view().RemoveFromSuperview();
    }
    // The shared view may carry settings from another use, so mode, colour, size and parent are
    // given to it each time it is entered.
    full_view->setAspectRadioMode(m_arMode);
    if (m_backColor) full_view->setRenderBackgroundColor(&*m_backColor);
    full_view->SetFrame(full_window->window().content_view().bounds());
    full_view->SetAutoresizingMask(kFillSuperview);
    full_view->setparentView4GLView(this);
    SetDrawingHidden(false);
    if (g_SVS_QTMovieIsInializing) SetDrawingHidden(true);
    if (full_view->superview() != &full_window->window().content_view())
      full_window->window().content_view().AddSubview(static_cast<platform::ui::View*>(full_view));
  } else if (m_delegateWindow4FullScreen) {
    LeaveFullScreenWindow();  // the drawing view stays the full-screen one
  }
  refresh();
}

// Does nothing outside full screen or without a window. Otherwise the full-screen window takes the
// frame of this view's window and is drawn at once.
void VlxMacOpenGLRenderViewParent::ScreenResolutionChanged() {
  if (!InFullScreen() || window() == nullptr) return;
  m_delegateWindow4FullScreen->window().SetScreenFrame(window()->screen_frame());
  m_delegateWindow4FullScreen->window().DisplayIfNeeded();
}

// The order matters because recoverBackGroundWithNormalDraw does not draw a hidden view. When
// hiding, the background is therefore repainted before this view goes; when showing, the view
// appears first, is repainted, and then the drawing view returns.
void VlxMacOpenGLRenderViewParent::setHidden(bool hidden) {
  if (hidden) {
    if (m_delegateDrawingView) SetDrawingHidden(true);
    recoverBackGroundWithNormalDraw();
    SetHidden(true);
  } else {
    SetHidden(false);
    recoverBackGroundWithNormalDraw();
    if (m_delegateDrawingView) SetDrawingHidden(false);
  }
  reOrderPinPView();
}

// Does nothing while a timer is active. The timer ticks on the run loop of the calling thread.
void VlxMacOpenGLRenderViewParent::startTimer(double seconds) {
  if (m_NSTimer.IsActive()) return;
  const auto interval = std::chrono::duration_cast<platform::Duration>(
      std::chrono::duration<double>(seconds));
  m_NSTimer = platform::ScopedTimer(platform::RunLoop::Current(), interval, interval,
                                    [this] { OnTimer(); });
}

void VlxMacOpenGLRenderViewParent::stopTimer() { m_NSTimer.Cancel(); }

void VlxMacOpenGLRenderViewParent::OnTimer() {
  if (m_ReorderView) {
    // Only a view still in this view's window: the notification's object
    // may be gone by now.
    const platform::ui::View* reorder = m_ReorderView;
    // Cleared whether or not the view is found, so each request is tried once.
    m_ReorderView = nullptr;
    platform::ui::Window* w = window();
    if (w && InTree(&w->content_view(), reorder)) {
      auto* view = const_cast<platform::ui::View*>(reorder);
      SendIncomingUIEventToOpenGlView(view, 5, view);
    }
  }
  // The value before the decrement decides. Set to 30, it lets 30 ticks pass and the check runs on
  // the 31st, about 0.93 seconds later; it is then set to 30 again, so the check repeats. Away
  // from the main loop the count simply runs on below zero until the next reconfiguration.
  const int64_t old = m_displayReconfiguratonDelayCount--;
  if (old != 0 || &platform::RunLoop::Current() != &platform::RunLoop::Main()) return;
  const Rect screen = window() ? platform::ui::Screen::MainFrame() : Rect();
  // The holder is asked first so that this check does not create a full-screen window.
  PureOpenGLViewMagicWindow* full = FullScreenViewHolder() ? VlxFullScreenWindow() : nullptr;
  const Rect full_screen = full ? full->window().screen_frame() : Rect();
  if (!(screen == full_screen)) {
    if (full) full->window().SetScreenFrame(screen);
    VLX_INFO_TRACE("[VlxMacOpenGLRenderViewParent g_delegateWindow4FullScreen setFrame");
  }
  m_displayReconfiguratonDelayCount = kDisplayCheckTicks;
}

// Every visible pass takes one off the countdown, whichever branch it takes. From 5, passes that
// start at 5, 4, 3, 2 and 1 paint opaquely, and the one starting at 0 clears. A hidden view
// returns early and uses up no pass.
void VlxMacOpenGLRenderViewParent::Draw(platform::gfx::Context& context, const Rect& dirty) {
  if (IsHiddenOrHasHiddenAncestor()) return;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const Rect b = bounds();
  VlxDrawingView* drawing = m_delegateDrawingView;
  if (m_isInResizing > 0 || g_SVS_QTMovieIsInializing || drawing == nullptr ||
      drawing->view().IsHidden()) {
    context.SetFillColor(m_backColor ? *m_backColor : Color::Black());
    context.FillRect(b);
    // Records that opaque pixels cover the surface; in full screen renderFrame keeps asking for
    // redraws while this is set.
    m_isNeedsClearBackGround = true;
    const int w = m_width, h = m_height;
    if (m_imageBuffer != nullptr && m_imageBufferSize != 0 && w > 0 && h > 0) {
      // Rows are padded to four bytes: for w = 5, 24 * 5 + 31 = 151, divided by 32 gives 4, times
      // 4 gives 16 bytes for 15 bytes of colour. This must agree with the layout
      // fetchRGBDataFromContent writes.
      const size_t row_bytes = ((24 * size_t(w) + 31) / 32) * 4;
      bool have = true;
      // The buffer grows but does not shrink for smaller pictures. If memory runs out it is
      // emptied and this pass shows the background alone.
      if (m_contentBuffer.size() < row_bytes * size_t(h)) {
        try {
          m_contentBuffer.assign(row_bytes * size_t(h), 0);
        } catch (const std::bad_alloc&) {
          m_contentBuffer = {};
          have = false;
        }
      }
      if (have && drawing) drawing->fetchRGBDataFromContent(m_contentBuffer.data(), w, h);
      platform::gfx::Image picture(have ? w : 0, have ? h : 0);
      if (have && !picture.empty() && b.size.height > 0.5) {
        std::span<uint8_t> rgba = picture.pixels();
        for (int y = 0; y < h; ++y) {
          const uint8_t* rgb = m_contentBuffer.data() + size_t(y) * row_bytes;
          uint8_t* px = rgba.data() + size_t(y) * picture.stride();
          // Expands three bytes per pixel to four, with full opacity.
          for (int x = 0; x < w; ++x) {
            px[4 * x] = rgb[3 * x];
            px[4 * x + 1] = rgb[3 * x + 1];
            px[4 * x + 2] = rgb[3 * x + 2];
            px[4 * x + 3] = 255;
          }
        }
        // The fit counts y from the bottom; the context from the top.
        Rect fit = VlxAspectFitRect(Rect(0, 0, b.size.width, b.size.height), w, h, m_arMode);
        // In a view 100 high, a fit with y = 10 and height 60 from the bottom becomes 100 - 10 -
        // 60 = 30 from the top.
        fit.origin.y = b.size.height - fit.origin.y - fit.size.height;
        fit.origin.x += b.origin.x;
        fit.origin.y += b.origin.y;
        context.DrawImage(fit, picture);
      }
    }
  } else {
    // Only a pass whose dirty area matches the whole frame, to within 0.1, counts as having
    // cleared the background; a partial one leaves the flag set.
    if (std::fabs(dirty.size.width - frame().size.width) < 0.1 &&
        std::fabs(dirty.size.height - frame().size.height) < 0.1)
      m_isNeedsClearBackGround = false;
    context.Save();
    // Copying writes the transparent colour over what is there. Ordinary blending of a clear
    // colour would leave the opaque pixels standing.
    context.SetBlendMode(platform::gfx::BlendMode::kCopy);
    context.SetFillColor(Color::Clear());
    context.FillRect(b);
    context.Restore();
  }
  --m_isInResizing;
}

std::shared_ptr<platform::ui::Menu> VlxMacOpenGLRenderViewParent::MenuForEvent(
    const platform::ui::MouseEvent& e) {
  return superview() ? superview()->MenuForEvent(e) : nullptr;
}

void VlxMacOpenGLRenderViewParent::FrameChanged(const Rect&) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  RaiseCountdown();
  // The tracking area covers the visible rectangle at the time it was made, so a new frame needs a
  // new one. It is left alone until WindowChanged has installed the first.
  if (window() != nullptr && m_MouseTrackArea != 0) ReplaceTrackingArea();
  // The full-screen view draws at this view's place.
  if (InFullScreen()) VlxFullScreenView()->parentPlacementChanged();
}

void VlxMacOpenGLRenderViewParent::WindowChanged() {
  platform::ui::Window* w = window();
  // Leaving a window needs nothing here; m_preParentWindow is kept, so returning to the same
  // window does not count as a change.
  if (w == nullptr) return;
  // Needed for the cleared area in Draw to be transparent in the window instead of solid.
  w->SetOpaque(false);
  w->SetAlphaValue(0.998);
  RaiseCountdown();
  if (w != m_preParentWindow) {
    // While the window is being moved the drawing view is not made; the request is noted and
    // OnWindowResignKey carries it out.
    if (m_IsShadowWinsParentWindowInMoving)
      m_needsResetShadowDelegate = true;
    else
      setShadowWinDelegate();
    m_preParentWindow = w;
  }
  ReplaceTrackingArea();
  if (!m_NeedReshowWhileResized) {
    for (View* up = superview(); up; up = up->superview())
      if (dynamic_cast<VlxAncestorUIEventTarget*>(up)) {
        m_NeedReshowWhileResized = true;  // a video inside another video
        break;
      }
  }
  // Comes last, so full screen takes over from a drawing view that was already set up above.
  if (auto* host = dynamic_cast<VlxFullScreenVideoHost*>(superview()))
    if (host->getBeFullscreenActiveOpenGLVideoView()) enterVLXGLRendFullScreen();
}

void VlxMacOpenGLRenderViewParent::LiveResizeWillStart() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Set before the switch, whose RaiseCountdown leaves a larger count untouched.
  m_isInResizing = kLiveResizePasses;
  switchOpenGLDrawToNormalDraw();
}

void VlxMacOpenGLRenderViewParent::LiveResizeDidEnd() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_isInResizing = kTransitionPasses;
  switchNormalDrawToOpenGLDraw();
}

void VlxMacOpenGLRenderViewParent::ReplaceTrackingArea() {
  if (m_MouseTrackArea != 0) RemoveTrackingArea(m_MouseTrackArea);
  m_MouseTrackArea = AddTrackingArea(VisibleRect(), platform::ui::TrackingArea::kEnteredAndExited |
                                                        platform::ui::TrackingArea::kMouseMoved);
}

// Raises without ever lowering: 2 becomes 5, 200 stays. If another thread changes the count in
// between, the failed exchange reloads now and the test is made again, so a larger value stored
// meanwhile is not overwritten.
void VlxMacOpenGLRenderViewParent::RaiseCountdown() {
  int now = m_isInResizing;
  while (now < kTransitionPasses && !m_isInResizing.compare_exchange_weak(now, kTransitionPasses)) {
  }
}

// The view itself does not count as its own ancestor, and null matches nothing.
bool VlxMacOpenGLRenderViewParent::IsAncestor(const void* object) const {
  if (object == nullptr) return false;
  for (const View* up = superview(); up; up = up->superview())
    if (up == object) return true;
  return false;
}

// The null test matters for a view outside any window, which would otherwise match a notification
// without an object.
bool VlxMacOpenGLRenderViewParent::IsOwnWindow(const void* object) const {
  return object != nullptr && object == window();
}

void VlxMacOpenGLRenderViewParent::OnWindowResignKey() {
  if (m_needsResetShadowDelegate) {
    setShadowWinDelegate();
    m_needsResetShadowDelegate = false;
  }
  m_IsShadowWinsParentWindowInMoving = false;
}

void VlxMacOpenGLRenderViewParent::OnWindowWillMove() { m_IsShadowWinsParentWindowInMoving = true; }

void VlxMacOpenGLRenderViewParent::OnWindowWillMiniaturized() {
  m_isInResizing = kMiniaturizePasses;
  recoverBackGroundWithNormalDraw();
}

void VlxMacOpenGLRenderViewParent::OnWindowDidDeMiniaturized() {
  // A plain store, because the count left from miniaturizing has to come down and RaiseCountdown
  // would not lower it.
  m_isInResizing = kTransitionPasses;
}

void VlxMacOpenGLRenderViewParent::OnDisplayReconfiguraton() {
  VLX_INFO_TRACE("[VlxMacOpenGLRenderViewParent OnDisplayReconfiguraton");
  m_displayReconfiguratonDelayCount = kDisplayCheckTicks;
}

void VlxMacOpenGLRenderViewParent::OnSVSEnterCriticalSection() {
  VLX_INFO_TRACE("[VlxMacOpenGLRenderViewParent OnSVSEnterCriticalSection] Enter "
                 "SVSCriticalSection, self = "
                 << static_cast<const void*>(this));
  // Set before the switch, so passes and show requests made during it already see the loading
  // state.
  g_SVS_QTMovieIsInializing = true;
  VlxMacOpenGLRenderViewonAncestorUIEvent(3);
}

void VlxMacOpenGLRenderViewParent::OnSVSLeaveCriticalSection() {
  VLX_INFO_TRACE("[VlxMacOpenGLRenderViewParent OnSVSLeaveCriticalSection] Leave "
                 "SVSCriticalSection, self = "
                 << static_cast<const void*>(this));
  // Must be reset first: while it is set the drawing view would refuse to be shown by the event
  // below.
  g_SVS_QTMovieIsInializing = false;
  VlxMacOpenGLRenderViewonAncestorUIEvent(4);
}

void VlxMacOpenGLRenderViewParent::onAncestorViewWillBeRemoved(const void* object) {
  if (!IsAncestor(object) || !m_delegateDrawingView) return;
  // The display-link drawing stops even during a live resize, before the ancestor goes; only the
  // repaint is skipped then.
  m_delegateDrawingView->pauseMultiThreadDrawing(true);
  if (!InLiveResize()) m_delegateDrawingView->recoverBackGroundWithNormalDraw();
}

void VlxMacOpenGLRenderViewParent::onAncestorViewWillBeHided(const void* object) {
  if (!IsAncestor(object) || !m_delegateDrawingView || InLiveResize()) return;
  // Hidden before the repaint, so the background drawn next is not covered by the surface.
  SetDrawingHidden(true);
  m_delegateDrawingView->recoverBackGroundWithNormalDraw();
}

void VlxMacOpenGLRenderViewParent::onAncestorViewWillBeShowed(const void* object) {
  if (!IsAncestor(object) || !m_delegateDrawingView) return;
  // An ancestor being shown does not reveal the drawing view if this view is itself hidden.
  SetDrawingHidden(IsHidden());
}

void VlxMacOpenGLRenderViewParent::onNeedsRecoverOpengGLViewBackground(const void* object) {
  if (!IsAncestor(object) || !m_delegateDrawingView || InLiveResize()) return;
  m_delegateDrawingView->recoverBackGroundWithNormalDraw();
}

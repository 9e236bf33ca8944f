/*
 * Keeps a transparent child window lying over the view and hosts the content there. Joining a
 * window creates and attaches the child, and leaving one detaches and hides it. In between, frame
 * changes, setHidden and the timer all go through createWindowDepend and globalFrameChanged, so
 * attaching and positioning are done in one place each. The child's recorded parent, compared with
 * the view's present window, tells whether it is attached.
 */
#include "moviekit/util/shadow_view.h"

#include "moviekit/util/av_color_view.h"

using platform::gfx::Rect;
using platform::ui::Window;

std::unique_ptr<Window> NSWindowEx::Create(platform::gfx::Size content_size) {
  std::unique_ptr<Window> w = Window::Create(content_size);
  w->SetCanBecomeKey(false);
  return w;
}

ShadowView::~ShadowView() {
  // This call works through the view's present window; Detach then covers a parent the view no
  // longer belongs to. Both run before the child window is destroyed.
  destoryWindowDepend();
  Detach();
}

void ShadowView::createWindow() {
  if (myShadowWindow) return;
  myShadowWindow = NSWindowEx::Create(frame().size);
  Window& w = *myShadowWindow;
  w.SetBorderless(true);
  w.SetHidesOnDeactivate(false);
  w.SetBackgroundColor(platform::gfx::Color::Clear());
  // Only a starting level; createWindowDepend raises it to two above the owner when attaching.
  w.SetLevel(Window::kNormalLevel - 1);
  w.SetAlphaValue(1.0);
  w.SetOpaque(false);
  w.SetHasShadow(false);
  auto content = std::make_unique<AVColorView>(Rect(0, 0, frame().width(), frame().height()));
  content->setColor_endColor(platform::gfx::Color::Clear(), platform::gfx::Color::Clear());
  content->SetAutoresizingMask(View::kFillSuperview);
  // The shadow window's view tree owns the content, so this plain pointer is good only as long as
  // that window lives.
  myContentView = static_cast<AVColorView*>(w.content_view().AddSubview(std::move(content)));
}

void ShadowView::addSubview(View* view) {
  if (view == nullptr) return;
  createWindow();
  // RemoveFromSuperview hands back ownership, and release drops it without deleting, because the
  // view is only borrowed. The earlier view must therefore still exist when it is replaced.
  if (myActiveView != nullptr && myActiveView != view) (void)myActiveView->RemoveFromSuperview().release();
  myContentView->AddSubview(view);
  adjustSubViewOrigin(view);
  myActiveView = view;
}

void ShadowView::adjustSubViewOrigin(View* view) {
  if (view == nullptr) return;
  const Rect visible = VisibleRect();
  // Only the size is compared, so a view of the right size keeps its origin.
  if (view->frame().width() != visible.width() || view->frame().height() != visible.height())
    view->SetFrame(visible);
}

Rect ShadowView::ScreenRect() const {
  const Window* w = window();
  // frame() is in the superview's coordinates, so the superview converts it. A place of (10, 20)
  // in a window at (300, 200) becomes (310, 220) on the screen.
  const Rect in_window = superview() != nullptr ? superview()->ConvertRectToWindow(frame()) : frame();
  const Rect screen = w != nullptr ? w->screen_frame() : Rect();
  return Rect(in_window.x() + screen.x(), in_window.y() + screen.y(), in_window.width(), in_window.height());
}

bool ShadowView::WindowUsable() const {
  const Window* w = window();
  return w != nullptr && w->IsVisible() && !isWindowMinimized();
}

void ShadowView::createWindowDepend() {
  Window* w = window();
  if (!myShadowWindow || w == nullptr) return;
  // Detached first, so that the child is never added twice. It is placed and drawn before it joins
  // the window.
  destoryWindowDepend();
  myShadowWindow->SetScreenFrame(ScreenRect());
  myShadowWindow->DisplayIfNeeded();
  myShadowWindow->SetLevel(w->level() + 2);
  w->AddChildWindow(myShadowWindow.get());
  // This shows the view's own window; setHidden and onTimer show the shadow window themselves
  // afterwards.
  if (!IsHidden() && w->IsVisible()) w->Show();
}

void ShadowView::destoryWindowDepend() {
  if (!myShadowWindow) return;
  if (Window* w = window()) w->RemoveChildWindow(myShadowWindow.get());
}

void ShadowView::Detach() {
  // Uses the recorded parent, so it works whatever window() returns at the moment.
  if (myShadowWindow && myShadowWindow->parent_window() != nullptr)
    myShadowWindow->parent_window()->RemoveChildWindow(myShadowWindow.get());
}

void ShadowView::OrderOut() {
  if (myShadowWindow) myShadowWindow->Hide();
}

void ShadowView::globalFrameChanged() {
  if (window() == nullptr || !myShadowWindow) return;
  const Rect r = ScreenRect();
  const bool differs = !(r == myShadowWindow->screen_frame());
  bool hid = false;
  if (differs && myContentView != nullptr && !myContentView->IsHidden()) {
    myContentView->SetHidden(true);
    // Remembers that the content was hidden here, so content already hidden by someone else is not
    // shown at the end.
    hid = true;
  }
  if (myContentView != nullptr && !myContentView->subviews().empty())
    adjustSubViewOrigin(myContentView->subviews().front());
  if (differs) {
    myShadowWindow->SetScreenFrame(r);
    myShadowWindow->DisplayIfNeeded();
    ++myMoves;
  }
  if (hid) myContentView->SetHidden(false);
}

void ShadowView::FrameChanged(const Rect&) { globalFrameChanged(); }

void ShadowView::setNeedsDisplay(bool flag) {
  if (myShadowWindow) myShadowWindow->DisplayIfNeeded();
  // In QVX mode only the shadow window is refreshed, and this view's own redraw is left out.
  if (!mybQVXMode && flag) SetNeedsDisplay();
}

// The content is drawn in the shadow window; the views under this one (the
// movie picture) show through in its own window.
void ShadowView::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  (void)ctx, (void)dirty;
  if (myShadowWindow) myShadowWindow->DisplayIfNeeded();
}

void ShadowView::setHidden(bool hidden) {
  if (hidden == IsHidden()) return;
  const bool usable_before = !mybQVXMode || WindowUsable();
  // Must come before attaching, since createWindowDepend reads IsHidden().
  SetHidden(hidden);
  const bool usable = WindowUsable() && (!mybQVXMode || usable_before);
  if (!hidden && usable) {
    createWindowDepend();
    globalFrameChanged();
    if (myShadowWindow) myShadowWindow->Show();
  } else {
    destoryWindowDepend();
    OrderOut();
  }
}

void ShadowView::WindowWillChange(Window*) {
  Detach();
  OrderOut();
}

void ShadowView::WindowChanged() {
  // Nothing is left to do without a window: WindowWillChange has already detached and hidden the
  // child.
  if (window() == nullptr) return;
  createWindow();
  const bool shown = !IsHidden() && (!mybQVXMode || WindowUsable());
  if (shown) createWindowDepend();
}

bool ShadowView::isWindowMinimized() const {
  const Window* w = window();
  return w != nullptr && w->IsMiniaturized();
}

bool ShadowView::isHiddenOrHasHiddenAncestorForQVX() const {
  const Window* w = window();
  if (w == nullptr || w->IsMiniaturized() || !w->IsVisible()) return true;
  return IsHiddenOrHasHiddenAncestor();
}

void ShadowView::windowMinimize() {
  // Taken only while the shadow window is still visible; otherwise the earlier picture stays.
  if (myShadowWindow && myShadowWindow->IsVisible() && myContentView != nullptr)
    myMinimizedPicture = myShadowWindow->Snapshot();
}

void ShadowView::onTimer() {
  if (!myShadowWindow) return;
  Window* w = window();
  // A child still attached to some other window does not count, and is attached anew below.
  const bool attached = w != nullptr && myShadowWindow->parent_window() == w;
  if (mybQVXMode) {
    if (isHiddenOrHasHiddenAncestorForQVX()) {
      // The parent check makes this happen once; later ticks find no parent and just return.
      if (myShadowWindow->parent_window() != nullptr) {
        destoryWindowDepend();
        OrderOut();
      }
      return;
    }
    if (attached) {
      // An embedded player has its position followed on each tick, and Show is then needed only if
      // the child is not visible.
      if (embedMode()) {
        globalFrameChanged();
        if (myShadowWindow->IsVisible()) return;
      }
      myShadowWindow->Show();
      return;
    }
  } else {
    // Outside QVX mode a hidden or minimised state only skips the tick; detaching is left to the
    // other methods.
    if (w == nullptr || isWindowMinimized() || !w->IsVisible() || IsHidden()) return;
    if (attached) {
      if (embedMode()) {
        globalFrameChanged();
        if (!myShadowWindow->IsVisible()) myShadowWindow->Show();
      }
      return;
    }
  }
  // Reached only when the view is showable but not attached: attach, then correct the place, then
  // show.
  createWindowDepend();
  globalFrameChanged();
  myShadowWindow->Show();
}

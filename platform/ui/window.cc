/*
 * Keeps a window's state and view tree, and leaves the showing of them to a backend, on GTK or
 * offscreen. Setters record a value and pass it on; what the backend reports comes in through the
 * Backend and Dispatch methods. Invalidate gathers one dirty rectangle, and DisplayInto later
 * draws from it, straight from the views or, once a view has a surface, through a backing image
 * with the surfaces laid over it. Input goes to the view hit or focused and climbs its superviews
 * until one takes it. Handlers may remove views, so loops holding raw view pointers compare
 * forget_count_, which ForgetSubtree raises, before going on.
 */
#include "platform/ui/window.h"

#include "platform/ui/cursor_visibility.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/input_events.h"
#include "platform/ui/menu.h"
#include "platform/ui/image_cursor.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/offscreen_window_backend.h"
#include "platform/ui/view_surface.h"

namespace platform::ui {

const char* const kWindowDidBecomeKeyNotification = "NSWindowDidBecomeKeyNotification";
const char* const kWindowDidResignKeyNotification = "NSWindowDidResignKeyNotification";
const char* const kWindowDidResizeNotification = "NSWindowDidResizeNotification";
const char* const kWindowDidMoveNotification = "NSWindowDidMoveNotification";
const char* const kWindowWillMoveNotification = "NSWindowWillMoveNotification";
const char* const kWindowWillMiniaturizeNotification = "NSWindowWillMiniaturizeNotification";
const char* const kWindowDidDeminiaturizeNotification = "NSWindowDidDeminiaturizeNotification";
const char* const kWindowWillCloseNotification = "NSWindowWillCloseNotification";

namespace {
// Shared by all windows. Events count on arrival, so those a monitor takes or an ignoring window
// drops are included.
uint64_t g_input_events = 0;

void PostAbout(const Window* window, const char* name) {
  Notification n;
  n.name = name;
  n.object = window;
  NotificationCenter::Default().Post(n);
}
}  // namespace

uint64_t InputEventsDispatched() { return g_input_events; }

using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// Parents come before their subviews and siblings keep their order, so a later entry lies above an
// earlier one. Hidden views are included. The pointers are plain ones: a caller that runs handlers
// must watch for views that go.
void CollectTree(View* v, std::vector<View*>& out) {
  out.push_back(v);
  for (View* sub : v->subviews()) CollectTree(sub, out);
}

// A hidden view cuts off its whole subtree, even subviews not hidden themselves.
void CollectShown(View* v, std::vector<View*>& out) {
  if (v->IsHidden()) return;
  out.push_back(v);
  for (View* sub : v->subviews()) CollectShown(sub, out);
}

// The order gathered here is the order in which Tab moves the focus.
void CollectKeyViews(View* v, std::vector<View*>& out) {
  if (v->IsHidden()) return;
  if (v->AcceptsFirstResponder()) out.push_back(v);
  for (View* sub : v->subviews()) CollectKeyViews(sub, out);
}

}  // namespace

std::unique_ptr<Window> Window::Create(Size size, const std::string& title) {
  return CreateWithBackend(WindowSystem::Current(), size, title);
}

std::unique_ptr<Window> Window::CreateWithBackend(WindowBackendKind kind, Size size,
                                                  const std::string& title) {
  // A GTK window needs GTK as the running window system; without it the caller gets an offscreen
  // window instead of a failure.
  if (kind == WindowBackendKind::kGtk && WindowSystem::Current() != WindowBackendKind::kGtk)
    kind = WindowBackendKind::kOffscreen;
  return std::unique_ptr<Window>(new Window(kind, size, title));
}

Window::Window(WindowBackendKind kind, Size size, const std::string& title)
    : kind_(kind), size_(size), title_(title) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also becomes
  // 1.
  if (!(size_.width >= 1)) size_.width = 1;
  if (!(size_.height >= 1)) size_.height = 1;
  if (kind == WindowBackendKind::kGtk) backend_ = CreateGtkWindowBackend(*this, size_, title_);
  if (!backend_) {
    // The kind must match the backend really made: UpdateCursor relies on it before handing the
    // backend to a GTK function.
    kind_ = WindowBackendKind::kOffscreen;
    backend_ = std::make_unique<OffscreenWindowBackend>(*this, size_);
  }
  content_ = std::make_unique<View>(Rect(Point{}, size_));
  content_->SetWindowForTree(this);
  Invalidate(Rect(Point{}, size_));
}

// The notification goes out while the window is still whole. Child windows are not owned: they are
// only detached and live on. The content goes before the backend because departing views can still
// call into the window.
Window::~Window() {
  PostAbout(this, kWindowWillCloseNotification);
  if (parent_ != nullptr) parent_->RemoveChildWindow(this);
  // Walks a copy, since RemoveChildWindow erases from children_.
  for (Window* child : std::vector<Window*>(children_)) RemoveChildWindow(child);
  ImageCursors::SetShown(*this, nullptr);
  closing_ = true;  // views that go may ask for drawing: there is no tree left to draw
  content_.reset();  // views still reach the window while they go
  backend_.reset();
}

// The new origin is stored before the backend is told, so a report of that same origin through
// BackendMoved ends there. SetSize runs first because it may raise the size to 1, and the backend
// is then given the size kept. A change of size alone posts no move.
void Window::SetScreenFrame(const Rect& frame) {
  const Point old = screen_origin_;
  screen_origin_ = frame.origin;
  SetSize(frame.size);
  backend_->SetScreenFrame(Rect(frame.origin, size_));
  if (old == screen_origin_) return;
  // Child windows go with their parent.
  const double dx = screen_origin_.x - old.x, dy = screen_origin_.y - old.y;
  // Children keep their distance: if the parent goes from (100, 100) to (130, 90), a child at
  // (150, 120) goes to (180, 110). The child's own SetScreenFrame carries its children along in
  // turn.
  for (Window* child : std::vector<Window*>(children_)) {
    const Rect f = child->screen_frame();
    child->SetScreenFrame(Rect(Point{f.x() + dx, f.y() + dy}, f.size));
  }
  if (on_move) on_move();
  PostAbout(this, kWindowDidMoveNotification);
}

// Moves the window by its title bar. A drag does nothing unless a press on the title bar of a
// movable window came first, and the monitor hears of the event after the window has acted on it.
void Window::DispatchFrameEvent(const FrameEvent& e) {
  ++g_input_events;
  Screen::SetPointerLocation(e.screen_location);
  using T = MouseEvent::Type;
  if (e.type == T::kDown) {
    frame_drag_offset_.reset();
    if (e.part == FramePart::kTitleBar && movable_) {
      // The offset keeps the grabbed point under the pointer: with the origin at (200, 100), a
      // press at (250, 110) gives (50, 10), and a drag to (300, 150) then puts the origin at (250,
      // 140).
      frame_drag_offset_ = Point{e.screen_location.x - screen_origin_.x, e.screen_location.y - screen_origin_.y};
      BeginUserMove();
    }
  } else if (e.type == T::kDragged && frame_drag_offset_) {
    SetScreenFrame(Rect(Point{e.screen_location.x - frame_drag_offset_->x, e.screen_location.y - frame_drag_offset_->y},
                        size_));
  } else if (e.type == T::kUp) {
    frame_drag_offset_.reset();
  }
  if (frame_event_monitor) frame_event_monitor(e);
}

// The system has already moved the window, so the origin is only recorded and announced, not sent
// back to the backend.
void Window::BackendMoved(Point origin) {
  if (origin == screen_origin_) return;
  screen_origin_ = origin;
  if (on_move) on_move();
  PostAbout(this, kWindowDidMoveNotification);
}

void Window::BeginUserMove() { PostAbout(this, kWindowWillMoveNotification); }

// Records and announces the state without asking anything of the backend. The "will" notification
// is posted before the flag changes, the "did" one after.
void Window::SetMiniaturized(bool miniaturized) {
  if (miniaturized == miniaturized_) return;
  if (miniaturized) PostAbout(this, kWindowWillMiniaturizeNotification);
  miniaturized_ = miniaturized;
  if (!miniaturized) PostAbout(this, kWindowDidDeminiaturizeNotification);
}

void Window::SetLevel(int level) {
  level_ = level;
  backend_->SetLevel(level);
}

void Window::SetStyleMask(uint32_t mask) {
  style_mask_ = mask;
  // Borderless is the absence of the titled bit, so a mask of 0 gives a borderless window.
  SetBorderless(!(mask & kTitledWindowMask));
  backend_->SetNonActivating(mask & kNonactivatingPanelMask);
  backend_->SetUtility(mask & kUtilityWindowMask);
}

void Window::SetAlphaValue(double alpha) {
  alpha_value_ = alpha;
  backend_->SetAlpha(alpha);
}

void Window::SetIgnoresMouseEvents(bool ignores) {
  // Kept here as well as in the backend, because events can reach DispatchMouseEvent by other
  // ways, such as PostMouseEvent.
  ignores_mouse_ = ignores;
  backend_->SetIgnoresMouseEvents(ignores);
}

Point Window::SystemScreenOrigin() {
  Point p;
  // Falls back on the recorded origin when the backend cannot tell.
  return backend_->SystemScreenOrigin(&p) ? p : screen_origin_;
}

void Window::SetBorderless(bool borderless) {
  borderless_ = borderless;
  backend_->SetBorderless(borderless);
}

// Sizes set by the program are held to at least 1 by 1 but not to min_size_, which applies to
// sizes the backend reports. size_ changes before the backend is told, so an echo of the same size
// stops at the first test in BackendResized.
void Window::SetSize(Size size) {
  if (!(size.width >= 1)) size.width = 1;
  if (!(size.height >= 1)) size.height = 1;
  if (size == size_) return;
  size_ = size;
  // What was waiting to be drawn outside the new size is gone with it.
  dirty_ = dirty_.Intersection(Rect(Point{}, size_));
  backend_->SetSize(size);
  content_->SetFrame(Rect(Point{}, size));
  Invalidate(Rect(Point{}, size));
  PostAbout(this, kWindowDidResizeNotification);
  if (on_resize) on_resize();
}

void Window::SetMinSize(Size size) {
  min_size_ = size;
  backend_->SetMinSize(size);
}

// Takes a size from the backend. The owner's will_resize may change it first, and the minimum is
// applied afterwards, so the hook cannot go below it.
void Window::BackendResized(Size size) {
  if (size == size_) return;
  if (will_resize) size = will_resize(size);
  if (size.width < min_size_.width) size.width = min_size_.width;
  if (size.height < min_size_.height) size.height = min_size_.height;
  // Tested again because the adjustments may lead back to the present size: at 200 wide with a
  // minimum of 200, a report of 150 becomes 200 and nothing is announced.
  if (size == size_) return;
  size_ = size;
  dirty_ = dirty_.Intersection(Rect(Point{}, size_));
  content_->SetFrame(Rect(Point{}, size));
  Invalidate(Rect(Point{}, size));
  PostAbout(this, kWindowDidResizeNotification);
  if (on_resize) on_resize();
}

void Window::BackendCloseRequested() {
  if (on_close_request) on_close_request();
}

void Window::BackendFilesDropped(const std::vector<std::string>& paths) {
  if (on_files_dropped && !paths.empty()) on_files_dropped(paths);
}

void Window::SetFullScreen(bool full_screen) {
  // Only changes reach the backend; the three setters below keep the same rule.
  if (full_screen == full_screen_) return;
  full_screen_ = full_screen;
  backend_->SetFullScreen(full_screen);
}

void Window::SetOnAllDesktops(bool on) {
  if (on == on_all_desktops_) return;
  on_all_desktops_ = on;
  backend_->SetOnAllDesktops(on);
}

void Window::SetDialog(bool dialog) {
  if (dialog == dialog_) return;
  dialog_ = dialog;
  backend_->SetDialog(dialog);
}

void Window::SetModal(bool modal) {
  if (modal == modal_) return;
  modal_ = modal;
  backend_->SetModal(modal);
}

void Window::SetTitle(const std::string& title) {
  title_ = title;
  backend_->SetTitle(title);
}

// The child is held by a plain pointer and not owned. It has one parent at a time, so it leaves
// the old one first; adding it again with another order takes it out and puts it last.
void Window::AddChildWindow(Window* child, ChildOrder order) {
  if (child == nullptr || child == this) return;
  if (child->parent_ == this && child->child_order_ == order) return;
  if (child->parent_ != nullptr) child->parent_->RemoveChildWindow(child);
  child->parent_ = this;
  child->child_order_ = order;
  children_.push_back(child);
  if (order == ChildOrder::kAbove)
    child->backend_->SetParent(backend_.get());
  else
    child->backend_->SetParentBelow(backend_.get());
}

void Window::RemoveChildWindow(Window* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  child->parent_ = nullptr;
  // Above and below are undone by different backend calls, so the order is read here before it
  // goes back to its default.
  if (child->child_order_ == ChildOrder::kAbove)
    child->backend_->SetParent(nullptr);
  else
    child->backend_->SetParentBelow(nullptr);
  child->child_order_ = ChildOrder::kAbove;
}

void Window::Show() {
  visible_ = true;
  backend_->Show();
}

void Window::Hide() {
  visible_ = false;
  backend_->Hide();
}

void Window::SetBackgroundColor(const gfx::Color& c) {
  background_ = c;
  Invalidate(Rect(Point{}, size_));
}

void Window::Invalidate(const Rect& window_rect) {
  // Out to whole pixels: a redraw clipped at a fraction of a pixel blends
  // its edge rows with what they held, which then stays as a seam.
  const double left = std::floor(window_rect.x()), top = std::floor(window_rect.y());
  // A rectangle from x 10.4 to 15.6 becomes 10 to 16: the left edge goes down, the right edge up,
  // and the width is their difference, 6.
  const Rect whole(left, top, std::ceil(window_rect.x() + window_rect.width()) - left,
                   std::ceil(window_rect.y() + window_rect.height()) - top);
  const Rect r = whole.Intersection(Rect(Point{}, size_));
  if (r.IsEmpty()) return;
  // One rectangle holds all that is waiting, so two small areas in opposite corners make
  // everything between them dirty too.
  dirty_ = dirty_.Union(r);
  // There is no backend yet while the constructor is making it; the dirty area is kept all the
  // same.
  if (backend_) backend_->Invalidate(r);
}

// While a hold is in force the request is only remembered, and the last ReleaseDisplay carries it
// out.
void Window::DisplayIfNeeded() {
  if (display_holds_ > 0) {
    display_asked_ = true;
    return;
  }
  if (NeedsDisplay() && !closing_) backend_->DisplayIfNeeded();
}

void Window::ReleaseDisplay() {
  // With two holds and any number of requests between, the first release leaves one hold and
  // returns; the second draws once. A release without a hold is ignored, so the count cannot drop
  // below zero.
  if (display_holds_ == 0 || --display_holds_ > 0 || !display_asked_) return;
  display_asked_ = false;
  DisplayIfNeeded();
}

void Window::DrawTree(gfx::Context& context, const Rect& area) {
  context.Save();
  context.ClipToRect(area);
  context.SetFillColor(background_);
  context.FillRect(area);
  content_->DisplayTree(context, area);
  context.Restore();
}

// Lays each shown surface over its view's visible part, in tree order. Without the backing image
// the surfaces end up above everything the views drew; with it, the views that belong above a
// surface are put back over it.
void Window::CompositeSurfaces(gfx::Context& context, const Rect& area, bool with_backing) {
  if (!uses_surfaces_) return;
  std::vector<View*> views;
  CollectTree(content_.get(), views);
  const int width = backing_.width(), height = backing_.height();
  with_backing = with_backing && backing_valid_;
  for (size_t i = 0; i < views.size(); ++i) {
    View* v = views[i];
    ViewSurface* surface = v->surface();
    if (!surface || !surface->shown() || v->IsHiddenOrHasHiddenAncestor()) continue;
    const Rect clip = v->ConvertRectToWindow(v->VisibleRect()).Intersection(area);
    if (clip.IsEmpty()) continue;
    context.Save();
    context.ClipToRect(clip);
    surface->CompositeInto(context, v->ConvertRectToWindow(v->bounds()));
    context.Restore();
    if (!with_backing) continue;
    // Views after this one in tree order stay above its surface: what they
    // drew comes back over it (where they cleared their area, the surface
    // still shows).
    const View* above = nullptr;
    for (size_t j = i + 1; j < views.size(); ++j) {
      View* w = views[j];
      // The surface's own subviews are not put back. Nor are the descendants of a view just dealt
      // with: its visible area already brought them back, or it was hidden and they are hidden
      // with it.
      if (w->IsDescendantOf(v) || (above && w->IsDescendantOf(above))) continue;
      above = w;
      if (w->IsHiddenOrHasHiddenAncestor()) continue;
      const Rect over = w->ConvertRectToWindow(w->VisibleRect()).Intersection(clip);
      if (over.IsEmpty()) continue;
      context.Save();
      context.ClipToRect(over);
      gfx::ImageDraw exact;
      // Smoothing is off so that pixels are copied one to one, without blending at the clip's
      // edges.
      exact.smooth = false;
      context.DrawImage(Rect(0, 0, width, height), backing_.image(), exact);
      context.Restore();
    }
  }
}

bool Window::CoveredBySurface(const Rect& area) {
  std::vector<View*> views;
  CollectTree(content_.get(), views);
  for (View* v : views) {
    ViewSurface* surface = v->surface();
    if (!surface || !surface->shown() || !surface->opaque() || v->IsHiddenOrHasHiddenAncestor())
      continue;
    const Rect visible = v->ConvertRectToWindow(v->VisibleRect());
    // The union equals the visible part only when the area lies wholly inside it: 0 to 100 joined
    // with 90 to 110 gives 0 to 110, so that is not covered. One opaque surface must cover the
    // area alone; two halves do not count.
    if (visible.Union(area) == visible) return true;
  }
  return false;
}

void Window::Draw(gfx::Context& context, const Rect& window_rect) {
  const Rect area = window_rect.Intersection(Rect(Point{}, size_));
  if (area.IsEmpty()) return;
  DrawTree(context, area);
  CompositeSurfaces(context, area);
}

void Window::DisplayInto(gfx::Context& context, const Rect& window_rect) {
  DisplayInto(context, std::span<const Rect>(&window_rect, 1));
}

// Without surfaces, each area is drawn straight from the views. With them, the views are drawn
// into the backing image only where dirty, and each area is then built from that image and the
// surfaces, so a surface can change without its window's views being drawn again.
void Window::DisplayInto(gfx::Context& context, std::span<const Rect> window_rects) {
  {
    // A view bringing its content up to date may see others go.
    std::vector<View*> shown;
    CollectShown(content_.get(), shown);
    const uint64_t forgets = forget_count_;
    for (View* v : shown) {
      // The tree is searched only once some view has been forgotten, which spares a full walk for
      // each view in the usual case.
      if (forget_count_ == forgets || IsInTree(v)) v->WillDisplay();
    }
  }
  const Rect whole(Point{}, size_);
  std::vector<Rect> areas;
  Rect bounds;
  for (const Rect& r : window_rects) {
    const Rect area = r.Intersection(whole);
    if (area.IsEmpty()) continue;
    areas.push_back(area);
    bounds = bounds.Union(area);
  }
  if (!uses_surfaces_) {
    // Cleared first: drawing may invalidate again, and that must stay.
    if (bounds.Union(dirty_) == bounds) dirty_ = Rect();
    for (const Rect& area : areas) Draw(context, area);
    return;
  }
  if (areas.empty()) return;
  const int width = int(std::ceil(size_.width)), height = int(std::ceil(size_.height));
  // A resize shows up here as a difference in pixel size, and makes the whole tree be drawn anew.
  if (backing_.width() != width || backing_.height() != height) backing_valid_ = false;
  std::vector<Rect> trees;
  if (!backing_valid_) {
    trees.push_back(whole);
  } else {
    for (const Rect& area : areas) {
      // Only the dirty part of an asked area needs the views; where nothing is dirty the image is
      // reused as it stands.
      const Rect tree = area.Intersection(dirty_);
      if (!tree.IsEmpty()) trees.push_back(tree);
    }
  }
  // Cleared before the views draw, for the same reason as above.
  if (bounds.Union(dirty_) == bounds) dirty_ = Rect();
  if (!trees.empty()) {
    if (!backing_valid_ && !backing_.Reset(width, height)) {
      // No memory for the backing image: draw as before.
      for (const Rect& area : areas) Draw(context, area);
      return;
    }
    if (std::unique_ptr<gfx::CairoContext> into = backing_.NewContext()) {
      for (const Rect& tree : trees) DrawTree(*into, tree);
      backing_valid_ = true;
    }
  }
  // With no usable image the views are drawn directly, and the next call tries again to make one.
  if (!backing_valid_) {
    for (const Rect& area : areas) Draw(context, area);
    return;
  }
  for (const Rect& area : areas) {
    context.Save();
    context.ClipToRect(area);
    // An opaque surface over the whole area would hide the image, so copying it is left out.
    if (!CoveredBySurface(area)) {
      gfx::ImageDraw exact;
      exact.smooth = false;
      // Copying replaces what the target held, transparent pixels included; the normal mode is set
      // again before the surfaces are laid on.
      context.SetBlendMode(gfx::BlendMode::kCopy);
      context.DrawImage(Rect(0, 0, width, height), backing_.image(), exact);
      context.SetBlendMode(gfx::BlendMode::kNormal);
    }
    CompositeSurfaces(context, area, true);
    context.Restore();
  }
}

void Window::SurfaceAdded() {
  if (uses_surfaces_) return;
  uses_surfaces_ = true;
  Invalidate(Rect(Point{}, size_));  // the backing image starts whole
}

// Shows a surface's new content. dirty_ is left alone, so the views under it are not drawn again
// on its account.
void Window::CompositeSurfaceOf(View& view) {
  if (view.window() != this) return;
  const Rect area = view.ConvertRectToWindow(view.VisibleRect()).Intersection(Rect(Point{}, size_));
  if (area.IsEmpty()) return;
  // Out to whole pixels, as invalidation does.
  const double left = std::floor(area.x()), top = std::floor(area.y());
  const Rect whole(left, top, std::ceil(area.x() + area.width()) - left,
                   std::ceil(area.y() + area.height()) - top);
  backend_->Recomposite(whole);
}

gfx::Image Window::Snapshot() { return backend_->Snapshot(); }

bool Window::SavePng(const std::string& path, std::string* error) { return Snapshot().WritePngFile(path, error); }

// Drops the window's plain pointers into a subtree. It has to run while the subtree's views still
// exist and are linked, since it asks them for their ancestors. The views get no resign or exit
// call; loops further up the stack notice the raised count.
void Window::ForgetSubtree(View* root) {
  ++forget_count_;
  if (first_responder_ && first_responder_->IsDescendantOf(root)) first_responder_ = nullptr;
  if (mouse_owner_ && mouse_owner_->IsDescendantOf(root)) mouse_owner_ = nullptr;
  for (auto it = inside_areas_.begin(); it != inside_areas_.end();) {
    if (it->first->IsDescendantOf(root))
      it = inside_areas_.erase(it);
    else
      ++it;
  }
}

// Compares addresses only and never looks into the view, so it can be asked about a pointer whose
// view may be gone.
bool Window::IsInTree(const View* view) {
  std::vector<View*> current;
  CollectTree(content_.get(), current);
  return std::find(current.begin(), current.end(), view) != current.end();
}

View* Window::ViewAt(Point p) { return content_->HitTest(p); }

void Window::PostMouseEvent(const MouseEvent& e) {
  std::weak_ptr<Window*> alive = alive_;
  RunLoop::Current().PostTask([alive, e] {
    // The task holds only a weak pointer, so an event whose window goes before the task runs is
    // dropped.
    if (auto w = alive.lock()) (*w)->DispatchMouseEvent(e);
  });
}

// The pointer's location is recorded first, even for a window that ignores the mouse, and the
// monitor comes before any view.
void Window::DispatchMouseEvent(const MouseEvent& e) {
  ++g_input_events;
  Screen::SetPointerLocation({e.location.x + screen_origin_.x, e.location.y + screen_origin_.y});
  if (ignores_mouse_) return;
  if (e.type == MouseEvent::Type::kMoved || e.type == MouseEvent::Type::kDragged) CursorMouseMoved();
  if (mouse_monitor && mouse_monitor(e)) return;
  using T = MouseEvent::Type;
  switch (e.type) {
    case T::kDown: {
      View* target = ViewAt(e.location);
      // A press that no view takes must leave no owner, or later drags would go to the view of an
      // earlier press.
      mouse_owner_ = nullptr;
      if (!target) return;
      // The nearest view up the chain that accepts focus is asked, before any view sees the press;
      // if the change is refused, no other is tried.
      for (View* v = target; v; v = v->superview()) {
        if (v->AcceptsFirstResponder()) {
          MakeFirstResponder(v);
          break;
        }
      }
      const uint64_t forgets = forget_count_;
      for (View* v = target; v; v = v->superview()) {
        if (v->MouseDown(e)) {
          // A handler that took its own view out of the tree owns no drag.
          if (forget_count_ == forgets || IsInTree(v)) mouse_owner_ = v;
          break;
        }
        if (forget_count_ != forgets) break;  // the chain may be gone
        // A secondary press no view took shows the first context menu up
        // the chain.
        if (e.button == MouseEvent::Button::kSecondary) {
          if (std::shared_ptr<Menu> menu = v->MenuForEvent(e)) {
            menu->PopUpContextMenu(v, e);
            break;
          }
          if (forget_count_ != forgets) break;
        }
      }
      return;
    }
    case T::kDragged:
      // Drags go to the view that took the press, wherever the pointer is now. The cursor is not
      // updated until the release.
      if (mouse_owner_) mouse_owner_->MouseDragged(e);
      UpdateTracking(e);
      return;
    case T::kUp: {
      View* owner = mouse_owner_;
      // Cleared before the call, so the drag is already over if the handler dispatches events
      // itself.
      mouse_owner_ = nullptr;
      if (owner) owner->MouseUp(e);
      UpdateTracking(e);
      UpdateCursor(e.location);
      return;
    }
    case T::kMoved:
    case T::kEntered:
      UpdateTracking(e);
      UpdateCursor(e.location);
      return;
    case T::kExited: {
      MouseEvent outside = e;
      // A point outside everything, so UpdateTracking finds no area under it and sends exits for
      // those still entered.
      outside.location = Point{-1e9, -1e9};
      UpdateTracking(outside);
      SetCursor(Cursor::kArrow);
      return;
    }
  }
}

// Compares the tracking areas now under the pointer with those in inside_areas_. With A and B
// inside before and B and C now, A gets an exit, C an entry, and on a move B and C both get a
// move, each only if its options ask for it.
void Window::UpdateTracking(const MouseEvent& e) {
  struct Hit {
    View* view;
    // A copy, since a handler may change the view's own list of areas while the events go out.
    TrackingArea area;
  };
  std::vector<View*> views;
  CollectTree(content_.get(), views);
  std::vector<Hit> now;
  for (View* v : views) {
    if (v->tracking_areas().empty() || v->IsHiddenOrHasHiddenAncestor()) continue;
    const Point local = v->ConvertFromWindow(e.location);
    if (!v->VisibleRect().Contains(local)) continue;
    for (const TrackingArea& a : v->tracking_areas())
      if (a.rect.Contains(local)) now.push_back({v, a});
  }
  std::set<std::pair<View*, int>> now_set;
  for (const Hit& h : now) now_set.insert({h.view, h.area.id});

  // Areas left behind, in tree order: the set itself is ordered by address.
  std::vector<std::pair<View*, int>> left;
  for (View* v : views)
    for (const TrackingArea& a : v->tracking_areas())
      if (inside_areas_.count({v, a.id}) && !now_set.count({v, a.id})) left.push_back({v, a.id});
  std::set<std::pair<View*, int>> before = std::move(inside_areas_);
  // Stored before any handler runs, so that ForgetSubtree can strike entries from the new set and
  // a nested event starts from it.
  inside_areas_ = now_set;

  auto alive = [&](View* v) { return IsInTree(v); };
  const uint64_t forgets = forget_count_;
  auto deliver = [&](View* v, int id, MouseEvent::Type type, bool want) {
    if (!want || (forget_count_ != forgets && !alive(v))) return;
    MouseEvent ev = e;
    ev.type = type;
    ev.tracking_area = id;
    if (type == MouseEvent::Type::kExited) v->MouseExited(ev);
    else if (type == MouseEvent::Type::kEntered) v->MouseEntered(ev);
    else v->MouseMoved(ev);
  };
  for (const auto& entry : left) {
    View* v = entry.first;
    const auto id = entry.second;
    // An earlier exit may have taken the area or its view away.
    if (forget_count_ != forgets && !alive(v)) continue;
    const auto& areas = v->tracking_areas();
    auto it = std::find_if(areas.begin(), areas.end(), [&](const TrackingArea& a) { return a.id == id; });
    if (it == areas.end()) continue;
    deliver(v, id, MouseEvent::Type::kExited, it->options & TrackingArea::kEnteredAndExited);
  }
  // Exits, then entries, then moves, each in tree order.
  for (const Hit& h : now)
    if (!before.count({h.view, h.area.id}))
      deliver(h.view, h.area.id, MouseEvent::Type::kEntered,
              h.area.options & TrackingArea::kEnteredAndExited);
  // A drag counts as a move here, and its event is handed on with the type kMoved.
  if (e.type == MouseEvent::Type::kMoved || e.type == MouseEvent::Type::kDragged)
    for (const Hit& h : now)
      deliver(h.view, h.area.id, MouseEvent::Type::kMoved, h.area.options & TrackingArea::kMouseMoved);
}

// From the view hit upwards, each view is asked for an image cursor, then for a standard one. Only
// if none answers do the tracking areas decide, and the arrow is the last resort.
void Window::UpdateCursor(Point location) {
  for (View* v = ViewAt(location); v; v = v->superview()) {
    if (const ImageCursor* image = ImageCursors::At(*v, v->ConvertFromWindow(location))) {
      if (ImageCursors::ShownSource(*this) == v) return;  // already up
      ImageCursors::SetShown(*this, image, v);
      // An offscreen window only records which image would be up.
      if (kind_ == WindowBackendKind::kGtk) GtkSetImageCursor(*backend_, *image);
      return;
    }
    if (std::optional<Cursor> c = v->CursorAt(v->ConvertFromWindow(location))) {
      SetCursor(*c);
      return;
    }
  }
  // The topmost area with a cursor: tree order puts later views on top.
  std::vector<View*> views;
  CollectTree(content_.get(), views);
  for (auto vit = views.rbegin(); vit != views.rend(); ++vit) {
    View* v = *vit;
    const auto& areas = v->tracking_areas();
    for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
      if (it->cursor && inside_areas_.count({v, it->id})) {
        SetCursor(*it->cursor);
        return;
      }
    }
  }
  SetCursor(Cursor::kArrow);
}

void Window::SetCursor(Cursor cursor) {
  // While an image is up, cursor_ still holds the standard cursor from before it. Going from arrow
  // to image and back to arrow must therefore reach the backend although cursor_ is unchanged, and
  // the image has to be looked up before it is cleared.
  const bool image_shown = ImageCursors::ShownIn(*this) != nullptr;
  ImageCursors::SetShown(*this, nullptr);
  if (cursor == cursor_ && !image_shown) return;
  cursor_ = cursor;
  backend_->SetCursor(cursor);
}

void Window::DispatchScrollEvent(const ScrollEvent& e) {
  ++g_input_events;
  const uint64_t forgets = forget_count_;
  // Stops at the first view that scrolls, or as soon as views were removed, since the chain
  // upwards may be gone.
  for (View* v = ViewAt(e.location); v; v = v->superview())
    if (v->ScrollWheel(e) || forget_count_ != forgets) return;
}

// The monitor comes first, then the focused view and its superviews, or the content view when
// nothing has focus. Tab moves the focus only if none of them took the key, and Shift reverses it.
void Window::DispatchKeyEvent(const KeyEvent& e) {
  ++g_input_events;
  if (key_monitor && key_monitor(e)) return;
  View* start = first_responder_ ? first_responder_ : content_.get();
  const uint64_t forgets = forget_count_;
  for (View* v = start; v; v = v->superview()) {
    const bool handled = e.type == KeyEvent::Type::kDown ? v->KeyDown(e) : v->KeyUp(e);
    if (handled || forget_count_ != forgets) return;
  }
  if (e.type == KeyEvent::Type::kDown && e.key == KeyEvent::Key::kTab)
    SelectKeyView(!(e.modifiers & kShift));
}

// Null clears the focus. If the present view refuses to resign, it keeps the focus; if the new one
// refuses after that, nobody has it.
bool Window::MakeFirstResponder(View* view) {
  if (view == first_responder_) return true;
  if (view && (view->window() != this || view->IsHiddenOrHasHiddenAncestor() ||
               !view->AcceptsFirstResponder()))
    return false;
  if (first_responder_ && !first_responder_->ResignFirstResponder()) return false;
  first_responder_ = nullptr;
  // The window is checked again because the view may have left it during BecomeFirstResponder.
  if (view && (!view->BecomeFirstResponder() || view->window() != this)) return false;
  first_responder_ = view;
  return true;
}

bool Window::SelectKeyView(bool forward) {
  std::vector<View*> keys;
  CollectKeyViews(content_.get(), keys);
  if (keys.empty()) return false;
  auto it = std::find(keys.begin(), keys.end(), first_responder_);
  size_t next;
  if (it == keys.end()) {
    next = forward ? 0 : keys.size() - 1;
  } else {
    const size_t i = size_t(it - keys.begin());
    // Wraps at both ends: with 3 views, forward from 2 gives 3 % 3 = 0, and back from 0 gives (0 +
    // 2) % 3 = 2. Adding the size before taking 1 keeps the unsigned index from going below zero.
    next = forward ? (i + 1) % keys.size() : (i + keys.size() - 1) % keys.size();
  }
  return MakeFirstResponder(keys[next]);
}

bool Window::SelectNextKeyView() { return SelectKeyView(true); }
bool Window::SelectPreviousKeyView() { return SelectKeyView(false); }

void Window::BeginLiveResize() {
  if (in_live_resize_) return;
  in_live_resize_ = true;
  std::vector<View*> views;
  CollectTree(content_.get(), views);
  const uint64_t forgets = forget_count_;
  for (View* v : views) {
    // The list may hold views that are gone once the tree has changed, so the rest are not told.
    if (forget_count_ != forgets) break;
    v->LiveResizeWillStart();
  }
}

void Window::EndLiveResize() {
  if (!in_live_resize_) return;
  in_live_resize_ = false;
  std::vector<View*> views;
  CollectTree(content_.get(), views);
  const uint64_t forgets = forget_count_;
  for (View* v : views) {
    if (forget_count_ != forgets) break;
    v->LiveResizeDidEnd();
  }
}

// The notification goes first, then the views, then the owner's callback, which runs even if the
// round of views was cut short.
void Window::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  PostAbout(this, active ? kWindowDidBecomeKeyNotification : kWindowDidResignKeyNotification);
  std::vector<View*> views;
  CollectTree(content_.get(), views);
  const uint64_t forgets = forget_count_;
  for (View* v : views) {
    if (forget_count_ != forgets) break;
    v->WindowActiveChanged(active);
  }
  if (active && on_become_key) on_become_key();
  if (!active && on_resign_key) on_resign_key();
}

// Higher numbers are higher levels, so the keys need not be in order: the modal panel's 8 is below
// the utility window's 19 and the main menu's 24. An unknown key gets the normal level.
int WindowLevelForKey(int key) {
  switch (key) {
    case kNormalWindowLevelKey: return 0;
    case kFloatingWindowLevelKey: return 3;
    case kMainMenuWindowLevelKey: return 24;
    case kModalPanelWindowLevelKey: return 8;
    case kUtilityWindowLevelKey: return 19;
    case kPopUpMenuWindowLevelKey: return 101;
    case kScreenSaverWindowLevelKey: return 1000;
    default: return 0;
  }
}

}  // namespace platform::ui

/*
 * Maintains a tree of views and turns changes in its shape, geometry and visibility into redraw
 * requests for the window. The add methods and RemoveFromSuperview keep three links in step: the
 * superview pointer, the drawing-order list and the owning list. SetWindowForTree then carries the
 * window pointer down the moved subtree. Coordinates pass through window space by way of
 * transforms multiplied up the superview chain, and redraw requests, visible areas and drawing all
 * rely on them. Drawing visits a view before its subviews in list order, and hit testing goes
 * through the same list backwards.
 */
#include "platform/ui/view.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/base/notification_center.h"
#include "platform/ui/current_context.h"
#include "platform/ui/view_surface.h"
#include "platform/ui/view_tree_generation.h"
#include "platform/ui/window.h"

namespace platform::ui {

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

const char* const kViewFrameDidChangeNotification = "NSViewFrameDidChangeNotification";
const char* const kViewWillBeDestroyedNotification = "ViewWillBeDestroyedNotification";

namespace {
void PostAboutView(const View* view, const char* name) {
  Notification n;
  n.name = name;
  n.object = view;
  NotificationCenter::Default().Post(n);
}
// Moves on whenever a view is attached, detached or sorted, but not when one is hidden or resized.
// Relaxed order is enough for a bare count: reading it does not make other data written by another
// thread visible.
std::atomic<uint64_t> tree_generation{0};
void TreeChanged() { tree_generation.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

uint64_t ViewTreeGeneration() { return tree_generation.load(std::memory_order_relaxed); }

View::View() = default;

View::View(const Rect& frame) : frame_(frame), bounds_(Point{}, frame.size) {}

View::~View() {
  // Posted first, while the superview and subviews are still linked. Parts of a derived class are
  // already destroyed by now, so virtual calls on the view reach View's own versions.
  if (posts_frame_changed_) PostAboutView(this, kViewWillBeDestroyedNotification);
  if (window_) window_->ForgetSubtree(this);
  if (superview_ || !subviews_.empty()) TreeChanged();
  if (superview_) {
    auto& subs = superview_->subviews_;
    subs.erase(std::remove(subs.begin(), subs.end(), this), subs.end());
    // Deleted directly although the superview owned it: keep it from
    // deleting us a second time.
    for (auto& o : superview_->owned_)
      if (o.get() == this) (void)o.release();
    auto& owned = superview_->owned_;
    owned.erase(std::remove(owned.begin(), owned.end(), nullptr), owned.end());
    superview_ = nullptr;
  }
  // Owned subviews are unlinked here too, before owned_.clear() destroys them. Their destructors
  // then find no superview and leave this view's lists alone while those are being emptied.
  for (View* sub : subviews_) {
    sub->superview_ = nullptr;
    sub->SetWindowForTree(nullptr);
  }
  subviews_.clear();
  owned_.clear();
}

Window* View::window() const { return window_; }

// A view counts as its own descendant. The add methods thereby also refuse to put a view into
// itself, and SetHidden also catches focus held by the hidden view itself.
bool View::IsDescendantOf(const View* other) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == other) return true;
  return false;
}

void View::SortSubviews(const std::function<bool(const View*, const View*)>& less) {
  std::stable_sort(subviews_.begin(), subviews_.end(), less);
  TreeChanged();
  SetNeedsDisplay();
}

void View::AddSubview(View* v) {
  if (!v || IsDescendantOf(v)) return;  // no cycles
  // Ownership travels with the view: if the old superview owned it, this one does next, and a
  // borrowed view stays borrowed. Adding a view that is already here only reorders: a in [a, b, c]
  // gives [b, c, a].
  std::unique_ptr<View> owned = v->RemoveFromSuperview();
  AttachSubview(v, std::move(owned));
}

View* View::AddSubview(std::unique_ptr<View> v) {
  View* raw = v.get();
  if (!raw || IsDescendantOf(raw)) return nullptr;
  (void)raw->RemoveFromSuperview();  // it cannot be owned elsewhere: we hold it
  AttachSubview(raw, std::move(v));
  return raw;
}

void View::AddSubviewBelowOthers(View* v) {
  if (!v || IsDescendantOf(v)) return;
  std::unique_ptr<View> owned = v->RemoveFromSuperview();
  AttachSubview(v, std::move(owned), true);
}

void View::AttachSubview(View* v, std::unique_ptr<View> owned, bool below_others) {
  if (below_others) {
    subviews_.insert(subviews_.begin(), v);
  } else {
    subviews_.push_back(v);
  }
  if (owned) owned_.push_back(std::move(owned));
  v->superview_ = this;
  TreeChanged();
  // Runs after the superview link is set, so the window hooks can see the new superview. The
  // redraw request must come last, because a view without a window ignores it.
  v->SetWindowForTree(window_);
  v->SetNeedsDisplay();
}

std::unique_ptr<View> View::RemoveFromSuperview() {
  if (!superview_) return nullptr;
  // Must come before the window is cleared and the view unlinked. The superview is asked because
  // frame_ is in its coordinates.
  if (!IsHiddenOrHasHiddenAncestor()) superview_->SetNeedsDisplayInRect(frame_);
  SetWindowForTree(nullptr);
  View* parent = superview_;
  auto& subs = parent->subviews_;
  subs.erase(std::remove(subs.begin(), subs.end(), this), subs.end());
  // Stays null for a borrowed view. For an owned one the caller now holds the only owner, so
  // dropping the result destroys the view.
  std::unique_ptr<View> result;
  auto& owned = parent->owned_;
  for (auto it = owned.begin(); it != owned.end(); ++it) {
    if (it->get() == this) {
      result = std::move(*it);
      owned.erase(it);
      break;
    }
  }
  superview_ = nullptr;
  TreeChanged();
  return result;
}

void View::SetWindowForTree(Window* w) {
  if (window_ == w) return;
  WindowWillChange(w);
  if (window_ == w) return;  // the hook moved it there already
  if (window_) window_->ForgetSubtree(this);
  window_ = w;
  // Reports a surface made before the view entered this window; EnsureSurface reports one made
  // while the view is already in a window.
  if (surface_ && w) w->SurfaceAdded();
  for (View* sub : subviews_) sub->SetWindowForTree(w);
  // Called once the whole subtree has moved, so subviews hear of the change before their superview
  // does. WindowWillChange runs the other way, superview first.
  WindowChanged();
}

void View::SetFrame(const Rect& frame) {
  if (frame == frame_) return;
  const Rect old = frame_;
  // Covers the area being left, which the view's own request further down cannot reach once frame_
  // has changed.
  if (superview_ && !IsHiddenOrHasHiddenAncestor()) superview_->SetNeedsDisplayInRect(old);
  frame_ = frame;
  // Only the size follows the frame; the bounds origin, and with it any scroll offset, is kept. It
  // must be set before the subviews are told, as SuperviewSizeChanged reads the new size from
  // here.
  bounds_.size = frame.size;
  // A plain move leaves subview frames valid, since they are relative to this view. The loop uses
  // a copy because an override may change subviews_.
  if (!(old.size == frame.size))
    for (View* sub : std::vector<View*>(subviews_)) sub->SuperviewSizeChanged(old.size);
  SetNeedsDisplay();
  FrameChanged(old);
  if (posts_frame_changed_) PostAboutView(this, kViewFrameDidChangeNotification);
}

void View::SetFrameOrigin(Point origin) { SetFrame(Rect(origin, frame_.size)); }
void View::SetFrameSize(Size size) { SetFrame(Rect(frame_.origin, size)); }

void View::SetBoundsOrigin(Point origin) {
  if (origin == bounds_.origin) return;
  // Shifts the content inside an unchanged frame: subviews move on screen while their frames stay
  // the same, and neither FrameChanged nor the notification is triggered.
  bounds_.origin = origin;
  SetNeedsDisplay();
}

void View::SetFlipped(bool flipped) {
  if (flipped == flipped_) return;
  flipped_ = flipped;
  SetNeedsDisplay();
}

void View::SuperviewSizeChanged(Size old_size) {
  if (!superview_ || autoresizing_ == kNotSizable) return;
  const Size now = superview_->bounds_.size;
  Rect f = frame_;
  auto share = [](uint32_t mask, uint32_t lo, uint32_t size, uint32_t hi, double delta,
                  double& origin, double& extent) {
    // The change is split evenly among the flexible parts of the axis. If the superview grows from
    // 100 to 160 with kMinXMargin and kWidthSizable set, each takes 30: the origin moves by 30 and
    // the width grows by 30. With only kMaxXMargin, n is 1 and nothing moves, the far margin
    // taking up all 60.
    const int n = !!(mask & lo) + !!(mask & size) + !!(mask & hi);
    if (n == 0) return;
    const double part = delta / n;
    if (mask & lo) origin += part;
    if (mask & size) extent = std::max(0.0, extent + part);
  };
  share(autoresizing_, kMinXMargin, kWidthSizable, kMaxXMargin, now.width - old_size.width,
        f.origin.x, f.size.width);
  share(autoresizing_, kMinYMargin, kHeightSizable, kMaxYMargin, now.height - old_size.height,
        f.origin.y, f.size.height);
  SetFrame(f);
}

AffineTransform View::TransformToSuperview() const {
  // A view without a superview is placed in the window, whose y runs down, hence true.
  const bool super_flipped = superview_ ? superview_->IsFlipped() : true;
  const double dx = frame_.x() - bounds_.x();
  if (super_flipped == IsFlipped())
    return {1, 0, 0, 1, dx, frame_.y() - bounds_.y()};
  // The two y axes run in opposite directions, so y is mirrored within the frame. With frame y 10,
  // height 50 and bounds origin 0, y 0 maps to 60 and y 50 maps to 10.
  return {1, 0, 0, -1, dx, frame_.y() + frame_.height() + bounds_.y()};
}

AffineTransform View::TransformToWindow() const {
  AffineTransform t = TransformToSuperview();
  // Climbs the whole chain on each call and stores nothing, so a changed frame, bounds origin or
  // flip needs no cached transform refreshed.
  for (const View* v = superview_; v; v = v->superview_) t = v->TransformToSuperview().Concat(t);
  return t;
}

Point View::ConvertFromWindow(Point p) const { return TransformToWindow().Inverted().Apply(p); }

Rect View::ConvertRectFromWindow(const Rect& r) const {
  return TransformToWindow().Inverted().Apply(r);
}

Point View::ConvertPointToView(Point p, const View* to) const {
  const Point w = ConvertToWindow(p);
  return to ? to->ConvertFromWindow(w) : w;
}

Point View::ConvertPointFromView(Point p, const View* from) const {
  const Point w = from ? from->ConvertToWindow(p) : p;
  return ConvertFromWindow(w);
}

Rect View::VisibleRect() const {
  Rect r = ConvertRectToWindow(bounds_);
  // Only the bounds of superviews cut the area. Hidden state and siblings lying on top are not
  // taken into account.
  for (const View* v = superview_; v; v = v->superview_)
    r = r.Intersection(v->ConvertRectToWindow(v->bounds_));
  if (r.IsEmpty()) return Rect();
  return ConvertRectFromWindow(r);
}

void View::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  HiddenWillChange(hidden);
  if (hidden && superview_) superview_->SetNeedsDisplayInRect(frame_);
  hidden_ = hidden;
  if (hidden && window_) {
    View* fr = window_->first_responder();
    // Focus is taken away without asking ResignFirstResponder, so the view cannot refuse.
    if (fr && fr->IsDescendantOf(this)) window_->first_responder_ = nullptr;
    if (window_->mouse_owner_ && window_->mouse_owner_->IsDescendantOf(this))
      window_->mouse_owner_ = nullptr;
  }
  // Must follow the change of hidden_, since requests from a hidden view are dropped.
  if (!hidden) SetNeedsDisplay();
  HiddenChanged();
}

bool View::InLiveResize() const { return window_ && window_->in_live_resize(); }

bool View::IsHiddenOrHasHiddenAncestor() const {
  for (const View* v = this; v; v = v->superview_)
    if (v->hidden_) return true;
  return false;
}

void View::SetNeedsDisplay() { SetNeedsDisplayInRect(bounds_); }

void View::SetNeedsDisplayInRect(const Rect& r) {
  // Requests made while hidden or outside a window are lost, not kept. That is why showing or
  // attaching a view marks all of it.
  if (!window_ || IsHiddenOrHasHiddenAncestor()) return;
  window_->Invalidate(ConvertRectToWindow(r.Intersection(bounds_)));
}

namespace {

// The last view in drawing order, among those DisplayRecursive would draw,
// that is opaque and covers the whole of dirty (upright in the window, its
// visible part holding dirty's pixels): what comes before it is under it.
void FindOpaqueCover(View* v, const Rect& dirty, const Rect& clip, View** cover) {
  if (v->IsHidden()) return;
  const Rect own = clip.Intersection(v->ConvertRectToWindow(v->bounds()));
  if (own.Intersection(dirty).IsEmpty()) return;
  // The union equals own only when dirty lies entirely inside it.
  if (v->IsOpaque() && own.Union(dirty) == own) {
    // Under rotation the converted rectangle is a bounding box larger than the view itself, so the
    // test above would prove nothing.
    const gfx::AffineTransform t = v->TransformToWindow();
    if (t.b == 0 && t.c == 0) *cover = v;
  }
  // Later views overwrite the result, so the last cover in drawing order wins.
  for (View* sub : v->subviews()) FindOpaqueCover(sub, dirty, own, cover);
}

// Draws v and its subviews from *from on in drawing order (all of them
// when it is null).
void DisplayRecursive(View* v, gfx::Context& ctx, const Rect& dirty, const Rect& clip, View** from) {
  if (v->IsHidden()) return;
  const Rect own = clip.Intersection(v->ConvertRectToWindow(v->bounds()));
  const Rect area = own.Intersection(dirty);
  if (area.IsEmpty()) return;
  if (*from == v) *from = nullptr;
  // The cover has not been reached yet, so this view is not drawn, but its subviews are searched
  // because the cover may be among them. Clearing *from makes all later calls in the walk draw.
  if (*from != nullptr) {
    for (View* sub : std::vector<View*>(v->subviews())) DisplayRecursive(sub, ctx, dirty, own, from);
    return;
  }
  ctx.Save();
  ctx.ConcatTransform(v->TransformToWindow());
  // A view's pattern cells start at its own origin, wherever the view and
  // the image of its window lie.
  ctx.AnchorPatterns();
  const Rect local = v->ConvertRectFromWindow(area);
  ctx.ClipToRect(local);
  {
    // Lets code called from Draw find the context through CurrentContext(), as
    // ViewImage::DrawInRect does.
    ScopedCurrentContext current(&ctx);
    v->Draw(ctx, local);
  }
  // Back to window coordinates before the subviews, each of which applies its full transform to
  // the window.
  ctx.Restore();
  for (View* sub : std::vector<View*>(v->subviews())) DisplayRecursive(sub, ctx, dirty, own, from);
}

}  // namespace

void View::DisplayTree(gfx::Context& context, const Rect& dirty_in_window) {
  // Starting from the superviews' bounds keeps a call on an inner view from painting outside them.
  Rect clip = ConvertRectToWindow(bounds_);
  for (const View* v = superview_; v; v = v->superview_)
    clip = clip.Intersection(v->ConvertRectToWindow(v->bounds_));
  // Only for an area of whole pixels: an opaque view only partly covers
  // a pixel it crosses, where what lies under it shows.
  View* from = nullptr;
  const Rect& d = dirty_in_window;
  if (d.x() == std::floor(d.x()) && d.y() == std::floor(d.y()) && d.max_x() == std::floor(d.max_x()) &&
      d.max_y() == std::floor(d.max_y()))
    FindOpaqueCover(this, d.Intersection(clip), clip, &from);
  DisplayRecursive(this, context, dirty_in_window, clip, &from);
}

ViewSurface& View::EnsureSurface() {
  if (!surface_) {
    surface_.reset(new ViewSurface(*this));
    if (window_) window_->SurfaceAdded();
  }
  return *surface_;
}

View* View::HitTest(Point point) {
  if (hidden_ || !IsPointInside(point)) return nullptr;
  // Backwards, so the view drawn last, on top, is tried first. A subview's part outside this
  // view's bounds cannot be hit, because the check above has already failed there.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View* sub = *it;
    if (View* hit = sub->HitTest(sub->TransformToSuperview().Inverted().Apply(point))) return hit;
  }
  return this;
}

bool View::IsFirstResponder() const { return window_ && window_->first_responder() == this; }

int View::AddTrackingArea(const Rect& rect, uint32_t options, std::optional<Cursor> cursor) {
  TrackingArea a;
  // Ids start at 1 and are not reused after removal, so an old id cannot remove a newer area of
  // this view.
  a.id = next_tracking_id_++;
  a.rect = rect;
  a.options = options;
  a.cursor = cursor;
  tracking_areas_.push_back(a);
  return a.id;
}

bool View::RemoveTrackingArea(int id) {
  auto it = std::find_if(tracking_areas_.begin(), tracking_areas_.end(),
                         [id](const TrackingArea& a) { return a.id == id; });
  if (it == tracking_areas_.end()) return false;
  tracking_areas_.erase(it);
  if (window_) window_->inside_areas_.erase({this, id});
  return true;
}

// Goes through RemoveTrackingArea so that the window's inside_areas_ entries are erased as well.
void View::RemoveAllTrackingAreas() {
  while (!tracking_areas_.empty()) RemoveTrackingArea(tracking_areas_.back().id);
}

}  // namespace platform::ui

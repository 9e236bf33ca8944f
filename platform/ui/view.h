// A node of the retained view tree. A view has a frame (its rectangle in its
// superview's coordinates), bounds (its own coordinate space: origin and
// size), subviews drawn in order on top of it, and hidden state. Views are
// flipped by default (origin at the top left, y down); a view that returns
// false from IsFlipped() gets a bottom-left origin with y up, for drawing
// code that expects it. A frame is expressed the superview's way: in a
// non-flipped superview its origin is the view's bottom-left corner.
//
// Subviews are either borrowed (AddSubview(View*): whoever made the view
// keeps it and may delete it at any time; it then leaves the tree) or owned
// (AddSubview(unique_ptr)). Destroying a view detaches its borrowed
// subviews and destroys its owned ones. Main thread only.
//
// Event methods return true when they handled the event; the window passes
// an unhandled one to the superview.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/affine_transform.h"
#include "platform/gfx/context.h"
#include "platform/gfx/rect.h"
#include "platform/ui/cursor.h"
#include "platform/ui/key_event.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/scroll_event.h"
#include "platform/ui/tracking_area.h"

namespace platform::ui {

extern const char* const kViewFrameDidChangeNotification;
extern const char* const kViewWillBeDestroyedNotification;

class Menu;
class Window;
class ViewSurface;

class View {
 public:
  // How a view follows its superview's size changes (bits may combine).
  enum Autoresizing : uint32_t {
    kNotSizable = 0,
    kMinXMargin = 1u << 0,
    kWidthSizable = 1u << 1,
    kMaxXMargin = 1u << 2,
    kMinYMargin = 1u << 3,  // the top margin in a flipped superview
    kHeightSizable = 1u << 4,
    kMaxYMargin = 1u << 5,
    kFillSuperview = kWidthSizable | kHeightSizable,
  };

  View();
  explicit View(const gfx::Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Tree.
  View* superview() const { return superview_; }
  const std::vector<View*>& subviews() const { return subviews_; }
  Window* window() const;
  // Moves v (borrowed) to the end of this view's subviews.
  void AddSubview(View* v);
  // As above, and this view owns it. Returns it.
  View* AddSubview(std::unique_ptr<View> v);
  // Moves v (borrowed) to the start, below every other subview.
  void AddSubviewBelowOthers(View* v);
  // Gives back ownership when the superview owned this view (null
  // otherwise, and for a view without superview).
  std::unique_ptr<View> RemoveFromSuperview();
  bool IsDescendantOf(const View* other) const;
  // Reorders the subviews (their drawing order) by less, keeping the order
  // of equal ones.
  void SortSubviews(const std::function<bool(const View* a, const View* b)>& less);

  // Geometry.
  const gfx::Rect& frame() const { return frame_; }
  void SetFrame(const gfx::Rect& frame);
  void SetFrameOrigin(gfx::Point origin);
  void SetFrameSize(gfx::Size size);
  const gfx::Rect& bounds() const { return bounds_; }
  void SetBoundsOrigin(gfx::Point origin);
  virtual bool IsFlipped() const { return flipped_; }
  // Off by default. On: every frame change posts
  // kViewFrameDidChangeNotification, and destruction posts
  // kViewWillBeDestroyedNotification, with the view as the object on the
  // default centre.
  void SetPostsFrameChangedNotifications(bool on) { posts_frame_changed_ = on; }
  bool PostsFrameChangedNotifications() const { return posts_frame_changed_; }
  void SetFlipped(bool flipped);
  uint32_t autoresizing_mask() const { return autoresizing_; }
  void SetAutoresizingMask(uint32_t mask) { autoresizing_ = mask; }

  // Coordinates. A null view stands for the window.
  gfx::AffineTransform TransformToWindow() const;
  gfx::Point ConvertToWindow(gfx::Point p) const { return TransformToWindow().Apply(p); }
  gfx::Point ConvertFromWindow(gfx::Point p) const;
  gfx::Rect ConvertRectToWindow(const gfx::Rect& r) const { return TransformToWindow().Apply(r); }
  gfx::Rect ConvertRectFromWindow(const gfx::Rect& r) const;
  gfx::Point ConvertPointToView(gfx::Point p, const View* to) const;
  gfx::Point ConvertPointFromView(gfx::Point p, const View* from) const;
  // The part of the bounds not cut off by any superview, in own coordinates.
  gfx::Rect VisibleRect() const;

  // Hidden state. A hidden view and everything under it neither draws nor
  // gets mouse events, and gives up the focus.
  bool IsHidden() const { return hidden_; }
  void SetHidden(bool hidden);
  bool IsHiddenOrHasHiddenAncestor() const;
  // Whether its window is in a live resize.
  bool InLiveResize() const;

  // Drawing. Draw gets a context in the view's own coordinates, clipped to
  // its visible part, and the part that needs drawing.
  virtual void Draw(gfx::Context& context, const gfx::Rect& dirty) { (void)context, (void)dirty; }
  // Told of each shown view of a window about to draw (any part of it),
  // before any view draws: a view whose content is fetched only when it
  // is drawn brings it up to date here.
  virtual void WillDisplay() {}
  void SetNeedsDisplay();
  void SetNeedsDisplayInRect(const gfx::Rect& r);
  // Whether Draw paints every pixel of the bounds with an opaque colour:
  // a redraw of an area that such a view covers whole starts at it, the
  // views it covers left undrawn. False unless a view says so.
  virtual bool IsOpaque() const { return false; }
  // Draws this view and its visible subviews into a context set to window
  // coordinates (top-left, y down), limited to dirty_in_window.
  void DisplayTree(gfx::Context& context, const gfx::Rect& dirty_in_window);
  // The view's surface (view_surface.h), made on first use; null until
  // then. It goes with the view.
  ViewSurface& EnsureSurface();
  ViewSurface* surface() const { return surface_.get(); }

  // Hit testing. point is in this view's coordinates; the deepest visible
  // view there, later subviews first; null outside.
  virtual View* HitTest(gfx::Point point);
  virtual bool IsPointInside(gfx::Point point) const { return bounds_.Contains(point); }

  // Events.
  virtual bool MouseDown(const MouseEvent& e) { (void)e; return false; }
  virtual bool MouseUp(const MouseEvent& e) { (void)e; return false; }
  virtual bool MouseDragged(const MouseEvent& e) { (void)e; return false; }
  virtual void MouseMoved(const MouseEvent& e) { (void)e; }    // tracking areas with kMouseMoved
  virtual void MouseEntered(const MouseEvent& e) { (void)e; }  // tracking areas
  virtual void MouseExited(const MouseEvent& e) { (void)e; }
  virtual bool ScrollWheel(const ScrollEvent& e) { (void)e; return false; }
  virtual bool KeyDown(const KeyEvent& e) { (void)e; return false; }
  // The context menu for a mouse event over the view; null for none.
  virtual std::shared_ptr<Menu> MenuForEvent(const MouseEvent& e) { (void)e; return nullptr; }
  virtual bool KeyUp(const KeyEvent& e) { (void)e; return false; }

  // Focus.
  virtual bool AcceptsFirstResponder() const { return false; }
  // Asked before the focus moves; false refuses.
  virtual bool BecomeFirstResponder() { return true; }
  virtual bool ResignFirstResponder() { return true; }
  bool IsFirstResponder() const;
  // The window became active or inactive (told to every view in it).
  virtual void WindowActiveChanged(bool active) { (void)active; }

  // Tracking areas and cursors. CursorAt is asked for the view under the
  // mouse, then its superviews; without an answer the cursor of the
  // topmost tracking area there is shown, else the arrow.
  int AddTrackingArea(const gfx::Rect& rect, uint32_t options, std::optional<Cursor> cursor = {});
  bool RemoveTrackingArea(int id);
  void RemoveAllTrackingAreas();
  const std::vector<TrackingArea>& tracking_areas() const { return tracking_areas_; }
  virtual std::optional<Cursor> CursorAt(gfx::Point point) { (void)point; return std::nullopt; }

 protected:
  // The frame changed (size or origin). Subviews were resized already.
  virtual void FrameChanged(const gfx::Rect& old_frame) { (void)old_frame; }
  // The superview's size changed; the default applies the autoresizing mask.
  virtual void SuperviewSizeChanged(gfx::Size old_size);
  // The view is about to enter or leave a window (window() is still the
  // old one; new_window is null when it leaves every window).
  virtual void WindowWillChange(Window* new_window) { (void)new_window; }
  // The view entered or left a window.
  virtual void WindowChanged() {}
  // Its own hidden state is about to change / changed.
  virtual void HiddenWillChange(bool hidden) { (void)hidden; }
  virtual void HiddenChanged() {}
  // Its window began or ended a live resize.
  virtual void LiveResizeWillStart() {}
  virtual void LiveResizeDidEnd() {}

 private:
  friend class Window;
  void AttachSubview(View* v, std::unique_ptr<View> owned, bool below_others = false);
  void DetachFromSuperview();
  void SetWindowForTree(Window* w);
  // Transform from own coordinates to the superview's.
  gfx::AffineTransform TransformToSuperview() const;

  View* superview_ = nullptr;
  Window* window_ = nullptr;  // set on every view in a window's tree
  std::vector<View*> subviews_;
  std::vector<std::unique_ptr<View>> owned_;
  gfx::Rect frame_;
  gfx::Rect bounds_;
  bool flipped_ = true;
  bool hidden_ = false;
  bool posts_frame_changed_ = false;
  uint32_t autoresizing_ = kNotSizable;
  std::vector<TrackingArea> tracking_areas_;
  int next_tracking_id_ = 1;
  std::unique_ptr<ViewSurface> surface_;
};

}  // namespace platform::ui

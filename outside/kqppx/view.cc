/*
 * Places views in the tree and recomputes their frames when the super view changes size. A size
 * change arrives in SuperviewSizeChanged, goes through the overridable AdaptToSuperFrameSize and
 * ends in the adapter, whose result becomes the frame. Without an adapter the frame stays as it
 * is.
 */
#include "outside/kqppx/view.h"

#include "outside/kqppx/window.h"

namespace PPx {

FrameAdapter::~FrameAdapter() = default;

CGRect BindingsFrameAdapter::AdaptFrame(const View& view, const CGRect& old_super,
                                        const CGRect& new_super) {
  const CGRect f = view.GetFrame();
  const double dw = new_super.width() - old_super.width();
  const double dh = new_super.height() - old_super.height();
  double x = f.x(), y = f.y(), w = f.width(), h = f.height();
  // Growth of 20 widens a view bound on both sides, shifts one bound only on the right by 20, and
  // leaves any other alone.
  if (left_ && right_) w += dw;
  else if (right_) x += dw;
  // In a flipped super view y grows downwards, so its top is y = 0.
  const bool flipped = view.superview() == nullptr || view.superview()->IsFlipped();
  // Near is the side at y = 0, so one rule serves both orientations.
  const bool near = flipped ? top_ : bottom_;
  const bool far = flipped ? bottom_ : top_;
  if (near && far) h += dh;
  else if (far) y += dh;
  // A super view that shrinks by more than the view's size would otherwise give a negative extent.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  return CGRect(x, y, w, h);
}

View::View() = default;
View::~View() = default;

void View::Initialize(platform::ui::View* super, const CGRect& frame, bool visible, bool enabled) {
  SetFrame(frame);
  SetHidden(!visible);
  enabled_ = enabled;
  if (super != nullptr) super->AddSubview(this);
}

View* View::GetSuperView() const { return dynamic_cast<View*>(superview()); }

Window* View::GetOwnerWindow() const { return Window::FromSysWindow(window()); }

void View::AdaptToSuperFrameSize(const CGRect& old_super_frame, const CGRect& new_super_frame) {
  if (adapter_) SetFrame(adapter_->AdaptFrame(*this, old_super_frame, new_super_frame));
}

void View::SuperviewSizeChanged(platform::gfx::Size old_size) {
  // Only the size is passed in, so the old frame borrows the current origin.
  const CGRect now = superview() ? superview()->frame() : CGRect();
  AdaptToSuperFrameSize(CGRect(now.origin, old_size), now);
}

}  // namespace PPx

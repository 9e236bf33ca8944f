// The class library's views on the view tree: PPx::View is a view-tree
// view with the library's frame calls and an optional frame adapter that
// decides how the view follows its super view's size. Views are owned by
// whoever created them and placed in their super view as borrowed subviews.
#pragma once

#include <memory>

#include "outside/kqppx/ppx_types.h"
#include "platform/base/export.h"
#include "platform/ui/view.h"

namespace PPx {

class View;
class Window;

// Decides a view's new frame when its super view's frame changed.
class QVX_EXPORT FrameAdapter {
 public:
  virtual ~FrameAdapter();
  virtual CGRect AdaptFrame(const View& view, const CGRect& old_super_frame,
                            const CGRect& new_super_frame) = 0;
};

// Keeps the distance of each bound side to the same side of the super
// view; a side not bound keeps the size instead (both sides free: the view
// keeps its frame).
class QVX_EXPORT BindingsFrameAdapter : public FrameAdapter {
 public:
  BindingsFrameAdapter(bool left, bool top, bool right, bool bottom)
      : left_(left), top_(top), right_(right), bottom_(bottom) {}
  CGRect AdaptFrame(const View& view, const CGRect& old_super_frame,
                    const CGRect& new_super_frame) override;

 private:
  bool left_, top_, right_, bottom_;
};

class QVX_EXPORT View : public platform::ui::View {
 public:
  View();
  ~View() override;

  // Places the view in super (borrowed by it) with the frame, in super's
  // coordinates. A null super leaves the view where it is.
  void Initialize(platform::ui::View* super, const CGRect& frame, bool visible, bool enabled);

  CGRect GetFrame() const { return frame(); }
  // The frame moved to the origin: the view's own rectangle.
  CGRect GetLocalFrame() const { return CGRect(0, 0, frame().width(), frame().height()); }
  // The super view when it is a view of this library, else null.
  View* GetSuperView() const;
  // The window object of this library that holds the view, or null.
  Window* GetOwnerWindow() const;
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsVisible() const { return !IsHidden(); }

  void SetFrameAdapter(std::unique_ptr<FrameAdapter> adapter) { adapter_ = std::move(adapter); }
  FrameAdapter* GetFrameAdapter() const { return adapter_.get(); }

  // The super view's frame changed from old to new; the default lets the
  // frame adapter (if any) set the new frame.
  virtual void AdaptToSuperFrameSize(const CGRect& old_super_frame, const CGRect& new_super_frame);

 protected:
  void SuperviewSizeChanged(platform::gfx::Size old_size) override;

 private:
  std::unique_ptr<FrameAdapter> adapter_;
  bool enabled_ = true;
};

}  // namespace PPx

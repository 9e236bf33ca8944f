// The shadow window as a side popover: it stands beside a view, to its
// left (direction 1, arrow on its right edge) or to its right (direction
// 0, arrow on its left edge), the arrow's point level with the view's
// vertical middle, and follows the view and its parent window. A popover
// that would leave the screen on its side flips to the other once per
// placement and keeps that side; one that fits on neither stays on the
// side tried last. Any other direction leaves the window where it is and
// draws no background. The follow view is borrowed. Main thread only.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "widgetkit/popups/rovanta_shadow_window.h"

class QVX_EXPORT RovantaShadowArrowContentView : public RovantaShadowWindowContentView {
 public:
  explicit RovantaShadowArrowContentView(const platform::gfx::Rect& frame);

  int arrowDirection() const { return direction_; }
  void setArrowDirection(int direction) { direction_ = direction; }
  float arrowYRate() const { return rate_; }
  void setArrowYRate(float rate) { rate_ = rate; }
  float arrowOffsetY() const { return offset_y_; }
  void setArrowOffsetY(float offset) { offset_y_ = offset; }

  platform::gfx::Rect dialogRect() const override;
  platform::gfx::Rect clientRect() const override;
  void reLayout() override;
  // The y of the arrow's point in the view (0 without an arrow).
  double getArrowPointY() const;
  // The y of the arrow picture's bottom edge for a rate.
  double getArrowOffsetY_arrowImage(float rate, const platform::ui::ViewImage::Ptr& image) const;
  const platform::ui::ViewImage::Ptr& arrowImage() const;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  int direction_ = 0;
  platform::ui::ViewImage::Ptr background_, right_arrow_, left_arrow_;
  float rate_ = 0;
  float offset_y_ = 50;
};

class QVX_EXPORT RovantaShadowArrowWindow : public RovantaShadowWindow {
 public:
  // client: the client area's size (and origin); direction as above.
  RovantaShadowArrowWindow(const platform::gfx::Rect& client, int direction);
  ~RovantaShadowArrowWindow() override;

  RovantaShadowArrowContentView* arrowContentView() const;
  void popUpByNSView(platform::ui::View* view);
  void onFollowViewPositionChanged() override;
  void setContentSize(platform::gfx::Size size) override;
  void followPositionChanged();
  // Closing ends here: every observation, the parent and the follow view.
  void shadowWindowClosed(const platform::Notification& n);
  // Placements that ended with a flip (tests).
  int flips() const { return flips_; }

 private:
  void ObserveParent();
  platform::ScopedObserver parent_frame_, parent_move_, closed_;
  int flips_ = 0;
};

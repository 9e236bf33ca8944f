// The shared balloon tool tip of the control bar: a borderless panel at
// the status level whose balloon points down at a screen point, fades out
// over 0.5 s on closeToolTip, and closes itself after a time-out (0: it
// stays). Screen points are top-left, y down: the balloon sits above the
// point with its pointer's tip on it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/path.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "widgetkit/tnd_bleb_fading_animation.h"

class QVX_EXPORT AVToolTipView : public platform::ui::View {
 public:
  using View::View;
  void setMessage(const std::string& message);
  const std::string& message() const { return myMessage; }
  // The balloon for the rectangle being drawn (y up from its bottom): a box
  // from y 4 to the smaller of its height and 24 with corners of 3, and a
  // pointer 8 wide down to the bottom centre.
  platform::gfx::Path createBezierPath(const platform::gfx::Rect* rect) const;
  bool IsFlipped() const override { return false; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  std::string myMessage;
};

class QVX_EXPORT AVToolTipViewControl {
 public:
  AVToolTipViewControl();
  AVToolTipView* view() const { return myView; }
  // The view takes it; the window's content becomes the message's width in
  // the system font of 12, truncated, plus 10, at its current height.
  void setMessage(const std::string& message);
  std::string message() const { return myView->message(); }
  std::unique_ptr<AVToolTipView> takeView() { return std::move(owned_); }

 private:
  std::unique_ptr<AVToolTipView> owned_;
  AVToolTipView* myView;
};

class QVX_EXPORT AVToolTipMgr : public TndAnimationDelegate {
 public:
  static AVToolTipMgr* sharedInstance();
  // Drops the shared manager (reset hook).
  static void ResetForTesting();

  void showToolTip_timeout_centerPoint(const std::string& message, float timeout, platform::gfx::Point point);
  void closeToolTip();
  void animationDidEnd(TndBlebFadingAnimation* animation) override;

  platform::ui::Window* tipPanel() const { return myTipPanel.get(); }
  TndBlebFadingAnimation* animation() const { return myAnimation.get(); }
  AVToolTipViewControl* contentView() const { return myContentView.get(); }
  float timeoutSecs() const { return myTimeoutSecs; }
  bool closePending() const { return myCloseTimer.IsActive(); }

 private:
  AVToolTipMgr();
  std::unique_ptr<platform::ui::Window> myTipPanel;
  std::unique_ptr<TndBlebFadingAnimation> myAnimation;
  float myTimeoutSecs = 0;
  std::unique_ptr<AVToolTipViewControl> myContentView;
  platform::ScopedTimer myCloseTimer;
};

// A non-blocking animation that fades a window out: at each step of
// progress p (0 to 1) the window's alpha becomes 1 - p; when a run
// completes the delegate is told. Steps come from a timer on the current
// run loop, 30 a second. The window is borrowed and must outlive the
// animation (or the run be stopped first). Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/base/run_loop.h"

namespace platform::ui {
class Window;
}

class TndBlebFadingAnimation;

class TndAnimationDelegate {
 public:
  virtual ~TndAnimationDelegate() = default;
  virtual void animationDidEnd(TndBlebFadingAnimation* animation) { (void)animation; }
};

class QVX_EXPORT TndBlebFadingAnimation {
 public:
  explicit TndBlebFadingAnimation(platform::ui::Window* window);
  ~TndBlebFadingAnimation();
  TndBlebFadingAnimation(const TndBlebFadingAnimation&) = delete;
  TndBlebFadingAnimation& operator=(const TndBlebFadingAnimation&) = delete;

  void setDuration(double seconds) { duration_ = seconds; }
  double duration() const { return duration_; }
  void setDelegate(TndAnimationDelegate* delegate) { delegate_ = delegate; }
  void startAnimation();
  // Ends a run where it is, without telling the delegate.
  void stopAnimation();
  bool isAnimating() const { return timer_.IsActive(); }
  double currentProgress() const { return progress_; }

 private:
  void Step();
  platform::ui::Window* window_;
  TndAnimationDelegate* delegate_ = nullptr;
  double duration_ = 0.5;
  double progress_ = 0;
  platform::Duration start_{};
  platform::ScopedTimer timer_;
};

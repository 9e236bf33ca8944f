// A non-blocking animation that fades a window out: at each step of
// progress p (0 to 1) the window's alpha becomes 1 - p, linear whatever the
// curve; when a run completes the delegate is told. The class neither hides
// the window nor restores its alpha. The window is borrowed and must
// outlive the animation (or the run be stopped first); a null window is
// stepped through harmlessly. Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/ui/animation.h"

namespace platform::ui {
class Window;
}

class TndBlebFadingAnimation;

class TndAnimationDelegate {
 public:
  virtual ~TndAnimationDelegate() = default;
  virtual void animationDidEnd(TndBlebFadingAnimation* animation) { (void)animation; }
};

class QVX_EXPORT TndBlebFadingAnimation : public platform::ui::Animation {
 public:
  explicit TndBlebFadingAnimation(platform::ui::Window* window);

  void setWindow(platform::ui::Window* window) { window_ = window; }
  platform::ui::Window* window() const { return window_; }
  void setDuration(double seconds) { SetDuration(seconds); }
  void setDelegate(TndAnimationDelegate* delegate) { delegate_ = delegate; }
  void startAnimation() { Start(); }
  // Ends a run where it is, without telling the delegate.
  void stopAnimation() { Stop(); }
  bool isAnimating() const { return IsAnimating(); }
  double currentProgress() const { return current_progress(); }

  void SetCurrentProgress(double progress) override;
  void setCurrentProgress(double progress) { SetCurrentProgress(progress); }
  static void drawFadingWithWindow_progress(platform::ui::Window* window, double progress);

 private:
  platform::ui::Window* window_;
  TndAnimationDelegate* delegate_ = nullptr;
};

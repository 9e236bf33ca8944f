// Timed animations on the current run loop, never blocking: a progress
// driver that steps from 0 to 1 over a duration at a frame rate, and on
// top of it a window's alpha moved to a target and a window faded in or
// out. Steps run in every run-loop mode. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/run_loop.h"

namespace platform::ui {

class Window;

class Animation {
 public:
  enum class Curve { kEaseInOut, kEaseIn, kEaseOut, kLinear };

  Animation() = default;
  virtual ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  void SetDuration(double seconds) { duration_ = seconds < 0 ? 0 : seconds; }
  double duration() const { return duration_; }
  // Steps a second; 0 or less means the default of 60.
  void SetFrameRate(double fps) { frame_rate_ = fps; }
  double frame_rate() const { return frame_rate_ > 0 ? frame_rate_ : 60; }
  void SetCurve(Curve curve) { curve_ = curve; }
  Curve curve() const { return curve_; }

  // Starts from progress 0 (again, when running). Returns at once; the
  // steps come from a timer. A duration of 0 ends at the first step.
  void Start();
  // Leaves the progress where it is; the end callback is not called.
  void Stop();
  bool IsAnimating() const { return timer_.IsActive(); }

  // Called at the start with 0 and at every step, the last with 1.
  // Overrides call the base to keep the progress.
  virtual void SetCurrentProgress(double progress);
  double current_progress() const { return progress_; }
  // The progress through the curve.
  double current_value() const;

  // Called once when a run reaches progress 1; it may delete the animation.
  std::function<void(Animation&)> on_end;

 protected:
  // Before the first step of a run, and when it has reached 1 (before
  // on_end).
  virtual void WillStart() {}
  virtual void DidReachEnd() {}

 private:
  void Step();

  double duration_ = 0.5;
  double frame_rate_ = 0;
  Curve curve_ = Curve::kEaseInOut;
  double progress_ = 0;
  Duration start_{};
  ScopedTimer timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Moves a window's alpha from its value at the start to a target along
// the curve. The window is borrowed and must outlive the run.
class WindowAlphaAnimation : public Animation {
 public:
  WindowAlphaAnimation(Window* window, double target_alpha);
  void SetCurrentProgress(double progress) override;
  Window* window() const { return window_; }

 protected:
  void WillStart() override;

 private:
  Window* window_;
  double from_ = 1;
  double target_;
};

// Fade in: the window is shown at alpha 0 when the run starts and ends
// opaque. Fade out: from the window's alpha to 0; at the end the window is
// hidden and its alpha put back to 1, so a later showing is visible.
class WindowFadeAnimation : public WindowAlphaAnimation {
 public:
  enum class Effect { kFadeIn, kFadeOut };
  WindowFadeAnimation(Window* window, Effect effect);
  Effect effect() const { return effect_; }

 protected:
  void WillStart() override;
  void DidReachEnd() override;

 private:
  Effect effect_;
};

}  // namespace platform::ui

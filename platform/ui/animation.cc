/*
 * Drives animations from a repeating run-loop timer. Start calls WillStart, sets progress 0 and
 * arms the timer; each Step derives the progress from the clock and passes it to the virtual
 * SetCurrentProgress, where the window classes turn it into an alpha. At progress 1 the timer
 * stops, then DidReachEnd and on_end run.
 */
#include "platform/ui/animation.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/ui/window.h"

namespace platform::ui {

Animation::~Animation() { *alive_ = false; }

void Animation::Start() {
  timer_.Cancel();
  // Must come before progress 0 is set: the alpha animation records its starting alpha here, and
  // SetCurrentProgress then computes from it.
  WillStart();
  RunLoop& loop = RunLoop::Current();
  start_ = loop.Now();
  SetCurrentProgress(0);
  const auto step = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / frame_rate()));
  timer_ = ScopedTimer(loop, step, step, [this] { Step(); });
}

void Animation::Stop() { timer_.Cancel(); }

void Animation::SetCurrentProgress(double progress) { progress_ = std::clamp(progress, 0.0, 1.0); }

double Animation::current_value() const {
  const double p = progress_;
  switch (curve_) {
    case Curve::kLinear:
      return p;
    case Curve::kEaseIn:
      return p * p;
    case Curve::kEaseOut:
      return 1 - (1 - p) * (1 - p);
    case Curve::kEaseInOut:
      return (1 - std::cos(p * M_PI)) / 2;
  }
  return p;
}

void Animation::Step() {
  const double elapsed = std::chrono::duration<double>(RunLoop::Current().Now() - start_).count();
  // Elapsed time counts, not the number of steps, so late ticks do not lengthen the run: 0.25 s of
  // 0.5 s gives 0.5.
  const double p = duration_ > 0 ? std::clamp(elapsed / duration_, 0.0, 1.0) : 1.0;
  // An override of SetCurrentProgress may delete the animation; the weak pointer lives on the
  // stack and tells Step to touch no member afterwards.
  std::weak_ptr<bool> alive = alive_;
  SetCurrentProgress(p);
  if (alive.expired() || p < 1.0) return;
  timer_.Cancel();
  DidReachEnd();
  if (on_end) on_end(*this);
}

WindowAlphaAnimation::WindowAlphaAnimation(Window* window, double target_alpha)
    : window_(window), target_(target_alpha) {}

void WindowAlphaAnimation::WillStart() {
  if (window_ != nullptr) from_ = window_->alpha_value();
}

void WindowAlphaAnimation::SetCurrentProgress(double progress) {
  Animation::SetCurrentProgress(progress);
  if (window_ != nullptr) window_->SetAlphaValue(from_ + (target_ - from_) * current_value());
}

WindowFadeAnimation::WindowFadeAnimation(Window* window, Effect effect)
    : WindowAlphaAnimation(window, effect == Effect::kFadeIn ? 1.0 : 0.0), effect_(effect) {}

void WindowFadeAnimation::WillStart() {
  if (window() != nullptr && effect_ == Effect::kFadeIn) {
    // Alpha drops to 0 before Show so the window does not flash, and before the base class records
    // it as the start.
    window()->SetAlphaValue(0);
    window()->Show();
  }
  WindowAlphaAnimation::WillStart();
}

void WindowFadeAnimation::DidReachEnd() {
  if (window() == nullptr || effect_ != Effect::kFadeOut) return;
  // Hidden first, so that restoring the alpha is not seen.
  window()->Hide();
  window()->SetAlphaValue(1);
}

}  // namespace platform::ui

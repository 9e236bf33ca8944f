#include "widgetkit/tnd_bleb_fading_animation.h"

#include <algorithm>
#include <chrono>

#include "platform/ui/window.h"

namespace {
constexpr auto kStep = std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(1.0 / 30));
}

TndBlebFadingAnimation::TndBlebFadingAnimation(platform::ui::Window* window) : window_(window) {}

TndBlebFadingAnimation::~TndBlebFadingAnimation() { stopAnimation(); }

void TndBlebFadingAnimation::startAnimation() {
  platform::RunLoop& loop = platform::RunLoop::Current();
  start_ = loop.Now();
  progress_ = 0;
  if (window_ != nullptr) window_->SetAlphaValue(1.0);
  timer_ = platform::ScopedTimer(loop, kStep, kStep, [this] { Step(); });
}

void TndBlebFadingAnimation::stopAnimation() { timer_.Cancel(); }

void TndBlebFadingAnimation::Step() {
  const double elapsed = std::chrono::duration<double>(platform::RunLoop::Current().Now() - start_).count();
  progress_ = duration_ > 0 ? std::clamp(elapsed / duration_, 0.0, 1.0) : 1.0;
  if (window_ != nullptr) window_->SetAlphaValue(1.0 - progress_);
  if (progress_ < 1.0) return;
  timer_.Cancel();
  // The delegate may delete this animation.
  if (delegate_ != nullptr) delegate_->animationDidEnd(this);
}

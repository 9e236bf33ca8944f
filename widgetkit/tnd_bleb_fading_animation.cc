/*
 * Sets the window's alpha before the base class records the same progress, and forwards the end of
 * a run to the delegate.
 */
#include "widgetkit/tnd_bleb_fading_animation.h"

#include "platform/ui/window.h"

TndBlebFadingAnimation::TndBlebFadingAnimation(platform::ui::Window* window) : window_(window) {
  // The delegate may delete this animation.
  on_end = [this](platform::ui::Animation&) {
    // Keep this call last: members may be gone when it returns.
    if (delegate_ != nullptr) delegate_->animationDidEnd(this);
  };
}

void TndBlebFadingAnimation::SetCurrentProgress(double progress) {
  drawFadingWithWindow_progress(window_, progress);
  Animation::SetCurrentProgress(progress);
}

void TndBlebFadingAnimation::drawFadingWithWindow_progress(platform::ui::Window* window, double progress) {
  if (window != nullptr) window->SetAlphaValue(1.0 - progress);
}

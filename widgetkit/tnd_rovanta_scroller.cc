#include "widgetkit/tnd_rovanta_scroller.h"

#include <chrono>
#include <typeinfo>

#include "platform/ui/animation.h"

namespace widgetkit {

class ScrollerAlphaAnimation : public platform::ui::Animation {
 public:
  ScrollerAlphaAnimation(platform::ui::Scroller* s, double to) : scroller_(s), to_(to) {
    SetCurve(Curve::kLinear);
  }
  void SetCurrentProgress(double p) override {
    Animation::SetCurrentProgress(p);
    scroller_->SetAlpha(from_ + (to_ - from_) * current_value());
  }

 protected:
  void WillStart() override { from_ = scroller_->alpha(); }

 private:
  platform::ui::Scroller* scroller_;
  double from_ = 1, to_;
};

}  // namespace widgetkit

TndRovantaScroller::TndRovantaScroller(const platform::gfx::Rect& frame) : Scroller(frame) {
  // Over the bounds it was made with; a resize does not renew it.
  AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited | platform::ui::TrackingArea::kMouseMoved);
}

TndRovantaScroller::~TndRovantaScroller() = default;

bool TndRovantaScroller::isCompatibleWithOverlayScrollers() const {
  return typeid(*this) == typeid(TndRovantaScroller);
}

void TndRovantaScroller::AnimateAlpha(double to, double seconds) {
  if (animation_) animation_->Stop();
  animation_ = std::make_unique<widgetkit::ScrollerAlphaAnimation>(this, to);
  animation_->SetDuration(seconds);
  animation_->Start();
}

void TndRovantaScroller::SetValue(double value) {
  Scroller::SetValue(value);
  if (animation_) animation_->Stop();
  SetAlpha(1);
  pending_fade_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(1500),
                                        platform::Duration::zero(), [this] { fadeOut(); });
}

void TndRovantaScroller::fadeOut() {
  pending_fade_.Cancel();
  AnimateAlpha(0, 0.3);
}

void TndRovantaScroller::Draw(platform::gfx::Context& ctx, const platform::gfx::Rect&) {
  // No track: the knob alone.
  ctx.Save();
  ctx.SetAlpha(alpha());
  DrawKnob(ctx);
  ctx.Restore();
}

void TndRovantaScroller::MouseEntered(const platform::ui::MouseEvent&) {
  AnimateAlpha(1, 0.1);
  pending_fade_.Cancel();  // shown while the mouse stays
}

void TndRovantaScroller::MouseMoved(const platform::ui::MouseEvent&) {
  if (animation_) animation_->Stop();
  SetAlpha(1);
}

void TndRovantaScroller::MouseExited(const platform::ui::MouseEvent&) { fadeOut(); }

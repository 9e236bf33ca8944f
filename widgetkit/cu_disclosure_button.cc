/*
 * Runs the flashing and drawing of a triangle button whose colours come from a template argument.
 * SetAlertState records the alert first and then starts or stops the flashing; the timer calls
 * OnTimer, which counts down, swaps the colour and hands over to StopFlash at zero. StopFlash
 * picks the final colour from the alert flag, so the flag must be right before it runs.
 */
#include "widgetkit/cu_disclosure_button.h"

#include "widgetkit/tnd_meeting_additions.h"

namespace widgetkit {

const platform::gfx::Color& SystemDisclosureColours::Initial() {
  static const platform::gfx::Color c = platform::gfx::Color::Black();
  return c;
}
const platform::gfx::Color& SystemDisclosureColours::Base() {
  static const platform::gfx::Color c = platform::gfx::Color::White();
  return c;
}
const platform::gfx::Color& SystemDisclosureColours::Alert() {
  static const platform::gfx::Color c{1.0, 0.5, 0.0, 1.0};
  return c;
}
const platform::gfx::Color& KYRDisclosureColours::Base() {
  static const platform::gfx::Color c = TndMeetingAdditions::colorWithRGB_alpha(0x747474, 1);
  return c;
}
const platform::gfx::Color& KYRDisclosureColours::Alert() {
  static const platform::gfx::Color c{1.0, 99 / 255.0, 18 / 255.0, 1.0};
  return c;
}

}  // namespace widgetkit

template <typename Colours>
CUDisclosureButtonT<Colours>::CUDisclosureButtonT(const platform::gfx::Rect& frame)
    // A push-on, push-off button: each click turns it open or closed.
    : Button(frame, {}, Kind::kCheckBox), color_(Colours::Initial()) {}

template <typename Colours>
void CUDisclosureButtonT<Colours>::StartFlash(int flashes) {
  if (!IsFlashing())
    timer_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::milliseconds(500),
                                   std::chrono::milliseconds(500), [this] { OnTimer(); });
  // StartFlash(3) sets 6 ticks, about 3 s at 500 ms each. During a running flash this replaces
  // what is left rather than adding to it.
  flash_count_ = 2 * flashes;
}

template <typename Colours>
void CUDisclosureButtonT<Colours>::StopFlash() {
  timer_.Cancel();
  // IsFlashing looks at the timer's id, so the empty timer is what lets a later StartFlash make a
  // new one.
  timer_ = {};
  color_ = alert_ ? Colours::Alert() : Colours::Base();
  SetNeedsDisplay();
  flash_count_ = 0;
}

template <typename Colours>
void CUDisclosureButtonT<Colours>::OnTimer() {
  if (flash_count_ == 0) return;
  --flash_count_;
  ++ticks_;
  SetColor(ticks_ % 2 ? Colours::Base() : Colours::Alert());
  // The last tick's colour depends on the shared parity, so StopFlash has to set the final one.
  if (flash_count_ == 0) StopFlash();
}

template <typename Colours>
void CUDisclosureButtonT<Colours>::SetColor(const platform::gfx::Color& color) {
  color_ = color;
  SetNeedsDisplay();
}

template <typename Colours>
void CUDisclosureButtonT<Colours>::SetAlertState(bool alert) {
  if (alert) {
    if (alert_) {
      SetColor(Colours::Alert());
    } else {
      alert_ = true;
      StartFlash(3);
    }
  } else {
    alert_ = false;
    SetColor(Colours::Base());
    StopFlash();
  }
}

template <typename Colours>
void CUDisclosureButtonT<Colours>::WindowChanged() {
  if (!window()) {
    timer_.Cancel();
    timer_ = {};
  }
}

template <typename Colours>
void CUDisclosureButtonT<Colours>::Draw(platform::gfx::Context& ctx, const platform::gfx::Rect&) {
  // Points from (0, 0), whatever the bounds' origin.
  const double w = bounds().width(), h = bounds().height();
  constexpr double x = 0, y = 0;
  ctx.SetFillColor(color_);
  ctx.BeginPath();
  // The pressed shape wins over open and closed. In a 12 by 12 button it has the corners (8, 0),
  // (12, 12) and (0, 8); open gives (6, 12), (12, 0), (0, 0) and closed (0, 0), (12, 6), (0, 12).
  if (IsHighlighted()) {
    ctx.MoveTo({x + w / 1.5, y});
    ctx.LineTo({x + w, y + h});
    ctx.LineTo({x, y + h / 1.5});
  } else if (state()) {
    ctx.MoveTo({x + w / 2, y + h});
    ctx.LineTo({x + w, y});
    ctx.LineTo({x, y});
  } else {
    ctx.MoveTo({x, y});
    ctx.LineTo({x + w, y + h / 2});
    ctx.LineTo({x, y + h});
  }
  ctx.ClosePath();
  ctx.FillPath();
}

template class CUDisclosureButtonT<widgetkit::SystemDisclosureColours>;
template class CUDisclosureButtonT<widgetkit::KYRDisclosureColours>;

/*
 * Draws a track with a knob and turns presses into value changes. A press on the knob goes to
 * TrackKnob and one beside it to TrackScrollButtons. Both set the value, send the action and use
 * RunTrackingLoop, a nested run loop that holds the window's mouse_monitor until the button goes
 * up.
 */
#include "platform/ui/scroller.h"

#include <algorithm>

#include "platform/base/run_loop.h"
#include "platform/ui/window.h"

namespace platform::ui {

using gfx::Rect;

Scroller::Scroller(const Rect& frame) : Control(frame) {}

Scroller::~Scroller() {
  // Destroyed from inside its own loop: the window must not call it again.
  if (loop_window_) loop_window_->mouse_monitor = nullptr;
}

void Scroller::SetHorizontal(bool horizontal) {
  horizontal_ = horizontal;
  SetNeedsDisplay();
}

void Scroller::SetValue(double value) {
  value_ = std::clamp(value, 0.0, 1.0);
  // std::clamp lets NaN through, as its comparisons are false for it; NaN is also the one value
  // unequal to itself.
  if (!(value_ == value_)) value_ = 0;  // NaN
  SetNeedsDisplay();
}

void Scroller::SetKnobProportion(double proportion) {
  proportion_ = std::clamp(proportion, 0.0, 1.0);
  if (!(proportion_ == proportion_)) proportion_ = 1;
  SetNeedsDisplay();
}

Rect Scroller::KnobRect() const {
  const Rect b = bounds();
  const double length = horizontal_ ? b.width() : b.height();
  // At least 16 long, or the whole track if that is shorter. On a track of 200 a proportion of
  // 0.05 would give 10, so the knob is 16 and the value moves it over the other 184.
  const double knob = std::max(length * proportion_, std::min(length, 16.0));
  const double at = (length - knob) * value_;
  return horizontal_ ? Rect(b.x() + at, b.y() + 3, knob, b.height() - 6)
                     : Rect(b.x() + 3, b.y() + at, b.width() - 6, knob);
}

double Scroller::Along(gfx::Point window_point) const {
  const gfx::Point p = ConvertFromWindow(window_point);
  return horizontal_ ? p.x : p.y;
}

void Scroller::SetAlpha(double alpha) {
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  if (!(alpha_ == alpha_)) alpha_ = 1;
  SetNeedsDisplay();
}

void Scroller::DrawKnob(gfx::Context& c) {
  if (proportion_ >= 1) return;
  c.SetFillColor(gfx::Color{0.55, 0.55, 0.55, 1});
  c.FillRect(KnobRect());
}

void Scroller::Draw(gfx::Context& c, const Rect&) {
  c.Save();
  c.SetAlpha(alpha_);
  c.SetFillColor(gfx::Color{0.85, 0.85, 0.85, 1});
  c.FillRect(bounds());
  DrawKnob(c);
  c.Restore();
}

bool Scroller::MouseDown(const MouseEvent& e) {
  if (!enabled_ || !window()) return false;
  if (KnobRect().Contains(ConvertFromWindow(e.location))) TrackKnob(e);
  else TrackScrollButtons(e);
  return true;
}

void Scroller::RunTrackingLoop(const std::function<void(const MouseEvent&)>& on_drag) {
  Window* w = window();
  // One loop at a time: a second would clear loop_window_ while the first was still running.
  if (!w || loop_window_) return;
  loop_window_ = w;
  loop_done_ = false;
  std::function<bool(const MouseEvent&)> before = std::move(w->mouse_monitor);
  // on_drag is held by reference, so this monitor must come off before the call returns.
  w->mouse_monitor = [this, &on_drag](const MouseEvent& e) {
    if (e.type == MouseEvent::Type::kDragged) on_drag(e);
    if (e.type == MouseEvent::Type::kUp) {
      // The while below tests this flag, so a Run that returns before the button is up is entered
      // again.
      loop_done_ = true;
      RunLoop::Current().Stop();
    }
    return true;
  };
  while (!loop_done_) RunLoop::Current().Run(RunLoopMode::kEventTracking);
  w->mouse_monitor = std::move(before);
  loop_window_ = nullptr;
}

void Scroller::TrackKnob(const MouseEvent& down) {
  const Rect b = bounds();
  const double length = horizontal_ ? b.width() : b.height();
  const double knob = horizontal_ ? KnobRect().width() : KnobRect().height();
  const double start = Along(down.location), start_value = value_;
  RunTrackingLoop([&](const MouseEvent& e) {
    if (length <= knob) return;
    // Measured from the press and not from the last drag, so movement past an end does not shift
    // the knob against the pointer. With a track of 200 and a knob of 50, a drag of 30 adds 30 /
    // 150 = 0.2.
    SetValue(start_value + (Along(e.location) - start) / (length - knob));
    SendAction();
  });
}

void Scroller::TrackScrollButtons(const MouseEvent& down) {
  // A page towards the press, at once; the loop then waits for the release.
  const Rect k = KnobRect();
  const double at = Along(down.location);
  const double knob_start = horizontal_ ? k.x() : k.y();
  // One view's length in value units: at proportion 0.2 it is 0.2 / 0.8 = 0.25, as 200 of 1000
  // shown leaves 800 to scroll. A full knob gives 0 and avoids dividing by zero.
  const double page = proportion_ < 1 ? proportion_ / (1 - proportion_) : 0;
  SetValue(value_ + (at < knob_start ? -page : page));
  SendAction();
  RunTrackingLoop([](const MouseEvent&) {});
}

}  // namespace platform::ui

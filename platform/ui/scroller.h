// A scroll bar: a track with a knob whose place (value, 0 to 1) and length
// (knob proportion, 0 to 1) show which part of a document is in view.
// Pressing the knob drags it, pressing the track beside it pages towards
// the press; each change sends the action. Both run a tracking loop, as
// the system's scrollers do: the press does not return until the mouse
// button goes up, and meanwhile the scroller takes the window's mouse
// events (an up posted to the window also ends it). Main thread only.
#pragma once

#include "platform/ui/controls.h"

namespace platform::ui {

class Scroller : public Control {
 public:
  explicit Scroller(const gfx::Rect& frame = {});
  ~Scroller() override;

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal);
  double value() const { return value_; }
  virtual void SetValue(double value);  // kept in 0..1
  // The whole scroller's opacity, 1 at first (an overlaid scroller fades).
  double alpha() const { return alpha_; }
  void SetAlpha(double alpha);
  double knob_proportion() const { return proportion_; }
  void SetKnobProportion(double proportion);  // kept in 0..1
  // Kept for whoever copies one scroller's look to another; the drawing
  // here has one look.
  int arrows_position() const { return arrows_position_; }
  void SetArrowsPosition(int v) { arrows_position_ = v; }
  int control_tint() const { return control_tint_; }
  void SetControlTint(int v) { control_tint_ = v; }
  int control_size() const { return control_size_; }
  void SetControlSize(int v) { control_size_ = v; }

  gfx::Rect KnobRect() const;
  // The knob alone, as Draw paints it over the track.
  void DrawKnob(gfx::Context& context);
  // Run until the button goes up.
  virtual void TrackKnob(const MouseEvent& down);
  virtual void TrackScrollButtons(const MouseEvent& down);
  bool IsTrackingLoopRunning() const { return loop_window_ != nullptr; }

  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  bool MouseDown(const MouseEvent& e) override;

 private:
  // Takes the window's mouse events until an up; on_drag sees the drags.
  void RunTrackingLoop(const std::function<void(const MouseEvent&)>& on_drag);
  double Along(gfx::Point window_point) const;

  bool horizontal_ = false;
  double value_ = 0, proportion_ = 1;
  double alpha_ = 1;
  int arrows_position_ = 0, control_tint_ = 0, control_size_ = 0;
  Window* loop_window_ = nullptr;
  bool loop_done_ = false;
};

}  // namespace platform::ui

// Small controls drawn by the view layer: push buttons and check boxes, a
// stepper, a text field with an optional formatter, a label, an image view
// and a progress bar. A control sends its action (a callback given the
// control) when the user changes it; setting a value in code sends
// nothing. Disabled controls ignore the mouse and the keyboard. Main thread
// only.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Control : public View {
 public:
  using View::View;
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  std::function<void(Control&)> action;
  // Calls the action when there is one and the control is enabled.
  // Controls that do more on a click (pop a menu up) add it here.
  virtual void SendAction();

 protected:
  bool enabled_ = true;
};

class Button : public Control {
 public:
  enum class Kind { kPush, kCheckBox };
  explicit Button(const gfx::Rect& frame, std::string title = {}, Kind kind = Kind::kPush);
  Kind kind() const { return kind_; }
  // A check box keeps its state between clicks; a push button's stays off.
  void SetKind(Kind kind);
  const std::string& title() const { return title_; }
  void SetTitle(std::string title);
  // A picture shown instead of the title (scaled to fit).
  void SetImage(std::optional<gfx::Image> image);
  const std::optional<gfx::Image>& image() const { return image_; }
  // The check box's state (push buttons keep false).
  bool state() const { return state_; }
  void SetState(bool on);
  // As a click: a check box toggles, then the action is sent.
  void PerformClick();
  // Pressed: the mouse went down on it and is not yet up.
  bool IsHighlighted() const { return pressed_; }
  // Shown pressed (or not) whatever the mouse does, until the next press.
  void SetHighlighted(bool on);

  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  bool MouseDown(const MouseEvent& e) override;
  bool MouseUp(const MouseEvent& e) override;

 private:
  std::string title_;
  Kind kind_;
  std::optional<gfx::Image> image_;
  bool state_ = false;
  bool pressed_ = false;
};

// Up and down arrows: a click on the upper half steps the value up by the
// increment, on the lower half down; past an end it wraps to the other
// (when wrapping) or stays at the end.
class Stepper : public Control {
 public:
  explicit Stepper(const gfx::Rect& frame);
  double value() const { return value_; }
  void SetValue(double v);
  void SetRange(double min, double max);
  void SetIncrement(double increment) { increment_ = increment; }
  void SetWraps(bool wraps) { wraps_ = wraps; }
  double min() const { return min_; }
  double max() const { return max_; }
  // As the user's clicks: step, then send the action.
  void StepUp();
  void StepDown();

  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  bool MouseDown(const MouseEvent& e) override;

 private:
  void Step(double delta);
  double value_ = 0, min_ = 0, max_ = 59, increment_ = 1;
  bool wraps_ = true;
};

// A bar with a knob: horizontal, or vertical (minimum at the bottom) when
// taller than wide. The knob follows the mouse while it is down; a
// continuous slider sends its action on every change, any other only when
// the mouse goes up.
class Slider : public Control {
 public:
  static constexpr double kKnobSide = 12;
  explicit Slider(const gfx::Rect& frame);
  double value() const { return value_; }
  void SetValue(double v);  // kept inside min..max
  void SetRange(double min, double max);
  double min() const { return min_; }
  double max() const { return max_; }
  bool IsContinuous() const { return continuous_; }
  void SetContinuous(bool continuous) { continuous_ = continuous; }
  bool IsVertical() const { return bounds().height() > bounds().width(); }
  // The mouse went down on it and is not yet up.
  bool IsTracking() const { return tracking_; }
  // The knob's rectangle for the current value.
  gfx::Rect KnobRect() const;

  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  bool MouseDown(const MouseEvent& e) override;
  bool MouseDragged(const MouseEvent& e) override;
  bool MouseUp(const MouseEvent& e) override;

 private:
  // The value under a point of the view.
  double ValueAt(gfx::Point p) const;
  void TrackTo(const MouseEvent& e);
  double value_ = 0, min_ = 0, max_ = 1;
  bool continuous_ = true;
  bool tracking_ = false;
};

// Turns a field's value into text and back, and judges text while it is
// typed.
class Formatter {
 public:
  virtual ~Formatter() = default;
  virtual std::string StringForValue(std::optional<double> value) const = 0;
  virtual std::optional<double> ValueForString(const std::string& text) const = 0;
  // False refuses the edit (the text stays as it was).
  virtual bool IsPartialStringValid(const std::string& partial) const { (void)partial; return true; }
  // The same with the caret: the edit turned original (with [start,
  // start + length) selected) into *partial with the caret at *caret. A
  // formatter that rewrites the edit changes both, sets *replaced and
  // answers false; the field then shows what it wrote.
  virtual bool JudgeEdit(std::string* partial, size_t* caret, const std::string& original, size_t start,
                         size_t length, bool* replaced) const {
    (void)caret, (void)original, (void)start, (void)length;
    *replaced = false;
    return IsPartialStringValid(*partial);
  }
};

// One line of text. Editable fields take the keyboard as first responder:
// characters insert at the caret, Backspace and Delete remove, the arrows,
// Home and End move the caret; each edit is put to the formatter first.
// Editable and selectable fields keep a selection: a drag selects from the
// press to the pointer, a double click or Shortcut-A all of it, Shift with
// the arrows, Home and End extends it; Shortcut-C copies it to the
// clipboard, and in an editable field Shortcut-X cuts it, Shortcut-V
// pastes over it and typing replaces it. A click alone puts the caret at
// the end.
class TextField : public Control {
 public:
  explicit TextField(const gfx::Rect& frame);
  const std::string& StringValue() const { return text_; }
  void SetStringValue(std::string text);
  // Through the formatter (without one: the number as text and back).
  std::optional<double> ObjectValue() const;
  void SetObjectValue(std::optional<double> value);
  void SetFormatter(const Formatter* formatter) { formatter_ = formatter; }  // borrowed
  bool IsEditable() const { return editable_; }
  void SetEditable(bool editable) { editable_ = editable; }
  // Selectable without being editable (editable fields always are).
  bool IsSelectable() const { return selectable_ || editable_; }
  void SetSelectable(bool selectable) { selectable_ = selectable; }
  // The selection as byte offsets [start, start + length); empty at the
  // caret.
  size_t selection_start() const { return std::min(anchor_, caret_); }
  size_t selection_length() const { return std::max(anchor_, caret_) - selection_start(); }
  std::string SelectedText() const { return text_.substr(selection_start(), selection_length()); }
  void SelectAll();
  // Copies the selection (nothing when it is empty); false when there was
  // none.
  bool Copy();
  void SetBordered(bool bordered) { bordered_ = bordered; }
  void SetFont(gfx::Font font);
  const gfx::Font& font() const { return font_; }
  void SetTextColor(const gfx::Color& color);
  size_t caret() const { return caret_; }
  // Called after each accepted edit.
  std::function<void(TextField&)> on_change;
  // Called when Return ends the edit and when the field gives up the focus.
  std::function<void(TextField&)> on_end_editing;
  // Text pasted or dropped at the caret: as typing, through the formatter,
  // but line breaks and tabs are kept.
  void InsertText(const std::string& text);

  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;
  bool MouseDown(const MouseEvent& e) override;
  bool MouseDragged(const MouseEvent& e) override;
  bool KeyDown(const KeyEvent& e) override;
  bool AcceptsFirstResponder() const override { return IsSelectable() && enabled_; }
  bool ResignFirstResponder() override;

 protected:
  // The text inside the frame; the border is drawn before it.
  virtual void DrawInterior(gfx::Context& context, const gfx::Rect& frame);
  // The frame Draw gives DrawInterior (where clicks find their character).
  virtual gfx::Rect TextFrame() const { return bounds(); }

 private:
  // start and length: what the edit replaced in the old text.
  bool TryEdit(std::string candidate, size_t caret, size_t start, size_t length);
  // Replaces the selection (or inserts at the caret) with text.
  bool ReplaceSelection(const std::string& text);
  // The offset of the character boundary nearest x (view points).
  size_t OffsetAt(double x) const;
  // Moves the caret; the selection follows when extending, else collapses.
  void MoveCaret(size_t to, bool extend);
  std::string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  size_t press_offset_ = 0;
  bool selectable_ = false;
  const Formatter* formatter_ = nullptr;
  bool editable_ = true;
  bool bordered_ = true;
  gfx::Font font_;
  gfx::Color color_ = gfx::Color::Black();
};

// Text that is only shown.
class Label : public TextField {
 public:
  explicit Label(const gfx::Rect& frame, std::string text = {});
};

class ImageView : public View {
 public:
  using View::View;
  void SetImage(std::optional<gfx::Image> image);
  const std::optional<gfx::Image>& image() const { return image_; }
  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;

 private:
  std::optional<gfx::Image> image_;
};

// A bar filled from min to value of max, or, indeterminate, a moving
// stripe while animating.
class ProgressBar : public View {
 public:
  using View::View;
  double value() const { return value_; }
  void SetValue(double v);  // kept inside min..max
  void SetMaxValue(double max);
  double max() const { return max_; }
  void IncrementBy(double delta) { SetValue(value_ + delta); }
  bool IsIndeterminate() const { return indeterminate_; }
  void SetIndeterminate(bool on);
  bool IsAnimating() const { return animating_; }
  void StartAnimation();
  void StopAnimation();
  void SetUsesThreadedAnimation(bool on) { threaded_ = on; }
  bool UsesThreadedAnimation() const { return threaded_; }
  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;

 private:
  double value_ = 0, min_ = 0, max_ = 100;
  bool indeterminate_ = true;
  bool animating_ = false;
  bool threaded_ = true;
  int phase_ = 0;
  ScopedTimer timer_;
};

}  // namespace platform::ui

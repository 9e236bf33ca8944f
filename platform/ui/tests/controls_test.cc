/*
 * Sends mouse and key events through an offscreen window to real controls and checks their values,
 * actions, text, selection and drawing. The fixture makes a new window for each test; Add hands a
 * control to its content view, and Click and Type go through the window's dispatch, so hit testing
 * and the first responder take part. A text field must therefore be clicked or made first
 * responder before typed keys reach it. Some tests call KeyDown directly instead, to see whether a
 * control reports a key as handled.
 */
#include "platform/ui/controls.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/text_measurer.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/input_events.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/key_event.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { window_ = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {300, 200}); }
  // What a test copied stays in the process's clipboard for the next one.
  void TearDown() override { Clipboard::ResetForTesting(); }
  template <typename T, typename... A>
  T* Add(A&&... args) {
    // The content view owns the control. The returned pointer is good only as long as window_
    // holds the same window.
    return static_cast<T*>(window_->content_view().AddSubview(std::make_unique<T>(std::forward<A>(args)...)));
  }
  void Click(gfx::Point p) {
    MouseEvent down;
    down.type = MouseEvent::Type::kDown;
    down.location = p;
    window_->DispatchMouseEvent(down);
    MouseEvent up = down;
    up.type = MouseEvent::Type::kUp;
    window_->DispatchMouseEvent(up);
  }
  void Type(const KeyEvent& e) { window_->DispatchKeyEvent(e); }
  std::unique_ptr<Window> window_;
};

TEST_F(ControlsTest, ButtonsSendTheirActionOnAClickThatEndsInside) {
  Button* push = Add<Button>(gfx::Rect(10, 10, 80, 24), "Start");
  Button* box = Add<Button>(gfx::Rect(10, 50, 120, 20), "Return", Button::Kind::kCheckBox);
  int pushes = 0, toggles = 0;
  push->action = [&](Control&) { ++pushes; };
  // Switching on adds 1 and switching off adds 100, so a single sum tells how often each happened.
  box->action = [&](Control& c) { toggles += static_cast<Button&>(c).state() ? 1 : 100; };
  Click({20, 20});
  EXPECT_EQ(pushes, 1);
  EXPECT_FALSE(push->state());
  // Released outside: no action.
  MouseEvent down;
  down.type = MouseEvent::Type::kDown;
  down.location = {20, 20};
  window_->DispatchMouseEvent(down);
  MouseEvent up = down;
  up.type = MouseEvent::Type::kUp;
  // This point lies outside both buttons. The press began on push, and where the release falls
  // decides whether the action is sent.
  up.location = {200, 150};
  window_->DispatchMouseEvent(up);
  EXPECT_EQ(pushes, 1);

  Click({15, 60});
  Click({15, 60});
  EXPECT_EQ(toggles, 101);  // on, then off
  box->SetEnabled(false);
  Click({15, 60});
  // Being disabled blocks a click made from code too, not just the mouse.
  box->PerformClick();
  EXPECT_EQ(toggles, 101);
  push->SetTitle("Stop");
  EXPECT_EQ(push->title(), "Stop");
}

TEST_F(ControlsTest, StepperStepsByHalvesAndWraps) {
  // The frame covers y from 100 to 130, so the halves meet at 115: 105 steps up and 125 steps
  // down.
  Stepper* s = Add<Stepper>(gfx::Rect(100, 100, 20, 30));
  s->SetRange(0, 3);
  s->SetValue(2);
  std::vector<double> seen;
  s->action = [&](Control& c) { seen.push_back(static_cast<Stepper&>(c).value()); };
  Click({110, 105});  // upper half
  Click({110, 105});  // past the top: wraps
  Click({110, 125});  // lower half
  Click({110, 125});
  // From 2 up to 3, past the top to 0, below the bottom back to 3, then down to 2.
  EXPECT_EQ(seen, (std::vector<double>{3, 0, 3, 2}));
  s->SetWraps(false);
  s->SetValue(3);
  s->StepUp();
  EXPECT_EQ(s->value(), 3);
  s->SetValue(9);  // kept in range, no action
  EXPECT_EQ(s->value(), 3);
  // Four entries come from the clicks and the fifth from StepUp, which sends the action even
  // though the value stays at 3.
  EXPECT_EQ(seen.size(), 5u);
}

// Accepts digits only.
class DigitsFormatter : public Formatter {
 public:
  // The cast to long drops the fraction, so 42.0 reads "42"; to_string on the double itself would
  // give "42.000000". No value gives an empty text.
  std::string StringForValue(std::optional<double> v) const override {
    return v ? std::to_string(long(*v)) : std::string();
  }
  std::optional<double> ValueForString(const std::string& t) const override {
    // std::stod throws on an empty string, so an empty field must become no value before it is
    // reached.
    if (t.empty()) return std::nullopt;
    return std::stod(t);
  }
  // An empty text passes as well, since no refused character is found in it; the field can thus be
  // emptied while editing.
  bool IsPartialStringValid(const std::string& p) const override {
    return p.find_first_not_of("0123456789") == std::string::npos;
  }
};

TEST_F(ControlsTest, TextFieldEditsThroughItsFormatter) {
  TextField* field = Add<TextField>(gfx::Rect(10, 150, 100, 22));
  DigitsFormatter digits;
  field->SetFormatter(&digits);
  field->SetObjectValue(42);
  EXPECT_EQ(field->StringValue(), "42");
  int changes = 0;
  field->on_change = [&](TextField&) { ++changes; };
  Click({20, 160});
  EXPECT_EQ(window_->first_responder(), field);
  struct Step {
    KeyEvent key;
    const char* text;
  };
  // The steps build on each other. Left puts the caret between 2 and 7, so Backspace takes the 2;
  // Home then makes Delete take the 4, and the 1 typed at the front gives 17.
  const Step steps[] = {
      {KeyEvent::Character("7"), "427"},
      {KeyEvent::Character("x"), "427"},  // refused
      {KeyEvent::Special(KeyEvent::Key::kLeft), "427"},
      {KeyEvent::Special(KeyEvent::Key::kBackspace), "47"},
      {KeyEvent::Special(KeyEvent::Key::kHome), "47"},
      {KeyEvent::Special(KeyEvent::Key::kDelete), "7"},
      {KeyEvent::Character("1"), "17"},
  };
  for (const Step& s : steps) {
    Type(s.key);
    EXPECT_EQ(field->StringValue(), s.text);
  }
  // The 7, Backspace, Delete and the 1 changed the text. The refused x and the caret moves report
  // nothing.
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(field->ObjectValue(), 17);
  // Not editable: keys pass.
  Label* label = Add<Label>(gfx::Rect(150, 150, 100, 22), "Loading");
  EXPECT_FALSE(label->AcceptsFirstResponder());
  EXPECT_FALSE(label->KeyDown(KeyEvent::Character("a")));
  EXPECT_EQ(label->StringValue(), "Loading");
}

TEST_F(ControlsTest, TextFieldEndsEditingOnReturnAndOnLosingTheFocusAndTakesPastedLineBreaks) {
  TextField* field = Add<TextField>(gfx::Rect(10, 150, 100, 22));
  TextField* other = Add<TextField>(gfx::Rect(150, 150, 100, 22));
  std::string ended;
  field->on_end_editing = [&](TextField& f) { ended += "[" + f.StringValue() + "]"; };
  Click({20, 160});
  // InsertText takes line breaks and tabs as they are, while the same newline arriving below as a
  // typed character is dropped.
  field->InsertText("x\ny\t");
  EXPECT_EQ(field->StringValue(), "x\ny\t");  // kept, unlike typed control characters
  Type(KeyEvent::Character("\n"));
  EXPECT_EQ(field->StringValue(), "x\ny\t");
  Type(KeyEvent::Special(KeyEvent::Key::kReturn));
  EXPECT_EQ(ended, "[x\ny\t]");
  EXPECT_TRUE(window_->MakeFirstResponder(other));
  // Return ends editing but leaves the field first responder, so moving the focus to other ends it
  // a second time and the callback runs again.
  EXPECT_EQ(ended, "[x\ny\t][x\ny\t]");
  // Without the callback Return is left to others (a default button).
  EXPECT_FALSE(other->KeyDown(KeyEvent::Special(KeyEvent::Key::kReturn)));
}

TEST_F(ControlsTest, ProgressBarKeepsItsValueInRangeAndAnimatesOnlyIndeterminate) {
  ProgressBar* bar = Add<ProgressBar>(gfx::Rect(10, 100, 200, 12));
  EXPECT_TRUE(bar->IsIndeterminate());
  bar->StartAnimation();
  EXPECT_TRUE(bar->IsAnimating());
  // Becoming determinate stops an animation that is running, and the next StartAnimation has no
  // effect in that state.
  bar->SetIndeterminate(false);
  EXPECT_FALSE(bar->IsAnimating());
  bar->StartAnimation();
  EXPECT_FALSE(bar->IsAnimating());
  bar->SetMaxValue(10);
  bar->IncrementBy(4);
  bar->IncrementBy(9);
  // 4 + 9 is 13, which is held at the maximum of 10.
  EXPECT_EQ(bar->value(), 10);
  bar->SetValue(-3);
  EXPECT_EQ(bar->value(), 0);
  bar->SetValue(5);
  // Half the bar drawn in the bar colour.
  const gfx::Image shot = window_->Snapshot();
  // 5 of 10 fills half of the 200 points starting at x 10, so the fill ends at 110: x 50 is inside
  // it and x 180 is past it.
  EXPECT_EQ(shot.PixelAt(50, 106).b, 220);
  EXPECT_EQ(shot.PixelAt(180, 106), (gfx::Image::Pixel{255, 255, 255, 255}));
}

// The knob's centre runs over the bar less one knob: a vertical slider has
// its minimum at the bottom, a horizontal one at the left.
TEST_F(ControlsTest, SliderTakesTheValueUnderTheMouse) {
  struct Case {
    gfx::Rect frame;
    gfx::Point at;  // window points
    double want;
  };
  const double k = Slider::kKnobSide;
  // The vertical slider's knob centre runs from k / 2 to 90 - k / 2, so y 45 is the middle and y
  // 89, below the lowest centre, is held at 0. The horizontal frame is 100 + k wide, which leaves
  // a travel of exactly 100: 25 points past the first centre gives 0.25.
  const Case cases[] = {
      {gfx::Rect(0, 0, 22, 90), {11, 45}, 0.5},
      {gfx::Rect(0, 0, 22, 90), {11, k / 2}, 1.0},
      {gfx::Rect(0, 0, 22, 90), {11, 90 - k / 2}, 0.0},
      {gfx::Rect(0, 0, 22, 90), {11, 89}, 0.0},
      {gfx::Rect(20, 10, 100 + k, 16), {20 + k / 2 + 25, 18}, 0.25},
      {gfx::Rect(20, 10, 100 + k, 16), {21, 18}, 0.0},
      {gfx::Rect(20, 10, 100 + k, 16), {20 + 100 + k - 1, 18}, 1.0},
  };
  for (const Case& c : cases) {
    // A new window per case, so that no slider of an earlier case lies under the mouse. The old
    // window takes its slider with it.
    window_ = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {300, 200});
    auto* slider = Add<Slider>(c.frame);
    slider->SetRange(0, 1);
    // 0.8 is not the wanted value of any case, so a click that does nothing cannot pass.
    slider->SetValue(0.8);
    int sent = 0;
    slider->action = [&](Control&) { ++sent; };
    Click(c.at);
    EXPECT_DOUBLE_EQ(slider->value(), c.want) << c.frame.width() << " " << c.at.y;
    // The release at the point of the press adds no second action.
    EXPECT_EQ(sent, 1);
  }
}

TEST_F(ControlsTest, ASliderThatIsNotContinuousSendsOnlyOnRelease) {
  // The numbers below rest on a knob side of 12: the centre runs from 6 to 106, so a release at x
  // 81 gives 75.
  auto* slider = Add<Slider>(gfx::Rect(0, 0, 112, 16));
  slider->SetRange(0, 100);
  slider->SetContinuous(false);
  std::vector<double> sent;
  slider->action = [&](Control& c) { sent.push_back(static_cast<Slider&>(c).value()); };
  MouseEvent e;
  e.type = MouseEvent::Type::kDown;
  e.location = {6, 8};
  window_->DispatchMouseEvent(e);
  e.type = MouseEvent::Type::kDragged;
  e.location = {56, 8};
  window_->DispatchMouseEvent(e);
  EXPECT_TRUE(slider->IsTracking());
  // The press and the drag have been handled by now, but the action waits for the release.
  EXPECT_TRUE(sent.empty());
  e.type = MouseEvent::Type::kUp;
  e.location = {81, 8};
  window_->DispatchMouseEvent(e);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_DOUBLE_EQ(sent[0], 75);
  // A disabled slider ignores the mouse; values set in code send nothing.
  slider->SetEnabled(false);
  Click({6, 8});
  slider->SetValue(10);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_DOUBLE_EQ(slider->value(), 10);
}

// A slider or a text set again as it stands asks for no drawing (a strip
// sets its own on every tick, paused too); any change does.
TEST_F(ControlsTest, AValueOrTextSetAgainAsItStandsDrawsNothing) {
  auto* slider = Add<Slider>(gfx::Rect(0, 0, 112, 16));
  slider->SetRange(0, 100);
  slider->SetValue(40);
  auto* label = Add<Label>(gfx::Rect(10, 50, 200, 22), " 00:00:03  / 00:00:04");
  // Adding the views asks for drawing. It is done here so that the cases start from a window with
  // nothing left to draw.
  window_->DisplayIfNeeded();
  ASSERT_FALSE(window_->NeedsDisplay());
  // The cases run in order and each starts from the state the last one left. The value goes from
  // 40 to 100, then 41, stays 41 in the range to 200, and moves to 50 in the range 50 to 60. A
  // range given backwards counts as the same range.
  const struct {
    const char* what;
    std::function<void()> set;
    bool draws;
  } cases[] = {
      {"the same value", [&] { slider->SetValue(40); }, false},
      {"the same range", [&] { slider->SetRange(0, 100); }, false},
      {"the same range backwards", [&] { slider->SetRange(100, 0); }, false},
      {"a value past the end, kept at it",
       [&] {
         slider->SetValue(100);
         slider->SetValue(250);
       },
       true},
      {"past the end again", [&] { slider->SetValue(300); }, false},
      {"another value", [&] { slider->SetValue(41); }, true},
      {"a longer range, the value kept (the knob moves)", [&] { slider->SetRange(0, 200); }, true},
      {"a range that moves the value in", [&] { slider->SetRange(50, 60); }, true},
      {"the same text", [&] { label->SetStringValue(" 00:00:03  / 00:00:04"); }, false},
      {"another text", [&] { label->SetStringValue(" 00:00:04  / 00:00:04"); }, true},
      {"the same text over a selection",
       [&] {
         // Selecting asks for drawing itself, so that is drawn first. What is left to see is that
         // setting the same text drops the selection, which does need drawing.
         label->SelectAll();
         window_->DisplayIfNeeded();
         label->SetStringValue(" 00:00:04  / 00:00:04");
       },
       true},
  };
  for (const auto& c : cases) {
    window_->DisplayIfNeeded();
    c.set();
    EXPECT_EQ(window_->NeedsDisplay(), c.draws) << c.what;
  }
  EXPECT_DOUBLE_EQ(slider->value(), 50);
  EXPECT_EQ(label->selection_length(), 0u);
}

// A drag selects from the press to the pointer; the selection is copied,
// cut, pasted over and typed over with the keyboard.
TEST_F(ControlsTest, TextFieldSelectionCopiesCutsAndPastes) {
  Clipboard::ResetForTesting();
  TextField* field = Add<TextField>(gfx::Rect(10, 150, 200, 22));
  field->SetStringValue("Hello world");
  // The lambda below adds the frame's x of 10 and a text inset of 3 to the measured width, so
  // mouse points fall on character boundaries whatever the font's widths are.
  auto& measurer = gfx::TextMeasurer::Current();
  // Where a character boundary falls, in window points.
  auto at = [&](const char* prefix) { return 10 + 3 + measurer.Width(prefix, field->font()); };
  MouseEvent e;
  e.type = MouseEvent::Type::kDown;
  e.location = {at("Hello "), 160};
  window_->DispatchMouseEvent(e);
  e.type = MouseEvent::Type::kDragged;
  // 4 points past the last character; the selection stops at the end of the text.
  e.location = {at("Hello world") + 4, 160};
  window_->DispatchMouseEvent(e);
  e.type = MouseEvent::Type::kUp;
  window_->DispatchMouseEvent(e);
  EXPECT_EQ(window_->first_responder(), field);
  EXPECT_EQ(field->SelectedText(), "world");
  // The selection is filled behind its text, the rest of the field not.
  const gfx::Image shot = SnapshotView(*field);
  // The snapshot has the field's own coordinates, so the frame's x of 10 is taken off again. The
  // first pixel lies just inside the right edge of the selected w, the second just after the H,
  // outside the selection.
  const auto behind = shot.PixelAt(static_cast<int>(at("Hello w") - 10 - 1), 2);
  const auto before = shot.PixelAt(static_cast<int>(at("H") - 10), 2);
  // Little red with much blue tells the selection's fill from the white of the field.
  EXPECT_LT(behind.r, 200) << int(behind.r);
  EXPECT_GT(behind.b, 200);
  EXPECT_EQ(before, (gfx::Image::Pixel{255, 255, 255, 255}));
  Type(KeyEvent::Character("c", kShortcut));
  EXPECT_EQ(Clipboard::Get().Text(), "world");
  // Shift with the arrows moves the caret end of the selection.
  Type(KeyEvent::Special(KeyEvent::Key::kLeft, kShift));
  // The drag ended at the end of the text, so the caret is there and Shift with Left gives up the
  // d. That d stays when the X is typed.
  EXPECT_EQ(field->SelectedText(), "worl");
  Type(KeyEvent::Character("X"));  // typing replaces the selection
  EXPECT_EQ(field->StringValue(), "Hello Xd");
  Type(KeyEvent::Character("a", kShortcut));
  EXPECT_EQ(field->SelectedText(), "Hello Xd");
  Type(KeyEvent::Character("x", kShortcut));
  EXPECT_EQ(field->StringValue(), "");
  EXPECT_EQ(Clipboard::Get().Text(), "Hello Xd");
  Type(KeyEvent::Character("v", kShortcut));
  Type(KeyEvent::Character("v", kShortcut));
  // The second paste goes in at the caret, which the first one left behind its text.
  EXPECT_EQ(field->StringValue(), "Hello XdHello Xd");
  // Home with Shift, then Backspace: the selection goes.
  Type(KeyEvent::Special(KeyEvent::Key::kLeft));
  // Left moved the caret before the last d, so Shift with Home takes in everything but that
  // letter.
  Type(KeyEvent::Special(KeyEvent::Key::kHome, kShift));
  Type(KeyEvent::Special(KeyEvent::Key::kBackspace));
  EXPECT_EQ(field->StringValue(), "d");

  // A selectable label is selected and copied but not edited; a plain
  // label takes no part.
  Label* label = Add<Label>(gfx::Rect(10, 10, 200, 22), "Meeting 42");
  label->SetSelectable(true);
  e.type = MouseEvent::Type::kDown;
  e.location = {15, 20};
  e.click_count = 2;
  window_->DispatchMouseEvent(e);
  EXPECT_EQ(window_->first_responder(), label);
  // A press with a click count of 2 selects the whole text, not just the word under the mouse.
  EXPECT_EQ(label->SelectedText(), "Meeting 42");
  Type(KeyEvent::Character("c", kShortcut));
  EXPECT_EQ(Clipboard::Get().Text(), "Meeting 42");
  Type(KeyEvent::Character("x", kShortcut));
  Type(KeyEvent::Character("z"));
  EXPECT_EQ(label->StringValue(), "Meeting 42");
  Label* plain = Add<Label>(gfx::Rect(10, 50, 200, 22), "Loading");
  EXPECT_FALSE(plain->AcceptsFirstResponder());
  EXPECT_FALSE(plain->KeyDown(KeyEvent::Character("a", kShortcut)));
}

TEST_F(ControlsTest, InputEventsAreCounted) {
  // The count goes on across tests in the process, so only the difference is compared.
  const uint64_t before = InputEventsDispatched();
  Click({1, 1});
  Type(KeyEvent::Character("a"));
  // A click is two events, down and up, and the key is the third. They count although no control
  // was added to take them.
  EXPECT_EQ(InputEventsDispatched(), before + 3);
}

}  // namespace
}  // namespace platform::ui

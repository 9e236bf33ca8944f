/*
 * Drives a control view through a real window and checks which events reach its two handler
 * targets, in what order and with what data. The fixture installs one recording handler on the
 * view's own target and on its window target, each with its own Recorder, so a test can tell where
 * an event went. Tests dispatch a mouse or key event, or call the view directly, then compare the
 * recorded list. The remaining tests cover frames that follow the super view and the conversion to
 * 16-bit rectangles and points.
 */
#include "outside/kqppx/base_view.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "outside/kqppx/window.h"
#include "platform/ui/modifiers.h"

namespace PPx {
namespace {

using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

// The handler returns answer for whatever it gets. With the default the event counts as unhandled,
// so the view goes on to its follow-up events.
struct Recorder {
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  OSStatus answer = eventNotHandledErr;
  std::vector<int16_t> parts;
  char last_char = 0;
  uint32_t last_mods = 0;
};

OSStatus Record(EventHandlerCallRef, EventRef ev, void* user) {
  auto* r = static_cast<Recorder*>(user);
  r->seen.emplace_back(ev->GetClass(), ev->GetKind());
  int16_t part = 0;
  // The name ev before :: finds the namespace, not the parameter. A part is stored only when it
  // can be read, so parts lists the focus changes in order.
  if (ev->GetKind() == ev::kControlSetFocusPart &&
      ev->GetParameter(param::kControlPart, type::kSInt16, part) == noErr)
    r->parts.push_back(part);
  ev->GetParameter(param::kKeyChar, type::kChar, r->last_char);
  ev->GetParameter(param::kKeyModifiers, type::kUInt32, r->last_mods);
  return r->answer;
}

// An event kind missing from this list never shows up in seen, so a new expectation may need an
// entry here first.
const EventTypeSpec kAll[] = {
    {ev::kClassMouse, ev::kMouseDown},       {ev::kClassControl, ev::kControlClick},
    {ev::kClassControl, ev::kControlSetFocusPart},
    {ev::kClassControl, ev::kControlContextualMenuClick},
    {ev::kClassText, ev::kUnicodeForKeyEvent}, {ev::kClassKeyboard, ev::kRawKeyDown},
    {ev::kClassWindow, ev::kWindowCursorChange}, {ev::kClassControl, ev::kControlDraw},
};

class BaseViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = Window::Create({200, 100});
    host_.Initialize(&window_->GetContentView(), CGRect(0, 0, 200, 100), true, true);
    view_.Initialize(&host_, CGRect(10, 10, 100, 50), true, true, 0x159E);
    view_.SysEventTarget().Install(Record, kAll, &control_);
    view_.WindowEventTarget().Install(Record, kAll, &window_events_);
  }
  // Members are destroyed in reverse order, so the views go before the window whose view tree
  // borrows them.
  std::unique_ptr<Window> window_;
  View host_;
  BaseView view_;
  Recorder control_, window_events_;
};

TEST_F(BaseViewTest, OwnerWindowAndSuperView) {
  EXPECT_EQ(view_.GetOwnerWindow(), window_.get());
  EXPECT_EQ(view_.GetSuperView(), &host_);
  EXPECT_EQ(host_.GetSuperView(), nullptr);  // the content view is not ours
  EXPECT_EQ(view_.GetLocalFrame(), CGRect(0, 0, 100, 50));
}

TEST_F(BaseViewTest, UnhandledPressBecomesAClick) {
  MouseEvent e;
  e.type = MouseEvent::Type::kDown;
  // The point lies inside view_, which covers x 10 to 110 and y 10 to 60 of the host.
  e.location = {20, 20};
  window_->GetSysWindow()->DispatchMouseEvent(e);
  using P = std::pair<uint32_t, uint32_t>;
  // The window gives the focus to a view that takes it before the press.
  EXPECT_EQ(control_.seen, (std::vector<P>{{ev::kClassControl, ev::kControlSetFocusPart},
                                           {ev::kClassMouse, ev::kMouseDown},
                                           {ev::kClassControl, ev::kControlClick}}));
  // The press is offered to the window target too, while the focus part and the click stay with
  // the control target.
  EXPECT_EQ(window_events_.seen, (std::vector<P>{{ev::kClassMouse, ev::kMouseDown}}));

  // The view already has the focus, so the second press brings no new focus event. A secondary
  // press appears as the menu click alone, without kMouseDown.
  control_.seen.clear();
  e.button = MouseEvent::Button::kSecondary;
  window_->GetSysWindow()->DispatchMouseEvent(e);
  EXPECT_EQ(control_.seen, (std::vector<P>{{ev::kClassControl, ev::kControlContextualMenuClick}}));
}

TEST_F(BaseViewTest, FocusSendsFocusPartsAndKeysGoTextThenRaw) {
  ASSERT_EQ(view_.SetKeyboardFocus(1), noErr);
  EXPECT_TRUE(view_.IsFirstResponder());
  window_->GetSysWindow()->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kUp));
  using P = std::pair<uint32_t, uint32_t>;
  // Both recorders decline the text event, which is why the raw key event follows it.
  EXPECT_EQ(control_.seen, (std::vector<P>{{ev::kClassControl, ev::kControlSetFocusPart},
                                           {ev::kClassText, ev::kUnicodeForKeyEvent},
                                           {ev::kClassKeyboard, ev::kRawKeyDown}}));
  EXPECT_EQ(window_events_.last_char, 30);
  window_->GetSysWindow()->DispatchKeyEvent(KeyEvent::Character("c", platform::ui::kShortcut));
  EXPECT_EQ(window_events_.last_char, 'c');
  // The platform's shortcut modifier reaches handlers as cmdKey.
  EXPECT_EQ(window_events_.last_mods, cmdKey);
  ASSERT_EQ(view_.SetKeyboardFocus(kControlFocusNoPart), noErr);
  // Giving up the focus also sends a focus event, with part 0.
  EXPECT_EQ(control_.parts, (std::vector<int16_t>{1, 0}));
}

TEST_F(BaseViewTest, CursorComesFromTheHandlerThatShowsOne) {
  EXPECT_EQ(view_.CursorAt({5, 5}), std::nullopt);  // not handled
  // Claiming the event is not enough: the result stays empty until a handler also sets a cursor.
  window_events_.answer = noErr;
  EXPECT_EQ(view_.CursorAt({5, 5}), std::nullopt);  // handled, nothing shown
}

TEST_F(BaseViewTest, BindingsFollowTheSuperView) {
  view_.SetFrameAdapter(std::make_unique<BindingsFrameAdapter>(true, true, true, true));
  host_.SetFrameSize({300, 160});
  // The host grew by 100 and 60. With all four sides bound the view keeps its origin and takes up
  // the growth: 100 + 100 wide, 50 + 60 high.
  EXPECT_EQ(view_.GetFrame(), CGRect(10, 10, 200, 110));
  view_.SetFrameAdapter(std::make_unique<BindingsFrameAdapter>(false, false, true, true));
  host_.SetFrameSize({200, 100});
  // Only right and bottom are bound, so shrinking by 100 and 60 moves the view and keeps its size:
  // x = 10 - 100, y = 10 - 60. The y value relies on the host being flipped.
  EXPECT_EQ(view_.GetFrame(), CGRect(-90, -50, 200, 110));
}

TEST(BindingsFrameAdapter, NoBindingsKeepTheFrame) {
  View super, v;
  super.SetFrame(CGRect(0, 0, 100, 100));
  v.Initialize(&super, CGRect(5, 6, 7, 8), true, true);
  v.SetFrameAdapter(std::make_unique<BindingsFrameAdapter>(false, false, false, false));
  super.SetFrameSize({50, 50});
  EXPECT_EQ(v.GetFrame(), CGRect(5, 6, 7, 8));
}

TEST(QDRect, CutTowardZeroAndClamped) {
  // The edges are cut, not the size: right is 1.9 + 10.2 = 12.1, giving 12, and bottom is 2.5 +
  // 3.3 = 5.8, giving 5. The fields run top, left, bottom, right.
  EXPECT_EQ(BaseView::ToQDRect(CGRect(1.9, 2.5, 10.2, 3.3)), (QDRect{2, 1, 5, 12}));
  // The vertical value comes first here too, and each is held to the 16-bit range.
  EXPECT_EQ(BaseView::ToQDPoint({1e9, -1e9}), (QDPoint{-32768, 32767}));
}

}  // namespace
}  // namespace PPx

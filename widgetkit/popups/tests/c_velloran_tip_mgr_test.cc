/*
 * Exercises two kinds of tip: a tooltip whose position a delegate supplies, and a note panel shown
 * at the mouse pointer for a limited time. The manager's timer asks the delegate again and moves
 * the tooltip, until a close, a clean-up or the loss of the delegate or view ends it. The note
 * keeps itself on the screen and hides when its time is up or, if asked, when the pointer moves.
 * The fixture supplies a manual clock, fixed text widths, a known screen and a visible host
 * window.
 */
#include "widgetkit/popups/c_velloran_tip_mgr.h"

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"

namespace {

using platform::RunLoop;
using platform::RunLoopMode;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;

// Tests move the tooltip by writing to at; an empty value stands for a delegate that has no
// answer.
class MovingDelegate : public CVelloranTipMgrDelegate {
 public:
  std::optional<Point> getUITipPos() override { return at; }
  std::optional<Point> at = Point{10, 10};
};

class TipMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    Screen::SetFrameForTesting(Rect(0, 0, 1280, 1024));
    window_ = platform::ui::Window::Create({300, 200});
    window_->SetScreenFrame(Rect(100, 100, 300, 200));
    window_->Show();
  }
  void TearDown() override {
    // The window goes first, while the run loop, the measurer and the screen frame are still set
    // up.
    window_.reset();
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    Screen::SetFrameForTesting(Rect());
  }
  static void Advance(int ms, RunLoopMode mode = RunLoopMode::kDefault) {
    RunLoop::Current().RunFor(std::chrono::milliseconds(ms), mode);
  }
  // Pointer positions are given with y counted upward, like the note frames they are compared
  // with, and converted for the screen.
  static void PointerAt(Point y_up) { Screen::SetPointerLocation(Screen::PointFromYUp(y_up)); }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  std::unique_ptr<platform::ui::Window> window_;
};

TEST_F(TipMgrTest, TwoShowsMakeOneTooltip) {
  MovingDelegate delegate;
  CVelloranTipMgr mgr("Tip", &delegate, &window_->content_view());
  mgr.showUITip();
  CVelloranTooltip* tip = mgr.uiTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->window().IsVisible());
  EXPECT_TRUE(mgr.timerActive());
  EXPECT_EQ(mgr.uiTipOrigin(), (Point{10, 10}));
  // A repeated show reuses the tooltip, even with another width, so a pointer taken from uiTip()
  // before it still holds.
  mgr.showUITipWithWidth(100);
  EXPECT_EQ(mgr.uiTip(), tip);
  mgr.closeUITip();
  EXPECT_EQ(mgr.uiTip(), nullptr);
  EXPECT_FALSE(mgr.timerActive());
  mgr.closeUITip();  // idle: harmless
}

TEST_F(TipMgrTest, FollowsTheDelegateAlsoInAModalRun) {
  MovingDelegate delegate;
  CVelloranTipMgr mgr("Tip", &delegate, &window_->content_view());
  mgr.showUITip();
  const Rect before = mgr.uiTip()->frame();
  delegate.at = Point{50, 30};
  // Nothing tells the manager that the position changed. Only its timer can pick that up, and it
  // has to do so in the modal mode as well.
  Advance(100, RunLoopMode::kModalPanel);
  EXPECT_EQ(mgr.uiTipOrigin(), (Point{50, 30}));
  const Rect after = mgr.uiTip()->frame();
  // The view is flipped: 20 points further down on the screen.
  EXPECT_EQ(after.x() - before.x(), 40);
  EXPECT_EQ(after.y() - before.y(), -20);
  delegate.at = std::nullopt;  // no answer: (0, 0)
  Advance(100);
  EXPECT_EQ(mgr.uiTipOrigin(), (Point{0, 0}));
}

TEST_F(TipMgrTest, CleanUpForgetsDelegateAndView) {
  MovingDelegate delegate;
  CVelloranTipMgr mgr("Tip", &delegate, &window_->content_view());
  mgr.showUITip();
  mgr.cleanUp();
  EXPECT_EQ(mgr.uiTip(), nullptr);
  EXPECT_EQ(mgr.delegate(), nullptr);
  EXPECT_EQ(mgr.parentView(), nullptr);
}

TEST_F(TipMgrTest, DelegateGoingClosesTheTip) {
  auto delegate = std::make_unique<MovingDelegate>();
  CVelloranTipMgr mgr("Tip", delegate.get(), &window_->content_view());
  mgr.showUITip();
  delegate.reset();
  // The manager was handed a bare pointer, so it must notice that the delegate has gone before a
  // poll uses it. The tip is checked after some time has passed, unlike in the view case, where it
  // closes without the loop running.
  Advance(100);
  EXPECT_EQ(mgr.uiTip(), nullptr);
  EXPECT_FALSE(mgr.timerActive());
  // A timer left running would fire again here, with no delegate to ask.
  Advance(1000);
}

TEST_F(TipMgrTest, ViewGoingClosesTheTip) {
  MovingDelegate delegate;
  auto* view = window_->content_view().AddSubview(std::make_unique<platform::ui::View>(Rect(10, 10, 50, 50)));
  CVelloranTipMgr mgr("Tip", &delegate, view);
  mgr.showUITip();
  // After the removal the view still lives in owned. It ends with the reset, and the tip has to go
  // with it.
  auto owned = view->RemoveFromSuperview();
  owned.reset();
  EXPECT_EQ(mgr.uiTip(), nullptr);
  EXPECT_EQ(mgr.parentView(), nullptr);
  Advance(500);
}

// --- Note panel ---

TEST_F(TipMgrTest, NoteStaysOnTheScreen) {
  CUNoteTextTipWindow note;
  const std::string text = "Note";
  note.setString(&text);
  // Four characters of 6 points make 24; the field adds 5 and the edges 2 on each side, so the
  // note is 33 wide. Inside, the field is 33 - 4 = 29 by 20 - 4 = 16.
  EXPECT_EQ(note.frame().size, (platform::gfx::Size{24 + 5 + 4, 20}));
  EXPECT_EQ(note.textFieldFrame(), Rect(2, 2, 29, 16));
  struct Case {
    Point pointer, origin;
  } cases[] = {{{300, 400}, {300, 400}}, {{1270, 1020}, {1280 - 33, 1004}}, {{-10, -10}, {0, 0}}};
  // The note starts at the pointer and is pushed back onto the screen. At (1270, 1020) it would
  // reach to 1303 and 1040, so it moves to 1280 - 33 = 1247 and 1024 - 20 = 1004. Negative
  // positions become 0.
  for (const Case& c : cases) {
    PointerAt(c.pointer);
    note.showUnderMousePos_moveStop(3, false);
    EXPECT_EQ(note.frame().origin, c.origin);
    EXPECT_TRUE(note.window().IsVisible());
  }
}

TEST_F(TipMgrTest, NoteTimeAndMoveStop) {
  CUNoteTextTipWindow note;
  const std::string text = "Note";
  note.setString(&text);
  PointerAt({300, 400});
  note.showUnderMousePos_moveStop(2, false);
  // The time is in seconds and ends exactly: still visible at 1999 ms, hidden at 2000 ms, with the
  // timer stopped too.
  Advance(1999);
  EXPECT_TRUE(note.window().IsVisible());
  Advance(1);
  EXPECT_FALSE(note.window().IsVisible());
  EXPECT_FALSE(note.timerActive());

  // After this jump the limit must count from the moment of the show; counted from zero, the 5 s
  // would long be over.
  clock_.Set(std::chrono::seconds(100));
  note.showUnderMousePos_moveStop(5, true);
  Advance(1000);
  EXPECT_TRUE(note.window().IsVisible());  // the pointer stayed
  // One point of movement is enough, and the note is gone 1.5 s after the show, well before its 5
  // s.
  PointerAt({301, 400});
  Advance(500);
  EXPECT_FALSE(note.window().IsVisible());

  // Neither a zero nor a negative time brings the note up or leaves a timer running.
  note.showUnderMousePos_moveStop(0, false);
  note.showUnderMousePos_moveStop(-3, true);
  EXPECT_FALSE(note.window().IsVisible());
  EXPECT_FALSE(note.timerActive());
}

TEST_F(TipMgrTest, NoteWiderThanTheScreenIsCutInTheMiddle) {
  CUNoteTextTipWindow note;
  const std::string text = "BEGIN" + std::string(300, 'x') + "END";
  note.setString(&text);
  // The 308 characters would need 1848 points. The field stops at the screen width less 200, and
  // the text is shortened to fit.
  EXPECT_EQ(note.textFieldFrame().width(), 1280 - 200);
  const std::string shown = note.shownText();
  EXPECT_EQ(shown.substr(0, 5), "BEGIN");
  EXPECT_EQ(shown.substr(shown.size() - 3), "END");
  EXPECT_NE(shown.find("\u2026"), std::string::npos);
  EXPECT_LE(platform::gfx::TextMeasurer::Current().Width(shown, platform::gfx::Font{"DejaVu Sans", 12}), 1080);
  // The lower bound keeps the cut from taking too much: 1080 - 1070 = 10 is less than two
  // characters of 6 points.
  EXPECT_GT(platform::gfx::TextMeasurer::Current().Width(shown, platform::gfx::Font{"DejaVu Sans", 12}), 1070);
  const Rect before = note.frame();
  // Null empties the text but leaves the frame alone, unlike a normal text, which sizes the note.
  note.setString(nullptr);
  EXPECT_EQ(note.text(), "");
  EXPECT_EQ(note.frame(), before);
}

}  // namespace

/*
 * Checks a scroller that fades away when idle, and a round-cornered box with a middle line. Time
 * comes from a manual clock driven through the run loop, so delays and fades are stepped to exact
 * moments without waiting. Scrolling, entering and moving the mouse all bring the scroller back to
 * full alpha, but only scrolling starts the long wait before a fade. The drawing tests record
 * operations and compare fills and path points.
 */
#include "widgetkit/tnd_rovanta_scroller.h"

#include <chrono>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/recording_context.h"
#include "widgetkit/tnd_meeting_additions.h"
#include "widgetkit/tnd_rovanta_round_rect_view.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;

class RovantaScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::Current().SetClock(&clock_); }
  // The run loop holds a pointer to this fixture's clock, so it is reset before the clock goes
  // away.
  void TearDown() override { platform::RunLoop::ResetForTesting(); }
  void Advance(int ms) { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(ms)); }
  platform::ManualClock clock_;
};

TEST_F(RovantaScrollerTest, FadesOverThreeTenthsOfASecondFromOneAndAHalfAfterTheLastScroll) {
  TndRovantaScroller s(Rect(0, 0, 15, 100));
  // Starts hidden, so the check after the scroll shows that it appears at once, without a fade-in.
  s.SetAlpha(0);
  s.setFloatValue(0.2);
  EXPECT_EQ(s.alpha(), 1);
  Advance(1000);
  // At 1000 ms this moves the start of the fade from 1500 to 2500, so at 2400 the scroller is
  // still fully visible.
  s.setFloatValue(0.3);  // the fade waits again
  Advance(1400);
  EXPECT_EQ(s.alpha(), 1);
  Advance(150);  // 1.55 s after the last scroll: fading
  EXPECT_GT(s.alpha(), 0.5);
  EXPECT_LT(s.alpha(), 1);
  // Now 2700 ms, 200 of the fade's 300 done; the last step reaches its end at 2800.
  Advance(150);
  EXPECT_LT(s.alpha(), 0.5);
  Advance(100);
  EXPECT_NEAR(s.alpha(), 0, 1e-6);
}

TEST_F(RovantaScrollerTest, EnteringDuringTheFadeBringsItBackAndHoldsIt) {
  TndRovantaScroller s(Rect(0, 0, 15, 100));
  s.setFloatValue(0.5);
  // The wait of 1500 plus 150, which is halfway through the fade.
  Advance(1650);
  const double fading = s.alpha();
  ASSERT_LT(fading, 1);
  ASSERT_GT(fading, 0);
  platform::ui::MouseEvent e;
  s.MouseEntered(e);
  Advance(100);
  EXPECT_NEAR(s.alpha(), 1, 1e-6);
  // With the mouse inside no fade is waiting, however long it stays.
  Advance(5000);
  EXPECT_EQ(s.alpha(), 1);
  EXPECT_FALSE(s.fadeOutPending());
  // Leaving starts the fade at once: 300 ms later it is over, with no wait of 1.5 s first.
  s.MouseExited(e);
  Advance(300);
  EXPECT_NEAR(s.alpha(), 0, 1e-6);
  s.MouseMoved(e);
  EXPECT_EQ(s.alpha(), 1);
}

TEST_F(RovantaScrollerTest, APendingFadeGoesWithTheScroller) {
  auto s = std::make_unique<TndRovantaScroller>(Rect(0, 0, 15, 100));
  s->setFloatValue(0.5);
  EXPECT_TRUE(s->fadeOutPending());
  s.reset();
  Advance(3000);  // nothing runs on the gone scroller
}

TEST_F(RovantaScrollerTest, OnlyTheClassItselfIsOverlaidAndItDrawsNoTrack) {
  // Differs by type only; the overlay answer holds for the exact class and is not inherited.
  struct Sub : TndRovantaScroller {
    using TndRovantaScroller::TndRovantaScroller;
  };
  TndRovantaScroller s(Rect(0, 0, 15, 100));
  Sub sub(Rect(0, 0, 15, 100));
  EXPECT_TRUE(s.isCompatibleWithOverlayScrollers());
  EXPECT_FALSE(sub.isCompatibleWithOverlayScrollers());
  EXPECT_EQ(TndRovantaScroller::zeroWidth(), 0);
  s.SetKnobProportion(0.5);
  RecordingContext rec;
  s.Draw(rec, s.bounds());
  int fills = 0;
  for (auto& op : rec.ops())
    if (op.kind == RecordingContext::OpKind::kFillRect) {
      ++fills;
      // The knob is the only rectangle filled, so a track behind it would show up as a second
      // fill.
      EXPECT_EQ(op.rect, s.KnobRect());
    }
  EXPECT_EQ(fills, 1);
}

TEST(RovantaRoundRectViewTest, TheHeaderColourTurnsClearAndTheMiddleLineFollowsHalfTheHeight) {
  TndRovantaRoundRectView box(Rect(0, 0, 100, 60));
  box.setRadiusConer(4);
  box.setLineColor(TndMeetingAdditions::colorWithRGB_alpha(0xCCCCCC, 1));
  // The colour has no value until the first Draw, which sets it to clear.
  EXPECT_FALSE(box.tableHeaderColor().has_value());
  // Two heights show that the middle is worked out afresh for each drawing: 30 for 60, 45 for 90.
  for (double h : {60.0, 90.0}) {
    box.SetFrameSize({100, h});
    RecordingContext rec;
    box.Draw(rec, box.bounds());
    EXPECT_EQ(box.tableHeaderColor(), platform::gfx::Color::Clear());
    // White ground, then border and fill of the whole box, then of the
    // lower half.
    std::vector<platform::gfx::Color> fills;
    for (auto& op : rec.ops())
      if (op.kind == RecordingContext::OpKind::kFillPath || op.kind == RecordingContext::OpKind::kFillRect)
        fills.push_back(op.color);
    ASSERT_EQ(fills.size(), 5u);
    EXPECT_EQ(fills[0], platform::gfx::Color::White());
    EXPECT_EQ(fills[1], box.lineColor());
    EXPECT_EQ(fills[2], platform::gfx::Color::Clear());
    EXPECT_EQ(fills[3], box.lineColor());
    EXPECT_EQ(fills[4], platform::gfx::Color::White());
    // The lower half's border reaches the middle.
    double top = 0;
    bool in_last = false;
    int path = 0;
    for (auto& op : rec.ops()) {
      if (op.kind == RecordingContext::OpKind::kFillPath) ++path;
      // True once two paths have been filled, the whole box's border and its inside, and until the
      // third is. The points gathered meanwhile build the lower half's border; the white ground
      // does not count, being a plain rectangle fill.
      in_last = path == 2;
      if (in_last && !op.points.empty() && op.kind != RecordingContext::OpKind::kFillPath)
        for (auto& p : op.points) top = std::max(top, p.y);
    }
    EXPECT_DOUBLE_EQ(top, h / 2) << h;
  }
}

}  // namespace

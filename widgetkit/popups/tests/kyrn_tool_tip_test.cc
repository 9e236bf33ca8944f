/*
 * Drives the one shared tool tip through its static functions and checks where it lands, how it
 * wraps and when it goes away. A test shows a tip, runs the run loop for a stated time, then reads
 * the frame, the fading state or the count of checks from shared(). The tip and its user data are
 * shared by the whole process, so the fixture fixes the pointer before a test and releases the tip
 * after it.
 */
#include "widgetkit/popups/kyrn_tool_tip.h"

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::RunLoop;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::Screen;

// Text 5.5 points a character at 11 (lines 11 high); the screen 1280 x 1024.
class KYRNToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen::SetPointerLocation({10, 10}); }
  // Runs before world_ is destroyed, so the tip is released while its screen still exists, and the
  // next test starts without this one's text or user data.
  void TearDown() override { KYRNToolTip::release(); }
  // Runs until the tip has gone, by 10 ms steps; how long it took.
  std::chrono::milliseconds UntilHidden(std::chrono::milliseconds limit) {
    std::chrono::milliseconds t{0};
    // The limit ends the loop for a tip that does not go; a tip already hidden gives 0.
    while (KYRNToolTip::isVisible() && t < limit) {
      RunLoop::Current().RunFor(std::chrono::milliseconds(10));
      t += std::chrono::milliseconds(10);
    }
    return t;
  }
  widgetkit_testing::PopupWorld world_{Rect(0, 0, 1280, 1024)};
};

TEST_F(KYRNToolTipTest, FourHundredPointsStayOnOneLineAndTheTipHangsBelowThePoint) {
  const Point p{200, 500};
  KYRNToolTip::setString_ptScreen(std::string(72, 'x') + "xxxxxxx", &p);  // 79 x 5.5 = 434.5: wraps
  EXPECT_EQ(KYRNToolTip::shared()->window().size().width, 400);
  // 72 x 5.5 = 396 is within 400, so the line is not wrapped; the window is then 396 + 20 = 416
  // wide and 11 + 1 = 12 high.
  const std::string one_line(72, 'x');  // 396
  KYRNToolTip::setString_ptScreen(one_line, &p);
  EXPECT_EQ(KYRNToolTip::shared()->window().size(), (platform::gfx::Size{416, 12}));
  // Screen frames are y up: the bottom is 500 - 12 = 488, which puts the top edge on the point.
  EXPECT_EQ(KYRNToolTip::shared()->frame(), Rect(200, 488, 416, 12));
  const Point edge{1200, 500};
  KYRNToolTip::setString_ptScreen(one_line, &edge);
  // From x 1200 the tip would end at 1616, so it is pushed left until it ends at the screen's
  // edge.
  EXPECT_EQ(KYRNToolTip::shared()->frame().x(), 1280 - 416);
  const Point zero{0, 0};
  KYRNToolTip::setString_ptScreen("tip", &zero);  // 0 - height is negative: above the point
  EXPECT_EQ(KYRNToolTip::shared()->frame().origin, (Point{0, 0}));
}

TEST_F(KYRNToolTipTest, AtZeroTheColouredAndTimeoutShowsCentreOnTheScreen) {
  // For these two calls (0, 0) means the middle of the screen, while the plain
  // setString_ptScreen() takes it as a real point.
  const Point zero{0, 0};
  for (int kind = 0; kind < 2; ++kind) {
    if (kind == 0)
      KYRNToolTip::setString_ptScreen_withBackgroundColor_withTextColor_withBorderColor(
          "tip", &zero, std::nullopt, platform::gfx::Color{1, 0, 0, 1}, std::nullopt);
    else
      KYRNToolTip::setString_ptScreen_timeoutMilliseconds("tip", &zero, 2500);
    const Rect f = KYRNToolTip::shared()->window().screen_frame();
    EXPECT_EQ(f.x() + f.width() / 2, 640) << kind;
    EXPECT_EQ(f.y() + f.height() / 2, 512) << kind;
  }
}

TEST_F(KYRNToolTipTest, TimeoutsFadeAfterWholeSecondsOrTheirOwnShorterTime) {
  const Point p{300, 300};
  KYRNToolTip::setString_ptScreen_timeoutMilliseconds("tip", &p, 2500);
  // 2500 ms counts as two whole seconds, so the fade is expected between 1990 and 2010 ms. A time
  // under a second, as the 500 below, is kept as it is.
  RunLoop::Current().RunFor(std::chrono::milliseconds(1990));
  EXPECT_FALSE(KYRNToolTip::shared()->fading());
  RunLoop::Current().RunFor(std::chrono::milliseconds(20));
  EXPECT_TRUE(KYRNToolTip::shared()->fading());
  // Twelve 0.05 s steps from 0.95.
  const auto fade = UntilHidden(std::chrono::seconds(2));
  // Twelve steps take 550 to 600 ms, depending on whether the first comes at once, and up to 10 ms
  // had passed before the counting began.
  EXPECT_GE(fade.count(), 540);
  EXPECT_LE(fade.count(), 600);
  EXPECT_FALSE(KYRNToolTip::shared()->fading());  // the fade stopped with the window

  KYRNToolTip::setString_ptScreen_timeoutMilliseconds("tip", &p, 500);
  RunLoop::Current().RunFor(std::chrono::milliseconds(490));
  EXPECT_FALSE(KYRNToolTip::shared()->fading());
  RunLoop::Current().RunFor(std::chrono::milliseconds(20));
  EXPECT_TRUE(KYRNToolTip::shared()->fading());
  (void)UntilHidden(std::chrono::seconds(2));
  // Hidden before its timeout, the check runs every half second, not on
  // every turn of the loop.
  KYRNToolTip::setString_ptScreen_timeoutMilliseconds("tip", &p, 500);
  KYRNToolTip::hide();
  // The counter is a running total, so the difference counts: 1010 ms hold the checks at 500 and
  // 1000.
  const int before = KYRNToolTip::shared()->checks();
  RunLoop::Current().RunFor(std::chrono::milliseconds(1010));
  EXPECT_EQ(KYRNToolTip::shared()->checks() - before, 2);
}

TEST_F(KYRNToolTipTest, APointerMoveFadesAtTheNextCheckAndHideIsImmediate) {
  const Point p{300, 300};
  KYRNToolTip::setString_ptScreen("tip", &p);
  RunLoop::Current().RunFor(std::chrono::milliseconds(450));
  EXPECT_FALSE(KYRNToolTip::shared()->fading());
  Screen::SetPointerLocation({11, 10});
  // At 590 ms the pointer has moved, but no check has come since 450 ms, so the move is not yet
  // noticed.
  RunLoop::Current().RunFor(std::chrono::milliseconds(140));
  EXPECT_FALSE(KYRNToolTip::shared()->fading());
  RunLoop::Current().RunFor(std::chrono::milliseconds(20));  // the check at 0.6 s
  EXPECT_TRUE(KYRNToolTip::shared()->fading());

  KYRNToolTip::setNotAutoHideString_ptScreen("stays", &p);
  EXPECT_FALSE(KYRNToolTip::shared()->fading());  // a new show ends the fade
  Screen::SetPointerLocation({300, 10});
  RunLoop::Current().RunFor(std::chrono::seconds(3));
  EXPECT_TRUE(KYRNToolTip::isVisible());
  KYRNToolTip::setUserData(7);
  EXPECT_EQ(KYRNToolTip::userData(), 7);
  KYRNToolTip::hide();
  EXPECT_FALSE(KYRNToolTip::isVisible());
  // User data does not outlive a hide and a new show; a caller has to set it again for the new
  // tip.
  KYRNToolTip::setNotAutoHideString_ptScreen("again", &p);
  EXPECT_EQ(KYRNToolTip::userData(), 0);
  KYRNToolTip::release();
  // Both questions may still be asked after release(): they answer false and 0.
  EXPECT_FALSE(KYRNToolTip::isVisible());
  EXPECT_EQ(KYRNToolTip::userData(), 0);
}

}  // namespace

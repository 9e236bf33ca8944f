/*
 * Tests a window with an arrow at its side that opens beside a view and stays with it.
 * popUpByNSView() makes it a child of the view's window, chooses a side and sets the frame; later
 * moves of the host window or the view place it again. Direction 1 stands left of the view, 0
 * right of it, and 2 is neither placed nor drawn. Closing, or the end of the view, ends the
 * following.
 */
#include "widgetkit/popups/rovanta_shadow_arrow_window.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::ui::Screen;
using platform::ui::View;

// The screen 1280 x 1024; the host's top-left corner at (0, 100).
class RovantaShadowArrowWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Arrows 10 x 20, the background 50 x 50.
    ASSERT_TRUE(art_.Put("rvshadow_dialog_bg_left_arrow", 10, 20, widgetkit_testing::kRed));
    ASSERT_TRUE(art_.Put("rvshadow_dialog_bg_right_arrow", 10, 20, widgetkit_testing::kBlue));
    ASSERT_TRUE(art_.Put("rvshadow_dialog_bg", 50, 50, widgetkit_testing::kWhite));
    host_ = platform::ui::Window::Create({800, 400});
    host_->SetScreenFrame(Rect(0, 100, 800, 400));
    host_->Show();
  }
  void TearDown() override { host_.reset(); }
  // The host owns the view; the plain pointer is good until the view is removed or the host goes.
  View* HostView(const Rect& frame) { return host_->content_view().AddSubview(std::make_unique<View>(frame)); }
  widgetkit_testing::PopupWorld world_{Rect(0, 0, 1280, 1024)};
  widgetkit_testing::ScopedResourceFolder art_;
  std::unique_ptr<platform::ui::Window> host_;
};

TEST_F(RovantaShadowArrowWindowTest, TheClientGetsExactlyTheSizeAsked) {
  RovantaShadowArrowWindow w(Rect(0, 0, 200, 100), 1);
  RovantaShadowArrowContentView* v = w.arrowContentView();
  ASSERT_TRUE(v);
  // 34 is added to the width and 57 to the height: 15 below the client, the title bar's 30 and 12
  // above.
  EXPECT_EQ(v->frame().size, (platform::gfx::Size{234, 157}));
  EXPECT_EQ(w.rvStyleMask(), 0x23);
  EXPECT_EQ(v->clientRect(), Rect(14, 15, 200, 100));
  EXPECT_EQ(v->getTitleBar()->frame(), Rect(12, 115, 204, 30));
  v->setArrowDirection(0);
  // The arrow's side takes the wider margin, so the client moves from 14 to 19 but keeps its size.
  EXPECT_EQ(v->clientRect(), Rect(19, 15, 200, 100));
  EXPECT_EQ(v->dialogRect(), Rect(19, 15, 200, 130));
  v->setArrowDirection(2);
  EXPECT_EQ(v->dialogRect(), Rect(0, 0, 234, 157));
  // Without an arrow there are no margins; just the title bar's 30 is taken off the height.
  EXPECT_EQ(v->clientRect(), Rect(0, 0, 234, 127));
}

TEST_F(RovantaShadowArrowWindowTest, TheArrowStandsAtItsRateOrFallsBackToTheMiddle) {
  RovantaShadowArrowWindow w(Rect(0, 0, 200, 100), 1);
  RovantaShadowArrowContentView* v = w.arrowContentView();
  const auto& arrow = v->arrowImage();
  ASSERT_TRUE(arrow);
  // The middle of 157 less half the arrow: 78.5 - 10 = 68.5.
  EXPECT_DOUBLE_EQ(v->getArrowOffsetY_arrowImage(0.5f, arrow), 68.5);
  // 0.95 x 157 - 10 = 139.15, and with the arrow's 20 that passes 157, so the middle is used
  // instead.
  EXPECT_DOUBLE_EQ(v->getArrowOffsetY_arrowImage(0.95f, arrow), 68.5);  // would leave at the top
  // 15.7 - 10 = 5.7; compared loosely because 0.1f is not exactly 0.1.
  EXPECT_NEAR(v->getArrowOffsetY_arrowImage(0.1f, arrow), 5.7, 1e-5);
  // Rate 0 hangs it from the title bar: 115 + 30 - 50 - 20 + 6.
  EXPECT_DOUBLE_EQ(v->getArrowOffsetY_arrowImage(0, arrow), 81);
  // The arrow's point is half its height above its offset: 81 + 10.
  EXPECT_DOUBLE_EQ(v->getArrowPointY(), 91);
  v->setArrowDirection(2);
  EXPECT_EQ(v->getArrowPointY(), 0);
}

TEST_F(RovantaShadowArrowWindowTest, BesideTheViewWithTheArrowLevelWithItsMiddle) {
  // The view's bottom-left corner on the y-up screen: (400, 1024 - 100 - 240).
  View* anchor = HostView(Rect(400, 200, 60, 40));
  RovantaShadowArrowWindow w(Rect(0, 0, 200, 100), 1);
  w.popUpByNSView(anchor);
  EXPECT_EQ(w.window().parent_window(), host_.get());
  // The window's right edge touches the view's left edge. Vertically the view's middle, 684 + 20 =
  // 704, less the arrow point's 91 gives 613.
  EXPECT_EQ(w.frame(), Rect(400 - 234, 684 + 20 - 91, 234, 157));
  host_->SetScreenFrame(Rect(10, 100, 800, 400));  // follows its parent
  EXPECT_EQ(w.frame().x(), 410 - 234);
  // A move of the view inside its window is followed as well: 10 + 500 = 510.
  anchor->SetFrameOrigin({500, 200});
  EXPECT_EQ(w.frame().x(), 510 - 234);
}

TEST_F(RovantaShadowArrowWindowTest, NearTheLeftEdgeItOpensOnTheRight) {
  View* anchor = HostView(Rect(20, 200, 60, 40));
  RovantaShadowArrowWindow w(Rect(0, 0, 200, 100), 1);
  w.popUpByNSView(anchor);
  // On the left the window would start at 20 - 234 = -214, off the screen, so it changes sides and
  // starts at the view's right edge.
  EXPECT_EQ(w.arrowContentView()->arrowDirection(), 0);
  EXPECT_EQ(w.frame().x(), 20 + 60);
  EXPECT_EQ(w.arrowContentView()->clientRect(), Rect(19, 15, 200, 100));  // laid out again
  host_->SetScreenFrame(Rect(30, 100, 800, 400));
  EXPECT_EQ(w.arrowContentView()->arrowDirection(), 0);  // keeps its new side
  EXPECT_EQ(w.frame().x(), 30 + 20 + 60);
}

TEST_F(RovantaShadowArrowWindowTest, AWindowTooWideForBothSidesEndsItsPlacement) {
  View* anchor = HostView(Rect(300, 200, 60, 40));
  RovantaShadowArrowWindow w(Rect(0, 0, 1300, 100), 1);
  w.popUpByNSView(anchor);
  // 1334 points fit on neither side. After one change of side the search has to stop, or it would
  // go back and forth without end.
  EXPECT_EQ(w.flips(), 1);
  EXPECT_EQ(w.arrowContentView()->arrowDirection(), 0);  // the side tried last
  EXPECT_EQ(w.frame().x(), 360);
}

TEST_F(RovantaShadowArrowWindowTest, DirectionTwoStaysWhereItIsAndDrawsNothing) {
  View* anchor = HostView(Rect(300, 200, 60, 40));
  RovantaShadowArrowWindow w(Rect(0, 0, 200, 100), 2);
  // A frame of its own first, so that the one read after popUpByNSView() proves it was left alone.
  w.setFrame(Rect(50, 60, 234, 157));
  w.popUpByNSView(anchor);
  EXPECT_EQ(w.frame(), Rect(50, 60, 234, 157));
  platform::gfx::RecordingContext rec;
  w.arrowContentView()->Draw(rec, w.arrowContentView()->bounds());
  EXPECT_TRUE(rec.ops().empty());
}

TEST_F(RovantaShadowArrowWindowTest, ClosingDetachesItAndAGoneViewLeavesNothing) {
  View* anchor = HostView(Rect(300, 200, 60, 40));
  RovantaShadowArrowWindow w(Rect(0, 0, 200, 100), 1);
  w.popUpByNSView(anchor);
  w.close();
  EXPECT_EQ(w.window().parent_window(), nullptr);
  EXPECT_EQ(w.followView(), nullptr);
  EXPECT_FALSE(w.window().IsVisible());
  // A move of the old host would place the window again if it were still listening.
  host_->SetScreenFrame(Rect(50, 100, 800, 400));
  EXPECT_FALSE(w.window().IsVisible());  // no longer placed

  View* other = HostView(Rect(300, 250, 60, 40));
  // A closed window can be opened again, and then moved to another view without a close in
  // between.
  w.popUpByNSView(anchor);
  w.popUpByNSView(other);  // the observation moves to the new view
  (void)anchor->RemoveFromSuperview();
  // The first view is destroyed by now; as it is no longer followed, its end must not clear the
  // new one.
  EXPECT_EQ(w.followView(), other);
  (void)other->RemoveFromSuperview();
  EXPECT_EQ(w.followView(), nullptr);
  // Nothing is compared here: the host moves once more after the followed view is gone, and this
  // has to pass without touching it.
  host_->SetScreenFrame(Rect(60, 100, 800, 400));
}

}  // namespace

/*
 * Checks how a balloon is sized from its text, placed against a screen point, drawn and closed
 * again. The tests build balloons through the static initWithString calls, which also make the new
 * balloon the current one, so currentBallonWindow() tells whether a balloon is still open. Closing
 * delays are measured by running the loop for set times on either side of the limit.
 */
#include "widgetkit/popups/cu_balloon_window.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::RunLoop;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::Screen;

// Text 6 points a character at 12 (lines 12 high) on a 1280 x 1024 screen.
class CUBalloonWindowTest : public ::testing::Test {
 protected:
  // The current balloon is static state and would carry over into the next test. TearDown runs
  // before the members are destroyed, so world_ still exists while the balloon goes.
  void TearDown() override { CUBalloonWindow::ResetForTesting(); }
  widgetkit_testing::PopupWorld world_{Rect(0, 0, 1280, 1024)};
};

TEST_F(CUBalloonWindowTest, ItSizesToItsTextAndHangsFromThePoint) {
  const std::string text = "Mute all";  // 48 x 12
  CUBalloonWindow* b = CUBalloonWindow::initWithString(&text, {300, 500});
  // Padding adds 20 to the text's width and 30 to its height, so 48 x 12 becomes 68 x 42. The
  // point lies 16 in from the left edge, which puts x at 284.
  EXPECT_EQ(b->frame(), Rect(300 - 16, 500 - 42, 68, 42));  // the top edge at the point
  EXPECT_TRUE(b->contentView()->arrowOnLeft());
  EXPECT_FALSE(b->contentView()->arrowOnTop());
  EXPECT_EQ(b->contentView()->textField()->frame(), Rect(10, 2, 58, 22));
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), b);
  // Low on the screen it stands above the point.
  const std::string two = "one\ntwo lines";
  CUBalloonWindow* low = CUBalloonWindow::initWithString(&two, {300, 40});
  // The longer line has 9 characters: 54 + 20 = 74 wide, and two lines give 24 + 30 = 54 high.
  EXPECT_EQ(low->frame(), Rect(284, 50, 74, 54));  // the bottom 10 above the point
  EXPECT_TRUE(low->contentView()->arrowOnTop());
  // Near the right edge it lies to the left, its arrow at the right.
  CUBalloonWindow* right = CUBalloonWindow::initWithString(&text, {1250, 500});
  // With the arrow at the left the balloon would span 1234 to 1302, past the screen's 1280.
  // Mirrored, it spans 1198 to 1266 and the point is 16 in from its right edge.
  EXPECT_EQ(right->frame().x(), 1250 - 68 + 16);
  EXPECT_FALSE(right->contentView()->arrowOnLeft());
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), right);
  CUBalloonWindow* none = CUBalloonWindow::initWithString(nullptr, {300, 500});
  // Null text counts as empty, so only the padding is left.
  EXPECT_EQ(none->frame().size, (platform::gfx::Size{20, 30}));
}

TEST_F(CUBalloonWindowTest, TheArrowIsDrawnWhereThePointIs) {
  const std::string text = "Mute all";
  CUBalloonWindow* b = CUBalloonWindow::initWithString(&text, {300, 500});
  RecordingContext rec;
  b->contentView()->Draw(rec, b->contentView()->bounds());
  std::vector<platform::gfx::Point> line_ends;
  for (const auto& op : rec.OpsOfKind(RecordingContext::OpKind::kLineTo)) line_ends.push_back(op.points[0]);
  // Above the box, near the left: the tip at (16, 42), the window's top.
  EXPECT_NE(std::find(line_ends.begin(), line_ends.end(), Point{16, 42}), line_ends.end());
  // The style is switched on a balloon that has already been drawn; the next Draw must pick it up.
  b->setRovantaStyle(true);
  RecordingContext dark;
  b->contentView()->Draw(dark, b->contentView()->bounds());
  EXPECT_EQ(dark.OpsOfKind(RecordingContext::OpKind::kFillPath)[0].color, (platform::gfx::Color{0, 0, 0, 0.75}));
}

TEST_F(CUBalloonWindowTest, ASecondBalloonClosesTheFirstAndFourSecondsCloseIt) {
  const std::string text = "Hint";
  CUBalloonWindow* first = CUBalloonWindow::initWithString(&text, {300, 500});
  first->window().Show();
  CUBalloonWindow* second = CUBalloonWindow::initWithString(&text, {300, 500});
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), second);
  RunLoop::Current().RunFor(std::chrono::milliseconds(1));  // the first one goes
  second->window().Show();
  // Together with the millisecond above this makes 3991 ms, just short of four seconds; the 20 ms
  // below take it to 4011.
  RunLoop::Current().RunFor(std::chrono::milliseconds(3990));
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), second);
  RunLoop::Current().RunFor(std::chrono::milliseconds(20));
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), nullptr);
  CUBalloonWindow* custom =
      CUBalloonWindow::initWithString_customTimer_timerInterval_hasArrow_arrowOnTop(&text, {300, 500}, true, 1, false, true);
  // At this height the arrow would sit at the bottom, as in the first test; the explicit argument
  // overrides that choice.
  EXPECT_TRUE(custom->contentView()->arrowOnTop());
  EXPECT_FALSE(custom->contentView()->bHasArrow());
  EXPECT_EQ(custom->frame().x(), 300 - 44 / 2);  // no arrow: centred on the point
  RunLoop::Current().RunFor(std::chrono::milliseconds(1010));
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), nullptr);
}

TEST_F(CUBalloonWindowTest, LosingTheKeyStateClosesItOnlyAfterTheFirstSecond) {
  const std::string text = "Hint";
  CUBalloonWindow* b = CUBalloonWindow::initWithString(&text, {300, 500});
  b->window().Show();
  b->window().SetActive(true);
  RunLoop::Current().RunFor(std::chrono::milliseconds(500));
  b->window().SetActive(false);
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), b);
  b->window().SetActive(true);
  // 500 + 600 = 1100 ms since creation, so this second loss of the key state falls outside the
  // first second and closes the balloon at once, without another run of the loop.
  RunLoop::Current().RunFor(std::chrono::milliseconds(600));
  b->window().SetActive(false);
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), nullptr);
  CUBalloonWindow* other = CUBalloonWindow::initWithString(&text, {300, 500});
  CUBalloonWindow::CloseBallonWindow(b);  // not the current one: nothing
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), other);
  other->UpdatePos({350, 520});
  // Moving keeps the size and the arrow offsets: 350 - 16 = 334 and 520 - 42 = 478.
  EXPECT_EQ(other->frame().origin, (Point{334, 478}));
  // Null stands for whichever balloon is current, unlike a pointer to another balloon, which is
  // ignored.
  CUBalloonWindow::CloseBallonWindow(nullptr);
  EXPECT_EQ(CUBalloonWindow::currentBallonWindow(), nullptr);
}

}  // namespace

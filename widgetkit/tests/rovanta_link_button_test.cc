/*
 * Checks a link button on three levels: plain layout and width arithmetic, the title colour picked
 * from the pressed and enabled flags, and the cursor in a live window. The first two need no
 * window. The hover test sends mouse moves through the window fixture and advances a manual clock,
 * so the cursor check runs in simulated time.
 */
#include "widgetkit/rovanta_link_button.h"
#include "widgetkit/tnd_text_measuring.h"

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;

// Image and title are centred as one block. At width 200 the spare 52 is halved, so the image
// starts at 26 + 15 = 41 and the title at 41 + 16 + 10 = 67. At width 100 the block starts at the
// left inset and the title keeps 100 - 41 - 15 = 44.
TEST(LinkButtonGeometryTest, ImageAndTitleSitSideBySide) {
  struct Case {
    double width;
    Rect image, title;
  } cases[] = {
      // need = 15 + 16 + 10 + (100 - 8) + 15 = 148
      {200, Rect(41, 7, 16, 16), Rect(67, 6.5, 92, 17)},
      {148, Rect(15, 7, 16, 16), Rect(41, 6.5, 92, 17)},
      {100, Rect(15, 7, 16, 16), Rect(41, 6.5, 44, 17)},  // cut by the line-break mode
  };
  for (const Case& c : cases) {
    const widgetkit::LinkButtonLayout l = widgetkit::LayOutImageAndTitle(Rect(0, 0, c.width, 30), {16, 16}, 100, 13);
    EXPECT_EQ(l.image, c.image) << c.width;
    EXPECT_EQ(l.title, c.title) << c.width;
  }
}

TEST(LinkButtonGeometryTest, WidthForHeightIsOneLine) {
  platform::gfx::FixedTextMeasurer fixed;
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  platform::ui::StyledText t;
  EXPECT_EQ(TndMeetingAdditions::widthForHeight(t, 20), 0);
  t.AppendUtf8("join the meeting now", {});
  EXPECT_EQ(TndMeetingAdditions::widthForHeight(t, 5), 20 * 6);
  // The current measurer is a shared pointer to a local object, so it is cleared before that
  // object goes.
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

TEST(LinkButtonTest, TitleColoursFollowTheState) {
  RovantaLinkButtonCell cell;
  EXPECT_EQ(cell.TitleColor(true, true), platform::gfx::Color::Black());  // pressed, never set
  // The order is normal, disabled, pressed. The last check below shows that pressed wins over
  // disabled.
  cell.initTextColor(0x0000FF, 0x808080, 0xFF0000);
  EXPECT_EQ(cell.TitleColor(false, true), (platform::gfx::Color{0, 0, 1, 1}));
  EXPECT_EQ(cell.TitleColor(false, false), (platform::gfx::Color{128 / 255.0, 128 / 255.0, 128 / 255.0, 1}));
  EXPECT_EQ(cell.TitleColor(true, false), (platform::gfx::Color{1, 0, 0, 1}));
}

class LinkButtonHoverTest : public widgetkit_testing::WindowTest {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    WindowTest::SetUp();
  }
  void TearDown() override {
    // The window goes while the clock it ran under is still installed.
    window_.reset();
    platform::RunLoop::Current().SetClock(nullptr);
  }
  platform::ManualClock clock_;
};

TEST_F(LinkButtonHoverTest, TheHandStaysWhileThePointerIsOverTheButton) {
  auto* b = Add<RovantaLinkButton>(Rect(10, 10, 80, 20));
  Mouse(platform::ui::MouseEvent::Type::kMoved, {20, 20});
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kPointingHand);
  EXPECT_TRUE(b->IsCheckingCursor());
  window_->SetCursor(platform::ui::Cursor::kIBeam);  // someone else changes it
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(10));
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kPointingHand);
  Mouse(platform::ui::MouseEvent::Type::kMoved, {150, 80});
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kArrow);
  EXPECT_FALSE(b->IsCheckingCursor());
  Mouse(platform::ui::MouseEvent::Type::kMoved, {20, 20});
  EXPECT_TRUE(b->IsCheckingCursor());
}

}  // namespace

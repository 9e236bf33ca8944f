/*
 * Checks the HUD panel's layout, drawing, title placement, closing and dragging against small
 * pictures of known size and plain colour. Frames and drawing count y up from the bottom, while
 * mouse events and the window's screen frame count it down from the top, so numbers have to be
 * flipped between the two. The pictures are put in place before each test because the panel's
 * measures depend on their sizes.
 */
#include "widgetkit/popups/hud_window.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::Screen;

// Counts the questions as well as refusing, so a test can tell a close that was refused from one
// that was not asked about.
class RefusingDelegate : public HUDWindowDelegate {
 public:
  bool windowShouldClose(const void*) override {
    ++asked;
    return false;
  }
  int asked = 0;
};

// Corners 10 x 10, fills 4 x 4 of their own colours, the close picture
// 12 x 12; text 6 points a character at 12.
class HUDWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each group of pictures has a colour of its own, so a single pixel tells which picture was
    // drawn there.
    for (const char* corner : {"HUDWindow_Left_Top_Angle", "HUDWindow_Right_Top_Angle", "HUDWindow_Left_Bottom_Angle",
                               "HUDWindow_Right_Bottom_Angle"})
      ASSERT_TRUE(art_.Put(corner, 10, 10, widgetkit_testing::kRed));
    ASSERT_TRUE(art_.Put("HUDWindow_Title_10M10_Cell", 4, 4, widgetkit_testing::kBlue));
    ASSERT_TRUE(art_.Put("HUDWindow_10M10_Cell", 4, 4, widgetkit_testing::kGreen));
    ASSERT_TRUE(art_.Put("HUDWindow_Close", 12, 12, widgetkit_testing::kWhite));
  }
  widgetkit_testing::PopupWorld world_{Rect(0, 0, 1280, 1024)};
  widgetkit_testing::ScopedResourceFolder art_;
};

TEST_F(HUDWindowTest, APanelOf300By150) {
  HUDWindow hud(Rect(100, 100, 300, 150), "Title");
  // The title strip is the top 20 points (150 - 20 = 130), inset by 4 on both sides (300 - 8 =
  // 292).
  EXPECT_EQ(hud.titleField()->frame(), Rect(4, 130, 292, 20));
  // The 12-point picture is centred in the strip: 130 + (20 - 12) / 2 = 134.
  EXPECT_EQ(hud.closeButton()->frame(), Rect(4, 134, 12, 12));
  EXPECT_EQ(hud.backgroundView()->frame(), Rect(0, 0, 300, 150));
  RecordingContext rec;
  HUDWindow::DrawBackground(rec, {300, 150});
  std::vector<Rect> rects;
  for (const auto& op : rec.OpsOfKind(RecordingContext::OpKind::kDrawImage)) rects.push_back(op.rect);
  // Drawn from the top down: the top corners with the title fill between them, the strip's lower
  // 10 points, the body from 10 to 130, then the bottom row. The pieces meet without overlapping.
  EXPECT_EQ(rects, (std::vector<Rect>{Rect(0, 140, 10, 10), Rect(10, 140, 280, 10), Rect(290, 140, 10, 10),
                                      Rect(0, 130, 300, 10), Rect(0, 10, 300, 120), Rect(0, 0, 10, 10),
                                      Rect(10, 0, 280, 10), Rect(290, 0, 10, 10)}));
  // The picture: corners, the title strip, the body.
  const auto image = HUDWindow::combineImage(Rect(0, 0, 300, 150));
  EXPECT_EQ(widgetkit_testing::ImageAt(*image, 2, 147), widgetkit_testing::kRed);
  EXPECT_EQ(widgetkit_testing::ImageAt(*image, 150, 135), widgetkit_testing::kBlue);
  EXPECT_EQ(widgetkit_testing::ImageAt(*image, 150, 60), widgetkit_testing::kGreen);

  // Fractions of the new size are dropped, so 300.7 by 150.9 lays out just like 300 by 150.
  hud.setFrame_display(Rect(100, 100, 300.7, 150.9), true);
  EXPECT_EQ(hud.titleField()->frame(), Rect(4, 130, 292, 20));
  EXPECT_EQ(hud.closeButton()->frame(), Rect(4, 134, 12, 12));
  EXPECT_EQ(hud.backgroundView()->frame(), Rect(0, 0, 300, 150));
}

TEST_F(HUDWindowTest, LongTitlesStartFifteenIn) {
  const Rect f(0, 0, 292, 20);
  const auto short_title = CHUDTextFieldCell::PlaceText("Short", platform::gfx::Font{"x", 12}, f);
  EXPECT_TRUE(short_title.centred);
  EXPECT_EQ(short_title.rect, f);
  // A title is centred while it fits in 292 - 15 = 277. 47 characters take 282 and are moved to
  // the left edge at 15, clear of the close button; 46 take 276 and stay centred.
  const auto long_title = CHUDTextFieldCell::PlaceText(std::string(47, 'W'), platform::gfx::Font{"x", 12}, f);
  EXPECT_FALSE(long_title.centred);  // 282 > 277
  EXPECT_EQ(long_title.rect, Rect(15, 0, 277, 20));
  EXPECT_TRUE(CHUDTextFieldCell::PlaceText(std::string(46, 'W'), platform::gfx::Font{"x", 12}, f).centred);
}

TEST_F(HUDWindowTest, TheCloseButtonAsksTheDelegate) {
  HUDWindow hud(Rect(100, 100, 300, 150), "Title");
  hud.window().Show();
  RefusingDelegate no;
  hud.setDelegate(&no);
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kDown;
  // The button's middle is at 134 + 6 = 140 counted up, which is 150 - 140 = 10 counted down.
  e.location = {10, 10};  // the button's middle in the window (y down)
  hud.window().DispatchMouseEvent(e);
  EXPECT_EQ(no.asked, 1);
  EXPECT_TRUE(hud.window().IsVisible());
  hud.setDelegate(nullptr);  // nobody else: the panel answers yes
  hud.window().DispatchMouseEvent(e);
  EXPECT_FALSE(hud.window().IsVisible());
}

TEST_F(HUDWindowTest, DraggingTheBackgroundMovesThePanel) {
  HUDWindow hud(Rect(100, 100, 300, 150), "Title");
  hud.window().Show();
  const Rect before = hud.window().screen_frame();
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kDown;
  // A point in the body, away from the close button, so that the press starts a drag.
  e.location = {150, 100};
  hud.window().DispatchMouseEvent(e);
  e.type = platform::ui::MouseEvent::Type::kDragged;
  e.location = {170, 90};
  hud.window().DispatchMouseEvent(e);
  // The panel follows the pointer's change: 170 - 150 = 20 across and 90 - 100 = -10 down, that is
  // 10 points up the screen.
  EXPECT_EQ(hud.window().screen_frame(), before.Offset(20, -10));
}

}  // namespace

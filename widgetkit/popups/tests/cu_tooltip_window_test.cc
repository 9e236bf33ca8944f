/*
 * Checks how the tooltip is pieced together from its images and arrow, what its three text lines
 * show and when it hides. Small flat images stand in for the real art, and their sizes decide the
 * expected rectangles. Drawing goes to a recording context, which keeps the order of the pieces.
 */
#include "widgetkit/popups/cu_tooltip_window.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::Screen;

// Caps 8 x 26 (title) and 8 x 10 (body).
class CUTooltipWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test measures against
    // absent art.
    for (const char* n : {"tip_title_left", "tip_title_center", "tip_title_right"})
      ASSERT_TRUE(art_.Put(n, 8, 26, widgetkit_testing::kBlue));
    for (const char* n : {"tip_bk_left", "tip_bk_center", "tip_bk_right"})
      ASSERT_TRUE(art_.Put(n, 8, 10, widgetkit_testing::kWhite));
  }
  widgetkit_testing::PopupWorld world_{Rect(0, 0, 1280, 1024)};
  widgetkit_testing::ScopedResourceFolder art_;
};

TEST_F(CUTooltipWindowTest, BandBodyAndArrowOf300By120) {
  CUTooltipWindow w(Rect(100, 100, 300, 120));
  RecordingContext rec;
  w.backgroundView()->Draw(rec, w.backgroundView()->bounds());
  std::vector<Rect> rects;
  for (const auto& op : rec.OpsOfKind(RecordingContext::OpKind::kDrawImage)) rects.push_back(op.rect);
  // The title band takes the top 26 of 120, from 94 up, and the centre is 300 - 2 * 8 = 284 wide.
  // The body starts at 17, above the arrow, and reaches 17 + 79 = 96, two points into the band. It
  // is drawn after the band, so the order of this list matters.
  EXPECT_EQ(rects, (std::vector<Rect>{Rect(0, 94, 8, 26), Rect(8, 94, 284, 26), Rect(292, 94, 8, 26),
                                      Rect(0, 17, 8, 79), Rect(8, 17, 284, 79), Rect(292, 17, 8, 79)}));
  const auto fills = rec.OpsOfKind(RecordingContext::OpKind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  const auto points = rec.OpsOfKind(RecordingContext::OpKind::kLineTo);
  ASSERT_GE(points.size(), 1u);
  EXPECT_EQ(points[0].points[0], (platform::gfx::Point{40, 0}));  // the tip
  EXPECT_EQ(fills[0].color, platform::gfx::Color::White());
}

TEST_F(CUTooltipWindowTest, FixedLinesAndLosingTheKeyStateClosesIt) {
  CUTooltipWindow w(Rect(100, 100, 300, 120));
  EXPECT_EQ(w.titleField()->StringValue(), "Only the first four panels are displayed");
  EXPECT_EQ(w.titleField()->frame(), Rect(20, 94, 300, 24));
  EXPECT_EQ(w.contentField()->frame(), Rect(20, 65, 300, 24));
  EXPECT_EQ(w.urlField()->frame(), Rect(20, 40, 300, 24));
  // The title is fixed: the setter can be called but must not change what is shown.
  w.SetTitleString("other");
  EXPECT_EQ(w.titleField()->StringValue(), "Only the first four panels are displayed");
  RecordingContext rec;
  w.urlField()->Draw(rec, w.urlField()->bounds());
  const auto texts = rec.OpsOfKind(RecordingContext::OpKind::kDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].underline);
  w.window().Show();
  // The window has to be active first, as it is the loss of that state that hides it.
  w.window().SetActive(true);
  EXPECT_TRUE(w.window().IsVisible());
  w.window().SetActive(false);  // another window became key
  EXPECT_FALSE(w.window().IsVisible());
}

}  // namespace

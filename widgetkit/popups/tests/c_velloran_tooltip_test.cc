/*
 * Checks the size arithmetic of plain tooltips and the places where their lines are drawn. The
 * view wraps its text, derives a text size and adds padding; the tooltip puts that view into a
 * bubble without an arrow, whose window follows the view's size. Text and colour are changed
 * through the tooltip, and the colour outlasts a change of text. The expected numbers rest on the
 * fixed measurer that the fixture installs.
 */
#include "widgetkit/popups/c_velloran_tooltip.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/window_system.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;

// 14-point text: 7 points a character, lines 14 high.
class TooltipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
  }
  void TearDown() override {
    // The measurer is a fixture member, so the process-wide pointer to it is cleared before the
    // fixture is destroyed.
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::RunLoop::ResetForTesting();
  }
  platform::gfx::FixedTextMeasurer fixed_;
};

TEST_F(TooltipTest, TextSizesAndPaddings) {
  struct Case {
    const char* text;
    Size text_size;  // after the short-text rule
  };
  const std::string two_lines(50, 'w');  // 350 points: cut at 308 (44 characters)
  const std::vector<Case> cases = {
      {"hello", {35, 4}},               // 14 high: below 30, 10 off
      {two_lines.c_str(), {308, 38}},   // 14 + 10 + 14: kept
      {"", {0, -10}},
      {nullptr, {0, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    CVelloranTooltipView view(c.text);
    // The wrapping width is the default tip width of 340 less the side padding of 32.
    EXPECT_FLOAT_EQ(view.layoutInfo().textWidth_, 308);
    // A height below 30 loses 10, which makes an empty text -10 high. The vertical padding of 27
    // then brings the frame back to a positive 17, and null text measures just like an empty one.
    EXPECT_EQ(view.textSize(), c.text_size);
    EXPECT_EQ(view.frame().size, (Size{c.text_size.width + 32, c.text_size.height + 27}));
  }
  CVelloranTooltipView view("x");
  view.setAttrTip(nullptr);
  EXPECT_EQ(view.frame().size, (Size{32, 17}));
  view.setTipColor(Color{1, 0, 0, 1});  // no text: nothing
  EXPECT_EQ(view.attrTip(), nullptr);
}

TEST_F(TooltipTest, DefaultWidthIs340AndTheBubbleHasNoArrow) {
  CVelloranTooltip a("tip"), b("tip", 340);
  EXPECT_EQ(a.window().size(), b.window().size());
  EXPECT_FALSE(a.bubbleDescription()->bHasArrow());
  EXPECT_FLOAT_EQ(a.bubbleDescription()->fCornerRadius(), 2);
  ASSERT_NE(a.toolTipView(), nullptr);
  // View 21 + 32 by 4 + 27, client one more, window 2 more; the view is
  // then put inside the border, one less than it measured.
  EXPECT_EQ(a.toolTipView()->frame().size, (Size{52, 30}));
  EXPECT_EQ(a.window().size(), (Size{56, 34}));
  EXPECT_EQ(a.window().level(), platform::ui::WindowLevelForKey(platform::ui::kFloatingWindowLevelKey));
  const auto& attrs = a.toolTipView()->attrTip()->runs()[0].attributes;
  EXPECT_DOUBLE_EQ(attrs.size, 14);
  EXPECT_NEAR(attrs.color.r, 0.4, 1e-6);
}

TEST_F(TooltipTest, TextColourPersistsAndTheOriginStays) {
  CVelloranTooltip tip("tip");
  tip.showAt_inView({300, 300}, nullptr);
  const Point origin = tip.frame().origin;
  const Color red{1, 0, 0, 1};
  tip.setTextColor(red);
  EXPECT_EQ(tip.toolTipView()->attrTip()->runs()[0].attributes.color, red);
  // The new text takes the colour set earlier, not the default. Its 17 characters make 119 points,
  // so the window grows to 119 + 32 + 3 = 154, while a single line keeps the height at 34.
  tip.setTipText("a longer tip text");
  EXPECT_EQ(tip.toolTipView()->attrTip()->runs()[0].attributes.color, red);
  EXPECT_EQ(tip.frame().origin, origin);
  EXPECT_EQ(tip.window().size(), (Size{17 * 7 + 32 + 3, 34}));
  EXPECT_EQ(tip.textColor(), red);
}

TEST_F(TooltipTest, LinesAreDrawnCentredInTheTextRectangle) {
  CVelloranTooltipView view("ab\nabcd");
  // Two lines: 28 wide, 14 + 10 + 14 high (kept).
  ASSERT_EQ(view.textSize(), (Size{28, 38}));
  platform::gfx::RecordingContext rec;
  view.Draw(rec, view.bounds());
  std::vector<Point> at;
  std::vector<std::string> texts;
  for (const auto& op : rec.ops())
    if (op.kind == platform::gfx::RecordingContext::OpKind::kDrawText) {
      // The device origin has the drawing transforms applied, so it compares directly with
      // positions in the view.
      at.push_back(op.DeviceOrigin());
      texts.push_back(op.text);
    }
  // Each line is centred by itself: "ab" is 14 wide in a rectangle of 28 and so starts (28 - 14) /
  // 2 = 7 further right than "abcd".
  ASSERT_EQ(texts, (std::vector<std::string>{"ab", "abcd"}));
  // Text rectangle (16, 13, 28, 38); the first line at its top.
  EXPECT_DOUBLE_EQ(at[0].x, 16 + 7);
  EXPECT_DOUBLE_EQ(at[1].x, 16);
  // With y counted upward, the rectangle's top is 13 + 38 = 51. Text is placed 10.5 below the top
  // of its line, at 40.5; the second line lies 14 + 10 = 24 lower, at 16.5.
  EXPECT_DOUBLE_EQ(at[0].y, 13 + 38 - 10.5);
  EXPECT_DOUBLE_EQ(at[1].y, 13 + 38 - 24 - 10.5);
}

}  // namespace

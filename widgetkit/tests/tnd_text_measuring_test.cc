/*
 * Checks text measurement and the conversions between view, window and screen coordinates. A
 * measurer with a fixed advance takes the place of real fonts, which makes the expected sizes
 * plain arithmetic. The code under test reads process-wide settings such as the current measurer
 * and the version number, so the tests put these back when done. The window is placed in y-down
 * screen terms, while the converted points count y upwards.
 */
#include "widgetkit/tnd_text_measuring.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "widgetkit/tnd_meeting_geometry.h"

namespace {

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using namespace TndMeetingAdditions;

// 6 points a character, lines 12 high, whatever fonts are installed.
class MeasuringTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::gfx::TextMeasurer::SetCurrent(&fixed_); }
  // The measurer is a member of the fixture, so the global pointer to it has to be cleared before
  // the fixture goes.
  void TearDown() override { platform::gfx::TextMeasurer::SetCurrent(nullptr); }
  platform::gfx::FixedTextMeasurer fixed_;
  platform::ui::TextAttributes attrs_;
};

TEST_F(MeasuringTest, SizesTable) {
  struct Case {
    const char* text;
    float width, height;
    Size size;
  };
  // Height is 12 a line plus 3 once, so two lines give 27. At width 30 five characters of 6 fit,
  // and ten take two lines. With a height of 12 the second line would start right at the box's end
  // and is dropped, leaving 15.
  const std::vector<Case> cases = {
      {"", 100, 100, {0, 0}},                   // empty: no 3 points either
      {"abcd", 1000, 1000, {24, 15}},           // one line + 3
      {"abcd\n", 1000, 1000, {24, 15}},         // the empty last line is not counted
      {"ab\ncd\n", 1000, 1000, {12, 27}},
      {"ab\n\n", 1000, 1000, {12, 27}},         // an empty line inside counts
      {"ab\r\n", 1000, 1000, {12, 15}},
      {"abcdefghij", 30, 1000, {30, 27}},       // cut into two lines
      {"abcdefghij", 30, 12, {30, 15}},         // lines starting below the box are left out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sizeForWidth_height_attributes(c.text, c.width, c.height, attrs_), c.size);
  }
  EXPECT_EQ(heightForWidth_attributes("abcdefghij", 30, attrs_), 27);
  // Width has no limit here, so ten characters stay on one line, 10 x 6 = 60, even though 5 is
  // less than a line's height.
  EXPECT_EQ(widthForHeight_attributes("abcdefghij", 5, attrs_), 60);
  gNSStringGeometricsTypesetterBehavior = 2;
  heightForWidth_attributes("x", 30, attrs_);
  EXPECT_EQ(gNSStringGeometricsTypesetterBehavior, -1);  // one measurement only
}

TEST_F(MeasuringTest, NoFontLogsAndMeasuresNothing) {
  std::vector<std::string> lines;
  SetSystemLogForTesting([&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(sizeForWidth_height_font("abc", 100, 100, nullptr), (Size{0, 0}));
  EXPECT_EQ(heightForWidth_font("abc", 100, nullptr), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[string sizeForWidth:height:font:]: Internal Error 561-3810: Nil font");
  const platform::gfx::Font font{"DejaVu Sans", 12};
  // A real font measures 3 x 6 = 18 and adds nothing to the two lines logged for the null fonts.
  EXPECT_EQ(widthForHeight_font("abc", 100, &font), 18);
  EXPECT_EQ(lines.size(), 2u);
  SetSystemLogForTesting(nullptr);
}

TEST(GeometryTest, OSVersionTable) {
  // The whole part has to match a known value: 1038.36 counts as 1038, but 1037.9 isn't rounded up
  // to it. A number between known ones, such as 1100, gives 109, not the code of the next lower
  // one.
  const std::vector<std::pair<double, int>> cases = {
      {1037.9, 105}, {1000, 105}, {1038, 106}, {1038.36, 106}, {1138, 107},
      {1187, 108},   {1100, 109}, {1265, 109}, {1265.4, 109},
  };
  for (const auto& [v, code] : cases) {
    SetAppKitVersionForTesting(v);
    EXPECT_EQ(GetOSVersion(), code) << v;
  }
  SetAppKitVersionForTesting(0);
  EXPECT_EQ(GetOSVersion(), 109);
}

TEST(GeometryTest, WindowAndViewConversions) {
  // Main screen 1280 x 1024; the window's top-left at (100, 200), 400 x 300.
  auto w = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {400, 300});
  w->SetScreenFrame(Rect(100, 200, 400, 300));
  for (double v : {1038.0, 1265.0}) {
    SetAppKitVersionForTesting(v);
    // The window's bottom is 200 + 300 = 500 down the screen, which is 1024 - 500 = 524 up from
    // the screen's bottom. Base point (10, 20) thus lands at (110, 544).
    EXPECT_EQ(convertBaseToScreen_Tnd(w.get(), Point{10, 20}), (Point{110, 1024 - 500 + 20}));
    EXPECT_EQ(convertScreenToBase_Tnd(w.get(), Point{110, 544}), (Point{10, 20}));
    EXPECT_EQ(convertRectToScreen_Tnd(w.get(), Rect(0, 0, 50, 60)), Rect(100, 524, 50, 60));
    EXPECT_EQ(convertRectToBacking_Tnd(w.get(), Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
  }
  SetAppKitVersionForTesting(0);
  EXPECT_EQ(convertBaseToScreen_Tnd(nullptr, Point{10, 20}), (Point{0, 0}));
  platform::ui::View* v = w->content_view().AddSubview(std::make_unique<platform::ui::View>(Rect(10, 20, 100, 50)));
  // Flipped view: its top-left (0, 0) is window (10, 20), base (10, 280).
  EXPECT_EQ(convertPointToBase_Tnd(v, Point{0, 0}), (Point{10, 280}));
  EXPECT_EQ(convertPointFromBase_Tnd(v, Point{10, 280}), (Point{0, 0}));
  // The view's bottom edge is at window y 70, so base y is 300 - 70 = 230: the rectangle's origin
  // moves from its top-left to its bottom-left corner.
  EXPECT_EQ(convertRectToBase_Tnd(v, Rect(0, 0, 100, 50)), Rect(10, 230, 100, 50));
  EXPECT_EQ(convertRectFromBase_Tnd(v, Rect(10, 230, 100, 50)), Rect(0, 0, 100, 50));
  EXPECT_EQ(convertSizeToBase_Tnd(v, Size{5, 6}), (Size{5, 6}));
  EXPECT_EQ(convertRectToBase_Tnd(nullptr, Rect(1, 2, 3, 4)), Rect());
  EXPECT_EQ(convertPointToBacking_Tnd(v, Point{3, 4}), (Point{3, 4}));
  // The cast picks the Screen overload. A null screen gives the rectangle back unchanged, where
  // the null view above gave an empty one.
  EXPECT_EQ(convertRectFromBacking_Tnd(static_cast<const platform::ui::Screen*>(nullptr), Rect(1, 2, 3, 4)),
            Rect(1, 2, 3, 4));
}

}  // namespace

#include "widgetkit/c_gradient.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/window.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using namespace widgetkit_testing;
using platform::gfx::Color;
using platform::gfx::Rect;

std::vector<double> Offsets(const CGradient& g) {
  std::vector<double> out;
  for (const auto& s : g.stops()) out.push_back(s.offset);
  return out;
}

TEST(CGradientTest, AddedStopsGoBeforeTheFirstStopBeyondThem) {
  const Color a{1, 0, 0, 1}, b{0, 0, 1, 1}, n{0, 1, 0, 1};
  const CGradient two(a, b);
  struct Case {
    float position;
    std::vector<double> offsets;
    size_t new_index;
  } cases[] = {
      {0.5f, {0, 0.5, 1}, 1},
      {1.0f, {0, 1, 1}, 2},  // after a stop at the same place
      {0.0f, {0, 0, 1}, 1},
      {-0.1f, {-0.1f, 0, 1}, 0},
      {2.0f, {0, 1, 2}, 2},
  };
  for (const Case& c : cases) {
    auto g = two.addColorStop_atPosition(n, c.position);
    EXPECT_EQ(Offsets(*g), c.offsets) << c.position;
    EXPECT_EQ(g->stops()[c.new_index].color, n) << c.position;
  }
  EXPECT_EQ(Offsets(two), (std::vector<double>{0, 1}));  // unchanged
  const CGradient none(std::vector<Color>{}, std::vector<float>{});
  EXPECT_EQ(Offsets(*none.addColorStop_atPosition(n, 0.3f)), (std::vector<double>{0.3f}));
}

TEST(CGradientTest, LinearFillRunsAcrossTheRectangleAtItsAngle) {
  auto g = CGradient::gradientWithBeginningColor_endingColor(Color{1, 0, 0, 1}, Color{0, 0, 1, 1});
  Canvas canvas(120, 50);
  g->fillRect_angle(Rect(10, 10, 100, 30), 0);
  EXPECT_GT(canvas.At(11, 20).r, 245);  // red at the left edge
  EXPECT_GT(canvas.At(108, 20).b, 245);  // blue at the right
  EXPECT_NEAR(canvas.At(60, 20).r, 128, 4);
  EXPECT_EQ(canvas.At(5, 20), kNone);  // nothing outside
  Canvas up(20, 100);
  g->fillRect_angle(Rect(0, 0, 20, 100), 90);  // bottom to top in a y-up space
  EXPECT_GT(up.At(10, 1).r, 245);
  EXPECT_GT(up.At(10, 98).b, 245);
}

TEST(CGradientTest, RadialFillStartsInTheMiddle) {
  CGradient g(std::vector<Color>{Color::White(), Color::Black()}, std::vector<float>{0, 1});
  Canvas canvas(40, 40);
  g.radialFillRect(Rect(0, 0, 40, 40));
  EXPECT_GT(canvas.At(20, 20).r, 240);
  EXPECT_LT(canvas.At(0, 0).r, 20);
  EXPECT_NEAR(canvas.At(20, 0).r, canvas.At(0, 20).r, 2);
}

TEST(CUColorViewTest, KeepsItsOwnCopyAndDrawsNothingWithoutAColour) {
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {50, 50});
  auto* v = static_cast<CUColorView*>(window->content_view().AddSubview(std::make_unique<CUColorView>(Rect(0, 0, 20, 20))));
  Color c{1, 0, 0, 1};
  v->setColor(c);
  c = Color{0, 1, 0, 1};  // the owner's change does not reach the view
  EXPECT_EQ(window->Snapshot().PixelAt(10, 10), kRed);
  v->setColor(std::nullopt);
  EXPECT_EQ(window->Snapshot().PixelAt(10, 10), kWhite);
}

TEST(CUTruncateHelperTest, ShortensUntilTheTextFits) {
  platform::gfx::FixedTextMeasurer fixed;  // 6 points a character at size 12
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  const platform::ui::TextAttributes attrs;
  struct Case {
    const char* in;
    double width;
    float margin;
    const char* out;
  } cases[] = {
      {"ab", 1, 0, "ab"},               // too short to cut
      {"abcdef", 1000, 0, "abc..."},    // the first candidate
      {"abcdefghij", 60, 0, "abcdefg..."},
      {"abcdefghij", 60, 6, "abcdef..."},   // the margin comes off the width
      {"abcdefghij", 1, 0, "a..."},     // nothing fits: the shortest
      {"abc", 1000, 0, "a..."},
      {"a\xC3\xA9\xC3\xA9\xC3\xA9z", 1000, 0, "a\xC3\xA9..."},  // characters, not bytes
  };
  for (const Case& c : cases) {
    const std::string in = c.in;
    EXPECT_EQ(CUTruncateHelper::TruncateCharByChar(&in, &attrs, Rect(0, 0, c.width, 10), c.margin), c.out) << c.in;
  }
  const std::string s = "abcdef";
  EXPECT_EQ(CUTruncateHelper::TruncateCharByChar(nullptr, &attrs, Rect(0, 0, 100, 10), 0), "");
  EXPECT_EQ(CUTruncateHelper::TruncateCharByChar(&s, nullptr, Rect(0, 0, 100, 10), 0), "");
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

}  // namespace

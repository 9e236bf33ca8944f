/*
 * Checks the heads that CreateLineCapPath builds at one end of a line: their points, and the place
 * where the line itself should stop. A line format goes in with an end point, an angle, a flag
 * choosing the start or end settings, and a stop point that the call may move. Heads made of
 * straight edges are read back as plain points and compared with worked coordinates, while the
 * oval is checked by its bounds. Other tests cover styles without a head and widths that are not
 * usable numbers.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_line_cap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace GdiplusRender {
namespace {

using platform::gfx::Path;

std::vector<CGPoint> Points(const Path& p) {
  std::vector<CGPoint> out;
  // Closes and curves are left out, so a closed triangle yields three points and indexes match the
  // expected lists.
  for (const Path::Element& e : p.elements())
    if (e.op == Path::Op::kMove || e.op == Path::Op::kLine) out.push_back(e.p[0]);
  return out;
}

tagPDPptLineFormat Line(float width, int32_t style, int32_t length, int32_t across) {
  tagPDPptLineFormat l{};
  l.width = width;
  l.startArrowStyle = l.endArrowStyle = style;
  l.startLengthClass = l.endLengthClass = length;
  l.startWidthClass = l.endWidthClass = across;
  return l;
}

struct CapCase {
  const char* name;
  float width;
  int32_t style, length, across;
  // With 1 the triangle's tip sits on the line's end; with 0 it passes it by 0.7 of the width (2.8
  // for width 4). The open arrow keeps its points either way and moves its stop instead.
  int tipOnEnd;
  std::vector<CGPoint> points;  // placed at (100, 100), angle 0
  CGPoint stop;
};

TEST(LineCap, PointsAndStopAlongTheLine) {
  const CapCase cases[] = {
      {"triangle tip on end", 4, 2, 2, 2, 1, {{89.3332, 94.6666}, {100, 100}, {89.3332, 105.3334}}, {90.3332, 100}},
      {"triangle tip beyond", 4, 2, 2, 2, 0, {{92.1332, 94.6666}, {102.8, 100}, {92.1332, 105.3334}}, {100, 100}},
      {"open arrow", 3, 3, 2, 2, 1, {{89.6077, 94}, {100, 100}, {89.6077, 106}}, {100, 100}},
      {"open arrow stop beyond", 3, 3, 2, 2, 0, {{89.6077, 94}, {100, 100}, {89.6077, 106}}, {100.9, 100}},
      {"stealth", 3, 4, 3, 1, 1, {{100, 100}, {85, 97}, {91, 100}, {85, 103}}, {92, 100}},
      {"diamond", 3, 5, 1, 1, 1, {{103, 100}, {100, 103}, {97, 100}, {100, 97}}, {100, 100}},
      // A thin line gets heads of a 3-wide one.
      {"width 1 as 3", 1, 5, 1, 1, 1, {{103, 100}, {100, 103}, {97, 100}, {100, 97}}, {100, 100}},
      // Classes above 3 count as 3; negative ones as 0.
      {"class 7 as 3", 3, 5, 7, 7, 1, {{107.5, 100}, {100, 107.5}, {92.5, 100}, {100, 92.5}}, {100, 100}},
      {"class -1 as 0", 3, 5, -1, 1, 1, {{100, 100}, {100, 103}, {100, 100}, {100, 97}}, {100, 100}},
      // Short and wide: the open arrow's height would be the root of a
      // negative number; the head lies flat instead.
      {"open arrow 1 and 3", 3, 3, 1, 3, 1, {{100, 91}, {100, 100}, {100, 109}}, {100, 100}},
  };
  // For the triangle of width 4 and classes 2, the length is 4 * 2.6667 = 10.6668, so the base
  // lies at 89.3332, and the stop is one unit inside it at 90.3332. At width 3, class 1 gives a
  // size of 6 and class 3 gives 15.
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The stop starts on the line's end, since a head may leave it there, as the diamond does.
    CGPoint stop{100, 100};
    auto path = CreateLineCapPath(Line(c.width, c.style, c.length, c.across), {100, 100}, 0, false, stop,
                                  c.tipOnEnd);
    ASSERT_NE(path, nullptr);
    const std::vector<CGPoint> got = Points(*path);
    ASSERT_EQ(got.size(), c.points.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(std::isfinite(got[i].x) && std::isfinite(got[i].y));
      EXPECT_NEAR(got[i].x, c.points[i].x, 2e-4) << i;
      EXPECT_NEAR(got[i].y, c.points[i].y, 2e-4) << i;
    }
    EXPECT_NEAR(stop.x, c.stop.x, 2e-4);
    EXPECT_NEAR(stop.y, c.stop.y, 2e-4);
  }
}

TEST(LineCap, OpenArrowBackPointsAreRelativeToTheEnd) {
  CGPoint stop{0, 0};
  auto path = CreateLineCapPath(Line(3, 3, 2, 2), {0, 0}, 0, true, stop, 1);
  ASSERT_NE(path, nullptr);
  const std::vector<CGPoint> got = Points(*path);
  ASSERT_EQ(got.size(), 3u);
  // Each slanted edge is 12 long and reaches 6 to the side, so it goes back by the root of 144 -
  // 36, about 10.392.
  EXPECT_NEAR(got[0].x, -10.392, 1e-3);
  EXPECT_NEAR(got[0].y, -6, 1e-6);
  EXPECT_NEAR(got[2].x, -10.392, 1e-3);
  EXPECT_NEAR(got[2].y, 6, 1e-6);
}

TEST(LineCap, TurnsWithTheAngleAndUsesItsOwnEnd) {
  tagPDPptLineFormat l = Line(4, 2, 2, 2);
  // The two ends now differ, so the result shows which one the flag reads.
  l.endArrowStyle = 1;
  CGPoint stop{10, 10};
  // Pointing down (+y): the tip stays on the end, the base lies above it.
  auto path = CreateLineCapPath(l, {10, 10}, static_cast<float>(M_PI / 2), true, stop, 1);
  ASSERT_NE(path, nullptr);
  const std::vector<CGPoint> got = Points(*path);
  ASSERT_EQ(got.size(), 3u);
  // A quarter turn takes the offset (-10.6668, -5.3334) to (5.3334, -10.6668), which is added to
  // (10, 10).
  EXPECT_NEAR(got[0].x, 15.3334, 2e-4);
  EXPECT_NEAR(got[0].y, -0.6668, 2e-4);
  EXPECT_NEAR(got[1].x, 10, 1e-5);
  EXPECT_NEAR(got[1].y, 10, 1e-5);
  EXPECT_NEAR(stop.x, 10, 1e-4);
  EXPECT_NEAR(stop.y, 0.3332, 2e-4);
  // The end has style 1: nothing there.
  EXPECT_EQ(CreateLineCapPath(l, {10, 10}, 0, false, stop, 1), nullptr);
}

TEST(LineCap, NoHeadForStylesOutsideTwoToSix) {
  for (int32_t style : {-2, 0, 1, 7, 100}) {
    SCOPED_TRACE(style);
    CGPoint stop{5, 5};
    EXPECT_EQ(CreateLineCapPath(Line(3, style, 2, 2), {5, 5}, 0, true, stop, 1), nullptr);
    // A caller can draw the line right up to its end when there is no head.
    EXPECT_EQ(stop, (CGPoint{5, 5}));
  }
}

TEST(LineCap, OvalIsAnUprightEllipseInTheTurnedBox) {
  CGPoint stop{50, 50};
  auto path = CreateLineCapPath(Line(3, 6, 3, 1), {50, 50}, static_cast<float>(M_PI / 4), false, stop, 1);
  ASSERT_NE(path, nullptr);
  // The 15 x 6 box turned by 45 degrees spans 21 / sqrt(2) each way.
  const double half = 21 / std::sqrt(2.0) / 2;
  const platform::gfx::Rect box = path->BoundingBox();
  EXPECT_NEAR(box.min_x(), 50 - half, 1e-3);
  EXPECT_NEAR(box.max_x(), 50 + half, 1e-3);
  EXPECT_NEAR(box.min_y(), 50 - half, 1e-3);
  EXPECT_NEAR(box.max_y(), 50 + half, 1e-3);
  // An ellipse turned with its box would reach only about 5.7 from the centre, not 7.4, so this
  // point tells the two apart.
  EXPECT_TRUE(path->Contains({50 + half * 0.99, 50}));
  EXPECT_FALSE(path->Contains({50 + half * 0.9, 50 + half * 0.9}));
  EXPECT_EQ(stop, (CGPoint{50, 50}));
}

TEST(LineCap, HugeOrNotANumberWidthsGiveFinitePoints) {
  for (float w : {INFINITY, NAN, 3e30f, -5.0f}) {
    CGPoint stop{0, 0};
    auto path = CreateLineCapPath(Line(w, 2, 3, 3), {0, 0}, 0, true, stop, 1);
    ASSERT_NE(path, nullptr);
    for (const CGPoint& p : Points(*path)) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

}  // namespace
}  // namespace GdiplusRender

#include "documentshare/image/gem_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "documentshare/image/tests/gem_test_util.h"

namespace {

Pts Arc(int32_t l, int32_t t, int32_t r, int32_t b, tagGemIntPoint s, tagGemIntPoint e, unsigned char dir,
        double flatness) {
  int n = 0;
  tagGemIntPoint* p = ArcToPolyline(l, t, r, b, s.x, s.y, e.x, e.y, dir, &n, flatness);
  return Take(p, &n);
}

TEST(GemArcToPolyline, CountsEndsAndDirection) {
  // Three quarters through increasing angles: 166 points at flatness 0.01.
  Pts up = Arc(0, 0, 200, 200, {200, 100}, {100, 0}, 1, 0);
  ASSERT_EQ(up.size(), 166u);
  EXPECT_EQ(up.front(), (tagGemIntPoint{200, 100}));
  EXPECT_EQ(up.back(), (tagGemIntPoint{100, 0}));
  bool viaBottom = false, viaLeft = false;
  for (const tagGemIntPoint& p : up) {
    viaBottom |= p.x == 100 && p.y == 200;
    viaLeft |= p.x == 0 && p.y == 100;
    EXPECT_NEAR(std::hypot(p.x - 100.0, p.y - 100.0), 100.0, 0.75) << p;
  }
  EXPECT_TRUE(viaBottom);
  EXPECT_TRUE(viaLeft);

  // Direction 0: the quarter through decreasing angles, still from start to end.
  Pts down = Arc(0, 0, 200, 200, {200, 100}, {100, 0}, 0, 0);
  ASSERT_EQ(down.size(), 55u);
  EXPECT_EQ(down.front(), (tagGemIntPoint{200, 100}));
  EXPECT_EQ(down.back(), (tagGemIntPoint{100, 0}));
  for (const tagGemIntPoint& p : down) EXPECT_GE(100, p.y) << p;

  // A reversed side inverts the direction.
  EXPECT_EQ(Arc(200, 0, 0, 200, {200, 100}, {100, 0}, 0, 0), up);
  // Start and end both on the positive x axis: a whole turn.
  Pts turn = Arc(0, 0, 200, 200, {250, 100}, {300, 100}, 1, 0);
  EXPECT_EQ(turn.size(), size_t(2 * M_PI * std::sqrt(100 / 0.08)));
}

TEST(GemArcToPolyline, FloatSamplerKeepsItsDefault) {
  int n = 0;
  tagGemPoint* p = nullptr;
  ASSERT_EQ(ArcToFloatPolyline(0, 0, 200, 200, 200, 100, 100, 0, 1, &p, &n, 0), 1);
  EXPECT_EQ(n, int(3 * M_PI / 2 * std::sqrt(100 / 0.8)));
  std::free(p);
  EXPECT_EQ(ArcToFloatPolyline(0, 0, 200, 200, 200, 100, 100, 0, 1, &p, nullptr, 0), 0);
}

TEST(GemArcToPolyline3, WholeTurnBetweenTheGivenPoints) {
  int n = 0;
  Pts turn = Take(ArcToPolyline3(0, 0, 200, 200, 150, 100, 100, 150, 1, &n, 0), &n);
  ASSERT_EQ(turn.size(), size_t(2 * M_PI * std::sqrt(100 / 0.08)));
  EXPECT_EQ(turn.front(), (tagGemIntPoint{150, 100}));
  EXPECT_EQ(turn.back(), (tagGemIntPoint{100, 150}));
  // The inner points lie on the circle, the first of them just past the bottom.
  EXPECT_EQ(turn[1].y, 200);
  for (size_t i = 1; i + 1 < turn.size(); ++i) EXPECT_NEAR(std::hypot(turn[i].x - 100.0, turn[i].y - 100.0), 100, 0.75);
  // Direction 0 exchanges the points and reverses: the same ends.
  Pts back = Take(ArcToPolyline3(0, 0, 200, 200, 150, 100, 100, 150, 0, &n, 0), &n);
  EXPECT_EQ(back.front(), (tagGemIntPoint{150, 100}));
  EXPECT_EQ(back.back(), (tagGemIntPoint{100, 150}));
}

TEST(GemArcToPolyline2, AnglesAndCallerCount) {
  int n = 0;
  // End below start with a flatness: just the two end points.
  Pts two = Take(ArcToPolyline2(0, 0, 200, 100, 90, 0, 1, &n, 0.5), &n);
  EXPECT_EQ(two, (Pts{{100, 100}, {200, 50}}));
  // Flatness 0 in the floating form keeps the caller's count.
  tagGemPoint* p = nullptr;
  n = 5;
  ASSERT_EQ(ArcToFloatPolyline2(0, 0, 200, 100, 0, 180, 1, &p, &n, 0), 1);
  ASSERT_EQ(n, 5);
  EXPECT_DOUBLE_EQ(p[2].x, 100);
  EXPECT_DOUBLE_EQ(p[2].y, 100);
  std::free(p);
  // Direction 0 reverses the list.
  n = 3;
  ASSERT_EQ(ArcToFloatPolyline2(0, 0, 200, 100, 0, 180, 0, &p, &n, 0), 1);
  EXPECT_NEAR(p[0].x, 0, 1e-9);
  EXPECT_NEAR(p[2].x, 200, 1e-9);
  std::free(p);
}

TEST(GemArcToPolyline4, EndBelowStartRunsBetweenTheTwo) {
  int n = 0;
  Pts arc = Take(ArcToPolyline4(0, 0, 200, 200, 90, 0, 1, &n, 0), &n);
  ASSERT_GT(arc.size(), 10u);
  EXPECT_EQ(arc.front(), (tagGemIntPoint{100, 200}));
  EXPECT_EQ(arc.back(), (tagGemIntPoint{200, 100}));
  // Every point lies on the quarter between the two angles.
  for (const tagGemIntPoint& p : arc) {
    EXPECT_GE(p.x, 100) << p;
    EXPECT_GE(p.y, 100) << p;
  }
  // For end above start it matches the signed form.
  int m = 0;
  EXPECT_EQ(Take(ArcToPolyline4(0, 0, 200, 200, 0, 90, 1, &n, 0), &n),
            Take(ArcToPolyline2(0, 0, 200, 200, 0, 90, 1, &m, 0), &m));
}

TEST(GemEllipseToPolygon, CountAndShape) {
  int n = 0;
  Pts e = Take(EllipseToPolygon(0, 0, 200, 100, &n, 0), &n);
  ASSERT_EQ(e.size(), 186u);
  EXPECT_EQ(e.front(), (tagGemIntPoint{200, 50}));
  EXPECT_EQ(e.back(), (tagGemIntPoint{200, 50}));
  EXPECT_EQ(e[92], (tagGemIntPoint{0, 50}));
  EXPECT_EQ(e[93], (tagGemIntPoint{0, 50}));
  EXPECT_GT(e[1].y, 50);  // the first half runs over the bottom
  EXPECT_EQ(Take(EllipseToPolygon(200, 100, 0, 0, &n, 0), &n), e);
}

TEST(GemRoundRectToPolygon, CornersAndClosingPoint) {
  int n = 0;
  Pts rr = Take(RoundRectToPolygon(0, 0, 100, 60, 20, 20, &n, 0), &n);
  ASSERT_GT(rr.size(), 9u);
  EXPECT_EQ(rr.front(), (tagGemIntPoint{0, 10}));
  EXPECT_EQ(rr.back(), rr.front());
  for (const tagGemIntPoint& p : rr) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 100);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 60);
  }
  // An ellipse larger than the rectangle takes the rectangle's size.
  EXPECT_EQ(Take(RoundRectToPolygon(0, 0, 100, 60, 500, 500, &n, 0), &n),
            Take(RoundRectToPolygon(0, 0, 100, 60, 100, 60, &n, 0), &n));
  EXPECT_EQ(RoundRectToPolygon(0, 0, 100, 60, 20, 20, nullptr, 0), nullptr);
}

TEST(GemChordAndPie, ClosingPoints) {
  int arcN = 0, n = 0;
  Pts arc = Take(ArcToPolyline4(0, 0, 200, 100, 0, 90, 1, &arcN, 0), &arcN);
  Pts chord = Take(ChordToPolygon(0, 0, 200, 100, 0, 90, 1, &n, 0), &n);
  ASSERT_EQ(chord.size(), arc.size() + 1);
  EXPECT_EQ(chord.back(), arc.front());
  Pts pie = Take(PieToPolygon(0, 0, 200, 100, 0, 90, 1, &n, 0), &n);
  ASSERT_EQ(pie.size(), arc.size() + 2);
  EXPECT_EQ(pie[pie.size() - 2], (tagGemIntPoint{100, 50}));
  EXPECT_EQ(pie.back(), arc.front());
}

TEST(GemSine, HorizontalVerticalAndRefused) {
  tagGemIntPoint* p = nullptr;
  int n = 0;
  ASSERT_EQ(SinToFloatPolyline(50, 0, 360, 0, 100, 360, 100, 1, &p, &n, 0), 1);
  Pts wave = Take(p, &n);
  ASSERT_EQ(wave.size(), 360u);
  EXPECT_EQ(wave[0], (tagGemIntPoint{0, 100}));
  EXPECT_EQ(wave[90], (tagGemIntPoint{90, 50}));
  EXPECT_EQ(wave[270], (tagGemIntPoint{270, 150}));
  // Vertical: toward +x, always advancing by +1 from y0.
  ASSERT_EQ(SinToFloatPolyline(10, 0, 180, 5, 20, 5, 0, 0, &p, &n, 0), 1);
  Pts vertical = Take(p, &n);
  ASSERT_EQ(vertical.size(), 20u);
  EXPECT_EQ(vertical[10], (tagGemIntPoint{15, 30}));
  EXPECT_EQ(SinToFloatPolyline(50, 10, 0, 0, 0, 10, 0, 1, &p, &n, 0), 0);
  // No span along the axis: no points, and no division by zero.
  ASSERT_EQ(SinToFloatPolyline(50, 0, 90, 7, 0, 7, 9, 1, &p, &n, 0), 1);
  EXPECT_EQ(n, 0);
  std::free(p);
}

}  // namespace

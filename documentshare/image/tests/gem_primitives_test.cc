/*
 * Checks the basic integer and floating-point geometry: vectors, angles, crossings, feet of
 * perpendiculars, ellipse hits, duplicate removal, centroids and boxes. The first tests use small
 * inputs whose answers can be worked out by hand, including null and degenerate ones. The last
 * test repeats several of the functions with coordinates so large that 32-bit products would
 * overflow, and takes the expected values from long double formulas. The two styles complement
 * each other: small cases fix the rounding and refusal rules, large ones the width of the
 * arithmetic.
 */
#include "documentshare/image/gem_primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "documentshare/image/tests/gem_test_util.h"

namespace {

TEST(GemVectors, NullAndZeroVectorsStayNeutral) {
  EXPECT_EQ(V2SquaredLength(nullptr), 0);
  EXPECT_EQ(V2Dot(nullptr, nullptr), 0);
  EXPECT_EQ(V2Normalize(nullptr), nullptr);
  tagGemPoint zero{0, 0};
  // A zero vector has no direction. It has to stay (0, 0) through both calls, where a plain
  // division by its length would give NaN.
  V2Normalize(&zero);
  V2Scale(&zero, 5);
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  tagGemPoint v{3, 4};
  EXPECT_EQ(V2Length(&v), 5);
  // V2Scale sets the length and does not multiply by it: (3, 4) has length 5, so length 10 gives
  // (6, 8).
  V2Scale(&v, 10);
  EXPECT_DOUBLE_EQ(v.x, 6);
  EXPECT_DOUBLE_EQ(v.y, 8);
  // Filled with ones to show that a null operand leaves the output alone.
  tagGemPoint out{1, 1};
  EXPECT_EQ(V2Add(&v, nullptr, &out), nullptr);
  EXPECT_EQ(out.x, 1);
}

TEST(GemVectors, ByValueHelpers) {
  tagGemPoint v{1.5, -2};
  // Here the factor multiplies each component, unlike the target length of V2Scale.
  tagGemPoint r = V2ScaleByRatio(&v, 2);
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.y, -4);
  EXPECT_EQ(V2ScaleByRatio(nullptr, 2).x, 0);
  // The sums are 1 and -1. Halving by a shift or a floor would turn the second into -1 instead of
  // 0.
  tagGemIntPoint a{-3, 7}, b{4, -8};
  EXPECT_EQ(CalculateCenterPoint(&a, &b), (tagGemIntPoint{0, 0}));  // halves toward zero
  // The sum of two equal extremes does not fit 32 bits, yet the centre must be the point itself.
  tagGemIntPoint c{INT32_MAX, INT32_MIN}, d{INT32_MAX, INT32_MIN};
  EXPECT_EQ(CalculateCenterPoint(&c, &d), c);
}

// Odd codes are the open quadrants and even codes the half axes between them, counted from (1, 1)
// towards (-1, 1). The centre itself shares code 2 with the positive y axis.
TEST(GemQuadrant, CodesAroundTheCentre) {
  struct Case {
    double px, py;
    int code;
  } cases[] = {{1, 1, 1}, {0, 1, 2}, {0, 0, 2}, {-1, 1, 3}, {-1, 0, 4}, {-1, -1, 5}, {0, -1, 6}, {1, -1, 7}, {1, 0, 8}};
  for (const Case& c : cases) EXPECT_EQ(GetQuadrant(c.px, c.py, 0, 0), c.code) << c.px << "," << c.py;
}

// Angles are in radians from 0 up to, but not including, a full turn, so (0, -5) gives three
// quarters of a turn and not a negative angle. Coincident points give pi, the same as straight
// left.
TEST(GemDegree, DirectionAngles) {
  struct Case {
    tagGemIntPoint to;
    float angle;
  } cases[] = {{{-5, 0}, 3.1415927f}, {{0, -5}, 4.712389f}, {{0, 0}, 3.1415927f}, {{0, 5}, 1.5707964f},
               {{5, 0}, 0.0f},        {{5, 5}, 0.7853982f}, {{-5, -5}, 3.9269908f}, {{5, -5}, 5.4977871f}};
  tagGemIntPoint from{0, 0};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(CalculateDegree(&from, &c.to), c.angle) << c.to;
}

TEST(GemHitPoint, AlongTheSegmentAndOnCoincidentPoints) {
  tagGemIntPoint a{0, 0}, b{100, 0}, c{7, -3};
  // The point 25.5 units along the segment is rounded to the nearest integer, with the half going
  // up to 26.
  EXPECT_EQ(CalculateHitPoint(&a, &b, 25.5f), (tagGemIntPoint{26, 0}));
  // No direction to go: the first point itself, not a division by zero.
  EXPECT_EQ(CalculateHitPoint(&c, &c, 10.0f), c);
  EXPECT_EQ(CalculateHitPoint(nullptr, &c, 1.0f), (tagGemIntPoint{0, 0}));
}

TEST(GemCrossPoint, LinePairs) {
  struct Case {
    tagGemIntPoint a1, a2, b1, b2;
    int result;
    tagGemIntPoint at;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, {5, 5}},
      {{0, 0}, {10, 10}, {20, 20}, {30, 30}, 1, {10, 10}},  // the same line: a2
      {{0, 0}, {10, 10}, {0, 5}, {10, 15}, 0, {0, 0}},      // parallel
      {{5, 0}, {5, 9}, {0, 3}, {10, 3}, 1, {5, 3}},         // a vertical
      {{0, 3}, {10, 3}, {5, 0}, {5, 9}, 1, {5, 3}},         // b vertical
      {{5, 4}, {5, 4}, {0, 3}, {10, 3}, 0, {0, 0}},         // a is one point
      {{0, 0}, {0, 9}, {7, 9}, {7, 20}, 1, {0, 9}},         // both vertical, sharing a y
      {{0, 0}, {0, 9}, {7, 1}, {7, 20}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    // Starts at (0, 0), which is also what the rows with result 0 expect to find afterwards.
    tagGemIntPoint out{0, 0};
    EXPECT_EQ(CalculateCrossPoint(&c.a1, &c.a2, &c.b1, &c.b2, &out), c.result) << c.a1 << c.a2 << c.b1 << c.b2;
    EXPECT_EQ(out, c.at) << c.a1 << c.a2 << c.b1 << c.b2;
  }
}

TEST(GemMinDisPoint, FootOfThePerpendicular) {
  tagGemIntPoint a{10, 0}, b{10, 7}, p{50, 50}, out;
  ASSERT_EQ(CalculateMinDisPoint(&a, &b, &p, &out), 1);
  EXPECT_EQ(out, (tagGemIntPoint{10, 3}));  // vertical: the midpoint, whatever p is
  // The line is y = x, so the foot of (0, 10) has both coordinates equal to (0 + 10) / 2 = 5.
  tagGemIntPoint c{0, 0}, d{10, 10}, q{0, 10};
  ASSERT_EQ(CalculateMinDisPoint(&c, &d, &q, &out), 1);
  EXPECT_EQ(out, (tagGemIntPoint{5, 5}));
  EXPECT_EQ(CalculateMinDisPoint(&c, nullptr, &q, &out), 0);
}

TEST(GemLineEllipse, SecantTangentAndMiss) {
  tagGemIntPoint out[2] = {};
  // The box 0, 0, 200, 100 holds an ellipse centred on (100, 50). This line runs through the
  // centre and so meets it at the extremes x = 0 and x = 200.
  tagGemIntPoint p1{-50, 50}, p2{250, 50};
  ASSERT_EQ(LineIntersectEllipse(0, 0, 200, 100, &p1, &p2, out), 2);
  EXPECT_EQ(out[0], (tagGemIntPoint{0, 50}));
  EXPECT_EQ(out[1], (tagGemIntPoint{200, 50}));
  // Given right to left, the smaller x still comes first.
  ASSERT_EQ(LineIntersectEllipse(0, 0, 200, 100, &p2, &p1, out), 2);
  EXPECT_EQ(out[0], (tagGemIntPoint{0, 50}));
  // The line y = 0 only touches the top of the ellipse, and the touching point is reported once.
  tagGemIntPoint t1{-50, 0}, t2{250, 0};
  ASSERT_EQ(LineIntersectEllipse(0, 0, 200, 100, &t1, &t2, out), 1);
  EXPECT_EQ(out[0], (tagGemIntPoint{100, 0}));
  tagGemIntPoint m1{-50, -10}, m2{250, -10};
  EXPECT_EQ(LineIntersectEllipse(0, 0, 200, 100, &m1, &m2, out), 0);
  // A box without width and a line given by two equal points are both answered with no hits.
  EXPECT_EQ(LineIntersectEllipse(0, 0, 0, 100, &p1, &p2, out), 0);
  EXPECT_EQ(LineIntersectEllipse(0, 0, 200, 100, &p1, &p1, out), 0);
}

TEST(GemParallelLine, MovesToTheLeftOfTheDirection) {
  tagGemIntPoint a{0, 0}, b{100, 0};
  // Left is meant with y growing downwards: travel towards +x moves the line to y = -10, and the
  // reverse direction moves it to y = 10.
  EXPECT_EQ(TakeN(CalculateParallelLine(&a, &b, 10), 2), (Pts{{0, -10}, {100, -10}}));
  EXPECT_EQ(TakeN(CalculateParallelLine(&b, &a, 10), 2), (Pts{{100, 10}, {0, 10}}));
  EXPECT_EQ(CalculateParallelLine(&a, &a, 10), nullptr);
}

TEST(GemDuplicates, FindDiffPointAndFilterPoints) {
  const tagGemIntPoint pts[] = {{1, 1}, {1, 1}, {2, 2}, {2, 2}};
  tagGemIntPoint q{0, 0};
  // Index 2 is the first entry that differs from the first point. With a last argument of 0 the
  // answer is index 1, the last entry that differs from the final point. A result of 0 means that
  // no such point exists.
  EXPECT_EQ(FindDiffPoint(pts, 4, &q, 1), 2);
  EXPECT_EQ(q, (tagGemIntPoint{2, 2}));
  EXPECT_EQ(FindDiffPoint(pts, 4, &q, 0), 1);
  EXPECT_EQ(q, (tagGemIntPoint{1, 1}));
  const tagGemIntPoint same[] = {{3, 3}, {3, 3}};
  EXPECT_EQ(FindDiffPoint(same, 2, &q, 1), 0);
  EXPECT_EQ(FindDiffPoint(same, 0, &q, 0), 0);

  unsigned int n = 0;
  EXPECT_EQ(Take(FilterPoints(pts, 4, &n), &n), (Pts{{1, 1}, {2, 2}}));
  EXPECT_EQ(n, 2u);
  // An empty list has no last point to keep.
  EXPECT_EQ(FilterPoints(pts, 0, &n), nullptr);
}

TEST(GemCentroid, SquareSegmentAndZeroArea) {
  const tagGemIntPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  int cx = -1, cy = -1;
  ASSERT_EQ(PolygonCentroid(square, 4, &cx, &cy), 1);
  EXPECT_EQ(cx, 5);
  EXPECT_EQ(cy, 5);
  // The midpoint is (3.5, 4.5), and halving drops the fraction.
  const tagGemIntPoint seg[] = {{0, 0}, {7, 9}};
  ASSERT_EQ(PolygonCentroid(seg, 2, &cx, &cy), 1);
  EXPECT_EQ(cx, 3);
  EXPECT_EQ(cy, 4);
  const tagGemIntPoint line[] = {{0, 0}, {5, 5}, {10, 10}};
  // Collinear points enclose no area. The call still returns 1 but leaves the outputs as they
  // were, so callers cannot take 1 as proof that a centre was written.
  cx = cy = 77;
  ASSERT_EQ(PolygonCentroid(line, 3, &cx, &cy), 1);
  EXPECT_EQ(cx, 77);
  EXPECT_EQ(cy, 77);
  EXPECT_EQ(PolygonCentroid(square, 4, nullptr, &cy), 0);
}

TEST(GemBoundBox, SmallestBox) {
  const tagGemIntPoint pts[] = {{5, -2}, {-3, 8}, {4, 4}};
  tagGemIntPoint origin, size;
  MiniBoundBox(pts, 3, &origin, &size);
  // The minimum is taken separately for x and y, so the origin need not be an input point. The
  // size is the plain difference: 5 - (-3) = 8 and 8 - (-2) = 10.
  EXPECT_EQ(origin, (tagGemIntPoint{-3, -2}));
  EXPECT_EQ(size, (tagGemIntPoint{8, 10}));
  MiniBoundBox(pts, 1, &origin, &size);
  EXPECT_EQ(size, (tagGemIntPoint{0, 0}));
  tagGemIntPoint untouched{9, 9};
  MiniBoundBox(pts, 0, &untouched, &size);  // no points: nothing to read
  EXPECT_EQ(untouched, (tagGemIntPoint{9, 9}));
}

// Widens before any arithmetic, so that the differences and products in the expected values cannot
// overflow.
long double Ld(int32_t v) { return static_cast<long double>(v); }
// Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t RoundLd(long double v) { return static_cast<int32_t>(v > 0 ? truncl(v + 0.5L) : -truncl(0.5L - v)); }

// Coordinates of 100,000 units: the products and sums need more than 32
// bits. The expected values come from the same formulas in long double.
TEST(GemWideProducts, LargeCoordinatesMatchLongDouble) {
  struct Seg {
    tagGemIntPoint a, b;
  } segs[] = {
      {{-100000, 100000}, {100000, -100000}},
      {{100000, 100000}, {-100000, 99999}},
      {{-100000, -70000}, {90000, 100000}},
      {{2000000000, -2000000000}, {-2000000000, 2000000000}},
  };
  for (const Seg& s : segs) {
    // For the last pair each difference is 4,000,000,000 in size, and the sum of the squares,
    // 3.2e19, exceeds even 64 bits.
    long double dx = Ld(s.b.x) - Ld(s.a.x), dy = Ld(s.b.y) - Ld(s.a.y);
    EXPECT_DOUBLE_EQ(V2IntDistanceBetween2Points(&s.a, &s.b), static_cast<double>(sqrtl(dx * dx + dy * dy)));
  }

  // Crossing of two long lines: the intercepts x2 y1 - x1 y2 exceed 32 bits.
  tagGemIntPoint a1{-100000, -100000}, a2{100000, 100000}, b1{-100000, 100000}, b2{100000, -99000};
  // Gives slope k and intercept n of y = kx + n. The two points must differ in x.
  auto line = [](tagGemIntPoint p, tagGemIntPoint q, long double* k, long double* n) {
    *k = (Ld(q.y) - Ld(p.y)) / (Ld(q.x) - Ld(p.x));
    *n = (Ld(q.x) * Ld(p.y) - Ld(p.x) * Ld(q.y)) / (Ld(q.x) - Ld(p.x));
  };
  long double kA, nA, kB, nB;
  line(a1, a2, &kA, &nA);
  line(b1, b2, &kB, &nB);
  tagGemIntPoint out;
  ASSERT_EQ(CalculateCrossPoint(&a1, &a2, &b1, &b2, &out), 1);
  EXPECT_EQ(out, (tagGemIntPoint{RoundLd((nB - nA) / (kA - kB)), RoundLd((kA * nB - kB * nA) / (kA - kB))}));
  // Worked out: the slopes are 1 and -0.995 and the intercepts 0 and 500, so x = 500 / 1.995 =
  // 250.6, rounded to 251.
  EXPECT_EQ(out, (tagGemIntPoint{251, 251}));

  tagGemIntPoint p{100000, -100000};
  ASSERT_EQ(CalculateMinDisPoint(&b1, &b2, &p, &out), 1);
  // Reuses the slope and intercept of the line b1 to b2. The foot is where that line meets its
  // perpendicular through p.
  long double d = kB * kB + 1;
  EXPECT_EQ(out, (tagGemIntPoint{RoundLd((p.x + kB * p.y - kB * nB) / d), RoundLd((kB * kB * p.y + kB * p.x + nB) / d)}));

  // The squares of a long line through an ellipse 200,000 units wide.
  tagGemIntPoint e1{-150000, -100000}, e2{150000, 100000}, hits[2];
  ASSERT_EQ(LineIntersectEllipse(-100000, -100000, 100000, 100000, &e1, &e2, hits), 2);
  // The box is square, so the ellipse is a circle of radius 100,000 and the line passes through
  // its centre with slope 2/3. Here r is the x of the hit, about 83,205.
  long double r = 100000 / sqrtl(1 + (2.0L / 3) * (2.0L / 3));
  EXPECT_EQ(hits[0], (tagGemIntPoint{RoundLd(-r), RoundLd(-r * 2 / 3)}));
  EXPECT_EQ(hits[1], (tagGemIntPoint{RoundLd(r), RoundLd(r * 2 / 3)}));

  // Centroids of polygons 100,000 units across, against long-double sums.
  const Pts polys[] = {
      {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}},
      {{-100000, -100000}, {100000, -90000}, {60000, 100000}},
      {{100000, 100000}, {120000, 100000}, {120000, 130000}, {100000, 125000}, {90000, 110000}},
  };
  for (const Pts& poly : polys) {
    long double s = 0, sx = 0, sy = 0;
    // j trails i by one and starts at the last vertex, so the closing edge is included.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
      long double w = Ld(poly[j].x) * Ld(poly[i].y) - Ld(poly[i].x) * Ld(poly[j].y);
      s += w;
      sx += (Ld(poly[i].x) + Ld(poly[j].x)) * w;
      sy += (Ld(poly[i].y) + Ld(poly[j].y)) * w;
    }
    int cx = 0, cy = 0;
    ASSERT_EQ(PolygonCentroid(poly.data(), static_cast<int>(poly.size()), &cx, &cy), 1);
    // w sums to twice the signed area, hence the divisor 3 * s. The quotient is truncated towards
    // zero, not rounded, and the sign of s cancels, so the vertex order does not matter.
    EXPECT_EQ(cx, static_cast<int32_t>(truncl(sx / (3 * s)))) << poly[0];
    EXPECT_EQ(cy, static_cast<int32_t>(truncl(sy / (3 * s)))) << poly[0];
  }
}

}  // namespace

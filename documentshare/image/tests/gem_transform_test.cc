/*
 * Checks moving, mirroring and rotating of integer points, and the functions that build a shape
 * and rotate it in one call. The combined functions are compared with a two-step path: the plain
 * builder makes the points, and the local Rotate turns them about the expected centre. That keeps
 * curve coordinates out of the tests, but relies on the earlier rotation tests for the correctness
 * of Rotate itself. Returned arrays pass through Take or TakeN, which free them.
 */
#include "documentshare/image/gem_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/tests/gem_test_util.h"

namespace {

// Rotation keeps the number of points, so the input size serves as the count of the result. A null
// centre is passed on and lets the callee choose one.
Pts Rotate(const Pts& in, const tagGemIntPoint* centre, double angle) {
  return TakeN(RotatePolygonToPolygon(in.data(), int(in.size()), centre, angle), long(in.size()));
}

TEST(GemOffsetMirror, MoveAndFlip) {
  Pts pts = {{3, 4}, {-1, 2}};
  EXPECT_EQ(TakeN(OffsetPoints(pts.data(), 2, 10, -1), 2), (Pts{{13, 3}, {9, 1}}));
  // OffsetPoints returns a new array and leaves its input alone, while AddPoints1 below changes
  // the points in place and returns their count.
  EXPECT_EQ(pts, (Pts{{3, 4}, {-1, 2}}));
  EXPECT_EQ(AddPoints1(pts.data(), 2, 1, 1), 2);
  EXPECT_EQ(pts, (Pts{{4, 5}, {0, 3}}));

  struct Case {
    unsigned char fx, fy;
    tagGemIntPoint mirrored, aboutCentre;
  } cases[] = {{0, 0, {3, 4}, {3, 4}}, {1, 0, {-3, 4}, {17, 4}}, {0, 1, {3, -4}, {3, 16}}, {1, 1, {-3, -4}, {17, 16}}};
  // Mirroring about a centre maps x to 2 * 10 - x, so (3, 4) flipped both ways becomes (17, 16).
  const tagGemIntPoint centre{10, 10};
  for (const Case& c : cases) {
    tagGemIntPoint p{3, 4}, q{3, 4};
    MirrorPoints1(&p, 1, c.fx, c.fy);
    MirrorPoints2(&q, 1, &centre, c.fx, c.fy);
    EXPECT_EQ(p, c.mirrored) << int(c.fx) << int(c.fy);
    EXPECT_EQ(q, c.aboutCentre) << int(c.fx) << int(c.fy);
  }
  MirrorPoints2(&pts[0], 1, nullptr, 1, 1);  // nothing happens
  EXPECT_EQ(pts[0], (tagGemIntPoint{4, 5}));
}

TEST(GemRotate, PointsAboutACentre) {
  const tagGemIntPoint origin{0, 0};
  // A positive angle turns +x towards +y, which is clockwise where y points down.
  EXPECT_EQ(Rotate({{10, 0}}, &origin, M_PI / 2), (Pts{{0, 10}}));
  EXPECT_EQ(Rotate({{10, 0}}, &origin, -M_PI / 2), (Pts{{0, -10}}));
  EXPECT_EQ(Rotate({{10, 0}, {7, -3}}, &origin, 0.0), (Pts{{10, 0}, {7, -3}}));
  EXPECT_EQ(RotatePointByDegree(nullptr, 1, &origin, 1.0), nullptr);
  // A missing centre is refused here, unlike in RotatePolygonToPolygon, which finds its own.
  EXPECT_EQ(RotatePointByDegree(Pts{{1, 1}}.data(), 1, nullptr, 1.0), nullptr);
}

TEST(GemRotate, SinglePrecisionDecidesTheHalf) {
  // 0.49999999999 in double is 0.5 in single precision, so it rounds to 1;
  // in double alone it would round to 0.
  const double angle = std::asin(0.49999999999 / 1000.0);
  const tagGemIntPoint origin{0, 0};
  Pts r = TakeN(RotatePointByDegree(Pts{{1000, 0}}.data(), 1, &origin, angle), 1);
  EXPECT_EQ(r[0].y, 1);
}

TEST(GemRotate, ByLineAndItsDegenerateLine) {
  const tagGemIntPoint origin{0, 0}, a{5, 5}, b{5, 15};
  // The line from a to b points along +y, so the rotation is a quarter turn. Only its direction
  // counts, not its position.
  EXPECT_EQ(TakeN(RotatePointByLine(Pts{{10, 0}}.data(), 1, &origin, &a, &b), 1), (Pts{{0, 10}}));
  // a = b gives no direction: the points come back unrotated.
  EXPECT_EQ(TakeN(RotatePointByLine(Pts{{10, 0}}.data(), 1, &origin, &a, &a), 1), (Pts{{10, 0}}));
}

TEST(GemRotate, CentreWhenNoneIsGiven) {
  // The centroid of the square.
  EXPECT_EQ(Rotate({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, nullptr, M_PI), (Pts{{10, 10}, {0, 10}, {0, 0}, {10, 0}}));
  // Zero area: the centre of the bounding box, (5, 0).
  EXPECT_EQ(Rotate({{0, 0}, {5, 0}, {10, 0}}, nullptr, M_PI / 2), (Pts{{5, -5}, {5, 0}, {5, 5}}));
  // Two points: their midpoint.
  EXPECT_EQ(Rotate({{0, 0}, {10, 0}}, nullptr, M_PI), (Pts{{10, 0}, {0, 0}}));
  const tagGemIntPoint line[] = {{0, 0}, {0, 0}, {10, 0}, {10, 0}};
  // The repeated points must survive, since callers rely on as many points coming back as went in.
  EXPECT_EQ(TakeN(RotatePolylineToPolyline(line, 4, nullptr, 0), 4), Pts(line, line + 4));
}

TEST(GemBoundBox, RotatedRectangle) {
  tagGemIntPoint origin{0, 0}, size{100, 50};
  const tagGemIntPoint centre{50, 25};
  // Origin and size are both input and output. The quarter turn swaps the sides about (50, 25), so
  // the new origin is (50 - 25, 25 - 50).
  BoundBox(&origin, &size, float(M_PI / 2), &centre);
  EXPECT_EQ(origin, (tagGemIntPoint{25, -25}));
  EXPECT_EQ(size, (tagGemIntPoint{50, 100}));
  tagGemIntPoint o2{0, 0}, s2{100, 50};
  BoundBox(&o2, &s2, float(M_PI / 2), nullptr);  // the centroid of the corners is the same centre
  EXPECT_EQ(o2, origin);
  BoundBox(&o2, &s2, 0.0f, &centre);
  EXPECT_EQ(s2, size);
}

TEST(GemRotateRect, CornersInOrder) {
  int n = 0;
  // The order is left top, left bottom, right bottom, right top.
  EXPECT_EQ(Take(RotateRectToPolygon(0, 0, 10, 20, nullptr, 0, &n), &n), (Pts{{0, 0}, {0, 20}, {10, 20}, {10, 0}}));
  EXPECT_EQ(n, 4);
  // The count pointer is optional here, but the Bezier variants for chord and pie return null
  // without it.
  EXPECT_EQ(TakeN(RotateRectToPolygon(0, 0, 10, 20, nullptr, 0, nullptr), 4), (Pts{{0, 0}, {0, 20}, {10, 20}, {10, 0}}));
}

TEST(GemRotateFamily, BuildsThenRotatesAboutTheRectangleCentre) {
  int n = 0, m = 0;
  // left -3, right 0: the centre x is (-3 + 0) halved = -1.
  const tagGemIntPoint centre{-1, 5};
  Pts plain = Take(EllipseToPolygon(-3, 0, 0, 10, &m, 0), &m);
  EXPECT_EQ(Take(RotateEllipseToPolygon(-3, 0, 0, 10, nullptr, 1.0, &n), &n), Rotate(plain, &centre, 1.0));

  // The middle of the box 0, 0, 100, 60, which the calls below must find for themselves when given
  // a null centre.
  const tagGemIntPoint c2{50, 30};
  Pts bez = Take(EllipseToBezier(0, 0, 100, 60, &m), &m);
  EXPECT_EQ(Take(RotateEllipseToBezier(0, 0, 100, 60, nullptr, 0.5, &n), &n), Rotate(bez, &c2, 0.5));
  Pts pie = Take(PieToBezier(0, 0, 100, 60, 0, 120, 1, &m), &m);
  EXPECT_EQ(Take(RotatePieToBezier(0, 0, 100, 60, 0, 120, 1, nullptr, 0.5, &n), &n), Rotate(pie, &c2, 0.5));
  Pts chord = Take(ChordToPolygon(0, 0, 100, 60, 0, 120, 1, &m, 0), &m);
  EXPECT_EQ(Take(RotateChordToPolygon(0, 0, 100, 60, 0, 120, 1, nullptr, 0.5, &n), &n), Rotate(chord, &c2, 0.5));
  EXPECT_EQ(RotateChordToBezier(0, 0, 100, 60, 0, 120, 1, nullptr, 0.5, nullptr), nullptr);
  EXPECT_EQ(RotatePieToBezier(0, 0, 100, 60, 0, 120, 1, nullptr, 0.5, nullptr), nullptr);

  const tagGemIntPoint chain[] = {{0, 0}, {0, 40}, {40, 40}, {40, 0}};
  // RotateBezierToPolyline takes no counterpart to the 8, so this value has to produce the same
  // points as its own flattening.
  Pts flat = Take(BezierToPolyline(chain, 4, &m, 8), &m);
  // Both sides get no centre and derive it from the flattened points, not from the four control
  // points.
  EXPECT_EQ(Take(RotateBezierToPolyline(chain, 4, nullptr, 0.3, &n), &n), Rotate(flat, nullptr, 0.3));
}

}  // namespace

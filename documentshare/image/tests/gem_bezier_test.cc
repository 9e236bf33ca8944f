/*
 * Tests the code that turns ellipses, rounded rectangles, arcs and polylines into cubic Bezier
 * chains, and the code that splits, measures and flattens such curves. A chain is a start point
 * followed by three points per segment, so a whole one has 3k + 1 points. Shapes are compared as
 * exact integer points, the splitting and measuring routines as floating-point values. Take gets
 * the address of the count, not its value: the two arguments may be evaluated in either order, and
 * the count is only right after the producing call has run.
 */
#include "documentshare/image/gem_bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "documentshare/image/gem_bezier_math.h"
#include "documentshare/image/tests/gem_test_util.h"

namespace {

// The chain starts at the left end and passes top, right and bottom. Control points keep 0.2238 of
// the full side from the box's corners: 100 gives 22 and 60 gives 13. Four quarters of three
// points plus the start make 13.
TEST(GemEllipseToBezier, ExactChain) {
  const Pts expected = {{0, 30},  {0, 13},  {22, 0},  {50, 0},  {78, 0},  {100, 13}, {100, 30},
                        {100, 47}, {78, 60}, {50, 60}, {22, 60}, {0, 47},  {0, 30}};
  int n = 0;
  EXPECT_EQ(Take(EllipseToBezier(0, 0, 100, 60, &n), &n), expected);
  EXPECT_EQ(n, 13);
  // Swapped corners must give the same chain, with the same start point and direction.
  EXPECT_EQ(Take(EllipseToBezier(100, 60, 0, 0, &n), &n), expected);
  EXPECT_EQ(EllipseToBezier(0, 0, 100, 60, nullptr), nullptr);
}

TEST(GemRoundRectToBezier, ChainAndOversizedEllipse) {
  int n = 0;
  Pts rr = Take(RoundRectToBezier(0, 0, 200, 100, 40, 20, &n), &n);
  // 25 = 1 + 8 x 3: four corner curves and four straight sides, a side being a cubic whose control
  // points sit on its two ends, as {20, 0}, {180, 0}, {180, 0} below.
  ASSERT_EQ(rr.size(), 25u);
  // hx = 20, hy = 10, ox = round(40 * 0.2238...) = 9, oy = round(20 * 0.2238...) = 4.
  const Pts head = {{0, 10}, {0, 4}, {9, 0}, {20, 0}, {20, 0}, {180, 0}, {180, 0}, {191, 0}, {200, 4}, {200, 10}};
  EXPECT_EQ(Pts(rr.begin(), rr.begin() + 10), head);
  EXPECT_EQ(rr.back(), rr.front());
  // An ellipse larger than the rectangle is cut down to the rectangle's own 200 x 100.
  EXPECT_EQ(Take(RoundRectToBezier(0, 0, 200, 100, 900, 900, &n), &n),
            Take(RoundRectToBezier(0, 0, 200, 100, 200, 100, &n), &n));
}

TEST(GemArcToBezier, ChordAndPieTails) {
  int n = 0, c = 0, p = 0;
  Pts arc = Take(ArcToBezier(0, 0, 2000, 1000, 0, 90, 1, &n), &n);
  ASSERT_GE(arc.size(), 4u);
  EXPECT_EQ((arc.size() - 1) % 3, 0u);
  // Angle 0 is the right end, and direction 1 turns toward larger y, so 90 degrees is the bottom
  // of the box.
  EXPECT_EQ(arc.front(), (tagGemIntPoint{2000, 500}));
  EXPECT_EQ(arc.back(), (tagGemIntPoint{1000, 1000}));
  Pts chord = Take(ChordToBezier(0, 0, 2000, 1000, 0, 90, 1, &c), &c);
  ASSERT_EQ(chord.size(), arc.size() + 3);
  // The closing line is one more straight segment: control points on the arc's end and on its
  // start, then the start as end point.
  EXPECT_EQ(Pts(chord.end() - 3, chord.end()), (Pts{arc.back(), arc.front(), arc.front()}));
  Pts pie = Take(PieToBezier(0, 0, 2000, 1000, 0, 90, 1, &p), &p);
  ASSERT_EQ(pie.size(), arc.size() + 6);
  const tagGemIntPoint centre{1000, 500};
  // Two straight segments, arc end to centre and centre to arc start. The centre occurs three
  // times: as control point and end of the first, then as first control point of the second.
  EXPECT_EQ(Pts(pie.end() - 6, pie.end()), (Pts{arc.back(), centre, centre, centre, arc.front(), arc.front()}));
}

TEST(GemPolylineToBezier, WithAndWithoutStart) {
  const Pts poly = {{0, 0}, {10, 0}, {10, 10}};
  int n = 0;
  // An edge from a to b becomes a, b, b. The last argument decides whether the start point goes in
  // front: 1 + 2 x 3 = 7 points with it, 6 without, for appending to a chain that already ends
  // there.
  EXPECT_EQ(Take(PolylineToBezier(poly.data(), 3, &n, 1), &n),
            (Pts{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}}));
  EXPECT_EQ(Take(PolylineToBezier(poly.data(), 3, &n, 0), &n),
            (Pts{{0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}}));
}

TEST(GemBezierToPolyline, SpacingAlongAStraightChain) {
  int n = 0;
  // Straight, but not run at even speed: x = 300t² - 200t³, so t = 0.25 is at 15.6, not 25. Equal
  // steps in t would fail the spacing check below.
  const Pts line = {{0, 0}, {0, 0}, {100, 0}, {100, 0}};
  Pts flat = Take(BezierToPolyline(line.data(), 4, &n, 10), &n);
  ASSERT_GE(flat.size(), 10u);
  EXPECT_EQ(flat.front(), (tagGemIntPoint{0, 0}));
  EXPECT_EQ(flat.back(), (tagGemIntPoint{100, 0}));
  // The last gap is left out, since it holds whatever length remains; the tolerance of 1 covers
  // whole-number coordinates.
  for (size_t i = 1; i + 1 < flat.size(); ++i) EXPECT_NEAR(flat[i].x - flat[i - 1].x, 10, 1) << i;
  // One point alone.
  EXPECT_EQ(Take(BezierToPolyline(line.data(), 1, &n, 10), &n), (Pts{{0, 0}}));
  // A chord length of 0 or less means 8, here as in the fitted form.
  EXPECT_EQ(Take(BezierToPolyline(line.data(), 4, &n, -5), &n), Take(BezierToPolyline(line.data(), 4, &n, 8), &n));
}

TEST(GemBezierToPolyline, PartialTailIsDropped) {
  // 1 + 3 + 2 points: the last two start no whole segment. The buffer is
  // exactly this long, so ASan sees any read past it.
  auto* chain = static_cast<tagGemIntPoint*>(std::malloc(6 * sizeof(tagGemIntPoint)));
  const Pts points = {{0, 0}, {0, 0}, {40, 0}, {40, 0}, {80, 0}, {90, 0}};
  std::copy(points.begin(), points.end(), chain);
  int n = 0, whole = 0;
  Pts flat = Take(BezierToPolyline(chain, 6, &n, 8), &n);
  Pts first = Take(BezierToPolyline(chain, 4, &whole, 8), &whole);
  EXPECT_EQ(flat, first);
  EXPECT_EQ(flat.back(), (tagGemIntPoint{40, 0}));
  std::free(chain);
}

TEST(GemFitPoints, FitAndFlattenAgain) {
  Pts pts;
  for (int i = 0; i <= 50; ++i) pts.push_back({i * 4, static_cast<int32_t>(std::lround(200 * std::sin(i / 16.0)))});
  int n = 0;
  Pts chain = Take(FitPointsToBezier(pts.data(), int(pts.size()), &n), &n);
  ASSERT_GE(chain.size(), 4u);
  EXPECT_EQ(chain.front(), pts.front());
  EXPECT_EQ(chain.back(), pts.back());
  // Fitting and flattening in one call must equal the two steps done apart, with -5 again read as
  // 8.
  Pts flat = Take(FitPointsToPolyline(pts.data(), int(pts.size()), &n, -5), &n);
  int m = 0;
  EXPECT_EQ(flat, Take(BezierToPolyline(chain.data(), int(chain.size()), &m, 8), &m));
  EXPECT_EQ(FitPointsToBezier(pts.data(), 1, &n), nullptr);
}

// --- Subdivision ---

TEST(GemSplit, MidpointAndParameterSplits) {
  // Halving weighs the points 1, 2, 1 over 4, so the joint is at x = (0 + 20 + 20) / 4 = 10 and y
  // = 40 / 4 = 10.
  const tagGemPoint q[3] = {{0, 0}, {10, 20}, {20, 0}};
  tagGemPoint l[3], r[3];
  BezierSplit(q, l, r);
  EXPECT_DOUBLE_EQ(l[2].x, 10);
  EXPECT_DOUBLE_EQ(l[2].y, 10);
  EXPECT_DOUBLE_EQ(l[1].x, 5);
  EXPECT_DOUBLE_EQ(r[1].x, 15);
  EXPECT_DOUBLE_EQ(r[2].x, 20);

  // For a cubic the weights are 1, 3, 3, 1 over 8: x = (90 + 30) / 8 = 15, y = (90 + 90) / 8 =
  // 22.5.
  const tagGemPoint c[4] = {{0, 0}, {0, 30}, {30, 30}, {30, 0}};
  tagGemPoint cl[4], cr[4], sl[4], sr[4];
  BezierSplit2(c, cl, cr);
  Split(c, sl, sr);
  EXPECT_DOUBLE_EQ(cl[3].x, 15);
  EXPECT_DOUBLE_EQ(cl[3].y, 22.5);
  EXPECT_DOUBLE_EQ(sl[3].y, cl[3].y);
  EXPECT_DOUBLE_EQ(cr[0].x, cl[3].x);

  // TSplit overwrites its first argument with the part after t and puts the part before t in the
  // second, so it needs a copy of the curve.
  tagGemPoint t[4] = {c[0], c[1], c[2], c[3]}, tl[4];
  TSplit(t, tl, 0.5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(tl[i].x, cl[i].x) << i;
    EXPECT_DOUBLE_EQ(tl[i].y, cl[i].y) << i;
    EXPECT_DOUBLE_EQ(t[i].x, cr[i].x) << i;
    EXPECT_DOUBLE_EQ(t[i].y, cr[i].y) << i;
  }
  BezierSplit(nullptr, l, r);  // nothing happens
}

TEST(GemTAtLength, ShorterAndLongerThanTheCurve) {
  const tagGemPoint line[4] = {{0, 0}, {0, 0}, {100, 0}, {100, 0}};
  // The length is in and out: it comes back as what the curve could not cover. The parameter for
  // 30 is about 0.36, not 0.3, because of the uneven speed.
  uint32_t length = 30;
  double t = TAtLength(line, &length);
  EXPECT_LT(t, 1);
  EXPECT_GT(t, 0);
  EXPECT_EQ(length, 0u);
  tagGemPoint cut[4], rest[4] = {line[0], line[1], line[2], line[3]};
  TSplit(rest, cut, t);
  EXPECT_NEAR(cut[3].x, 30, 0.6);

  // The curve is 100 long, so 130 uses all of it (t = 1) and leaves 30 for a following segment.
  length = 130;
  EXPECT_EQ(TAtLength(line, &length), 1);
  EXPECT_EQ(length, 30u);
  EXPECT_EQ(TAtLength(nullptr, &length), 0);
}

TEST(GemTAtLength, ShortLengthFromANegativeStartStillAdvances) {
  // trunc(-97.49 + 0.5) = -96 lies 1.49 further from the end than the start:
  // taken whole, that adjustment would ask for a length below 0.
  const tagGemPoint line[4] = {{-97.49, 0}, {-120, 0}, {-180, 0}, {-200, 0}};
  uint32_t length = 1;
  double t = TAtLength(line, &length);
  EXPECT_GT(t, 0);
  EXPECT_EQ(length, 0u);
}

TEST(GemBezierToPolyline, ChordOfOneAroundASharpTurnEnds) {
  const tagGemIntPoint chain[] = {{11264, 1}, {0, 256}, {0, 0}, {0, -256}};
  int n = 0;
  Pts flat = Take(BezierToPolyline(chain, 4, &n, 1), &n);
  ASSERT_GT(flat.size(), 1000u);
  EXPECT_EQ(flat.back(), (tagGemIntPoint{0, -256}));
  // A chord of 1 can grow by up to 1 on each axis when its ends become whole numbers, about 2.42
  // in all, hence the limit of 3.
  for (size_t i = 1; i < flat.size(); ++i)
    EXPECT_LE(std::hypot(flat[i].x - flat[i - 1].x, flat[i].y - flat[i - 1].y), 3.0) << i;
}

TEST(GemDoBezierPts, ReentrantDepthPerCall) {
  // Two walks interleave nothing here, but each starts from depth 0: the
  // parameters of equal walks agree.
  const tagGemPoint c[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  double target1 = 50, t1 = 0, acc1 = 0, target2 = 50, t2 = 0, acc2 = 0;
  DoBezierPts(c, &target1, &t1, &acc1, 0.5);
  DoBezierPts(c, &target2, &t2, &acc2, 0.5);
  // The target counts down to exactly 0 when the length is reached, while the third value adds up
  // the distance walked.
  EXPECT_EQ(target1, 0);
  EXPECT_EQ(t1, t2);
  EXPECT_NEAR(acc1, 50, 0.5);
}

TEST(GemFlatten, PiecesAndGrowth) {
  // A cubic on its chord: one flat piece of 4 points; a quadratic: 3.
  const tagGemPoint flatCubic[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  const tagGemPoint flatQuad[3] = {{0, 0}, {10, 0}, {20, 0}};
  // The array must come from malloc and is passed by address: the flatteners may replace it with a
  // larger one, so only the pointer left in arr may be used or freed afterwards.
  auto* arr = static_cast<tagGemIntPoint*>(std::malloc(100 * sizeof(tagGemIntPoint)));
  int32_t n = 0;
  BezierCircle2(flatCubic, &n, 0.1f, &arr);
  EXPECT_EQ(n, 4);
  n = 0;
  BezierCircle(flatQuad, &n, 0.1f, &arr);
  EXPECT_EQ(n, 3);
  n = 0;
  BezierToPolygon(flatQuad, &n, 0.1f, &arr);
  EXPECT_EQ(n, 3);
  // A curve that needs pieces keeps every piece's control polygon, so a
  // joint occurs twice.
  const tagGemPoint arch[4] = {{0, 0}, {0, 300}, {300, 300}, {300, 0}};
  n = 0;
  BezierCircle2(arch, &n, 0.1f, &arr);
  ASSERT_NE(arr, nullptr);
  ASSERT_GT(n, 100);  // grown past the caller's 100 points
  EXPECT_EQ(n % 4, 0);
  EXPECT_EQ(arr[3], arr[4]);
  EXPECT_EQ(arr[n - 1], (tagGemIntPoint{300, 0}));
  // A tolerance of 0 or below (which would never end) is taken as 0.1.
  int32_t zero = 0, negative = 0, nan = 0;
  BezierCircle2(arch, &zero, 0.0f, &arr);
  BezierCircle2(arch, &negative, -1.0f, &arr);
  BezierCircle2(arch, &nan, NAN, &arr);
  EXPECT_EQ(zero, n);
  EXPECT_EQ(negative, n);
  EXPECT_EQ(nan, n);
  std::free(arr);
}

TEST(GemFlatten, HugeCoordinatesEnd) {
  // Coordinates whose precision is far coarser than the tolerance: the
  // subdivision stops at its depth limit instead of splitting without end.
  const tagGemPoint huge[4] = {{0, 0}, {1e30, 1e30}, {2e30, -1e30}, {3e30, 0}};
  auto* arr = static_cast<tagGemIntPoint*>(std::malloc(100 * sizeof(tagGemIntPoint)));
  int32_t n = 0;
  BezierCircle2(huge, &n, 0.1f, &arr);
  ASSERT_NE(arr, nullptr);
  // At most 2^16 pieces of 4 points, which is a depth of 16 halvings.
  EXPECT_LE(n, 4 << 16);
  // 3e30 does not fit an int32_t, and converting it unclamped would be undefined behaviour, so it
  // must end at the largest value.
  EXPECT_EQ(arr[n - 1], (tagGemIntPoint{INT32_MAX, 0}));
  std::free(arr);
}

TEST(GemBezierToPolyline2, ExactEndsAndSelectors) {
  const tagPOINT pts[4] = {{1, 1}, {1, 301}, {301, 301}, {301, 1}};
  int n = 0;
  Pts flat = Take(BezierToPolyline2(pts, 4, &n, 0), &n);
  ASSERT_GT(flat.size(), 8u);
  EXPECT_EQ(flat.front(), (tagGemIntPoint{1, 1}));
  EXPECT_EQ(flat.back(), (tagGemIntPoint{301, 1}));
  // Every selector, above 1 included, flattens at 0.1 and ends.
  for (int selector : {1, 2, 100}) {
    int m = 0;
    EXPECT_EQ(Take(BezierToPolyline2(pts, 4, &m, selector), &m), flat) << selector;
  }
  EXPECT_EQ(BezierToPolyline2(nullptr, 4, &n, 0), nullptr);
}

}  // namespace

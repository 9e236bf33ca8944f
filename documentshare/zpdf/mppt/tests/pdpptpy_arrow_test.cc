/*
 * Checks the block arrows: bent, U-turn, striped, circular and the four curved ones. The tests
 * draw through the context of the shared ShapeTest fixture and compare the recorded fills and
 * strokes with points worked out from the frame and the adjust values. Where an outline contains
 * flattened arcs, the number of points is obtained from the flattening itself or derived from the
 * outline's length, so the tests do not depend on how finely a curve is divided. The last tests
 * cover refused input and failing allocations, where the answer is 0 and at most one piece may
 * have been painted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "documentshare/image/gem_curve.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/tests/pdpptpy_test_support.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::BitmapContext;
using namespace pytest;

constexpr tagPOINT kCentre{0, 0};

class ArrowTest : public ShapeTest {};

// The frame is 200 by 200 around the origin, so a fraction f of its side lies at (f - 0.5) * 200:
// 0.75 gives 50 and 0.25 gives -50.
constexpr tagPOINT kO{-100, -100};
constexpr tagSIZE kS{200, 200};

// The number of points of the two arcs the bent and U-turn arrows flatten.
int ArcPoints(int32_t l, int32_t t, int32_t r, int32_t b, tagPOINT from, tagPOINT to, int direction) {
  int n = 0;
  // The caller owns the returned buffer and releases it with free; only the count matters here.
  void* p = ArcToPolyline(l, t, r, b, from.x, from.y, to.x, to.y, direction, &n, 0.0);
  std::free(p);
  return n;
}

TEST_F(ArrowTest, BentArrowOutlineAndItsArcs) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float adjust[2] = {0.75f, 0.25f};
  EXPECT_EQ(WindowsPlayBentArrow(&gc_, 2, adjust, 0, kCentre, kO, kS, 0, 0, &fill, &line, nullptr, nullptr), 1);
  const Pts p = Paths(Kind::kFillPath).at(0);
  // P3 (15, -50) to P4 (-100, 15) on (-100, -50, 130, 80); P7 (-87, 15) to
  // P8 (15, -37) on (-87, -37, 117, 67).
  const int nA = ArcPoints(-100, -50, 130, 80, {15, -50}, {-100, 15}, 0);
  const int nB = ArcPoints(-87, -37, 117, 67, {-87, 15}, {15, -37}, 1);
  ASSERT_GT(nA, 2);
  ASSERT_GT(nB, 2);
  // Three head points, the outer arc's nA, P5 and P6, the inner arc's nB, then P9 and P10 make nA
  // + nB + 7. The outer arc starts at index 3, so P5 is at 3 + nA and the inner arc starts at 5 +
  // nA.
  ASSERT_EQ(p.size(), size_t(nA + nB + 7));
  EXPECT_EQ((Pts{p[0], p[1], p[2], p[3]}), (Pts{{100, -44}, {50, -100}, {50, -50}, {15, -50}}));
  EXPECT_EQ(p[size_t(3 + nA)], (Pt{-100, 100}));                  // P5
  EXPECT_EQ(p[size_t(4 + nA)], (Pt{-87, 100}));  // P6: ((0.2814352 - 0.25) * 2 - 0.5) * 200
  EXPECT_EQ(p[size_t(5 + nA)], (Pt{-87, 15}));   // P7 starts the inner bend
  EXPECT_EQ((Pts{p[p.size() - 2], p.back()}), (Pts{{50, -37}, {50, 13}}));  // P9, P10
}

// The adjust values have no influence: none at all with a null pointer, and two far from the
// middle, must give the same outline. This is the one arrow here that accepts a count of 0.
TEST_F(ArrowTest, UTurnArrowIsFixed) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float adjust[2] = {0.9f, 0.1f};
  EXPECT_EQ(WindowsPlayUTurnArrow(&gc_, 0, nullptr, 0, kCentre, kO, kS, 0, 0, &fill, &line, nullptr, nullptr), 1);
  const Pts p = Paths(Kind::kFillPath).at(0);
  Clear();
  WindowsPlayUTurnArrow(&gc_, 2, adjust, 0, kCentre, kO, kS, 0, 0, &fill, &line, nullptr, nullptr);
  EXPECT_EQ(Paths(Kind::kFillPath).at(0), p);
  const int nA = ArcPoints(-100, -100, 73, 54, {73, -23}, {-100, -23}, 0);
  const int nB = ArcPoints(-43, -46, 16, 0, {-43, -23}, {16, -23}, 1);
  // Five points belong to neither arc. Two of them come first, so index 2 is already the start of
  // the outer arc, (73, -23).
  ASSERT_EQ(p.size(), size_t(nA + nB + 5));
  EXPECT_EQ((Pts{p[0], p[1], p[2]}), (Pts{{45, 32}, {100, -23}, {73, -23}}));
  EXPECT_EQ(p.back(), (Pt{-10, -23}));
  EXPECT_EQ(Bounds(p).t, -100);  // over the top
}

TEST_F(ArrowTest, StripedArrowFillsOnceAndStrokesThree) {
  tagPDPptLineFormat line = Line();
  const float adjust[2] = {0.75f, 0.25f};
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptShadowFormat shadow = Shadow(1);
  tagPDPptThreeDFormat threeD = ThreeDOf(1);
  EXPECT_EQ(WindowsPlayStripedRightArrow(&gc_, 2, adjust, 0, kCentre, kO, kS, 0, 0, &fill, &line, &shadow, &threeD, 0),
            1);
  // FillFigures keeps the subpaths of a fill apart, where Paths would join them: the two stripes
  // and the arrow are three figures painted by one fill.
  const auto figures = FillFigures();
  ASSERT_EQ(figures.size(), 1u);  // no shadow; the 3-D record changes nothing
  ASSERT_EQ(figures[0].size(), 3u);
  // Box lists left, top, right, bottom. The stripes take their height from the adjust value 0.25,
  // from -50 to 50, while the arrow's head spans the whole frame.
  EXPECT_EQ(Bounds(figures[0][0]), (Box{-100, -50, -94, 50}));
  EXPECT_EQ(Bounds(figures[0][1]), (Box{-87, -50, -75, 50}));
  EXPECT_EQ(Bounds(figures[0][2]), (Box{-69, -100, 100, 100}));
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 3u);
  // An arrow body with its head has seven corners: two at the tail, two where the shaft meets the
  // head, the head's two wings and the tip.
  EXPECT_EQ(strokes[2].size(), 7u);
  Clear();
  // Fill kind 5: no region, three strokes, their AND.
  tagPDPptFillFormat none = NoFillOf(5);
  EXPECT_EQ(WindowsPlayStripedRightArrow(&gc_, 2, adjust, 0, kCentre, kO, kS, 0, 0, &none, &line, nullptr, nullptr, 0),
            1);
  EXPECT_EQ(Count(Kind::kFillPath), 0u);
  EXPECT_EQ(Count(Kind::kStrokePath), 3u);
  Clear();
  // A line whose stroke fails makes the answer 0.
  tagPDPptLineFormat bad = Line();
  bad.dashStyle = kPptNone;
  bad.pattern = 99;
  const tagPOINT square[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  // The expected answer comes from stroking a small square with the same format. The arrow must
  // return 1 when that stroke returns nonzero and 0 when it returns 0.
  const int failing = StrokeWindowsPolygon(&gc_, square, 4, &bad, 0, &kCentre);
  Clear();
  EXPECT_EQ(WindowsPlayStripedRightArrow(&gc_, 2, adjust, 0, kCentre, kO, kS, 0, 0, &none, &bad, nullptr, nullptr, 0),
            failing != 0 ? 1 : 0);
  Clear();
  // Neither fill nor line: nothing at all.
  tagPDPptFillFormat nofill = NoFillOf(kPptNone);
  tagPDPptLineFormat noline = Line();
  noline.dashStyle = kPptNone;
  // Having nothing to paint counts as success, unlike a refused adjust value, which returns 0.
  EXPECT_EQ(WindowsPlayStripedRightArrow(&gc_, 2, adjust, 0, kCentre, kO, kS, 0, 0, &nofill, &noline, nullptr,
                                         nullptr, 0),
            1);
  EXPECT_TRUE(rec_.ops().empty());
}

class CircularTest : public ArrowTest {
 protected:
  // The frame is 200 by 100 from (0, 0), so the ellipse has its centre at (100, 50) and radii of
  // 100 and 50. The rotation centre lies far away at (500, 500); with an angle of 0 it must not
  // move anything.
  Pts Outline(float a0, float a1, float a2, int flipH = 0) {
    tagPDPptFillFormat fill = Solid(0x0000FF);
    tagPDPptLineFormat line = Line();
    const float adjust[3] = {a0, a1, a2};
    Clear();
    EXPECT_EQ(WindowsPlayCircularArrowCallout(&gc_, 3, adjust, 0, tagPOINT{500, 500}, tagPOINT{0, 0},
                                              tagSIZE{200, 100}, flipH, 0, &fill, &line, nullptr, nullptr),
              1);
    return Paths(Kind::kFillPath).at(0);
  }
};

TEST_F(CircularTest, InnerEdgeUsesTheMagnitudeAndTheTipTheSign) {
  const Pts plus = Outline(0, 90, 0.2f), minus = Outline(0, 90, -0.2f);
  ASSERT_EQ(plus.size(), minus.size());
  // The outline is n points of the outer edge, three of the head, n of the inner edge and two that
  // close it: 2n + 5. Indexes n to n + 2 are therefore the head, with the tip in the middle, and n
  // + 3 starts the inner edge.
  const size_t n = (plus.size() - 5) / 2;
  ASSERT_GT(n, 2u);
  // The outer edge from (200, 50) to (100, 100); the inner at 0.4 of it.
  EXPECT_EQ(plus[0], (Pt{200, 50}));
  EXPECT_EQ(plus[n - 1], (Pt{100, 100}));
  EXPECT_EQ(plus[n + 3], (Pt{100, 70}));  // 0.4 * 100 + 0.6 * 100, 0.4 * 100 + 0.6 * 50
  for (size_t i = 0; i < plus.size(); ++i) {
    // The tip is the one point that depends on the sign of the third value; the rest follow its
    // magnitude.
    if (i == n + 1) continue;
    EXPECT_EQ(plus[i], minus[i]) << i;
  }
  // M = (100, 85); the tip M + (0.375 -/+ 0.1) * (200 sin, 100 cos) of 90
  // degrees taken in single precision (cos just below 0) and truncated.
  EXPECT_EQ(plus[n + 1], (Pt{154, 84}));
  // With the plus sign the reach is (0.375 - 0.1) * 200 = 55 and the result falls just short of
  // 155; with the minus sign it is (0.375 + 0.1) * 200 = 95.
  EXPECT_EQ(minus[n + 1], (Pt{195, 84}));
  EXPECT_EQ(plus[n], (Pt{99, 87}));       // A = E + (25 cos, -12.5 sin), truncated
  // M is (100, 85) and A is (99, 87), so C = (2 * 100 - 99, 2 * 85 - 87) = (101, 83).
  EXPECT_EQ(plus[n + 2], (Pt{101, 83}));  // C mirrors A through M
  // The last two points repeat the end of the inner edge and the very first point, which closes
  // the band.
  EXPECT_EQ(plus[2 * n + 3], plus[2 * n + 2]);
  EXPECT_EQ(plus[2 * n + 4], plus[0]);
}

TEST_F(CircularTest, FlipHMirrorsAboutTheFrameCentre) {
  const Pts p = Outline(0, 90, 0.2f), f = Outline(0, 90, 0.2f, 1);
  ASSERT_EQ(p.size(), f.size());
  // The mirror line is x = 100, the middle of the frame, and not the rotation centre at 500: a
  // point at x = 200 moves to 0.
  for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(f[i], (Pt{200 - p[i].first, p[i].second})) << i;
}

TEST_F(CircularTest, BackwardsBandHasAsManyPoints) {
  const Pts forward = Outline(0, 90, 0.2f), back = Outline(90, 0, 0.2f);
  EXPECT_EQ(back.size(), forward.size());
  EXPECT_EQ(back[0], (Pt{100, 100}));
  // Index n - 1, the end of the outer edge. Going from 90 to 0 degrees swaps its two ends but not
  // its number of points.
  EXPECT_EQ(back[(back.size() - 5) / 2 - 1], (Pt{200, 50}));
}

TEST_F(CircularTest, SweepOfMoreThanTenTurnsIsRefused) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  // 3600 degrees are exactly ten turns and still accepted. The sweep of 1e9 must be refused before
  // anything is painted.
  const float ok[3] = {0, 3600, 0.2f}, huge[3] = {0, 1e9f, 0.2f};
  EXPECT_EQ(WindowsPlayCircularArrowCallout(&gc_, 3, ok, 0, kCentre, {}, kS, 0, 0, &fill, &line, nullptr, nullptr), 1);
  Clear();
  EXPECT_EQ(WindowsPlayCircularArrowCallout(&gc_, 3, huge, 0, kCentre, {}, kS, 0, 0, &fill, &line, nullptr, nullptr),
            0);
  EXPECT_TRUE(rec_.ops().empty());
}

// ---- curved arrows ----

using CurvedFn = int (*)(GraphicContext*, unsigned char, const float*, float, tagPOINT, tagPOINT, tagSIZE, int, int,
                         tagPDPptFillFormat*, tagPDPptLineFormat*, tagPDPptShadowFormat*, tagPDPptThreeDFormat*);

TEST_F(ArrowTest, CurvedRightArrowValues) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float adjust[3] = {0.25f, 0.5f, 0.7f};
  EXPECT_EQ(WindowsPlayCurvedRightArrow(&gc_, 3, adjust, 0, kCentre, tagPOINT{0, 0}, tagSIZE{100, 99}, 0, 0, &fill,
                                        &line, nullptr, nullptr),
            1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 2u);
  const Pts& band = fills[0];
  const Pts& arrow = fills[1];
  // The parity tells the pieces apart. The band is one edge of n points and its shifted copy in
  // reverse, 2n in all; the arrow has three head corners between its two edges, 2m + 3.
  ASSERT_EQ(band.size() % 2, 0u);
  ASSERT_EQ(arrow.size() % 2, 1u);
  const size_t n = band.size() / 2, m = (arrow.size() - 3) / 2;
  ASSERT_GT(n, 2u);
  ASSERT_GT(m, 2u);
  // Band: from (0, 49 + 11) up to the top-right corner, then back 23 higher.
  EXPECT_EQ(band.front(), (Pt{0, 60}));
  EXPECT_EQ(band[n - 1], (Pt{100, 0}));
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(band[n + i], (Pt{band[n - 1 - i].first, band[n - 1 - i].second - 23})) << i;
  // Arrow: from (0, 49 - 7) to (xH, yM + d / 2), then the head's corners
  // with xH 70, yA 24, yM 61, then back 23 lower.
  EXPECT_EQ(arrow.front(), (Pt{0, 42}));
  EXPECT_EQ(arrow[m - 1], (Pt{70, 50}));
  EXPECT_EQ((Pts{arrow[m], arrow[m + 1], arrow[m + 2]}), (Pts{{70, 99}, {100, 61}, {70, 24}}));
  // The copy runs backwards, so index m + 3 + i pairs with m - 1 - i. For i = 0 the edge's end
  // (70, 50) comes back as (70, 73).
  for (size_t i = 0; i < m; ++i)
    EXPECT_EQ(arrow[m + 3 + i], (Pt{arrow[m - 1 - i].first, arrow[m - 1 - i].second + 23})) << i;
  // The band is darker.
  const auto ops = rec_.OpsOfKind(Kind::kFillPath);
  // The fill is pure red, so comparing the red channel is enough to compare the brightness.
  EXPECT_LT(ops[0].color.r, ops[1].color.r);
}

// The piece painted last covers the other where they overlap. For the right and down arrows that
// is the arrow itself, for the left and up arrows the darker band.
TEST_F(ArrowTest, CurvedArrowsPaintingOrder) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float adjust[3] = {0.25f, 0.5f, 0.7f};
  struct Case {
    CurvedFn fn;
    bool arrowLast;
  };
  for (const Case& c : {Case{WindowsPlayCurvedRightArrow, true}, Case{WindowsPlayCurvedLeftArrow, false},
                        Case{WindowsPlayCurvedUpArrow, false}, Case{WindowsPlayCurvedDownArrow, true}}) {
    Clear();
    EXPECT_EQ(c.fn(&gc_, 3, adjust, 0, kCentre, tagPOINT{0, 0}, tagSIZE{100, 99}, 0, 0, &fill, &line, nullptr,
                   nullptr),
              1);
    const auto fills = Paths(Kind::kFillPath);
    ASSERT_EQ(fills.size(), 2u);
    const size_t arrow = c.arrowLast ? 1 : 0;
    EXPECT_EQ(fills[arrow].size() % 2, 1u);  // 2n + 3
    EXPECT_EQ(fills[1 - arrow].size() % 2, 0u);  // 2n
    const auto ops = rec_.OpsOfKind(Kind::kFillPath);
    EXPECT_GT(ops[arrow].color.r, ops[1 - arrow].color.r);  // the band in the darker fill
  }
}

TEST_F(ArrowTest, CurvedArrowFlipMirrorsTheHead) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float adjust[3] = {0.25f, 0.5f, 0.7f};
  WindowsPlayCurvedRightArrow(&gc_, 3, adjust, 0, kCentre, tagPOINT{0, 0}, tagSIZE{100, 100}, 1, 0, &fill, &line,
                              nullptr, nullptr);
  const Pts arrow = Paths(Kind::kFillPath).at(1);
  ASSERT_GT(arrow.size(), 5u);
  const size_t n = (arrow.size() - 3) / 2;
  // About x = 50: the tip on the left edge.
  EXPECT_EQ((Pts{arrow[n], arrow[n + 1], arrow[n + 2]}), (Pts{{30, 100}, {0, 62}, {30, 25}}));
}

TEST_F(ArrowTest, AdjustValuesMustBeThereAndFinite) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float good[3] = {0.25f, 0.5f, 0.7f}, bad[][3] = {{nan, 0.5f, 0.7f}, {0.25f, inf, 0.7f}, {0.25f, 0.5f, -inf}};
  for (CurvedFn fn : {WindowsPlayCurvedRightArrow, WindowsPlayCurvedLeftArrow, WindowsPlayCurvedUpArrow,
                      WindowsPlayCurvedDownArrow, WindowsPlayCircularArrowCallout}) {
    // These five need three values, so a count of 2 is refused even though the array holds three
    // good ones.
    EXPECT_EQ(fn(&gc_, 2, good, 0, kCentre, {}, kS, 0, 0, &fill, &line, nullptr, nullptr), 0);
    for (const auto& b : bad) EXPECT_EQ(fn(&gc_, 3, b, 0, kCentre, {}, kS, 0, 0, &fill, &line, nullptr, nullptr), 0);
  }
  EXPECT_EQ(WindowsPlayBentArrow(&gc_, 1, good, 0, kCentre, {}, kS, 0, 0, &fill, &line, nullptr, nullptr), 0);
  // Only the first two values are passed here, and the NaN is the first of them.
  EXPECT_EQ(WindowsPlayStripedRightArrow(&gc_, 2, bad[0], 0, kCentre, {}, kS, 0, 0, &fill, &line, nullptr, nullptr, 0),
            0);
  // Nothing is cleared between the calls, so this one check covers all the refusals above.
  EXPECT_TRUE(rec_.ops().empty());
}

TEST_F(ArrowTest, CurvedArrowOutOfMemoryAfterTheFirstPiece) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float adjust[3] = {0.25f, 0.5f, 0.7f};
  PDAllocMemResetStats();
  PDAllocMemSetFailing(true);
  EXPECT_EQ(WindowsPlayCurvedRightArrow(&gc_, 3, adjust, 0, kCentre, {}, kS, 0, 0, &fill, &line, nullptr, nullptr), 0);
  PDAllocMemSetFailing(false);
  EXPECT_EQ(Count(Kind::kFillPath), 0u);
  PDAllocMemResetStats();
  WindowsPlayCurvedRightArrow(&gc_, 3, adjust, 0, kCentre, {}, kS, 0, 0, &fill, &line, nullptr, nullptr);
  // A run without failures gives the number of allocations, which bounds the loop below. The
  // statistics are reset just before, so the count covers this one drawing only.
  const uint64_t calls = PDAllocMemGetStats().calls;
  Clear();
  // Let the first piece through and fail from the second piece's buffer on.
  for (uint64_t from = 2; from <= calls; ++from) {
    Clear();
    // Resetting before each attempt puts the failing index on the same scale as the count measured
    // above.
    PDAllocMemResetStats();
    PDAllocMemFailFrom(from);
    const int r = WindowsPlayCurvedRightArrow(&gc_, 3, adjust, 0, kCentre, {}, kS, 0, 0, &fill, &line, nullptr,
                                              nullptr);
    // The failure mode is switched off before the result is looked at, so leaving the loop early
    // cannot carry it into later tests.
    PDAllocMemFailFrom(0);
    if (r == 0) {
      // The first attempt that returns 0 ends the search. One piece may already be on the page by
      // then, as painted work is not taken back, but never both.
      EXPECT_LE(Count(Kind::kFillPath), 1u);
      break;
    }
  }
  PDAllocMemResetStats();
}

}  // namespace
}  // namespace pdpptwin

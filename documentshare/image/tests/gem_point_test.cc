#include "documentshare/image/gem_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "documentshare/image/tests/gem_test_util.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace {

// The 32-bit rotation reads and writes the document model's point as two
// int32.
static_assert(sizeof(tagPDPoint) == sizeof(tagGemIntPoint) && offsetof(tagPDPoint, y) == 4);

TEST(GemRotateOnePoint, QuarterTurnsZeroAngleAndCentre) {
  struct Case {
    int x, y, cx, cy;
    double angle;
    int ex, ey;
  } cases[] = {
      {10, 0, 0, 0, M_PI / 2, 0, 10},
      {10, 0, 0, 0, -M_PI / 2, 0, -10},
      {10, 0, 0, 0, 0.0, 10, 0},
      {5, 5, 5, 5, 1.0, 5, 5},
      {3, 0, 0, 0, M_PI / 3, 2, 3},    // x = 1.5000000000000004
      {-3, 0, 0, 0, M_PI / 3, -2, -3}, // x = -1.5000000000000004: away from zero
  };
  for (const Case& c : cases) {
    tagGemPoint16 p{int16_t(c.x), int16_t(c.y)}, centre{int16_t(c.cx), int16_t(c.cy)};
    RotateOnePointByDegree(&p, &centre, c.angle);
    EXPECT_EQ(p.x, c.ex) << c.x << "," << c.y << " by " << c.angle;
    EXPECT_EQ(p.y, c.ey) << c.x << "," << c.y << " by " << c.angle;
    tagPDPoint q{c.x, c.y}, qc{c.cx, c.cy};
    RotateOnePointByDegree32(&q, &qc, c.angle);
    EXPECT_EQ(q.x, c.ex);
    EXPECT_EQ(q.y, c.ey);
  }
}

TEST(GemRotateOnePoint, SixteenBitFormKeepsTheLowBits) {
  tagPDPoint far{30000, 0}, origin{0, 0};
  RotateOnePointByDegree32(&far, &origin, M_PI);
  EXPECT_EQ(far.x, -30000);
  tagPDPoint wide{100000, 0};
  RotateOnePointByDegree32(&wide, &origin, M_PI / 2);
  EXPECT_EQ(wide.y, 100000);
  // 32000 + 2000 = 34000 does not fit 16 bits: its low bits remain.
  tagGemPoint16 p{2000, 0}, centre{32000, 0};
  RotateOnePointByDegree(&p, &centre, M_PI);
  EXPECT_EQ(p.x, static_cast<int16_t>(62000));
}

TEST(GemExtremes, MaximumAndMinimumPoint) {
  const tagPOINT pts[] = {{1, 9}, {5, 2}};
  tagPOINT hi = MaximumPoint(pts, 2), lo = MinimumPoint(pts, 2);
  EXPECT_EQ(hi.x, 5);
  EXPECT_EQ(hi.y, 9);
  EXPECT_EQ(lo.x, 1);
  EXPECT_EQ(lo.y, 2);
  tagPOINT first = MaximumPoint(pts, 0);
  EXPECT_EQ(first.x, 1);
  // A missing list answers (0, 0) for both, instead of reading through null.
  EXPECT_EQ(MaximumPoint(nullptr, 3).x, 0);
  EXPECT_EQ(MaximumPoint(nullptr, 3).y, 0);
  EXPECT_EQ(MinimumPoint(nullptr, 3).x, 0);
}

TEST(GemArcAngles, StartAndEndAngles) {
  struct Case {
    tagGemArc arc;
    float start, end;
    bool swapped;
  } cases[] = {
      // Start straight right: 0; end straight below: 90.
      {{0, 0, 100, 100, 100, 50, 50, 100, 1}, 0, 90, false},
      // End straight right: 360; start straight above: 270.
      {{0, 0, 100, 100, 50, 0, 100, 50, 1}, 270, 360, false},
      {{0, 0, 100, 100, 0, 0, 100, 100, 1}, 225, 45, false},
      // left > right toggles once: the points are exchanged.
      {{100, 0, 0, 100, 100, 50, 50, 100, 1}, 90, 360, true},
      // Both sides reversed: toggled twice, nothing exchanged.
      {{100, 100, 0, 0, 100, 50, 50, 100, 1}, 0, 90, false},
  };
  for (const Case& c : cases) {
    tagGemArc arc = c.arc;
    float s = -1, e = -1;
    ASSERT_EQ(GetStartEndAngleOfArc(&arc, &s, &e), 1);
    EXPECT_NEAR(s, c.start, 1e-4);
    EXPECT_NEAR(e, c.end, 1e-4);
    EXPECT_LE(arc.left, arc.right);
    EXPECT_LE(arc.top, arc.bottom);
    EXPECT_EQ(arc.startX == c.arc.endX && arc.startY == c.arc.endY, c.swapped);
  }
  float s, e;
  EXPECT_EQ(GetStartEndAngleOfArc(nullptr, &s, &e), 0);
}

}  // namespace

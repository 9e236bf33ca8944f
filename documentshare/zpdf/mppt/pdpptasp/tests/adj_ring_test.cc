/*
 * Checks the functions that answer with ellipse boxes instead of point lists: the arc, the donut
 * and the no-symbol. An arc call yields the box of the full ellipse and the two end points, a
 * donut call an outer and an inner box, and the no-symbol adds an angle. Results go to
 * caller-owned variables, preset with markers where a refusal must be seen to have written
 * nothing. The last test fixes the byte layout of the box record.
 */
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const tagAdjRect kUnsetRect{-7, -7, -7, -7};
const tagPDPoint kUnsetPoint{-7, -7};

// The boxes list top before left, unlike tagPDRect, which begins with left, top.
struct ArcCase {
  const char* name;
  tagPDRect rect;
  float a0, a1;
  uint8_t flipH, flipV;
  tagAdjRect box;  // top, left, bottom, right
  tagPDPoint p1, p2;
};

class ArcTest : public testing::TestWithParam<ArcCase> {};

TEST_P(ArcTest, EllipseBoxAndEndPoints) {
  const ArcCase& c = GetParam();
  const float adjust[] = {c.a0, c.a1};
  tagAdjRect box = kUnsetRect;
  tagPDPoint p1 = kUnsetPoint, p2 = kUnsetPoint;
  ASSERT_TRUE(GetAdjArc(c.rect, 2, adjust, c.flipH, c.flipV, &box, &p1, &p2));
  EXPECT_EQ(box, c.box);
  EXPECT_EQ(p1, c.p1);
  EXPECT_EQ(p2, c.p2);
}

// Unequal sides make an exchange of width and height visible.
const tagPDRect kWide{0, 0, 1000, 600};

// Unflipped, angle 0 points right and 90 up, and the arc runs clockwise from the first angle to
// the second; 450 acts as 90. The rectangle bounds the arc together with its centre, not the whole
// ellipse. Quarter has its centre at (0, 600) and radii 1000 and 600, so its box spans -1000 to
// 1000 across and 0 to 1200 down. The arc from 0 to 90 touches all four sides, so there the box is
// the rectangle.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArcTest,
    testing::Values(
        // A quarter from the top-left corner clockwise to the bottom-right
        // one, centred at (0, 600).
        ArcCase{"Quarter", kWide, 90, 0, 0, 0, {0, -1000, 1200, 1000}, {0, 0}, {1000, 600}},
        ArcCase{"QuarterFlipH", kWide, 90, 0, 1, 0, {0, 0, 1200, 2000}, {1000, 0}, {0, 600}},
        ArcCase{"QuarterFlipV", kWide, 90, 0, 0, 1, {-600, -1000, 600, 1000}, {0, 600}, {1000, 0}},
        ArcCase{"QuarterBothFlips", kWide, 90, 0, 1, 1, {-600, 0, 600, 2000}, {1000, 600}, {0, 0}},
        ArcCase{"QuarterByBytes0x80", kWide, 90, 0, 0x80, 0xFF, {-600, 0, 600, 2000}, {1000, 600},
                {0, 0}},
        ArcCase{"WholeTurnsReduce", kWide, 450, -360, 0, 0, {0, -1000, 1200, 1000}, {0, 0},
                {1000, 600}},
        ArcCase{"ThreeQuarters", kWide, 0, 90, 0, 0, {0, 0, 600, 1000}, {1000, 300}, {500, 0}},
        ArcCase{"NegativeStart", kWide, -90, 0, 0, 0, {0, 0, 600, 1000}, {500, 600}, {1000, 300}},
        ArcCase{"NegativeWholeTurns", kWide, -720, -630, 0, 0, {0, 0, 600, 1000}, {1000, 300},
                {500, 0}},
        // Through 0, centre on the left edge.
        ArcCase{"ThroughZero", {0, 0, 1000, 1000}, 45, -45, 0, 0, {-207, -1000, 1207, 1000},
                {707, 0}, {707, 1000}},
        // End points 707.107 and 707.230 would both round to 707: the
        // larger moves on to 708.
        ArcCase{"SeparatedEndPoints", {0, 0, 1000, 1000}, 45, -44.99f, 0, 0,
                {-207, -1000, 1207, 1000}, {707, 0}, {708, 1000}},
        // A single point at (500, 300) with its centre at (100, 100).
        ArcCase{"EqualAngles", {100, 100, 500, 300}, 300, 300, 0, 0, {-131, -700, 331, 900},
                {500, 300}, {500, 300}},
        // A short arc next to the vertical axis: far outside 16 bits.
        ArcCase{"FlatArc", {0, 0, 6000, 6000}, 280, 275, 0, 0, {-6023, -34553, 6023, 34553},
                {6000, 5931}, {3011, 6000}}),
    [](const testing::TestParamInfo<ArcCase>& info) { return std::string(info.param.name); });

// What the arc cannot answer: nothing is written and the answer is false.
TEST(ArcRefusalTest, NothingWrittenWithoutAnAnswer) {
  // The count decides, not the array: OneValue is refused although two values are present.
  struct Refusal {
    const char* name;
    uint8_t count;
    float a0, a1;
  };
  const Refusal cases[] = {
      {"OneValue", 1, 90, 0},
      {"NoValues", 0, 90, 0},
      {"NaNStart", 2, kNaN, 0},
      {"NaNEnd", 2, 90, kNaN},
      {"InfiniteStart", 2, kInf, 0},
      {"InfiniteEnd", 2, 0, -kInf},
      {"BeyondInt32", 2, 3e9f, 0},
      // Equal angles on a quadrant boundary: a zero divisor, an unbounded
      // ellipse.
      {"EqualAt90", 2, 90, 90},
      {"EqualAt0", 2, 0, 0},
      {"EqualAt180", 2, 180, 180},
      {"EqualAt270", 2, 270, 270},
      {"EqualAtMinus90", 2, -90, 270},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    const float adjust[] = {c.a0, c.a1};
    tagAdjRect box = kUnsetRect;
    tagPDPoint p1 = kUnsetPoint, p2 = kUnsetPoint;
    EXPECT_FALSE(GetAdjArc(kWide, c.count, adjust, 0, 0, &box, &p1, &p2));
    EXPECT_EQ(box, kUnsetRect);
    EXPECT_EQ(p1, kUnsetPoint);
    EXPECT_EQ(p2, kUnsetPoint);
  }
  // A null array is refused even with a count of two.
  tagAdjRect box = kUnsetRect;
  tagPDPoint p1 = kUnsetPoint, p2 = kUnsetPoint;
  EXPECT_FALSE(GetAdjArc(kWide, 2, nullptr, 0, 0, &box, &p1, &p2));
  EXPECT_EQ(box, kUnsetRect);
}

// Every pair of whole-degree angles in all flip states gives a box that
// holds the rectangle, or a refusal on a quadrant boundary.
TEST(ArcRefusalTest, WholeDegreeSweepHoldsTheRectangle) {
  // Steps of 5 degrees give 72 * 72 pairs, each in four flip states. Bit 0 of flips is the
  // horizontal flip and bit 1 the vertical one.
  for (int a0 = 0; a0 < 360; a0 += 5) {
    for (int a1 = 0; a1 < 360; a1 += 5) {
      for (uint8_t flips = 0; flips < 4; ++flips) {
        const float adjust[] = {float(a0), float(a1)};
        tagAdjRect box = kUnsetRect;
        tagPDPoint p1, p2;
        const bool ok = GetAdjArc(kWide, 2, adjust, flips & 1, flips >> 1, &box, &p1, &p2);
        if (!ok) {
          // A refusal is accepted here only on a quadrant boundary, but not demanded; the table
          // above demands it.
          EXPECT_TRUE(a0 == a1 && a0 % 90 == 0) << a0 << " " << a1 << " " << int(flips);
          continue;
        }
        SCOPED_TRACE(testing::Message() << a0 << " " << a1 << " flips " << int(flips));
        // The limits leave one unit of slack per side for rounding.
        EXPECT_LE(box.left, 1);
        EXPECT_LE(box.top, 1);
        EXPECT_GE(box.right, 999);
        EXPECT_GE(box.bottom, 599);
      }
    }
  }
}

struct RingCase {
  const char* name;
  tagPDRect rect;
  float a0;
  tagAdjRect outer, inner;
};

class RingTest : public testing::TestWithParam<RingCase> {};

TEST_P(RingTest, DonutAndNoSymbolBoxes) {
  const RingCase& c = GetParam();
  const float adjust[] = {c.a0};
  tagAdjRect outer = kUnsetRect, inner = kUnsetRect;
  ASSERT_TRUE(GetAdjDonut(c.rect, 1, adjust, 0, 0, &outer, &inner));
  EXPECT_EQ(outer, c.outer);
  EXPECT_EQ(inner, c.inner);
  // Flips leave both boxes alone and change only the angle. One flip mirrors 135 into 45 and a
  // second one turns it back, hence 45 for states 1 and 2 alone.
  for (uint8_t flips = 0; flips < 4; ++flips) {
    float angle = -1;
    outer = inner = kUnsetRect;
    ASSERT_TRUE(GetAdjNoSymbol(c.rect, 1, adjust, flips & 1, flips >> 1, &outer, &inner, &angle));
    EXPECT_EQ(outer, c.outer);
    EXPECT_EQ(inner, c.inner);
    EXPECT_EQ(angle, (flips == 1 || flips == 2) ? 45.0f : 135.0f);
  }
}

// The value a0 applies to each side separately: 0.25 insets 1000 by 250 and 600 by 150, so the
// inner box runs from (250, 150) to (750, 450). At 0.5 it shrinks to the centre point (500, 300).
INSTANTIATE_TEST_SUITE_P(
    Cases, RingTest,
    testing::Values(
        RingCase{"Quarter", {0, 0, 1000, 600}, 0.25f, {0, 0, 600, 1000}, {150, 250, 450, 750}},
        RingCase{"Half", {0, 0, 1000, 600}, 0.5f, {0, 0, 600, 1000}, {300, 500, 300, 500}},
        RingCase{"Offset", {-10, -20, 100, 200}, 0.1f, {-20, -10, 200, 100}, {2, 1, 178, 89}},
        // Beyond the 16-bit range the boxes stay exact.
        RingCase{"Large", {0, 0, 40000, 40000}, 0.1f, {0, 0, 40000, 40000},
                 {4000, 4000, 36000, 36000}}),
    [](const testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

TEST(RingRefusalTest, NoThicknessNoBoxes) {
  const float adjust[] = {0.25f};
  for (uint8_t count : {0, 1}) {
    const float* values = count == 0 ? adjust : nullptr;  // a count of 0, or a null array
    tagAdjRect outer = kUnsetRect, inner = kUnsetRect;
    float angle = -1;
    EXPECT_FALSE(GetAdjDonut(kWide, count, values, 0, 0, &outer, &inner));
    EXPECT_FALSE(GetAdjNoSymbol(kWide, count, values, 0, 0, &outer, &inner, &angle));
    EXPECT_EQ(outer, kUnsetRect);
    EXPECT_EQ(inner, kUnsetRect);
    EXPECT_EQ(angle, -1.0f);
  }
}

// The box record: four 32-bit fields, top, left, bottom, right.
TEST(RingLayoutTest, BoxRecordBytes) {
  const float adjust[] = {0.1f};
  tagAdjRect outer, inner;
  ASSERT_TRUE(GetAdjDonut(tagPDRect{0, 0, 40000, 40000}, 1, adjust, 0, 0, &outer, &inner));
  // Comparing with memcmp needs a record without padding; four fields of four bytes fill all 16.
  static_assert(sizeof(tagAdjRect) == 16);
  // Low byte first: 4000 is 0x0FA0, stored as A0 0F, so the expected bytes hold on little-endian
  // machines.
  const uint8_t expected[16] = {
      0xA0, 0x0F, 0x00, 0x00,  // top 4000
      0xA0, 0x0F, 0x00, 0x00,  // left 4000
      0xA0, 0x8C, 0x00, 0x00,  // bottom 36000
      0xA0, 0x8C, 0x00, 0x00,  // right 36000
  };
  EXPECT_EQ(std::memcmp(&inner, expected, sizeof(expected)), 0);
  // With the centre at (0, 0), the radii are 6000 / cos 80 = 34553 across and 6000 / sin 85 = 6023
  // down, which gives negative top and left fields to check.
  const float flat[] = {280, 275};
  tagAdjRect box;
  tagPDPoint p1, p2;
  ASSERT_TRUE(GetAdjArc(tagPDRect{0, 0, 6000, 6000}, 2, flat, 0, 0, &box, &p1, &p2));
  const uint8_t arc[16] = {
      0x79, 0xE8, 0xFF, 0xFF,  // top -6023
      0x07, 0x79, 0xFF, 0xFF,  // left -34553
      0x87, 0x17, 0x00, 0x00,  // bottom 6023
      0xF9, 0x86, 0x00, 0x00,  // right 34553
  };
  EXPECT_EQ(std::memcmp(&box, arc, sizeof(arc)), 0);
}

}  // namespace

/*
 * Tests GetAdjBlockArc, which fills two boxes and four end points instead of a vertex list and so
 * needs its own call wrapper and case type. The table fixes boxes and points for angles on both
 * sides of zero, and a second test checks that angles beyond a half turn act like their reduced
 * angle. The rest covers refused input, which must leave the outputs untouched, and extents up to
 * the ends of 32 bits.
 */
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// A marker that none of the expected results contains, so an output still holding it was not
// written.
const tagAdjRect kUnsetRect{-7, -7, -7, -7};
const tagPDPoint kUnsetPoint{-7, -7};

// Every output starts at the marker, so a fresh object is needed wherever a test asks whether
// something was written.
struct BlockArcOut {
  tagAdjRect outer = kUnsetRect, inner = kUnsetRect;
  tagPDPoint o1 = kUnsetPoint, o2 = kUnsetPoint, i1 = kUnsetPoint, i2 = kUnsetPoint;
};

// The count can be set lower than the two values actually passed, which lets a test claim a short
// list.
bool Call(tagPDRect rect, float a0, float a1, uint8_t flipH, uint8_t flipV, BlockArcOut& out,
          uint8_t count = 2) {
  const float adjust[] = {a0, a1};
  return GetAdjBlockArc(rect, count, adjust, flipH, flipV, &out.outer, &out.o1, &out.o2, &out.inner, &out.i1,
                        &out.i2);
}

// The boxes list top before left, unlike the input rectangle, which lists left first. Swapping
// them is easy when adding a row.
struct BlockArcCase {
  const char* name;
  tagPDRect rect;
  float a0, a1;
  uint8_t flipH, flipV;
  tagAdjRect outer, inner;  // top, left, bottom, right
  tagPDPoint o1, o2, i1, i2;
};

class BlockArcTest : public testing::TestWithParam<BlockArcCase> {};

// The outputs mean nothing if the call was refused, so that is asserted before they are compared.
TEST_P(BlockArcTest, BoxesAndEndPoints) {
  const BlockArcCase& c = GetParam();
  BlockArcOut out;
  ASSERT_TRUE(Call(c.rect, c.a0, c.a1, c.flipH, c.flipV, out));
  EXPECT_EQ(out.outer, c.outer);
  EXPECT_EQ(out.inner, c.inner);
  EXPECT_EQ(out.o1, c.o1);
  EXPECT_EQ(out.o2, c.o2);
  EXPECT_EQ(out.i1, c.i1);
  EXPECT_EQ(out.i2, c.i2);
}

const tagPDRect kBox{0, 0, 1000, 600};
const tagAdjRect kOuter{0, 0, 600, 1000};
const tagAdjRect kInner{150, 250, 450, 750};

// For 30 degrees the outer radii are 500 and 300, so o1 is 500 + 433 and 300 - 150, and o2 is its
// mirror image across the vertical centre line. FlipV turns each point half way round the centre,
// which also swaps left and right. OddExtents tells radius from inset: the centre is halved down
// to 600, and 0.3 of 1001 gives 300, hence 300 to 900.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockArcTest,
    testing::Values(
        BlockArcCase{"Thirty", kBox, 30, 0.25f, 0, 0, kOuter, kInner, {933, 150}, {67, 150}, {717, 225},
                     {283, 225}},
        BlockArcCase{"ThirtyFlipV", kBox, 30, 0.25f, 0, 1, kOuter, kInner, {67, 450}, {933, 450}, {283, 375},
                     {717, 375}},
        BlockArcCase{"ThirtyFlipHChangesNothing", kBox, 30, 0.25f, 1, 0, kOuter, kInner, {933, 150}, {67, 150},
                     {717, 225}, {283, 225}},
        BlockArcCase{"OddExtents", {100, 200, 1101, 801}, 135, 0.3f, 0, 0, {200, 100, 801, 1101},
                     {320, 300, 680, 900}, {246, 288}, {954, 288}, {388, 373}, {812, 373}},
        BlockArcCase{"Ninety", kBox, 90, 0.25f, 0, 0, kOuter, kInner, {500, 0}, {500, 0}, {500, 150},
                     {500, 150}},
        BlockArcCase{"Zero", kBox, 0, 0.25f, 0, 0, kOuter, kInner, {1000, 300}, {0, 300}, {750, 300},
                     {250, 300}},
        BlockArcCase{"HalfTurn", kBox, 180, 0.25f, 0, 0, kOuter, kInner, {0, 300}, {1000, 300}, {250, 300},
                     {750, 300}},
        BlockArcCase{"MinusHalfTurnKept", kBox, -180, 0.25f, 0, 0, kOuter, kInner, {0, 300}, {1000, 300},
                     {250, 300}, {750, 300}},
        BlockArcCase{"MinusNinety", kBox, -90, 0.25f, 0, 0, kOuter, kInner, {500, 600}, {500, 600},
                     {500, 450}, {500, 450}},
        BlockArcCase{"MinusThirty", kBox, -30, 0.25f, 0, 0, kOuter, kInner, {933, 450}, {67, 450},
                     {717, 375}, {283, 375}},
        // Outside the half turns the angle is reduced: 200 draws as -160,
        // -181 as 179, 570 as -150.
        BlockArcCase{"TwoHundredIsMinus160", kBox, 200, 0.25f, 0, 0, kOuter, kInner, {30, 403}, {970, 403},
                     {265, 351}, {735, 351}},
        BlockArcCase{"Minus160", kBox, -160, 0.25f, 0, 0, kOuter, kInner, {30, 403}, {970, 403}, {265, 351},
                     {735, 351}},
        BlockArcCase{"WholeTurns", kBox, 390 + 720, 0.25f, 0, 0, kOuter, kInner, {933, 150}, {67, 150},
                     {717, 225}, {283, 225}}),
    [](const testing::TestParamInfo<BlockArcCase>& info) { return std::string(info.param.name); });

// Only the points are compared, since the angle does not enter into the boxes. The pairs include
// several turns at once and both signs; -540 must come out like 180.
TEST(BlockArcReduceTest, AnglesPastAHalfTurnMatchTheirReducedAngle) {
  const struct {
    float given, reduced;
  } cases[] = {{-181, 179}, {181, -179}, {540, 180}, {-540, 180}, {359.5f, -0.5f}, {-3600, 0}};
  for (const auto& c : cases) {
    BlockArcOut a, b;
    ASSERT_TRUE(Call(kBox, c.given, 0.3f, 0, 0, a));
    ASSERT_TRUE(Call(kBox, c.reduced, 0.3f, 0, 0, b));
    EXPECT_EQ(a.o1, b.o1) << c.given;
    EXPECT_EQ(a.o2, b.o2) << c.given;
    EXPECT_EQ(a.i1, b.i1) << c.given;
    EXPECT_EQ(a.i2, b.i2) << c.given;
  }
}

// This applies to the angle only: an infinite second value is accepted, as the widest rectangle
// below shows.
TEST(BlockArcRefusalTest, AnglesThatAreNotFiniteOrMissingValuesWriteNothing) {
  for (float a0 : {kNaN, kInf, -kInf}) {
    BlockArcOut out;
    EXPECT_FALSE(Call(kBox, a0, 0.25f, 0, 0, out));
    EXPECT_EQ(out.outer, kUnsetRect);
    EXPECT_EQ(out.inner, kUnsetRect);
    EXPECT_EQ(out.o1, kUnsetPoint);
    EXPECT_EQ(out.i2, kUnsetPoint);
  }
  BlockArcOut out;
  // Two values are passed but only one is declared, and the declared count decides.
  EXPECT_FALSE(Call(kBox, 30, 0.25f, 0, 0, out, 1));
  EXPECT_EQ(out.outer, kUnsetRect);
  // A null list is refused even with a sufficient count. The same object can be used again because
  // the refused call before it wrote nothing.
  EXPECT_FALSE(GetAdjBlockArc(kBox, 2, nullptr, 0, 0, &out.outer, &out.o1, &out.o2, &out.inner, &out.i1,
                              &out.i2));
  EXPECT_EQ(out.inner, kUnsetRect);
}

// 100000 does not fit in 16 bits, so storing any extent in a short type would change these boxes.
TEST(BlockArcExtentTest, BoxesBeyondSixteenBitsAndAtTheInt32EndsStayExact) {
  BlockArcOut out;
  ASSERT_TRUE(Call({0, 0, 100000, 600}, 0, 0.25f, 0, 0, out));
  EXPECT_EQ(out.outer, (tagAdjRect{0, 0, 600, 100000}));
  EXPECT_EQ(out.inner, (tagAdjRect{150, 25000, 450, 75000}));
  EXPECT_EQ(out.o1, (tagPDPoint{100000, 300}));
  // The widest rectangle: the centre is the true one, nothing overflows.
  const tagPDRect widest{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  ASSERT_TRUE(Call(widest, 45, kInf, 1, 1, out));
  EXPECT_EQ(out.outer, (tagAdjRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
  // The infinite radius saturates at 2147483647. From the centre -1 that reaches exactly INT32_MIN
  // on the left but one short of INT32_MAX on the right.
  EXPECT_EQ(out.inner.left, INT32_MIN);
  EXPECT_EQ(out.inner.right, INT32_MAX - 1);  // the centre is -1
}

}  // namespace

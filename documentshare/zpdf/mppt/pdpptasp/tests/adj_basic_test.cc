/*
 * Checks the vertices of the basic outlines, from parallelogram to cross, that take at most one
 * adjust value. A table covers the shapes that need only a rectangle, a value and two flips. The
 * octagon and cross also accept an optional size, which changes how their inset is spread over the
 * two axes, so separate tests call RunOutline for them directly. The last test feeds non-finite
 * values and the widest possible rectangle, where the results must still be defined integers.
 */
#include <limits>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using adjtest::RunOutline;

// Left, top, right, bottom: 4000 wide and 2000 high. The origin is not zero, so a coordinate that
// lost its offset would not match.
const tagPDRect kBox{1000, 2000, 5000, 4000};

using Case = adjtest::OutlineCase;

// Each row holds one float rather than a list; shapes without an adjust value get 0.0f there.
class BasicOutlineTest : public testing::TestWithParam<Case> {};

TEST_P(BasicOutlineTest, Vertices) { adjtest::ExpectCase(GetParam()); }

const Outline kParallelogram = NoSize<GetAdjParallelogram>;
const Outline kTrapezoid = NoSize<GetAdjTrapezoid>;
const Outline kDiamond = NoSize<GetAdjDiamond>;
const Outline kTriangle = NoSize<GetAdjIsoscelesTriangle>;
const Outline kRight = NoSize<GetAdjRightTriangle>;
const Outline kHexagon = NoSize<GetAdjHexagon>;
const Outline kPentagon = NoSize<GetAdjRegularPentagon>;

// Either flip alone reverses the parallelogram's slant and both together cancel out, while the
// triangle moves its apex with flipH and turns over with flipV. A trapezoid at 0.5 keeps four
// vertices although two coincide. The diamond runs top, left, bottom, right, against the clockwise
// order of the parallelogram. In HexagonOdd each side is rounded by itself: 2000.25 gives 2000,
// 4000.75 gives 4001, and the middle 3000.5 is halved down to 3000.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasicOutlineTest,
    testing::Values(
        Case{"ParallelogramPlain", kParallelogram, kBox, 0.25f, 0, 0,
             {{2000, 2000}, {5000, 2000}, {4000, 4000}, {1000, 4000}}},
        Case{"ParallelogramFlipH", kParallelogram, kBox, 0.25f, 1, 0,
             {{1000, 2000}, {4000, 2000}, {5000, 4000}, {2000, 4000}}},
        Case{"ParallelogramFlipV", kParallelogram, kBox, 0.25f, 0, 1,
             {{1000, 2000}, {4000, 2000}, {5000, 4000}, {2000, 4000}}},
        Case{"ParallelogramBothFlips", kParallelogram, kBox, 0.25f, 1, 1,
             {{2000, 2000}, {5000, 2000}, {4000, 4000}, {1000, 4000}}},
        Case{"ParallelogramNoSlant", kParallelogram, kBox, 0.0f, 0, 0,
             {{1000, 2000}, {5000, 2000}, {5000, 4000}, {1000, 4000}}},
        // -999.5 rounds away from zero to -1000.
        Case{"ParallelogramNegative", kParallelogram, {-1001, 0, -998, 10}, 0.5f, 0, 0,
             {{-1000, 0}, {-998, 0}, {-1000, 10}, {-1001, 10}}},
        Case{"TrapezoidPlain", kTrapezoid, kBox, 0.25f, 0, 0,
             {{1000, 2000}, {5000, 2000}, {4000, 4000}, {2000, 4000}}},
        Case{"TrapezoidFlipV", kTrapezoid, kBox, 0.25f, 0, 1,
             {{2000, 2000}, {4000, 2000}, {5000, 4000}, {1000, 4000}}},
        Case{"TrapezoidHalf", kTrapezoid, kBox, 0.5f, 0, 0,
             {{1000, 2000}, {5000, 2000}, {3000, 4000}, {3000, 4000}}},
        Case{"TrapezoidHalfFlipHIgnored", kTrapezoid, kBox, 0.5f, 1, 0,
             {{1000, 2000}, {5000, 2000}, {3000, 4000}, {3000, 4000}}},
        Case{"Diamond", kDiamond, {0, 0, 5, 5}, 0.0f, 0, 0, {{2, 0}, {0, 2}, {2, 5}, {5, 2}}},
        Case{"DiamondHalvesRoundDown", kDiamond, {-5, -5, 0, 0}, 0.0f, 1, 1,
             {{-3, -5}, {-5, -3}, {-3, 0}, {0, -3}}},
        Case{"Triangle", kTriangle, kBox, 0.25f, 0, 0, {{2000, 2000}, {5000, 4000}, {1000, 4000}}},
        Case{"TriangleFlipH", kTriangle, kBox, 0.25f, 1, 0,
             {{4000, 2000}, {5000, 4000}, {1000, 4000}}},
        Case{"TriangleFlipV", kTriangle, kBox, 0.25f, 0, 1,
             {{1000, 2000}, {5000, 2000}, {2000, 4000}}},
        Case{"TriangleBothFlips", kTriangle, kBox, 0.25f, 1, 1,
             {{1000, 2000}, {5000, 2000}, {4000, 4000}}},
        Case{"RightTriangle", kRight, kBox, 0.0f, 0, 0, {{1000, 2000}, {1000, 4000}, {5000, 4000}}},
        Case{"RightTriangleFlipH", kRight, kBox, 0.0f, 1, 0,
             {{1000, 4000}, {5000, 4000}, {5000, 2000}}},
        Case{"RightTriangleFlipV", kRight, kBox, 0.0f, 0, 1,
             {{1000, 2000}, {1000, 4000}, {5000, 2000}}},
        Case{"RightTriangleBothFlips", kRight, kBox, 0.0f, 1, 1,
             {{1000, 2000}, {5000, 4000}, {5000, 2000}}},
        Case{"HexagonOdd", kHexagon, {1000, 2000, 5001, 4001}, 0.25f, 0, 0,
             {{2000, 2000}, {4001, 2000}, {5001, 3000}, {4001, 4001}, {2000, 4001}, {1000, 3000}}},
        Case{"Pentagon", kPentagon, kBox, 0.0f, 0, 0,
             {{3000, 2000}, {5000, 2764}, {4236, 4000}, {1764, 4000}, {1000, 2764}}},
        Case{"PentagonFlipV", kPentagon, kBox, 0.0f, 0, 1,
             {{1764, 2000}, {4236, 2000}, {5000, 3236}, {3000, 4000}, {1000, 3236}}},
        Case{"PentagonFlipHIgnored", kPentagon, kBox, 0.0f, 1, 0,
             {{3000, 2000}, {5000, 2764}, {4236, 4000}, {1764, 4000}, {1000, 2764}}}),
    adjtest::CaseName);

// Without a size the inset is a fraction of the shorter side and equal on both axes: 0.25 of 2000
// is 500.
const Points kOctagon{{1500, 2000}, {4500, 2000}, {5000, 2500}, {5000, 3500},
                      {4500, 4000}, {1500, 4000}, {1000, 3500}, {1000, 2500}};
// With the size 400 by 800 the inset is 0.25 of its shorter side, 100, which is then scaled per
// axis: 100 * 4000 / 400 = 1000 across and 100 * 2000 / 800 = 250 down.
const Points kOctagonSized{{2000, 2000}, {4000, 2000}, {5000, 2250}, {5000, 3750},
                           {4000, 4000}, {2000, 4000}, {1000, 3750}, {1000, 2250}};
// Same insets as the octagon, but every corner is cut as a square notch, so there are twelve
// vertices instead of eight.
const Points kCross{{1500, 2000}, {4500, 2000}, {4500, 2500}, {5000, 2500},
                    {5000, 3500}, {4500, 3500}, {4500, 4000}, {1500, 4000},
                    {1500, 3500}, {1000, 3500}, {1000, 2500}, {1500, 2500}};
const Points kCrossSized{{2000, 2000}, {4000, 2000}, {4000, 2250}, {5000, 2250},
                         {5000, 3750}, {4000, 3750}, {4000, 4000}, {2000, 4000},
                         {2000, 3750}, {1000, 3750}, {1000, 2250}, {2000, 2250}};

// The size has its longer side vertical while the box has it horizontal, so taking the shorter
// side from the wrong one of the two gives other numbers.
TEST(BasicOutlineSizeTest, OctagonAndCrossWithAndWithoutSize) {
  const tagSIZE size{400, 800};
  EXPECT_EQ(RunOutline(GetAdjOctagon, kBox, 0.25f), kOctagon);
  EXPECT_EQ(RunOutline(GetAdjOctagon, kBox, 0.25f, 1, 1), kOctagon);  // flips ignored
  EXPECT_EQ(RunOutline(GetAdjOctagon, kBox, 0.25f, 0, 0, &size), kOctagonSized);
  EXPECT_EQ(RunOutline(GetAdjCross, kBox, 0.25f), kCross);
  EXPECT_EQ(RunOutline(GetAdjCross, kBox, 0.25f, 1, 0, &size), kCrossSized);
  // The size is input only and must come back as it went in.
  EXPECT_EQ(size.cx, 400);
  EXPECT_EQ(size.cy, 800);
}

// The count stays at eight even when the cut corners vanish. The top left corner is doubled across
// the ends of the list, as its first and last vertex.
TEST(BasicOutlineSizeTest, OctagonWithoutInsetDoublesTheCorners) {
  EXPECT_EQ(RunOutline(GetAdjOctagon, kBox, 0.0f),
            (Points{{1000, 2000}, {5000, 2000}, {5000, 2000}, {5000, 4000}, {5000, 4000},
                    {1000, 4000}, {1000, 4000}, {1000, 2000}}));
}

// A size with an empty or negative side cannot scale anything: it is taken
// as no size instead of dividing by zero.
TEST(BasicOutlineSizeTest, EmptySizeCountsAsNoSize) {
  // Zero and negative sides appear on each axis alone, so checking one axis, or testing only for
  // zero, is not enough.
  const tagSIZE sizes[] = {{0, 800}, {400, 0}, {-400, 800}, {400, -1}, {0, 0}};
  for (const tagSIZE& size : sizes) {
    // Names the size in a failure message, since all rounds share the same two expectations.
    SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy);
    EXPECT_EQ(RunOutline(GetAdjOctagon, kBox, 0.25f, 0, 0, &size), kOctagon);
    EXPECT_EQ(RunOutline(GetAdjCross, kBox, 0.25f, 0, 0, &size), kCross);
  }
}

// Out-of-range adjust values and extreme rectangles are used as they come;
// every coordinate stays a defined, saturated integer.
TEST(BasicOutlineSizeTest, ExtremeInputsStayDefined) {
  // This rectangle is 4294967295 wide and high, which does not fit in 32 bits, so its extents need
  // a wider type.
  const tagPDRect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), -1e30f, 1e30f};
  for (float a0 : values) {
    const Points p = RunOutline(kParallelogram, huge, a0);
    ASSERT_EQ(p.size(), 4u);
    // The top right vertex does not depend on the adjust value, so it must be exact even when that
    // value is NaN or infinite.
    EXPECT_EQ(p[1], (tagPDPoint{INT32_MAX, INT32_MIN}));
    // Only the count is fixed here, whatever the coordinates saturate to.
    EXPECT_EQ(RunOutline(GetAdjOctagon, huge, a0).size(), 8u);
  }
  // NaN scaled coordinates land on 0.
  EXPECT_EQ(RunOutline(kHexagon, kBox, std::numeric_limits<float>::quiet_NaN())[0],
            (tagPDPoint{0, 2000}));
  // The centre of the widest rectangle is exact, not an overflowed sum.
  EXPECT_EQ(RunOutline(kDiamond, huge, 0.0f)[0], (tagPDPoint{-1, INT32_MIN}));
}

}  // namespace

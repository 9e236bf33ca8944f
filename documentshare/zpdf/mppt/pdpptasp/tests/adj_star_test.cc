/*
 * Compares the vertices returned by six star functions with literal coordinates. The functions are
 * held as Outline pointers, so a table row can name its function as data, and the rows go through
 * ExpectCase, which runs the function, takes over the returned array and compares points.
 * AdjustCase rows check a whole outline in order, while VertexCase rows check chosen indices of
 * one. The plain tests at the end cover the reference size, a null adjust list and a failing
 * allocator.
 */
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using adjtest::RunOutlineWith;
using adjtest::VertexCase;

using Case = adjtest::AdjustCase;

// Assigned directly because this function has the trailing size parameter itself. The five below
// go through NoSize, which drops that argument, so a size passed to them has no effect.
const Outline kFour = GetAdj4PointStar;
const Outline kFive = NoSize<GetAdj5PointStar>;
const Outline kEight = NoSize<GetAdj8PointStar>;
const Outline kSixteen = NoSize<GetAdj16PointStar>;
const Outline kTwentyFour = NoSize<GetAdj24PointStar>;
const Outline kThirtyTwo = NoSize<GetAdj32PointStar>;

const tagPDRect kSquare{0, 0, 100, 100};
// Same extent as kSquare, moved by -100 on both axes, so rows using it show whether rounding
// depends on the sign of a coordinate.
const tagPDRect kNegative{-100, -100, 0, 0};

// The float nearest 0.496 lies just below the double 0.496.
const float kNearThreshold = 0.496f;
// The next float up lies above the double 0.496, so the two constants straddle it. A comparison
// made in float would put kNearThreshold on the other side and fail its row.
const float kAboveThreshold = std::nextafter(0.496f, 1.0f);

// Tips sit at even indices and inner points at odd ones, starting from the top tip.
const Points kFiveUpright{{500, 0},    {618, 382}, {1000, 382}, {691, 618}, {809, 1000},
                          {500, 764},  {191, 1000}, {309, 618}, {0, 382},   {382, 382}};
// The same points as kFiveUpright with y replaced by 1000 - y, for example (500, 764) becomes
// (500, 236), but listed from (191, 0) and walked the other way round. Comparison is index by
// index, so mirroring the first list alone would not match.
const Points kFiveDown{{191, 0},    {500, 236}, {809, 0},   {691, 382}, {1000, 618},
                       {618, 618},  {500, 1000}, {382, 618}, {0, 618},  {309, 382}};

// Fixture for the table rows. The plain TEST cases that share its name derive from testing::Test
// and do not use it.
class StarTest : public testing::TestWithParam<Case> {};

TEST_P(StarTest, Vertices) { adjtest::ExpectCase(GetParam()); }

// A row gives name, function, rectangle as left, top, right, bottom, adjust values, horizontal and
// vertical flip, then the outline. In FourPoint the inner offset is (0.5 - 0.25) * 100 / sqrt(2) =
// 17.68, so 67.68 and 32.32 round to 68 and 32. An expected {} stands for a null result, which
// Take turns into an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, StarTest,
    testing::Values(
        Case{"FourPoint", kFour, kSquare, {0.25f}, 0, 0,
             {{50, 0}, {68, 32}, {100, 50}, {68, 68}, {50, 100}, {32, 68}, {0, 50}, {32, 32}}},
        Case{"FourPointFlipsIgnored", kFour, kSquare, {0.25f}, 1, 1,
             {{50, 0}, {68, 32}, {100, 50}, {68, 68}, {50, 100}, {32, 68}, {0, 50}, {32, 32}}},
        // The square root takes |W H|: an inverted rectangle gives the mirrored star.
        Case{"FourPointInverted", kFour, {0, 100, 100, 0}, {0.25f}, 0, 0,
             {{50, 100}, {68, 68}, {100, 50}, {68, 32}, {50, 0}, {32, 32}, {0, 50}, {32, 68}}},
        // No height: k is 0.5 and the inner points fall on the centre line.
        Case{"FourPointFlat", kFour, {0, 0, 100, 0}, {0.25f}, 0, 0,
             {{50, 0}, {50, 0}, {100, 0}, {50, 0}, {50, 0}, {50, 0}, {0, 0}, {50, 0}}},
        // No diagonal at all: k is 0.5 rather than 0 / 0.
        Case{"FourPointEmpty", kFour, {7, 9, 7, 9}, {0.25f}, 0, 0, Points(8, {7, 9})},
        Case{"FourPointEmptyCross", kFour, {7, 9, 7, 9}, {0.5f}, 0, 0, Points(8, {7, 9})},
        Case{"FourPointNoValue", kFour, kSquare, {}, 0, 0, {}},
        Case{"FivePoint", kFive, {0, 0, 1000, 1000}, {}, 0, 0, kFiveUpright},
        Case{"FivePointFlipHIgnored", kFive, {0, 0, 1000, 1000}, {}, 1, 0, kFiveUpright},
        Case{"FivePointFlipV", kFive, {0, 0, 1000, 1000}, {}, 0, 1, kFiveDown},
        Case{"FivePointBothFlips", kFive, {0, 0, 1000, 1000}, {0.3f}, 1, 1, kFiveDown},
        Case{"FivePointEmpty", kFive, {7, 9, 7, 9}, {}, 0, 1, Points(10, {7, 9})},
        Case{"EightPoint", kEight, kSquare, {0.25f}, 0, 0,
             {{50, 0}, {59, 26}, {85, 14}, {73, 40}, {100, 50}, {73, 60}, {85, 86}, {59, 74},
              {50, 100}, {41, 74}, {15, 86}, {27, 60}, {0, 50}, {27, 40}, {15, 14}, {41, 26}}},
        Case{"EightPointFlipsIgnored", kEight, kSquare, {0.25f}, 1, 1,
             {{50, 0}, {59, 26}, {85, 14}, {73, 40}, {100, 50}, {73, 60}, {85, 86}, {59, 74},
              {50, 100}, {41, 74}, {15, 86}, {27, 60}, {0, 50}, {27, 40}, {15, 14}, {41, 26}}},
        Case{"EightPointEmpty", kEight, {7, 9, 7, 9}, {0.25f}, 0, 0, Points(16, {7, 9})},
        Case{"SixteenPointEmpty", kSixteen, {7, 9, 7, 9}, {0.25f}, 0, 0, Points(32, {7, 9})},
        Case{"TwentyFourPointEmpty", kTwentyFour, {7, 9, 7, 9}, {0.25f}, 1, 0, Points(48, {7, 9})},
        Case{"ThirtyTwoPointEmpty", kThirtyTwo, {7, 9, 7, 9}, {0.25f}, 0, 1, Points(64, {7, 9})},
        Case{"EightPointNoValue", kEight, kSquare, {}, 0, 0, {}}),
    adjtest::AdjustCaseName);

class StarVertexTest : public testing::TestWithParam<VertexCase> {};

TEST_P(StarVertexTest, Vertex) { adjtest::ExpectCase(GetParam()); }

// All listed indices must equal the one expected point. Around the threshold, 5000 + (0.5 - 0.496)
// * 10000 / sqrt(2) is 5028, while the next float up collapses the inner points onto the centre at
// 5000.
INSTANTIATE_TEST_SUITE_P(
    Cases, StarVertexTest,
    testing::Values(
        VertexCase{"FourPointBelowThreshold", kFour, {0, 0, 10000, 10000}, {kNearThreshold}, 0, 0,
                   {1}, {5028, 4972}},
        VertexCase{"FourPointAtThreshold", kFour, {0, 0, 10000, 10000}, {kAboveThreshold}, 0, 0,
                   {1, 3, 5, 7}, {5000, 5000}},
        VertexCase{"FourPointWide", kFour, {0, 0, 200, 100}, {0.25f}, 0, 0, {1}, {132, 34}},
        VertexCase{"FourPointPastTheCorner", kFour, kSquare, {-0.3f}, 0, 0, {1}, {107, -7}},
        // W W + H H is 2e10: formed in 64 bits.
        VertexCase{"FourPointHuge", kFour, {0, 0, 100000, 100000}, {0.25f}, 0, 0, {1},
                   {67678, 32322}},
        // Extents of 2^32 - 1: the squares pass 64 bits.
        VertexCase{"FourPointFullRange", kFour, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                   {0.25f}, 0, 0, {1}, {759250124, -759250125}},
        VertexCase{"FivePointNegative", kFive, kNegative, {}, 0, 0, {9}, {-62, -62}},
        VertexCase{"EightPointAtHalf", kEight, kSquare, {0.5f}, 0, 0,
                   {1, 3, 5, 7, 9, 11, 13, 15}, {50, 50}},
        VertexCase{"EightPointPastHalf", kEight, kSquare, {0.75f}, 0, 0, {1}, {40, 73}},
        VertexCase{"EightPointPastHalfThird", kEight, kSquare, {0.75f}, 0, 0, {3}, {26, 59}},
        // Truncation toward zero: not the square's outline shifted by -100.
        VertexCase{"EightPointNegativeInner", kEight, kNegative, {0.25f}, 0, 0, {1}, {-40, -73}},
        VertexCase{"EightPointNegativeTip", kEight, kNegative, {0.25f}, 0, 0, {2}, {-14, -85}},
        VertexCase{"EightPointOddTip", kEight, {0, 0, 101, 101}, {0.25f}, 0, 0, {2}, {85, 14}},
        VertexCase{"EightPointOddRight", kEight, {0, 0, 101, 101}, {0.25f}, 0, 0, {4}, {101, 50}},
        VertexCase{"EightPointOddBottom", kEight, {0, 0, 101, 101}, {0.25f}, 0, 0, {8}, {50, 101}},
        // Mirrored about xc = 50, one less than the exact mirror 16.
        VertexCase{"EightPointOddMirror", kEight, {0, 0, 101, 101}, {0.25f}, 0, 0, {14}, {15, 14}},
        // 3 pi / 8 on the tips' ellipse and on the inner one.
        VertexCase{"SixteenPointTip", kSixteen, kSquare, {0.25f}, 0, 0, {2}, {69, 3}},
        VertexCase{"SixteenPointRight", kSixteen, kSquare, {0.25f}, 0, 0, {8}, {100, 50}},
        VertexCase{"SixteenPointLeft", kSixteen, kSquare, {0.25f}, 0, 0, {24}, {0, 50}},
        VertexCase{"SixteenPointMirror", kSixteen, kSquare, {0.25f}, 0, 0, {18}, {31, 97}},
        VertexCase{"TwentyFourPointInner", kTwentyFour, kSquare, {0.25f}, 0, 0, {3}, {59, 26}},
        VertexCase{"TwentyFourPointBottom", kTwentyFour, kSquare, {0.25f}, 0, 0, {24}, {50, 100}},
        VertexCase{"ThirtyTwoPointTip", kThirtyTwo, kSquare, {0.25f}, 0, 0, {4}, {69, 3}},
        VertexCase{"ThirtyTwoPointLeft", kThirtyTwo, kSquare, {0.25f}, 0, 0, {48}, {0, 50}}),
    adjtest::VertexCaseName);

// Insets measured on a reference size, then stretched to the rectangle.
TEST(StarTest, FourPointReferenceSize) {
  const tagPDRect wide{0, 0, 200, 100};
  const std::vector<float> a{0.25f};
  const tagSIZE square{100, 100};
  // On the 100 by 100 reference this vertex is (68, 32), and doubling x for the wider rectangle
  // gives 136. Scaling the unrounded 67.68 would give 135, and without a size the FourPointWide
  // row expects (132, 34).
  EXPECT_EQ(RunOutlineWith(kFour, wide, a, 0, 0, &square)[1], (tagPDPoint{136, 32}));
  EXPECT_EQ(square.cx, 100);
  EXPECT_EQ(square.cy, 100);
  // A reference equal to the rectangle must change nothing.
  const tagSIZE same{200, 100};
  EXPECT_EQ(RunOutlineWith(kFour, wide, a, 0, 0, &same), RunOutlineWith(kFour, wide, a));
  // A side of zero or less counts as no size.
  for (const tagSIZE empty : {tagSIZE{0, 100}, tagSIZE{100, 0}, tagSIZE{-100, 100}}) {
    EXPECT_EQ(RunOutlineWith(kFour, wide, a, 0, 0, &empty), RunOutlineWith(kFour, wide, a));
  }
}

// Calls the function directly, since data() of an empty vector need not be null.
TEST(StarTest, FivePointReadsNoAdjustValue) {
  uint32_t count = 0;
  const Points withNull =
      adjtest::Take(GetAdj5PointStar(tagPDRect{0, 0, 1000, 1000}, 0, nullptr, 0, 0, &count), count);
  EXPECT_EQ(withNull, kFiveUpright);
}

// The expected counts are twice the number of tips. One adjust value is supplied because an empty
// list already gives no points for some stars, which would hide the allocation failure.
TEST(StarTest, FailedAllocationKeepsTheCount) {
  adjtest::ExpectFailedAllocationKeepsTheCount(
      {{kFour, 8}, {kFive, 10}, {kEight, 16}, {kSixteen, 32}, {kTwentyFour, 48}, {kThirtyTwo, 64}},
      {0.25f});
}

}  // namespace

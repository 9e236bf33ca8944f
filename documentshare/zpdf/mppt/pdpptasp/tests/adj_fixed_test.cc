/*
 * Pins the vertices of three outlines whose shape is fixed, so that only the rectangle and the
 * flips move them. One suite compares whole outlines in a large box, where rounding hardly
 * matters. A second picks single vertices in boxes chosen so that one rounding or precision choice
 * changes the result by a unit. The remaining tests cover an empty rectangle and confirm that the
 * adjust values have no influence. All calls go through the common Outline signature, which lets
 * the same loops run over the three shapes.
 */
#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using adjtest::RunOutline;

const tagPDRect kBox{1000, 2000, 5000, 4000};
// NoSize adapts each function to the Outline signature, whose last argument these shapes have no
// use for.
const Outline kBolt = NoSize<GetAdjLightingBoltPolygon>;
const Outline kExplosion1 = NoSize<GetAdjExplosion1>;
const Outline kExplosion2 = NoSize<GetAdjExplosion2>;

using Case = adjtest::OutlineCase;

class FixedOutlineTest : public testing::TestWithParam<Case> {};

TEST_P(FixedOutlineTest, Vertices) { adjtest::ExpectCase(GetParam()); }

// A vertex sits at a fixed fraction of each side: the first bolt x is 1000 + 0.382 * 4000 = 2528.
// Flipped it is 5000 - 1528 = 3472. Vertices keep their index when flipped, so the plain and
// flipped values of one vertex add up to 6000 on either axis, the sum of the two opposite edges.
// That is a quick check when a table is edited.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedOutlineTest,
    testing::Values(
        Case{"BoltPlain", kBolt, kBox, 0.0f, 0, 0,
             {{2528, 2000}, {3384, 2562}, {3056, 2628}, {4060, 3112}, {3736, 3192}, {5000, 4000},
              {2868, 3386}, {3264, 3290}, {1944, 2904}, {2396, 2774}, {1000, 2354}}},
        Case{"BoltFlipH", kBolt, kBox, 0.0f, 1, 0,
             {{3472, 2000}, {2616, 2562}, {2944, 2628}, {1940, 3112}, {2264, 3192}, {1000, 4000},
              {3132, 3386}, {2736, 3290}, {4056, 2904}, {3604, 2774}, {5000, 2354}}},
        Case{"BoltFlipV", kBolt, kBox, 0.0f, 0, 1,
             {{2528, 4000}, {3384, 3438}, {3056, 3372}, {4060, 2888}, {3736, 2808}, {5000, 2000},
              {2868, 2614}, {3264, 2710}, {1944, 3096}, {2396, 3226}, {1000, 3646}}},
        Case{"BoltBothFlips", kBolt, kBox, 0.0f, 1, 1,
             {{3472, 4000}, {2616, 3438}, {2944, 3372}, {1940, 2888}, {2264, 2808}, {1000, 2000},
              {3132, 2614}, {2736, 2710}, {4056, 3096}, {3604, 3226}, {5000, 3646}}},
        Case{"Explosion1Plain", kExplosion1, kBox, 0.0f, 0, 0,
             {{1065, 2214}, {2348, 2571}, {2543, 2214}, {3000, 2536}, {3696, 2000}, {3608, 2500},
              {4391, 2411}, {4108, 2679}, {4913, 2750}, {4261, 2964}, {5000, 3214}, {4130, 3200},
              {4370, 3679}, {3608, 3357}, {3456, 3821}, {2956, 3393}, {2565, 4000}, {2434, 3428},
              {1870, 3643}, {2043, 3286}, {1000, 3357}, {1696, 3089}, {1000, 2786}, {1870, 2714}}},
        Case{"Explosion1FlipH", kExplosion1, kBox, 0.0f, 1, 0,
             {{4935, 2214}, {3652, 2571}, {3457, 2214}, {3000, 2536}, {2304, 2000}, {2392, 2500},
              {1609, 2411}, {1892, 2679}, {1087, 2750}, {1739, 2964}, {1000, 3214}, {1870, 3200},
              {1630, 3679}, {2392, 3357}, {2544, 3821}, {3044, 3393}, {3435, 4000}, {3566, 3428},
              {4130, 3643}, {3957, 3286}, {5000, 3357}, {4304, 3089}, {5000, 2786}, {4130, 2714}}},
        Case{"Explosion1BothFlips", kExplosion1, kBox, 0.0f, 1, 1,
             {{4935, 3786}, {3652, 3429}, {3457, 3786}, {3000, 3464}, {2304, 4000}, {2392, 3500},
              {1609, 3589}, {1892, 3321}, {1087, 3250}, {1739, 3036}, {1000, 2786}, {1870, 2800},
              {1630, 2321}, {2392, 2643}, {2544, 2179}, {3044, 2607}, {3435, 2000}, {3566, 2572},
              {4130, 2357}, {3957, 2714}, {5000, 2643}, {4304, 2911}, {5000, 3214}, {4130, 3286}}},
        Case{"Explosion2Plain", kExplosion2, kBox, 0.0f, 0, 0,
             {{3740, 2000}, {3680, 2520}, {4340, 2292}, {4040, 2604}, {5000, 2604}, {4160, 2875},
              {4384, 3045}, {4040, 3125}, {4500, 3437}, {3720, 3333}, {3780, 3583}, {3260, 3479},
              {3160, 3750}, {2840, 3583}, {2600, 3833}, {2380, 3667}, {1900, 4000}, {1880, 3687},
              {1240, 3646}, {1620, 3417}, {1000, 3187}, {1720, 3083}, {1240, 2771}, {2000, 2708},
              {1820, 2333}, {2580, 2583}, {2800, 2167}, {3120, 2417}}},
        Case{"Explosion2FlipH", kExplosion2, kBox, 0.0f, 1, 0,
             {{2260, 2000}, {2320, 2520}, {1660, 2292}, {1960, 2604}, {1000, 2604}, {1840, 2875},
              {1616, 3045}, {1960, 3125}, {1500, 3437}, {2280, 3333}, {2220, 3583}, {2740, 3479},
              {2840, 3750}, {3160, 3583}, {3400, 3833}, {3620, 3667}, {4100, 4000}, {4120, 3687},
              {4760, 3646}, {4380, 3417}, {5000, 3187}, {4280, 3083}, {4760, 2771}, {4000, 2708},
              {4180, 2333}, {3420, 2583}, {3200, 2167}, {2880, 2417}}},
        Case{"Explosion2BothFlips", kExplosion2, kBox, 0.0f, 1, 1,
             {{2260, 4000}, {2320, 3480}, {1660, 3708}, {1960, 3396}, {1000, 3396}, {1840, 3125},
              {1616, 2955}, {1960, 2875}, {1500, 2563}, {2280, 2667}, {2220, 2417}, {2740, 2521},
              {2840, 2250}, {3160, 2417}, {3400, 2167}, {3620, 2333}, {4100, 2000}, {4120, 2313},
              {4760, 2354}, {4380, 2583}, {5000, 2813}, {4280, 2917}, {4760, 3229}, {4000, 3292},
              {4180, 3667}, {3420, 3417}, {3200, 3833}, {2880, 3583}}}),
    adjtest::CaseName);

// Single vertices where single precision, the complement and the rounding
// decide the unit.
struct VertexCase {
  const char* name;
  Outline fn;
  tagPDRect rect;
  // There is no vertical counterpart, because only x is compared and the test passes 0 for flipV.
  uint8_t flipH;
  // Zero-based position in the outline, in the same order as the full tables above.
  size_t vertex;
  int32_t x;
};

class FixedVertexTest : public testing::TestWithParam<VertexCase> {};

TEST_P(FixedVertexTest, X) {
  const VertexCase& c = GetParam();
  const Points p = RunOutline(c.fn, c.rect, 0.0f, c.flipH, 0);
  // Stops the test before the index is used if the outline is shorter than expected.
  ASSERT_GT(p.size(), c.vertex);
  EXPECT_EQ(p[c.vertex].x, c.x);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedVertexTest,
    testing::Values(
        // -617.99997 rounds away from zero.
        VertexCase{"BoltNegative", kBolt, {-1000, -1000, 0, 0}, 0, 0, -618},
        VertexCase{"OddWidthCentre", kExplosion1, {0, 0, 101, 0}, 0, 3, 50},
        VertexCase{"OddWidthCentreFlipped", kExplosion1, {0, 0, 101, 0}, 1, 3, 50},
        VertexCase{"InvertedCentre", kExplosion1, {10, 0, 5, 0}, 0, 3, 7},
        VertexCase{"InvertedRightEdge", kExplosion1, {10, 0, 5, 0}, 0, 10, 5},
        // 50 * 0.53f is 26.4999.. in single precision, not 26.5.
        VertexCase{"SingleFactor053", kExplosion2, {0, 0, 50, 0}, 0, 27, 26},
        VertexCase{"SingleFactor08152", kExplosion1, {0, 0, 625, 0}, 0, 9, 509},
        // 1 - 0.6521f, not the float nearest 0.3479 (which gives 1740).
        VertexCase{"ComplementFactor", kExplosion1, {0, 0, 5000, 0}, 1, 5, 1739},
        VertexCase{"NotAMirrorPlain", kExplosion2, {0, 0, 2, 0}, 0, 23, 1},
        VertexCase{"NotAMirrorFlipped", kExplosion2, {0, 0, 2, 0}, 1, 23, 2},
        VertexCase{"NegativeHalf", kExplosion2, {-1, 0, 1, 0}, 0, 23, -1}),
    [](const testing::TestParamInfo<VertexCase>& info) { return std::string(info.param.name); });

// With no width and no height, any fraction of a side is 0, so each vertex must land on (7, 9),
// flipped or not.
TEST(FixedOutlineEdgeTest, EmptyRectangleGivesCopiesOfItsCorner) {
  for (Outline fn : {kBolt, kExplosion1, kExplosion2}) {
    for (uint8_t h : {0, 1}) {
      for (uint8_t v : {0, 1}) {
        const Points p = RunOutline(fn, tagPDRect{7, 9, 7, 9}, 0.0f, h, v);
        // Without this check an empty result would skip the loop below and pass.
        ASSERT_FALSE(p.empty());
        for (const tagPDPoint& q : p) EXPECT_EQ(q, (tagPDPoint{7, 9}));
      }
    }
  }
}

// A null array with a count of 0 must give the same outline as a real value of 0.9, which rules
// out both a refusal and a hidden dependence on the value.
TEST(FixedOutlineEdgeTest, AdjustValuesAreNeverRead) {
  for (Outline fn : {kBolt, kExplosion1, kExplosion2}) {
    uint32_t count = 0;
    const Points none = adjtest::Take(fn(kBox, 0, nullptr, 1, 0, &count, nullptr), count);
    EXPECT_EQ(none, RunOutline(fn, kBox, 0.9f, 1, 0));
    EXPECT_FALSE(none.empty());
  }
}

}  // namespace

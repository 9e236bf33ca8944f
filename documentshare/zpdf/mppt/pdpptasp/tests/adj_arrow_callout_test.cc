/*
 * Pins the exact integer vertices, and their order, that the seven arrow callout outlines give for
 * a rectangle, a list of adjust values and two flip flags. One table compares whole vertex lists;
 * a second picks out single vertices where rounding or an unusual value decides the result. Both
 * hand their rows to ExpectCase, so a new situation needs only a new row. Expected lists are
 * shared between rows: a flipped right callout must give the very list of a left callout with
 * mirrored values, which ties opposite directions together.
 */
#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using adjtest::VertexCase;

using Case = adjtest::AdjustCase;

// NoSize turns each shape function into an Outline, so functions for different shapes can sit in
// the same column of a table.
const Outline kRight = NoSize<GetAdjRightArrowCallout>;
const Outline kLeft = NoSize<GetAdjLeftArrowCallout>;
const Outline kUp = NoSize<GetAdjUpArrowCallout>;
const Outline kDown = NoSize<GetAdjDownArrowCallout>;
const Outline kLeftRight = NoSize<GetAdjLeftRightArrowCallout>;
const Outline kUpDown = NoSize<GetAdjUpDownArrowCallout>;
const Outline kQuad = NoSize<GetAdjQuadArrowCallout>;

// The sides differ on purpose: 0.3 gives 180 along 600 but 300 along 1000, so a fraction applied
// to the wrong axis shows up in the expected points.
const tagPDRect kWide{0, 0, 1000, 600};
const tagPDRect kTall{0, 0, 600, 1000};

// The order matters as much as the points. This list starts at the top left corner of the box and
// runs clockwise, and the vertex indexes in the second table count along it.
const Points kPointingRight{{0, 0},     {600, 0},   {600, 180}, {800, 180}, {800, 60}, {1000, 300},
                            {800, 540}, {800, 420}, {600, 420}, {600, 600}, {0, 600}};
const Points kPointingLeft{{0, 300},    {200, 60},  {200, 180}, {400, 180}, {400, 0}, {1000, 0},
                           {1000, 600}, {400, 600}, {400, 420}, {200, 420}, {200, 540}};
const Points kPointingUp{{300, 0},   {540, 200}, {420, 200}, {420, 400}, {600, 400}, {600, 1000},
                         {0, 1000},  {0, 400},   {180, 400}, {180, 200}, {60, 200}};
const Points kPointingDown{{0, 0},     {600, 0},   {600, 600}, {420, 600}, {420, 800}, {540, 800},
                           {300, 1000}, {60, 800}, {180, 800}, {180, 600}, {0, 600}};
// The shape is its own mirror image on both axes, and the list starts at the left tip whatever the
// flips are.
const Points kLeftRightList{{0, 300},   {150, 60},  {150, 180}, {300, 180}, {300, 0},   {700, 0},
                            {700, 180}, {850, 180}, {850, 60},  {1000, 300}, {850, 540}, {850, 420},
                            {700, 420}, {700, 600}, {300, 600}, {300, 420}, {150, 420}, {150, 540}};
const Points kUpDownList{{300, 0},   {540, 150}, {420, 150}, {420, 300}, {600, 300}, {600, 700},
                         {420, 700}, {420, 850}, {540, 850}, {300, 1000}, {60, 850}, {180, 850},
                         {180, 700}, {0, 700},   {0, 300},   {180, 300}, {180, 150}, {60, 150}};

// In order: box side, head corner, head base, shaft edge. The first and third are fractions along
// the arrow, the others across it. On 1000 by 600 they give x = 600, y = 60, x = 800 and y = 180,
// as in kPointingRight.
const std::vector<float> kRightValues{0.6f, 0.1f, 0.8f, 0.3f};
// The fractions along the arrow are one minus those of kRightValues (0.4 for 0.6, 0.2 for 0.8);
// those across it are equal. That is why both lists describe the same pair of shapes.
const std::vector<float> kLeftValues{0.4f, 0.1f, 0.2f, 0.3f};
// Both heads share these: bases at 150 and 850, box sides at 300 and 700 of 1000.
const std::vector<float> kDoubleValues{0.3f, 0.1f, 0.15f, 0.3f};

class ArrowCalloutTest : public testing::TestWithParam<Case> {};

TEST_P(ArrowCalloutTest, Vertices) { adjtest::ExpectCase(GetParam()); }

// A flip counts only along the arrow's own axis; across it the shape is symmetric, so the flag
// must change nothing. The empty rectangles put every vertex on the one point {7, 9} but keep the
// full vertex count of 11, 18 or 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowCalloutTest,
    testing::Values(
        Case{"RightPlain", kRight, kWide, kRightValues, 0, 0, kPointingRight},
        Case{"RightFlipH", kRight, kWide, kRightValues, 1, 0, kPointingLeft},
        Case{"RightFlipVIgnored", kRight, kWide, kRightValues, 0, 1, kPointingRight},
        Case{"LeftPlain", kLeft, kWide, kLeftValues, 0, 0, kPointingLeft},
        Case{"LeftFlipH", kLeft, kWide, kLeftValues, 1, 1, kPointingRight},
        Case{"UpPlain", kUp, kTall, kLeftValues, 0, 0, kPointingUp},
        Case{"UpFlipHIgnored", kUp, kTall, kLeftValues, 1, 0, kPointingUp},
        Case{"UpFlipV", kUp, kTall, kLeftValues, 0, 1, kPointingDown},
        Case{"DownPlain", kDown, kTall, kRightValues, 0, 0, kPointingDown},
        Case{"DownFlipHIgnored", kDown, kTall, kRightValues, 1, 0, kPointingDown},
        Case{"DownFlipV", kDown, kTall, kRightValues, 1, 1, kPointingUp},
        Case{"LeftRightPlain", kLeftRight, kWide, kDoubleValues, 0, 0, kLeftRightList},
        Case{"LeftRightFlipH", kLeftRight, kWide, kDoubleValues, 1, 0, kLeftRightList},
        Case{"LeftRightFlipV", kLeftRight, kWide, kDoubleValues, 0, 1, kLeftRightList},
        Case{"LeftRightBothFlips", kLeftRight, kWide, kDoubleValues, 1, 1, kLeftRightList},
        Case{"UpDownPlain", kUpDown, kTall, kDoubleValues, 0, 0, kUpDownList},
        Case{"UpDownBothFlips", kUpDown, kTall, kDoubleValues, 1, 1, kUpDownList},
        Case{"RightEmpty", kRight, {7, 9, 7, 9}, kRightValues, 1, 0, Points(11, {7, 9})},
        Case{"UpDownEmpty", kUpDown, {7, 9, 7, 9}, kDoubleValues, 0, 0, Points(18, {7, 9})},
        Case{"QuadEmpty", kQuad, {7, 9, 7, 9}, kDoubleValues, 1, 1, Points(32, {7, 9})},
        // Fewer than four values: nothing is read, nothing allocated.
        Case{"RightThreeValues", kRight, kWide, {0.6f, 0.1f, 0.8f}, 0, 0, {}},
        Case{"QuadNoValue", kQuad, kWide, {}, 0, 0, {}}),
    adjtest::AdjustCaseName);

class ArrowCalloutVertexTest : public testing::TestWithParam<VertexCase> {};

TEST_P(ArrowCalloutVertexTest, Vertex) { adjtest::ExpectCase(GetParam()); }

// The first value sets the box on both axes: 0.3 gives x = 300 and 700 of 1000, and y = 180 and
// 420 of 600.
const std::vector<float> kQuadValues{0.3f, 0.35f, 0.15f, 0.42f};

// The number in braces is the vertex index, followed by the expected point. Tips sit on the centre
// line halved downward, so 51 gives 25 and -51 gives -26. The quad outline has its tips at 0, 8,
// 16 and 24, clockwise from the top, and the flips leave them there. With out of order values the
// head base (500) lies inside the box side (800).
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowCalloutVertexTest,
    testing::Values(
        // Flipped, the box side is 2 (from 1.5), not the mirrored 1.
        VertexCase{"FlipIsNotAMirrorPlain", kRight, {0, 0, 2, 10}, {0.25f, 0.1f, 0.8f, 0.3f}, 0, 0,
                   {1}, {1, 0}},
        VertexCase{"FlipIsNotAMirror", kRight, {0, 0, 2, 10}, {0.25f, 0.1f, 0.8f, 0.3f}, 1, 0,
                   {3}, {2, 3}},
        VertexCase{"OddHeightLeftTip", kLeftRight, {0, 0, 1000, 51}, kDoubleValues, 0, 0, {0},
                   {0, 25}},
        VertexCase{"OddHeightRightTip", kLeftRight, {0, 0, 1000, 51}, kDoubleValues, 0, 0, {9},
                   {1000, 25}},
        // H = -51 halves to -26.
        VertexCase{"InvertedLeftTip", kLeftRight, {0, 0, 1000, -51}, kDoubleValues, 0, 0, {0},
                   {0, -26}},
        VertexCase{"InvertedRightTip", kLeftRight, {0, 0, 1000, -51}, kDoubleValues, 0, 0, {9},
                   {1000, -26}},
        VertexCase{"InvertedHeadCorner", kLeftRight, {0, 0, 1000, -51}, kDoubleValues, 0, 0, {10},
                   {850, -46}},
        VertexCase{"QuadUpTip", kQuad, kWide, kQuadValues, 0, 0, {0}, {500, 0}},
        VertexCase{"QuadUpHeadCorner", kQuad, kWide, kQuadValues, 0, 0, {1}, {650, 90}},
        VertexCase{"QuadBoxTopRight", kQuad, kWide, kQuadValues, 0, 0, {4}, {700, 180}},
        VertexCase{"QuadRightTip", kQuad, kWide, kQuadValues, 0, 0, {8}, {1000, 300}},
        VertexCase{"QuadBoxBottomRight", kQuad, kWide, kQuadValues, 0, 0, {12}, {700, 420}},
        VertexCase{"QuadDownTip", kQuad, kWide, kQuadValues, 1, 1, {16}, {500, 600}},
        VertexCase{"QuadLeftTip", kQuad, kWide, kQuadValues, 1, 0, {24}, {0, 300}},
        VertexCase{"QuadBoxTopLeft", kQuad, kWide, kQuadValues, 0, 1, {28}, {300, 180}},
        // Out of order values are used as they stand.
        VertexCase{"OutOfOrderBoxSide", kRight, kWide, {0.8f, 0.1f, 0.5f, 0.3f}, 0, 0, {1},
                   {800, 0}},
        VertexCase{"OutOfOrderHeadBase", kRight, kWide, {0.8f, 0.1f, 0.5f, 0.3f}, 0, 0, {3},
                   {500, 180}}),
    adjtest::VertexCaseName);

// Each outline is paired with its full vertex count, and one list of four values is long enough
// for them all. The table tests run under the "Cases/" prefix, so this plain test can share their
// suite name.
TEST(ArrowCalloutTest, FailedAllocationKeepsTheCount) {
  adjtest::ExpectFailedAllocationKeepsTheCount(
      {{kRight, 11}, {kLeft, 11}, {kUp, 11}, {kDown, 11}, {kLeftRight, 18}, {kUpDown, 18},
       {kQuad, 32}},
      {0.3f, 0.1f, 0.15f, 0.3f});
}

}  // namespace

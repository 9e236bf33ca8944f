/*
 * Checks the vertex lists of the straight block arrows, with one, two or four heads, for plain and
 * flipped drawing. Every row goes through ExpectCase and compares the complete list, so vertex
 * order and count are fixed together with the coordinates. Opposite arrows share their expected
 * lists, since flipping one must give the other exactly. Small or negative rectangles in the same
 * table fix the rounding rules that round numbers would not reveal.
 */
#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using adjtest::RunOutlineWith;

using Case = adjtest::AdjustCase;

// Wrapped by NoSize so that each shape function fits the table's Outline column.
const Outline kRight = NoSize<GetAdjRightArrow>;
const Outline kLeft = NoSize<GetAdjLeftArrow>;
const Outline kUp = NoSize<GetAdjUpArrow>;
const Outline kDown = NoSize<GetAdjDownArrow>;
const Outline kLeftRight = NoSize<GetAdjLeftRightArrow>;
const Outline kUpDown = NoSize<GetAdjUpDownArrow>;
const Outline kQuad = NoSize<GetAdjQuadArrow>;

// The upright arrows use the same rectangle with its sides exchanged, so the same fractions give
// the same distances along and across the arrow.
const tagPDRect kWide{0, 0, 1000, 600};
const tagPDRect kTall{0, 0, 600, 1000};

// Here 0.75 is the head base along the arrow (750 of 1000) and 0.25 the shaft edge across it (150
// of 600, and 450 from the other side). The list starts at the tail's upper corner.
const Points kRightward{{0, 150},   {750, 150}, {750, 0}, {1000, 300},
                        {750, 600}, {750, 450}, {0, 450}};
// Starts at the tip, not at the mirror image of the first vertex of kRightward. A flipped right
// arrow has to use this order too.
const Points kLeftward{{0, 300},    {250, 0},   {250, 150}, {1000, 150},
                       {1000, 450}, {250, 450}, {250, 600}};
const Points kUpward{{300, 0},    {600, 250}, {450, 250}, {450, 1000},
                     {150, 1000}, {150, 250}, {0, 250}};
// Starts at the tail's left corner, while kUpward starts at its tip.
const Points kDownward{{150, 0},    {450, 0}, {450, 750}, {600, 750},
                       {300, 1000}, {0, 750}, {150, 750}};
// Used for all four flip combinations: the shape is symmetric both ways and the list always begins
// at the left tip.
const Points kLeftRightList{{0, 300},    {250, 0},   {250, 150}, {750, 150}, {750, 0},
                            {1000, 300}, {750, 600}, {750, 450}, {250, 450}, {250, 600}};

class BlockArrowTest : public testing::TestWithParam<Case> {};

TEST_P(BlockArrowTest, Vertices) { adjtest::ExpectCase(GetParam()); }

// Edges are scaled and rounded one by one, while the tip's cross position is the halved sum of
// both sides. With top 10 and bottom 5 the height is -5: the shaft edges are 8.75 and 6.25, giving
// 9 and 6, and the tip is 7.5 halved down to 7. A flipped head base is scaled from one minus the
// value instead of mirrored after rounding, so replacing that by a reflection would shift it. For
// the quad arrow 0.3 is the head edge, 0.4 the shaft edge and 0.2 the head depth, each applied to
// both axes: on 2000 by 1000 the first head has corners at x = 600 and 1400 and its base at y =
// 200. Short lists give no vertices.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockArrowTest,
    testing::Values(
        Case{"RightPlain", kRight, kWide, {0.75f, 0.25f}, 0, 0, kRightward},
        Case{"RightFlipH", kRight, kWide, {0.75f, 0.25f}, 1, 0, kLeftward},
        Case{"RightFlipVIgnored", kRight, kWide, {0.75f, 0.25f}, 0, 1, kRightward},
        Case{"RightBothFlips", kRight, kWide, {0.75f, 0.25f}, 1, 1, kLeftward},
        Case{"LeftPlain", kLeft, kWide, {0.25f, 0.25f}, 0, 0, kLeftward},
        Case{"LeftFlipH", kLeft, kWide, {0.25f, 0.25f}, 1, 0, kRightward},
        Case{"LeftFlipVIgnored", kLeft, kWide, {0.25f, 0.25f}, 0, 1, kLeftward},
        Case{"UpPlain", kUp, kTall, {0.25f, 0.25f}, 0, 0, kUpward},
        Case{"UpFlipV", kUp, kTall, {0.25f, 0.25f}, 0, 1, kDownward},
        Case{"UpFlipHIgnored", kUp, kTall, {0.25f, 0.25f}, 1, 0, kUpward},
        Case{"DownPlain", kDown, kTall, {0.75f, 0.25f}, 0, 0, kDownward},
        Case{"DownFlipV", kDown, kTall, {0.75f, 0.25f}, 0, 1, kUpward},
        Case{"DownFlipHIgnored", kDown, kTall, {0.75f, 0.25f}, 1, 0, kDownward},
        // The tip sits on the centre line halved toward minus infinity.
        Case{"RightOddHeight", kRight, {0, 0, 1000, 101}, {0.75f, 0.25f}, 0, 0, {{0, 25}, {750, 25},
             {750, 0}, {1000, 50}, {750, 101}, {750, 76}, {0, 76}}},
        Case{"RightInvertedHeight", kRight, {0, 10, 1000, 5}, {0.75f, 0.25f}, 0, 0, {{0, 9},
             {750, 9}, {750, 10}, {1000, 7}, {750, 5}, {750, 6}, {0, 6}}},
        // -1.5 rounds away from zero.
        Case{"RightNegative", kRight, {-3, -3, 0, 0}, {0.5f, 0.5f}, 0, 0, {{-3, -2}, {-2, -2},
             {-2, -3}, {0, -2}, {-2, 0}, {-2, -2}, {-3, -2}}},
        // 50 * 0.53f is just below 26.5; 50 * (1 - 0.53f) just above 23.5.
        Case{"RightSinglePrecision", kRight, {0, 0, 50, 10}, {0.53f, 0.25f}, 0, 0, {{0, 3}, {26, 3},
             {26, 0}, {50, 5}, {26, 10}, {26, 8}, {0, 8}}},
        Case{"RightSinglePrecisionFlipH", kRight, {0, 0, 50, 10}, {0.53f, 0.25f}, 1, 0, {{0, 5},
             {24, 0}, {24, 3}, {50, 3}, {50, 8}, {24, 8}, {24, 10}}},
        // The flipped head base is 2 (from 1.5), not the mirrored 1.
        Case{"RightFlipIsNotAMirror", kRight, {0, 0, 2, 2}, {0.25f, 0.25f}, 1, 0, {{0, 1}, {2, 0},
             {2, 1}, {2, 1}, {2, 2}, {2, 2}, {2, 2}}},
        Case{"RightFlipIsNotAMirrorPlain", kRight, {0, 0, 2, 2}, {0.25f, 0.25f}, 0, 0, {{0, 1},
             {1, 1}, {1, 0}, {2, 1}, {1, 2}, {1, 2}, {0, 2}}},
        Case{"RightEmpty", kRight, {7, 9, 7, 9}, {0.75f, 0.25f}, 1, 0, Points(7, {7, 9})},
        Case{"UpDownEmpty", kUpDown, {7, 9, 7, 9}, {0.25f, 0.25f}, 0, 0, Points(10, {7, 9})},
        Case{"QuadEmpty", kQuad, {7, 9, 7, 9}, {0.3f, 0.4f, 0.2f}, 0, 0, Points(24, {7, 9})},
        // Nothing clamps: the head base passes R, the tip stays on it.
        Case{"RightUnclamped", kRight, kWide, {1.25f, 0.25f}, 0, 0, {{0, 150}, {1250, 150},
             {1250, 0}, {1000, 300}, {1250, 600}, {1250, 450}, {0, 450}}},
        Case{"LeftRightPlain", kLeftRight, kWide, {0.25f, 0.25f}, 0, 0, kLeftRightList},
        Case{"LeftRightFlipH", kLeftRight, kWide, {0.25f, 0.25f}, 1, 0, kLeftRightList},
        Case{"LeftRightFlipV", kLeftRight, kWide, {0.25f, 0.25f}, 0, 1, kLeftRightList},
        Case{"LeftRightBothFlips", kLeftRight, kWide, {0.25f, 0.25f}, 1, 1, kLeftRightList},
        Case{"UpDownPlain", kUpDown, kTall, {0.25f, 0.25f}, 0, 0, {{300, 0}, {600, 250}, {450, 250},
             {450, 750}, {600, 750}, {300, 1000}, {0, 750}, {150, 750}, {150, 250}, {0, 250}}},
        Case{"UpDownBothFlips", kUpDown, kTall, {0.25f, 0.25f}, 1, 1, {{300, 0}, {600, 250},
             {450, 250}, {450, 750}, {600, 750}, {300, 1000}, {0, 750}, {150, 750}, {150, 250},
             {0, 250}}},
        Case{"QuadWide", kQuad, {0, 0, 2000, 1000}, {0.3f, 0.4f, 0.2f}, 0, 0, {{1000, 0},   
             {1400, 200}, {1200, 200}, {1200, 400}, {1600, 400}, {1600, 300}, {2000, 500}, 
             {1600, 700}, {1600, 600}, {1200, 600}, {1200, 800}, {1400, 800}, {1000, 1000},
             {600, 800},  {800, 800},  {800, 600},  {400, 600},  {400, 700}, {0, 500},    
             {400, 300},  {400, 400},  {800, 400},  {800, 200},  {600, 200}}},
        Case{"QuadWideFlipsIgnored", kQuad, {0, 0, 2000, 1000}, {0.3f, 0.4f, 0.2f}, 1, 1,
             {{1000, 0},    {1400, 200}, {1200, 200}, {1200, 400}, {1600, 400}, {1600, 300},
             {2000, 500},  {1600, 700}, {1600, 600}, {1200, 600}, {1200, 800}, {1400, 800},
             {1000, 1000}, {600, 800},  {800, 800},  {800, 600},  {400, 600},  {400, 700}, {0, 500},
             {400, 300},  {400, 400},  {800, 400},  {800, 200},  {600, 200}}},
        // Fewer values than read: nothing is read, nothing allocated.
        Case{"RightOneValue", kRight, kWide, {0.75f}, 0, 0, {}},
        Case{"QuadTwoValues", kQuad, kWide, {0.3f, 0.4f}, 0, 0, {}}),
    adjtest::AdjustCaseName);

// The counts match the complete lists above: 7 for one head, 10 for two and 24 for four. Three
// values are passed because the quad arrow needs that many; the others accept the longer list.
TEST(BlockArrowTest, FailedAllocationKeepsTheCount) {
  adjtest::ExpectFailedAllocationKeepsTheCount(
      {{kRight, 7}, {kLeft, 7}, {kUp, 7}, {kDown, 7}, {kLeftRight, 10}, {kUpDown, 10}, {kQuad, 24}},
      {0.3f, 0.4f, 0.2f});
}

}  // namespace

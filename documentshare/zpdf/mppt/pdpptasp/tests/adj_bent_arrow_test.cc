/*
 * Checks the bent and notched arrows, the pentagon and the chevron: full vertex lists in one
 * table, single vertices in another. These shapes derive some edges from several adjust values at
 * once, so the second table fixes how the sums are grouped, which precision they use and when they
 * are rounded. Changing any of these in the outline code can move a vertex by one unit while the
 * full lists, built on round numbers, still match. Lists that are too short must yield no vertices
 * at all.
 */
#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using adjtest::RunOutlineWith;

using Case = adjtest::AdjustCase;

const Outline kThreeWay = NoSize<GetAdjLeftRightUpArrow>;
const Outline kLeftUp = NoSize<GetAdjLeftUpArrow>;
const Outline kBentUp = NoSize<GetAdjBentUpArrow>;
const Outline kNotched = NoSize<GetAdjNotchedRightArrow>;
const Outline kPentagon = NoSize<GetAdjPentagon>;
const Outline kChevron = NoSize<GetAdjChevron>;

const tagPDRect kSquare{0, 0, 1000, 1000};
const tagPDRect kWide{0, 0, 1000, 600};

// The first two values are the left edges of the upper head and its shaft, x = 250 and 375 of
// 1000, mirrored to 750 and 625. The third is the upper head's base, y = 400; half of it, 200, is
// the depth of the side heads. The side tips lie at 0.5 + 0.25, so y = 750.
const std::vector<float> kThreeWayValues{0.25f, 0.375f, 0.4f};
// Starts at the upper tip and runs clockwise through 17 vertices.
const Points kThreeWayUp{{500, 0},    {750, 400},  {625, 400}, {625, 625}, {800, 625},  {800, 500},
                         {1000, 750}, {800, 1000}, {800, 875}, {200, 875}, {200, 1000}, {0, 750},
                         {200, 500},  {200, 625},  {375, 625}, {375, 400}, {250, 400}};
// The flipped list does not start at the mirrored first vertex: it begins at the left tip, still
// clockwise. Reordering it would break the match even though the shape is the same.
const Points kThreeWayDown{{0, 250},   {200, 0},   {200, 125}, {800, 125}, {800, 0},   {1000, 250},
                           {800, 500}, {800, 375}, {625, 375}, {625, 600}, {750, 600}, {500, 1000},
                           {250, 600}, {375, 600}, {375, 375}, {200, 375}, {200, 500}};

// Head edge, shaft edge and head depth. The head spans 400 to 1000, so its tip is at 700; the
// shaft's other edge is 0.4 + 1 - 0.8, which is 600.
const std::vector<float> kBendValues{0.4f, 0.8f, 0.2f};
// The notch is as deep as the head is at the shaft's edge: (1 - 0.75) * (1 - 2 * 0.25) is 0.125,
// so x = 125.
const Points kNotchedRight{{0, 150},   {750, 150}, {750, 0}, {1000, 300},
                           {750, 600}, {750, 450}, {0, 450}, {125, 300}};

class BentArrowTest : public testing::TestWithParam<Case> {};

TEST_P(BentArrowTest, Vertices) { adjtest::ExpectCase(GetParam()); }

// The three-way, notched and chevron rows show flags that must change nothing, because the shape
// is symmetric that way. LeftUpWide doubles only the width: every x doubles and every y stays, so
// one head depth of 0.2 becomes 400 across and 200 down. The short lists mark how many values are
// needed: three for the three-way arrow, two for the notched one, one for the chevron.
INSTANTIATE_TEST_SUITE_P(
    Cases, BentArrowTest,
    testing::Values(
        Case{"ThreeWayPlain", kThreeWay, kSquare, kThreeWayValues, 0, 0, kThreeWayUp},
        Case{"ThreeWayFlipHIgnored", kThreeWay, kSquare, kThreeWayValues, 1, 0, kThreeWayUp},
        Case{"ThreeWayFlipV", kThreeWay, kSquare, kThreeWayValues, 0, 1, kThreeWayDown},
        Case{"ThreeWayBothFlips", kThreeWay, kSquare, kThreeWayValues, 1, 1, kThreeWayDown},
        Case{"LeftUpPlain", kLeftUp, kSquare, kBendValues, 0, 0, {{700, 0}, {1000, 200}, {800, 200},
             {800, 800}, {200, 800}, {200, 1000}, {0, 700}, {200, 400}, {200, 600}, {600, 600},
             {600, 200}, {400, 200}}},
        Case{"LeftUpFlipH", kLeftUp, kSquare, kBendValues, 1, 0, {{300, 0}, {600, 200}, {400, 200},
             {400, 600}, {800, 600}, {800, 400}, {1000, 700}, {800, 1000}, {800, 800}, {200, 800},
             {200, 200}, {0, 200}}},
        Case{"LeftUpFlipV", kLeftUp, kSquare, kBendValues, 0, 1, {{0, 300}, {200, 0}, {200, 200},
             {800, 200}, {800, 800}, {1000, 800}, {700, 1000}, {400, 800}, {600, 800}, {600, 400},
             {200, 400}, {200, 600}}},
        Case{"LeftUpBothFlips", kLeftUp, kSquare, kBendValues, 1, 1, {{200, 200}, {800, 200},
             {800, 0}, {1000, 300}, {800, 600}, {800, 400}, {400, 400}, {400, 800}, {600, 800},
             {300, 1000}, {0, 800}, {200, 800}}},
        Case{"LeftUpWide", kLeftUp, {0, 0, 2000, 1000}, kBendValues, 0, 0, {{1400, 0}, {2000, 200},
             {1600, 200}, {1600, 800}, {400, 800}, {400, 1000}, {0, 700}, {400, 400}, {400, 600},
             {1200, 600}, {1200, 200}, {800, 200}}},
        Case{"BentUpPlain", kBentUp, kSquare, kBendValues, 0, 0, {{700, 0}, {1000, 200}, {800, 200},
             {800, 1000}, {0, 1000}, {0, 800}, {600, 800}, {600, 200}, {400, 200}}},
        Case{"BentUpFlipH", kBentUp, kSquare, kBendValues, 1, 0, {{300, 0}, {600, 200}, {400, 200},
             {400, 800}, {1000, 800}, {1000, 1000}, {200, 1000}, {200, 200}, {0, 200}}},
        Case{"BentUpFlipV", kBentUp, kSquare, kBendValues, 0, 1, {{0, 0}, {800, 0}, {800, 800},
             {1000, 800}, {700, 1000}, {400, 800}, {600, 800}, {600, 200}, {0, 200}}},
        Case{"BentUpBothFlips", kBentUp, kSquare, kBendValues, 1, 1, {{200, 0}, {1000, 0},
             {1000, 200}, {400, 200}, {400, 800}, {600, 800}, {300, 1000}, {0, 800}, {200, 800}}},
        Case{"NotchedPlain", kNotched, kWide, {0.75f, 0.25f}, 0, 0, kNotchedRight},
        Case{"NotchedFlipVIgnored", kNotched, kWide, {0.75f, 0.25f}, 0, 1, kNotchedRight},
        Case{"NotchedFlipH", kNotched, kWide, {0.75f, 0.25f}, 1, 0, {{0, 300}, {250, 0}, {250, 150},
             {1000, 150}, {875, 300}, {1000, 450}, {250, 450}, {250, 600}}},
        Case{"PentagonPlain", kPentagon, kWide, {0.75f}, 0, 0, {{0, 0}, {750, 0}, {1000, 300},
             {750, 600}, {0, 600}}},
        Case{"PentagonFlipH", kPentagon, kWide, {0.75f}, 1, 1, {{0, 300}, {250, 0}, {1000, 0},
             {1000, 600}, {250, 600}}},
        Case{"ChevronPlain", kChevron, kWide, {0.75f}, 0, 1, {{0, 0}, {750, 0}, {1000, 300},
             {750, 600}, {0, 600}, {250, 300}}},
        Case{"ChevronFlipH", kChevron, kWide, {0.75f}, 1, 0, {{0, 300}, {250, 0}, {1000, 0},
             {750, 300}, {1000, 600}, {250, 600}}},
        // Fewer values than read: nothing is read, nothing allocated.
        Case{"ThreeWayTwoValues", kThreeWay, kSquare, {0.25f, 0.375f}, 0, 0, {}},
        Case{"NotchedOneValue", kNotched, kWide, {0.75f}, 0, 0, {}},
        Case{"ChevronNoValue", kChevron, kWide, {}, 0, 0, {}}),
    adjtest::AdjustCaseName);

using adjtest::VertexCase;

// Used where one rounded coordinate is the point of the row and a whole list would hide it.
class BentArrowVertexTest : public testing::TestWithParam<VertexCase> {};

TEST_P(BentArrowVertexTest, Vertex) { adjtest::ExpectCase(GetParam()); }

// The three-way shaft edge is a sum of two rounded parts, so it may land below the rectangle: with
// 0.375 the tip is 4 (from 3.5), plus 1 gives 5 where B is 4. The left-up arrow expects 12 plain
// but 13 with flipV for the same 12.5, so its two branches group the sum differently and must stay
// that way. For BentUpUnclamped the shaft's top is 2 + 0.5 - 2 * 0.6 = 1.3 of the height. A notch
// value of 0.75 turns the depth negative, 0.25 * (1 - 1.5), hence -125.
INSTANTIATE_TEST_SUITE_P(
    Cases, BentArrowVertexTest,
    testing::Values(
        // In double the side tip is just below 8.5; in single it would be 8.5.
        VertexCase{"ThreeWayDoubleTip", kThreeWay, {0, 0, 100, 10}, {0.35f, 0.4f, 0.4f}, 0, 0,
                   {6}, {100, 8}},
        // 3 (from 2.5) plus 1 (from 0.5), not the exact 3.
        VertexCase{"ThreeWayShaftSum", kThreeWay, {0, 0, 8, 4}, {0.125f, 0.375f, 0.5f}, 0, 0,
                   {8}, {6, 4}},
        VertexCase{"ThreeWayShaftSumLeft", kThreeWay, {0, 0, 8, 4}, {0.125f, 0.375f, 0.5f}, 0, 0,
                   {9}, {2, 4}},
        VertexCase{"ThreeWayShaftBelowB", kThreeWay, {0, 0, 8, 4}, {0.375f, 0.375f, 0.5f}, 0, 0,
                   {8}, {6, 5}},
        // Mirrored about the rounded tip line y = 2.
        VertexCase{"ThreeWayFlippedCornersBelowB", kThreeWay, {0, 0, 8, 3}, {0.0f, 0.25f, 0.5f},
                   0, 1, {6}, {6, 4}},
        VertexCase{"ThreeWayFlippedCornersBelowBLeft", kThreeWay, {0, 0, 8, 3},
                   {0.0f, 0.25f, 0.5f}, 0, 1, {16}, {2, 4}},
        // a0 + (1 - a1) is 12.4999985 of 50, (a0 + 1) - a1 is 12.5.
        VertexCase{"LeftUpInnerEdgeGrouping", kLeftUp, {0, 0, 50, 50}, {0.1f, 0.85f, 0.2f}, 0,
                   0, {9}, {12, 12}},
        VertexCase{"LeftUpFlippedInnerEdgeGrouping", kLeftUp, {0, 0, 50, 50},
                   {0.1f, 0.85f, 0.2f}, 0, 1, {8}, {13, 40}},
        // Nothing clamps: the bottom shaft's top edge drops below B.
        VertexCase{"BentUpUnclamped", kBentUp, kSquare, {0.5f, 0.6f, 0.2f}, 0, 0, {5}, {0, 1300}},
        VertexCase{"BentUpUnclampedInner", kBentUp, kSquare, {0.5f, 0.6f, 0.2f}, 0, 0, {6},
                   {900, 1300}},
        VertexCase{"NotchedPastTheTail", kNotched, kWide, {0.75f, 0.75f}, 0, 0, {7},
                   {-125, 300}}),
    adjtest::VertexCaseName);

// One list of three values serves all six, as the three-way arrow needs three and the notched
// arrow, pentagon and chevron fewer.
TEST(BentArrowTest, FailedAllocationKeepsTheCount) {
  adjtest::ExpectFailedAllocationKeepsTheCount(
      {{kThreeWay, 17}, {kLeftUp, 12}, {kBentUp, 9}, {kNotched, 8}, {kPentagon, 5}, {kChevron, 6}},
      {0.3f, 0.4f, 0.2f});
}

}  // namespace

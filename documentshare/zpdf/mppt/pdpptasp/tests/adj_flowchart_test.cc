/*
 * Pins the outlines of ten flowchart shapes, which are built from the rectangle and the flips
 * alone. A table gives the expected vertices for the flip states that matter to a shape, and loops
 * then show which flips leave a shape unchanged. Unlike a plain mirror image, a flipped outline
 * may be listed from a different starting vertex, so the order in the tables is part of what is
 * checked.
 */
#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using adjtest::RunOutline;
using Case = adjtest::OutlineCase;

// 100 by 50: fifths at x 20 and 80, y 10 and 40; centre lines 50 and 25.
const tagPDRect kBox{0, 0, 100, 50};

const Outline kDecision = NoSize<GetAdjDecision>;
// One flip mirrors the slant and two flips cancel out. The right-hand inset is its own 0.8 of the
// width, not the width less the left inset: in the large case 0.8 * 20971522 rounds to 16777218 in
// single precision, whereas 20971522 - 4194305 would be 16777217.
const Outline kData = NoSize<GetAdjData>;
const Outline kPreparation = NoSize<GetAdjPreparation>;
// The slanted edge drops by a fifth of the height, 10 of 50. flipH moves the lower end to the
// other side and flipV moves the slant to the bottom edge.
const Outline kManualInput = NoSize<GetAdjManualInput>;
const Outline kManualOperation = NoSize<GetAdjManualOperation>;
const Outline kOffpage = NoSize<GetAdjOffpageConnector>;
// The cut corner takes a fifth of each side, 20 by 10, and moves with both flips. The list starts
// at the top left in each state, so the two cut vertices change their index.
const Outline kCard = NoSize<GetAdjCard>;
// The centre (50, 30) appears twice, because the path passes through it between the upper and the
// lower triangle.
const Outline kCollate = NoSize<GetAdjCollate>;
const Outline kExtract = NoSize<GetAdjExtract>;
const Outline kMerge = NoSize<GetAdjMerge>;

class FlowchartTest : public testing::TestWithParam<Case> {};

TEST_P(FlowchartTest, Vertices) { adjtest::ExpectCase(GetParam()); }

// Extract and merge are vertical flips of each other, so both share these two lists.
const Points kApexUp{{50, 0}, {100, 50}, {0, 50}};
const Points kApexDown{{0, 0}, {100, 0}, {50, 50}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowchartTest,
    testing::Values(
        Case{"DecisionOdd", kDecision, {0, 0, 101, 51}, 0, 0, 0,
             {{50, 0}, {101, 25}, {50, 51}, {0, 25}}},
        // W = -5 and H = -7 halve down to -3 and -4.
        Case{"DecisionInverted", kDecision, {10, 10, 5, 3}, 0, 0, 0,
             {{7, 10}, {5, 6}, {7, 3}, {10, 6}}},
        Case{"DataPlain", kData, kBox, 0, 0, 0, {{20, 0}, {100, 0}, {80, 50}, {0, 50}}},
        Case{"DataFlipH", kData, kBox, 0, 1, 0, {{0, 0}, {80, 0}, {100, 50}, {20, 50}}},
        Case{"DataFlipV", kData, kBox, 0, 0, 1, {{0, 0}, {80, 0}, {100, 50}, {20, 50}}},
        Case{"DataBothFlips", kData, kBox, 0, 1, 1, {{20, 0}, {100, 0}, {80, 50}, {0, 50}}},
        // W * 0.2f is 2^22 + 0.5 in single precision and rounds up; the
        // exact 2^22 + 0.4 would give 2^22.
        Case{"DataSinglePrecision", kData, {0, 0, 5 * (1 << 22) + 2, 10}, 0, 0, 0,
             {{(1 << 22) + 1, 0}, {5 * (1 << 22) + 2, 0}, {16777218, 10}, {0, 10}}},
        Case{"Preparation", kPreparation, kBox, 0, 0, 0,
             {{20, 0}, {80, 0}, {100, 25}, {80, 50}, {20, 50}, {0, 25}}},
        Case{"ManualInputPlain", kManualInput, kBox, 0, 0, 0,
             {{0, 10}, {100, 0}, {100, 50}, {0, 50}}},
        Case{"ManualInputFlipH", kManualInput, kBox, 0, 1, 0,
             {{0, 0}, {100, 10}, {100, 50}, {0, 50}}},
        Case{"ManualInputFlipV", kManualInput, kBox, 0, 0, 1,
             {{0, 0}, {100, 0}, {100, 50}, {0, 40}}},
        Case{"ManualInputBothFlips", kManualInput, kBox, 0, 1, 1,
             {{0, 0}, {100, 0}, {100, 40}, {0, 50}}},
        Case{"ManualOperationPlain", kManualOperation, kBox, 0, 0, 0,
             {{0, 0}, {100, 0}, {80, 50}, {20, 50}}},
        Case{"ManualOperationFlipV", kManualOperation, kBox, 0, 1, 1,
             {{20, 0}, {80, 0}, {100, 50}, {0, 50}}},
        Case{"OffpagePlain", kOffpage, kBox, 0, 1, 0,
             {{0, 0}, {100, 0}, {100, 40}, {50, 50}, {0, 40}}},
        Case{"OffpageFlipV", kOffpage, kBox, 0, 0, 1,
             {{50, 0}, {100, 10}, {100, 50}, {0, 50}, {0, 10}}},
        Case{"CardPlain", kCard, kBox, 0, 0, 0,
             {{20, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 10}}},
        Case{"CardFlipH", kCard, kBox, 0, 1, 0,
             {{0, 0}, {80, 0}, {100, 10}, {100, 50}, {0, 50}}},
        Case{"CardFlipV", kCard, kBox, 0, 0, 1,
             {{0, 0}, {100, 0}, {100, 50}, {20, 50}, {0, 40}}},
        Case{"CardBothFlips", kCard, kBox, 0, 1, 1,
             {{0, 0}, {100, 0}, {100, 40}, {80, 50}, {0, 50}}},
        Case{"Collate", kCollate, {0, 0, 100, 60}, 0, 0, 0,
             {{0, 0}, {100, 0}, {50, 30}, {100, 60}, {0, 60}, {50, 30}}},
        Case{"ExtractPlain", kExtract, kBox, 0, 1, 0, kApexUp},
        Case{"ExtractFlipV", kExtract, kBox, 0, 0, 1, kApexDown},
        Case{"MergePlain", kMerge, kBox, 0, 1, 0, kApexDown},
        Case{"MergeFlipV", kMerge, kBox, 0, 0, 1, kApexUp}),
    adjtest::CaseName);

const uint8_t kFlips[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// The first group must ignore both flips. The second has left-right symmetry only, so flipH is
// compared at each value of flipV, which does change those outlines.
TEST(FlowchartFlipTest, SymmetricShapesIgnoreTheFlips) {
  for (Outline fn : {kDecision, kPreparation, kCollate}) {
    for (const auto& f : kFlips) {
      EXPECT_EQ(RunOutline(fn, kBox, 0.0f, f[0], f[1]), RunOutline(fn, kBox, 0.0f));
    }
  }
  for (Outline fn : {kManualOperation, kOffpage, kExtract, kMerge}) {
    for (uint8_t v : {0, 1}) EXPECT_EQ(RunOutline(fn, kBox, 0.0f, 1, v), RunOutline(fn, kBox, 0.0f, 0, v));
  }
}

// Zero sides must still produce a full list of vertices, all on the corner. The card is checked to
// keep its five, although the two cut vertices then coincide.
TEST(FlowchartFlipTest, EmptyRectangleGivesCopiesOfItsCorner) {
  for (Outline fn : {kDecision, kData, kPreparation, kManualInput, kManualOperation, kOffpage,
                     kCard, kCollate, kExtract, kMerge}) {
    for (const auto& f : kFlips) {
      const Points p = RunOutline(fn, tagPDRect{7, 9, 7, 9}, 0.0f, f[0], f[1]);
      ASSERT_FALSE(p.empty());
      for (const tagPDPoint& q : p) EXPECT_EQ(q, (tagPDPoint{7, 9}));
    }
  }
  EXPECT_EQ(RunOutline(kCard, tagPDRect{7, 9, 7, 9}, 0.0f).size(), 5u);
}

}  // namespace

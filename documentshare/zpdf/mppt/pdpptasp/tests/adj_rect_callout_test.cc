/*
 * Checks the seven-point outline of the rectangular callout and the choice of the edge its pointer
 * leaves from. Two adjust values place the tip as fractions of the box; a flip replaces its value
 * by one minus it, and the resulting position selects one of eight pointer rows or none. The table
 * compares whole vertex lists, and further tests call the choice directly, try tips beyond the
 * corners and look at the state after a failed allocation.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/adj_callout_case.h"
#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::AllocCounter;
using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using pdpptasp::CalloutCase;
using pdpptasp::ChooseCalloutCase;

using Case = adjtest::AdjustCase;

const Outline kCallout = NoSize<GetAdjRectangularCallout>;

// W 4000, H 2000: xa 1666, xb 2672, xc 3666, xd 4672, xe 4334, xf 3328,
// ya 2333, yb 2836, yc 3667, yd 3164.
const tagPDRect kBox{1000, 2000, 5000, 4000};

// The tip is (1000 + 0.75 * 4000, 2000 + 1.2 * 2000) = (4000, 4400), between its two base points
// on the bottom edge. The list starts top left and runs clockwise; the FlipH case reaches it too,
// from 0.25.
const Points kBottomRight{{1000, 2000}, {5000, 2000}, {5000, 4000}, {4672, 4000},
                          {4000, 4400}, {3666, 4000}, {1000, 4000}};
// Here the pointer interrupts the right edge. FlipV reaches the same list by turning 0.3 into 0.7.
const Points kRightLower{{1000, 2000}, {5000, 2000}, {5000, 3164}, {5800, 3400},
                         {5000, 3667}, {5000, 4000}, {1000, 4000}};
// No pointer: the rectangle, closed at its lower-left corner.
const Points kPlain{{1000, 2000}, {5000, 2000}, {5000, 4000}, {1000, 4000},
                    {1000, 4000}, {1000, 4000}, {1000, 4000}};

class RectCalloutTest : public testing::TestWithParam<Case> {};

TEST_P(RectCalloutTest, Vertices) { adjtest::ExpectCase(GetParam()); }

// The first eight rows cover one pointer position each. A tip inside or exactly on an edge gives
// the plain rectangle, and so does one on a centre line even outside the box, as with (0.5, 1.2).
// FlipVOntoTheTop turns v = 1.0 into 0, and its tip at y 2000 still takes the upper right row. The
// empty list of OneValue stands for a refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectCalloutTest,
    testing::Values(
        Case{"BottomLeft", kCallout, kBox, {0.25f, 1.2f}, 0, 0,
             {{1000, 2000}, {5000, 2000}, {5000, 4000}, {2672, 4000}, {2000, 4400}, {1666, 4000},
              {1000, 4000}}},
        Case{"BottomRight", kCallout, kBox, {0.75f, 1.2f}, 0, 0, kBottomRight},
        Case{"LeftLower", kCallout, kBox, {-0.2f, 0.7f}, 0, 0,
             {{1000, 2000}, {5000, 2000}, {5000, 4000}, {1000, 4000}, {1000, 3667}, {200, 3400},
              {1000, 3164}}},
        Case{"LeftUpper", kCallout, kBox, {-0.2f, 0.3f}, 0, 0,
             {{1000, 2000}, {5000, 2000}, {5000, 4000}, {1000, 4000}, {1000, 2836}, {200, 2600},
              {1000, 2333}}},
        Case{"TopLeft", kCallout, kBox, {0.25f, -0.2f}, 0, 0,
             {{1000, 2000}, {1666, 2000}, {2000, 1600}, {2672, 2000}, {5000, 2000}, {5000, 4000},
              {1000, 4000}}},
        Case{"TopRight", kCallout, kBox, {0.75f, -0.2f}, 0, 0,
             {{1000, 2000}, {3328, 2000}, {4000, 1600}, {4334, 2000}, {5000, 2000}, {5000, 4000},
              {1000, 4000}}},
        Case{"RightUpper", kCallout, kBox, {1.2f, 0.3f}, 0, 0,
             {{1000, 2000}, {5000, 2000}, {5000, 2333}, {5800, 2600}, {5000, 2836}, {5000, 4000},
              {1000, 4000}}},
        Case{"RightLower", kCallout, kBox, {1.2f, 0.7f}, 0, 0, kRightLower},
        Case{"Inside", kCallout, kBox, {0.4f, 0.6f}, 0, 0, kPlain},
        Case{"OnTheEdge", kCallout, kBox, {1.0f, 0.0f}, 0, 0, kPlain},
        Case{"CentreColumnBelow", kCallout, kBox, {0.5f, 1.2f}, 0, 0, kPlain},
        Case{"CentreRowLeft", kCallout, kBox, {-0.2f, 0.5f}, 0, 0, kPlain},
        Case{"CentreRowRight", kCallout, kBox, {1.2f, 0.5f}, 0, 0, kPlain},
        // Flips move only the tip; the case's row applies unchanged.
        Case{"FlipH", kCallout, kBox, {0.25f, 1.2f}, 1, 0, kBottomRight},
        Case{"FlipV", kCallout, kBox, {1.2f, 0.3f}, 0, 1, kRightLower},
        Case{"FlipVOntoTheTop", kCallout, kBox, {1.2f, 1.0f}, 0, 1,
             {{1000, 2000}, {5000, 2000}, {5000, 2333}, {5800, 2000}, {5000, 2836}, {5000, 4000},
              {1000, 4000}}},
        // W 4001 keeps w2 at 2000: the bottom bases stay where they were.
        Case{"OddWidth", kCallout, {1000, 2000, 5001, 4000}, {0.75f, 1.2f}, 0, 0,
             {{1000, 2000}, {5001, 2000}, {5001, 4000}, {4672, 4000}, {4001, 4400}, {3666, 4000},
              {1000, 4000}}},
        Case{"OneValue", kCallout, kBox, {0.25f}, 0, 0, {}}),
    adjtest::AdjustCaseName);

struct ChoiceCase {
  float u, v;
  CalloutCase expected;
};

// Tips beyond a corner: below goes to the bottom, then left, then top.
TEST(RectCalloutTest, CornerTipsChooseBySideOrder) {
  // Corner tips lie outside two edges at once, so the order of the tests decides: (-0.2, -0.2)
  // takes left over top, and (1.2, -0.2) takes top over right, which comes last. Edges count as
  // inside, so (0, 1) has no pointer.
  const ChoiceCase cases[] = {
      {-0.2f, -0.2f, CalloutCase::kLeftUpper},   {1.2f, -0.2f, CalloutCase::kTopRight},
      {1.2f, 1.2f, CalloutCase::kBottomRight},   {-0.2f, 1.2f, CalloutCase::kBottomLeft},
      {0.5f, -0.2f, CalloutCase::kNone},         {0.0f, 1.0f, CalloutCase::kNone},
      {-0.2f, 0.5f, CalloutCase::kNone},         {0.5f, 0.5f, CalloutCase::kNone},
  };
  for (const ChoiceCase& c : cases) {
    EXPECT_EQ(ChooseCalloutCase(c.u, c.v), c.expected) << c.u << ", " << c.v;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The tip is below the box, but NaN fits neither half of the bottom edge.
  EXPECT_EQ(ChooseCalloutCase(nan, 1.2f), CalloutCase::kNone);
}

TEST(RectCalloutTest, CornerTipPoints) {
  const std::pair<std::vector<float>, tagPDPoint> tips[] = {
      {{-0.2f, -0.2f}, {200, 1600}}, {{1.2f, -0.2f}, {5800, 1600}},
      {{1.2f, 1.2f}, {5800, 4400}},  {{-0.2f, 1.2f}, {200, 4400}}};
  for (const auto& [adjust, tip] : tips) {
    const Points points = adjtest::RunOutlineWith(kCallout, kBox, adjust);
    ASSERT_EQ(points.size(), 7u);
    // The index of the tip varies with the chosen edge, 5 for the left and 2 for the top, so it is
    // searched for.
    EXPECT_NE(std::find(points.begin(), points.end(), tip), points.end());
  }
}

// Without a pointer all seven points are still written: a block left
// holding 0xA5 bytes by an earlier owner comes back as the rectangle.
TEST(RectCalloutTest, NoPointerWritesAllSevenPoints) {
  // The block has the size of seven points, so the allocator may hand it back to the call; if it
  // does not, the expectations hold just the same.
  void* poisoned = std::malloc(7 * sizeof(tagPDPoint));
  ASSERT_NE(poisoned, nullptr);
  std::memset(poisoned, 0xA5, 7 * sizeof(tagPDPoint));
  std::free(poisoned);
  uint32_t count = 0;
  const float adjust[] = {0.4f, 0.6f};
  tagPDPoint* p = GetAdjRectangularCallout(kBox, 2, adjust, 0, 0, &count);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(count, 7u);
  EXPECT_EQ(Points(p, p + 7), kPlain);
  PDFreeMem(p);
}

TEST(RectCalloutTest, CountIgnoredBeyondTwoValuesAndFailureKeepsIt) {
  const float adjust[] = {0.75f, 1.2f};
  uint32_t count = 0;
  // The count says 8 but the array holds two, so reading a third value would run past its end.
  EXPECT_EQ(adjtest::Take(GetAdjRectangularCallout(kBox, 8, adjust, 0, 0, &count), count),
            kBottomRight);
  AllocCounter allocs;
  allocs.Fail(true);
  count = 0;
  EXPECT_EQ(GetAdjRectangularCallout(kBox, 2, adjust, 0, 0, &count), nullptr);
  // The count is written even when the allocation fails, so callers must test the pointer.
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(allocs.calls(), 1u);
}

}  // namespace

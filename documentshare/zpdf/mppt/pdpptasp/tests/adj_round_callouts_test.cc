/*
 * Checks the pointer triangles of the rounded and oval callouts and the three bubbles of the cloud
 * callout. A triangle comes back as three allocated points, base, tip, base, and must be the same
 * for both shapes, while the bubbles are written into caller-owned boxes. Helpers preset those
 * boxes with a byte pattern and run the call; most cloud tests then compare doubled box centres
 * with a tip worked out from the adjust values.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::Points;
using adjtest::Take;

// The centre is (3000, 3000), which is why the mirror formulas below use 6000 for both axes.
const tagPDRect kRect{1000, 2000, 5000, 4000};  // W 4000, H 2000

struct TriangleCase {
  const char* name;
  float a0, a1;
  uint8_t flipH, flipV;
  Points points;  // Q1, P, Q2
};

TEST(AdjRoundedCalloutTest, PointerTriangleByCase) {
  // The base points sit 0.16 and 0.42 of the side's length from the nearer corner, the closer one
  // first: 640 and 1680 of 4000, 320 and 840 of 2000. A flip replaces its value by one minus it
  // before the case is chosen, so 0.25 flipped lands in case 2 as 0.75. When no case applies, all
  // three points fall on the tip and the triangle has no area.
  const TriangleCase cases[] = {
      {"1 bottom left", 0.25f, 1.2f, 0, 0, {{1640, 4000}, {2000, 4400}, {2680, 4000}}},
      {"2 bottom right", 0.75f, 1.2f, 0, 0, {{4360, 4000}, {4000, 4400}, {3320, 4000}}},
      {"3 left lower", -0.2f, 0.7f, 0, 0, {{1000, 3680}, {200, 3400}, {1000, 3160}}},
      {"4 left upper", -0.2f, 0.3f, 0, 0, {{1000, 2320}, {200, 2600}, {1000, 2840}}},
      {"5 top left", 0.25f, -0.2f, 0, 0, {{1640, 2000}, {2000, 1600}, {2680, 2000}}},
      {"6 top right", 0.75f, -0.2f, 0, 0, {{4360, 2000}, {4000, 1600}, {3320, 2000}}},
      {"7 right upper", 1.2f, 0.3f, 0, 0, {{5000, 2320}, {5800, 2600}, {5000, 2840}}},
      {"8 right lower", 1.2f, 0.7f, 0, 0, {{5000, 3680}, {5800, 3400}, {5000, 3160}}},
      {"9 inside", 0.4f, 0.6f, 0, 0, {{2600, 3200}, {2600, 3200}, {2600, 3200}}},
      {"9 on the centre line", 0.5f, 1.2f, 0, 0, {{3000, 4400}, {3000, 4400}, {3000, 4400}}},
      {"flipH into case 2", 0.25f, 1.2f, 1, 0, {{4360, 4000}, {4000, 4400}, {3320, 4000}}},
      {"both flips into case 3", 1.2f, 0.3f, 1, 1, {{1000, 3680}, {200, 3400}, {1000, 3160}}},
      {"both flips into case 4", 1.2f, 0.7f, 1, 1, {{1000, 2320}, {200, 2600}, {1000, 2840}}},
      {"flipV into case 7", 1.2f, 1.0f, 0, 1, {{5000, 2320}, {5800, 2000}, {5000, 2840}}},
      {"both flips into case 2", 0.25f, -0.2f, 1, 1, {{4360, 4000}, {4000, 4400}, {3320, 4000}}},
      {"flipV into case 6", 0.75f, 1.2f, 0, 1, {{4360, 2000}, {4000, 1600}, {3320, 2000}}},
  };
  for (const TriangleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const float adjust[] = {c.a0, c.a1};
    const uint32_t three = 3;
    EXPECT_EQ(Take(GetAdjRoundedRectangularCallout(kRect, 2, adjust, c.flipH, c.flipV), three), c.points);
    // The oval callout's triangle is the rounded callout's.
    EXPECT_EQ(Take(GetAdjOvalCallout(kRect, 2, adjust, c.flipH, c.flipV), three), c.points);
  }
}

// These functions have no count argument, so null is the only sign of failure.
TEST(AdjRoundedCalloutTest, NoTipOrNoMemoryGivesNull) {
  const float one[] = {0.25f};
  EXPECT_EQ(GetAdjRoundedRectangularCallout(kRect, 1, one, 0, 0), nullptr);
  EXPECT_EQ(GetAdjOvalCallout(kRect, 2, nullptr, 0, 0), nullptr);
  const float two[] = {0.25f, 1.2f};
  PDAllocMemResetStats();
  PDAllocMemSetFailing(true);
  EXPECT_EQ(GetAdjRoundedRectangularCallout(kRect, 2, two, 0, 0), nullptr);
  EXPECT_EQ(GetAdjOvalCallout(kRect, 2, two, 0, 0), nullptr);
  PDAllocMemResetStats();
}

struct Bubbles {
  tagAdjRect b1, b2, b3;
};

// Fills the bytes with a pattern, so that memcmp can later show whether a box was written.
Bubbles Unset() {
  Bubbles b;
  std::memset(&b, 0xA5, sizeof b);
  return b;
}

Bubbles Cloud(tagPDRect rect, float a0, float a1, uint8_t flipH = 0, uint8_t flipV = 0) {
  Bubbles b = Unset();
  const float adjust[] = {a0, a1};
  EXPECT_TRUE(GetAdjCloudCallout(rect, 2, adjust, flipH, flipV, &b.b1, &b.b2, &b.b3));
  return b;
}

TEST(AdjCloudCalloutTest, TheTwoExamplesUpAndLeft) {
  // The tip is (200, 1600), and the last box is centred on it: 80 to 320 across, 1540 to 1660
  // down. The boxes are 680, 440 and 240 wide, which is 0.17, 0.11 and 0.06 of the width. Their
  // centres (1400, 2200), (800, 1900) and (200, 1600) lie on the line from the rectangle's centre
  // to the tip.
  Bubbles b = Cloud(kRect, -0.2f, -0.2f);
  EXPECT_EQ(b.b1, (tagAdjRect{2030, 1060, 2370, 1740}));
  EXPECT_EQ(b.b2, (tagAdjRect{1790, 580, 2010, 1020}));
  EXPECT_EQ(b.b3, (tagAdjRect{1540, 80, 1660, 320}));
  // This tip, (2000, 2600), lies inside the rectangle; the bubbles keep their sizes and overlap.
  b = Cloud(kRect, 0.25f, 0.3f);
  EXPECT_EQ(b.b1, (tagAdjRect{2389, 1558, 2729, 2238}));
  EXPECT_EQ(b.b2, (tagAdjRect{2470, 1729, 2690, 2169}));
  EXPECT_EQ(b.b3, (tagAdjRect{2540, 1880, 2660, 2120}));
}

// A box's centre, doubled (exact in integers).
int64_t CX2(const tagAdjRect& r) { return int64_t(r.left) + r.right; }
int64_t CY2(const tagAdjRect& r) { return int64_t(r.top) + r.bottom; }

TEST(AdjCloudCalloutTest, EveryQuadrantIsWrittenWithTheLastBubbleOnTheTip) {
  // The tip of (-0.2, -0.2) mirrored into the other three quadrants; with
  // s = 1 (the same both ways) the bubbles are the mirror images, to a
  // unit of rounding.
  const Bubbles up = Cloud(kRect, -0.2f, -0.2f);
  const struct {
    const char* name;
    float a0, a1;
    uint8_t flipH, flipV;
    bool mirrorX, mirrorY;
  } cases[] = {
      {"down right", 1.2f, 1.2f, 0, 0, true, true},
      {"up right", 1.2f, -0.2f, 0, 0, true, false},
      {"down left", -0.2f, 1.2f, 0, 0, false, true},
      {"down right by both flips", -0.2f, -0.2f, 1, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bubbles b = Cloud(kRect, c.a0, c.a1, c.flipH, c.flipV);
    const Bubbles unset = Unset();
    // Both boxes must have been written; with a single mirror their positions are not compared
    // below.
    EXPECT_NE(std::memcmp(&b.b1, &unset.b1, sizeof b.b1), 0);
    EXPECT_NE(std::memcmp(&b.b2, &unset.b2, sizeof b.b2), 0);
    // The tip: (L + 4000 u, T + 2000 v) after the flips, doubled.
    const float u = c.flipH ? 1.0f - c.a0 : c.a0, v = c.flipV ? 1.0f - c.a1 : c.a1;
    // Centres are doubled, so a tolerance of 2 is one unit.
    EXPECT_NEAR(CX2(b.b3), 2 * (1000 + 4000 * u), 2);
    EXPECT_NEAR(CY2(b.b3), 2 * (2000 + 2000 * v), 2);
    const tagAdjRect* mine[] = {&b.b1, &b.b2, &b.b3};
    const tagAdjRect* theirs[] = {&up.b1, &up.b2, &up.b3};
    for (int i = 0; i < 3; ++i) {
      if (c.mirrorX == false || c.mirrorY == false) {
        if (i < 2) continue;  // one mirror: s changes sign, and with it the first two bubbles
      }
      // Mirroring about 3000 sends x to 6000 - x, or 12000 minus the doubled centre.
      const int64_t x = c.mirrorX ? 2 * 6000 - CX2(*theirs[i]) : CX2(*theirs[i]);
      const int64_t y = c.mirrorY ? 2 * 6000 - CY2(*theirs[i]) : CY2(*theirs[i]);
      EXPECT_NEAR(CX2(*mine[i]), x, 2) << i;
      EXPECT_NEAR(CY2(*mine[i]), y, 2) << i;
      EXPECT_EQ(mine[i]->right - mine[i]->left, theirs[i]->right - theirs[i]->left) << i;
      EXPECT_EQ(mine[i]->bottom - mine[i]->top, theirs[i]->bottom - theirs[i]->top) << i;
    }
  }
}

TEST(AdjCloudCalloutTest, TipsOnTheCentreLinesLeadStraight) {
  // a0 = 0.5: straight up (or down); a1 = 0.5: straight left (or right).
  const struct {
    // The tips follow from the fractions: a0 = -0.25 gives x = 1000 - 1000 = 0.
    float a0, a1;
    double tipX, tipY;
  } cases[] = {{0.5f, -0.3f, 3000, 1400}, {0.5f, 1.4f, 3000, 4800}, {-0.25f, 0.5f, 0, 3000}, {1.25f, 0.5f, 6000, 3000}};
  for (const auto& c : cases) {
    const Bubbles b = Cloud(kRect, c.a0, c.a1);
    EXPECT_NEAR(CX2(b.b3), 2 * c.tipX, 2) << c.a0 << "," << c.a1;
    EXPECT_NEAR(CY2(b.b3), 2 * c.tipY, 2) << c.a0 << "," << c.a1;
    // All three on the line from the centre to the tip.
    if (c.a0 == 0.5f) {
      EXPECT_NEAR(CX2(b.b1), 6000, 2);
      EXPECT_NEAR(CX2(b.b2), 6000, 2);
    } else {
      EXPECT_NEAR(CY2(b.b1), 6000, 2);
      EXPECT_NEAR(CY2(b.b2), 6000, 2);
    }
  }
}

TEST(AdjCloudCalloutTest, SumOfOneWithOneFlipAndMissingValues) {
  // a0 + a1 = 1 with one flip: 1 + s = 0, and the bubbles still come out.
  const Bubbles b = Cloud(kRect, 1.2f, -0.2f, 1, 0);
  // The flip turns 1.2 into -0.2, so the tip is that of the first example, (200, 1600).
  EXPECT_NEAR(CX2(b.b3), 2 * (1000 + 4000 * -0.2), 2);
  EXPECT_NEAR(CY2(b.b3), 2 * (2000 + 2000 * -0.2), 2);
  Bubbles unset = Unset(), out = Unset();
  const float one[] = {0.2f};
  // One value cannot place a tip, so the call returns false and all three boxes keep their bytes.
  EXPECT_FALSE(GetAdjCloudCallout(kRect, 1, one, 0, 0, &out.b1, &out.b2, &out.b3));
  EXPECT_EQ(std::memcmp(&out, &unset, sizeof out), 0);
  // Sides whose squares pass 32 bits keep finite boxes.
  const Bubbles wide = Cloud({0, 0, 100000, 100000}, -0.2f, -0.2f);
  // The tip is at -0.2 * 100000 = -20000; the tolerance of 4 allows two units.
  EXPECT_NEAR(CX2(wide.b3), 2 * -20000, 4);
}

}  // namespace

/*
 * Checks how GetShadowPoint derives a shadow outline from a shape by scaling and skewing about an
 * anchor, shifting by a distance and rotating. The anchor comes from an alignment code, tested on
 * its own through GetTheAlignPointOfShadow, or from a point given by the caller. Most cases change
 * one setting of a 100-unit square, so a wrong vertex points to one step.
 */
#include "documentshare/image/gem_shadow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "documentshare/image/tests/gem_test_util.h"

namespace {

const Pts kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

TEST(GemShadow, AlignmentPoints) {
  const tagGemIntPoint lo{0, 0}, hi{11, 11};
  // Indexed by code. The middle of 0 and 11 is truncated to 5, and code 9 gives the same corner as
  // 7.
  const tagGemIntPoint expected[] = {{0, 5}, {5, 0}, {5, 11}, {11, 5}, {5, 5}, {0, 11}, {11, 11}, {0, 0}, {11, 0}, {0, 0}};
  for (unsigned char code = 0; code <= 9; ++code)
    EXPECT_EQ(GetTheAlignPointOfShadow(code, lo, hi), expected[code]) << int(code);
}

// One call and its expected outline. Angles are in radians, and a positive distanceAngle turns
// from +x towards +y.
struct ShadowCase {
  const char* name;
  unsigned char kind, align;
  float xScale, yScale, xSkew, ySkew;
  int distance;
  float distanceAngle, rotation;
  Pts expected;
};

TEST(GemShadow, AlignmentScaleSkewAndDistance) {
  const float kQuarter = float(M_PI / 2);
  // Scaling keeps the anchor fixed: at half size about the centre (50, 50), the corner 0 moves to
  // 50 - 50 * 0.5 = 25. Kind '1' shifts the opposite way from '0'.
  const ShadowCase cases[] = {
      {"outer right", '0', 4, 1, 1, 0, 0, 100, 0, 0, {{100, 0}, {200, 0}, {200, 100}, {100, 100}}},
      {"inner left", '1', 4, 1, 1, 0, 0, 100, 0, 0, {{-100, 0}, {0, 0}, {0, 100}, {-100, 100}}},
      {"outer down", '0', 4, 1, 1, 0, 0, 100, kQuarter, 0, {{0, 100}, {100, 100}, {100, 200}, {0, 200}}},
      {"unknown kind as outer", 'x', 4, 1, 1, 0, 0, 100, 0, 0, {{100, 0}, {200, 0}, {200, 100}, {100, 100}}},
      {"half at top left", '0', 7, 0.5f, 0.5f, 0, 0, 0, 0, 0, {{0, 0}, {50, 0}, {50, 50}, {0, 50}}},
      {"half at centre", '0', 4, 0.5f, 0.5f, 0, 0, 0, 0, 0, {{25, 25}, {75, 25}, {75, 75}, {25, 75}}},
      {"double at bottom right", '0', 6, 2, 2, 0, 0, 0, 0, 0, {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}},
      {"x stretch at left middle", '0', 0, 1.5f, 1, 0, 0, 0, 0, 0, {{0, 0}, {150, 0}, {150, 100}, {0, 100}}},
      // The single-precision quarter of pi is just above it: tan > 1, so
      // a skew of 100 units truncates to 100.
      {"tiny skew ignored", '0', 7, 1, 1, 0.00005f, 0.00005f, 0, 0, 0, kSquare},
      {"x skew 45", '0', 7, 1, 1, float(M_PI / 4), 0, 0, 0, 0, {{0, 0}, {100, 0}, {200, 100}, {100, 100}}},
      {"y skew 45", '0', 7, 1, 1, 0, float(M_PI / 4), 0, 0, 0, {{0, 0}, {100, 100}, {100, 200}, {0, 100}}},
      // A scale above 1 skews by the scaled distance from the anchor.
      {"y scale 2 then x skew", '0', 7, 1, 2, float(M_PI / 4), 0, 0, 0, 0, {{0, 0}, {100, 0}, {300, 200}, {200, 200}}},
      {"rotated half turn", '0', 7, 1, 1, 0, 0, 10, 0, float(M_PI), {{110, 100}, {10, 100}, {10, 0}, {110, 0}}},
  };
  for (const ShadowCase& c : cases) {
    Pts got = TakeN(GetShadowPoint(kSquare.data(), 4, c.kind, c.align, c.xScale, c.yScale, c.xSkew, c.ySkew,
                                   c.distance, c.distanceAngle, c.rotation, nullptr, nullptr),
                    4);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(GemShadow, SmallSkewThreshold) {
  // The height of 100,000 makes tiny skews visible: 0.00005 would move the far point by about 5
  // units if it were applied.
  const Pts tall = {{0, 0}, {0, 100000}};
  Pts ignored = TakeN(GetShadowPoint(tall.data(), 2, '0', 7, 1, 1, 0.00005f, 0, 0, 0, 0, nullptr, nullptr), 2);
  Pts applied = TakeN(GetShadowPoint(tall.data(), 2, '0', 7, 1, 1, 0.0002f, 0, 0, 0, 0, nullptr, nullptr), 2);
  EXPECT_EQ(ignored[1], (tagGemIntPoint{0, 100000}));
  // The float nearest 0.0002 lies just below it, so the shift is a little under 20 and truncates
  // to 19.
  EXPECT_EQ(applied[1], (tagGemIntPoint{19, 100000}));
}

TEST(GemShadow, GivenAlignPointAndCentre) {
  const tagGemIntPoint anchor{100, 100}, centre{0, 0};
  // The given anchor overrides code 7: the corner 0 moves to 100 - 100 * 0.5 = 50. The rotation is
  // 0, so the centre has no effect here.
  Pts got = TakeN(GetShadowPoint(kSquare.data(), 4, '0', 7, 0.5f, 0.5f, 0, 0, 0, 0, 0, &centre, &anchor), 4);
  EXPECT_EQ(got, (Pts{{50, 50}, {100, 50}, {100, 100}, {50, 100}}));
  EXPECT_EQ(GetShadowPoint(nullptr, 4, '0', 7, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetShadowPoint(kSquare.data(), 0, '0', 7, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr), nullptr);
}

}  // namespace

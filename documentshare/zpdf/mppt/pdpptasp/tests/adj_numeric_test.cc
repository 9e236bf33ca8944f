/*
 * Pins down rounding, saturation, halving and scaling of coordinates at inputs where a
 * neighbouring rule would give another integer. Some expectations compare exact floats or their
 * bits, because one step in single precision can move a coordinate by a unit.
 */
#include "documentshare/zpdf/mppt/pdpptasp/adj_numeric.h"

#include <bit>
#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace pdpptasp;

// Adding 0.5f and truncating would not do: 0.49999997f + 0.5f rounds to 1.0f in single precision,
// yet 0 is required.
TEST(AdjNumericTest, RoundsHalfAwayFromZero) {
  struct Case {
    float v;
    int32_t expected;
  };
  const Case cases[] = {
      {2.5f, 3},
      {-2.5f, -3},
      {-0.5f, -1},
      {-0.4f, 0},
      {0.49999997f, 0},  // the float just below a half stays below it
      {-999.5f, -1000},
      {-617.99997f, -618},
      {0.0f, 0},
      {-0.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), INT32_MAX},
      {-std::numeric_limits<float>::infinity(), INT32_MIN},
      {3e9f, INT32_MAX},
      {-3e9f, INT32_MIN},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfAway(c.v), c.expected) << c.v;
}

// Conversion truncates toward zero, so -2147483647.9 still fits; NaN gives 0.
TEST(AdjNumericTest, SaturatesEveryConversion) {
  EXPECT_EQ(SaturateToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(SaturateToInt32(2147483647.5), INT32_MAX);
  EXPECT_EQ(SaturateToInt32(-2147483648.5), INT32_MIN);
  EXPECT_EQ(SaturateToInt32(-2147483647.9), -2147483647);
  EXPECT_EQ(SaturateToInt32(-7.9), -7);
}

TEST(AdjNumericTest, HalvingRoundsDown) {
  // Integer division would give -2 here.
  EXPECT_EQ(HalveDown(-5), -3);
  EXPECT_EQ(HalveDown(5), 2);
  EXPECT_EQ(HalveDown(-7), -4);
}

TEST(AdjNumericTest, SinglePrecisionConstantsAndComplements) {
  EXPECT_EQ(std::bit_cast<uint32_t>(kGoldenRest), std::bit_cast<uint32_t>(0.38200003f));
  EXPECT_EQ(std::bit_cast<uint32_t>(kGoldenRest), std::bit_cast<uint32_t>(0.382f) + 1);
  EXPECT_EQ(std::bit_cast<uint32_t>(0.2f), 0x3E4CCCCDu);
  EXPECT_EQ(std::bit_cast<uint32_t>(0.8f), 0x3F4CCCCDu);
  // Floats from 0.5 to 1 are multiples of 2^-24 and so are their complements, while 0.3479f is an
  // odd multiple of 2^-25.
  EXPECT_NE(Complement(0.6521f), 0.3479f);
  EXPECT_EQ(Complement(0.596f), 0.40399998f);
}

// Each operation is rounded to single precision: W * 0.2f for
// W = 5 * 2^22 + 2 is 2^22 + 0.5, which then rounds up.
TEST(AdjNumericTest, ScaledCoordinateInSinglePrecision) {
  EXPECT_EQ(ScaledCoord(0, 5 * (int64_t(1) << 22) + 2, 0.2f), (1 << 22) + 1);
  EXPECT_EQ(ScaledCoord(0, 50, 0.53f), 26);
  // The origin goes in before rounding: -1 + 0.5 = -0.5 gives -1, while rounding 0.5 first would
  // give 0.
  EXPECT_EQ(ScaledCoord(-1, 2, 0.25f), -1);
}

TEST(AdjNumericTest, FrameCentreOfTheWidestRectangle) {
  const Frame f(tagPDRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  // W is 2^32 - 1, its half rounded down is 2^31 - 1, and INT32_MIN plus that is -1.
  EXPECT_EQ(f.MidX(), -1);
  EXPECT_EQ(f.W, int64_t(UINT32_MAX));
}

}  // namespace

/*
 * Checks the functions that turn a shape's rectangle and adjust values into the few integer
 * lengths its curves need, such as oval sizes, a moon's offset or a brace's tip. Outputs are
 * preset to a marker, the function is called, and exact results are compared. Refused calls must
 * return false and leave the marker in place, while infinite or NaN values must still end as
 * 32-bit integers.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

constexpr int32_t kUnset = -7;
const tagPDRect kBox{0, 0, 1000, 600};

// Both sides shrink by twice the adjust value: 0.1 of 1000 x 600 leaves 800 x 480. Past 0.5 the
// results turn negative, -200 x -120 at 0.6, and are not clamped to zero.
TEST(AdjSunMoonTest, InsetAndOffsetTables) {
  const struct {
    float a0;
    int32_t w, h;
  } sun[] = {{0.1f, 800, 480}, {0.25f, 500, 300}, {0.6f, -200, -120}, {0.5f, 0, 0}};
  for (const auto& c : sun) {
    int32_t w = kUnset, h = kUnset;
    ASSERT_TRUE(GetAdjSun(kBox, 1, &c.a0, 0, 0, &w, &h));
    EXPECT_EQ(w, c.w) << c.a0;
    EXPECT_EQ(h, c.h) << c.a0;
  }
  // Halves round away from zero: 5 * 0.1 is 0.5 and gives 1, while -5 * 0.1 gives -1.
  const struct {
    int32_t width;
    float a0;
    int32_t offset;
  } moon[] = {{1000, 0.3f, 300}, {5, 0.1f, 1}, {15, 0.1f, 2}, {-5, 0.1f, -1}};
  for (const auto& c : moon) {
    int32_t offset = kUnset;
    ASSERT_TRUE(GetAdjMoon(tagPDRect{100, 0, 100 + c.width, 50}, 1, &c.a0, 1, 1, &offset));
    EXPECT_EQ(offset, c.offset) << c.width;
  }
}

using OvalFn = bool (*)(tagPDRect, uint8_t, const float*, uint8_t, uint8_t, int32_t*, int32_t*,
                        const tagSIZE*);

// The oval is twice the adjust value times the smaller side. With a size, that is worked out in
// the size's units and then stretched per axis: 2000 x 1000 gives 200, which becomes 200 * 1000 /
// 2000 = 100 wide and 200 * 600 / 1000 = 120 high.
TEST(AdjCornerOvalTest, SmallerSideOrReferenceSizeStretchedToTheRectangle) {
  const OvalFn fns[] = {GetAdjDoubleBracket, GetAdjDoubleBrace, GetAdjPlaque};
  const struct {
    const char* name;
    tagPDRect rect;
    bool hasSize;
    tagSIZE size;
    int32_t w, h;
  } cases[] = {
      {"no size: smaller side 600", kBox, false, {}, 120, 120},
      {"size 2000 x 1000", kBox, true, {2000, 1000}, 100, 120},
      {"size 21600 square", kBox, true, {21600, 21600}, 200, 120},
      {"square rectangle", {0, 0, 500, 500}, false, {}, 100, 100},
      {"size with a zero side is no size", kBox, true, {0, 1000}, 120, 120},
      {"size with a negative side is no size", kBox, true, {2000, -5}, 120, 120},
  };
  const float a0 = 0.1f;
  for (OvalFn fn : fns) {
    for (const auto& c : cases) {
      for (uint8_t flip : {0, 1}) {
        int32_t w = kUnset, h = kUnset;
        ASSERT_TRUE(fn(c.rect, 1, &a0, flip, flip, &w, &h, c.hasSize ? &c.size : nullptr)) << c.name;
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
      }
    }
  }
}

// The oval height follows the rectangle's height, 2 * 0.1 * 600 = 120; the smaller side, 100,
// would give only 20. The tip is 0.5 * 600 = 300.
TEST(AdjSingleBracketBraceTest, OvalsAndTipForAnyShapeType) {
  const tagPDRect tall{0, 0, 100, 600};
  const float adjust[] = {0.1f, 0.5f};
  for (int type : {0, 85, 86, 87, 88, 255}) {
    int32_t w = kUnset, h = kUnset, tip = kUnset;
    ASSERT_TRUE(GetAdjSingleBracket(uint8_t(type), tall, 1, adjust, 1, 0, &w, &h));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 120);
    ASSERT_TRUE(GetAdjSingleBrace(uint8_t(type), tall, 2, adjust, 0, 1, &w, &h, &tip));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 120);
    EXPECT_EQ(tip, 300);
  }
  // Doubling is held to the 32-bit range.
  int32_t w = kUnset, h = kUnset;
  // This width is 2^32 - 1, which would wrap to -1 in 32 bits, so it has to be formed in a wider
  // type before it is doubled.
  const tagPDRect widest{INT32_MIN, 0, INT32_MAX, 10};
  ASSERT_TRUE(GetAdjSingleBracket(0, widest, 1, adjust, 0, 0, &w, &h));
  EXPECT_EQ(w, std::numeric_limits<int32_t>::max());
}

TEST(AdjCurveLengthRefusalTest, MissingAdjustValuesWriteNothing) {
  int32_t a = kUnset, b = kUnset, c = kUnset;
  const float one[] = {0.1f};
  EXPECT_FALSE(GetAdjSun(kBox, 0, one, 0, 0, &a, &b));
  EXPECT_FALSE(GetAdjMoon(kBox, 1, nullptr, 0, 0, &a));
  EXPECT_FALSE(GetAdjDoubleBracket(kBox, 0, one, 0, 0, &a, &b, nullptr));
  EXPECT_FALSE(GetAdjDoubleBrace(kBox, 0, nullptr, 0, 0, &a, &b, nullptr));
  EXPECT_FALSE(GetAdjPlaque(kBox, 0, one, 0, 0, &a, &b, nullptr));
  EXPECT_FALSE(GetAdjSingleBracket(0, kBox, 0, one, 0, 0, &a, &b));
  // The brace needs two values, so a count of 1 is already too few.
  EXPECT_FALSE(GetAdjSingleBrace(0, kBox, 1, one, 0, 0, &a, &b, &c));
  EXPECT_EQ(a, kUnset);
  EXPECT_EQ(b, kUnset);
  EXPECT_EQ(c, kUnset);
  // The bent arrow reads and writes nothing, whatever it is given.
  GetAdjBentArrow(kBox, 0, nullptr, 1, 1);
}

TEST(AdjCurveLengthExtremesTest, NonFiniteValuesGiveHeldIntegers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  int32_t w = kUnset, h = kUnset;
  ASSERT_TRUE(GetAdjSun(kBox, 1, &inf, 0, 0, &w, &h));
  EXPECT_EQ(w, std::numeric_limits<int32_t>::min());
  ASSERT_TRUE(GetAdjSun(kBox, 1, &nan, 0, 0, &w, &h));
  EXPECT_EQ(w, 0);
  const tagSIZE tiny{1, 1};
  ASSERT_TRUE(GetAdjPlaque(kBox, 1, &inf, 0, 0, &w, &h, &tiny));
  EXPECT_EQ(w, std::numeric_limits<int32_t>::max());
}

}  // namespace

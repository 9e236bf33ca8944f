#include "platform/gfx/raster/area_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::gfx::raster::AreaScaledCopy;
using platform::gfx::raster::Bitmap32;
using platform::gfx::raster::IntRect;

// One row of grey levels.
Bitmap32 Row(const std::vector<uint32_t>& levels) {
  Bitmap32 b(int(levels.size()), 1);
  for (size_t i = 0; i < levels.size(); ++i) b.Set(int(i), 0, levels[i] * 0x010101u);
  return b;
}

struct Case {
  const char* name;
  std::vector<uint32_t> source;
  int width;                      // of the copy
  std::vector<uint32_t> expected;  // the average of what each pixel covers
};

// Worked by hand: 3 -> 2 covers [0, 1.5) and [1.5, 3); 2 -> 3 covers
// [0, 2/3), [2/3, 4/3), [4/3, 2); 4 -> 1 is the mean.
TEST(AreaScaledCopy, EachPixelIsTheMeanOfWhatItCovers) {
  const Case cases[] = {
      {"three to two", {0, 90, 180}, 2, {30, 150}},
      {"two to three", {0, 240}, 3, {0, 120, 240}},
      {"four to one", {10, 20, 30, 100}, 1, {40}},
      {"a lone line", {255, 255, 0, 255, 255, 255}, 4, {255, 85, 255, 255}},  // (255 / 2 + 0) / 1.5
      {"same size", {7, 8, 9}, 3, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap32 source = Row(c.source);
    Bitmap32 dest(c.width, 1);
    AreaScaledCopy(dest, {0, 0, c.width, 1}, source, source.bounds());
    for (int x = 0; x < c.width; ++x) {
      const uint32_t p = dest.At(x, 0);
      EXPECT_EQ(p >> 24, 0xFFu) << x;
      EXPECT_NEAR(double(p >> 16 & 0xFF), double(c.expected[size_t(x)]), 1.0) << x;
      EXPECT_EQ(p & 0xFF, p >> 16 & 0xFF) << x;  // grey stays grey
    }
  }
}

// Red, green and blue stay in their places; rows average like columns.
TEST(AreaScaledCopy, ChannelsAndRowsKeepApart) {
  Bitmap32 source(1, 2);
  source.Set(0, 0, 0xFF2000);
  source.Set(0, 1, 0x4060C0);
  Bitmap32 dest(1, 1);
  AreaScaledCopy(dest, {0, 0, 1, 1}, source, source.bounds());
  EXPECT_EQ(dest.At(0, 0), 0xFFA04060u);  // (255 + 64) / 2, (32 + 96) / 2, (0 + 192) / 2
}

// Only the destination's pixels are written; the source rectangle is cut
// to the source, and a part of it is read alone.
TEST(AreaScaledCopy, StaysInsideBothImages) {
  const Bitmap32 source = Row({50, 100, 150, 200});
  Bitmap32 dest(3, 1);
  for (int x = 0; x < 3; ++x) dest.Set(x, 0, 0x111111);
  AreaScaledCopy(dest, {1, 0, 4, 1}, source, {0, 0, 4, 1});
  EXPECT_EQ(dest.At(0, 0), 0xFF111111u);
  EXPECT_EQ(dest.At(1, 0), 0xFF323232u);  // 50
  EXPECT_EQ(dest.At(2, 0), 0xFF646464u);  // 100
  Bitmap32 part(1, 1);
  AreaScaledCopy(part, {0, 0, 1, 1}, source, {2, 0, 5, 1});  // 150 and 200 only
  EXPECT_EQ(part.At(0, 0), 0xFFAFAFAFu);  // 175
}

}  // namespace

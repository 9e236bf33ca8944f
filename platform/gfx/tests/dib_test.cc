// Bitmap rows in and out, against rows written by hand.
#include "platform/gfx/raster/dib.h"

#include <gtest/gtest.h>

#include "platform/base/testing/hex_bytes.h"

namespace platform::gfx::raster {
namespace {

using qvx_testing::Hex;

// The top byte is masked off, so these comparisons judge the colour and say nothing about the
// fourth byte.
uint32_t Rgb(const Bitmap32& b, int x, int y) { return b.At(x, y) & 0xFFFFFF; }

TEST(DibTest, RowsInAtEveryDepth) {
  const uint32_t palette[256] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  struct Case {
    int bits;
    const char* rows;  // 2 x 2, bottom row first
    uint32_t top_left, top_right, bottom_left;
  };
  // Rows are padded to four bytes. At 2 bits, e0 is 11 10, so the bottom row starts with index 3,
  // blue, while 10 is 00 01, black then red. At 16 bits, 1f00 is the little-endian word 0x001F,
  // the five blue bits.
  const Case cases[] = {
      {1, "80000000 40000000", 0x000000, 0xFF0000, 0xFF0000},
      {2, "e0000000 10000000", 0x000000, 0xFF0000, 0x0000FF},
      {4, "30000000 01000000", 0x000000, 0xFF0000, 0x0000FF},
      {8, "03000000 00010000", 0x000000, 0xFF0000, 0x0000FF},
      {16, "1f00 0000 0000 007c", 0x000000, 0xFF0000, 0x0000FF},
      {24, "ff0000 000000 0000  000000 0000ff 0000", 0x000000, 0xFF0000, 0x0000FF},
      {32, "ff000000 00000000  00000000 0000ff00", 0x000000, 0xFF0000, 0x0000FF},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> rows = Hex(c.rows);
    const auto b = DibToBitmap(rows, 2, 2, c.bits, palette);
    ASSERT_TRUE(b) << c.bits;
    EXPECT_EQ(Rgb(*b, 0, 0), c.top_left) << c.bits;
    EXPECT_EQ(Rgb(*b, 1, 0), c.top_right) << c.bits;
    EXPECT_EQ(Rgb(*b, 0, 1), c.bottom_left) << c.bits;
    // A negative height reads the same rows top first.
    const auto flipped = DibToBitmap(rows, 2, -2, c.bits, palette);
    ASSERT_TRUE(flipped);
    EXPECT_EQ(Rgb(*flipped, 0, 0), c.bottom_left) << c.bits;
  }
}

TEST(DibTest, RefusesShortRowsMissingPalettesAndUnknownDepths) {
  const std::vector<uint8_t> rows = Hex("00000000 00000000");
  const uint32_t two[2] = {0, 0xFFFFFF};
  // Two rows of one padded word need 8 bytes, so 7 are too few.
  EXPECT_FALSE(DibToBitmap(std::span(rows).first(7), 2, 2, 1, two));
  EXPECT_TRUE(DibToBitmap(rows, 2, 2, 1, two));
  // The pixels are all index 0, yet two entries are refused at 4 bits: the palette's size counts,
  // not the indexes in use.
  EXPECT_FALSE(DibToBitmap(rows, 2, 2, 4, two));
  EXPECT_FALSE(DibToBitmap(rows, 2, 2, 12, two));
  EXPECT_FALSE(DibToBitmap(rows, 0, 2, 1, two));
  EXPECT_FALSE(DibToBitmap(rows, 0x7FFFFFFF, 0x7FFFFFFF, 32, two));
}

TEST(DibTest, RowsOut) {
  Bitmap32 b(3, 2);
  b.Set(0, 0, 0x102030);
  b.Set(2, 1, 0xFF0000);
  // Three pixels take 9 bytes, padded to 12, with blue first and the bottom row first.
  EXPECT_EQ(BitmapToDib(b, 24), Hex("000000 000000 0000ff 000000  302010 000000 000000 000000"));
  // With the flag set the top row comes first.
  EXPECT_EQ(BitmapToDib(b, 32, true), Hex("30201000 00000000 00000000  00000000 00000000 0000ff00"));
  // 0x102030 drops to five bits a channel, 2, 4 and 6, which pack to 0x0886 and are stored as 86
  // 08.
  EXPECT_EQ(BitmapToDib(b, 16), Hex("0000 0000 007c 0000  8608 0000 0000 0000"));
  EXPECT_TRUE(BitmapToDib(b, 8).empty());
}

}  // namespace
}  // namespace platform::gfx::raster

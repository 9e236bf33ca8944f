/*
 * Checks the two conversions between a pixel map of four-byte pixels and packed RGB rows padded to
 * a multiple of four bytes. Each direction is run on small buffers whose bytes are written out by
 * hand, then on arguments it must refuse with -1. Buffers are filled with a marker byte
 * beforehand, so padding that was skipped, or a write made before a refusal, shows in the
 * comparison.
 */
#include "video/render/vlx_pixmap.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

// The map points into the vector without copying, so the vector must outlive it and must not be
// resized. Bounds run top, left, bottom, right, which is why height comes before width.
vlxqd::PixMap MapOver(Bytes& pixels, uint16_t rowBytes, int16_t height, int16_t width) {
  vlxqd::PixMap map;
  map.baseAddr = reinterpret_cast<char*>(pixels.data());
  map.rowBytes = rowBytes;
  map.bounds = {0, 0, height, width};
  return map;
}

// Two rows of two A, R, G, B pixels, rows 12 bytes apart (4 bytes past the
// pixels), into RGB rows of 8 bytes (6 for the pixels, 2 of padding).
TEST(PixMapToRgb, HandWrittenBytes) {
  Bytes pixels = {
      0xFF, 0x11, 0x12, 0x13,  0x80, 0x21, 0x22, 0x23,  0xEE, 0xEE, 0xEE, 0xEE,
      0x00, 0x31, 0x32, 0x33,  0x7F, 0x41, 0x42, 0x43,  0xEE, 0xEE, 0xEE, 0xEE,
  };
  // 0x800C is a row length of 12 with the top bit set; that bit does not count towards the length.
  vlxqd::PixMap map = MapOver(pixels, 0x800C, 2, 2);
  // The 0xAA filling proves that the two padding bytes of each row are written as 0 and not just
  // left alone.
  Bytes rgb(16, 0xAA);
  int length = 16;
  ASSERT_EQ(ConvertPixMaptoRGB(&map, rgb.data(), length), 0);
  const Bytes expected = {
      0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x00, 0x00,
      0x31, 0x32, 0x33, 0x41, 0x42, 0x43, 0x00, 0x00,
  };
  EXPECT_EQ(rgb, expected);
  EXPECT_EQ(length, 16);

  // Bounds the other way round give the same size.
  map.bounds = {2, 2, 0, 0};
  EXPECT_EQ(ConvertPixMaptoRGB(&map, rgb.data(), length), 0);
  EXPECT_EQ(rgb, expected);
}

TEST(PixMapToRgb, RefusesWhatDoesNotFitAndWritesNothing) {
  Bytes pixels(24, 0x55);
  Bytes rgb(16, 0xAA);
  // The output needs two rows of 8 bytes, so 15 is one too few. 0x8007 gives rows of 7 bytes,
  // while two pixels take 8.
  struct Case {
    const char* what;
    uint16_t rowBytes;
    int16_t height, width;
    int length;
    bool null_pixels;
  } cases[] = {
      {"one byte short", 0x800C, 2, 2, 15, false},
      {"no length", 0x800C, 2, 2, 0, false},
      {"negative length", 0x800C, 2, 2, -16, false},
      {"no pixels", 0x800C, 2, 2, 16, true},
      {"no width", 0x800C, 2, 0, 16, false},
      {"no height", 0x800C, 0, 2, 16, false},
      {"rows shorter than their pixels", 0x8007, 2, 2, 16, false},
  };
  for (const Case& c : cases) {
    vlxqd::PixMap map = MapOver(pixels, c.rowBytes, c.height, c.width);
    if (c.null_pixels) map.baseAddr = nullptr;
    int length = c.length;
    EXPECT_EQ(ConvertPixMaptoRGB(&map, rgb.data(), length), -1) << c.what;
    // The buffer is shared by all cases, so a stray write in one of them would be seen.
    EXPECT_EQ(rgb, Bytes(16, 0xAA)) << c.what;
    EXPECT_EQ(length, c.length);
  }
  int length = 16;
  EXPECT_EQ(ConvertPixMaptoRGB(nullptr, rgb.data(), length), -1);
  vlxqd::PixMap map = MapOver(pixels, 0x800C, 2, 2);
  EXPECT_EQ(ConvertPixMaptoRGB(&map, nullptr, length), -1);
}

// A 3 x 1 picture (9 bytes, padded to 12) into a map one row high with
// rows of 12 bytes: R, G, B, 0 pixels and the map made 'RGBA' 3 x 1.
TEST(RgbToPixMap, HandWrittenBytes) {
  Bytes rgb = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xEE, 0xEE, 0xEE};
  Bytes pixels(12, 0xAA);
  // The map starts out 1 x 1, yet three pixels fit: the room is its row length times its height,
  // 12 * 1 bytes, whatever its width says. The conversion then rewrites the bounds.
  vlxqd::PixMap map = MapOver(pixels, 12, 1, 1);
  ASSERT_EQ(ConvertRGBtoPixMap(rgb.data(), 12, 3, 1, &map), 0);
  const Bytes expected = {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x00, 0x70, 0x80, 0x90, 0x00};
  EXPECT_EQ(pixels, expected);
  // The row length is stored with the top bit set, although the map came in with a plain 12.
  EXPECT_EQ(map.rowBytes, 0x800C);
  EXPECT_EQ(map.pixelFormat, 0x52474241u);  // 'RGBA'
  EXPECT_EQ(map.bounds.top, 0);
  EXPECT_EQ(map.bounds.left, 0);
  EXPECT_EQ(map.bounds.bottom, 1);
  EXPECT_EQ(map.bounds.right, 3);

  // Two rows: input rows 12 bytes apart, map rows 12.
  Bytes two = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
  Bytes room(24, 0xAA);
  map = MapOver(room, 0x800C, 2, 3);
  ASSERT_EQ(ConvertRGBtoPixMap(two.data(), 24, 3, 2, &map), 0);
  const Bytes two_expected = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0,
                              11, 12, 13, 0, 14, 15, 16, 0, 17, 18, 19, 0};
  EXPECT_EQ(room, two_expected);
}

TEST(RgbToPixMap, RefusesWhatDoesNotFitAndLeavesTheMap) {
  Bytes rgb(24, 0x33);
  Bytes pixels(24, 0xAA);
  // A 3 x 2 picture needs 24 bytes on both sides. The last case is refused for its row length
  // alone: 4096 * 4 = 16384 is one more than 0x3FFF, while the claimed input length and the map's
  // total room would do. The real buffers hold 24 bytes, so the refusal has to come before any
  // pixel is touched.
  struct Case {
    const char* what;
    int length, width, height;
    uint16_t rowBytes;
    int16_t map_height;
  } cases[] = {
      {"input one byte short", 23, 3, 2, 12, 2},
      {"no length", 0, 3, 2, 12, 2},
      {"map too small", 24, 3, 2, 12, 1},
      {"map rows too short", 24, 3, 2, 11, 2},
      {"no width", 24, 0, 2, 12, 2},
      {"negative height", 24, 3, -2, 12, 2},
      {"wider than a row length can say", 1 << 30, 4096, 1, 0x3FFF, 2},
  };
  for (const Case& c : cases) {
    vlxqd::PixMap map = MapOver(pixels, c.rowBytes, c.map_height, 3);
    EXPECT_EQ(ConvertRGBtoPixMap(rgb.data(), c.length, c.width, c.height, &map), -1) << c.what;
    // A refused map keeps its row length and format too, so the caller can go on using it as it
    // was.
    EXPECT_EQ(map.rowBytes, c.rowBytes) << c.what;
    EXPECT_EQ(map.pixelFormat, 0u) << c.what;
    EXPECT_EQ(pixels, Bytes(24, 0xAA)) << c.what;
  }
  vlxqd::PixMap map = MapOver(pixels, 12, 2, 3);
  EXPECT_EQ(ConvertRGBtoPixMap(nullptr, 24, 3, 2, &map), -1);
  EXPECT_EQ(ConvertRGBtoPixMap(rgb.data(), 24, 3, 2, nullptr), -1);
  map.baseAddr = nullptr;
  EXPECT_EQ(ConvertRGBtoPixMap(rgb.data(), 24, 3, 2, &map), -1);
}

}  // namespace

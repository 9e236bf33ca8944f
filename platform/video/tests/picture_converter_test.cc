/*
 * Feeds small hand-made pictures to the converter and checks the resulting bytes: RGB rows with
 * padding, YUY2 colours within a tolerance, and refused input, after which the earlier picture
 * must be unchanged.
 */
#include "platform/video/picture_converter.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/testing/hex_bytes.h"

namespace platform::video {
namespace {

using qvx_testing::Hex;

TEST(PictureConverter, Rgb24RowsArePaddedToFourAndComeOutAsNativeWords) {
  // 3 x 2: nine bytes of pixels per row, three of padding.
  const std::vector<uint8_t> rgb = Hex(
      "ff 00 00 | 00 ff 00 | 00 00 ff | aa aa aa"
      "10 20 30 | 40 50 60 | 70 80 90 | bb bb bb");
  PictureConverter c;
  ASSERT_TRUE(c.Convert(PictureFormat::kRgb24, rgb, 3, 2));
  EXPECT_EQ(c.width(), 3);
  EXPECT_EQ(c.height(), 2);
  const std::vector<uint8_t> got(c.pixels().begin(), c.pixels().end());
  // Memory order is blue, green, red, alpha, so 10 20 30 comes out as 30 20 10 ff. Comparing the
  // whole of pixels() also requires a stride of exactly 3 * 4 = 12 and that no aa or bb padding
  // leaks in.
  EXPECT_EQ(got, Hex("00 00 ff ff | 00 ff 00 ff | ff 00 00 ff"
                     "30 20 10 ff | 60 50 40 ff | 90 80 70 ff"));
}

TEST(PictureConverter, Yuy2ColoursComeWithinTwoOfStudioRangeBt601) {
  // One row per case, Y0 U Y1 V with both lumas equal; expected colours
  // worked out from R = 1.164(Y-16) + 1.596(V-128),
  // G = 1.164(Y-16) - 0.813(V-128) - 0.391(U-128), B = 1.164(Y-16) + 2.018(U-128).
  struct Case {
    uint8_t y, u, v;
    int r, g, b;
  };
  const Case cases[] = {
      {235, 128, 128, 255, 255, 255}, {16, 128, 128, 0, 0, 0},     {81, 90, 240, 254, 0, 0},
      {145, 54, 34, 0, 255, 1},       {41, 240, 110, 0, 0, 255},  {126, 128, 128, 128, 128, 128},
      {100, 160, 100, 53, 108, 162},
  };
  std::vector<uint8_t> yuy2;
  // A width of two makes a row exactly four bytes, so the cases follow one another without
  // padding. For {81, 90, 240}, red is 1.164 * 65 + 1.596 * 112 = 254.4, while green and blue come
  // out just below 0 and clamp to it.
  for (const Case& k : cases) yuy2.insert(yuy2.end(), {k.y, k.u, k.y, k.v});
  PictureConverter c;
  const int rows = int(std::size(cases));
  ASSERT_TRUE(c.Convert(PictureFormat::kYuy2, yuy2, 2, rows));
  for (int row = 0; row < rows; ++row) {
    const Case& k = cases[row];
    for (int x = 0; x < 2; ++x) {
      const uint8_t* p = c.pixels().data() + row * c.stride() + x * 4;
      SCOPED_TRACE(testing::Message() << "row " << row << " x " << x);
      EXPECT_LE(std::abs(p[2] - k.r), 2);
      EXPECT_LE(std::abs(p[1] - k.g), 2);
      EXPECT_LE(std::abs(p[0] - k.b), 2);
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST(PictureConverter, BadSidesAndShortDataAreRefusedAndThePictureStays) {
  PictureConverter c;
  const std::vector<uint8_t> two = Hex("01 02 03 | 04 05 06 | z2");
  ASSERT_TRUE(c.Convert(PictureFormat::kRgb24, two, 2, 1));
  const std::vector<uint8_t> before(c.pixels().begin(), c.pixels().end());
  struct Case {
    PictureFormat format;
    int width, height;
    size_t length;
  };
  // Long enough for both 8193 cases: the RGB row needs 24580 bytes and the YUY2 column 32772, and
  // this has 65544. They are therefore refused for the side, not for the length.
  const std::vector<uint8_t> big(8193 * 4 * 2, 0);
  const Case cases[] = {
      {PictureFormat::kRgb24, 0, 1, 8},       {PictureFormat::kRgb24, 1, 0, 8},
      {PictureFormat::kRgb24, -2, 1, 8},      {PictureFormat::kYuy2, 2, -1, 8},
      {PictureFormat::kRgb24, 8193, 1, big.size()},
      {PictureFormat::kYuy2, 1, 8193, big.size()},
      {PictureFormat::kRgb24, 3, 2, 23},      // 12 bytes a row
      {PictureFormat::kYuy2, 3, 2, 15},       // odd widths round up to 8 a row
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << ", " << k.length);
    // The span is cut to the case's length; the last two cases are one byte short of the 24 and 16
    // needed.
    EXPECT_FALSE(c.Convert(k.format, std::span(big.data(), k.length), k.width, k.height));
    EXPECT_EQ(c.width(), 2);
    EXPECT_EQ(std::vector<uint8_t>(c.pixels().begin(), c.pixels().end()), before);
  }
  EXPECT_EQ(PictureConverter::NeededLength(PictureFormat::kRgb24, 3, 2), 24u);
  EXPECT_EQ(PictureConverter::NeededLength(PictureFormat::kYuy2, 3, 2), 16u);
  // Exactly the needed 16 bytes are enough, and the earlier refusals do not stop a later
  // conversion.
  EXPECT_TRUE(c.Convert(PictureFormat::kYuy2, std::span(big.data(), 16), 3, 2));
}

}  // namespace
}  // namespace platform::video

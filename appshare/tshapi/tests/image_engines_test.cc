// The image engines: JPEG and zip coding of bitmaps, the zip acceptability
// test and the depth translations, with bitmap rows written by hand.
#include "appshare/tshapi/ts_image_engines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using qvx_testing::Hex;

class ImageEnginesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitJpegEngine();
    InitZipEngine();
  }
  void TearDown() override { FreeJpegEngine(); }
};

std::vector<uint8_t> Take(void* block, size_t n) {
  std::vector<uint8_t> v(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + n);
  TShFreeMem(block);
  return v;
}

// 2 x 2 at 24 bits, rows of 8 bytes, bottom row first: four greys (the
// coder halves colour detail, not brightness).
const std::vector<uint8_t> kDib24 = Hex("141414 5a5a5a 0000  a0a0a0 e6e6e6 0000");

std::vector<uint8_t> Jpeg() {
  uint32_t size = 0;
  void* j = JpegCompressBitmap(kDib24.data(), 2, 2, 24, nullptr, 95, &size);
  EXPECT_NE(j, nullptr);
  return j ? Take(j, size) : std::vector<uint8_t>{};
}

TEST_F(ImageEnginesTest, JpegRoundTripComesBackClose) {
  const std::vector<uint8_t> jpeg = Jpeg();
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  void* back = JpegDecompressBitmap(jpeg.data(), uint32_t(jpeg.size()), 24, 2, 2);
  ASSERT_NE(back, nullptr);
  const std::vector<uint8_t> dib = Take(back, 16);
  const int pixel_offsets[4] = {0, 3, 8, 11};
  for (int p : pixel_offsets) {
    for (int c = 0; c < 3; ++c) {
      const int want = kDib24[p + c], got = dib[p + c];
      EXPECT_LE(std::abs(want - got), 12) << "pixel at " << p << " byte " << c;
    }
  }
}

TEST_F(ImageEnginesTest, JpegTargetDepths) {
  const std::vector<uint8_t> jpeg = Jpeg();
  void* b32 = JpegDecompressBitmap(jpeg.data(), uint32_t(jpeg.size()), 32, 2, 2);
  ASSERT_NE(b32, nullptr);
  const std::vector<uint8_t> d32 = Take(b32, 16);
  for (int i = 3; i < 16; i += 4) EXPECT_EQ(d32[i], 0) << i;
  void* b16 = JpegDecompressBitmap(jpeg.data(), uint32_t(jpeg.size()), 16, 2, 2);
  ASSERT_NE(b16, nullptr);
  const std::vector<uint8_t> d16 = Take(b16, 8);  // rows of 4 bytes
  for (int i = 1; i < 8; i += 2) EXPECT_EQ(d16[i] & 0x80, 0) << i;
  // The top-right pixel (white) is the last word.
  // The top-right pixel (230 grey) is the last word: 28 in each field.
  const int top_right = d16[6] | (d16[7] << 8);
  EXPECT_NEAR(top_right & 31, 28, 2);
  EXPECT_NEAR((top_right >> 10) & 31, 28, 2);

  EXPECT_EQ(JpegDecompressBitmap(jpeg.data(), uint32_t(jpeg.size()), 8, 2, 2), nullptr);
  EXPECT_EQ(JpegDecompressBitmap(jpeg.data(), uint32_t(jpeg.size()), 24, 3, 2), nullptr);
  EXPECT_EQ(JpegDecompressBitmap(jpeg.data(), uint32_t(jpeg.size()), 24, 2, 1), nullptr);
}

TEST_F(ImageEnginesTest, CutOrDamagedStreamsGiveNull) {
  const std::vector<uint8_t> jpeg = Jpeg();
  // Cut right after the start-of-scan header.
  size_t sos = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) sos = i;
  ASSERT_GT(sos, 0u);
  const size_t header_end = sos + 2 + ((jpeg[sos + 2] << 8) | jpeg[sos + 3]);
  EXPECT_EQ(JpegDecompressBitmap(jpeg.data(), uint32_t(header_end), 24, 2, 2), nullptr);
  EXPECT_EQ(JpegDecompressBitmap(jpeg.data(), uint32_t(sos / 2), 24, 2, 2), nullptr);
  size_t sof = 0;
  for (size_t i = 0; i + 1 < jpeg.size() && !sof; ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) sof = i;
  ASSERT_GT(sof, 0u);
  std::vector<uint8_t> damaged = jpeg;
  damaged[sof + 9] = 0;  // no components
  EXPECT_EQ(JpegDecompressBitmap(damaged.data(), uint32_t(damaged.size()), 24, 2, 2), nullptr);
  const std::vector<uint8_t> junk = Hex("ffd8ffc0 0000 0000");
  EXPECT_EQ(JpegDecompressBitmap(junk.data(), uint32_t(junk.size()), 24, 2, 2), nullptr);
}

TEST_F(ImageEnginesTest, JpegNeedsItsEngineAndAKnownDepth) {
  FreeJpegEngine();
  uint32_t size = 0;
  EXPECT_EQ(JpegCompressBitmap(kDib24.data(), 2, 2, 24, nullptr, 50, &size), nullptr);
  InitJpegEngine();
  EXPECT_EQ(JpegCompressBitmap(kDib24.data(), 2, 2, 12, nullptr, 50, &size), nullptr);
  EXPECT_EQ(JpegCompressBitmap(kDib24.data(), 2, 2, 8, nullptr, 50, &size), nullptr);
  // 8 bits through a palette: a 16 x 16 picture of palette entry 1, one
  // colour so that halved colour detail loses nothing.
  const std::vector<uint8_t> indexed(16 * 16, 1);
  TSColorRGB palette[256] = {};
  palette[1].red = 200, palette[1].green = 60, palette[1].blue = 20;
  void* j = JpegCompressBitmap(indexed.data(), 16, 16, 8, palette, 90, &size);
  ASSERT_NE(j, nullptr);
  const std::vector<uint8_t> jpeg = Take(j, size);
  void* b32 = JpegDecompressBitmap(jpeg.data(), size, 32, 16, 16);
  ASSERT_NE(b32, nullptr);
  const std::vector<uint8_t> d32 = Take(b32, 16 * 16 * 4);
  void* b24 = JpegDecompressBitmap(jpeg.data(), size, 24, 16, 16);
  ASSERT_NE(b24, nullptr);
  const std::vector<uint8_t> d24 = Take(b24, 16 * 48);
  for (int i : {0, 100, 255}) {
    EXPECT_NEAR(d32[i * 4], 20, 8);  // blue, green, red, 0
    EXPECT_NEAR(d32[i * 4 + 1], 60, 8);
    EXPECT_NEAR(d32[i * 4 + 2], 200, 8);
    EXPECT_NEAR(d24[i * 3], 20, 8);
    EXPECT_NEAR(d24[i * 3 + 2], 200, 8);
  }
}

// One member of the engine's gzip frame (a 6-byte header, raw deflate, CRC
// and length) with a stored block holding "abc", written from the layout.
const std::vector<uint8_t> kGzipAbc =
    Hex("1f8b 08 00 00 07"
        "01 0300 fcff 616263"
        "c2412435 03000000");

TEST_F(ImageEnginesTest, ZipDecompressNeedsExactlyTheExpectedSize) {
  void* out = ZipDecompress(kGzipAbc.data(), uint32_t(kGzipAbc.size()), 3);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Take(out, 3), Hex("616263"));
  EXPECT_EQ(ZipDecompress(kGzipAbc.data(), uint32_t(kGzipAbc.size()), 4), nullptr);
  EXPECT_EQ(ZipDecompress(kGzipAbc.data(), uint32_t(kGzipAbc.size()), 2), nullptr);
  std::vector<uint8_t> damaged = kGzipAbc;
  damaged[11] ^= 1;  // crc no longer matches
  EXPECT_EQ(ZipDecompress(damaged.data(), uint32_t(damaged.size()), 3), nullptr);
}

TEST_F(ImageEnginesTest, ZipCompressRefusesWhatDoesNotShrink) {
  std::mt19937 random(7);
  std::vector<uint8_t> noise(4096);
  for (uint8_t& b : noise) b = uint8_t(random());
  uint32_t size = 0;
  EXPECT_EQ(ZipCompress(noise.data(), uint32_t(noise.size()), &size), nullptr);
  const std::vector<uint8_t> flat(4096, 0x42);
  void* z = ZipCompress(flat.data(), uint32_t(flat.size()), &size);
  ASSERT_NE(z, nullptr);
  EXPECT_LT(size, 100u);
  const std::vector<uint8_t> member = Take(z, size);
  void* back = ZipDecompress(member.data(), size, 4096);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Take(back, 4096), flat);
  EXPECT_EQ(ZipCompress(nullptr, 4, &size), nullptr);
  EXPECT_EQ(ZipCompress(flat.data(), 0, &size), nullptr);
}

// A 24-bit DIB whose first `distinct` pixels have colours of their own and
// whose rest is noise (noisy) or one colour.
std::vector<uint8_t> Dib24(int width, int height, int distinct, bool noisy) {
  const size_t stride = TSDibStride(width, 24);
  std::vector<uint8_t> dib(stride * height, 0);
  std::mt19937 random(3);
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, ++n) {
      uint8_t* p = &dib[y * stride + x * 3];
      if (n < distinct) {
        p[0] = uint8_t(n), p[1] = uint8_t(n >> 8), p[2] = 0x80;
      } else if (noisy) {
        p[0] = uint8_t(random()), p[1] = uint8_t(random()), p[2] = uint8_t(random());
      } else {
        p[2] = 0x80;  // colour 0
      }
    }
  return dib;
}

TEST_F(ImageEnginesTest, ZipAcceptability) {
  const std::vector<uint8_t> eight(64, 1);
  EXPECT_EQ(TestZipIsAcceptable(eight.data(), 8, 8, 8), 1u);
  // 256 colours fit the list (the rest of the picture repeats colour 0).
  std::vector<uint8_t> d = Dib24(64, 40, 256, false);
  EXPECT_EQ(TestZipIsAcceptable(d.data(), 64, 40, 24), 1u);
  d = Dib24(257, 4, 257, false);
  EXPECT_EQ(TestZipIsAcceptable(d.data(), 257, 4, 24), 1u);
  d = Dib24(64, 40, 64 * 40, true);
  EXPECT_EQ(TestZipIsAcceptable(d.data(), 64, 40, 24), 0u);
  // 257 colours in the first rows, then one colour: the middle band
  // compresses far beyond 11 and the result is its ratio.
  d = Dib24(300, 40, 257, false);
  const uint32_t stride = TSDibStride(300, 24);
  uint32_t size = 0;
  void* z = ZipCompress(d.data() + 4 * stride, 32 * stride, &size);
  ASSERT_NE(z, nullptr);
  TShFreeMem(z);
  EXPECT_EQ(TestZipIsAcceptable(d.data(), 300, 40, 24), 32 * stride / size);
  EXPECT_GE(32 * stride / size, 11u);
}

TEST_F(ImageEnginesTest, DepthTranslationsFlipRows) {
  // 16 bits, 2 x 2, rows of 4 bytes: bottom 7c00 (red) 4210; top 001f 03e0.
  const std::vector<uint8_t> x555 = Hex("007c 1042  1f00 e003");
  uint32_t size = 0;
  void* t32 = TranslateTo32BitColorImage(x555.data(), 2, 2, 16, nullptr, &size);
  ASSERT_NE(t32, nullptr);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(Take(t32, 16), Hex("ff0000ff 00ff00ff  0000ffff 808080ff"));

  const std::vector<uint8_t> nibbles = Hex("01000000 10000000");  // 2 x 2 at 4 bits
  TSColorRGB palette[16] = {};
  palette[1].red = 0xFF, palette[1].blue = 0x08;
  void* p32 = TranslateTo32BitColorImage(nibbles.data(), 2, 2, 4, palette, &size);
  ASSERT_NE(p32, nullptr);
  EXPECT_EQ(Take(p32, 16), Hex("0800ffff 000000ff  000000ff 0800ffff"));
  void* p16 = TranslateTo16BitColorImage(nibbles.data(), 2, 2, 4, palette, &size);
  ASSERT_NE(p16, nullptr);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(Take(p16, 8), Hex("017c 0000  0000 017c"));
  EXPECT_EQ(TranslateTo16BitColorImage(kDib24.data(), 2, 2, 24, nullptr, &size), nullptr);

  const std::vector<uint8_t> bgrx = Hex("01020304 05060708  090a0b0c 0d0e0f10");
  void* t24 = Translate32BitColorTo24BitColorImage(bgrx.data(), 2, 2, &size);
  ASSERT_NE(t24, nullptr);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(Take(t24, 16), Hex("090a0b 0d0e0f 0000  010203 050607 0000"));
  const std::vector<uint8_t> words = Hex("007c 1f00");  // 1 x 2
  void* w24 = Translate16BitColorTo24BitColorImage(words.data(), 1, 2, &size);
  ASSERT_NE(w24, nullptr);
  EXPECT_EQ(Take(w24, 8), Hex("0000f8 00  f80000 00"));
}

TEST(CheckSumTest, SumsBytes) {
  EXPECT_EQ(CalcCheckSum(reinterpret_cast<const uint8_t*>("abc"), 3), 294u);
  const uint8_t high[2] = {0xFF, 0xFF};
  EXPECT_EQ(CalcCheckSum(high, 2), 510u);
  EXPECT_EQ(CalcCheckSum(nullptr, 3), 0u);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "documentshare/image/img_dib.h"
#include "documentshare/image/img_engine.h"
#include "documentshare/image/tests/img_test_util.h"

namespace {

using img_test::Bytes;
using img_test::Owned;

class JpegTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitJpegEngine(0), 1); }
  void TearDown() override { InitJpegEngine(0); }
};

// An 8 x 8 greyscale baseline JPEG written by hand: DC quantiser 64, one DC
// code "0" for category 3, one AC code "0" for end of block; the scan
// 0 111 0 (DC +7, so 448) padded with ones is 0x77: every pixel 184.
Bytes HandWrittenJpeg() {
  Bytes j = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x40};
  j.insert(j.end(), 63, 0x01);
  const uint8_t rest[] = {
      0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00,  // SOF0 8 x 8
      0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03,
      0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,
      0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x77, 0xFF, 0xD9};
  j.insert(j.end(), std::begin(rest), std::end(rest));
  return j;
}

Owned Decode(const Bytes& j, uint16_t bits) { return Owned(JpegDecompressBitmap(j.data(), uint32_t(j.size()), bits)); }

Bytes Encode(const Bytes& rows, int w, int h, uint16_t bits, int quality = 90, const uint8_t* palette = nullptr) {
  uint32_t size = 0;
  Owned j(JpegCompressBitmap(rows.data(), w, h, bits, palette, quality, &size));
  if (!j) return {};
  return Bytes(j.get(), j.get() + size);
}

TEST_F(JpegTest, HandWrittenStreamDecodesToItsPixels) {
  const Bytes j = HandWrittenJpeg();
  int32_t w = 0, h = 0;
  ASSERT_EQ(ReadHeaderInfoFromJpg(j.data(), uint32_t(j.size()), &w, &h), 1);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  Owned rows = Decode(j, 24);
  ASSERT_TRUE(rows);
  for (int i = 0; i < 8 * 24; ++i) ASSERT_EQ(rows.get()[i], 184) << i;
  Owned r32 = Decode(j, 32);
  ASSERT_TRUE(r32);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(Bytes(r32.get() + 4 * i, r32.get() + 4 * i + 4), (Bytes{184, 184, 184, 0}));
  Owned r16 = Decode(j, 16);
  ASSERT_TRUE(r16);
  const unsigned v = 184 / 8 * (1 + 32 + 1024);
  EXPECT_EQ(r16.get()[0], uint8_t(v));
  EXPECT_EQ(r16.get()[1], uint8_t(v >> 8));
  EXPECT_EQ(Decode(j, 8), nullptr);

  // Our writer's stream of those rows decodes to the same pixels.
  const Bytes again = Encode(Bytes(rows.get(), rows.get() + 8 * 24), 8, 8, 24, 95);
  ASSERT_FALSE(again.empty());
  Owned back = Decode(again, 24);
  ASSERT_TRUE(back);
  for (int i = 0; i < 8 * 24; ++i) ASSERT_NEAR(back.get()[i], 184, 1) << i;
}

// A 3-pixel-wide, 16-row bitmap: the top 8 rows (last in memory) red, the
// bottom 8 blue, at the given bit count.
Bytes RedOverBlue(uint16_t bits, Bytes* palette) {
  const uint64_t rb = DibRowBytes(3, bits);
  Bytes rows(rb * 16, 0);
  *palette = {0, 0, 255, 255, 0, 0};  // entry 0 blue, entry 1 red
  for (int y = 0; y < 16; ++y) {
    const bool red = y >= 8;
    uint8_t* r = rows.data() + rb * y;
    for (int x = 0; x < 3; ++x) {
      switch (bits) {
        case 32: std::memcpy(r + 4 * x, red ? "\x00\x00\xFF\x00" : "\xFF\x00\x00\x00", 4); break;
        case 24: std::memcpy(r + 3 * x, red ? "\x00\x00\xFF" : "\xFF\x00\x00", 3); break;
        case 16: r[2 * x] = red ? 0x00 : 0x1F, r[2 * x + 1] = red ? 0x7C : 0x00; break;
        case 8: r[x] = red; break;
        case 4: r[x / 2] |= uint8_t(red ? (x % 2 ? 0x01 : 0x10) : 0); break;
      }
    }
  }
  return rows;
}

TEST_F(JpegTest, RowsKeepTheirOrderAndColours) {
  for (uint16_t bits : {32, 24, 16, 8, 4}) {
    Bytes palette;
    const Bytes rows = RedOverBlue(bits, &palette);
    const Bytes j = Encode(rows, 3, 16, bits, 90, palette.data());
    ASSERT_FALSE(j.empty()) << bits;
    int32_t w = 0, h = 0;
    ASSERT_EQ(ReadHeaderInfoFromJpg(j.data(), uint32_t(j.size()), &w, &h), 1);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 16);
    Owned out = Decode(j, 24);
    ASSERT_TRUE(out) << bits;
    const uint8_t* bottom = out.get();                   // row 0: blue
    const uint8_t* top = out.get() + 12 * 15;            // row 15: red
    EXPECT_GT(bottom[0], 200) << bits;
    EXPECT_LT(bottom[2], 60) << bits;
    EXPECT_LT(top[0], 60) << bits;
    EXPECT_GT(top[2], 200) << bits;
  }
}

TEST_F(JpegTest, CutStreamsFailWithoutHanging) {
  Bytes noise(64 * 64 * 3);
  uint32_t s = 5;
  for (uint8_t& v : noise) v = uint8_t((s = s * 1103515245u + 12345u) >> 24);
  const Bytes j = Encode(noise, 64, 64, 24);
  ASSERT_GT(j.size(), 1000u);
  ASSERT_TRUE(Decode(j, 24));
  for (size_t cut : {size_t(2), size_t(40), size_t(200), j.size() / 2, j.size() - 100, j.size() - 2, j.size() - 1}) {
    EXPECT_EQ(Decode(Bytes(j.begin(), j.begin() + cut), 24), nullptr) << cut;
  }
  // The failures left nothing behind them.
  ASSERT_TRUE(Decode(j, 24));
  // Every row is in, then a comment cut short and no end marker: the
  // picture is whole.
  Bytes trailer = HandWrittenJpeg();
  trailer.resize(trailer.size() - 2);
  trailer.insert(trailer.end(), {0xFF, 0xFE, 0x00, 0x10, 'a', 'b'});
  Owned whole = Decode(trailer, 24);
  ASSERT_TRUE(whole);
  for (int i = 0; i < 8 * 24; ++i) ASSERT_EQ(whole.get()[i], 184) << i;
  // The header is read through to the scan's header: cut inside the frame
  // header (bytes 71 to 83), after it (84), inside the scan header (128 to
  // 137) and just after it (138).
  const Bytes hand = HandWrittenJpeg();
  for (uint32_t cut : {75u, 83u, 84u, 128u, 137u, 138u}) {
    int32_t w = 0, h = 0;
    EXPECT_EQ(ReadHeaderInfoFromJpg(hand.data(), cut, &w, &h), cut == 138 ? 1 : 0) << cut;
    EXPECT_EQ(w, cut == 138 ? 8 : 0) << cut;
  }
}

// A 4 x 16 CMYK stream from libjpeg's own writer, at quality 100: the top
// 8 rows pixel `top`, the bottom 8 `bottom`; with an Adobe marker the
// values are stored inverted, as Adobe's writers do.
Bytes CmykJpeg(const uint8_t top[4], const uint8_t bottom[4], bool adobe) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = 4;
  cinfo.image_height = 16;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  cinfo.write_Adobe_marker = adobe;
  jpeg_start_compress(&cinfo, TRUE);
  uint8_t row[16];
  while (cinfo.next_scanline < 16) {
    for (int x = 0; x < 4; ++x) std::memcpy(row + 4 * x, cinfo.next_scanline < 8 ? top : bottom, 4);
    JSAMPROW p = row;
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes j(out, out + size);
  std::free(out);
  return j;
}

TEST_F(JpegTest, CmykStreamsDecodeAsInkOverWhite) {
  // Cyan, magenta, yellow, black as ink amounts: none but magenta and
  // yellow gives red; no colour ink and half black a grey of 255 * 127 / 255.
  struct Case {
    bool adobe;
    uint8_t red[4], grey[4];
  };
  const Case cases[] = {
      {false, {0, 255, 255, 0}, {0, 0, 0, 128}},
      {true, {255, 0, 0, 255}, {255, 255, 255, 127}},  // stored inverted
  };
  for (const Case& c : cases) {
    const Bytes j = CmykJpeg(c.red, c.grey, c.adobe);
    ASSERT_FALSE(j.empty());
    Owned out = Decode(j, 24);
    ASSERT_TRUE(out) << c.adobe;
    const uint8_t* bottom = out.get();        // grey, in blue, green, red order
    const uint8_t* top = out.get() + 12 * 15;  // red
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(bottom[i], 127, 3) << c.adobe << " " << i;
    EXPECT_NEAR(top[0], 0, 3) << c.adobe;
    EXPECT_NEAR(top[1], 0, 3) << c.adobe;
    EXPECT_NEAR(top[2], 255, 3) << c.adobe;
  }
}

// libjpeg's own decoder on the same stream: red, green, blue rows from the
// top, as it writes them by default.
Bytes LibjpegRgbRows(const Bytes& j, int* w, int* h) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, j.data(), static_cast<unsigned long>(j.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *w = int(cinfo.output_width), *h = int(cinfo.output_height);
  Bytes rgb(size_t(*w) * 3 * size_t(*h));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + size_t(*w) * 3 * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rgb;
}

// A greyscale stream of w x h from libjpeg's writer.
Bytes GreyJpeg(int w, int h) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  Bytes row(static_cast<size_t>(w));
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < w; ++x) row[size_t(x)] = uint8_t(x * 7 + cinfo.next_scanline * 13);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes j(out, out + size);
  std::free(out);
  return j;
}

TEST_F(JpegTest, ThreeByteRowsAreTheDecodersPixelsBottomUpWithClearedPadding) {
  // Widths whose rows need 1, 3 and no bytes of padding; a colour stream
  // (subsampled) from our writer and a grey one from libjpeg's.
  for (int width : {37, 5, 16}) {
    Bytes noise(DibRowBytes(width, 24) * 19);
    uint32_t s = 3;
    for (uint8_t& v : noise) v = uint8_t((s = s * 1103515245u + 12345u) >> 24);
    for (const Bytes& j : {Encode(noise, width, 19, 24, 80), GreyJpeg(width, 19)}) {
      ASSERT_FALSE(j.empty()) << width;
      int w = 0, h = 0;
      const Bytes rgb = LibjpegRgbRows(j, &w, &h);
      ASSERT_EQ(w, width);
      ASSERT_EQ(h, 19);
      Owned out = Decode(j, 24);
      ASSERT_TRUE(out) << width;
      const size_t rowBytes = (size_t(width) * 3 + 3) / 4 * 4;
      for (int y = 0; y < h; ++y) {
        const uint8_t* mine = out.get() + rowBytes * size_t(h - 1 - y);
        const uint8_t* theirs = rgb.data() + size_t(w) * 3 * size_t(y);
        for (int x = 0; x < w; ++x) {
          ASSERT_EQ((Bytes{mine[3 * x], mine[3 * x + 1], mine[3 * x + 2]}),
                    (Bytes{theirs[3 * x + 2], theirs[3 * x + 1], theirs[3 * x]}))
              << width << " row " << y << " column " << x;
        }
        for (size_t b = size_t(w) * 3; b < rowBytes; ++b) ASSERT_EQ(mine[b], 0) << width << " row " << y;
      }
      // The block has room for 32-bit rows; past the rows it is clear.
      const size_t room = size_t(width) * 4 * size_t(h);
      for (size_t b = rowBytes * size_t(h); b < room; ++b) ASSERT_EQ(out.get()[b], 0) << width << " " << b;
    }
  }
}

TEST_F(JpegTest, StreamsPastTheFirstOutputBlockComeWhole) {
  // Noise at quality 100 needs more than one 64 KiB output block.
  Bytes noise(DibRowBytes(200, 24) * 200);
  uint32_t s = 11;
  for (uint8_t& v : noise) v = uint8_t((s = s * 1103515245u + 12345u) >> 24);
  const Bytes j = Encode(noise, 200, 200, 24, 100);
  ASSERT_GT(j.size(), 65536u);
  int32_t w = 0, h = 0;
  ASSERT_EQ(ReadHeaderInfoFromJpg(j.data(), uint32_t(j.size()), &w, &h), 1);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(Bytes(j.end() - 2, j.end()), (Bytes{0xFF, 0xD9}));
  ASSERT_TRUE(Decode(j, 32));
}

TEST_F(JpegTest, AFailedCallLeavesTheNextOneWhole) {
  Bytes bad = HandWrittenJpeg();
  ASSERT_EQ(bad[85], 0xC4);
  bad[88] = 0x04;  // a Huffman table number of 4: the coder gives up
  EXPECT_EQ(Decode(bad, 24), nullptr);
  Owned good = Decode(HandWrittenJpeg(), 24);
  ASSERT_TRUE(good);
  EXPECT_EQ(good.get()[0], 184);
}

TEST_F(JpegTest, EngineOffFails) {
  const Bytes hand = HandWrittenJpeg();
  Bytes rows(8 * 24, 50);
  FreeJpegEngine();
  uint32_t size = 9;
  EXPECT_EQ(JpegCompressBitmap(rows.data(), 8, 8, 24, nullptr, 75, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(Decode(hand, 24), nullptr);
  int32_t w = 0, h = 0;
  EXPECT_EQ(ReadHeaderInfoFromJpg(hand.data(), uint32_t(hand.size()), &w, &h), 0);
  EXPECT_EQ(InitJpegEngine(3), 1);
  EXPECT_TRUE(Decode(hand, 24));
}

TEST_F(JpegTest, InputRowConverterCoversThePaddedRow) {
  // 3 pixels of 24 bits: 12-byte rows give 4 triples, the 4th from padding.
  const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Bytes out(12 + 96, 0);
  EXPECT_EQ(ConvertWindowsDIBtoTrueColorJpegDIB(rows.data(), out.data(), 0, 3, 1, 24, nullptr), 4);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
  EXPECT_EQ(ConvertWindowsDIBtoTrueColorJpegDIB(rows.data(), out.data(), 0, 3, 1, 1, nullptr), -15);
}

}  // namespace

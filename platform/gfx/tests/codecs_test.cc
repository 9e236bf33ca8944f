// JPEG and GIF in memory: hand-written bytes read by our reader, our
// writers' output read back, and the header checks made before decoding.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/image.h"

namespace platform::gfx {
namespace {

using Pixel = Image::Pixel;
using Format = Image::Format;

// A 2 x 2 GIF written by hand: global palette red, blue; pixels red, blue
// on the top row, blue, red below. The LZW data (minimum code size 2) sends
// a clear code (4) before each pixel, so every code is 3 bits: 4 0 4 1 4 1
// 4 0, then end (5), packed from the low bit.
std::vector<uint8_t> HandWrittenGif(bool transparent_blue) {
  std::vector<uint8_t> gif = {
      'G', 'I', 'F', '8', '9', 'a',
      0x02, 0x00, 0x02, 0x00,  // logical screen 2 x 2
      0x80, 0x00, 0x00,        // global table of 2 colours, background 0, no aspect
      0xFF, 0x00, 0x00,        // 0: red
      0x00, 0x00, 0xFF,        // 1: blue
  };
  if (transparent_blue) {
    const uint8_t control[] = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00};
    gif.insert(gif.end(), std::begin(control), std::end(control));
  }
  const uint8_t image[] = {
      0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,  // at 0,0, 2 x 2, no table
      0x02,                                                        // minimum code size
      0x04, 0x04, 0xC3, 0x10, 0x05,                                // one 4-byte block
      0x00,                                                        // end of data
      0x3B,                                                        // trailer
  };
  gif.insert(gif.end(), std::begin(image), std::end(image));
  return gif;
}

// The start of a JPEG written by hand: SOI, a JFIF APP0 segment, then a
// baseline frame header giving height and width; no scan follows.
std::vector<uint8_t> JpegHeader(uint16_t width, uint16_t height) {
  return {0xFF, 0xD8,                                                  // SOI
          0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01,  // APP0, JFIF 1.1
          0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,                    // density, no thumbnail
          0xFF, 0xC0, 0x00, 0x0B, 0x08,                                // SOF0, 8-bit samples
          uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width),
          0x01, 0x01, 0x11, 0x00};                                     // 1 component
}

// A whole 8 x 8 greyscale baseline JPEG written by hand. The DC
// quantiser is 64; the DC table has one code, "0", for category 3; the AC
// table one code, "0", for end of block. The scan is DC "0" + "111" (+7,
// so DC = 7 x 64 = 448) and end of block "0", padded with ones: 0x77.
// Every pixel is 128 + 448 / 8 = 184.
std::vector<uint8_t> HandWrittenJpeg() {
  std::vector<uint8_t> j = {0xFF, 0xD8,                     // SOI
                            0xFF, 0xDB, 0x00, 0x43, 0x00};  // DQT, table 0, 8-bit
  j.push_back(0x40);                                       // DC quantiser
  j.insert(j.end(), 63, 0x01);                             // AC quantisers
  const uint8_t rest[] = {
      0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08,  // SOF0, 8-bit, 8 x 8
      0x01, 0x01, 0x11, 0x00,                                // component 1, 1x1, table 0
      0xFF, 0xC4, 0x00, 0x14, 0x00,                          // DHT, DC table 0
      0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // one code of length 1
      0x03,                                                  // category 3
      0xFF, 0xC4, 0x00, 0x14, 0x10,                          // DHT, AC table 0
      0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0x00,                                                  // end of block
      0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00,  // SOS
      0x77,                                                  // the scan
      0xFF, 0xD9,                                            // EOI
  };
  j.insert(j.end(), std::begin(rest), std::end(rest));
  return j;
}

TEST(JpegTest, HandWrittenBytesDecodeAsOurWriterSees) {
  std::optional<Image> img = Image::FromJpegData(HandWrittenJpeg());
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width(), 8);
  ASSERT_EQ(img->height(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(img->PixelAt(x, y), (Pixel{184, 184, 184, 255}));
  // Our writer's JPEG of that image decodes to the same pixels.
  std::optional<std::vector<uint8_t>> ours = img->EncodeJpeg(95);
  ASSERT_TRUE(ours);
  std::optional<Image> back = Image::FromJpegData(*ours);
  ASSERT_TRUE(back);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const Pixel p = back->PixelAt(x, y);
      EXPECT_NEAR(p.r, 184, 1);
      EXPECT_NEAR(p.g, 184, 1);
      EXPECT_NEAR(p.b, 184, 1);
    }
}

TEST(GifTest, HandWrittenBytesDecode) {
  std::optional<Image> img = Image::FromGifData(HandWrittenGif(false));
  ASSERT_TRUE(img);
  // What our writer makes of it reads back the same.
  std::optional<std::vector<uint8_t>> ours = img->EncodeGif();
  ASSERT_TRUE(ours);
  std::optional<Image> again = Image::FromGifData(*ours);
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::equal(again->pixels().begin(), again->pixels().end(), img->pixels().begin()));
  ASSERT_EQ(img->width(), 2);
  ASSERT_EQ(img->height(), 2);
  const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  EXPECT_EQ(img->PixelAt(0, 0), red);
  EXPECT_EQ(img->PixelAt(1, 0), blue);
  EXPECT_EQ(img->PixelAt(0, 1), blue);
  EXPECT_EQ(img->PixelAt(1, 1), red);
  // The graphic control extension makes index 1 transparent.
  std::optional<Image> clear = Image::FromData(HandWrittenGif(true));
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->PixelAt(0, 0), red);
  EXPECT_EQ(clear->PixelAt(1, 0), (Pixel{}));
}

TEST(GifTest, OurWriterReadsBack) {
  // Few colours: an exact palette, transparency kept.
  Image small(3, 2);
  small.SetPixel(0, 0, {10, 20, 30, 255});
  small.SetPixel(1, 0, {200, 100, 50, 255});
  small.SetPixel(2, 1, {0, 0, 0, 0});
  small.SetPixel(0, 1, {64, 64, 64, 128});  // half-transparent grey: straight 128
  std::optional<std::vector<uint8_t>> bytes = small.EncodeGif();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(Image::Sniff(*bytes)->format, Format::kGif);
  std::optional<Image> back = Image::FromGifData(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->PixelAt(0, 0), (Pixel{10, 20, 30, 255}));
  EXPECT_EQ(back->PixelAt(1, 0), (Pixel{200, 100, 50, 255}));
  EXPECT_EQ(back->PixelAt(2, 1), (Pixel{}));
  EXPECT_EQ(back->PixelAt(0, 1), (Pixel{128, 128, 128, 255}));
  // Many colours: the colour cube, within a step of it.
  Image many(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) many.SetPixel(x, y, {uint8_t(x * 8), uint8_t(y * 8), 77, 255});
  back = Image::FromGifData(*many.EncodeGif());
  ASSERT_TRUE(back);
  for (int y = 0; y < 32; y += 5)
    for (int x = 0; x < 32; x += 5) {
      const Pixel p = back->PixelAt(x, y);
      EXPECT_NEAR(p.r, x * 8, 26);
      EXPECT_NEAR(p.g, y * 8, 22);
      EXPECT_NEAR(p.b, 77, 26);
    }
}

TEST(JpegTest, OurWriterReadsBack) {
  // Four 8 x 8 blocks of colour (one block each, so little ringing).
  Image img(16, 16);
  const Pixel colors[4] = {{250, 10, 10, 255}, {10, 250, 10, 255}, {10, 10, 250, 255},
                           {128, 128, 128, 255}};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) img.SetPixel(x, y, colors[(y / 8) * 2 + x / 8]);
  std::optional<std::vector<uint8_t>> bytes = img.EncodeJpeg(95);
  ASSERT_TRUE(bytes);
  const std::optional<Image::Info> info = Image::Sniff(*bytes);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, Format::kJpeg);
  EXPECT_EQ(info->width, 16);
  std::optional<Image> back = Image::FromData(*bytes);
  ASSERT_TRUE(back);
  for (int i = 0; i < 4; ++i) {
    const Pixel p = back->PixelAt((i % 2) * 8 + 4, (i / 2) * 8 + 4);
    EXPECT_NEAR(p.r, colors[i].r, 12) << i;
    EXPECT_NEAR(p.g, colors[i].g, 12) << i;
    EXPECT_NEAR(p.b, colors[i].b, 12) << i;
    EXPECT_EQ(p.a, 255);
  }
  EXPECT_FALSE(Image().EncodeJpeg());
}

TEST(ImageCodecTest, HeadersAreCheckedBeforeDecoding) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::optional<Format> format;  // nullopt: refused
    int width = 0, height = 0;
  } cases[] = {
      {"gif", HandWrittenGif(false), Format::kGif, 2, 2},
      {"jpeg header", JpegHeader(640, 480), Format::kJpeg, 640, 480},
      {"jpeg of the largest size", JpegHeader(8192, 8192), Format::kJpeg, 8192, 8192},
      {"jpeg too many pixels", JpegHeader(20000, 20000), std::nullopt},
      {"jpeg too wide", JpegHeader(40000, 1), std::nullopt},
      {"jpeg of height 0", JpegHeader(10, 0), std::nullopt},
      {"jpeg segment past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 0x00}, std::nullopt},
      {"jpeg scan before frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, std::nullopt},
      {"gif of width 0", {'G', 'I', 'F', '8', '7', 'a', 0, 0, 5, 0, 0, 0, 0}, std::nullopt},
      {"gif too tall", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 0x90, 0x9C, 0, 0, 0}, std::nullopt},
      {"gif short", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, std::nullopt},
      {"nothing known", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, std::nullopt},
      {"empty", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Image::Info> info = Image::Sniff(c.bytes);
    ASSERT_EQ(info.has_value(), c.format.has_value()) << c.name;
    if (info) {
      EXPECT_EQ(info->format, *c.format) << c.name;
      EXPECT_EQ(info->width, c.width) << c.name;
      EXPECT_EQ(info->height, c.height) << c.name;
    } else {
      EXPECT_FALSE(Image::FromData(c.bytes)) << c.name;
      EXPECT_FALSE(Image::FromJpegData(c.bytes)) << c.name;
      EXPECT_FALSE(Image::FromGifData(c.bytes)) << c.name;
    }
  }
  // A header with no image data behind it fails cleanly.
  EXPECT_FALSE(Image::FromJpegData(JpegHeader(16, 16)));
  std::vector<uint8_t> gif = HandWrittenGif(false);
  gif.resize(gif.size() - 6);  // cut in the image data
  EXPECT_FALSE(Image::FromGifData(gif));
  // PNGs come through the same door.
  Image one(1, 1);
  one.SetPixel(0, 0, {1, 2, 3, 255});
  std::optional<std::vector<uint8_t>> png = one.EncodePng();
  ASSERT_TRUE(png);
  EXPECT_EQ(Image::Sniff(*png)->format, Format::kPng);
  EXPECT_EQ(Image::FromData(*png)->PixelAt(0, 0), (Pixel{1, 2, 3, 255}));
}

}  // namespace
}  // namespace platform::gfx

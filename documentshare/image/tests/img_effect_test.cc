/*
 * Applies the image effects to small synthetic images and reads single pixels back. A pixel has 4
 * bytes, with red, green and blue in bytes 1 to 3, while colour keys hold red in their low byte.
 * Calls return 1 for success, -3 for a bad argument and 0 for an unsupported bit count. Tone
 * effects change the image in place and take the colour key along, some blends allocate a new
 * record that the caller frees together with its data, and others write into a given target.
 */
#include "documentshare/image/img_effect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// An image of the given grey levels in bytes 1-3 (byte 0 = 0x55), one row
// per `width` values, rows padded by `pad` bytes.
struct Img {
  // The record's data pointer leads into this vector, so a copied Img would still point at the
  // buffer of the first one.
  Bytes bytes;
  tagPDImage rec{};
  Img(uint32_t w, uint32_t h, const std::vector<int>& v, uint32_t pad = 0) {
    rec.width = w, rec.height = h, rec.rowBytes = w * 4 + pad, rec.size = rec.rowBytes * h;
    // The fill value stays in the row padding, where a later check can tell whether an effect
    // wrote past the pixels.
    bytes.assign(rec.size, 0xEE);
    for (uint32_t i = 0; i < w * h; ++i) {
      uint8_t* p = bytes.data() + (i / w) * rec.rowBytes + (i % w) * 4;
      // The list of values repeats, so a single value fills the whole image.
      p[0] = 0x55, p[1] = p[2] = p[3] = uint8_t(v[i % v.size()]);
    }
    rec.data = bytes.data();
  }
  // Takes a pixel number counted across the rows and steps over the padding; c picks the byte, 1
  // being red.
  int at(uint32_t i, int c = 1) const { return bytes[(i / rec.width) * rec.rowBytes + (i % rec.width) * 4 + c]; }
};

// Pixel i has grey level i, so after an effect the pixel numbered i shows what the tone table
// makes of i.
std::vector<int> Ramp() {
  std::vector<int> v(256);
  for (int i = 0; i < 256; ++i) v[i] = i;
  return v;
}

TEST(EffectTest, ToneTables) {
  struct Case {
    const char* name;
    int (*apply)(tagPDImage*, uint32_t*);
    std::vector<std::pair<int, int>> map;  // value in, value out
  };
  // The values stand at the edges of each table. Brightness +0.35 adds 178, so 77 is the first
  // level to reach 255. For black and white the grey value decides: level 129 gives 38 + 76 + 14 =
  // 128 and turns white, while 128 gives 38 + 75 + 14 = 127 and turns black.
  const Case cases[] = {
      {"contrast +0.5", [](tagPDImage* i, uint32_t* k) { return int(AdjustImageContrast(i, 0.5f, k)); },
       {{0, 0}, {127, 0}, {128, 255}, {255, 255}}},
      {"contrast +0.25", [](tagPDImage* i, uint32_t* k) { return int(AdjustImageContrast(i, 0.25f, k)); },
       {{0, 0}, {100, 74}, {127, 127}, {255, 255}}},
      {"contrast -0.5", [](tagPDImage* i, uint32_t* k) { return int(AdjustImageContrast(i, -0.5f, k)); },
       {{0, 128}, {255, 128}}},
      {"contrast -0.75 is clamped", [](tagPDImage* i, uint32_t* k) { return int(AdjustImageContrast(i, -0.75f, k)); },
       {{0, 128}, {200, 128}}},
      {"brightness +0.5", [](tagPDImage* i, uint32_t* k) { return int(AdjustImageBrightless(i, 0.5f, k)); },
       {{0, 254}, {1, 255}, {255, 255}}},
      {"brightness -0.5", [](tagPDImage* i, uint32_t* k) { return int(AdjustImageBrightless(i, -0.5f, k)); },
       {{254, 0}, {255, 1}}},
      {"brightness +0.35", [](tagPDImage* i, uint32_t* k) { return int(AdjustImageBrightless(i, 0.35f, k)); },
       {{0, 178}, {77, 255}}},
      {"watermark", [](tagPDImage* i, uint32_t* k) { return int(ConvertImageToWaterMask(i, k)); },
       {{0, 205}, {128, 244}, {255, 255}}},
      {"animation contrast 1", [](tagPDImage* i, uint32_t* k) { return int(AdjustAnimImageContrast(i, 1, k)); },
       {{0, 1}, {100, 101}, {255, 255}}},
      {"animation contrast 0", [](tagPDImage* i, uint32_t* k) { return int(AdjustAnimImageContrast(i, 0, k)); },
       {{0, 128}, {255, 128}}},
      {"grey", [](tagPDImage* i, uint32_t* k) { return int(ConvertImageToGrayScale(i, k)); },
       {{255, 253}, {0, 0}, {100, 98}}},
      {"black and white", [](tagPDImage* i, uint32_t* k) { return int(ConvertImageToBlackWhite(i, k)); },
       {{130, 255}, {129, 255}, {128, 0}, {255, 255}}},
  };
  for (const Case& c : cases) {
    Img img(256, 1, Ramp(), 0);
    // The top byte is set on purpose, to show that the effects clear it.
    uint32_t key = 0xAB000000u | 0x010203;
    ASSERT_EQ(c.apply(&img.rec, &key), 1) << c.name;
    for (auto [in, out] : c.map) EXPECT_EQ(img.at(uint32_t(in)), out) << c.name << " at " << in;
    EXPECT_EQ(key >> 24, 0u) << c.name;  // the key's top byte comes back clear
    EXPECT_EQ(img.bytes[0], 0x55) << c.name;  // byte 0 is not a colour
  }
}

TEST(EffectTest, KeysFollowTheirPixels) {
  Img img(2, 1, {255, 0});
  uint32_t key = 0x00FFFFFF;
  ASSERT_EQ(ConvertImageToGrayScale(&img.rec, &key), 1);
  // The key goes through the same conversion as the pixels; otherwise the converted white pixel,
  // now 253, would no longer match it.
  EXPECT_EQ(key, 0x00FDFDFDu);
  // Red (255, 0, 0) in a colour image: grey 76; black and white 0.
  Img colour(3, 1, {0});
  const uint8_t rgb[3][3] = {{200, 100, 50}, {255, 0, 255}, {0, 255, 0}};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) colour.bytes[4 * i + 1 + c] = rgb[i][c];
  uint32_t red = 0x0000FF;
  ASSERT_EQ(ConvertImageToBlackWhite(&colour.rec, &red), 1);
  // Red has grey 76, below the limit of 128, so the key turns black.
  EXPECT_EQ(red, 0u);
  EXPECT_EQ(colour.at(0), 0);    // 60 + 58 + 5 = 123
  EXPECT_EQ(colour.at(1), 0);    // 76 + 27 = 103
  EXPECT_EQ(colour.at(2), 255);  // 150
}

TEST(EffectTest, SmallFactorsAndMissingImages) {
  Img img(4, 1, {10, 20, 30, 40});
  const Bytes before = img.bytes;
  EXPECT_EQ(AdjustImageContrast(&img.rec, 0.005f, nullptr), 1);
  // A factor this close to zero returns success before the image is looked at, which is why null
  // passes here while 0.02 on the next line reports -3.
  EXPECT_EQ(AdjustImageContrast(nullptr, 0.005f, nullptr), 1);
  EXPECT_EQ(AdjustImageContrast(nullptr, 0.02f, nullptr), -3);
  EXPECT_EQ(AdjustImageBrightless(nullptr, 0.009f, nullptr), 1);
  EXPECT_EQ(AdjustImageBrightlessAndContrast(&img.rec, 0.001f, -0.001f, nullptr), 1);
  EXPECT_EQ(AdjustImageBrightlessAndContrast(nullptr, 0.3f, 0.3f, nullptr), -3);
  // The increasing call refuses a negative factor and the decreasing call a positive one, and
  // neither touches the image.
  EXPECT_EQ(IncreaseImageContrast(&img.rec, -0.2f, nullptr), -3);
  EXPECT_EQ(DecreaseImageContrast(&img.rec, 0.2f, nullptr), -3);
  EXPECT_EQ(ChangeImageToColorType(&img.rec, 1, nullptr), 1);
  EXPECT_EQ(ChangeImageToColorType(&img.rec, 5, nullptr), 1);
  EXPECT_EQ(img.bytes, before);
  EXPECT_EQ(ChangeImageToColorType(nullptr, 2, nullptr), -3);
  ASSERT_EQ(ChangeImageToColorType(&img.rec, 2, nullptr), 1);
  EXPECT_EQ(img.at(0), 9);  // (77 + 151 + 28) x 10 floored per term: 3 + 5 + 1
  // Padded rows keep their padding.
  Img padded(1, 2, {255}, 4);
  ASSERT_EQ(ConvertImageToGrayScale(&padded.rec, nullptr), 1);
  EXPECT_EQ(padded.bytes[4], 0xEE);
  EXPECT_EQ(padded.at(1), 253);
}

TEST(EffectTest, Blends) {
  // The result takes the smaller width and the smaller height, 6 x 8, and the images are lined up
  // at their last rows. Row 7 of the result therefore meets row 11 of the back, the one with the
  // pixel set to 0.
  Img front(10, 8, {200});
  Img back(6, 12, {100});
  back.bytes[(11 * back.rec.rowBytes) + 1] = 0;  // back's last row, first pixel
  tagPDImage* out = nullptr;
  ASSERT_EQ(AdjustImageTransparency(&front.rec, &back.rec, &out, 0.5f), 1);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 6u);
  EXPECT_EQ(out->height, 8u);
  EXPECT_EQ(out->rowBytes, 24u);
  EXPECT_EQ(out->data[1], 150);                         // row 0: 100 + 50
  EXPECT_EQ(out->data[7 * out->rowBytes + 1], 100);     // last rows aligned: 100 + 0
  // The output slot must be null on entry; a filled one is refused.
  EXPECT_EQ(AdjustImageTransparency(&front.rec, &back.rec, &out, 0.5f), -3);  // slot not empty
  std::free(out->data);
  std::free(out);
  for (float alpha : {0.0f, 1.0f}) {
    out = nullptr;
    ASSERT_EQ(AdjustImageTransparency(&front.rec, &back.rec, &out, alpha), 1);
    // Alpha is the share of the back image: 0 leaves the front's 200 and 1 the back's 100.
    EXPECT_EQ(out->data[1], alpha == 0 ? 200 : 100);
    std::free(out->data);
    std::free(out);
  }
  out = nullptr;
  EXPECT_EQ(AdjustImageTransparency(&front.rec, &back.rec, &out, 1.01f), -3);
  EXPECT_EQ(AdjustImageTransparency(nullptr, &back.rec, &out, 0.5f), -3);

  ASSERT_EQ(AdjustTransparency(&front.rec, &back.rec, 0.25f), 1);  // back = 0.75 front + 0.25 back
  // 0.75 x 200 + 0.25 x 100 = 175.
  EXPECT_EQ(back.at(6 * 4), 175);  // row 4 of the back lines up with row 0 of the front
  EXPECT_EQ(back.at(0), 100);      // rows 0-3 of the back have no front row

  Img image(2, 2, {200});
  EXPECT_EQ(AdjustColorTransparency(0x0000FF, &image.rec, &out, 1.5f), -3);
  ASSERT_EQ(AdjustColorTransparency(0x00FF0000, &image.rec, &out, 0.5f), 1);
  // The colour is blue, so red and green get 0 + 100. Half of 255 is cut to 127 before the
  // addition, which makes blue 227.
  EXPECT_EQ(Bytes(out->data + 1, out->data + 4), (Bytes{100, 100, 227}));  // 0 + 100, 127 + 100
  std::free(out->data);
  std::free(out);

  Img target(3, 3, {7});
  ASSERT_EQ(AdjustTransparencyWithColor(0x000000FF, &image.rec, &target.rec, 0.0f), 1);
  // At alpha 0 the image has no share, and the target takes the colour itself, here red.
  EXPECT_EQ(target.at(0), 255);
  EXPECT_EQ(target.at(2), 7);  // past the source's width
  EXPECT_EQ(target.at(8), 7);
}

TEST(EffectTest, TransparencyBackgroundSkipsTheKey) {
  Img source(2, 1, {0});
  const uint8_t magenta[4] = {9, 255, 0, 255};
  std::copy(magenta, magenta + 4, source.bytes.begin());
  source.bytes[4] = 0x66;
  source.bytes[5] = 10;
  Img target(2, 1, {77});
  ASSERT_EQ(TransparencyBackground(&source.rec, &target.rec, 0x00FF00FF), 1);
  // The first source pixel has 9 in byte 0 and the key 0 in its top byte, yet they match and the
  // target keeps 77: just the three colour bytes are compared.
  EXPECT_EQ(target.at(0), 77);
  EXPECT_EQ(target.at(1), 10);
  EXPECT_EQ(target.bytes[4], 0x66);  // all four bytes copied
  Img small(1, 1, {3});
  ASSERT_EQ(TransparencyBackground(&source.rec, &small.rec, 0x00FF00FF), 1);  // common size only
  EXPECT_EQ(TransparencyBackground(nullptr, &small.rec, 0), -3);
}

TEST(EffectTest, ConvertRows) {
  const tagPaletteTable bw[2] = {{0, 0, 0}, {255, 255, 255}};
  const Bytes one = {0xA0, 0, 0, 0};
  uint8_t* px = nullptr;
  ASSERT_EQ(ConvertTo32BitBitmap(4, 1, 1, bw, one.data(), &px), 1);
  // 0xA0 is 1010 in its upper four bits, and the leftmost pixel is the top bit, so the pixels are
  // white, black, white, black. Byte 0 of each is 0.
  EXPECT_EQ(Bytes(px, px + 16), (Bytes{0, 255, 255, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0}));
  std::free(px);
  const Bytes words = {0xFF, 0x7F, 0x00, 0x00};
  ASSERT_EQ(ConvertTo32BitBitmap(1, 1, 16, nullptr, words.data(), &px), 1);
  // The word is 0x7FFF, three fields of 31, and 31 x 8 = 248.
  EXPECT_EQ(Bytes(px + 1, px + 4), (Bytes{248, 248, 248}));
  std::free(px);
  const Bytes bgr = {1, 2, 3, 0};
  ASSERT_EQ(ConvertTo32BitBitmap(1, 1, 24, nullptr, bgr.data(), &px), 1);
  EXPECT_EQ(Bytes(px + 1, px + 4), (Bytes{3, 2, 1}));
  std::free(px);
  EXPECT_EQ(ConvertTo32BitBitmap(1, 1, 8, nullptr, bgr.data(), &px), -3);
  // An unsupported bit count gives 0, whereas the missing palette above and the missing rows below
  // give -3.
  EXPECT_EQ(ConvertTo32BitBitmap(1, 1, 2, bw, bgr.data(), &px), 0);
  EXPECT_EQ(ConvertTo32BitBitmap(1, 1, 24, nullptr, nullptr, &px), -3);

  tagPDImage* rec = nullptr;
  ASSERT_EQ(ConvertToUnionImage(4, 1, 1, bw, one.data(), &rec), 1);
  EXPECT_EQ(rec->rowBytes, 16u);
  EXPECT_EQ(rec->size, 16u);
  EXPECT_EQ(rec->data[1], 255);
  // The slot still holds the first record, so the call refuses. ConvertTo32BitBitmap has no such
  // rule: it was given a used pointer above and succeeded.
  EXPECT_EQ(ConvertToUnionImage(4, 1, 1, bw, one.data(), &rec), -3);
  std::free(rec->data);
  std::free(rec);
  rec = nullptr;
  EXPECT_EQ(ConvertToUnionImage(4, 1, 2, bw, one.data(), &rec), 0);
  EXPECT_EQ(rec, nullptr);
}

}  // namespace

#include "documentshare/image/img_rescale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A working image whose red, green and blue bytes all hold the given values.
tagImage* Make(uint32_t w, uint32_t h, const std::vector<int>& values) {
  tagImage probe{w, h, nullptr, 0, 0};
  tagImage* img = CloneImage(&probe, w, h);
  for (size_t i = 0; i < values.size(); ++i) {
    img->data[4 * i] = 0x77;
    img->data[4 * i + 1] = img->data[4 * i + 2] = img->data[4 * i + 3] = uint8_t(values[i]);
  }
  return img;
}

std::vector<int> Reds(const tagImage* img) {
  std::vector<int> v;
  for (uint32_t i = 0; i < img->width * img->height; ++i) v.push_back(img->data[4 * i + 1]);
  return v;
}

struct Zoomed {
  std::vector<int> reds;
  bool ok = false;
};

Zoomed Zoom(uint32_t w, uint32_t h, const std::vector<int>& values, uint32_t nw, uint32_t nh, int type) {
  tagImage* src = Make(w, h, values);
  tagImage* z = ZoomImageCore(src, nw, nh, type);
  Zoomed r;
  if (z) {
    r.ok = true;
    r.reds = Reds(z);
    EXPECT_EQ(z->rowBytes, int32_t(nw * 4));
    EXPECT_EQ(z->size, int32_t(nw * 4 * nh));
  }
  DestroyImage(&z);
  DestroyImage(&src);
  EXPECT_EQ(src, nullptr);
  return r;
}

TEST(RescaleTest, Filters) {
  EXPECT_EQ(Box(0.5), 1);
  EXPECT_EQ(Box(-0.5), 0);
  EXPECT_EQ(Triangle(0.25), 0.75);
  EXPECT_EQ(Triangle(-1), 0);
  EXPECT_DOUBLE_EQ(Mitchell(0), 0.88888888);
  EXPECT_NEAR(Mitchell(1), 0.05555556, 1e-8);
  EXPECT_EQ(Mitchell(2), 0);
  EXPECT_LT(Mitchell(1.5), 0);
}

TEST(RescaleTest, ZoomTable) {
  struct Case {
    const char* name;
    uint32_t w, h;
    std::vector<int> in;
    uint32_t nw, nh;
    int type;
    std::vector<int> out;
  };
  const Case cases[] = {
      // Box doubling: one tap of weight 1.0 per pixel.
      {"box x2", 2, 1, {10, 200}, 4, 1, 0, {10, 10, 200, 200}},
      {"box x2 down the rows", 1, 2, {10, 200}, 1, 4, 0, {10, 10, 200, 200}},
      // Triangle halving, weights worked out by hand: 436906, 436906, 174762
      // after the correction (18350040 + 2^19 is just below 18 x 2^20), then
      // 131072, 393216, 393216, 131072 with the fourth tap outside the row
      // pulled back to pixel 3.
      {"triangle half", 4, 1, {10, 20, 30, 40}, 2, 1, 1, {17, 34}},
      {"triangle half down the rows", 1, 4, {10, 20, 30, 40}, 1, 2, 1, {17, 34}},
      {"same size copies", 3, 1, {1, 2, 3}, 3, 1, 2, {1, 2, 3}},
      // Mitchell's negative lobes: pixel 2 sums to about -0.023 x 255 and
      // pixel 5 to about 255 x 1.023; the table clamps them to 0 and 255.
      {"mitchell clamps", 4, 1, {0, 0, 255, 255}, 8, 1, 2, {0, 0, 0, 62, 193, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    const Zoomed z = Zoom(c.w, c.h, c.in, c.nw, c.nh, c.type);
    ASSERT_TRUE(z.ok) << c.name;
    EXPECT_EQ(z.reds, c.out) << c.name;
  }
  EXPECT_FALSE(Zoom(2, 1, {1, 2}, 0, 1, 1).ok);
  EXPECT_FALSE(Zoom(2, 1, {1, 2}, 1u << 27, 1, 1).ok);
}

TEST(RescaleTest, ShrinkingBothWaysEqualsThePassesOneByOne) {
  // Rows of 10, 20, 30, 40: the vertical pass keeps them, the horizontal
  // one gives 17, 34 as above.
  EXPECT_EQ(Zoom(4, 4, {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40}, 2, 2, 1).reds,
            (std::vector<int>{17, 34, 17, 34}));
  std::vector<int> noise(37 * 23);
  uint32_t seed = 3;
  for (int& v : noise) v = int((seed = seed * 1103515245u + 12345u) >> 24);
  struct Size {
    uint32_t w, h;
  };
  for (int type : {0, 1, 2}) {
    for (const Size to : {Size{18, 11}, Size{5, 3}, Size{80, 22}, Size{36, 1}}) {
      tagImage* src = Make(37, 23, noise);
      tagImage* both = ZoomImageCore(src, to.w, to.h, type);
      tagImage* down = ZoomImageCore(src, 37, to.h, type);  // the vertical pass alone
      tagImage* across = ZoomImageCore(down, to.w, to.h, type);  // then the horizontal one
      ASSERT_TRUE(both && across);
      EXPECT_EQ(Bytes(both->data, both->data + both->size), Bytes(across->data, across->data + across->size))
          << type << ": " << to.w << " x " << to.h;
      for (tagImage* i : {src, both, down, across}) DestroyImage(&i);
    }
  }
}

// The vector paths give the plain loops' bytes: every filter; exact halves,
// quarters and doubles (weights that are multiples of a power of two, the
// narrow sums) and other sizes (weights split in two parts, edges, taps
// pulled back into the image, lines of more taps); rows of 336 bytes, no
// multiple of 32.
TEST(RescaleTest, VectorPathsEqualThePlainLoops) {
  const uint32_t w = 84, h = 44;
  tagImage probe{w, h, nullptr, 0, 0};
  tagImage* src = CloneImage(&probe, w, h);
  uint32_t seed = 11;
  for (int32_t i = 0; i < src->size; ++i) src->data[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  struct Size {
    uint32_t w, h;
  };
  for (int type : {0, 1, 2}) {
    for (const Size to : {Size{42, 22}, Size{21, 11}, Size{168, 88}, Size{41, 21}, Size{25, 13}, Size{9, 40},
                          Size{150, 30}, Size{84, 17}, Size{30, 44}, Size{1, 1}}) {
      img::SetRescaleVectorPathsForTesting(false);
      tagImage* plain = ZoomImageCore(src, to.w, to.h, type);
      img::SetRescaleVectorPathsForTesting(true);
      tagImage* vector = ZoomImageCore(src, to.w, to.h, type);
      ASSERT_TRUE(plain && vector);
      EXPECT_EQ(Bytes(plain->data, plain->data + plain->size), Bytes(vector->data, vector->data + vector->size))
          << type << ": " << to.w << " x " << to.h;
      DestroyImage(&plain);
      DestroyImage(&vector);
    }
  }
  DestroyImage(&src);
}

TEST(RescaleTest, CopyKeepsEveryByte) {
  tagImage* src = Make(3, 2, {1, 2, 3, 4, 5, 6});
  tagImage* z = ZoomImageCore(src, 3, 2, 1);
  ASSERT_TRUE(z);
  EXPECT_EQ(Bytes(z->data, z->data + z->size), Bytes(src->data, src->data + src->size));
  DestroyImage(&z);
  // Filtered pixels get byte 0 = 0.
  z = ZoomImageCore(src, 6, 2, 1);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->data[0], 0);
  DestroyImage(&z);
  DestroyImage(&src);
  EXPECT_EQ(CloneImage(src, 1u << 27, 1), nullptr);
}

TEST(RescaleTest, StoredFormsThroughSizeImage) {
  uint16_t bits = 0;
  tagScaleColorRGB* table = reinterpret_cast<tagScaleColorRGB*>(1);
  uint8_t* rows = nullptr;
  // 16-bit words 0x7FFF and 0x0000: white and black, byte 0 255.
  const Bytes words = {0xFF, 0x7F, 0x00, 0x00};
  ASSERT_EQ(SizeImage(2, 1, 16, nullptr, words.data(), 2, 1, 1, &bits, &table, &rows), 0);
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(Bytes(rows, rows + 8), (Bytes{255, 255, 255, 255, 255, 0, 0, 0}));
  std::free(rows);
  // 1, 4 and 8 bits through the colour table.
  const tagScaleColorRGB colours[16] = {{0, 0, 0}, {9, 8, 7}, {1, 2, 3}};
  const Bytes one = {0x40, 0, 0, 0}, four = {0x12, 0, 0, 0}, eight = {2, 1, 0, 0};
  ASSERT_EQ(SizeImage(2, 1, 1, colours, one.data(), 2, 1, 0, &bits, &table, &rows), 0);
  EXPECT_EQ(Bytes(rows, rows + 8), (Bytes{0, 0, 0, 0, 0, 9, 8, 7}));
  std::free(rows);
  ASSERT_EQ(SizeImage(2, 1, 4, colours, four.data(), 2, 1, 0, &bits, &table, &rows), 0);
  EXPECT_EQ(Bytes(rows, rows + 8), (Bytes{0, 9, 8, 7, 0, 1, 2, 3}));
  std::free(rows);
  ASSERT_EQ(SizeImage(2, 1, 8, colours, eight.data(), 2, 1, 0, &bits, &table, &rows), 0);
  EXPECT_EQ(Bytes(rows, rows + 8), (Bytes{0, 1, 2, 3, 0, 9, 8, 7}));
  std::free(rows);
  // Refusals: no table for 8 bits, an unknown bit count.
  EXPECT_EQ(SizeImage(2, 1, 8, nullptr, eight.data(), 4, 1, 0, &bits, &table, &rows), 2);
  EXPECT_EQ(SizeImage(2, 1, 2, colours, eight.data(), 4, 1, 0, &bits, &table, &rows), 2);
}

TEST(RescaleTest, TypeSevenIsMitchellInTheCoreButTriangleThroughSizeImage) {
  const std::vector<int> edge = {0, 0, 0, 255, 255, 255};
  EXPECT_EQ(Zoom(6, 1, edge, 15, 1, 7).reds, Zoom(6, 1, edge, 15, 1, 2).reds);
  EXPECT_NE(Zoom(6, 1, edge, 15, 1, 7).reds, Zoom(6, 1, edge, 15, 1, 1).reds);
  Bytes pixels;
  for (int v : edge) pixels.insert(pixels.end(), {0, uint8_t(v), uint8_t(v), uint8_t(v)});
  uint16_t bits = 0;
  tagScaleColorRGB* table = nullptr;
  uint8_t* seven = nullptr;
  uint8_t* one = nullptr;
  ASSERT_EQ(SizeImage(6, 1, 32, nullptr, pixels.data(), 15, 1, 7, &bits, &table, &seven), 0);
  ASSERT_EQ(SizeImage(6, 1, 32, nullptr, pixels.data(), 15, 1, 1, &bits, &table, &one), 0);
  EXPECT_EQ(Bytes(seven, seven + 60), Bytes(one, one + 60));
  std::free(seven);
  std::free(one);
}

TEST(RescaleTest, ScaleImageRoundsTheSize) {
  const Bytes pixels(5 * 5 * 4, 100);
  uint32_t w = 0, h = 0;
  uint16_t bits = 0;
  tagScaleColorRGB* table = nullptr;
  uint8_t* rows = nullptr;
  ASSERT_EQ(ScaleImage(5, 5, 24, nullptr, pixels.data(), 0.5, 0.5, 1, &w, &h, &bits, &table, &rows), 0);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 3u);
  EXPECT_EQ(rows[4 * 4 + 1], 100);
  std::free(rows);
  EXPECT_EQ(ScaleImage(5, 5, 24, nullptr, pixels.data(), 0.01, 1, 1, &w, &h, &bits, &table, &rows), 2);
  EXPECT_EQ(w, 0u);
}

}  // namespace

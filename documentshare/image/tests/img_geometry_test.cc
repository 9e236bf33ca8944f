/*
 * Tests the geometry calls on small images whose pixel values give away their source position, so
 * an expected grid shows which pixel landed where. Img supplies a source record over its own
 * buffer, and Owned receives a result record through the call's output pointer and frees it. The
 * raw bitmap forms return a plain buffer instead, which the test frees itself. Grids list rows in
 * memory order, first stored row first.
 */
#include "documentshare/image/img_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A record whose pixel i has red = i + 1 (byte 0 = 0xF0 + i).
struct Img {
  // rec.data points into this vector, so the record is valid only while its Img lives, and a
  // copied Img would still point at the first one's bytes.
  Bytes bytes;
  tagPDImage rec{};
  Img(uint32_t w, uint32_t h) {
    rec.width = w, rec.height = h, rec.rowBytes = w * 4, rec.size = w * 4 * h;
    bytes.assign(rec.size, 0);
    // Both values wrap as bytes: byte 0 goes from 0xFF back to 0 at pixel 16. The reds stay
    // distinct here, as the largest image has 40 pixels.
    for (uint32_t i = 0; i < w * h; ++i) bytes[4 * i] = uint8_t(0xF0 + i), bytes[4 * i + 1] = uint8_t(i + 1);
    rec.data = bytes.data();
  }
};

// Releases the pixel block before the record that points to it, both with free. reds() reads
// through r, so assert that the call succeeded first.
struct Owned {
  tagPDImage* r = nullptr;
  ~Owned() {
    if (r) std::free(r->data), std::free(r);
  }
  // Reds row by row, 0 for the background.
  std::vector<std::vector<int>> reds() const {
    std::vector<std::vector<int>> out(r->height);
    for (uint32_t y = 0; y < r->height; ++y)
      for (uint32_t x = 0; x < r->width; ++x) out[y].push_back(r->data[y * r->rowBytes + 4 * x + 1]);
    return out;
  }
};

using Grid = std::vector<std::vector<int>>;

TEST(ImageGeometryTest, FlipsAndMirrors) {
  Img img(3, 2);
  Owned inv, rev;
  ASSERT_EQ(InvertImage(&img.rec, &inv.r), 1);
  EXPECT_EQ(inv.reds(), (Grid{{4, 5, 6}, {1, 2, 3}}));
  EXPECT_EQ(inv.r->data[0], 0xF3);  // whole rows copied
  ASSERT_EQ(ReverseImage(&img.rec, &rev.r), 1);
  EXPECT_EQ(rev.reds(), (Grid{{3, 2, 1}, {6, 5, 4}}));
  // inv.r still holds the first result, and a filled output pointer is refused with -3.
  EXPECT_EQ(InvertImage(&img.rec, &inv.r), -3);
  EXPECT_EQ(ReverseImage(nullptr, &inv.r), -3);
}

TEST(ImageGeometryTest, PreProcessTurnsAndMirrors) {
  const tagPaletteTable palette[256] = {};
  Bytes rows = {1, 2, 3, 0, 4, 5, 6, 0};  // 3 x 2 at 8 bits
  tagPaletteTable ramp[256];
  // The palette's first field ends up as red, so each index can be read back unchanged through
  // reds().
  for (int i = 0; i < 256; ++i) ramp[i] = {uint8_t(i), 0, 0};
  Owned out;
  // Negative sizes give a positive result with both axes reversed: the last stored row 4, 5, 6
  // comes first, as 6, 5, 4.
  ASSERT_EQ(PreProcessImage(-3, -2, 8, ramp, rows.data(), &out.r), 1);
  EXPECT_EQ(out.r->width, 3u);
  EXPECT_EQ(out.r->height, 2u);
  EXPECT_EQ(out.reds(), (Grid{{6, 5, 4}, {3, 2, 1}}));
  Owned plain;
  ASSERT_EQ(PreProcessImage(3, 2, 8, ramp, rows.data(), &plain.r), 1);
  EXPECT_EQ(plain.reds(), (Grid{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(PreProcessImage(3, 2, 8, palette, rows.data(), &plain.r), 0);
  Owned none;
  // Eight-bit pixels need a palette; the refusal here is 0 rather than -3, and the output stays
  // null.
  EXPECT_EQ(PreProcessImage(3, 2, 8, nullptr, rows.data(), &none.r), 0);
  EXPECT_EQ(none.r, nullptr);
}

TEST(ImageGeometryTest, ZoomSteps) {
  Img img(4, 4);
  Owned z;
  ASSERT_EQ(ZoomImage(&img.rec, &z.r, 8, 8), 1);
  // stepX = trunc(3 x 32768 / 8) = 12288: columns 0, 0, 0, 1, 1, 1, 2, 2.
  EXPECT_EQ(z.reds()[0], (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3}));
  // 7 x 12288 = 86016, and 86016 / 32768 truncates to 2, so the red is 2 x 4 + 1 = 9. The source's
  // last row and column are never reached.
  EXPECT_EQ(z.reds()[7][0], 9);  // row 2
  EXPECT_EQ(ZoomImage(&img.rec, &z.r, 8, 8), -3);
  Owned zero;
  EXPECT_EQ(ZoomImage(&img.rec, &zero.r, 0, 8), -3);

  // The plain zoom: stepX = 16384, columns 0, 0, 1, 1, ...; bytes 3, 2, 1
  // from 0, 1, 2.
  Bytes px;
  for (int i = 0; i < 4; ++i) px.insert(px.end(), {uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i), 99});
  uint8_t* out = nullptr;
  ASSERT_EQ(Zoom32BitBitmap(4, 1, px.data(), 8, 1, &out), 1);
  Bytes want;
  // The source's fourth byte, 99, is dropped: byte 0 comes out as 0 and the three colours are
  // reversed behind it.
  for (int c : {0, 0, 1, 1, 2, 2, 3, 3}) want.insert(want.end(), {0, uint8_t(30 + c), uint8_t(20 + c), uint8_t(10 + c)});
  EXPECT_EQ(Bytes(out, out + 32), want);
  std::free(out);
  out = nullptr;
  // A 24-bit bitmap comes out in the record layout as well.
  const Bytes bgr = {1, 2, 3, 4, 5, 6, 0, 0};
  ASSERT_EQ(ZoomBitmap(2, 1, 24, nullptr, bgr.data(), 4, 1, &out), 1);
  EXPECT_EQ(Bytes(out, out + 16), (Bytes{0, 3, 2, 1, 0, 3, 2, 1, 0, 6, 5, 4, 0, 6, 5, 4}));
  std::free(out);
  out = nullptr;
  ASSERT_EQ(ZoomBitmap(4, 1, 32, nullptr, px.data(), 8, 1, &out), 1);
  EXPECT_EQ(Bytes(out, out + 32), want);
  std::free(out);
}

TEST(ImageGeometryTest, RotationSizes) {
  struct Case {
    uint32_t w, h;
    double angle;
    uint32_t W, H;
  };
  // The sizes come out even: 5 x 3 unturned shrinks to 4 x 2, and 4 x 4 at 45 degrees, with a
  // diagonal of about 5.66, gives 6 x 6. A 1 x 1 image comes to 0, which the record form refuses.
  const Case cases[] = {{5, 3, 0, 4, 2}, {4, 2, M_PI / 2, 2, 4}, {4, 4, M_PI / 4, 6, 6}, {1, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    Img img(c.w, c.h);
    Owned r;
    const int8_t rc = RotateImage(&img.rec, &r.r, c.angle, 0);
    if (c.W == 0) {
      EXPECT_EQ(rc, -3);
      continue;
    }
    ASSERT_EQ(rc, 1);
    EXPECT_EQ(r.r->width, c.W) << c.w << "x" << c.h << " by " << c.angle;
    EXPECT_EQ(r.r->height, c.H) << c.w << "x" << c.h << " by " << c.angle;
  }
  // The plain form raises a zero side to 1.
  const Bytes one = {1, 2, 3, 4};
  uint32_t W = 0, H = 0;
  uint8_t* out = nullptr;
  ASSERT_EQ(Rotate32BitBitmap(1, 1, one.data(), 0, &W, &H, &out, 0), 1);
  EXPECT_EQ(W, 1u);
  EXPECT_EQ(H, 1u);
  std::free(out);
}

TEST(ImageGeometryTest, RotationPixels) {
  Img five(5, 3);  // 1..5 / 6..10 / 11..15
  Owned r0;
  ASSERT_EQ(RotateImage(&five.rec, &r0.r, 0, 0), 1);
  // The even size costs the first row and first column, so the result starts at source pixel 6,
  // red 7.
  EXPECT_EQ(r0.reds(), (Grid{{7, 8, 9, 10}, {12, 13, 14, 15}}));
  EXPECT_EQ(r0.r->data[0], 0xF6);  // all four bytes of the source pixel

  Img four(4, 2);  // 1..4 / 5..8
  Owned r90;
  ASSERT_EQ(RotateImage(&four.rec, &r90.r, M_PI / 2, 0), 1);
  // Each source column becomes a row, read from the last stored row back to the first.
  EXPECT_EQ(r90.reds(), (Grid{{5, 1}, {6, 2}, {7, 3}, {8, 4}}));

  // The background fills the corners a turned square leaves: 0x00CCBBAA.
  Img sq(4, 4);
  Owned r45;
  ASSERT_EQ(RotateImage(&sq.rec, &r45.r, M_PI / 4, 0x00CCBBAA), 1);
  EXPECT_EQ(Bytes(r45.r->data + 1, r45.r->data + 4), (Bytes{0xAA, 0xBB, 0xCC}));
  const uint8_t* centre = r45.r->data + 3 * r45.r->rowBytes + 3 * 4;
  // Source reds are 1 to 16, so anything but 0xAA here must come from the image.
  EXPECT_NE(centre[1], 0xAA);

  // The degree forms match the radian form at 90 degrees.
  uint32_t W = 0, H = 0;
  uint8_t* out = nullptr;
  ASSERT_EQ(RotateBitmap(4, 2, 32, nullptr, four.bytes.data(), 90, &W, &H, &out, 0), 1);
  // Byte 0 differs from pixel to pixel, so this also shows that whole pixels are copied.
  EXPECT_EQ(Bytes(out, out + W * H * 4), Bytes(r90.r->data, r90.r->data + r90.r->size));
  std::free(out);
}

TEST(ImageGeometryTest, Skew) {
  Img img(10, 4);
  Owned pos, neg;
  ASSERT_EQ(SkewImageX(&img.rec, &pos.r, 0.5f, 0x000000FF), 1);
  EXPECT_EQ(pos.r->width, 14u);
  EXPECT_EQ(pos.r->height, 4u);
  // Start pixels 0, 1, 1 and, for the last row walked, 2.
  const int want[4] = {0, 1, 1, 2};
  const Grid g = pos.reds();
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(g[y][want[y]], y * 10 + 1) << y;
    if (want[y] > 0) {
      EXPECT_EQ(g[y][want[y] - 1], 255) << y;
    }
    // The furthest row starts at 2 and ends at column 11, so column 13 is background in each row.
    EXPECT_EQ(g[y][13], 255) << y;
  }
  ASSERT_EQ(SkewImageX(&img.rec, &neg.r, -0.5f, 0), 1);
  const Grid n = neg.reds();
  const int back[4] = {2, 1, 1, 0};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(n[y][back[y]], y * 10 + 1) << y;
}

TEST(ImageGeometryTest, Clip) {
  Img img(10, 3);
  Owned none;
  // The cuts are left, top, right, bottom. With none above zero the call succeeds but makes no
  // record, so a caller must expect null with a result of 1.
  EXPECT_EQ(ClipImage(&img.rec, &none.r, 0, 0, 0, -4), 1);
  EXPECT_EQ(none.r, nullptr);
  EXPECT_EQ(ClipImage(&img.rec, &none.r, 2, 0, 20, 0), -3);  // nothing left
  EXPECT_EQ(ClipImage(&img.rec, &none.r, 0, 2, 0, 1), -3);
  EXPECT_EQ(ClipImage(&img.rec, &none.r, 5, 0, 5, 0), -3);
  Owned c;
  // Top trims the last rows in memory, bottom the first.
  ASSERT_EQ(ClipImage(&img.rec, &c.r, 2, 1, 5, 0), 1);
  EXPECT_EQ(c.reds(), (Grid{{3, 4, 5}, {13, 14, 15}}));
  Owned b;
  // The negative left cut counts as 0. Right leaves one column and bottom drops the first two
  // stored rows, leaving pixel 20, red 21.
  ASSERT_EQ(ClipImage(&img.rec, &b.r, -1, 0, 9, 2), 1);
  EXPECT_EQ(b.reds(), (Grid{{21}}));
}

TEST(ImageGeometryTest, Masks) {
  // Both values equal the row rounded up to 16 bits plus 16 bytes: 2 + 16 and 4 + 16.
  EXPECT_EQ(MaskRowBytes(10), 18u);
  EXPECT_EQ(MaskRowBytes(17), 20u);
  // 8 x 2 mask: rows 1011 0000 and 0000 0001.
  Bytes mask(2 * 18, 0);
  mask[0] = 0xB0;
  mask[18] = 0x01;
  uint8_t* z = nullptr;
  ASSERT_EQ(ZoomMonoBitmap(8, 2, mask.data(), 16, 2, &z), 1);
  EXPECT_EQ(z[0], 0xCF);  // 11 00 11 11
  EXPECT_EQ(z[1], 0x00);
  // Rows are 18 bytes apart, so this is the second byte of row 1, where the last source bit has
  // doubled.
  EXPECT_EQ(z[18 + 1], 0x03);
  EXPECT_EQ(ZoomMonoBitmap(8, 2, mask.data(), 16, 2, &z), -3);
  std::free(z);

  // Turning by 0 with fill 0xFF: the copied bits, then the fill beyond them.
  uint32_t W = 0, H = 0;
  uint8_t* r = nullptr;
  Bytes full(3 * 18, 0);
  ASSERT_EQ(RotateMonoBitmap(8, 3, full.data(), 0, &W, &H, &r, 0xFF), 1);
  EXPECT_EQ(W, 8u);
  EXPECT_EQ(H, 2u);
  EXPECT_EQ(r[0], 0x00);
  EXPECT_EQ(r[2], 0xFF);  // padding keeps the fill
  std::free(r);
  r = nullptr;
  // The temporary source lives until the call returns, which is long enough as only r is read
  // afterwards.
  ASSERT_EQ(RotateMonoBitmap(8, 8, Bytes(8 * 18, 0).data(), 45, &W, &H, &r, 0xFF), 1);
  EXPECT_EQ(r[0] & 0x80, 0x80);  // a corner the turned square does not reach
  const uint64_t row = MaskRowBytes(W);
  // The leftmost pixel is the highest bit, hence 0x80 shifted right by the column within its byte.
  // A clear bit at the centre was copied, not filled.
  EXPECT_EQ(r[(H / 2) * row + (W / 2) / 8] & (0x80 >> ((W / 2) % 8)), 0);
  std::free(r);
}

}  // namespace

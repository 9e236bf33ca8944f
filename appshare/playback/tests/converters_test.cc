// The share-bitmap, brush, region and path converters against pixel rows
// written by hand from their layouts.
#include "appshare/playback/ts_converters.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/testing/hex_bytes.h"

namespace {

using qvx_testing::Hex;

TSColor C(uint8_t r, uint8_t g, uint8_t b) {
  TSColor c;
  c.red = r, c.green = g, c.blue = b;
  return c;
}

// Copies the first n bytes of the converted pixels. The length is not checked here, so n must stay
// within row length times height of the last Convert.
std::vector<uint8_t> Bytes(const CTSBitmap2PixMap& pm, size_t n) {
  return std::vector<uint8_t>(pm.GetPixels(), pm.GetPixels() + n);
}

TEST(BitmapToPixMapTest, OneBitAllSetGivesTheSecondColour) {
  // The two colours differ in each component, so a swapped channel or the wrong colour shows: set
  // bits must give AA BB CC with a zero byte in front.
  const TSColor first = C(1, 2, 3), second = C(0xAA, 0xBB, 0xCC);
  const std::vector<uint8_t> bits = Hex("ff000000 ff000000");  // 3 x 2, rows of 4 bytes
  CTSBitmap2PixMap pm;
  ASSERT_EQ(pm.Convert(3, 2, 1, nullptr, bits.data(), &first, &second), 1);
  const PixMap* m = pm.GetPixMap();
  EXPECT_EQ(m->pixelSize, 32);
  // The high bit of rowBytes marks a PixMap in QuickDraw and is not part of the length: 3 pixels x
  // 4 bytes = 12.
  EXPECT_EQ(m->rowBytes, 0x8000 | 12);
  EXPECT_EQ(m->bounds.right, 3);
  EXPECT_EQ(m->bounds.bottom, 2);
  EXPECT_EQ(Bytes(pm, 24), Hex("00aabbcc 00aabbcc 00aabbcc 00aabbcc 00aabbcc 00aabbcc"));
}

TEST(BitmapToPixMapTest, OneBitRowsBottomUpMostSignificantFirst) {
  const TSColor first = C(0, 0, 0), second = C(0xFF, 0xFF, 0xFF);
  // Bottom row 10, top row 01 (positive height); negative height keeps order.
  const std::vector<uint8_t> bits = Hex("80000000 40000000");
  // 80 is binary 1000 0000, so its leftmost pixel is set. With height 2 that first source row
  // lands at the bottom; with height -2 it stays on top. The same converter is used twice, and the
  // second result replaces the first.
  CTSBitmap2PixMap pm;
  ASSERT_EQ(pm.Convert(2, 2, 1, nullptr, bits.data(), &first, &second), 1);
  EXPECT_EQ(Bytes(pm, 16), Hex("00000000 00ffffff  00ffffff 00000000"));
  ASSERT_EQ(pm.Convert(2, -2, 1, nullptr, bits.data(), &first, &second), 1);
  EXPECT_EQ(Bytes(pm, 16), Hex("00ffffff 00000000  00000000 00ffffff"));
}

TEST(BitmapToPixMapTest, DirectDepths) {
  CTSBitmap2PixMap pm;
  // 24 bits at width 3: source rows of 12 bytes (9 used), targets of 12.
  const std::vector<uint8_t> rgb = Hex("010203 040506 070809 eeeeee  112233 445566 778899 eeeeee");
  // Pixels come as blue, green, red and leave as zero, red, green, blue, so 11 22 33 becomes 00 33
  // 22 11. The ee bytes are row padding and must not turn up in the output.
  ASSERT_EQ(pm.Convert(3, 2, 24, nullptr, rgb.data(), nullptr, nullptr), 1);
  EXPECT_EQ(pm.GetPixMap()->rowBytes & 0x7FFF, 12);
  EXPECT_EQ(Bytes(pm, 24), Hex("00332211 00665544 00998877  00030201 00060504 00090807"));

  // 16-bit pixels are little-endian in the source and big-endian in the result: bytes 00 7c are
  // 0x7C00 and come out as 7c 00.
  const std::vector<uint8_t> x555 = Hex("007c 1f00");  // red, blue
  ASSERT_EQ(pm.Convert(2, 1, 16, nullptr, x555.data(), nullptr, nullptr), 1);
  EXPECT_EQ(pm.GetPixMap()->pixelSize, 16);
  EXPECT_EQ(pm.GetPixMap()->cmpSize, 5);
  EXPECT_EQ(Bytes(pm, 4), Hex("7c00 001f"));

  // At 32 bits all four bytes are reversed, so the fourth source byte is carried into the first
  // place and not cleared as at 24 bits.
  const std::vector<uint8_t> bgrx = Hex("10203040");
  ASSERT_EQ(pm.Convert(1, 1, 32, nullptr, bgrx.data(), nullptr, nullptr), 1);
  EXPECT_EQ(Bytes(pm, 4), Hex("40302010"));
}

TEST(BitmapToPixMapTest, IndexedKeepsBitsAndFillsTheColourTable) {
  std::vector<TSColorRGB> palette(16);
  palette[1].red = 0x12, palette[1].green = 0x34, palette[1].blue = 0x56;
  // Two pixels share a byte, the left one in the high half: 1f is index 1, then index 15.
  const std::vector<uint8_t> nibbles = Hex("1f000000");
  CTSBitmap2PixMap pm;
  ASSERT_EQ(pm.Convert(2, 1, 4, palette.data(), nibbles.data(), nullptr, nullptr), 1);
  const PixMap* m = pm.GetPixMap();
  EXPECT_EQ(m->pixelSize, 4);
  EXPECT_EQ(m->pixelType, 0);
  EXPECT_EQ(Bytes(pm, 1), Hex("1f"));
  const ColorTable* ct = *m->pmTable;
  // ctSize holds the last index, not the count: 16 entries give 15. Each 8-bit component moves
  // into the high byte of a 16-bit one, 0x12 becoming 0x1200.
  EXPECT_EQ(ct->ctSize, 15);
  EXPECT_EQ(ct->ctTable[1].value, 1);
  EXPECT_EQ(ct->ctTable[1].rgb.red, 0x1200);
  EXPECT_EQ(ct->ctTable[1].rgb.blue, 0x5600);
  EXPECT_EQ(PixMapPixel(*m, 0, 0), 0x123456u);
  // Three refusals: an indexed depth without a palette, a depth of 12, and no source pixels.
  EXPECT_EQ(pm.Convert(2, 1, 4, nullptr, nibbles.data(), nullptr, nullptr), 0);
  EXPECT_EQ(pm.Convert(2, 1, 12, nullptr, nibbles.data(), nullptr, nullptr), 0);
  EXPECT_EQ(pm.Convert(2, 1, 24, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(BrushToPatternTest, Styles) {
  CTSBrush2Pattern brush;
  ASSERT_EQ(brush.Init(256), 1);
  const TSColor first = C(0, 0, 0), second = C(0xFF, 0xFF, 0xFF);
  TSBrush b;
  // A refused brush must also leave no pattern, so a caller may test either the result or
  // GetPattern.
  b.style = 1;
  EXPECT_EQ(brush.Convert(&b, 0, 0, 0, nullptr, nullptr, &first, &second), 0);
  EXPECT_EQ(brush.GetPattern(), nullptr);

  b.style = 0;
  b.color.red = 0x80;
  ASSERT_EQ(brush.Convert(&b, 0, 0, 0, nullptr, nullptr, &first, &second), 1);
  EXPECT_EQ((*brush.GetPattern())->rgb.red, 0x8000);

  // Hatch 9 is hatch 0; its first byte (FF) is the bottom row of the cell.
  b.style = 2;
  b.hatch = 9;
  ASSERT_EQ(brush.Convert(&b, 0, 0, 0, nullptr, nullptr, &first, &second), 1);
  const PixPat* pat = *brush.GetPattern();
  EXPECT_EQ(pat->patType, 1);
  const PixMap& cell = **pat->patMap;
  // Set hatch bits take the second colour and clear bits the first, so row 7 is white here and row
  // 6 black.
  EXPECT_EQ(PixMapPixel(cell, 3, 7), 0xFFFFFFu);
  EXPECT_EQ(PixMapPixel(cell, 3, 6), 0x000000u);
  // Hatch 2 (80 40 ... 01) shows the row order: the bottom row has the left bit.
  b.hatch = 2;
  ASSERT_EQ(brush.Convert(&b, 0, 0, 0, nullptr, nullptr, &first, &second), 1);
  const PixMap& diag = **(*brush.GetPattern())->patMap;
  // Byte 80 comes first, so it is row 7 with its left pixel set; byte 01 comes last, so it is row
  // 0 with its right pixel set.
  EXPECT_EQ(PixMapPixel(diag, 0, 7), 0xFFFFFFu);
  EXPECT_EQ(PixMapPixel(diag, 7, 0), 0xFFFFFFu);
  EXPECT_EQ(PixMapPixel(diag, 0, 0), 0x000000u);

  b.style = 4;
  // The pixel data is a single byte, far short of 8 x 8 pixels, so the refusal has to come before
  // the pixels are read.
  EXPECT_EQ(brush.Convert(&b, 8, 8, 8, nullptr, Hex("00").data(), &first, &second), 0);
  b.style = 5;
  EXPECT_EQ(brush.Convert(&b, 0, 0, 0, nullptr, nullptr, &first, &second), 0);
}

TEST(RegionTest, RectanglesUniteWithoutEdgeAdjustment) {
  TSRect16 rects[2];
  rects[0].left = 0, rects[0].top = 0, rects[0].right = 4, rects[0].bottom = 2;
  rects[1].left = 10, rects[1].top = 10, rects[1].right = 12, rects[1].bottom = 11;
  CTSRegion2Rgn rgn(2, rects);
  const auto* r = rgn.GetRgn();
  // Right and bottom edges are exclusive: the first rectangle covers x 0 to 3 and y 0 to 1. The
  // point (5, 5) lies between the two rectangles and shows that the region is not just their
  // bounding box.
  EXPECT_TRUE(r->Contains(3, 1));
  EXPECT_FALSE(r->Contains(4, 1));
  EXPECT_FALSE(r->Contains(3, 2));
  EXPECT_TRUE(r->Contains(11, 10));
  EXPECT_FALSE(r->Contains(5, 5));
  // A count of zero or less gives an empty region even though the pointer leads to valid
  // rectangles.
  EXPECT_TRUE(CTSRegion2Rgn(0, rects).GetRgn()->empty());
  EXPECT_TRUE(CTSRegion2Rgn(-1, rects).GetRgn()->empty());
}

TEST(GWorldTest, DepthsAccepted) {
  const std::vector<uint8_t> rgb = Hex("010203 000000");
  CTSBitmap2GWorld w24(1, 1, 24, nullptr, rgb.data(), nullptr, nullptr);
  ASSERT_NE(w24.GetGWorld(), nullptr);
  EXPECT_EQ(w24.GetGWorld()->pixels, Hex("00030201"));
  const std::vector<uint8_t> bgrx = Hex("01020304");
  // The world converter refuses 32 bits, although CTSBitmap2PixMap accepts that depth.
  CTSBitmap2GWorld w32(1, 1, 32, nullptr, bgrx.data(), nullptr, nullptr);
  EXPECT_EQ(w32.GetGWorld(), nullptr);
  CTSBitmap2GWorld w8(4, 1, 8, nullptr, bgrx.data(), nullptr, nullptr);
  EXPECT_EQ(w8.GetGWorld(), nullptr);  // no palette
  CTSBitmap2GWorld empty(0, 1, 24, nullptr, rgb.data(), nullptr, nullptr);
  EXPECT_EQ(empty.GetGWorld(), nullptr);
}

TSPoint16 P(int16_t x, int16_t y) {
  TSPoint16 p;
  p.x = x, p.y = y;
  return p;
}

TEST(PathTest, BezierFlattensToAtMost256Segments) {
  const TSPoint16 pts[5] = {P(0, 0), P(0, 1000), P(1000, 1000), P(1000, 0), P(500, -50)};
  // 6 starts the figure, the three 4s are the curve's two control points and its end, and 3 is a
  // line that also closes the figure.
  const uint8_t types[5] = {6, 4, 4, 4, 3};
  CTSPath2Poly path;
  ASSERT_EQ(path.Convert(5, pts, types), 1);
  const std::vector<Point>& poly = path.GetPoly();
  // The start, the curve, the line and the closing line.
  ASSERT_GE(poly.size(), 4u);
  EXPECT_LE(poly.size(), 1u + 256 + 2);
  EXPECT_GT(poly.size(), 100u);
  EXPECT_EQ(poly[0].h, 0);
  // Counted from the back: the closing point, the line's end (500, -50), then the curve's last
  // point, which must be hit exactly.
  const Point& curve_end = poly[poly.size() - 3];
  EXPECT_EQ(curve_end.h, 1000);
  EXPECT_EQ(curve_end.v, 0);
  EXPECT_EQ(poly[poly.size() - 2].h, 500);
  EXPECT_EQ(poly[poly.size() - 2].v, -50);
  EXPECT_EQ(poly.back().h, 0);
  EXPECT_EQ(poly.back().v, 0);
  // The midpoint of this curve is (500, 750).
  bool mid = false;
  // Halfway along, x = (0 + 3*0 + 3*1000 + 1000) / 8 = 500 and y = (0 + 3*1000 + 3*1000 + 0) / 8 =
  // 750.
  for (const Point& p : poly) mid |= (p.h == 500 && p.v == 750);
  EXPECT_TRUE(mid);

  // Curve points with no start before them still count as success but yield no polygon; a single
  // point is refused outright.
  const uint8_t early[2] = {4, 2};
  ASSERT_EQ(path.Convert(2, pts, early), 1);
  EXPECT_TRUE(path.GetPoly().empty());
  EXPECT_EQ(path.Convert(1, pts, types), 0);
}

TEST(PathTest, DrawsOnePixelLinesInThePenMode) {
  platform::gfx::raster::Bitmap32 screen(8, 8);
  GrafPort port;
  InitPortOver(port, screen);
  SetPort(&port);
  const TSPoint16 pts[3] = {P(1, 1), P(5, 1), P(5, 4)};
  const uint8_t types[3] = {6, 2, 2};
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{};
  const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  CTSPath2Poly path;
  ASSERT_EQ(path.Draw(3, pts, types, 0, patCopy, &black, &white, 1, 0, solid, nullptr), 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Both ends of each line are drawn: x 1 to 5 on row 1, then y 1 to 4 in column 5. The
      // remaining pixels must stay black.
      const bool on = (y == 1 && x >= 1 && x <= 5) || (x == 5 && y >= 1 && y <= 4);
      EXPECT_EQ(screen.At(x, y) & 0xFFFFFF, on ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  // The port is a local of this test, so it must not stay current after the test returns.
  SetPort(nullptr);
}

}  // namespace

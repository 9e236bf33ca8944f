// Raster operations against truth tables written from their boolean
// definitions, and the blits that apply them on 32-bit bitmaps.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/raster/bitmap32.h"
#include "platform/gfx/raster/region.h"
#include "platform/gfx/raster/rop.h"
#include "platform/gfx/raster/scan.h"

namespace platform::gfx::raster {
namespace {

// Which bit of a three-operand code holds the result for each combination,
// written out row by row: P S D -> weight.
struct Minterm {
  int p, s, d;
  uint8_t weight;
};
constexpr Minterm kMinterms[] = {
    {0, 0, 0, 0x01}, {0, 0, 1, 0x02}, {0, 1, 0, 0x04}, {0, 1, 1, 0x08},
    {1, 0, 0, 0x10}, {1, 0, 1, 0x20}, {1, 1, 0, 0x40}, {1, 1, 1, 0x80},
};

TEST(RopTest, EveryThreeOperandCodeOnOneBitFixtures) {
  // One bit as a whole word: all ones or all zeros.
  auto word = [](int bit) { return bit ? 0xFFFFFFFFu : 0u; };
  for (int code = 0; code < 256; ++code)
    for (const Minterm& m : kMinterms) {
      const uint32_t want = (code & m.weight) ? 0xFFFFFFFFu : 0u;
      ASSERT_EQ(Rop3(uint8_t(code), word(m.p), word(m.s), word(m.d)), want)
          << std::hex << code << " P" << m.p << " S" << m.s << " D" << m.d;
    }
}

TEST(RopTest, EveryThreeOperandCodeOnThirtyTwoBitFixtures) {
  // Each byte of P, S, D walks all eight combinations (bit 7: P=S=D=1), so
  // each byte of the result is the code itself.
  const uint32_t p = 0xF0F0F0F0, s = 0xCCCCCCCC, d = 0xAAAAAAAA;
  for (int code = 0; code < 256; ++code)
    ASSERT_EQ(Rop3(uint8_t(code), p, s, d), uint32_t(code) * 0x01010101u) << std::hex << code;
}

// The row functions the bitmaps draw with, for every code, on short rows
// and on rows long enough for their wide path, from an unaligned start:
// the same truth table, each byte of every word the code itself.
TEST(RopTest, EveryRowFunctionOnRowsOfEveryLength) {
  for (const size_t n : {size_t(1), size_t(7), size_t(1029)}) {
    const std::vector<uint32_t> pattern(n + 1, 0xF0F0F0F0u), source(n + 1, 0xCCCCCCCCu);
    for (int code = 0; code < 256; ++code) {
      for (const uint32_t set : {0u, 0x80000000u}) {
        std::vector<uint32_t> dest(n + 2, 0xAAAAAAAAu);
        Rop3RowFunction(uint8_t(code))(dest.data() + 1, source.data() + 1, pattern.data() + 1, n, set);
        const uint32_t want = uint32_t(code) * 0x01010101u | set;
        for (size_t i = 1; i <= n; ++i) ASSERT_EQ(dest[i], want) << std::hex << code << " n " << std::dec << n << " at " << i;
        ASSERT_EQ(dest[0], 0xAAAAAAAAu);
        ASSERT_EQ(dest[n + 1], 0xAAAAAAAAu);
      }
    }
  }
}

using Fn3 = std::function<uint32_t(uint32_t, uint32_t, uint32_t)>;

TEST(RopTest, NamedThreeOperandCodesMatchTheirFormulas) {
  struct Case {
    uint8_t code;
    const char* name;
    Fn3 f;  // (P, S, D)
  } cases[] = {
      {0x00, "BLACKNESS", [](uint32_t, uint32_t, uint32_t) { return 0u; }},
      {0x11, "NOTSRCERASE", [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
      {0x33, "NOTSRCCOPY", [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
      {0x44, "SRCERASE", [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
      {0x55, "DSTINVERT", [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
      {0x5A, "PATINVERT", [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
      {0x66, "SRCINVERT", [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
      {0x69, "PDSxxn", [](uint32_t p, uint32_t s, uint32_t d) { return ~(p ^ d ^ s); }},
      {0x88, "SRCAND", [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
      {0xAA, "D", [](uint32_t, uint32_t, uint32_t d) { return d; }},
      {0xB8, "PSDPxax", [](uint32_t p, uint32_t s, uint32_t d) { return ((d ^ p) & s) ^ p; }},
      {0xBB, "MERGEPAINT", [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
      {0xC0, "MERGECOPY", [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
      {0xCC, "SRCCOPY", [](uint32_t, uint32_t s, uint32_t) { return s; }},
      {0xE2, "DSPDxax", [](uint32_t p, uint32_t s, uint32_t d) { return ((p ^ d) & s) ^ d; }},
      {0xEE, "SRCPAINT", [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
      {0xF0, "PATCOPY", [](uint32_t p, uint32_t, uint32_t) { return p; }},
      {0xFB, "PATPAINT", [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
      {0xFF, "WHITENESS", [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFFFu; }},
  };
  const uint32_t words[] = {0x00000000, 0xFFFFFFFF, 0x12345678, 0xDEADBEEF, 0x0F0F00FF, 0x80000001};
  for (const Case& c : cases)
    for (uint32_t p : words)
      for (uint32_t s : words)
        for (uint32_t d : words)
          ASSERT_EQ(Rop3(c.code, p, s, d), c.f(p, s, d)) << c.name;
  // What each reads.
  EXPECT_TRUE(Rop3UsesSource(0xCC));
  EXPECT_FALSE(Rop3UsesPattern(0xCC));
  EXPECT_TRUE(Rop3UsesPattern(0xF0));
  EXPECT_FALSE(Rop3UsesSource(0x5A));
  EXPECT_TRUE(Rop3UsesPattern(0xB8) && Rop3UsesSource(0xB8));
  EXPECT_FALSE(Rop3UsesPattern(0x55) || Rop3UsesSource(0x55));
}

TEST(RopTest, TwoOperandCodesMatchTheirFormulas) {
  using Fn2 = uint32_t (*)(uint32_t, uint32_t);  // (pen, dest)
  struct Case {
    int code;
    Fn2 f;
    uint8_t rop3;
  } cases[] = {
      {1, [](uint32_t, uint32_t) { return 0u; }, 0x00},
      {2, [](uint32_t p, uint32_t d) { return ~(p | d); }, 0x05},
      {3, [](uint32_t p, uint32_t d) { return d & ~p; }, 0x0A},
      {4, [](uint32_t p, uint32_t) { return ~p; }, 0x0F},
      {5, [](uint32_t p, uint32_t d) { return p & ~d; }, 0x50},
      {6, [](uint32_t, uint32_t d) { return ~d; }, 0x55},
      {7, [](uint32_t p, uint32_t d) { return p ^ d; }, 0x5A},
      {8, [](uint32_t p, uint32_t d) { return ~(p & d); }, 0x5F},
      {9, [](uint32_t p, uint32_t d) { return p & d; }, 0xA0},
      {10, [](uint32_t p, uint32_t d) { return ~(p ^ d); }, 0xA5},
      {11, [](uint32_t, uint32_t d) { return d; }, 0xAA},
      {12, [](uint32_t p, uint32_t d) { return d | ~p; }, 0xAF},
      {13, [](uint32_t p, uint32_t) { return p; }, 0xF0},
      {14, [](uint32_t p, uint32_t d) { return p | ~d; }, 0xF5},
      {15, [](uint32_t p, uint32_t d) { return p | d; }, 0xFA},
      {16, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }, 0xFF},
  };
  const uint32_t words[] = {0, 0xFFFFFFFF, 0x12345678, 0xCAFEF00D, 0x00FF00FF};
  for (const Case& c : cases) {
    EXPECT_EQ(Rop2ToRop3(c.code), c.rop3) << c.code;
    // Pen bits 1100, destination 1010: the low nibble is code - 1.
    EXPECT_EQ(Rop2(c.code, 0xCCCCCCCC, 0xAAAAAAAA) & 0xF, uint32_t(c.code - 1)) << c.code;
    for (uint32_t p : words)
      for (uint32_t d : words) ASSERT_EQ(Rop2(c.code, p, d), c.f(p, d)) << c.code;
  }
  for (int outside : {0, 17, -1, 255}) {
    EXPECT_EQ(Rop2ToRop3(outside), 0xAA);
    EXPECT_EQ(Rop2(outside, 0x123, 0x456), 0x456u);
  }
}

TEST(RegionTest, UnionsIntersectionsAndRects) {
  Region r(IntRect{0, 0, 4, 4});
  r.Union(Region(IntRect{2, 2, 4, 4}));
  EXPECT_TRUE(r.Contains(5, 5));
  EXPECT_FALSE(r.Contains(5, 0));
  EXPECT_EQ(r.Bounds(), (IntRect{0, 0, 6, 6}));
  EXPECT_EQ(r.Rects().size(), 3u);  // rows 0-1, 2-3, 4-5
  Region i = r;
  i.Intersect(Region(IntRect{3, 3, 10, 10}));
  EXPECT_EQ(i.Rects(), (std::vector<IntRect>{{3, 3, 3, 3}}));
  r.Subtract(Region(IntRect{0, 0, 10, 10}));
  EXPECT_TRUE(r.empty());
  EXPECT_TRUE(Region(IntRect{0, 0, 0, 5}).empty());
  const IntRect two[] = {{0, 0, 1, 1}, {5, 5, 1, 1}};
  Region t(two);
  t.Translate(10, -5);
  EXPECT_TRUE(t.Contains(10, -5) && t.Contains(15, 0));
  EXPECT_EQ(t, Region(std::vector<IntRect>{{10, -5, 1, 1}, {15, 0, 1, 1}}));
}

// An arc scanned within a rectangle is the whole arc cut to it: the limit
// changes what is looked at, never which pixel a shape holds.
TEST(ScanTest, ArcsScannedWithinALimitAreTheWholeArcsCutToIt) {
  const IntRect ovals[] = {{0, 0, 9, 9}, {-7, 3, 20, 11}, {5, -4, 6, 30}, {2, 2, 1, 1}};
  const int arcs[][2] = {{0, 360}, {45, 90}, {-30, 200}, {350, 20}, {90, -135}};
  const IntRect limits[] = {{0, 0, 4, 4}, {-3, -3, 8, 40}, {6, 1, 30, 5}, {100, 100, 5, 5}, {-50, -50, 100, 100}};
  for (const IntRect& oval : ovals) {
    for (const auto& arc : arcs) {
      for (const IntRect& limit : limits) {
        Region expected = ScanArc(oval, arc[0], arc[1]);
        expected.Intersect(Region(limit));
        // By rectangles: an empty intersection keeps its old extents.
        EXPECT_EQ(ScanArc(oval, arc[0], arc[1], limit).Rects(), expected.Rects())
            << oval.x << "," << oval.y << " " << oval.width << "x" << oval.height << " arc " << arc[0] << "/"
            << arc[1] << " limit " << limit.x << "," << limit.y;
        if (arc[1] == 360) {
          Region whole = ScanOval(oval);
          whole.Intersect(Region(limit));
          EXPECT_EQ(ScanOval(oval, limit).Rects(), whole.Rects());
        }
      }
    }
  }
}

// A polygon scanned within a rectangle is the whole polygon cut to it, for
// convex, concave and self-crossing outlines.
TEST(ScanTest, PolygonsScannedWithinALimitAreTheWholePolygonsCutToIt) {
  const std::vector<std::vector<IntPoint>> polygons = {
      {{0, 0}, {9, 0}, {9, 7}},
      {{-7, 3}, {13, 1}, {4, 14}, {3, 6}},
      {{5, -4}, {8, 20}, {0, 6}, {12, 6}, {1, 20}},  // a star: its middle is outside
      {{2, 2}, {3, 2}, {3, 3}},
      {{-20, -20}, {30, -15}, {25, 30}, {-10, 25}, {5, 5}},
  };
  const IntRect limits[] = {{0, 0, 4, 4}, {-3, -3, 8, 40}, {6, 1, 30, 5}, {100, 100, 5, 5}, {-50, -50, 100, 100},
                            {3, 5, 1, 1}};
  for (size_t i = 0; i < polygons.size(); ++i) {
    for (const IntRect& limit : limits) {
      Region expected = ScanPolygon(polygons[i]);
      expected.Intersect(Region(limit));
      EXPECT_EQ(ScanPolygon(polygons[i], limit).Rects(), expected.Rects())
          << "polygon " << i << " limit " << limit.x << "," << limit.y << " " << limit.width << "x" << limit.height;
    }
  }
  // 2 x 10^8 rows whole; only the limit's eight are looked at.
  const std::vector<IntPoint> huge = {{-100000000, -100000000}, {100000000, -100000000}, {0, 100000000}};
  EXPECT_EQ(ScanPolygon(huge, IntRect{0, 0, 8, 8}), Region(IntRect{0, 0, 8, 8}));
}

// An oval far larger than what shows is scanned only where it shows (the
// whole one would be 4 * 10^16 pixels), at the ends of the coordinate range
// too.
TEST(ScanTest, AnOvalLargerThanItsLimitIsScannedOnlyInsideIt) {
  const IntRect huge{-100000000, -100000000, 200000000, 200000000};
  EXPECT_EQ(ScanOval(huge, IntRect{0, 0, 8, 8}), Region(IntRect{0, 0, 8, 8}));
  EXPECT_EQ(ScanArc(huge, 90, 90, IntRect{-4, -4, 8, 8}), Region(IntRect{0, 0, 4, 4}));
  const IntRect edge{INT32_MAX - 10, 0, 10, 10};
  EXPECT_EQ(ScanOval(edge, IntRect{INT32_MAX - 6, 4, 2, 2}), Region(IntRect{INT32_MAX - 6, 4, 2, 2}));
}

// Colours as 0xRRGGBB; the bitmaps keep the top byte opaque.
constexpr uint32_t kRed = 0xFFFF0000, kBlack = 0xFF000000;

TEST(BlitTest, SourceCopyWithinClipAndSourceBounds) {
  Bitmap32 src(4, 4), dst(8, 8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.Set(x, y, uint32_t(y * 16 + x));
  const Region clip(IntRect{0, 0, 8, 3});
  Blit3(dst, {2, 1, 6, 6}, 0xCC, {&src, 1, 1}, &clip);
  // Destination (2,1) takes source (1,1); the source ends at x 3, the clip
  // at row 2.
  EXPECT_EQ(dst.At(2, 1), kBlack | 0x11);
  EXPECT_EQ(dst.At(4, 2), kBlack | 0x23);
  EXPECT_EQ(dst.At(5, 1), kBlack);  // beyond the source
  EXPECT_EQ(dst.At(2, 3), kBlack);  // clipped
  EXPECT_EQ(dst.At(1, 1), kBlack);
}

TEST(BlitTest, PatternTilesFromItsOriginInDestinationPixels) {
  Bitmap32 cell(2, 2);
  cell.Set(0, 0, 0xFF0000);
  cell.Set(1, 0, 0x00FF00);
  cell.Set(0, 1, 0x0000FF);
  cell.Set(1, 1, 0xFFFFFF);
  for (auto [ox, oy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{-3, 5}}) {
    Bitmap32 dst(6, 6);
    Blit3(dst, {1, 1, 4, 4}, 0xF0, {nullptr, 0, 0, &cell, ox, oy});
    for (int y = 1; y < 5; ++y)
      for (int x = 1; x < 5; ++x)
        ASSERT_EQ(dst.At(x, y), cell.At(((x - ox) % 2 + 2) % 2, ((y - oy) % 2 + 2) % 2))
            << x << "," << y << " origin " << ox << "," << oy;
    EXPECT_EQ(dst.At(0, 0), kBlack);
  }
  // A cell too tall to tile every row in advance is tiled row by row.
  Bitmap32 tall(3, 3000);
  for (int y = 0; y < 3000; ++y)
    for (int x = 0; x < 3; ++x) tall.Set(x, y, uint32_t(y * 3 + x));
  Bitmap32 wide(2000, 3);
  Blit3(wide, {0, 0, 2000, 3}, 0xF0, {nullptr, 0, 0, &tall, 1, 2});
  for (int y = 0; y < 3; ++y)
    for (int x : {0, 1, 2, 1000, 1999})
      ASSERT_EQ(wide.At(x, y), tall.At(((x - 1) % 3 + 3) % 3, (y - 2 + 3000) % 3000))
          << x << "," << y;
}

// Codes of the pattern alone (and the two constants) within a clip of
// several rectangles, from an origin off the cell: each pixel as the
// one-pixel evaluator has it, nothing outside the clip touched.
TEST(BlitTest, CodesOfThePatternAloneFillEveryRectangleOfTheClip) {
  Bitmap32 cell(3, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) cell.Set(x, y, uint32_t(y * 0x10203 + x * 0x3050A + 0x405060));
  Region clip(IntRect{2, 1, 9, 4});
  clip.Union(Region(IntRect{5, 7, 12, 6}));
  clip.Union(Region(IntRect{0, 14, 3, 2}));
  for (uint8_t code : {0x00, 0x0F, 0xF0, 0xFF}) {
    Bitmap32 dst(20, 18);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 20; ++x) dst.Set(x, y, uint32_t(x * 0x0B0D + y * 0x110000));
    const Bitmap32 before = dst.Copy();
    Blit3(dst, {1, 0, 18, 17}, code, {nullptr, 0, 0, &cell, -4, 2}, &clip);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= 1 && x < 19 && y < 17 && clip.Contains(x, y);
        const uint32_t p = cell.At(((x + 4) % 3 + 3) % 3, ((y - 2) % 5 + 5) % 5);
        const uint32_t want = inside ? (Rop3(code, p, 0, before.At(x, y)) | kBlack) : before.At(x, y);
        ASSERT_EQ(dst.At(x, y), want) << "code " << int(code) << " at " << x << "," << y;
      }
  }
}

TEST(BlitTest, ThreeOperandTransparencyCode) {
  // 0xB8 with a black-and-white source: where the source is white the
  // destination stays, where it is black the pattern colour lands.
  Bitmap32 src(2, 1), dst(2, 1), pen(1, 1);
  src.Set(0, 0, 0xFFFFFF);
  src.Set(1, 0, 0x000000);
  dst.Set(0, 0, 0x123456);
  dst.Set(1, 0, 0x123456);
  pen.Set(0, 0, 0x00FF00);
  Blit3(dst, {0, 0, 2, 1}, 0xB8, {&src, 0, 0, &pen, 0, 0});
  EXPECT_EQ(dst.At(0, 0), kBlack | 0x123456);
  EXPECT_EQ(dst.At(1, 0), kBlack | 0x00FF00);
}

TEST(BlitTest, OverlappingCopyWithinOneBitmap) {
  for (int shift : {1, -1}) {
    Bitmap32 b(8, 1);
    for (int x = 0; x < 8; ++x) b.Set(x, 0, uint32_t(x));
    // Move columns 2..5 by shift; what is read is what was there before.
    Blit3(b, {2 + shift, 0, 4, 1}, 0xCC, {&b, 2, 0});
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.At(2 + shift + x, 0), kBlack | uint32_t(2 + x));
  }
}

TEST(BlitTest, TwoOperandFillAndImageRoundTrip) {
  Bitmap32 b(4, 2);
  b.Set(0, 0, 0x00FFFF);
  const IntRect rects[] = {{0, 0, 2, 1}, {3, 1, 1, 1}};
  Fill2(b, Region(rects), 7, 0xFF0000);  // pen xor destination
  EXPECT_EQ(b.At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b.At(1, 0), kRed);
  EXPECT_EQ(b.At(3, 1), kRed);
  EXPECT_EQ(b.At(2, 0), kBlack);
  Fill2(b, Region(IntRect{0, 1, 4, 1}), 6, 0);  // not destination
  EXPECT_EQ(b.At(0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(b.At(3, 1), kBlack | 0x00FFFF);

  const Image img = b.ToImage();
  EXPECT_EQ(img.PixelAt(1, 0), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(img.PixelAt(3, 1), (Image::Pixel{0, 255, 255, 255}));
  const Bitmap32 back = Bitmap32::FromImage(img);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(back.At(x, y), b.At(x, y));
  EXPECT_EQ(Bitmap32::FromImage(img).At(0, 0), 0xFFFFFFFFu);
  // A snapshot paints the same colours on a context.
  gfx::BitmapContext ctx(4, 2, gfx::BitmapContext::Origin::kTopLeft);
  ctx.DrawImage(gfx::Rect(0, 0, 4, 2), b.Snapshot(), {gfx::Rect(), false, false});
  const Image painted = ctx.ToImage();
  EXPECT_TRUE(std::equal(painted.pixels().begin(), painted.pixels().end(), img.pixels().begin()));
  EXPECT_TRUE(Bitmap32().Snapshot().empty());
  EXPECT_FALSE(Bitmap32().NewContext());
  EXPECT_TRUE(Bitmap32(0, 4).empty());
  EXPECT_TRUE(Bitmap32(40000, 1).empty());
  EXPECT_EQ(b.At(-1, 0), 0u);
}

TEST(BlitTest, ContextsDrawStraightIntoTheBitmap) {
  Bitmap32 b(8, 4);
  {
    std::unique_ptr<Context> ctx = b.NewContext();
    ASSERT_TRUE(ctx);
    ctx->SetAntialias(false);
    ctx->SetFillColor({0, 0, 1, 1});
    ctx->FillRect(gfx::Rect(0, 0, 4, 2));  // top left, y down
    ctx->SetFillColor({1, 1, 1, 0.5});     // over: the bitmap stays opaque
    ctx->FillRect(gfx::Rect(4, 0, 4, 4));
  }
  EXPECT_EQ(b.At(1, 1), 0xFF0000FFu);
  EXPECT_EQ(b.At(1, 3), kBlack);
  EXPECT_NEAR(int(b.At(6, 3) & 0xFF), 128, 1);
  EXPECT_EQ(b.At(6, 3) >> 24, 0xFFu);
  // Raster operations go on over what the context drew.
  Fill2(b, Region(IntRect{0, 0, 8, 4}), 6, 0);  // not destination
  EXPECT_EQ(b.At(1, 1), 0xFFFFFF00u);
  EXPECT_EQ(b.At(1, 3), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace platform::gfx::raster

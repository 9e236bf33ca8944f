// Shapes painted through a port: rectangles, frames, regions and patterns
// with an origin pixel for pixel; polygons and arcs against their areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appshare/playback/as_quickdraw.h"

namespace {

using platform::gfx::raster::Bitmap32;

// The bitmap as rows of '#' (not black) and '.' (black).
std::vector<std::string> Picture(const Bitmap32& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.height(); ++y) {
    std::string row;
    for (int x = 0; x < b.width(); ++x) row += (b.At(x, y) & 0xFFFFFF) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

struct Fixture {
  Bitmap32 bits{8, 6};
  GrafPort port;
  Fixture() {
    InitPortOver(port, bits);
    port.foreColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    port.backColor = RGBColor{0, 0, 0};
    SetPort(&port);
  }
  ~Fixture() { SetPort(nullptr); }
};

TEST(ShapesTest, RectFrameAndClipAreExact) {
  Fixture f;
  ClipRect(Rect{0, 0, 6, 7});
  PaintRect(Rect{1, 1, 3, 9});  // right edge past the clip
  EXPECT_EQ(Picture(f.bits),
            (std::vector<std::string>{"........", ".######.", ".######.", "........", "........", "........"}));
  Fixture g;
  FrameRect(Rect{0, 0, 5, 6});
  EXPECT_EQ(Picture(g.bits),
            (std::vector<std::string>{"######..", "#....#..", "#....#..", "#....#..", "######..", "........"}));
}

TEST(ShapesTest, PatternFollowsItsOriginAndTheModeApplies) {
  Fixture f;
  const Pattern checker = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  std::copy(checker, checker + 8, f.port.penPat);
  f.port.patOriginH = 1;
  PaintRect(Rect{0, 0, 2, 4});
  EXPECT_EQ(Picture(f.bits)[0], ".#.#....");
  EXPECT_EQ(Picture(f.bits)[1], "#.#.....");
  // patXor over what is there inverts where the pattern is set.
  f.port.penMode = patXor;
  f.port.patOriginH = 0;
  PaintRect(Rect{0, 0, 1, 4});
  EXPECT_EQ(Picture(f.bits)[0], "........");
}

TEST(ShapesTest, RegionsAndOriginShiftTogether) {
  Fixture f;
  SetOrigin(10, 20);  // local (10, 20) is the top-left pixel
  platform::gfx::raster::Region local(platform::gfx::raster::IntRect{11, 21, 2, 1});
  local.Union(platform::gfx::raster::Region(platform::gfx::raster::IntRect{16, 25, 5, 5}));
  PaintRgn(local);
  EXPECT_EQ(Picture(f.bits),
            (std::vector<std::string>{"........", ".##.....", "........", "........", "........", "......##"}));
}

TEST(ShapesTest, EvenOddPolygonAndArcs) {
  Bitmap32 bits(40, 40);
  GrafPort port;
  InitPortOver(port, bits);
  port.foreColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  SetPort(&port);
  // A square traced twice over its middle: the inner part is crossed twice.
  const std::vector<Point> square = {{0, 0}, {0, 20}, {20, 20}, {20, 0}};
  PaintPoly(square);
  int lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) lit += (bits.At(x, y) & 0xFFFFFF) != 0;
  EXPECT_EQ(lit, 400);
  Bitmap32 star_bits(40, 40);
  InitPortOver(port, star_bits);
  port.foreColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  // A five-point star: its centre is outside by the even-odd rule.
  const std::vector<Point> star = {{2, 20}, {38, 31}, {14, 2}, {14, 38}, {38, 9}};
  PaintPoly(star);
  EXPECT_EQ(star_bits.At(20, 20) & 0xFFFFFF, 0u);
  EXPECT_NE(star_bits.At(20, 4) & 0xFFFFFF, 0u);

  // A quarter from 12 to 3 o'clock of a 20 x 40 oval: about a quarter of
  // its area (pi * 10 * 20 / 4), all in the top-right quadrant.
  Bitmap32 arc_bits(40, 40);
  InitPortOver(port, arc_bits);
  port.foreColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  PaintArc(Rect{0, 0, 40, 20}, 0, 90);
  int in = 0, outside_quadrant = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (arc_bits.At(x, y) & 0xFFFFFF) {
        ++in;
        outside_quadrant += (x < 10 || y >= 20);
      }
  EXPECT_NEAR(in, 157, 10);
  EXPECT_EQ(outside_quadrant, 0);
  // Angles are measured against the rectangle: pixel (15, 9) lies 28
  // degrees from 12 o'clock, but 46 against this tall rectangle.
  for (int arc : {40, 50}) {
    Bitmap32 part(40, 40);
    InitPortOver(port, part);
    port.foreColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    PaintArc(Rect{0, 0, 40, 20}, 0, int16_t(arc));
    EXPECT_NE(part.At(11, 12) & 0xFFFFFF, 0u) << arc;  // near 12 o'clock
    EXPECT_EQ((part.At(15, 9) & 0xFFFFFF) != 0, arc == 50);
  }
  // A negative arc runs the other way: 12 to 9 o'clock.
  Bitmap32 back(40, 40);
  InitPortOver(port, back);
  port.foreColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  PaintArc(Rect{0, 0, 40, 20}, 0, -90);
  EXPECT_NE(back.At(5, 15) & 0xFFFFFF, 0u);
  EXPECT_EQ(back.At(15, 15) & 0xFFFFFF, 0u);
  SetPort(nullptr);
}

}  // namespace

namespace {

TEST(ShapesTest, TextDrawsFromThePenWithinTheClip) {
  Bitmap32 bits(100, 40);
  GrafPort port;
  InitPortOver(port, bits);
  port.foreColor = RGBColor{0xFFFF, 0, 0};
  port.txSize = 20;
  port.txFont = GetFNum("no such face 77");
  SetPort(&port);
  ClipRect(Rect{0, 0, 40, 30});
  MoveTo(5, 30);
  DrawText("HH");
  EXPECT_GT(port.penLoc.h, 5 + 20);
  int lit = 0, right = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (bits.At(x, y) & 0xFFFFFF) {
        ++lit;
        right = std::max(right, x);
        EXPECT_EQ(bits.At(x, y) & 0xFFFFFF, 0xFF0000u);
      }
  EXPECT_GT(lit, 40);
  EXPECT_LT(right, 30);
  SetPort(nullptr);
}

}  // namespace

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

TEST(ShapesTest, LinesAcrossTheWholeCoordinateRangePaintWhatTheClipShows) {
  // Corner to corner of the 16-bit range: the diagonal through the bitmap,
  // and nothing of the tens of thousands of pixels beyond it (gathering those
  // took seconds a line). The clip cuts it as any shape.
  const std::vector<std::string> diagonal = {"#.......", ".#......", "..#.....",
                                             "...#....", "....#...", ".....#.."};
  {
    Fixture f;
    MoveTo(-32768, -32768);
    LineTo(32767, 32767);
    EXPECT_EQ(Picture(f.bits), diagonal);
  }
  {
    Fixture f;
    MoveTo(0, 0);
    LineTo(5, 5);
    EXPECT_EQ(Picture(f.bits), diagonal);
  }
  {
    Fixture f;
    ClipRect(Rect{2, 0, 4, 8});
    MoveTo(32767, 32767);
    LineTo(-32768, -32768);
    EXPECT_EQ(Picture(f.bits), (std::vector<std::string>{"........", "........", "..#.....", "...#....",
                                                         "........", "........"}));
  }
  {
    Fixture f;
    MoveTo(-32768, 100);
    LineTo(32767, 100);  // below the bitmap
    EXPECT_EQ(Picture(f.bits), (std::vector<std::string>(6, "........")));
  }
}

// A line that starts, ends or passes off the bitmap paints there what the
// same line drawn whole on a larger bitmap shows through that window, for
// every slope, pen size and clip.
TEST(ShapesTest, ALineOverTheEdgesIsTheWindowOfTheWholeLine) {
  constexpr int kOff = 100;
  const struct {
    int16_t x0, y0, x1, y1, pw, ph;
    bool clipped;
  } cases[] = {
      {-80, -50, 60, 40, 1, 1, false}, {70, -60, -40, 50, 1, 1, false}, {-90, 3, 90, 4, 1, 1, false},
      {3, -90, 4, 90, 1, 1, false},    {-80, 20, 2, -3, 1, 1, false},   {50, 50, 7, 5, 3, 2, false},
      {-60, -60, -3, -1, 4, 4, false}, {-60, -60, -4, -1, 4, 4, false}, {20, -30, -30, 20, 2, 3, false},
      {-50, 10, -2, 4, 1, 1, false},   {-50, 4, -2, 4, 3, 1, false},    {9, 90, 9, -90, 1, 1, false},
      {90, 7, -90, 2, 2, 2, false},    {5, -20, 12, 40, 1, 1, false},   {0, 2, 10, 7, 1, 1, false},
      {2, 30, 0, -30, 1, 1, false},    {-70, -20, 80, 30, 1, 1, true},  {60, 70, -60, -50, 2, 2, true},
  };
  for (const auto& c : cases) {
    Bitmap32 whole(8 + 2 * kOff, 6 + 2 * kOff);
    GrafPort big;
    InitPortOver(big, whole);
    big.foreColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    SetPort(&big);
    if (c.clipped) ClipRect(Rect{kOff + 1, kOff + 2, kOff + 5, kOff + 6});
    PenSize(c.pw, c.ph);
    MoveTo(int16_t(c.x0 + kOff), int16_t(c.y0 + kOff));
    LineTo(int16_t(c.x1 + kOff), int16_t(c.y1 + kOff));
    Fixture f;
    if (c.clipped) ClipRect(Rect{1, 2, 5, 6});
    PenSize(c.pw, c.ph);
    MoveTo(c.x0, c.y0);
    LineTo(c.x1, c.y1);
    EXPECT_EQ(f.port.penLoc.h, c.x1);
    std::vector<std::string> window;
    for (int y = 0; y < 6; ++y) {
      std::string row;
      for (int x = 0; x < 8; ++x) row += (whole.At(x + kOff, y + kOff) & 0xFFFFFF) ? '#' : '.';
      window.push_back(row);
    }
    EXPECT_EQ(Picture(f.bits), window) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1 << " pen " << c.pw
                                       << "x" << c.ph << (c.clipped ? " clipped" : "");
  }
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

// Over an area wider than its cell a pattern repeats from its origin, and
// every pattern mode works on each pixel (black is one: "or" darkens).
TEST(ShapesTest, AWideAreaRepeatsTheCellAndEachModeWorksOnEveryPixel) {
  GWorldPtr cell = nullptr;
  ASSERT_EQ(NewGWorld(&cell, 32, Rect{0, 0, 2, 3}, nullptr, nullptr, 0), 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) cell->bits.Set(x, y, 0x3C0000u * uint32_t(x + 1) + 0x00A5u * uint32_t(y + 1));
  PixPat pat;
  pat.patType = 1;
  pat.patMap = GetGWorldPixMap(cell);
  PixPat* pat_ptr = &pat;
  const auto dest = [](int x, int y) { return (0x2468ACu * uint32_t(x + 3 * y + 1)) & 0xFFFFFF; };
  struct Case {
    int16_t mode;
    uint32_t (*result)(uint32_t p, uint32_t d);
  };
  const Case cases[] = {
      {patCopy, [](uint32_t p, uint32_t) { return p; }},
      {patOr, [](uint32_t p, uint32_t d) { return p & d; }},
      {patXor, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
      {patBic, [](uint32_t p, uint32_t d) { return ~p | d; }},
      {notPatCopy, [](uint32_t p, uint32_t) { return ~p; }},
      {notPatOr, [](uint32_t p, uint32_t d) { return ~p & d; }},
      {notPatXor, [](uint32_t p, uint32_t d) { return p ^ d; }},
      {notPatBic, [](uint32_t p, uint32_t d) { return p | d; }},
  };
  const auto painted_over = [&] {
    Bitmap32 bits(24, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 24; ++x) bits.Set(x, y, dest(x, y));
    return bits;
  };
  for (const Case& c : cases) {
    Bitmap32 bits = painted_over();
    GrafPort port;
    InitPortOver(port, bits);
    SetPort(&port);
    port.patOriginH = 1;
    port.patOriginV = 1;
    PenPixPat(&pat_ptr);
    PenMode(c.mode);
    PaintRect(Rect{1, 2, 4, 21});  // 19 pixels wide, 3 rows
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 24; ++x) {
        const bool inside = x >= 2 && x < 21 && y >= 1 && y < 4;
        const uint32_t p = cell->bits.At(((x - 1) % 3 + 3) % 3, ((y - 1) % 2 + 2) % 2) & 0xFFFFFF;
        const uint32_t want = inside ? c.result(p, dest(x, y)) & 0xFFFFFF : dest(x, y);
        ASSERT_EQ(bits.At(x, y) & 0xFFFFFF, want) << "mode " << c.mode << " at " << x << "," << y;
      }
    }
  }
  // One solid colour, transparent: the back colour leaves what is there.
  for (const uint32_t colour : {0xFFFFFFu, 0x40C020u}) {  // the port's back colour is white
    Bitmap32 bits = painted_over();
    GrafPort port;
    InitPortOver(port, bits);
    SetPort(&port);
    PixPatHandle solid = NewPixPat();
    MakeRGBPat(solid, RGBColor{uint16_t((colour >> 16) * 0x101), uint16_t(((colour >> 8) & 0xFF) * 0x101),
                               uint16_t((colour & 0xFF) * 0x101)});
    PenPixPat(solid);
    PenMode(transparent);
    PaintRect(Rect{0, 0, 5, 24});
    EXPECT_EQ(bits.At(13, 2) & 0xFFFFFF, colour == 0xFFFFFF ? dest(13, 2) : colour);
    DisposePixPat(solid);
  }
  SetPort(nullptr);
  DisposeGWorld(cell);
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

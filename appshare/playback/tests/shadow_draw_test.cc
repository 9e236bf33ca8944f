// The drawing primitives pixel for pixel on small worlds: pattern tiling and
// chunks, the highlight swap, the skipped strip and the width limit of
// copies, clips left behind, paths by figure count, text placement.
#include "appshare/playback/as_shadow_draw.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appshare/playback/as_qd_helpers.h"
#include "appshare/util/as_trace.h"

namespace {

// Each test draws into a fresh offscreen world through one drawing call and then reads single
// pixels or counts a colour. The calls take no target: they draw into the current port, so the
// world made last with its default arguments receives the output, while sources and pattern cells
// are made without becoming current. Trace lines collect in a shared buffer that a test empties
// just before the call whose messages it checks. The number of pattern chunks is likewise read
// back through a testing hook after the fill.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// Owns a 32-bit offscreen world for the length of a scope. The tests count on a new world being
// white, since they compare untouched pixels with kWhite without filling first.
struct World {
  GWorldPtr world = nullptr;
  World(int w, int h, bool current = true) {
    NewGWorld(&world, 32, Rect{0, 0, int16_t(h), int16_t(w)}, nullptr, nullptr, 0);
    // Pass false for a world that is only read from; otherwise it would take over as the drawing
    // target.
    if (current) SetPort(GWorldPort(world));
  }
  ~World() { DisposeGWorld(world); }
  // Masks off the top byte, which carries no colour, so results compare directly with 0xRRGGBB
  // constants.
  uint32_t At(int x, int y) const { return world->bits.At(x, y) & 0xFFFFFF; }
  void Set(int x, int y, uint32_t rgb) { world->bits.Set(x, y, rgb); }
  void Fill(uint32_t rgb) {
    for (int y = 0; y < world->bits.height(); ++y)
      for (int x = 0; x < world->bits.width(); ++x) Set(x, y, rgb);
  }
  int Count(uint32_t rgb) const {
    int n = 0;
    for (int y = 0; y < world->bits.height(); ++y)
      for (int x = 0; x < world->bits.width(); ++x) n += At(x, y) == rgb;
    return n;
  }
  PixMapHandle Map() { return GetGWorldPixMap(world); }
};

// A full-colour pattern over a world's pixels.
struct CellPattern {
  PixPat pat;
  PixPat* ptr = &pat;
  explicit CellPattern(World& cell) {
    // Type 1 marks a full-colour pixel pattern. Its pixels are those of the cell, borrowed rather
    // than copied here, so the cell must outlive this struct.
    pat.patType = 1;
    pat.patMap = cell.Map();
  }
  // A handle is a pointer to a pointer, so this gives out the address of a member; it holds only
  // while the struct exists and stays where it is.
  PixPatHandle Handle() { return &ptr; }
};

// Repeats each 8-bit channel in both halves of a 16-bit one, so 0xFF becomes 0xFFFF and 0x12
// becomes 0x1212; a plain shift would leave full white short of 0xFFFF.
RGBColor Colour(uint32_t rgb) {
  auto widen = [](uint32_t v) { return uint16_t(v << 8 | v); };
  return RGBColor{widen((rgb >> 16) & 0xFF), widen((rgb >> 8) & 0xFF), widen(rgb & 0xFF)};
}

// Takes left, top, width and height, unlike Rect, whose fields run top, left, bottom, right.
ShRegion Box(int x, int y, int w, int h) { return ShRegion(platform::gfx::raster::IntRect{x, y, w, h}); }

TEST(ShadowDrawTest, ABrushThatIsNoPowerOfTwoIsTiledByCopyingFromTheRectangleCorner) {
  World cell(3, 3, false);
  // Gives the nine pixels nine different colours, for example 0x300020 at (2, 1), so a tile
  // shifted or mirrored by even one pixel is noticed.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) cell.Set(x, y, uint32_t(0x100000 * (x + 1) + 0x10 * (y + 1)));
  CellPattern pattern(cell);
  World target(12, 12);
  AsTakeTracesForTesting();
  ShadowPatternBlt(Rect{1, 1, 11, 11}, Colour(kWhite), Colour(0), patCopy, pattern.Handle(), nullptr, 0, nullptr);
  // Ten pixels at three per tile need three whole tiles and a remainder of one, so four each way.
  EXPECT_EQ(ShadowPatternChunksForTesting(), 16);  // 4 x 4, the last ones 1 pixel
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 1 && x < 11 && y >= 1 && y < 11;
      // Tiling counts from the rectangle's corner at (1, 1): target (4, 1) shows cell (0, 0)
      // again. The ring outside the rectangle must stay white.
      EXPECT_EQ(target.At(x, y), inside ? cell.At((x - 1) % 3, (y - 1) % 3) : kWhite) << x << "," << y;
    }
  }
  auto traces = AsTakeTracesForTesting();
  bool named = false;
  for (const auto& t : traces) named |= t.text == "Using My own pattern blit, ptnw=3ptnh=3, xPats=4, yPats=4";
  EXPECT_TRUE(named);
}

TEST(ShadowDrawTest, APowerOfTwoBrushIsPaintedInChunksOfAHundred) {
  World cell(8, 8, false);
  cell.Fill(kRed);
  cell.Set(1, 1, kBlue);
  CellPattern pattern(cell);
  {
    World target(12, 12);
    ShadowPatternBlt(Rect{1, 1, 11, 11}, Colour(kWhite), Colour(0), patCopy, pattern.Handle(), nullptr, 0, nullptr);
    EXPECT_EQ(ShadowPatternChunksForTesting(), 1);
    // Painted with the pen's pattern, which lines up with the port.
    EXPECT_EQ(target.At(1, 1), kBlue);
    // Blue sits at cell (1, 1) and recurs every 8 pixels of the port, so at 1 + 8 = 9. Aligned to
    // the rectangle's corner instead, it would have landed on (2, 2), which is checked to be red.
    EXPECT_EQ(target.At(9, 9), kBlue);
    EXPECT_EQ(target.At(2, 2), kRed);
  }
  World wide(260, 130);
  ShadowPatternBlt(Rect{0, 0, 120, 250}, Colour(kWhite), Colour(0), patCopy, pattern.Handle(), nullptr, 0, nullptr);
  // The rectangle is 250 wide and 120 high: columns of 100, 100 and 50 by rows of 100 and 20 make
  // 3 x 2 chunks.
  EXPECT_EQ(ShadowPatternChunksForTesting(), 6);
  EXPECT_EQ(wide.Count(kWhite), 260 * 130 - 250 * 120);
}

TEST(ShadowDrawTest, AHugeFillPaintsOnlyTheChunksOverThePort) {
  // A solid pattern knows no tile limit; a full-colour cell does.
  PixPatHandle red = NewPixPat();
  MakeRGBPat(red, Colour(kRed));
  World target(12, 12);
  ShadowPatternBlt(Rect{-30000, -30000, 30000, 30000}, Colour(kWhite), Colour(0), patCopy, red, nullptr, 0, nullptr);
  EXPECT_EQ(target.Count(kRed), 144);
  // Chunks start at -30000 and step by 100, so one starts exactly at 0 and covers the whole 12 x
  // 12 port; the other chunks of the 60000-pixel square are not painted.
  EXPECT_EQ(ShadowPatternChunksForTesting(), 1);
  DisposePixPat(red);
  World cell(8, 8, false);
  cell.Fill(kBlue);
  CellPattern pattern(cell);
  SetPort(GWorldPort(target.world));
  ShadowPatternBlt(Rect{-30000, -30000, 30000, 30000}, Colour(kWhite), Colour(0), patCopy, pattern.Handle(), nullptr,
                   0, nullptr);
  // The same rectangle with an 8 x 8 cell is over the tile limit and is refused whole, even though
  // only a small part of it meets the port.
  EXPECT_EQ(target.Count(kBlue), 0);
}

TEST(ShadowDrawTest, APatternOriginShiftsThePatternNotThePixels) {
  World cell(8, 8, false);
  cell.Fill(kRed);
  cell.Set(0, 0, kBlue);
  CellPattern pattern(cell);
  World target(16, 16);
  const Point origin{2, 3};  // v, h
  ShadowPatternBlt(Rect{0, 0, 16, 16}, Colour(kWhite), Colour(0), patCopy, pattern.Handle(), nullptr, 0, &origin);
  // No white left means the full rectangle was painted; had the origin moved the pixels as well, a
  // strip at the edge would have been missed.
  EXPECT_EQ(target.Count(kWhite), 0);
  // Cell pixel (0, 0) moves to h = 3, v = 2, and repeats 8 further on at (11, 10).
  EXPECT_EQ(target.At(3, 2), kBlue);
  EXPECT_EQ(target.At(11, 10), kBlue);
  EXPECT_EQ(target.At(0, 0), kRed);
}

TEST(ShadowDrawTest, TheHighlightSwapsBackAndHighlightColoursAndPaintsNoPattern) {
  World cell(8, 8, false);
  cell.Fill(kRed);
  CellPattern pattern(cell);
  World target(4, 1);
  target.Set(0, 0, 0x00FF00);  // the back colour
  target.Set(1, 0, kBlue);     // the highlight colour
  target.Set(2, 0, 0x123456);
  target.Set(3, 0, 0x00FF00);
  // The 1 after the null clip asks for the highlight. The rectangle spans x = 0 to 2, so the
  // fourth pixel, though in the back colour, must not change.
  ShadowPatternBlt(Rect{0, 0, 1, 3}, Colour(0x00FF00), Colour(kBlue), patCopy, pattern.Handle(), nullptr, 1, nullptr);
  EXPECT_EQ(target.At(0, 0), kBlue);
  EXPECT_EQ(target.At(1, 0), 0x00FF00u);
  // A colour that is neither of the two swapped ones passes through untouched.
  EXPECT_EQ(target.At(2, 0), 0x123456u);
  EXPECT_EQ(target.At(3, 0), 0x00FF00u);  // outside the rectangle
  EXPECT_EQ(target.Count(kRed), 0);
  // QuickDraw highlights while this bit is clear, so it must be set again afterwards or a later
  // drawing call would highlight too.
  EXPECT_NE(LMGetHiliteMode() & kHiliteBit, 0);
}

TEST(ShadowDrawTest, PatternFillsRefuseMissingPatternsAndTooManyTiles) {
  World cell(3, 3, false);
  cell.Fill(kRed);
  CellPattern pattern(cell);
  World target(8, 8);
  AsTakeTracesForTesting();
  ShadowPatternBlt(Rect{0, 0, 8, 8}, Colour(kWhite), Colour(0), patCopy, nullptr, nullptr, 0, nullptr);
  auto traces = AsTakeTracesForTesting();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back().level, 4);
  EXPECT_EQ(traces.back().text, "ShadowPatternBlt. hPixPat = nil");
  // Turned inside out: the unsigned count is far beyond the limit.
  ShadowPatternBlt(Rect{0, 8, 8, 0}, Colour(kWhite), Colour(0), patCopy, pattern.Handle(), nullptr, 0, nullptr);
  // Covers both calls above. In the second, left is 8 and right is 0, so the width of -8 turns
  // into a huge number once read as unsigned.
  EXPECT_EQ(target.Count(kRed), 0);
}

TEST(ShadowDrawTest, CopiesSkipTheSendersStripAndWidePixelMaps) {
  World source(600, 6, false);
  source.Fill(kRed);
  // The first case is the skipped strip, 5 rows high and starting at x = 576. The others each
  // change one thing, a sixth row or a start one pixel further left, and are drawn.
  struct Case {
    Rect from;
    bool drawn;
  } cases[] = {{Rect{0, 576, 5, 592}, false}, {Rect{0, 576, 6, 592}, true}, {Rect{0, 575, 5, 591}, true}};
  for (const Case& c : cases) {
    World target(16, 6);
    ShadowMemoryBlt(Rect{0, 0, int16_t(c.from.bottom - c.from.top), 16}, srcCopy, c.from, Colour(0), Colour(0),
                    source.Map(), nullptr);
    EXPECT_EQ(target.Count(kRed) > 0, c.drawn) << c.from.bottom << "," << c.from.left;
  }
  // Tests the limit from both sides. Only 4 pixels are copied either way, so it is the width of
  // the source map that decides, not that of the copied rectangle.
  for (int right : {4000, 4001}) {
    World wide(right, 1, false);
    wide.Fill(kBlue);
    World target(4, 1);
    ShadowMemoryBlt(Rect{0, 0, 1, 4}, srcCopy, Rect{0, 0, 1, 4}, Colour(0), Colour(0), wide.Map(), nullptr);
    EXPECT_EQ(target.Count(kBlue), right == 4000 ? 4 : 0) << right;
  }
  World target(4, 1);
  AsTakeTracesForTesting();
  ShadowMemoryBlt(Rect{0, 0, 1, 4}, srcCopy, Rect{0, 0, 1, 4}, Colour(0), Colour(0), nullptr, nullptr);
  EXPECT_EQ(AsTakeTracesForTesting().back().text, "ShadowMemoryBlt. hPixMap = nil");
}

TEST(ShadowDrawTest, AWideSourceIsTracedAndDrawn) {
  World source(1001, 1, false);
  source.Fill(kRed);
  World target(1001, 1);
  AsTakeTracesForTesting();
  ShadowMemoryBlt(Rect{0, 0, 1, 1001}, srcCopy, Rect{0, 0, 1, 1001}, Colour(0), Colour(0), source.Map(), nullptr);
  EXPECT_EQ(target.Count(kRed), 1001);
  // Sizes are traced as (width,height). The line is expected first in the buffer, hence the
  // emptying before the call.
  EXPECT_EQ(AsTakeTracesForTesting().front().text, "ShadowMemoryBlt----pSrcRect=(1001,1),pDestRect=(1001,1)");
}

TEST(ShadowDrawTest, ACopyWithoutClipKeepsTheClipOfThePrimitiveBefore) {
  World source(10, 10, false);
  source.Fill(kRed);
  World target(10, 10);
  const ShRegion small = Box(2, 2, 3, 3);
  // The 1 x 1 rectangle at the origin lies outside the clip, so the call's one lasting effect is
  // the clip it leaves on the port.
  ShadowOpaqueRectangle(Rect{0, 0, 1, 1}, Colour(kBlue), &small);  // draws nothing, leaves the clip
  ShadowMemoryBlt(Rect{0, 0, 10, 10}, srcCopy, Rect{0, 0, 10, 10}, Colour(0), Colour(0), source.Map(), nullptr);
  // A null clip means the port's clip stays as it is, not that there is none: of 100 copied pixels
  // only the 3 x 3 box from (2, 2) to (4, 4) gets through.
  EXPECT_EQ(target.Count(kRed), 9);
  EXPECT_EQ(target.At(2, 2), kRed);
  EXPECT_EQ(target.At(5, 5), kWhite);
}

TEST(ShadowDrawTest, DestinationOperations) {
  World target(4, 1);
  target.Fill(0x102030);
  PixPatHandle black = NewPixPat();
  MakeRGBPat(black, Colour(0));
  ShadowDestinationBlt(Rect{0, 0, 1, 1}, 0, black, nullptr);
  // Operation 2 inverts what is there and needs no pattern: 0x102030 becomes 0xEFDFCF.
  ShadowDestinationBlt(Rect{0, 1, 1, 2}, 2, nullptr, nullptr);
  AsTakeTracesForTesting();
  ShadowDestinationBlt(Rect{0, 2, 1, 3}, 1, nullptr, nullptr);
  EXPECT_EQ(AsTakeTracesForTesting().back().text, "ShadowDestinationBlt. hPixPat = nil");
  // Operation 3 has a pattern and still must leave its pixel alone, unlike operation 1 above,
  // which stops because its pattern is missing.
  ShadowDestinationBlt(Rect{0, 3, 1, 4}, 3, black, nullptr);
  DisposePixPat(black);
  EXPECT_EQ(target.At(0, 0), 0u);
  EXPECT_EQ(target.At(1, 0), 0xEFDFCFu);
  EXPECT_EQ(target.At(2, 0), 0x102030u);
  EXPECT_EQ(target.At(3, 0), 0x102030u);
}

TEST(ShadowDrawTest, PathFillsOneFigureAsAPolygonAndSeveralAsARegion) {
  PixPatHandle red = NewPixPat();
  MakeRGBPat(red, Colour(kRed));
  const std::vector<Point> poly{{1, 1}};  // only its presence counts
  {
    // One square, closed by its last point.
    const TSPoint16 points[] = {{{}, 1, 1}, {{}, 9, 1}, {{}, 9, 9}, {{}, 1, 9}};
    // One type per point: 6 starts a figure, 2 adds a line, 3 adds a line and closes the figure.
    // The number of starts decides between polygon and region.
    const uint8_t types[] = {6, 2, 2, 3};
    World target(10, 10);
    EXPECT_EQ(ShadowPathFill(&poly, 1, Colour(0), Colour(0), red, nullptr, 4, points, types, 2, 0, nullptr), 1);
    // Corners at 1 and 9 enclose 8 x 8 pixels, as the right and bottom edges are not painted.
    EXPECT_EQ(target.Count(kRed), 64);
  }
  {
    // Two nested squares: the inner one is a hole.
    const TSPoint16 points[] = {{{}, 0, 0}, {{}, 10, 0}, {{}, 10, 10}, {{}, 0, 10},
                                {{}, 3, 3}, {{}, 7, 3},  {{}, 7, 7},   {{}, 3, 7}};
    const uint8_t types[] = {6, 2, 2, 3, 6, 2, 2, 3};
    World target(10, 10);
    ShadowPathFill(&poly, 1, Colour(0), Colour(0), red, nullptr, 8, points, types, 2, 0, nullptr);
    // The outer square has 100 pixels and the hole from 3 to 7 takes out 4 x 4.
    EXPECT_EQ(target.Count(kRed), 100 - 16);
    EXPECT_EQ(target.At(5, 5), kWhite);
  }
  {
    // A Bezier segment draws no curve: only the closing line is kept.
    const TSPoint16 points[] = {{{}, 1, 1}, {{}, 9, 1}, {{}, 9, 9}, {{}, 1, 9}, {{}, 5, 5}};
    const uint8_t types[] = {6, 2, 4, 4, 5};
    World target(10, 10);
    ShadowPathFill(&poly, 1, Colour(0), Colour(0), red, nullptr, 5, points, types, 2, 0, nullptr);
    EXPECT_EQ(target.Count(kRed), 0);  // a line and back: no area
  }
  World target(4, 4);
  // Without the point list the call returns 0 rather than the 1 of a handled path.
  EXPECT_EQ(ShadowPathFill(nullptr, 1, Colour(0), Colour(0), red, nullptr, 0, nullptr, nullptr, 2, 0, nullptr), 0);
  DisposePixPat(red);
}

// The offset is the same for each font size tried, so it does not follow the font's ascent. The
// reference is drawn with plain toolbox calls at y = 2 + 12 = 14.
TEST(ShadowDrawTest, TextGoesTwelvePixelsBelowItsPosition) {
  for (int16_t size : {9, 12, 20}) {
    World shadow(80, 50), plain(80, 50, false);
    char text[16] = "Hello";
    ShadowTextOut(0, 4, 2, text, 0, 0, size, 0, 0, Colour(kWhite), Colour(0), nullptr, nullptr);
    // Makes sure something was drawn at all; two blank worlds would pass the comparison below.
    EXPECT_GT(shadow.Count(0), 0);
    // The port must change before the colour, size and pen position are set, because those belong
    // to the current port.
    SetPort(GWorldPort(plain.world));
    RGBForeColor(Colour(0));
    TextSize(size);
    MoveTo(4, 14);
    DrawText("Hello");
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 80; ++x) ASSERT_EQ(shadow.At(x, y), plain.At(x, y)) << size << ": " << x << "," << y;
  }
}

TEST(ShadowDrawTest, PiesOfOtherKindsDrawNothing) {
  PixPatHandle red = NewPixPat();
  MakeRGBPat(red, Colour(kRed));
  World target(20, 20);
  ShadowPie(2, Rect{0, 0, 20, 20}, 0, 90, 1, 1, 1, Colour(0), Colour(0), patCopy, kSolidPat, patCopy, red, nullptr);
  EXPECT_EQ(target.Count(kWhite), 400);
  // Kind 1 fills the wedge, and does so without a pen pattern. Angles run clockwise from the top,
  // so 0 to 90 is the upper right quarter, where (15, 5) lies.
  ShadowPie(1, Rect{0, 0, 20, 20}, 0, 90, 1, 1, 1, Colour(0), Colour(0), patCopy, nullptr, patCopy, red, nullptr);
  EXPECT_GT(target.At(15, 5), 0u);
  EXPECT_EQ(target.At(15, 5), kRed);
  EXPECT_EQ(target.At(5, 15), kWhite);
  DisposePixPat(red);
}

TEST(ShadowDrawTest, AnArcFramesItsQuarterInTheForeColourAndNeverFills) {
  PixPatHandle red = NewPixPat();
  MakeRGBPat(red, Colour(kRed));
  World target(20, 20);
  ShadowPie(3, Rect{0, 0, 20, 20}, 0, 90, 1, 1, 1, Colour(kWhite), Colour(kBlue), patCopy, kSolidPat, patCopy, red,
            nullptr);
  EXPECT_EQ(target.Count(kRed), 0);
  const int ink = target.Count(kBlue);
  EXPECT_GT(ink, 10);
  int topRight = 0;
  for (int y = 0; y <= 10; ++y)
    for (int x = 9; x < 20; ++x) topRight += target.At(x, y) == kBlue;
  // The counted box reaches one pixel past the centre lines, and it must contain all the blue
  // there is.
  EXPECT_EQ(topRight, ink);
  // This point lies well inside the curve, so white here shows that the quarter was not filled.
  EXPECT_EQ(target.At(15, 5), kWhite);
  // Without a pen pattern an arc draws nothing.
  target.Fill(kWhite);
  ShadowPie(3, Rect{0, 0, 20, 20}, 0, 90, 1, 1, 1, Colour(kWhite), Colour(kBlue), patCopy, nullptr, patCopy, red,
            nullptr);
  EXPECT_EQ(target.Count(kWhite), 400);
  DisposePixPat(red);
}

TEST(ShadowDrawTest, PowersOfTwo) {
  // One is not accepted although it is a power of two, and the range ends at 32768, so callers
  // cannot use this as a general test.
  EXPECT_EQ(IsPowerOf2(1), 0);
  EXPECT_EQ(IsPowerOf2(2), 1);
  EXPECT_EQ(IsPowerOf2(3), 0);
  EXPECT_EQ(IsPowerOf2(32768), 1);
  EXPECT_EQ(IsPowerOf2(65536), 0);
}

}  // namespace

/*
 * Checks the fill painters at two levels. Tests on the fixture send drawing to a recording context
 * and read back operations, path points and return codes, while the FillPixels tests paint into a
 * small bitmap and compare pixels. A fill enters through a shape call, FillWindowsRegion or a
 * painter itself; FillWindowsRegion picks the painter from the record's kind, and a trace hook
 * reports which one was reached and with what box. The current context is shared state that
 * outlives a call, so it is cleared before the context it points to goes away. A result of 1 does
 * not prove that something was painted: kinds without a painter return it too.
 */
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

// One report from the trace hook. The width keeps its sign, because a box that was not normalised
// arrives with a negative one.
struct Reached {
  std::string painter;
  int x, w;
};

class FillTest : public ::testing::Test {
 protected:
  // In pixel mode the numbers passed in are the numbers recorded; a test about unit conversion
  // changes the mode itself.
  FillTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // Hooks capture test locals by reference and the current context may be gc_, which dies with the
  // fixture. Left set, either would dangle into the next test.
  void TearDown() override {
    SetFillTraceForTesting(nullptr);
    DvSetZoomFactor(1);
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // Gathers the end points of moves and lines in recorded order, over everything since the last
  // Clear. Curves and closing operations add no point.
  std::vector<std::pair<double, double>> PathPoints() const {
    std::vector<std::pair<double, double>> out;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) out.push_back({op.points[0].x, op.points[0].y});
    }
    return out;
  }

  // Declared before gc_, which is given its address: members are destroyed in reverse order, so
  // the recorder outlives the context.
  RecordingContext rec_;
  GraphicContext gc_;
  PDMutablePath region_;
};

// The fill record of a kind, with a sub-record that each painter accepts.
struct FillCase {
  int kind;
  const char* painter;  // nullptr: none reached
  int result;
};

TEST_F(FillTest, DispatcherReachesThePainterOfEachKind) {
  // 4000 bytes, enough for the larger of the two plain pictures below (100 x 10 pixels of 4
  // bytes); the 10 x 10 texture needs 400.
  static unsigned char pixels[100 * 10 * 4] = {};
  const FillCase cases[] = {
      {-2, nullptr, 1},
      {0, nullptr, 1},
      {1, "SolidWindowsRegion", 1},
      {2, "PatternWindowsRegion", 1},
      {3, "GradientWindowsRegion", 1},
      {4, "TextureWindowsRegion", 1},
      {5, nullptr, 1},
      {6, "PictureWindowsRegion", 1},
      {7, "HatchWindowsRegion", 1},
      {8, nullptr, 1},
      {9, "GradientWindowsRegionEx", 0},  // style 0 is refused
      {10, "TextureWindowsRegionEx", 0},  // no picture data
      {11, "PatternWindowsRegionEx", 1},
      {12, "PictureWindowsRegionEx", 0},  // mode 0 is refused
      {13, "GradientXmlWindowsRegion", 1},
      {14, "PictureXmlWindowsRegion", 0},  // no picture data
      {15, nullptr, 1},
      {99, nullptr, 1},
  };
  for (const FillCase& c : cases) {
    std::vector<Reached> reached;
    // Installed anew for each kind, because the hook writes into this round's list by reference.
    SetFillTraceForTesting([&](const char* p, tagPOINT o, tagSIZE s) { reached.push_back({p, o.x, s.cx}); });
    // Zeroed, so kinds without a case in the switch run with style 0, mode 0 or no data. That is
    // where the 0 results in the table come from.
    tagPDPptFillFormat fill{};
    fill.kind = c.kind;
    switch (c.kind) {
      case 1: fill.color = {0x0000FF, 0}; break;
      case 2: fill.pattern = {2, 0x0000FF, 0xFFFFFF}; break;
      case 3: fill.gradient = {1, 1, 1, 0, 0x0000FF, 0.2f, 0}; break;
      case 4: fill.texture.picture = {{}, 10, 10, 32, 0, sizeof(pixels), pixels}; break;
      case 6: fill.picture = {{}, 100, 10, 32, 0, sizeof(pixels), pixels}; break;
      case 11: fill.patternEx = {2, 0x0000FF, 0xFFFFFF, 0, 0}; break;
      default: break;
    }
    // Without this, operations of the previous kind would fail the check that a kind without a
    // painter records nothing.
    rec_.Clear();
    // The box starts at x = 50 and runs 100 to the left, so normalised and raw boxes can be told
    // apart.
    EXPECT_EQ(FillWindowsRegion(&gc_, &region_, {50, 0}, {-100, 10}, 0, {0, 0}, &fill, nullptr, 0, 0, 0), c.result)
        << c.kind;
    if (c.painter == nullptr) {
      EXPECT_TRUE(reached.empty()) << c.kind;
      EXPECT_TRUE(rec_.ops().empty()) << c.kind;
      continue;
    }
    // Must stop the test on failure, since element 0 is read next. It also catches a painter that
    // hands on to a second traced one.
    ASSERT_EQ(reached.size(), 1u) << c.kind;
    EXPECT_EQ(reached[0].painter, c.painter);
    // Kinds 1 to 7 see the box normalised, 9 to 14 as given.
    if (c.kind <= 7) {
      // The left edge moves to 50 - 100 = -50 and the width turns positive; the covered span is
      // unchanged.
      EXPECT_EQ(reached[0].x, -50) << c.kind;
      EXPECT_EQ(reached[0].w, 100) << c.kind;
    } else {
      EXPECT_EQ(reached[0].x, 50) << c.kind;
      EXPECT_EQ(reached[0].w, -100) << c.kind;
    }
  }
}

TEST_F(FillTest, AngleAboveTheThresholdTurnsTheBox) {
  tagPOINT seen{};
  tagSIZE seenSize{};
  SetFillTraceForTesting([&](const char*, tagPOINT o, tagSIZE s) { seen = o, seenSize = s; });
  tagPDPptFillFormat fill{};
  fill.kind = 7;
  // Exactly 0.01 still counts as unturned: the comparison is strict.
  FillWindowsRegion(&gc_, &region_, {0, 0}, {100, 10}, 0.01f, {50, 5}, &fill, nullptr, 0, 0, 0);
  EXPECT_EQ(seenSize.cx, 100);
  EXPECT_EQ(seenSize.cy, 10);
  FillWindowsRegion(&gc_, &region_, {0, 0}, {100, 10}, 0.011f, {50, 5}, &fill, nullptr, 0, 0, 0);
  // Turned by 0.011 about (50, 5), the box needs a height of about 10 + 100 x 0.011 = 11.1 and a
  // top of about -0.55. The whole-number box must therefore reach -1 to pass; cutting -0.55 to 0
  // would not.
  EXPECT_GT(seenSize.cy, 10);
  EXPECT_LT(seen.y, 0);
}

TEST_F(FillTest, SolidFillColourAndAlpha) {
  // Red sits in the low byte: 0x00FF8000 is red 0x00, green 0x80, blue 0xFF. The second value is
  // transparency, so the alpha is 1 - 0.25.
  tagPDPptColorFill fill{0x00FF8000, 0.25f};
  ASSERT_EQ(SolidWindowsRegion(&gc_, &region_, {0, 0}, {1, 1}, &fill), 1);
  const auto colours = rec_.OpsOfKind(Kind::kSetFillColor);
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_DOUBLE_EQ(colours[0].color.r, 0.0);
  EXPECT_DOUBLE_EQ(colours[0].color.g, 128 / 255.0);
  EXPECT_DOUBLE_EQ(colours[0].color.b, 1.0);
  EXPECT_DOUBLE_EQ(colours[0].color.a, 0.75);
  EXPECT_EQ(rec_.OpsOfKind(Kind::kFillPath).size(), 1u);
  // The painter leaves its context behind as the current one, which is why TearDown resets it.
  EXPECT_EQ(DvGetCurrentGC(), &gc_);
}

TEST(FillPixels, PatternTwoRepeatsEveryEightPixels) {
  BitmapContext bitmap(32, 32, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 32, 32}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  // The caller owns the region that comes back.
  std::unique_ptr<PDMutablePath> region(CreateRectRgn(0, 0, 32, 32));
  tagPDPptFillFormat fill{};
  fill.kind = 2;
  fill.pattern = {2, 0x0000FF, 0xFFFFFF};
  ASSERT_EQ(FillWindowsRegion(&gc, region.get(), {0, 0}, {32, 32}, 0, {0, 0}, &fill, nullptr, 0, 0, 0), 1);
  const Image img = bitmap.ToImage();
  const Image::Pixel red{255, 0, 0, 255}, white{255, 255, 255, 255};
  int reds = 0, whites = 0;
  // Stops at 24 so that x + 8 and y + 8 stay within the 32 pixels.
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const Image::Pixel p = img.PixelAt(x, y);
      ASSERT_TRUE(p == red || p == white) << x << "," << y;
      (p == red ? reds : whites)++;
      EXPECT_EQ(img.PixelAt(x + 8, y), p) << x << "," << y;
      EXPECT_EQ(img.PixelAt(x, y + 8), p) << x << "," << y;
    }
  }
  // A single flat colour would also repeat every eight pixels, so both colours have to appear.
  EXPECT_GT(reds, 0);
  EXPECT_GT(whites, 0);
  // Code 49 has no tile: nothing is painted.
  fill.pattern.pattern = 49;
  // An unknown pattern code gives 0, unlike an unknown fill kind, which gives 1.
  EXPECT_EQ(FillWindowsRegion(&gc, region.get(), {0, 0}, {32, 32}, 0, {0, 0}, &fill, nullptr, 0, 0, 0), 0);
  // The context is a local here and there is no fixture to reset the pointer.
  DvSetCurrentGC(nullptr);
}

TEST(FillPixels, SolidTransparencyBecomesAlpha) {
  BitmapContext bitmap(4, 4, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 4, 4}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  tagPDPptFillFormat fill{};
  fill.kind = 1;
  fill.color = {0x0000FF, 0.25f};
  const tagPOINT box[] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
  ASSERT_EQ(FillWindowsPolygon(&gc, box, 4, {0, 0}, {4, 4}, &fill, 0, nullptr, 0, 0), 1);
  // The bitmap started clear, so the pixel holds the fill alone, with no background mixed in.
  const Image::Pixel p = bitmap.ToImage().PixelAt(2, 2);
  EXPECT_EQ(p.a, 191);  // 0.75 of 255, red premultiplied by it
  EXPECT_EQ(p.r, 191);
  EXPECT_EQ(p.g, 0);
  DvSetCurrentGC(nullptr);
}

TEST(FillPixels, PictureDrawsItsRgbxBytesIntoTheBox) {
  BitmapContext bitmap(4, 2, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 4, 2}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  std::unique_ptr<PDMutablePath> region(CreateRectRgn(0, 0, 4, 2));
  // 2 x 1 pixels: red then blue; the fourth byte is not alpha.
  unsigned char bytes[] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00};
  tagPDPptPicture pic{{}, 2, 1, 32, 0, sizeof(bytes), bytes};
  // The box is 2 x 1 inside a 4 x 2 region, so the picture is drawn at one pixel per pixel and
  // must not spread over the region.
  ASSERT_EQ(PictureWindowsRegion(&gc, region.get(), {0, 0}, {2, 1}, &pic), 1);
  const Image img = bitmap.ToImage();
  EXPECT_EQ(img.PixelAt(0, 0), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(img.PixelAt(1, 0), (Image::Pixel{0, 0, 255, 255}));
  // Inside the region but right of the box: still clear.
  EXPECT_EQ(img.PixelAt(2, 0).a, 0);
  DvSetCurrentGC(nullptr);
}

TEST_F(FillTest, BitmapBytesMustCoverTheBox) {
  static unsigned char bytes[4 * 4 * 3] = {};
  struct Case {
    tagSIZE size;
    // The byte count claimed to the callee, not the real length of the array, which is 4 x 3 x 4 =
    // 48 throughout.
    long count;
    int result;
    size_t images;
  } cases[] = {
      {{4, 3}, 48, 1, 1},
      {{4, 3}, 47, 0, 0},     // one byte short
      {{4, 3}, 0, 0, 0},      // no bytes
      {{0, 3}, 48, 0, 0},     // no box
      {{65536, 65536}, 48, 0, 0},  // 2^34 bytes needed: not wrapped to 0 in 32 bits
  };
  for (const Case& c : cases) {
    rec_.Clear();
    EXPECT_EQ(PDBitmap32Draw(&gc_, {0, 0}, c.size, bytes, c.count), c.result) << c.count;
    EXPECT_EQ(rec_.OpsOfKind(Kind::kDrawImage).size(), c.images) << c.count;
  }
  // A sufficient count does not make up for a missing pointer.
  EXPECT_EQ(PDBitmap32Draw(&gc_, {0, 0}, {4, 3}, nullptr, 48), 0);
  // A short plain picture is refused before anything is drawn.
  tagPDPptPicture pic{{}, 4, 3, 32, 0, 47, bytes};
  rec_.Clear();
  EXPECT_EQ(PictureWindowsRegion(&gc_, &region_, {0, 0}, {4, 3}, &pic), 0);
  EXPECT_EQ(TextureWindowsRegion(&gc_, &region_, {0, 0}, {4, 3}, &pic), 0);
  EXPECT_TRUE(rec_.ops().empty());
  pic.dataSize = 48;
  EXPECT_EQ(TextureWindowsRegion(&gc_, &region_, {0, 0}, {4, 3}, &pic), 1);
  // A texture is set as a fill pattern whose cell has the picture's own size, rather than drawn as
  // an image.
  const auto cells = rec_.OpsOfKind(Kind::kSetFillPattern);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].image_width, 4);
  EXPECT_EQ(cells[0].image_height, 3);
}

TEST_F(FillTest, OldGradientStyles) {
  tagPDPptGradientFill g{1, 8, 1, 0, 0x0000FF, 0.2f, 0};
  EXPECT_EQ(GradientWindowsRegion(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &g, nullptr, 0), 1);
  // Accepted with 1 yet nothing recorded; style 9 below is refused with 0. This has to be checked
  // before style 1 paints.
  EXPECT_TRUE(rec_.ops().empty());
  g.style = 9;
  EXPECT_EQ(GradientWindowsRegion(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &g, nullptr, 0), 0);
  g.style = 1;
  EXPECT_EQ(GradientWindowsRegion(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &g, nullptr, 0), 1);
  // The gradient is built from stroked paths, so strokes are the evidence that it painted.
  EXPECT_FALSE(rec_.OpsOfKind(Kind::kStrokePath).empty());
  EXPECT_EQ(GradientWindowsRegion(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, nullptr, nullptr, 0), 0);
}

TEST_F(FillTest, ExtendedAndXmlGradientResults) {
  tagPDPptGradientFillEx ex{};
  ex.style = 8;
  // The extended painter refuses its style 8 with 0, while the XML painter below answers 1 for
  // path kind 18 without drawing.
  EXPECT_EQ(GradientWindowsRegionEx(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &ex, nullptr, 0), 0);
  tagPDPptXMLGradFill xml{};
  xml.pathKind = 18;
  EXPECT_EQ(GradientXmlWindowsRegion(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, &xml, nullptr, 0, 0, 0), 1);
  EXPECT_TRUE(rec_.ops().empty());
  EXPECT_EQ(GradientXmlWindowsRegion(&gc_, &region_, {0, 0}, {10, 10}, 0, {0, 0}, nullptr, nullptr, 0, 0, 0), 0);
}

// ---- shape fills ---------------------------------------------------------

tagPDPptFillFormat Solid() {
  // Opaque black: the second colour value is transparency, so 0 hides what lies beneath.
  tagPDPptFillFormat f{};
  f.kind = 1;
  f.color = {0x000000, 0};
  return f;
}

TEST_F(FillTest, RectangleFillsItsFourCorners) {
  tagPDPptFillFormat fill = Solid();
  const Rect r{10, 20, 110, 220};  // top, left, bottom, right
  ASSERT_EQ(FillWindowsRectangle(&gc_, r, {20, 10}, {200, 100}, &fill, 0, nullptr, 0, 0), 1);
  // The path runs down the left edge first, then along the bottom, up the right edge and back.
  EXPECT_EQ(PathPoints(), (std::vector<std::pair<double, double>>{{20, 10}, {20, 110}, {220, 110}, {220, 10}}));
  EXPECT_EQ(rec_.OpsOfKind(Kind::kFillPath).size(), 1u);
  // Saves and restores must pair up, or clip and colour changes would leak into the caller's later
  // drawing.
  EXPECT_EQ(rec_.OpsOfKind(Kind::kSave).size(), rec_.OpsOfKind(Kind::kRestore).size());
}

TEST_F(FillTest, PolygonWithoutCentreTurnsAboutTheBoxCentre) {
  tagPDPptFillFormat fill = Solid();
  // Origin (5, 7), size (11, -3): centre (5 + 5, 7 - 1) = (10, 6). A
  // half turn about it maps (20, 6) to (0, 6).
  const tagPOINT pts[] = {{20, 6}, {10, 16}, {10, 6}};
  // Both halves are cut toward zero: 11 / 2 is 5 and -3 / 2 is -1. Rounding -1.5 down to -2 would
  // put the centre at y = 5 and send (20, 6) to (0, 4).
  ASSERT_EQ(FillWindowsPolygon(&gc_, pts, 3, {5, 7}, {11, -3}, &fill, float(M_PI), nullptr, 0, 0), 1);
  const auto p = PathPoints();
  ASSERT_EQ(p.size(), 3u);
  // Exact equality holds only if turned points are rounded to whole numbers, since float(M_PI) is
  // not quite a half turn.
  EXPECT_EQ(p[0], (std::pair<double, double>{0, 6}));
  EXPECT_EQ(p[1], (std::pair<double, double>{10, -4}));
  EXPECT_EQ(p[2], (std::pair<double, double>{10, 6}));
}

TEST_F(FillTest, LogicalUnitsLeaveTheCallersPointsAlone) {
  gc_.SetMapMode(GraphicContext::kMapTwips);
  tagPDPptFillFormat fill = Solid();
  tagPOINT pts[] = {{150, 300}, {1500, 300}, {1500, 1500}};
  const tagPOINT centre{750, 750};
  tagPOINT c = centre;
  ASSERT_EQ(FillWindowsPolygon(&gc_, pts, 3, {0, 0}, {1500, 1500}, &fill, 0, &c, 0, 0), 1);
  // Fifteen logical units make one pixel here: 150 / 15 = 10, 300 / 15 = 20, 1500 / 15 = 100.
  EXPECT_EQ(PathPoints(), (std::vector<std::pair<double, double>>{{10, 20}, {100, 20}, {100, 100}}));
  // The conversion must work on copies. Scaling the caller's array in place would shrink the shape
  // again on the next call.
  EXPECT_EQ(pts[0].x, 150);
  EXPECT_EQ(pts[2].y, 1500);
  EXPECT_EQ(c.x, centre.x);
  EXPECT_EQ(c.y, centre.y);
  std::unique_ptr<PDMutablePath> region(CreatePDPolygonRgn(&gc_, pts, 3, 1, 0, &c));
  ASSERT_TRUE(region);
  EXPECT_EQ(region->figures[0].points[1].x, 100);
  EXPECT_EQ(pts[1].x, 1500);
}

TEST_F(FillTest, NoFillAndEmptyListsPaintNothing) {
  tagPDPptFillFormat fill{};
  const tagPOINT pts[] = {{0, 0}, {10, 0}, {10, 10}};
  for (int kind : {-2, 5}) {
    fill.kind = kind;
    EXPECT_EQ(FillWindowsPolygon(&gc_, pts, 3, {0, 0}, {10, 10}, &fill, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(FillWindowsEllipse(&gc_, Rect{0, 0, 10, 10}, {0, 0}, {10, 10}, &fill, 0, nullptr, 0, 0), 1);
    // With no fill there is no region to build, so callers must expect null even for a valid
    // polygon.
    EXPECT_EQ(CreatePolygonRegion(&gc_, pts, 3, {0, 0}, {10, 10}, &fill, 0, nullptr), nullptr);
  }
  fill = Solid();
  EXPECT_EQ(FillWindowsPolygon(&gc_, pts, 0, {0, 0}, {10, 10}, &fill, 0, nullptr, 0, 0), 1);
  // Covers the loop and the empty list together, as the recorder is not cleared in between.
  EXPECT_TRUE(rec_.ops().empty());
  EXPECT_EQ(CreatePDPolygonRgn(&gc_, pts, 0, 1, 0, nullptr), nullptr);
}

TEST_F(FillTest, RegionBuilders) {
  // Rectangle: unturned, the corners clockwise from the top left; turned,
  // the four corners about the centre.
  std::unique_ptr<PDMutablePath> rect(CreatePDRectRgn(&gc_, Rect{0, 0, 10, 20}, 0, nullptr));
  ASSERT_TRUE(rect);
  ASSERT_EQ(rect->figures.size(), 1u);
  EXPECT_EQ(rect->figures[0].points.size(), 4u);
  EXPECT_TRUE(rect->figures[0].closed);
  const tagPOINT c{10, 5};
  std::unique_ptr<PDMutablePath> turned(CreatePDRectRgn(&gc_, Rect{0, 0, 10, 20}, float(M_PI / 2), &c));
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned->figures[0].points.size(), 4u);
  // The corner (0, 0) lies at (-10, -5) from the centre (10, 5). A quarter turn takes (x, y) to
  // (-y, x), here (5, -10), which gives (15, -5).
  EXPECT_EQ(turned->figures[0].points[0], (platform::gfx::Point{15, -5}));

  // Ellipse: both directions run the same ring, the other way round.
  std::unique_ptr<PDMutablePath> fwd(CreatePDEllipticRgn(&gc_, Rect{0, 0, 40, 80}, 0, nullptr, 1));
  std::unique_ptr<PDMutablePath> back(CreatePDEllipticRgn(&gc_, Rect{0, 0, 40, 80}, 0, nullptr, 0));
  ASSERT_TRUE(fwd && back);
  const auto& f = fwd->figures[0].points;
  const auto& b = back->figures[0].points;
  // The backward ring has one point fewer: it runs from the last forward point down to f[1] and
  // leaves out f[0]. The sizes must agree before the loop indexes both.
  ASSERT_EQ(b.size() + 1, f.size());
  EXPECT_EQ(f[0], (platform::gfx::Point{80, 20}));
  for (size_t i = 1; i < f.size(); ++i) EXPECT_EQ(b[i - 1], f[f.size() - i]) << i;

  // Pie: circular, radius from the width only.
  std::unique_ptr<PDMutablePath> pie(CreatePDPieRgn(&gc_, Rect{0, 0, 50, 100}, 0, 90, 0, nullptr));
  ASSERT_TRUE(pie);
  const auto& p = pie->figures[0].points;
  // The first point is the centre, so the outline includes both straight sides.
  EXPECT_EQ(p.front(), (platform::gfx::Point{50, 25}));
  EXPECT_EQ(p[1], (platform::gfx::Point{100, 25}));
  // The width of 100 gives radius 50, so at 90 degrees the pie ends at y = 25 + 50 = 75, below the
  // rectangle's bottom of 50.
  EXPECT_EQ(p.back(), (platform::gfx::Point{50, 75}));
}

TEST(FillPixels, ArcAndPieFillTheSamePixels) {
  auto paint = [](bool arc, int direction) {
    BitmapContext bitmap(60, 60, BitmapContext::Origin::kTopLeft);
    GraphicContext gc(&bitmap, PDFloatRect{0, 0, 60, 60}, 0);
    gc.SetMapMode(GraphicContext::kMapPixels);
    tagPDPptFillFormat fill = Solid();
    const Rect r{5, 5, 55, 55};
    if (arc) {
      FillWindowsArc(&gc, r, 0, 120, {5, 5}, {50, 50}, &fill, 0, nullptr, direction, 0, 0);
    } else {
      FillWindowsPies(&gc, r, 0, 120, {5, 5}, {50, 50}, &fill, 0, nullptr, direction, 0, 0);
    }
    DvSetCurrentGC(nullptr);
    // Returns the raw bytes, so the comparisons below demand identical edge pixels as well as the
    // same shape.
    return bitmap.PremultipliedRgba();
  };
  EXPECT_EQ(paint(true, 1), paint(false, 1));
  EXPECT_EQ(paint(false, 7), paint(false, 1));
  const auto px = paint(false, 1);
  size_t painted = 0;
  // Steps through the alpha bytes and counts fully opaque pixels. Partly covered edge pixels are
  // left out, hence the tolerance of 60 around 654.
  for (size_t i = 3; i < px.size(); i += 4) painted += px[i] == 255;
  // A third of a disc of radius 25.
  EXPECT_NEAR(double(painted), M_PI * 25 * 25 / 3, 60);
}

}  // namespace
}  // namespace pdpptwin

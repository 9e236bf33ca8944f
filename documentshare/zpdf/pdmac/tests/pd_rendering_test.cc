/*
 * Draws graphics records through CPDRendering and checks the pixels of a bitmap or the operations
 * a recording surface received. Coordinates are in record units, 15 to a device pixel at zoom 1,
 * and the scale sits in the surface's transform, so recorded points keep their record values. The
 * renderer changes the surface's state while it lives and puts it back at its end, which is why
 * many tests draw in an inner block and look at the target after it. The page tests at the end
 * send records through writing and reading, and have them find their brush, vector and matrix by
 * id.
 */
#include "documentshare/zpdf/pdmac/pd_rendering.h"

#include <gtest/gtest.h>

#include <limits>

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_draw.h"
#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdmac/tests/pd_render_test_util.h"

namespace {

using namespace pdrendertest;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

using RenderingTest = RendererTest;

// The painted box of a bitmap: width and height of the painted pixels
// starting at the origin.
std::pair<int, int> PaintedExtent(const Image& image) {
  // Walks along the top row and the left column up to the first unpainted pixel, so the result
  // describes a solid rectangle that touches the origin. An unpainted origin gives 0 by 0.
  int w = 0, h = 0;
  while (w < image.width() && Painted(image, w, 0)) ++w;
  while (h < image.height() && Painted(image, 0, h)) ++h;
  return {w, h};
}

// The record is 150 by 75 units, so 10 by 5 pixels at factor 1. Zoom scales both sides, ex only
// the width and ey only the height: with ey 3 the height is 5 * 3 = 15.
TEST_F(RenderingTest, RectangleRecordScalesFromRecordUnits) {
  const struct {
    double zoom, ex, ey;
    int w, h;
  } cases[] = {
      {1, 1, 1, 10, 5},   // 15 record units a device pixel
      {2, 1, 1, 20, 10},  // the zoom
      {1, 2, 1, 20, 5},   // the view-extent factors
      {1, 1, 3, 10, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.ex << " " << c.ey);
    // The target sets the zoom and the extent factors when it is made and puts them back to 1 when
    // it ends, so each case needs its own and the renderer comes after it.
    BitmapTarget t(40, 40, c.zoom, c.ex, c.ey);
    auto brush = SolidBrush(Rgba(255, 0, 0));
    auto vector = RectVector({0, 0, 150, 75});
    {
      CPDRendering rendering(t.handle(), nullptr);
      EXPECT_TRUE(rendering.DrawVector(vector.get(), nullptr, brush.get(), nullptr, nullptr));
    }
    const Image image = t.Pixels();
    EXPECT_EQ(PaintedExtent(image), std::make_pair(c.w, c.h));
    EXPECT_EQ(image.PixelAt(0, 0), (Image::Pixel{255, 0, 0, 255}));
    // The extent is exclusive, so this is the first pixel past the lower right corner.
    EXPECT_FALSE(Painted(image, c.w, c.h));
  }
}

// The answer is false for a null vector, for a vector with neither pen nor brush, and for one
// whose kind has no value set. It is true once there is a shape and a pen or brush, even if that
// one does not suit the shape.
TEST_F(RenderingTest, VectorAnswers) {
  BitmapTarget t(8, 8);
  CPDRendering rendering(t.handle(), nullptr);
  auto brush = SolidBrush(Rgba(0, 0, 255));
  auto pen = ColourPen(Rgba(0, 0, 0), 15);
  auto rect = RectVector({0, 0, 15, 15});
  CPDVector empty;  // kind 0 without its value
  CPDVector line;
  line.SetLineExisting();
  EXPECT_FALSE(rendering.DrawVector(nullptr, pen.get(), brush.get(), nullptr, nullptr));
  EXPECT_FALSE(rendering.DrawVector(rect.get(), nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(rendering.DrawVector(&empty, pen.get(), nullptr, nullptr, nullptr));
  EXPECT_FALSE(rendering.DrawVector(&line, pen.get(), nullptr, nullptr, nullptr));
  EXPECT_TRUE(rendering.DrawVector(rect.get(), pen.get(), nullptr, nullptr, nullptr));
  // A pen-only kind with only a brush draws nothing and answers 1.
  auto* value = new CPDLine();
  value->SetLine({0, 0, 90, 90});
  CPDVector drawnLine;
  // The value is made with new and not deleted here; from this call on the vector holds it. The
  // other shapes in these tests are handed over the same way.
  drawnLine.SetLine(value);
  // A fresh bitmap, since t already carries the stroked square.
  BitmapTarget u(8, 8);
  {
    CPDRendering r(u.handle(), nullptr);
    EXPECT_TRUE(r.DrawVector(&drawnLine, nullptr, brush.get(), nullptr, nullptr));
  }
  // The line would run from 0, 0 to pixel 6, 6 and so cross this pixel if it were drawn.
  EXPECT_FALSE(Painted(u.Pixels(), 3, 3));
}

// A null handle is allowed: a complete record still answers true, which therefore means that the
// record was accepted and not that something was painted.
TEST_F(RenderingTest, NoTargetDrawsNothing) {
  CPDRendering rendering(nullptr, nullptr);
  auto brush = SolidBrush(Rgba(0, 0, 255));
  auto rect = RectVector({0, 0, 15, 15});
  EXPECT_TRUE(rendering.DrawVector(rect.get(), nullptr, brush.get(), nullptr, nullptr));
  CPDDrawing drawing(nullptr);
  EXPECT_EQ(drawing.GetContext(), nullptr);
}

// Each record restores its state: a matrix of one record does not reach
// the next, and a singular matrix draws nothing.
TEST_F(RenderingTest, MatricesDoNotCompound) {
  RecordingTarget t;
  auto brush = SolidBrush(Rgba(0, 0, 255));
  auto rect = RectVector({0, 0, 15, 15});
  CPDMatrix shift;
  // A shift of 30 units in x, which is 30 / 15 = 2 device pixels.
  shift.SetMatrix({1, 0, 0, 1, 30, 0});
  CPDMatrix zero;
  zero.SetMatrix({0, 0, 0, 0, 0, 0});
  {
    CPDRendering rendering(t.handle(), nullptr);
    rendering.DrawVector(rect.get(), nullptr, brush.get(), &shift, nullptr);
    rendering.DrawVector(rect.get(), nullptr, brush.get(), &shift, nullptr);
    rendering.DrawVector(rect.get(), nullptr, brush.get(), &zero, nullptr);
  }
  const auto fills = t.recorder.OpsOfKind(Kind::kFillPath);
  // Three records but two fills, because the zero matrix skips its own. Both fills must show tx 2;
  // if the second shift were added to the first, it would show 4.
  ASSERT_EQ(fills.size(), 2u);
  for (const auto& f : fills) {
    EXPECT_NEAR(f.transform.tx, 2, 1e-6);  // 30 record units
    // The scale from record units to device pixels at zoom 1.
    EXPECT_NEAR(f.transform.a, 1.0 / 15, 1e-6);
  }
  // The renderer's own state is gone with it.
  EXPECT_DOUBLE_EQ(t.recorder.CurrentTransform().a, 1);
}

// The stored forms' results, as documents were drawn.
TEST_F(RenderingTest, BezierControlPointsInStoredOrder) {
  RecordingTarget t;
  auto pen = ColourPen(Rgba(0, 0, 0), 15);
  auto* value = new CPDBezier();
  value->SetBezier({{{0, 0}, {10, 0}, {20, 0}, {30, 0}}});
  CPDVector v;
  v.SetBezier(value);
  {
    CPDRendering rendering(t.handle(), nullptr);
    EXPECT_TRUE(rendering.DrawVector(&v, pen.get(), nullptr, nullptr, nullptr));
  }
  const auto curves = t.recorder.OpsOfKind(Kind::kCurveTo);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0].points.size(), 3u);
  // The third recorded point is the curve's end. Stored point 3 comes first, then 1 and 2, so the
  // curve ends at 20 and not at 30. This order is what the test pins; sorting the points would
  // change how stored documents look.
  EXPECT_EQ(curves[0].points[0], (platform::gfx::Point{30, 0}));
  EXPECT_EQ(curves[0].points[1], (platform::gfx::Point{10, 0}));
  EXPECT_EQ(curves[0].points[2], (platform::gfx::Point{20, 0}));
}

TEST_F(RenderingTest, BeziersIgnoreAnIncompleteSegment) {
  RecordingTarget t;
  auto pen = ColourPen(Rgba(0, 0, 0), 15);
  auto* value = new CPDBeziers();
  // The first point starts the curve and each further three make a segment. Of 6 points, 1 + 3 are
  // used and the last two are left over.
  const tagPDPoint p[6] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  value->SetPoints(6, p);
  CPDVector v;
  v.SetBeziers(value);
  {
    CPDRendering rendering(t.handle(), nullptr);
    rendering.DrawVector(&v, pen.get(), nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(t.recorder.OpsOfKind(Kind::kCurveTo).size(), 1u);
}

// Pie of centre (10, 10) px and radius 10 px: which quadrants it paints.
// The sweep runs from the start the decreasing way round, so +90 covers
// three quadrants and -90 one (device y grows downwards here).
TEST_F(RenderingTest, PieSweepAsStored) {
  // The box of 300 units is 20 pixels wide and high. The points sampled below lie well inside
  // their quadrant, away from the straight edges and the rim, so antialiasing does not affect the
  // result.
  const struct {
    float sweep;
    bool lowerRight, upperRight, upperLeft, lowerLeft;
  } cases[] = {
      {90, false, true, true, true},
      {-90, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sweep);
    BitmapTarget t(20, 20);
    auto brush = SolidBrush(Rgba(0, 128, 0));
    auto* pie = new CPDPie();
    // The box comes first, then the start angle and the sweep. Start 0 points to the right of the
    // centre.
    pie->SetPie({{0, 0, 300, 300}, 0, c.sweep});
    CPDVector v;
    v.SetPie(pie);
    {
      CPDRendering rendering(t.handle(), nullptr);
      EXPECT_TRUE(rendering.DrawVector(&v, nullptr, brush.get(), nullptr, nullptr));
    }
    const Image image = t.Pixels();
    EXPECT_EQ(Painted(image, 14, 14), c.lowerRight);
    EXPECT_EQ(Painted(image, 14, 5), c.upperRight);
    EXPECT_EQ(Painted(image, 5, 5), c.upperLeft);
    EXPECT_EQ(Painted(image, 5, 14), c.lowerLeft);
  }
}

// A pie is circular with the radius from the larger side: in a box of
// 300 by 150 units it reaches 150 units above and below its centre.
TEST_F(RenderingTest, PieRadiusFromTheLargerSide) {
  BitmapTarget t(20, 20);
  auto brush = SolidBrush(Rgba(0, 128, 0));
  auto* pie = new CPDPie();
  // The box is 20 by 10 pixels with its centre at 10, 5. Half of the larger side, 150 units, is a
  // radius of 10 pixels, so the full turn reaches down to y 15. An ellipse fitted to the box would
  // end at y 10 and leave both sampled pixels unpainted.
  pie->SetPie({{0, 0, 300, 150}, 0, -360});
  CPDVector v;
  v.SetPie(pie);
  {
    CPDRendering rendering(t.handle(), nullptr);
    rendering.DrawVector(&v, nullptr, brush.get(), nullptr, nullptr);
  }
  const Image image = t.Pixels();
  EXPECT_TRUE(Painted(image, 10, 13));  // below the box (5 px high)
  EXPECT_TRUE(Painted(image, 10, 14));
}

// An arc's angles are on the circle before the vertical scaling: start 0,
// sweep 90 in (0, 0, 200, 100) runs from (200, 50) to (100, 100); a
// negative sweep goes the long way round.
TEST_F(RenderingTest, ArcEndsAndLongWayRound) {
  // Both sweeps start at the right end of the middle line, and their ends lie on opposite sides of
  // it: 90 ends at the bottom of the box, -90 at the top after three quarters of a turn.
  const struct {
    float sweep;
    size_t curves;  // at most a quarter turn each
    platform::gfx::Point end;
  } cases[] = {{90, 1, {100, 100}}, {-90, 4, {100, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sweep);
    RecordingTarget t;
    auto pen = ColourPen(Rgba(0, 0, 0), 15);
    auto* arc = new CPDArc2();
    arc->SetArc({{0, 0, 200, 100}, 0, c.sweep});
    CPDVector v;
    v.SetArc(arc);
    {
      CPDRendering rendering(t.handle(), nullptr);
      rendering.DrawVector(&v, pen.get(), nullptr, nullptr, nullptr);
    }
    const auto moves = t.recorder.OpsOfKind(Kind::kMoveTo);
    const auto curves = t.recorder.OpsOfKind(Kind::kCurveTo);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0].points[0].x, 200, 1e-3);
    EXPECT_NEAR(moves[0].points[0].y, 50, 1e-3);
    ASSERT_EQ(curves.size(), c.curves);
    // The third point of the last curve is where the arc ends.
    EXPECT_NEAR(curves.back().points[2].x, c.end.x, 1e-2);
    EXPECT_NEAR(curves.back().points[2].y, c.end.y, 1e-2);
  }
}

// Stored angles that are not numbers draw no arc and no pie.
TEST_F(RenderingTest, NonFiniteAnglesDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each bad angle is paired with a finite one, so both the start and the sweep have to be tested.
  // The first pair names the element type, which the braces after it take over.
  for (const auto& [start, sweep] : {std::pair{nan, 90.0f}, {0.0f, inf}, {-inf, 0.0f}}) {
    RecordingTarget t;
    auto pen = ColourPen(Rgba(0, 0, 0), 15);
    auto brush = SolidBrush(Rgba(0, 0, 255));
    auto* arc = new CPDArc2();
    arc->SetArc({{0, 0, 200, 100}, start, sweep});
    CPDVector a;
    a.SetArc(arc);
    auto* pie = new CPDPie();
    pie->SetPie({{0, 0, 200, 100}, start, sweep});
    CPDVector p;
    p.SetPie(pie);
    {
      CPDRendering rendering(t.handle(), nullptr);
      // The records are still accepted, so the answer stays true although no curve is sent.
      EXPECT_TRUE(rendering.DrawVector(&a, pen.get(), nullptr, nullptr, nullptr));
      // Given both pen and brush, so neither the outline nor the fill may produce a curve.
      EXPECT_TRUE(rendering.DrawVector(&p, pen.get(), brush.get(), nullptr, nullptr));
    }
    EXPECT_TRUE(t.recorder.OpsOfKind(Kind::kCurveTo).empty());
  }
}

// A polygon stroked without a brush stays open: the side from the last
// point back to the first is not drawn.
TEST_F(RenderingTest, PolygonStrokeLeftOpen) {
  BitmapTarget t(20, 20);
  auto pen = ColourPen(Rgba(0, 0, 0), 30);
  auto* polygon = new CPDPolygon();
  // In pixels the corners are 1, 1 then 19, 1 then 19, 19, and the pen is 2 wide. The first side
  // covers rows 0 and 1, the second columns 18 and 19, and a closing side would pass through 10,
  // 10.
  const tagPDPoint p[3] = {{15, 15}, {285, 15}, {285, 285}};
  polygon->SetPoints(3, p);
  CPDVector v;
  v.SetPolygon(polygon);
  {
    CPDRendering rendering(t.handle(), nullptr);
    rendering.DrawVector(&v, pen.get(), nullptr, nullptr, nullptr);
  }
  const Image image = t.Pixels();
  EXPECT_TRUE(Painted(image, 10, 1));   // first side
  EXPECT_TRUE(Painted(image, 18, 10));  // second side
  EXPECT_FALSE(Painted(image, 10, 10));  // the closing diagonal
}

// Each style gives a fixed list of lengths for a pen of width 2, and style 0 an empty list, which
// is a solid line. The phase is not multiplied by the width: offset 1 stays 1. A large offset is
// reduced, here from 260 to 4.
TEST_F(RenderingTest, PenDashes) {
  const struct {
    unsigned char style;
    long offset;
    std::vector<double> dash;
    double phase;
  } cases[] = {
      {1, 260, {6, 4, 6}, 4},
      {2, 0, {2, 4, 4, 4, 2}, 0},
      {4, 1, {6, 2, 2, 2, 2, 2, 2}, 1},
      {0, 0, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.style));
    RecordingTarget t;
    auto pen = ColourPen(Rgba(0, 0, 0), 2);
    auto* dash = new CPDDash();
    dash->SetDashStyle(c.style);
    dash->SetDashOffset(c.offset);
    pen->SetLineDash(dash);
    {
      CPDRendering rendering(t.handle(), nullptr);
      // The temporary vector lives until the whole call has ended, so its raw pointer stays valid
      // while drawing.
      rendering.DrawVector(RectVector({0, 0, 15, 15}).get(), pen.get(), nullptr, nullptr,
                           nullptr);
    }
    const auto strokes = t.recorder.OpsOfKind(Kind::kStrokePath);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].paint.dash, c.dash);
    EXPECT_DOUBLE_EQ(strokes[0].paint.dash_phase, c.phase);
    EXPECT_DOUBLE_EQ(strokes[0].line_width, 2);
  }
  // A custom dash: lengths times the width.
  RecordingTarget t;
  auto pen = ColourPen(Rgba(0, 0, 0), 3);
  auto* dash = new CPDDash();
  auto* custom = new CPDCustomDash();
  const float lengths[2] = {1, 0.5f};
  custom->SetPatterns(2, lengths);
  dash->SetCustomDash(custom);
  pen->SetLineDash(dash);
  {
    CPDRendering rendering(t.handle(), nullptr);
    rendering.DrawVector(RectVector({0, 0, 15, 15}).get(), pen.get(), nullptr, nullptr, nullptr);
  }
  const auto strokes = t.recorder.OpsOfKind(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  // With a width of 3, the lengths 1 and 0.5 become 3 and 1.5.
  EXPECT_EQ(strokes[0].paint.dash, (std::vector<double>{3, 1.5}));
}

TEST(InterpolationModeTest, Table) {
  // The index is the stored mode and the entry the resulting quality. Several modes share one
  // result: 3, 4 and 5 give 4, while 2, 6 and 7 give 3. Values from 8 up, tried here with 8, 9 and
  // 255, fall back to 0.
  const int expected[] = {0, 2, 3, 4, 4, 4, 3, 3, 0, 0};
  for (int v = 0; v < 10; ++v) EXPECT_EQ(GetInterpolationMode(v), expected[v]) << v;
  EXPECT_EQ(GetInterpolationMode(255), 0);
}

// A mode is set by its kind and the address of a one-byte value; a null address answers 0. For
// kind 1 the value 3 is accepted without touching the surface, while 0 sends one antialias
// operation.
TEST_F(RenderingTest, DrawingModes) {
  RecordingTarget t;
  CPDDrawing drawing(t.handle());
  unsigned char three = 3, zero = 0, five = 5;
  EXPECT_EQ(drawing.SetDrawingMode(1, nullptr), 0);
  EXPECT_EQ(drawing.SetDrawingMode(1, &three), 1);
  EXPECT_TRUE(t.recorder.OpsOfKind(Kind::kSetAntialias).empty());
  EXPECT_EQ(drawing.SetDrawingMode(1, &zero), 1);
  EXPECT_EQ(t.recorder.OpsOfKind(Kind::kSetAntialias).size(), 1u);
  EXPECT_EQ(drawing.SetDrawingMode(4, &five), 1);
  // Kind 4 goes through the interpolation table: the value 5 gives quality 4.
  EXPECT_EQ(drawing.GetInterpolationQuality(), 4);
  EXPECT_EQ(drawing.SetDrawingMode(6, &zero), 1);
}

// Clip records are accepted and leave the clip as it is.
TEST_F(RenderingTest, ClipRecordsLeaveTheClip) {
  // The region is 15 units square, which is one pixel, while the rectangle drawn afterwards fills
  // all 20 by 20 pixels. A painted pixel at 15, 15 therefore shows that no clip record took
  // effect.
  BitmapTarget t(20, 20);
  CPDRegion2 region;
  auto* rects = new CPDRects();
  const tagPDRect r{0, 0, 15, 15};
  rects->SetRects(1, &r);
  auto* unit = new CPDRegionUnit();
  unit->SetRects(rects);
  region.AddUnit(unit, 0);
  auto brush = SolidBrush(Rgba(255, 0, 0));
  {
    CPDRendering rendering(t.handle(), nullptr);
    // The answers differ although no mode clips: 1 with a region and 6 without one are accepted, 2
    // without a region is not, and 7 and 8 are refused as called here.
    EXPECT_TRUE(rendering.DrawClip(1, &region, {0, 0}, nullptr));
    EXPECT_TRUE(rendering.DrawClip(6, nullptr, {0, 0}, nullptr));
    EXPECT_FALSE(rendering.DrawClip(7, nullptr, {3, 5}, nullptr));
    EXPECT_FALSE(rendering.DrawClip(2, nullptr, {0, 0}, nullptr));
    EXPECT_FALSE(rendering.DrawClip(8, &region, {0, 0}, nullptr));
    EXPECT_TRUE(rendering.DrawVector(RectVector({0, 0, 300, 300}).get(), nullptr, brush.get(),
                                     nullptr, nullptr));
  }
  EXPECT_TRUE(Painted(t.Pixels(), 15, 15));  // outside the region
}

// The image record: a picture decoded from the record's bytes, its top row
// at the upper-left corner's y.
std::unique_ptr<CPDBitmap2> PngBitmap(const Image& picture) {
  // The picture is encoded first, so that drawing has to decode the record's bytes as it would for
  // a stored document.
  const auto png = picture.EncodePng();
  EXPECT_TRUE(png.has_value());
  auto b = std::make_unique<CPDBitmap2>();
  b->SetBits(png->size(), png->data());
  return b;
}

// The picture has a red row above a blue one and is stretched over 10 by 10 pixels. Row 1 of the
// target then shows the top of the chosen part and row 8 its bottom, while row 11 lies below the
// target.
TEST_F(RenderingTest, ImageTopRowAtUpperLeft) {
  Image picture(2, 2);
  picture.SetPixel(0, 0, {255, 0, 0, 255});
  picture.SetPixel(1, 0, {255, 0, 0, 255});
  picture.SetPixel(0, 1, {0, 0, 255, 255});
  picture.SetPixel(1, 1, {0, 0, 255, 255});
  auto bitmap = PngBitmap(picture);
  // Position and size choose the part of the picture to draw. At the full 2 by 2 size the position
  // does not matter. The part from 0, 1 of size 2 by 1 fills the whole target with blue, and one
  // that lies outside the picture falls back to all of it.
  const struct {
    const char* name;
    tagPDPoint position;
    tagPDSize size;
    bool topRed, bottomBlue;
  } cases[] = {
      {"whole picture, any position", {7, 9}, {2, 2}, true, true},
      {"bottom row only", {0, 1}, {2, 1}, false, true},
      {"a part outside keeps the whole", {5, 5}, {1, 1}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapTarget t(20, 20);
    {
      CPDRendering rendering(t.handle(), nullptr);
      // The three points are the upper left, upper right and lower left corners of the target.
      EXPECT_TRUE(rendering.DrawImage(bitmap.get(), nullptr, {0, 0}, {150, 0}, {0, 150},
                                      c.position, c.size));
    }
    const Image image = t.Pixels();
    EXPECT_EQ(image.PixelAt(5, 1).r == 255, c.topRed);
    EXPECT_EQ(image.PixelAt(5, 8).b == 255, c.bottomBlue);
    EXPECT_FALSE(Painted(image, 5, 11));
  }
  // Bytes that are no picture are accepted and paint nothing; only the missing bitmap answers
  // false.
  CPDBitmap2 garbage;
  const unsigned char junk[4] = {1, 2, 3, 4};
  garbage.SetBits(4, junk);
  BitmapTarget t(4, 4);
  CPDRendering rendering(t.handle(), nullptr);
  EXPECT_TRUE(rendering.DrawImage(&garbage, nullptr, {0, 0}, {15, 0}, {0, 15}, {0, 0}, {1, 1}));
  EXPECT_FALSE(rendering.DrawImage(nullptr, nullptr, {0, 0}, {15, 0}, {0, 15}, {0, 0}, {1, 1}));
  EXPECT_FALSE(Painted(t.Pixels(), 0, 0));
}

// End to end: a page holding a red solid brush, a rectangle vector, a
// matrix and vector-draw records, written and read back, drawn on a bitmap.
class PageDrawTest : public pdgraphicstest::GraphicsTest {
 protected:
  // The base fixture comes up first and goes down last, so the renderer is installed only while
  // the base is set up.
  void SetUp() override {
    GraphicsTest::SetUp();
    PDInstallGraphicsRenderer();
  }
  void TearDown() override {
    PDSetGraphicsDrawing(nullptr);
    GraphicsTest::TearDown();
  }
  // Written and read back through the factory.
  CPDIDObject* Stored(CPDIDObject& original) {
    original.SetPDDocument(&doc);
    auto back = pdobjtest::ReadByFactory(doc, pdobjtest::Write(original, PDSER_CURRENT),
                                         PDSER_CURRENT);
    EXPECT_TRUE(back);
    // The caller owns the released object and must pass it on to the page or wrap it. If reading
    // back failed, the check above reports it and the result is null.
    return back.release();
  }
  // The number returned is the id by which records refer to the object, so objects have to be
  // added before a record can name them.
  uint32_t Add(CPDIDObject* obj) {
    return static_cast<uint32_t>(page.AddObject(obj, PDOBJSET_SHAPE_DRAWING, 0));
  }
  // Built on the document of the base fixture, which outlives this member.
  CPDWbPage page{&doc};
};

TEST_F(PageDrawTest, StoredRecordsDrawARedRectangle) {
  auto brush = SolidBrush(Rgba(255, 0, 0));
  auto vector = RectVector({0, 0, 150, 75});
  CPDMatrix zero;
  zero.SetMatrix({0, 0, 0, 0, 0, 0});
  // The page receives the copies that were read back, not the originals, so drawing depends on
  // what was written.
  const uint32_t brushId = Add(Stored(*brush));
  const uint32_t vectorId = Add(Stored(*vector));
  const uint32_t zeroId = Add(Stored(zero));
  CPDVectorDraw singular;
  singular.SetVectorID(vectorId);
  singular.SetBrushID(brushId);
  singular.SetTransformID(zeroId);
  CPDVectorDraw plain;
  plain.SetVectorID(vectorId);
  plain.SetBrushID(brushId);
  // The two records are not added to the page; they are drawn directly and only use the page to
  // look up their ids.
  std::unique_ptr<CPDIDObject> first(Stored(singular));
  std::unique_ptr<CPDIDObject> second(Stored(plain));

  BitmapTarget t(20, 20);
  {
    CPDRendering rendering(t.handle(), &page);
    first->Draw(rendering, &page);
  }
  EXPECT_FALSE(Painted(t.Pixels(), 0, 0));
  {
    // Both records now share one renderer: the singular matrix of the first must skip only that
    // record and leave the second to draw normally.
    CPDRendering rendering(t.handle(), &page);
    first->Draw(rendering, &page);
    second->Draw(rendering, &page);
  }
  const Image image = t.Pixels();
  // 150 by 75 units are 10 by 5 pixels, so 9, 4 is the last painted pixel and the two checks after
  // it are just outside.
  EXPECT_EQ(image.PixelAt(9, 4), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_FALSE(Painted(image, 10, 4));
  EXPECT_FALSE(Painted(image, 9, 5));
}

}  // namespace

/*
 * Drives MacDrawPath with one shape kind at a time and checks the drawing calls it makes, or in
 * the last test the pixels. The fixture ties a GraphicContext to a RecordingContext, and its Draw
 * helper fills in the arguments a test does not care about. Tests read the recorded ops back by
 * kind, or take the coordinates of the path that led to a given paint op. MacDrawPath makes its
 * context the current one, which is global state, so it has to be cleared before the context is
 * destroyed.
 */
#include "documentshare/zpdf/pdmac/pd_path_draw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Image;
using platform::gfx::RecordingContext;
using K = RecordingContext::OpKind;

// Width and height are the same here, and fields not set are zero. Tests that need exact
// coordinates pass style 6, which is not moved by the half-pen shift.
_tagLogPen Pen(uint32_t style, float width = 1, RGBColor color = {0, 0, 65535}) {
  _tagLogPen p{};
  p.style = style;
  p.width = p.height = width;
  p.color = color;
  return p;
}

_tagLogBrush Solid(RGBColor color) {
  _tagLogBrush b{};
  b.kind = 0;
  b.color = color;
  return b;
}

class PathDrawTest : public ::testing::Test {
 protected:
  // Pixel mode keeps lengths unscaled; a test of twips has to switch the mode itself.
  void SetUp() override { gc.SetMapMode(GraphicContext::kMapPixels); }
  // The current context is a member of this fixture, so the global pointer must let go of it
  // before the fixture is destroyed.
  void TearDown() override { DvSetCurrentGC(nullptr); }

  int Draw(unsigned char kind, const std::vector<tagPDPoint>& points, const _tagLogPen* pen,
           const _tagLogBrush* brush, unsigned char mode = 0,
           const std::vector<unsigned char>& types = {}, int rop = 13) {
    std::vector<unsigned char> t = types;
    // Without explicit types each point gets type 2, a plain line point in the typed kinds.
    if (t.empty()) t.assign(points.size(), 2);
    return MacDrawPath(&handle, kind, static_cast<unsigned short>(points.size()), t.data(),
                       points.data(), mode, 0, 0, {}, {}, rop, kPDPenRecordLog, pen, brush);
  }
  // The path points the first op of that kind was given, x then y.
  std::vector<double> PathBefore(K paint) const {
    std::vector<double> out;
    for (const auto& op : surface.ops()) {
      if (op.kind == paint) return out;
      // Starting over at each new path matters because filling and stroking build the path
      // separately. The result is then the path of the requested paint alone. A curve contributes
      // three points, so six numbers. An empty result can also mean that the paint op was not
      // found.
      if (op.kind == K::kBeginPath) out.clear();
      if (op.kind == K::kMoveTo || op.kind == K::kLineTo || op.kind == K::kCurveTo) {
        for (const auto& p : op.points) out.insert(out.end(), {p.x, p.y});
      }
    }
    return {};
  }
  size_t Count(K kind) const { return surface.OpsOfKind(kind).size(); }

  RecordingContext surface;
  GraphicContext gc{&surface, PDFloatRect{0, 0, 200, 200}, 0};
  // MacDrawPath takes the address of a pointer to the context, so that pointer needs a home that
  // outlives the call.
  GraphicContext* handle = &gc;
};

TEST_F(PathDrawTest, NoOperationRopDrawsNothing) {
  const _tagLogPen pen = Pen(0);
  const _tagLogBrush brush = Solid({65535, 0, 0});
  // The return value is 1 although nothing is drawn, so 1 cannot be read as proof of output.
  EXPECT_EQ(Draw(5, {{0, 0}, {10, 10}}, &pen, &brush, 0, {}, kPDRop2Nop), 1);
  EXPECT_TRUE(surface.ops().empty());
  EXPECT_EQ(DvGetCurrentGC(), &gc);  // made current all the same
}

TEST_F(PathDrawTest, PenWidthStyleAndColour) {
  struct Case {
    const char* name;
    uint32_t style;
    float width;
    short mapMode;
    // False means that neither a width nor a colour is set. Style 7 still strokes, with whatever
    // line settings the surface already has, while style 5 sets width 0 and does not stroke.
    bool setsWidth;
    double expected;
    size_t strokes;
  };
  const Case cases[] = {
      {"width 5 in pixels is raised to 20", 0, 5, 1, true, 20, 1},
      {"30 pixels", 1, 30, 1, true, 30, 1},
      {"450 twips are 30 pixels", 0, 450, 0, true, 30, 1},
      {"the null style has no line", 5, 30, 1, true, 0, 0},
      {"user style leaves the line settings", 7, 30, 1, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    surface.Clear();
    gc.SetMapMode(c.mapMode);
    // Just the low byte of a 16-bit channel counts: 0x1FF gives 0xFF, so 1.0, and 0x80 gives 128 /
    // 255. Channels made by multiplying a byte by 257 have equal halves, so they keep their value:
    // 0x8080 also gives 0x80.
    const _tagLogPen pen = Pen(c.style, c.width, {0x1FF, 0, 0x80});
    EXPECT_EQ(Draw(8, {{0, 0}, {10, 10}}, &pen, nullptr), 1);
    const auto widths = surface.OpsOfKind(K::kSetLineWidth);
    // This has to stop the test on a mismatch, because widths[0] is read next.
    ASSERT_EQ(widths.empty(), !c.setsWidth);
    if (c.setsWidth) {
      EXPECT_EQ(widths[0].line_width, c.expected);
    }
    EXPECT_EQ(Count(K::kStrokePath), c.strokes);
    const auto colours = surface.OpsOfKind(K::kSetStrokeColor);
    if (c.setsWidth && c.style != 5) {
      ASSERT_EQ(colours.size(), 1u);
      EXPECT_DOUBLE_EQ(colours[0].color.r, 1.0);  // low byte 0xFF
      EXPECT_DOUBLE_EQ(colours[0].color.b, 128 / 255.0);
    } else {
      EXPECT_TRUE(colours.empty());
    }
  }
}

TEST_F(PathDrawTest, RectangleGrowsBy18AndTakesTheHalfPenShift) {
  gc.SetPenAndPixPat(PDFloatSize{10, 10}, nullptr, 0);
  const _tagLogPen pen = Pen(0);
  EXPECT_EQ(Draw(5, {{100, 50}, {0, 0}}, &pen, nullptr), 1);
  // The corners are sorted first, giving (0, 0)-(100, 50). Right and bottom then grow by 18 to 118
  // and 68, and y moves up by half the pen height, 10 / 2 = 5, giving -5 and 63. The x values are
  // not shifted.
  EXPECT_EQ(PathBefore(K::kStrokePath),
            (std::vector<double>{0, -5, 118, -5, 118, 63, 0, 63}));
  // Inside frame: no shift.
  surface.Clear();
  const _tagLogPen frame = Pen(6);
  Draw(5, {{0, 0}, {100, 50}}, &frame, nullptr);
  EXPECT_EQ(PathBefore(K::kStrokePath), (std::vector<double>{0, 0, 118, 0, 118, 68, 0, 68}));
}

TEST_F(PathDrawTest, DefaultPenHeightShiftTruncatesTowardZero) {
  const _tagLogPen pen = Pen(0);
  Draw(8, {{0, 68}, {5, -3}}, &pen, nullptr);
  // Half a unit comes off y and the fraction is cut toward zero: 67.5 becomes 67, but -3.5 becomes
  // -3. Rounding down would give -4. In the second line -0.5 and 0.5 both end at 0.
  EXPECT_EQ(PathBefore(K::kStrokePath), (std::vector<double>{0, 67, 5, -3}));
  surface.Clear();
  Draw(8, {{0, 0}, {5, 1}}, &pen, nullptr);
  EXPECT_EQ(PathBefore(K::kStrokePath), (std::vector<double>{0, 0, 5, 0}));
}

TEST_F(PathDrawTest, EllipseOfCoincidingPointsIsTwoByTwo) {
  const _tagLogBrush brush = Solid({0, 65535, 0});
  EXPECT_EQ(Draw(1, {{7, 9}, {7, 9}}, nullptr, &brush), 1);
  const auto pts = PathBefore(K::kFillPath);
  ASSERT_FALSE(pts.empty());
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  // Curve control points are included in the bounds, so they too must stay inside the box.
  for (size_t i = 0; i < pts.size(); i += 2) {
    x0 = std::min(x0, pts[i]), x1 = std::max(x1, pts[i]);
    y0 = std::min(y0, pts[i + 1]), y1 = std::max(y1, pts[i + 1]);
  }
  // Both points are (7, 9), and the far corner is moved by 2 to (9, 11). The ellipse does not get
  // the 18 units a rectangle of kind 5 gets.
  EXPECT_NEAR(x0, 7, 1e-9);
  EXPECT_NEAR(x1, 9, 1e-9);
  EXPECT_NEAR(y0, 9, 1e-9);
  EXPECT_NEAR(y1, 11, 1e-9);
  EXPECT_EQ(Count(K::kStrokePath), 0u);  // no pen
}

TEST_F(PathDrawTest, PolygonsThatAreRectanglesAndThoseThatAreNot) {
  const _tagLogBrush brush = Solid({65535, 0, 0});
  Draw(11, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, nullptr, &brush);
  EXPECT_EQ(PathBefore(K::kFillPath), (std::vector<double>{0, 0, 100, 0, 100, 50, 0, 50}));
  surface.Clear();
  Draw(11, {{0, 0}, {100, 10}, {100, 50}, {0, 50}}, nullptr, &brush);
  EXPECT_EQ(PathBefore(K::kFillPath), (std::vector<double>{0, 0, 100, 10, 100, 50, 0, 50}));
  EXPECT_EQ(Count(K::kClosePath), 1u);  // filled only: no pen
  // A flat rectangle is one unit high.
  surface.Clear();
  // Top and bottom are both 5, so the bottom becomes 6; the fill would otherwise have no area.
  Draw(11, {{0, 5}, {10, 5}, {10, 5}, {0, 5}}, nullptr, &brush);
  EXPECT_EQ(PathBefore(K::kFillPath), (std::vector<double>{0, 5, 10, 5, 10, 6, 0, 6}));
}

TEST_F(PathDrawTest, BezierChainUsesPointsInThrees) {
  const _tagLogPen pen = Pen(6);
  Draw(13, {{0, 0}, {10, 20}, {30, 40}, {50, 60}}, &pen, nullptr);
  const auto curves = surface.OpsOfKind(K::kCurveTo);
  ASSERT_EQ(curves.size(), 1u);
  // The first point serves twice, as the move and as the first control point of the curve, so
  // three points make a whole curve rather than four. The fourth point here lacks two partners and
  // is left out.
  EXPECT_EQ(curves[0].points[0].x, 0);
  EXPECT_EQ(curves[0].points[2].x, 30);
  surface.Clear();
  Draw(13, {{0, 0}, {10, 20}, {30, 40}}, &pen, nullptr);
  EXPECT_EQ(Count(K::kCurveTo), 1u);
  surface.Clear();
  Draw(13, {{0, 0}, {10, 20}}, &pen, nullptr);
  EXPECT_EQ(Count(K::kCurveTo), 0u);
  EXPECT_EQ(Count(K::kMoveTo), 1u);  // only the move, stroked
  surface.Clear();
  // With neither pen nor brush there is no paint op at all.
  Draw(13, {{0, 0}, {10, 20}, {30, 40}}, nullptr, nullptr);
  EXPECT_EQ(Count(K::kStrokePath) + Count(K::kFillPath), 0u);  // needs a pen
}

TEST_F(PathDrawTest, TypedPathsCloseTheirFiguresAndActByDrawMode) {
  const _tagLogPen pen = Pen(6);
  const _tagLogBrush brush = Solid({65535, 0, 0});
  const std::vector<tagPDPoint> tri = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Type 6 starts a figure, 2 is a line and 3 a line that closes. The second list has no closing
  // type, yet its figure is closed as well.
  for (const auto& types : {std::vector<unsigned char>{6, 2, 2, 3},
                            std::vector<unsigned char>{6, 2, 2, 2}}) {
    surface.Clear();
    EXPECT_EQ(Draw(10, tri, &pen, &brush, 3, types), 1);
    EXPECT_EQ(Count(K::kFillPath), 1u);
    EXPECT_EQ(Count(K::kStrokePath), 1u);
    EXPECT_EQ(Count(K::kClosePath), 2u);  // one figure, closed, built twice
  }
  struct Case {
    unsigned char kind, mode;
    bool pen;
    int result;
    size_t fills, strokes, clips;
  };
  // Modes 0 and 1 stroke, 2 fills, 4 clips, and 5 does nothing and returns 0. In mode 3 without a
  // pen even the fill is left out, although a brush is given, and the result is still 1.
  const Case cases[] = {
      {10, 0, true, 1, 0, 1, 0}, {12, 1, true, 1, 0, 1, 0}, {15, 2, true, 1, 1, 0, 0},
      {10, 4, true, 1, 0, 0, 1}, {10, 5, true, 0, 0, 0, 0}, {14, 3, false, 1, 0, 0, 0},
      {10, 0, false, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " mode " << int(c.mode));
    surface.Clear();
    EXPECT_EQ(Draw(c.kind, tri, c.pen ? &pen : nullptr, &brush, c.mode, {6, 2, 2, 3}), c.result);
    EXPECT_EQ(Count(K::kFillPath), c.fills);
    EXPECT_EQ(Count(K::kStrokePath), c.strokes);
    EXPECT_EQ(Count(K::kClipToPath), c.clips);
  }
}

TEST_F(PathDrawTest, TypedCurvesTakeThreePointsAndNeedRoomForThem) {
  const _tagLogPen pen = Pen(6);
  Draw(10, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, &pen, nullptr, 0, {6, 4, 4, 4});
  EXPECT_EQ(Count(K::kCurveTo), 1u);  // one curve, stroked
  surface.Clear();
  // The curve starting at index 1 would need points 1 to 3, but the last index is 2. It is skipped
  // whole, so the arrays are not read past their end.
  Draw(10, {{0, 0}, {1, 1}, {2, 2}}, &pen, nullptr, 0, {6, 4, 4});
  EXPECT_EQ(Count(K::kCurveTo), 0u);  // not enough points after the first curve point
}

TEST_F(PathDrawTest, KindsAndCountsThatDrawNothing) {
  const _tagLogPen pen = Pen(0);
  const _tagLogBrush brush = Solid({65535, 0, 0});
  for (unsigned char kind : {0, 7, 16, 17, 200}) {
    surface.Clear();
    // Unknown kinds are not an error for the caller: the result stays 1 and no paint op follows.
    EXPECT_EQ(Draw(kind, {{0, 0}, {10, 10}}, &pen, &brush), 1);
    EXPECT_EQ(Count(K::kFillPath) + Count(K::kStrokePath), 0u);
  }
  // Too few points for the kind.
  for (unsigned char kind : {1, 2, 3, 4, 5, 6, 8, 9}) {
    surface.Clear();
    EXPECT_EQ(Draw(kind, {{5, 5}}, &pen, &brush), 1);
    EXPECT_EQ(Count(K::kFillPath) + Count(K::kStrokePath), 0u);
  }
  surface.Clear();
  EXPECT_EQ(Draw(11, {}, &pen, &brush), 1);
  EXPECT_TRUE(surface.OpsOfKind(K::kFillPath).empty());
  // Clipping with no points reports 0, unlike drawing with none, which gives 1.
  EXPECT_EQ(MacClipPath(&handle, 10, 0, nullptr, nullptr, 0), 0);
}

TEST_F(PathDrawTest, WedgeChordAndArc) {
  const _tagLogPen pen = Pen(6);
  const _tagLogBrush brush = Solid({65535, 0, 0});
  // Box (0, 0)-(100, 100), from the right (0 degrees) to the top (90).
  const std::vector<tagPDPoint> pts = {{0, 0}, {100, 100}, {200, 50}, {50, -100}};
  Draw(2, pts, &pen, &brush);
  auto path = PathBefore(K::kFillPath);
  // The centre, the start and at least one more point are needed before the indexes below are
  // valid.
  ASSERT_GE(path.size(), 6u);
  EXPECT_EQ(path[0], 50);  // the centre first
  EXPECT_EQ(path[1], 50);
  EXPECT_NEAR(path[2], 100, 1e-9);  // then the start on the ellipse
  EXPECT_NEAR(path[3], 50, 1e-9);
  EXPECT_NEAR(path[path.size() - 2], 50, 1e-9);  // the end at the top
  EXPECT_NEAR(path.back(), 0, 1e-9);
  EXPECT_EQ(Count(K::kStrokePath), 1u);
  surface.Clear();
  Draw(3, pts, &pen, &brush);
  path = PathBefore(K::kFillPath);
  EXPECT_NEAR(path[0], 100, 1e-9);  // the chord starts on the ellipse
  surface.Clear();
  // An arc is an open line, so the brush is ignored and a missing pen leaves nothing to draw.
  Draw(4, pts, &pen, &brush);
  EXPECT_EQ(Count(K::kFillPath), 0u);
  EXPECT_EQ(Count(K::kStrokePath), 1u);
  surface.Clear();
  Draw(4, pts, nullptr, &brush);
  EXPECT_TRUE(surface.OpsOfKind(K::kStrokePath).empty());
}

// Pixels through a real context: a solid red rectangle, a bitmap pattern.
TEST(PathDrawPixelsTest, SolidAndBitmapPatternFills) {
  BitmapContext bitmap(20, 20, BitmapContext::Origin::kTopLeft);
  // Without antialiasing a pixel is either fully painted or untouched, so exact comparisons work
  // at the edges.
  bitmap.SetAntialias(false);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 20, 20}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  GraphicContext* handle = &gc;
  const _tagLogBrush red = Solid({65535, 0, 0});
  const tagPDPoint rect[4] = {{2, 2}, {8, 2}, {8, 6}, {2, 6}};
  const unsigned char types[4] = {2, 2, 2, 2};
  EXPECT_EQ(MacDrawPath(&handle, 11, 4, types, rect, 0, 0, 0, {}, {}, 13, 1, nullptr, &red), 1);
  Image img = bitmap.ToImage();
  EXPECT_EQ(img.PixelAt(3, 3), (Image::Pixel{255, 0, 0, 255}));
  // The rectangle covers x 2 to 7; its right side at 8 belongs to the next pixel.
  EXPECT_EQ(img.PixelAt(8, 3).a, 0);  // right edge outside
  EXPECT_EQ(img.PixelAt(1, 1).a, 0);

  // A 2 x 1 24-bit pattern cell: blue, green (rows red first, bottom-up).
  struct {
    tagBITMAPINFO info;
  } header{};
  header.info.bmiHeader.biSize = 40;
  header.info.bmiHeader.biWidth = 2;
  header.info.bmiHeader.biHeight = 1;
  header.info.bmiHeader.biBitCount = 24;
  // Two pixels take 6 bytes, and bitmap rows are padded to a multiple of 4, hence 8 bytes with two
  // unused.
  unsigned char rows[8] = {0, 0, 255, 0, 255, 0, 0, 0};
  _tagLogBrush pattern{};
  pattern.kind = 6;
  pattern.header = &header.info;
  pattern.bits = rows;
  const tagPDPoint band[4] = {{10, 10}, {14, 10}, {14, 12}, {10, 12}};
  MacDrawPath(&handle, 11, 4, types, band, 0, 0, 0, {}, {}, 13, 1, nullptr, &pattern);
  img = bitmap.ToImage();
  EXPECT_EQ(img.PixelAt(10, 10), (Image::Pixel{0, 0, 255, 255}));
  // The cell is one row high and repeats downward, so row 11 shows the same colours as row 10,
  // with green in the odd columns.
  EXPECT_EQ(img.PixelAt(11, 11), (Image::Pixel{0, 255, 0, 255}));
  EXPECT_EQ(img.PixelAt(14, 10).a, 0);

  // Without rows a bitmap-pattern brush fills nothing.
  pattern.bits = nullptr;
  // This area has not been painted before, so alpha 0 shows that the fill was skipped.
  const tagPDPoint other[4] = {{0, 15}, {5, 15}, {5, 18}, {0, 18}};
  MacDrawPath(&handle, 11, 4, types, other, 0, 0, 0, {}, {}, 13, 1, nullptr, &pattern);
  EXPECT_EQ(bitmap.ToImage().PixelAt(1, 16).a, 0);
  // The context is a local here with no fixture to clear it. The checks above are all EXPECT, so a
  // failure does not skip this line.
  DvSetCurrentGC(nullptr);
}

}  // namespace

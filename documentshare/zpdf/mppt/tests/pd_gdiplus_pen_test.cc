/*
 * Checks how a line record becomes a stroke: width, dash, join, colour and pattern cell. Most
 * tests pass a record to createGdiplusPen on a recording context and read back the state that the
 * stroke was painted with. The last one paints into a bitmap and checks every pixel. The pen
 * strokes the context's current path itself, so any path has to be built before the call.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/pd_gdiplus_pen.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::LineJoin;
using platform::gfx::RecordingContext;
using Op = RecordingContext::OpKind;

// With the pattern set to none, the dash style decides how the line is drawn. The record's own
// colour stays 0, so the colours seen in the solid tests come from the call's arguments.
tagPDPptLineFormat Solid(float width, int32_t dash, uint32_t join = 0) {
  tagPDPptLineFormat l{};
  l.dashStyle = dash;
  l.pattern = kPptNone;
  l.width = width;
  l.joinStyle = join;
  return l;
}

// The expectation does not stop the test, so an empty operation is returned when nothing was
// stroked, rather than reading past the end.
RecordingContext::Op StrokeOf(const RecordingContext& rec) {
  const auto strokes = rec.OpsOfKind(Op::kStrokePath);
  EXPECT_EQ(strokes.size(), 1u);
  return strokes.empty() ? RecordingContext::Op{} : strokes[0];
}

struct DashCase {
  float width;
  int32_t style;
  double lineWidth;
  std::vector<double> dash;
};

TEST(PptPenTest, WidthAndDashInUnitsOfTheTruncatedWidth) {
  // The dash unit is the width cut to a whole number and at least 1, while the line keeps its
  // fraction. Width 2.7 with style 4 has unit 2, so 4 and 3 units give {8, 6}. Width 0.5 is raised
  // to 1 for both.
  for (const DashCase& c : {DashCase{0.5f, 2, 1.0, {1, 1}}, DashCase{2.7f, 4, 2.7f, {8, 6}},
                            DashCase{2.7f, 3, 2.7f, {2, 2}}, DashCase{1, 1, 1, {}},
                            DashCase{2, 5, 2, {8, 6, 2, 6}}, DashCase{1, 6, 1, {8, 3, 1, 3, 1, 3}},
                            DashCase{3, 7, 3, {24, 9}}, DashCase{1, 8, 1, {8, 3, 1, 3}},
                            DashCase{2, 128, 2, {6, 2}}}) {
    RecordingContext rec;
    EXPECT_EQ(CPDGdiplusObjFactory::createGdiplusPen(&rec, 0x0000FF, 128, Solid(c.width, c.style)), 1);
    const RecordingContext::Op stroke = StrokeOf(rec);
    EXPECT_DOUBLE_EQ(stroke.line_width, c.lineWidth) << c.style;
    EXPECT_EQ(stroke.paint.dash, c.dash) << c.style;
    EXPECT_DOUBLE_EQ(stroke.paint.dash_phase, 0);
    EXPECT_EQ(stroke.color.r, 1.0);
    EXPECT_EQ(stroke.color.b, 0.0);
    EXPECT_DOUBLE_EQ(stroke.color.a, 128 / 255.0);
    // The pen never sets a cap, so one chosen by the caller stays in force.
    EXPECT_EQ(rec.OpsOfKind(Op::kSetLineCap).size(), 0u);
    // The state is given back.
    EXPECT_EQ(rec.ops().front().kind, Op::kSave);
    EXPECT_EQ(rec.ops().back().kind, Op::kRestore);
  }
}

TEST(PptPenTest, UnknownDashStylesKeepTheDash) {
  RecordingContext rec;
  const double earlier[] = {5, 5};
  rec.SetLineDash(earlier, 0);
  // Values just outside the known styles: on either side of 1 to 8, and on either side of 128.
  for (unsigned long style : {0ul, 9ul, 127ul, 129ul}) {
    EXPECT_FALSE(GdiplusSetPenDashStyle(&rec, style, 1)) << style;
  }
  EXPECT_FALSE(GdiplusSetPenDashStyle(nullptr, 2, 1));
  // An unknown style does not stop the stroke; it is painted with the dash already set on the
  // context.
  EXPECT_EQ(CPDGdiplusObjFactory::createGdiplusPen(&rec, 0, 255, Solid(1, 9)), 1);
  EXPECT_EQ(StrokeOf(rec).paint.dash, std::vector<double>({5, 5}));
}

TEST(PptPenTest, Joins) {
  // Indexed by the join value; 3 is beyond the known joins and falls back to a miter.
  const LineJoin expected[] = {LineJoin::kMiter, LineJoin::kBevel, LineJoin::kRound, LineJoin::kMiter};
  for (uint32_t join = 0; join < 4; ++join) {
    RecordingContext rec;
    CPDGdiplusObjFactory::createGdiplusPen(&rec, 0, 255, Solid(1, 1, join));
    EXPECT_EQ(StrokeOf(rec).paint.join, expected[join]) << join;
  }
}

TEST(PptPenTest, PatternedLineStrokesTheCellAndKeepsTheDash) {
  RecordingContext rec;
  const double earlier[] = {4, 2};
  rec.SetLineDash(earlier, 0);
  tagPDPptLineFormat l = Solid(3, kPptNone);
  l.pattern = 21;
  l.color = 0x000000;
  l.backColor = 0xFFFFFF;
  EXPECT_EQ(CPDGdiplusObjFactory::createGdiplusPen(&rec, 0x00FF00, 10, l), 1);
  const auto cells = rec.OpsOfKind(Op::kSetStrokePattern);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].image_width, 8);
  EXPECT_EQ(cells[0].image_height, 8);
  const RecordingContext::Op stroke = StrokeOf(rec);
  EXPECT_TRUE(stroke.paint.stroke_pattern);
  EXPECT_EQ(stroke.paint.dash, std::vector<double>({4, 2}));

  // No cell for a pattern outside the table: nothing stroked.
  RecordingContext none;
  l.pattern = 0;
  EXPECT_EQ(CPDGdiplusObjFactory::createGdiplusPen(&none, 0, 255, l), 0);
  EXPECT_TRUE(none.OpsOfKind(Op::kStrokePath).empty());
}

TEST(PptPenPixelTest, PatternCellsStayOnDevicePixelsUnderAScale) {
  platform::gfx::BitmapContext ctx(32, 32, platform::gfx::BitmapContext::Origin::kTopLeft);
  // The stroke is 80 pixels wide about row 16 and runs from column -10 to 50, so it covers the
  // whole bitmap.
  ctx.Scale(2, 2);
  tagPDPptLineFormat l = Solid(40, kPptNone);
  l.pattern = 21;  // rows 11 22 44 88: rising diagonals
  l.color = 0x0000FF;
  l.backColor = 0xFFFFFF;
  ctx.BeginPath();
  ctx.MoveTo({-5, 8});
  ctx.LineTo({25, 8});
  ASSERT_EQ(CPDGdiplusObjFactory::createGdiplusPen(&ctx, 0, 255, l), 1);
  const platform::gfx::Image out = ctx.ToImage();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const auto p = out.PixelAt(x, y);
      // Row 0 is 0x11, set at columns 3 and 7, and each row below moves one column left, so x + y
      // leaves 3 when divided by 4. A cell enlarged by the scale would repeat every 8 pixels
      // instead.
      const bool fore = (x + y) % 4 == 3;
      ASSERT_EQ(p.a, 255) << x << "," << y;
      // Red is 255 in both the red foreground and the white background, so green tells them apart.
      // Both colours come from the record, as the call passes black.
      ASSERT_EQ(p.g, fore ? 0 : 255) << x << "," << y;
      ASSERT_EQ(p.r, 255) << x << "," << y;
    }
}

}  // namespace

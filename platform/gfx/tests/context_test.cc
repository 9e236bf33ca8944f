// The drawing operations beyond plain fills: what the recording backend
// logs for them, and coarse pixel checks on the cairo backend.
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/pdf.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/gfx/tests/position_cell.h"

namespace platform::gfx {
namespace {

using Pixel = Image::Pixel;
using Origin = BitmapContext::Origin;
// Device pixels are held premultiplied as bytes, while kRedC is a Color with components from 0 to
// 1. The named pixels are fully opaque or fully empty, so premultiplying does not change them and
// they can be compared exactly. kNone is a pixel nothing has painted.
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kNone{0, 0, 0, 0};
constexpr Color kRedC{1, 0, 0, 1};

// A 2 x 2 image: red, green on the top row; blue, white below.
Image Quad() {
  // Four different corners tell every mirroring, turn and transposition of the image apart by
  // looking at a few pixels.
  Image img(2, 2);
  img.SetPixel(0, 0, kRed);
  img.SetPixel(1, 0, kGreen);
  img.SetPixel(0, 1, kBlue);
  img.SetPixel(1, 1, kWhite);
  return img;
}

// A file that cannot be opened gives an empty vector and no error, so callers must check the size
// before using the bytes.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ContextLogTest, NewOperationsAreLoggedWithTheirSettings) {
  RecordingContext rec;
  const double dash[] = {4, 2};
  rec.SetLineDash(dash, 1);
  rec.SetLineCap(LineCap::kRound);
  rec.SetLineJoin(LineJoin::kBevel);
  rec.SetMiterLimit(4);
  rec.SetAlpha(0.5);
  rec.SetBlendMode(BlendMode::kMultiply);
  // The fields are the offset, the blur and the colour, in that order; a negative y in the offset
  // points down.
  rec.SetShadow({{3, -2}, 4, {0, 0, 0, 0.5}});
  rec.SetAntialias(false);
  rec.BeginPath();
  rec.AddRect(Rect(0, 0, 10, 10));
  rec.FillPath(FillRule::kEvenOdd);
  rec.SetFillPattern(RetainedImage(Quad()));
  // The two rectangles are disjoint, which lets the check at the end tell their common bounding
  // box, 6 x 6, from either one alone.
  const Rect region[] = {Rect(0, 0, 2, 2), Rect(5, 5, 1, 1)};
  rec.ClipToRects(region);
  // After the stops come the flags for extending past the start and past the end. Only the first
  // is set here, so the log line ends in extend-start; the radial gradient below sets neither and
  // logs no suffix.
  rec.DrawLinearGradient({{{0, kRedC}, {1, Color::White()}}, true, false}, {0, 0}, {10, 0});
  rec.DrawRadialGradient({{{0.5, kRedC}}}, {1, 1}, 0, {1, 1}, 5);
  const MeshPatch tri{{{0, 0}, {4, 0}, {0, 4}}, {kRedC, Color::White(), Color::Black()}};
  rec.DrawMeshGradient({&tri, 1});
  // The options are the part of the image to draw, whether it follows the transform, and whether
  // it is smoothed. With smoothing off the log says nearest.
  rec.DrawImage(Rect(0, 0, 4, 4), RetainedImage(Quad()), {Rect(1, 0, 1, 2), true, false});
  rec.DrawTextLayout(TextLayout("hi", Font{"DejaVu Sans", 10}), {1, 2}, kRedC);
  const std::string want =
      "dash 4 2 phase 1\n"
      "line-cap round\n"
      "line-join bevel\n"
      "miter-limit 4\n"
      "alpha 0.5\n"
      "blend multiply\n"
      "shadow 3,-2 blur 4 rgba(0,0,0,0.5)\n"
      "antialias off\n"
      "begin-path\n"
      "add-rect (0,0 10x10)\n"
      "fill-path even-odd\n"
      "fill-pattern 2x2\n"
      "clip-rects (0,0 2x2) (5,5 1x1)\n"
      "linear-gradient 0,0 to 10,0 0:rgba(1,0,0,1) 1:rgba(1,1,1,1) extend-start\n"
      "radial-gradient 1,1 r0 to 1,1 r5 0.5:rgba(1,0,0,1)\n"
      "mesh-gradient [0,0:rgba(1,0,0,1) 4,0:rgba(1,1,1,1) 0,4:rgba(0,0,0,1)]\n"
      "image (0,0 4x4) 2x2 from (1,0 1x2) follow-transform nearest\n"
      "text-layout \"hi\" at 1,2 DejaVu Sans 10 rgba(1,0,0,1)\n";
  // The whole log is compared as one string, so the order of operations, the number format and the
  // trailing newline all count. Changing how an operation is logged means changing this text too.
  EXPECT_EQ(rec.Log(), want);
  // Every op carries the paint settings in force.
  const RecordingContext::Op fill = rec.OpsOfKind(RecordingContext::OpKind::kFillPath)[0];
  EXPECT_EQ(fill.paint.alpha, 0.5);
  EXPECT_EQ(fill.paint.blend, BlendMode::kMultiply);
  EXPECT_EQ(fill.paint.dash, (std::vector<double>{4, 2}));
  EXPECT_EQ(fill.paint.shadow.blur, 4);
  EXPECT_FALSE(fill.paint.antialias);
  // The clip box is the union of the two clip rectangles: 0 to 2 and 5 to 6 on each axis give 0 to
  // 6.
  EXPECT_EQ(rec.ClipBoundingBox(), Rect(0, 0, 6, 6));
}

// Both backends refuse the same values, and go on drawing after them.
TEST(ContextRefusalTest, DegenerateValuesAreRefusedAndDrawingGoesOn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, which is why each case builds
    // its own values inside its body.
    void (*apply)(Context&);
  } cases[] = {
      {"zero scale", [](Context& c) { c.Scale(0, 1); }},
      {"nan scale", [](Context& c) { c.Scale(std::numeric_limits<double>::quiet_NaN(), 1); }},
      {"infinite translate",
       [](Context& c) { c.Translate(std::numeric_limits<double>::infinity(), 0); }},
      {"singular matrix", [](Context& c) { c.ConcatTransform({1, 2, 2, 4, 0, 0}); }},
      {"nan rotate", [](Context& c) { c.Rotate(std::numeric_limits<double>::quiet_NaN()); }},
      {"dash of zeros",
       [](Context& c) {
         // Each length is legal alone, but the pattern has a total length of zero and would never
         // advance along the line.
         const double d[] = {0, 0};
         c.SetLineDash(d, 0);
       }},
      {"negative dash",
       [](Context& c) {
         const double d[] = {2, -1};
         c.SetLineDash(d, 0);
       }},
      {"nan line width",
       [](Context& c) { c.SetLineWidth(std::numeric_limits<double>::quiet_NaN()); }},
      {"negative radius",
       [](Context& c) { c.DrawRadialGradient({{{0, {1, 0, 0, 1}}}}, {0, 0}, -1, {0, 0}, 2); }},
      {"two-corner mesh",
       [](Context& c) {
         // Two corners enclose no area. The patches drawn elsewhere in these tests have three or
         // four.
         const MeshPatch p{{{0, 0}, {1, 1}}, {{}, {}}};
         c.DrawMeshGradient({&p, 1});
       }},
      {"nan point", [](Context& c) { c.MoveTo({std::numeric_limits<double>::quiet_NaN(), 0}); }},
      {"vanishing image rectangle",
       [](Context& c) {
         // Both sides are above zero, but their product, 1e-600, underflows to 0 in a double. A
         // check of each side against zero would not catch this.
         Image one(1, 1);
         c.DrawImage(Rect(0, 0, 1e-300, 1e-300), RetainedImage(one));
       }},
      {"image rectangle far away",
       [](Context& c) {
         Image one(1, 1);
         // The width is lost in rounding: -1e308 + 1e-10 is -1e308 again, so the right edge equals
         // the left although the width itself is positive.
         c.DrawImage(Rect(-1e308, 0, 1e-10, 1), RetainedImage(one));
       }},
  };
  (void)nan, (void)inf;
  for (const Case& k : cases) {
    // Fresh contexts for each case keep the refusal count at exactly 1 and stop one case from
    // affecting the next.
    BitmapContext bmp(10, 10, Origin::kTopLeft);
    RecordingContext rec;
    for (Context* c : {static_cast<Context*>(&bmp), static_cast<Context*>(&rec)}) {
      // Taken before the call, because a refused transform must leave the current one exactly as
      // it was and not half applied.
      const AffineTransform before = c->CurrentTransform();
      k.apply(*c);
      EXPECT_EQ(c->refusals(), 1u) << k.name;
      EXPECT_STRNE(c->last_refusal(), "") << k.name;
      EXPECT_EQ(c->CurrentTransform(), before) << k.name;
      c->SetFillColor(kRedC);
      // This fill uses whatever transform the refused call left behind. A zero scale that slipped
      // through would flatten the rectangle, and the pixel at (5, 5) would stay empty.
      c->FillRect(Rect(0, 0, 10, 10));
    }
    EXPECT_EQ(bmp.ToImage().PixelAt(5, 5), kRed) << k.name;
    // The recording logs the fill, not the refused operation.
    EXPECT_EQ(rec.ops().back().kind, RecordingContext::OpKind::kFillRect) << k.name;
    // The two entries are SetFillColor and FillRect; a refused call that was logged as well would
    // make three.
    EXPECT_EQ(rec.ops().size(), 2u) << k.name;
  }
}

TEST(ContextPixelTest, ImageThroughAFlippingTransformIsMirroredNotTurned) {
  struct Case {
    const char* name;
    // The translation brings the mirrored square back onto the device: with {-1, 0, 0, 1, 2, 0}, x
    // becomes 2 - x, so the range 0 to 2 maps onto itself.
    AffineTransform flip;  // about the centre of the 2 x 2 device
    bool follow;
    Pixel top_left, top_right, bottom_left;
  } cases[] = {
      {"upright", {}, false, kRed, kGreen, kBlue},
      {"follow, no flip", {}, true, kRed, kGreen, kBlue},
      {"follow, x flip", {-1, 0, 0, 1, 2, 0}, true, kGreen, kRed, kWhite},
      {"follow, y flip", {1, 0, 0, -1, 0, 2}, true, kBlue, kWhite, kRed},
      // Upright ignores the flip's mirror in y but not in x.
      {"upright, y flip", {1, 0, 0, -1, 0, 2}, false, kRed, kGreen, kBlue},
  };
  const RetainedImage quad(Quad());
  for (const Case& c : cases) {
    BitmapContext ctx(2, 2);  // bottom left, y up
    ctx.ConcatTransform(c.flip);
    // An empty source rectangle stands for the whole image. Smoothing is off, so each device pixel
    // takes exactly one image pixel and can be compared without tolerance.
    ctx.DrawImage(Rect(0, 0, 2, 2), quad, {Rect(), c.follow, false});
    const Image out = ctx.ToImage();
    EXPECT_EQ(out.PixelAt(0, 0), c.top_left) << c.name;
    EXPECT_EQ(out.PixelAt(1, 0), c.top_right) << c.name;
    EXPECT_EQ(out.PixelAt(0, 1), c.bottom_left) << c.name;
  }
}

TEST(ContextPixelTest, AnImageTakenOverDrawsAsItsCopyDoes) {
  // Three columns, so rows are not a multiple of any vector width; colours
  // premultiplied, some translucent, each channel different.
  Image img(3, 2);
  const Pixel px[6] = {{10, 20, 30, 255}, {100, 50, 0, 128}, {0, 0, 0, 0},
                       {1, 2, 3, 4}, {250, 5, 60, 255}, {64, 32, 16, 64}};
  for (int i = 0; i < 6; ++i) img.SetPixel(i % 3, i / 3, px[i]);
  // The cast to a const reference selects the constructor that copies; the one below is given an
  // rvalue and takes the pixels over. Both must hold the same image.
  const RetainedImage copied(static_cast<const Image&>(img));
  Image taken = img;
  const RetainedImage adopted(std::move(taken));
  for (const RetainedImage* r : {&copied, &adopted}) {
    BitmapContext ctx(3, 2, Origin::kTopLeft);
    // Copy mode replaces the device pixel, alpha included, so the translucent values should come
    // back as the very bytes written above.
    ctx.SetBlendMode(BlendMode::kCopy);
    ctx.DrawImage(Rect(0, 0, 3, 2), *r);
    const Image out = ctx.ToImage();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out.PixelAt(i % 3, i / 3), px[i]) << (r == &adopted ? "taken over" : "copied") << " " << i;
  }
}

TEST(ContextPixelTest, ImagePartsAndScaling) {
  const RetainedImage quad(Quad());
  struct Case {
    // The last part, (1,1 5x5), runs past the 2 x 2 image. It is cut down to the one white pixel
    // inside, which is then stretched over the whole 4 x 4 destination, as the checks at both
    // corners show.
    Rect source;
    Pixel want;
  } cases[] = {{Rect(1, 0, 1, 1), kGreen}, {Rect(0, 1, 1, 1), kBlue}, {Rect(1, 1, 5, 5), kWhite}};
  for (const Case& c : cases) {
    BitmapContext ctx(4, 4, Origin::kTopLeft);
    ctx.DrawImage(Rect(0, 0, 4, 4), quad, {c.source, false, false});
    const Image out = ctx.ToImage();
    EXPECT_EQ(out.PixelAt(0, 0), c.want);
    EXPECT_EQ(out.PixelAt(3, 3), c.want);
  }
  // A part entirely outside the image draws nothing.
  BitmapContext ctx(4, 4, Origin::kTopLeft);
  // Cutting this part down to the image leaves nothing, which must not be mistaken for the empty
  // rectangle that means the whole image.
  ctx.DrawImage(Rect(0, 0, 4, 4), quad, {Rect(5, 5, 1, 1), false, false});
  EXPECT_EQ(ctx.ToImage().PixelAt(1, 1), kNone);
}

// 2 x 2 cell: red, blue over green, white.
Image CheckCell() {
  Image cell(2, 2);
  cell.SetPixel(0, 0, kRed);
  cell.SetPixel(1, 0, kBlue);
  cell.SetPixel(0, 1, kGreen);
  cell.SetPixel(1, 1, kWhite);
  return cell;
}

TEST(ContextPixelTest, PatternCellsStayOnDevicePixels) {
  const Image cell = CheckCell();
  const RetainedImage pattern(cell);
  for (Origin origin : {Origin::kBottomLeft, Origin::kTopLeft}) {
    // Whole, fractional and negative shifts all have to give the same tiling: without
    // AnchorPatterns, a pattern ignores the translation and the device's origin.
    for (Point shift : {Point{0, 0}, Point{0.5, 0.25}, Point{1, 1}, Point{3.75, -2.5}}) {
      BitmapContext ctx(8, 8, origin);
      ctx.Translate(shift.x, shift.y);
      ctx.SetFillPattern(pattern);
      // Large enough to cover all 8 x 8 pixels under every shift. With 3.75 and -2.5, for example,
      // it spans -1.25 to 18.75 across and -7.5 to 12.5 along the other axis.
      ctx.FillRect(Rect(-5, -5, 20, 20));
      const Image out = ctx.ToImage();
      // Row 0 of the cell is at the top of the device, column 0 at its left.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(out.PixelAt(x, y), cell.PixelAt(x % 2, y % 2))
              << x << "," << y << " shift " << shift.x << "," << shift.y;
    }
  }
  // A colour replaces the pattern.
  BitmapContext ctx(4, 4);
  ctx.SetFillPattern(pattern);
  ctx.SetFillColor(kRedC);
  ctx.FillRect(Rect(0, 0, 4, 4));
  // The cell is blue at (1, 0), so red there can come only from the colour. At (0, 0) the cell is
  // red itself and would prove nothing.
  EXPECT_EQ(ctx.ToImage().PixelAt(1, 0), kRed);
}

using test_util::Mod8;
using test_util::PositionCell;

TEST(ContextPixelTest, AnchoredPatternCellsStartWhereTheUserOriginLay) {
  const Image cell = PositionCell();
  const RetainedImage pattern(cell);
  struct Case {
    const char* what;
    Origin origin;
    Point shift;        // before anchoring
    bool moved_after;   // a translation and a scale after anchoring
    bool nested;        // anchored again inside a Save, then restored
    Point anchor;       // device pixel where cell (0, 0) must fall
  };
  // Anchors count device rows from the top, so with a bottom left origin on the 16 pixel high
  // device a shift of 5 up puts the anchor at row 16 - 5 = 11.
  const Case cases[] = {
      {"top-left", Origin::kTopLeft, {3, 5}, false, false, {3, 5}},
      {"bottom-left", Origin::kBottomLeft, {3, 5}, false, false, {3, 11}},
      {"moved after", Origin::kTopLeft, {3, 5}, true, false, {3, 5}},
      {"restored", Origin::kTopLeft, {3, 5}, false, true, {3, 5}},
      {"negative", Origin::kTopLeft, {-6, -1}, false, false, {-6, -1}},
  };
  for (const Case& c : cases) {
    BitmapContext ctx(16, 16, c.origin);
    ctx.Translate(c.shift.x, c.shift.y);
    ctx.AnchorPatterns();
    // The origin is fixed at the moment of anchoring. Later transforms change where shapes land,
    // but they neither move nor scale the cells.
    if (c.moved_after) {
      ctx.Translate(2, 1);
      ctx.Scale(2, 2);
    }
    // The inner anchor would lie at (7, 9), half a cell away from (3, 5) on both axes. If Restore
    // failed to bring the outer one back, the pixel comparison would show it.
    if (c.nested) {
      ctx.Save();
      ctx.Translate(4, 4);
      ctx.AnchorPatterns();
      ctx.Restore();
    }
    ctx.SetFillPattern(pattern);
    ctx.FillRect(Rect(-40, -40, 100, 100));
    const Image out = ctx.ToImage();
    // The cell repeats every 8 pixels, so a device pixel maps to its distance from the anchor
    // modulo 8. Left of the anchor the distance is negative and must still wrap into 0 to 7: x = 0
    // with the anchor at 3 gives -3, which is column 5.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(out.PixelAt(x, y), cell.PixelAt(Mod8(x - int(c.anchor.x)), Mod8(y - int(c.anchor.y))))
            << c.what << " at " << x << "," << y;
  }
  // Strokes keep to the same origin.
  BitmapContext ctx(16, 16, Origin::kTopLeft);
  ctx.Translate(3, 5);
  ctx.AnchorPatterns();
  // Wide enough to flood the device with a single stroke: the line runs at device y 4 + 5 = 9, so
  // 30 to each side covers -21 to 39, and its ends lie at x -17 and 33.
  ctx.SetLineWidth(60);
  ctx.SetStrokePattern(pattern);
  ctx.BeginPath();
  ctx.MoveTo({-20, 4});
  ctx.LineTo({30, 4});
  ctx.StrokePath();
  const Image out = ctx.ToImage();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(out.PixelAt(x, y), cell.PixelAt(Mod8(x - 3), Mod8(y - 5))) << x << "," << y;

  // The recording backend carries the origin in the paint of later ops.
  RecordingContext rec;
  rec.Translate(3, 5);
  rec.Save();
  rec.Translate(1, 1);
  // Anchors at 3 + 1 and 5 + 1, so the first fill must carry (4, 6). Restore drops that, and the
  // second fill carries (0, 0), not (3, 5), because a translation alone does not set the pattern
  // origin.
  rec.AnchorPatterns();
  rec.FillRect(Rect(0, 0, 1, 1));
  rec.Restore();
  rec.FillRect(Rect(0, 0, 1, 1));
  const auto fills = rec.OpsOfKind(RecordingContext::OpKind::kFillRect);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].paint.pattern_origin.x, 4);
  EXPECT_EQ(fills[0].paint.pattern_origin.y, 6);
  EXPECT_EQ(fills[1].paint.pattern_origin.x, 0);
  EXPECT_EQ(fills[1].paint.pattern_origin.y, 0);
}

TEST(ContextPixelTest, StrokePatternTilesDevicePixelsUntilAColourReplacesIt) {
  const Image cell = CheckCell();
  const RetainedImage pattern(cell);
  BitmapContext ctx(8, 8, Origin::kTopLeft);
  ctx.Translate(0.5, 0.25);
  ctx.SetLineWidth(20);
  ctx.SetStrokePattern(pattern);
  ctx.BeginPath();
  // With the shift of 0.25 the line lies at device y 4, and 10 to each side covers all eight rows.
  // The fractional shift must leave the tiling as it is.
  ctx.MoveTo({-10, 3.75});
  ctx.LineTo({20, 3.75});
  ctx.StrokePath();
  const Image out = ctx.ToImage();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(out.PixelAt(x, y), cell.PixelAt(x % 2, y % 2)) << x << "," << y;
  ctx.SetStrokeColor(kRedC);
  // Each side of this rectangle is stroked 20 wide and so reaches about 5 pixels into the device,
  // over (1, 0), where the pattern had left blue.
  ctx.StrokeRect(Rect(-5, -5, 20, 20));
  EXPECT_EQ(ctx.ToImage().PixelAt(1, 0), kRed);

  RecordingContext rec;
  rec.SetStrokePattern(pattern);
  rec.StrokePath();
  rec.SetStrokeColor(kRedC);
  rec.StrokePath();
  const auto strokes = rec.OpsOfKind(RecordingContext::OpKind::kStrokePath);
  // The size must be asserted before indexing, since reading past the end of a short list would be
  // undefined.
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_TRUE(strokes[0].paint.stroke_pattern);
  EXPECT_FALSE(strokes[1].paint.stroke_pattern);
}

// Which of the first 12 columns of row 1 a dashed horizontal line inks.
std::string DashInk(std::vector<double> dash, double phase, LineCap cap) {
  // The device is wider than the 12 unit line, which gives a cap at the line's end room to be
  // drawn.
  BitmapContext ctx(16, 3, Origin::kTopLeft);
  ctx.SetStrokeColor(kRedC);
  ctx.SetLineWidth(2);
  ctx.SetLineCap(cap);
  ctx.SetLineDash(dash, phase);
  ctx.BeginPath();
  // At y 1.5 with a width of 2 the stroke covers 0.5 to 2.5, so row 1 is fully inked wherever a
  // dash lies and the rows beside it can be ignored.
  ctx.MoveTo({0, 1.5});
  ctx.LineTo({12, 1.5});
  ctx.StrokePath();
  const Image out = ctx.ToImage();
  std::string ink;
  // A column counts as inked when more than about half of it is covered.
  for (int x = 0; x < 12; ++x) ink += out.PixelAt(x, 1).a > 128 ? '#' : '.';
  return ink;
}

TEST(ContextPixelTest, DashesFollowTheirPhaseAndCaps) {
  // The phase is how far into the pattern the line starts. With {4, 4}, phase 2 leaves 2 inked
  // columns of the first dash and then a gap of 4; phase 6 starts 2 into the gap, leaving 2 empty
  // columns before the next dash. An empty dash list gives a solid line.
  struct Case {
    std::vector<double> dash;
    double phase;
    LineCap cap;
    const char* ink;
  } cases[] = {
      {{}, 0, LineCap::kButt, "############"},
      {{4, 4}, 0, LineCap::kButt, "####....####"},
      {{4, 4}, 2, LineCap::kButt, "##....####.."},
      {{4, 4}, 6, LineCap::kButt, "..####....##"},
      {{2, 2}, 0, LineCap::kButt, "##..##..##.."},
      // Square caps reach half the width (1) past each dash end; the dash
      // that starts where the line ends still gets its cap.
      {{2, 4}, 0, LineCap::kSquare, "###..####..#"},
  };
  for (const Case& c : cases) EXPECT_EQ(DashInk(c.dash, c.phase, c.cap), c.ink) << c.phase;
}

TEST(ContextPixelTest, WithoutAntialiasShapesCoverWholePixels) {
  for (bool on : {true, false}) {
    BitmapContext ctx(6, 6, Origin::kTopLeft);
    ctx.SetAntialias(on);
    ctx.SetFillColor(kRedC);
    // Edges at 0.5 and 3.5 cut pixels in half. Antialiased, these get an alpha between 0 and 255;
    // without it every pixel has to be all or nothing.
    ctx.FillRect(Rect(0.5, 0.5, 3, 3));
    ctx.BeginPath();
    ctx.MoveTo({0, 5.3});
    ctx.LineTo({6, 5.3});
    ctx.StrokePath();
    int partial = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint8_t a = ctx.ToImage().PixelAt(x, y).a;
        // Counts pixels that are neither empty nor opaque. The check below wants some with
        // antialiasing on and none with it off, so it also fails if the setting is ignored.
        partial += a != 0 && a != 255;
      }
    EXPECT_EQ(partial == 0, !on);
  }
}

TEST(ContextPixelTest, JoinsAndMiterLimit) {
  // A right angle stroked 6 wide: the outer corner pixel (a miter's tip)
  // is inked by a miter join only, and not when the miter limit cuts it.
  struct Case {
    LineJoin join;
    double limit;
    bool corner;
  } cases[] = {{LineJoin::kMiter, 10, true}, {LineJoin::kMiter, 1, false},
               {LineJoin::kBevel, 10, false}, {LineJoin::kRound, 10, false}};
  for (const Case& c : cases) {
    BitmapContext ctx(20, 20, Origin::kTopLeft);
    ctx.SetStrokeColor(kRedC);
    ctx.SetLineWidth(6);
    ctx.SetLineJoin(c.join);
    // The limit bounds the miter's length relative to the line width. A right angle needs about
    // 1.41, so 10 keeps the tip and 1 turns the join into a bevel.
    ctx.SetMiterLimit(c.limit);
    ctx.BeginPath();
    ctx.MoveTo({5, 18});
    ctx.LineTo({5, 5});
    ctx.LineTo({18, 5});
    ctx.StrokePath();
    const Image out = ctx.ToImage();
    // The path turns at (5, 5) and the stroke reaches 3 to each side, so the miter's tip is at (2,
    // 2). A bevel runs from (2, 5) to (5, 2) and misses this pixel; a round join of radius 3
    // barely touches its inner corner, hence the threshold of 128 and not zero.
    EXPECT_EQ(out.PixelAt(2, 2).a > 128, c.corner) << int(c.join) << " " << c.limit;
    EXPECT_EQ(out.PixelAt(5, 10), kRed);  // the legs themselves
  }
}

TEST(ContextPixelTest, EvenOddLeavesHolesWhereWindingFills) {
  for (FillRule rule : {FillRule::kWinding, FillRule::kEvenOdd}) {
    for (bool clip : {false, true}) {
      BitmapContext ctx(12, 12, Origin::kTopLeft);
      ctx.SetFillColor(kRedC);
      ctx.BeginPath();
      ctx.AddRect(Rect(0, 0, 12, 12));  // both drawn the same way round
      ctx.AddRect(Rect(4, 4, 4, 4));
      // Filling and clipping must read the rule alike. The inner square is enclosed twice in the
      // same direction: a winding count of 2 is not zero and fills, while an even number of
      // crossings leaves a hole.
      if (clip) {
        ctx.ClipToPath(rule);
        ctx.FillRect(Rect(0, 0, 12, 12));
      } else {
        ctx.FillPath(rule);
      }
      const Image out = ctx.ToImage();
      EXPECT_EQ(out.PixelAt(1, 1), kRed);
      EXPECT_EQ(out.PixelAt(6, 6), rule == FillRule::kEvenOdd ? kNone : kRed) << clip;
    }
  }
}

TEST(ContextPixelTest, RegionClipKeepsOnlyItsRectangles) {
  BitmapContext ctx(10, 10, Origin::kTopLeft);
  const Rect rects[] = {Rect(0, 0, 3, 3), Rect(6, 6, 4, 4), Rect(1, 1, 3, 3)};
  ctx.ClipToRects(rects);
  ctx.SetFillColor(kRedC);
  ctx.FillRect(Rect(0, 0, 10, 10));
  const Image out = ctx.ToImage();
  EXPECT_EQ(out.PixelAt(0, 0), kRed);
  // The first rectangle ends at 3, so this pixel belongs to the third one alone.
  EXPECT_EQ(out.PixelAt(3, 3), kRed);  // overlapping rectangles unite
  EXPECT_EQ(out.PixelAt(8, 8), kRed);
  EXPECT_EQ(out.PixelAt(5, 5), kNone);
  // Inside the bounding box of the three rectangles but in none of them, so a clip reduced to its
  // bounding box would fail here.
  EXPECT_EQ(out.PixelAt(8, 1), kNone);
  // No rectangles: nothing is left.
  BitmapContext none(4, 4);
  // An empty list is a clip to nothing, not the absence of a clip.
  none.ClipToRects({});
  none.FillRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(none.ToImage().PixelAt(1, 1), kNone);
}

TEST(ContextPixelTest, AlphaAndBlendModes) {
  struct Case {
    BlendMode mode;
    double alpha;
    Color top;
    // Premultiplied, like the device. Blue at alpha 0.5 over red gives {128, 0, 127, 255} in
    // normal mode; in copy mode the red is replaced as well, which leaves {0, 0, 128, 128}.
    Pixel want;
  } cases[] = {
      {BlendMode::kNormal, 1, {0, 0, 1, 1}, kBlue},
      {BlendMode::kNormal, 0.5, {0, 0, 1, 1}, {128, 0, 127, 255}},
      {BlendMode::kMultiply, 1, {0, 1, 1, 1}, {0, 0, 0, 255}},
      {BlendMode::kScreen, 1, {0, 0, 1, 1}, {255, 0, 255, 255}},
      {BlendMode::kDifference, 1, {1, 1, 1, 1}, {0, 255, 255, 255}},
      {BlendMode::kCopy, 0.5, {0, 0, 1, 1}, {0, 0, 128, 128}},
      {BlendMode::kClear, 1, {0, 0, 1, 1}, kNone},
  };
  for (const Case& c : cases) {
    BitmapContext ctx(2, 2);
    ctx.SetFillColor(kRedC);
    ctx.FillRect(Rect(0, 0, 2, 2));
    // Mode and alpha are set after the base fill, so every case starts from opaque red.
    ctx.SetBlendMode(c.mode);
    ctx.SetAlpha(c.alpha);
    ctx.SetFillColor(c.top);
    ctx.FillRect(Rect(0, 0, 2, 2));
    const Pixel p = ctx.ToImage().PixelAt(0, 0);
    // One step of tolerance allows for different rounding of halves such as 127.5.
    EXPECT_NEAR(p.r, c.want.r, 1) << int(c.mode);
    EXPECT_NEAR(p.g, c.want.g, 1) << int(c.mode);
    EXPECT_NEAR(p.b, c.want.b, 1) << int(c.mode);
    EXPECT_NEAR(p.a, c.want.a, 1) << int(c.mode);
  }
  // Alpha applies to images and gradients too (through a group).
  BitmapContext ctx(2, 2);
  ctx.SetAlpha(0.5);
  ctx.DrawImage(Rect(0, 0, 2, 2), RetainedImage(Quad()));
  EXPECT_NEAR(ctx.ToImage().PixelAt(0, 0).a, 128, 1);
}

TEST(ContextPixelTest, GradientsPaintTheClipWithTheirStops) {
  const Gradient red_to_blue{{{0, kRedC}, {1, {0, 0, 1, 1}}}, false, false};
  struct Case {
    const char* name;
    bool start, end;
    Pixel before, after;
  } cases[] = {
      {"no extension", false, false, kNone, kNone},
      {"both", true, true, kRed, kBlue},
      {"start only", true, false, kRed, kNone},
      {"end only", false, true, kNone, kBlue},
  };
  for (const Case& c : cases) {
    Gradient g = red_to_blue;
    g.extend_start = c.start, g.extend_end = c.end;
    BitmapContext ctx(40, 4, Origin::kTopLeft);
    // No path is set: a gradient paints the whole clip, here the full device. It runs from x 10 to
    // 30, so column 2 lies before its start and column 37 past its end.
    ctx.DrawLinearGradient(g, {10, 0}, {30, 0});
    const Image out = ctx.ToImage();
    EXPECT_EQ(out.PixelAt(2, 1), c.before) << c.name;
    EXPECT_EQ(out.PixelAt(37, 1), c.after) << c.name;
    const Pixel mid = out.PixelAt(20, 1);
    // The centre of column 20 is 20.5, or 0.525 of the way along, which gives a red near 121 and a
    // blue near 134; the tolerance of 8 takes in both.
    EXPECT_NEAR(mid.r, 128, 8) << c.name;
    EXPECT_NEAR(mid.b, 128, 8) << c.name;
  }
  BitmapContext radial(21, 21, Origin::kTopLeft);
  radial.ClipToRect(Rect(0, 0, 21, 21));
  // Both circles share a centre, with radii 0 and 10. The middle pixel shows the first stop, while
  // the device's corner, about 14 away, is reached only by extending the end.
  radial.DrawRadialGradient({{{0, kRedC}, {1, {0, 0, 1, 1}}}, false, true}, {10.5, 10.5}, 0,
                            {10.5, 10.5}, 10);
  EXPECT_GT(radial.ToImage().PixelAt(10, 10).r, 230);
  EXPECT_EQ(radial.ToImage().PixelAt(0, 0), kBlue);

  BitmapContext mesh(20, 20, Origin::kTopLeft);
  // Corners go round the patch, and the colours follow in the same order: red, green, blue, white,
  // from the top left clockwise on this device.
  const MeshPatch quad{{{0, 0}, {20, 0}, {20, 20}, {0, 20}},
                       {kRedC, {0, 1, 0, 1}, {0, 0, 1, 1}, Color::White()}};
  mesh.DrawMeshGradient({&quad, 1});
  const Image m = mesh.ToImage();
  // Pixel centres sit half a pixel inside the corners, where the neighbouring colours already mix
  // in a little, so the checks use thresholds.
  EXPECT_GT(m.PixelAt(0, 0).r, 220);
  EXPECT_GT(m.PixelAt(19, 0).g, 220);
  EXPECT_GT(m.PixelAt(19, 19).b, 220);
  // This is the white corner. Its two neighbours, red and blue, have no green, so a high green
  // value can only come from white.
  EXPECT_GT(m.PixelAt(0, 19).g, 220);
}

TEST(ContextPixelTest, ShadowFallsAtItsOffsetUnderWhatIsPainted) {
  for (Origin origin : {Origin::kBottomLeft, Origin::kTopLeft}) {
    BitmapContext ctx(20, 20, origin);
    // y up in the offset: 4 right and 4 down on the device.
    ctx.SetShadow({{4, -4}, 0, Color::Black()});
    ctx.SetFillColor(kRedC);
    // With the origin at the bottom, 8 to 18 upwards is rows 2 to 12 from the top. Both origins
    // thus paint the same device square, and the shadow must cover rows and columns 6 to 16 in
    // both.
    const double y = origin == Origin::kTopLeft ? 2 : 8;  // device rows 2..12
    ctx.FillRect(Rect(2, y, 10, 10));
    const Image out = ctx.ToImage();
    EXPECT_EQ(out.PixelAt(5, 5), kRed);                 // the shape over its shadow
    EXPECT_EQ(out.PixelAt(14, 14), (Pixel{0, 0, 0, 255}));  // shadow only
    EXPECT_EQ(out.PixelAt(3, 14), kNone);                 // left of the shadow
    EXPECT_EQ(out.PixelAt(17, 17), kNone);
  }
  // Blurred, the shadow fades out past its edge; cleared, there is none.
  BitmapContext ctx(30, 30, Origin::kTopLeft);
  ctx.SetShadow({{0, 0}, 6, Color::Black()});
  ctx.FillRect(Rect(10, 10, 10, 10));
  const Image out = ctx.ToImage();
  EXPECT_GT(out.PixelAt(21, 15).a, 0);
  EXPECT_LT(out.PixelAt(21, 15).a, 255);
  ctx.SetShadow({});
  ctx.FillRect(Rect(0, 0, 2, 2));
  // One pixel past the new square, close enough for a leftover blur to show.
  EXPECT_EQ(ctx.ToImage().PixelAt(3, 1), kNone);

  // Text and images cast shadows too; the shadow takes the state's alpha.
  BitmapContext text(60, 50, Origin::kTopLeft);
  text.SetShadow({{0, -20}, 0, {0, 0, 1, 1}});
  text.DrawText("H", {5, 20}, Font{"DejaVu Sans", 18}, kRedC);
  // Set after the text, so the glyph and its shadow are at full strength and only the image is
  // halved.
  text.SetAlpha(0.5);
  text.DrawImage(Rect(40, 0, 10, 10), RetainedImage(Quad()), {Rect(), false, false});
  const Image t = text.ToImage();
  int red = 0, blue = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 30; ++x) {
      const Pixel p = t.PixelAt(x, y);
      // The baseline is at row 20 and the shadow falls 20 rows lower, so red counts only above row
      // 22 and blue only from there on. Columns stop at 30 to keep the image at 40 out of the
      // tally.
      if (p.r > 200 && p.b == 0) red += y < 22;
      if (p.b > 200 && p.r == 0) blue += y >= 22;
    }
  EXPECT_GT(red, 10);
  EXPECT_GT(blue, 10);  // the same glyph 20 pixels lower, in the shadow colour
  EXPECT_NEAR(t.PixelAt(42, 2).a, 128, 1);   // the image at half alpha
  EXPECT_NEAR(t.PixelAt(42, 22).a, 128, 1);  // and its shadow
  // Blue equal to alpha is pure blue, premultiplied: the shadow has its own colour and not the red
  // of the image pixel that casts it.
  EXPECT_EQ(t.PixelAt(42, 22).b, t.PixelAt(42, 22).a);
}

TEST(ContextPixelTest, RetainedLayoutDrawsWhatDrawTextDraws) {
  const Font font{"DejaVu Sans", 14};
  const TextLayout layout("Retained", font, true);
  EXPECT_GT(layout.width(), 40);
  for (Origin origin : {Origin::kBottomLeft, Origin::kTopLeft}) {
    BitmapContext a(100, 30, origin), b(100, 30, origin);
    a.DrawText("Retained", {4, 20}, font, Color::Black(), true);
    b.DrawTextLayout(layout, {4, 20}, Color::Black());
    const Image ia = a.ToImage(), ib = b.ToImage();
    EXPECT_TRUE(std::equal(ia.pixels().begin(), ia.pixels().end(), ib.pixels().begin()));
    int ink = 0;
    // Two blank images would also compare equal, so this makes sure that text was really drawn.
    for (uint8_t v : ib.pixels()) ink += v != 0;
    EXPECT_GT(ink, 50);
  }
}

TEST(FontFaceTest, FacesFromMemoryDrawTextAndGlyphs) {
  const std::vector<uint8_t> bytes = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  // Stops here if the font is not installed at that path, as an empty file would make the later
  // checks meaningless.
  ASSERT_GT(bytes.size(), 1000u);
  std::shared_ptr<const FontFace> face = FontFace::FromData(bytes);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->family(), "DejaVu Sans");
  EXPECT_GT(face->glyph_count(), 1000);
  EXPECT_NE(face->GlyphIndex('A'), 0u);
  EXPECT_GT(face->Width("WW", 20), face->Width("ii", 20));
  // Same face, same advances as the installed family.
  EXPECT_NEAR(face->Width("Hello", 16), TextLayout("Hello", Font{"DejaVu Sans", 16}).width(), 0.5);

  Font font;
  font.face = face;
  font.size = 20;
  // The measurer answers for memory faces from the face itself.
  TextMeasurer& m = TextMeasurer::Current();
  EXPECT_DOUBLE_EQ(m.Width("Ag", font), face->Width("Ag", 20));
  const FontMetrics fm = m.Metrics(font);
  EXPECT_NEAR(fm.ascent, m.Metrics(Font{"DejaVu Sans", 20}).ascent, 1);
  EXPECT_GT(fm.descent, 3);
  BitmapContext ctx(80, 30, Origin::kTopLeft);
  ctx.DrawText("Ag", {2, 22}, font, Color::Black());
  // The glyph's position is relative to the point passed to DrawGlyphs: 40 plus 2 puts this A at x
  // 42, in the right half that is counted separately below.
  GlyphRun run{face, 20, {{face->GlyphIndex('A'), {40, 0}}}};
  ctx.DrawGlyphs(run, {2, 22}, Color::Black());
  const Image out = ctx.ToImage();
  int left = 0, right = 0, below = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      if (out.PixelAt(x, y).a < 128) continue;
      (x < 40 ? left : right)++;
      below += y > 22;
    }
  EXPECT_GT(left, 40);
  EXPECT_GT(right, 20);
  EXPECT_GT(below, 0);  // the "g" hangs below the baseline: text is upright

  // The face outlives the font that used it and is freed with the last user.
  std::weak_ptr<const FontFace> weak = face;
  // All three shared owners have to let go: the local pointer, the font and the run. The context
  // and the measurer are still alive at this point, so the check also shows that neither of them
  // keeps the face.
  face.reset();
  font.face.reset();
  run.face.reset();
  EXPECT_TRUE(weak.expired());

  const uint8_t junk[] = {0, 1, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9};
  // Bytes that are no font, no bytes at all and a file cut short each give a null face at load
  // time, so callers have one result to test.
  EXPECT_FALSE(FontFace::FromData(junk));
  EXPECT_FALSE(FontFace::FromData({}));
  EXPECT_FALSE(FontFace::FromData(std::span(bytes).first(bytes.size() / 40)));
}

// A one-page PDF written by hand: 20 x 10 points, a red square 10 x 10 at
// its left (PDF space: origin at the bottom left, y up).
std::vector<uint8_t> HandWrittenPdf() {
  const std::string content = "1 0 0 rg 0 0 10 10 re f\n";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // An object's offset is the length of the file so far and must be taken before the object is
    // appended. Object numbers start at 1, hence i + 1.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // The table has five entries for four objects, because entry 0 heads the list of free objects.
  // Adding an object means raising this 5 and the Size in the trailer.
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[24];
    // A table entry is exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter and a
    // two-byte line end. The space before the newline is part of that, and 24 bytes leave room for
    // the terminator.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return {pdf.begin(), pdf.end()};
}

TEST(PdfTest, PagesReadFromMemoryDrawUprightIntoAnyContext) {
  const std::vector<uint8_t> bytes = HandWrittenPdf();
  std::unique_ptr<PdfDocument> doc = PdfDocument::FromData(bytes);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->page_count(), 1);
  EXPECT_EQ(doc->PageSize(0), (Size{20, 10}));
  // A page number out of range gives an empty size.
  EXPECT_EQ(doc->PageSize(1), (Size{}));
  for (Origin origin : {Origin::kBottomLeft, Origin::kTopLeft}) {
    BitmapContext ctx(40, 20, origin);
    // The page is scaled by 2 to fill the rectangle, so its red square covers columns 0 to 20. The
    // page paints no background, and the right half stays empty.
    ctx.DrawPdfPage(*doc, 0, Rect(0, 0, 40, 20));
    const Image out = ctx.ToImage();
    EXPECT_EQ(out.PixelAt(5, 10), kRed);
    EXPECT_EQ(out.PixelAt(30, 10), kNone);
    ctx.DrawPdfPage(*doc, 3, Rect(0, 0, 40, 20));  // no such page: nothing
    // A page scaled to nothing is refused, and drawing goes on.
    ctx.DrawPdfPage(*doc, 0, Rect(0, 0, 1e-300, 1e-300));
    // Only the vanishing rectangle counts as a refusal; asking for a page that does not exist does
    // not.
    EXPECT_EQ(ctx.refusals(), 1u);
    // Black is the default fill, so this also shows that the red set by the page has not leaked
    // into the context's own state.
    ctx.FillRect(Rect(30, 0, 10, 20));
    EXPECT_EQ(ctx.ToImage().PixelAt(35, 10), (Pixel{0, 0, 0, 255}));
  }
  RecordingContext rec;
  rec.DrawPdfPage(*doc, 0, Rect(1, 2, 3, 4));
  EXPECT_EQ(rec.Log(), "pdf-page 0 (1,2 3x4)\n");

  std::vector<uint8_t> not_pdf(bytes.begin() + 1, bytes.end());
  EXPECT_FALSE(PdfDocument::FromData(not_pdf));
  EXPECT_FALSE(PdfDocument::FromData(std::span(bytes).first(40)));
}

TEST(PdfTest, WrittenPagesReadBack) {
  PdfWriter writer;
  // A page without area gives null and leaves the writer usable, as the next call shows.
  EXPECT_FALSE(writer.BeginPage(0, 10));
  Context* page = writer.BeginPage(30, 20);
  ASSERT_TRUE(page);
  page->SetFillColor({0, 0, 1, 1});
  page->FillRect(Rect(0, 0, 10, 10));  // bottom left, y up
  page->Save();                        // left unbalanced: the next page starts clean
  // Were this carried over, the next page's fill would land far outside its 10 x 10 area, and the
  // second page would read back empty.
  page->Translate(100, 100);
  page = writer.BeginPage(10, 10);
  ASSERT_TRUE(page);
  page->SetFillColor(kRedC);
  page->FillRect(Rect(0, 0, 10, 10));
  std::optional<std::vector<uint8_t>> bytes = writer.Finish();
  ASSERT_TRUE(bytes);
  // Finishing happens once: afterwards the writer hands out neither the bytes again nor a new
  // page.
  EXPECT_FALSE(writer.Finish());
  EXPECT_FALSE(writer.BeginPage(10, 10));
  std::unique_ptr<PdfDocument> doc = PdfDocument::FromData(*bytes);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->page_count(), 2);
  EXPECT_EQ(doc->PageSize(0), (Size{30, 20}));
  BitmapContext first(30, 20);
  first.DrawPdfPage(*doc, 0, Rect(0, 0, 30, 20));
  EXPECT_EQ(first.ToImage().PixelAt(5, 15), kBlue);  // bottom left of the device
  EXPECT_EQ(first.ToImage().PixelAt(5, 5), kNone);
  BitmapContext second(10, 10);
  second.DrawPdfPage(*doc, 1, Rect(0, 0, 10, 10));
  EXPECT_EQ(second.ToImage().PixelAt(5, 5), kRed);
  // A document without pages cannot be finished either.
  EXPECT_FALSE(PdfWriter().Finish());
}

// A PDF date is YYYYMMDDHHmmSS (after "D:", which readers take as optional
// and cairo leaves out of a date it is given); one stamped with a date
// carries it and not the time of writing.
TEST(PdfTest, AStampedCreationDateIsTheDocumentsOwn) {
  auto creationDate = [](const char* date) {
    PdfWriter writer;
    if (date != nullptr) writer.SetCreationDate(date);
    Context* page = writer.BeginPage(10, 10);
    // The lambda returns a string, so the ASSERT macros, which return nothing, cannot be used in
    // it; the plain if below guards the pointer.
    EXPECT_TRUE(page);
    if (page) page->FillRect(Rect(0, 0, 5, 5));
    std::optional<std::vector<uint8_t>> bytes = writer.Finish();
    // A failed Finish becomes an empty string, which then gives an empty date and fails the
    // comparisons outside.
    const std::string pdf = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    const std::string key = "/CreationDate (";
    const std::size_t at = pdf.find(key);
    if (at == std::string::npos) return std::string();
    std::string value = pdf.substr(at + key.size(), pdf.find(')', at) - at - key.size());
    if (value.rfind("D:", 0) == 0) value.erase(0, 2);
    // Keeps the 14 digits down to the seconds and drops a time zone that may follow them.
    return value.substr(0, 14);
  };
  EXPECT_EQ(creationDate("2026-01-01T00:00:00Z"), "20260101000000");
  EXPECT_EQ(creationDate("1999-12-31T23:59:58Z"), "19991231235958");
  // Unstamped, the date is the time of writing.
  const std::string now = creationDate(nullptr);
  EXPECT_EQ(now.size(), 14u);
  EXPECT_NE(now, "20260101000000");
}

TEST(BitmapContextTest, WordsAreThePixelsAsHeldWithoutACopy) {
  BitmapContext ctx(3, 2, BitmapContext::Origin::kTopLeft);
  ctx.SetFillColor(Color{1, 0, 0, 1});
  ctx.FillRect(Rect(2, 1, 1, 1));
  ctx.SetFillColor(Color{0, 0, 1, 0.5});
  ctx.FillRect(Rect(0, 0, 1, 1));
  const uint32_t* words = ctx.Words();
  ASSERT_NE(words, nullptr);
  // A row may hold more words than the image has columns, so a pixel is found at row times
  // words_per_row plus column, never at row times the width.
  ASSERT_GE(ctx.words_per_row(), 3u);
  EXPECT_EQ(words[ctx.words_per_row() + 2], 0xFFFF0000u);  // opaque red, bottom right
  // Alpha is the top byte, then red, green and blue. Half alpha is stored as 0x80, and
  // premultiplying brings blue down from 0xFF to 0x80 as well.
  EXPECT_EQ(words[0] >> 24, 0x80u);                        // half-covered blue, premultiplied
  EXPECT_EQ(words[0] & 0xFFFFFFu, 0x80u);
  EXPECT_EQ(words[1], 0u);
  // The same address on a second call means that no new buffer was made for it.
  EXPECT_EQ(ctx.Words(), words);
}

}  // namespace
}  // namespace platform::gfx

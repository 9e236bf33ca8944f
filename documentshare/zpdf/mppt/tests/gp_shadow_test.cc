// Described and preset shadows: the shadow outline's geometry, what the
// painters draw on the recording backend, and the painter's order.
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace GdiplusRender {
namespace {

using platform::gfx::Point;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

// The box (10, 20) to (110, 70) as an outline.
CGPath Box() {
  CGPath p;
  const Point corners[] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
  p.AddLines(corners, 4);
  p.Close();
  return p;
}

std::vector<Point> Points(const CGPath& p) {
  std::vector<Point> out;
  // Drops the closes, so the box's four corners keep the indexes 0 to 3.
  for (const auto& e : p.elements())
    if (e.op != CGPath::Op::kClose) out.push_back(e.p[0]);
  return out;
}

// Kind '0' is an outer shadow and '1' an inner one; the direction is in radians. Colour and
// transparency stay zero until a test sets them.
tagPDPptShadowFormatXML Described(char kind, unsigned char align, int distance, float direction) {
  tagPDPptShadowFormatXML x{};
  x.present = 1;
  x.kind = static_cast<uint8_t>(kind);
  x.alignment = align;
  x.distance = distance;
  x.direction = direction;
  // Both scales must be set, since a zero scale would flatten the shadow onto a line.
  x.xScale = x.yScale = 1;
  return x;
}

// These describe the same rectangle as Box(), whose middle is (60, 45). Change them together, or
// the alignment points no longer fit the outline.
constexpr tagPOINT kPosition{10, 20}, kCentre{60, 45};
constexpr tagSIZE kSize{100, 50};

void ExpectPoints(const std::vector<Point>& got, const std::vector<Point>& want, const char* what) {
  // A size mismatch ends this helper before anything is indexed, but the calling test carries on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << what << " " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << what << " " << i;
  }
}

// With scales of 1 and no skew, the point of alignment has no effect, so all ten values must give
// the same result.
TEST(ShadowPath, PlainMoveWhateverTheAlignment) {
  for (unsigned char align = 0; align <= 9; ++align)
    for (char kind : {'0', '1'}) {
      const float dir = 0.6435011f;  // (4, 3) / 5
      auto out = GetShadowPath(Box(), Described(kind, align, 5, dir), kPosition, kSize, 0, kCentre, 0, 0);
      ASSERT_TRUE(out);
      // An inner shadow moves against its direction: the corner (10, 20) goes to (6, 17) instead
      // of (14, 23).
      const double s = kind == '0' ? 1 : -1;
      ExpectPoints(Points(*out), {{10 + 4 * s, 20 + 3 * s}, {110 + 4 * s, 20 + 3 * s}, {110 + 4 * s, 70 + 3 * s},
                                  {10 + 4 * s, 70 + 3 * s}},
                   "move");
    }
}

TEST(ShadowPath, ScaleAndSkewAboutTheAlignmentPoint) {
  tagPDPptShadowFormatXML half = Described('0', 6, 0, 0);
  // Alignment 6 holds the corner (110, 70) in place, so the left edge goes to 110 - 100 * 0.5 = 60
  // and the right edge stays.
  half.xScale = 0.5f;
  auto out = GetShadowPath(Box(), half, kPosition, kSize, 0, kCentre, 0, 0);
  ASSERT_TRUE(out);
  ExpectPoints(Points(*out), {{60, 20}, {110, 20}, {110, 70}, {60, 70}}, "x scale 0.5 at the bottom right");

  tagPDPptShadowFormatXML skew = Described('0', 2, 0, 0);  // bottom middle (60, 70)
  skew.xSkew = 0.7137f;
  out = GetShadowPath(Box(), skew, kPosition, kSize, 0, kCentre, 0, 0);
  ASSERT_TRUE(out);
  // Skew moves a point sideways by its height relative to the alignment point. The top edge is 50
  // above it and shifts left by about 43.3, while the bottom edge keeps its place.
  const double k = std::tan(0.7137);
  EXPECT_NEAR(k, 0.866, 1e-3);
  ExpectPoints(Points(*out), {{10 - 50 * k, 20}, {110 - 50 * k, 20}, {110, 70}, {10, 70}}, "x skew");

  tagPDPptShadowFormatXML flat = Described('0', 2, 0, 0);
  flat.yScale = 0;
  out = GetShadowPath(Box(), flat, kPosition, kSize, 0, kCentre, 0, 0);
  ASSERT_TRUE(out);
  // Every point falls onto the bottom edge, which holds the alignment point.
  for (const Point& p : Points(*out)) EXPECT_NEAR(p.y, 70, 1e-6);
}

// A turned shape aligns on the box of its turned outline.
TEST(ShadowPath, RotatedShapeAlignsOnItsTurnedBox) {
  tagPDPptShadowFormatXML half = Described('0', 7, 0, 0);  // top left
  half.xScale = half.yScale = 0.5f;
  const float quarter = 1.5707964f;
  auto out = GetShadowPath(Box(), half, kPosition, kSize, quarter, kCentre, 0, 0);
  ASSERT_TRUE(out);
  // Turned, the box spans (35, -5) to (85, 95); its top left (truncated,
  // so up to a pixel less) stays put. On the unturned box it would be (10, 20).
  const platform::gfx::Rect box = out->BoundingBox();
  // An alignment point that is off by up to one pixel moves the half-size result by up to half a
  // pixel, hence the tolerance of 0.6. The size does not depend on that point and is checked
  // tightly.
  EXPECT_NEAR(box.min_x(), 35, 0.6);
  EXPECT_NEAR(box.min_y(), -5, 0.6);
  EXPECT_NEAR(box.width(), 25, 1e-3);
  EXPECT_NEAR(box.height(), 50, 1e-3);
}

// A half transparent green shape with a half transparent red shadow cast 4 to the right. Colours
// hold red in the lowest byte, so 0x0000FF is red.
struct Scene {
  RecordingContext rec;
  tagPDPptFillFormat fill{};
  tagPDPptLineFormat line{};
  tagPDPptShadowFormat shadow{};
  Scene() {
    fill.kind = 1;
    fill.color = {0x00FF00, 0.5f};
    line.dashStyle = 1;
    line.lineStyle = 1;
    line.pattern = kPptNone;
    line.width = 2;
    line.transparency = 0.5f;
    // No preset type, so the painters work from the described shadow in xml.
    shadow.type = kPptNone;
    shadow.xml = Described('0', 0, 4, 0);
    shadow.xml.color = 0x0000FF;
    shadow.xml.transparency = 0.5f;
  }
};

TEST(ShadowPainters, TransparenciesCombine) {
  Scene s;
  const CGPath box = Box();
  EXPECT_EQ(GdiplusFillPathShadow(&s.rec, kPosition, kSize, s.fill, s.shadow, 0, kCentre, 0, 0, &box), 1);
  auto fills = s.rec.OpsOfKind(Kind::kFillPath);
  ASSERT_FALSE(fills.empty());
  // The opacities multiply: 0.5 for the fill times 0.5 for the shadow.
  EXPECT_NEAR(fills.back().color.a, 0.25, 1e-6);  // transparency 0.75
  EXPECT_EQ(fills.back().color.r, 1);
  const auto moves = s.rec.OpsOfKind(Kind::kMoveTo);
  ASSERT_FALSE(moves.empty());
  // The left edge 10 plus the distance 4.
  EXPECT_NEAR(moves.back().points[0].x, 14, 1e-6);
  EXPECT_EQ(GdiplusStrokePathShdow(&s.rec, kPosition, kSize, s.line, s.shadow, 0, kCentre, 0, 0, &box), 1);
  auto strokes = s.rec.OpsOfKind(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  // The same 0.25 comes out here in steps of 1/255: 63.75 is cut down to 63.
  EXPECT_NEAR(strokes[0].color.a, 63 / 255.0, 1e-6);

  Scene none;
  none.fill.kind = kPptNone;
  // Having nothing to fill still counts as success, so the result does not say whether a shadow
  // was painted.
  EXPECT_EQ(GdiplusFillPathShadow(&none.rec, kPosition, kSize, none.fill, none.shadow, 0, kCentre, 0, 0, &box), 1);
  EXPECT_TRUE(none.rec.OpsOfKind(Kind::kFillPath).empty());
}

TEST(ShadowPainters, InnerShadowInsideTheOutline) {
  for (int distance : {1, 2}) {
    Scene s;
    // This replaces the whole description from Scene, including its colour and transparency.
    s.shadow.xml = Described('1', 0, distance, 0);
    const CGPath box = Box();
    GdiplusFillPathShadow(&s.rec, kPosition, kSize, s.fill, s.shadow, 0, kCentre, 0, 0, &box);
    // A distance of 1 paints nothing. At 2 there is one fill, together with one clip that keeps it
    // inside the shape.
    EXPECT_EQ(s.rec.OpsOfKind(Kind::kFillPath).size(), distance == 1 ? 0u : 1u) << distance;
    EXPECT_EQ(s.rec.OpsOfKind(Kind::kClipToPath).size(), distance == 1 ? 0u : 1u) << distance;
  }
}

TEST(ShadowPainters, AdjustedColour) {
  // Each component gains 0x66, and 0x99 is the largest that still fits: 0x99 + 0x66 = 0xFF. The
  // top byte is dropped, as the last case shows, where 0x60, 0x40 and 0x20 become 0xC6, 0xA6 and
  // 0x86.
  EXPECT_EQ(GetAdjustedShadowColor(0x00999999), 0x00FFFFFFu);
  EXPECT_EQ(GetAdjustedShadowColor(0), 0x00666666u);
  EXPECT_EQ(GetAdjustedShadowColor(0xFF604020), 0x00C6A686u);
}

// Kind, offsets, and where the box's top-left corner (10, 20) lands in
// each outline.
TEST(PresetShadows, OutlinesByKind) {
  const double kSlant = std::tan(static_cast<double>(AngleToRadian(40.89f)));
  EXPECT_NEAR(kSlant, 0.866, 1e-3);
  // One corner is listed for each outline, in the order the outlines are returned. Kind 13 gives
  // the doubled offset first and then the plain one; kind 17 gives the offset and its opposite.
  // Kind 20 mirrors y 20 about 70 to 120 and adds 5. Kind 10 enlarges by 1.5 about the centre: 60
  // - 50 * 1.5 = -15 and 45 - 25 * 1.5 = 7.5.
  struct Case {
    int kind;
    float ox, oy;
    std::vector<Point> corners;
  } cases[] = {
      {1, 3, 4, {{13, 24}}},
      {14, 3, 4, {{13, 24}}},
      {25, 3, 4, {{13, 24}}},
      {0, 3, 4, {{13, 24}}},
      {2, 6, 6, {{10 + 8 * 0.70710678, 20 + 8 * 0.70710678}}},  // the offset length 8.49 truncated
      // Half height towards the bottom (y 70), slanted by 0.866 of (y - 70),
      // then 5 along 45 degrees.
      {3, 4, 4, {{10 + kSlant * -50 + 5 * 0.70710678, 45 + 5 * 0.70710678}}},
      {13, 3, 4, {{16, 28}, {13, 24}}},
      {17, 5, 0, {{15, 20}, {5, 20}}},
      {20, 0, 5, {{10, 125}}},  // mirrored about the bottom edge
      {9, 0, 0, {{10, 20}}},
      {10, 0, 0, {{-15, 7.5}}},
      {1, 0, -5, {{10, 15}}},  // upwards
      {1, -5, 0, {{5, 20}}},
  };
  for (const Case& c : cases) {
    tagPDPptShadowFormat shadow{};
    shadow.type = c.kind;
    shadow.offsetX = c.ox;
    shadow.offsetY = c.oy;
    std::vector<CGPath> list;
    ASSERT_TRUE(GetPrstShdwPath(kPosition, kSize, shadow, 0, kCentre, 0, 0, Box(), list)) << c.kind;
    // The count must match before the loop reads the expected corners by index.
    ASSERT_EQ(list.size(), c.corners.size()) << c.kind;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_NEAR(Points(list[i])[0].x, c.corners[i].x, 2e-3) << c.kind << " " << i;
      EXPECT_NEAR(Points(list[i])[0].y, c.corners[i].y, 2e-3) << c.kind << " " << i;
    }
  }
}

// An unfilled shape casts the shadow of its line: no fill, a stroke in the
// shadow colour without arrowheads; a filled one a solid shadow.
TEST(PresetShadows, OneOutlinePainting) {
  Scene s;
  // Clears the described shadow, so that only the preset fields set below are in play.
  s.shadow = {};
  s.shadow.type = 1;
  s.shadow.offsetX = 3;
  s.shadow.offsetY = 4;
  s.shadow.color = 0x0000FF;
  const CGPath box = Box();
  EXPECT_EQ(RenderPrstShadow(&s.rec, kPosition, kSize, s.fill, s.line, s.shadow, 0, kCentre, 0, 0, &box), 1);
  EXPECT_EQ(s.rec.OpsOfKind(Kind::kFillPath).size(), 1u);
  EXPECT_TRUE(s.rec.OpsOfKind(Kind::kStrokePath).empty());

  Scene open;
  open.shadow = s.shadow;
  open.fill.kind = kPptNone;
  RenderPrstShadow(&open.rec, kPosition, kSize, open.fill, open.line, open.shadow, 0, kCentre, 0, 0, &box);
  EXPECT_TRUE(open.rec.OpsOfKind(Kind::kFillPath).empty());
  auto strokes = open.rec.OpsOfKind(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].color.r, 1);
  // The width comes from the shape's line, the colour from the shadow.
  EXPECT_EQ(strokes[0].line_width, 2);
}

// Stands in for the shape's text and notes that its shadow was asked for. It keeps a reference, so
// the log must outlive it.
class Text : public TextBox {
 public:
  explicit Text(std::vector<std::string>& log) : log_(log) {}
  int Shadow() override {
    log_.push_back("text shadow");
    return 1;
  }

 private:
  std::vector<std::string>& log_;
};

// The colours of the paints in order name the layers.
std::vector<std::string> Layers(const RecordingContext& rec, std::vector<std::string> log, size_t textAt) {
  std::vector<std::string> out;
  for (const auto& op : rec.ops()) {
    // The text shadow leaves no operation in the recording, so its name is inserted at the
    // position the caller gives. With an empty log nothing is inserted, which is how a call that
    // was not made shows up.
    if (out.size() == textAt && !log.empty()) out.push_back(log[0]);
    // Only blue tells a shadow from a fill, so a test using this needs a blue shadow and a fill
    // without blue.
    if (op.kind == Kind::kFillPath) out.push_back(op.color.b == 1 ? "shadow" : "fill");
    if (op.kind == Kind::kStrokePath) out.push_back("stroke");
  }
  return out;
}

// The same rectangle as Box(), as a closed figure of the geometry library.
class SquareShape : public pd_geometric::Shape {
 public:
  SquareShape() : Shape(pd_geometric::GeometricProperty()) {
    const pd_geometric::Point pts[] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    const unsigned char types[] = {0x41, 0x01, 0x01, 0x81};
    AddPath(std::make_shared<pd_geometric::Path>(pts, types, 4, nullptr, pd_geometric::PathFillNormal,
                                                 pd_geometric::PathStrokeNoHead));
  }
  // The path is already added by the constructor, so there is nothing left to make.
  bool MakePaths() override { return true; }
};

TEST(PaintOrder, OuterBeforeInnerAfter) {
  for (char kind : {'0', '1'}) {
    Scene s;
    GraphicContext gc(&s.rec, nullptr, 0);
    // Makes the fill opaque; Scene sets it half transparent.
    s.fill.color.transparency = 0;
    s.shadow.xml = Described(kind, 0, 4, 0);
    s.shadow.xml.color = 0xFF0000;  // blue
    std::vector<std::string> log;
    Text text(log);
    tagPOINT position = kPosition, centre = kCentre;
    tagSIZE size = kSize;
    tagPDPptThreeDFormat threeD{};
    tagShapeDrawingProperty p(&gc, position, size, centre, 0, 0, 0, nullptr, 0, s.fill, s.line, s.shadow, threeD,
                              &text);
    SquareShape shape;
    CShape(p, &shape).Draw();
    const auto layers = Layers(s.rec, log, 1);
    // The outer shadow goes below the shape and brings the text's shadow with it. The inner one is
    // painted over the finished shape, and the text is not asked for a shadow. In both cases the
    // line is stroked just once, for the shape itself.
    if (kind == '0')
      EXPECT_EQ(layers, (std::vector<std::string>{"shadow", "text shadow", "fill", "stroke"}));
    else
      EXPECT_EQ(layers, (std::vector<std::string>{"fill", "stroke", "shadow"}));
  }
}

// A flattened shadow (y scale 0) leaves the context drawing the shape.
TEST(PaintOrder, FlatShadowThenTheShape) {
  Scene s;
  GraphicContext gc(&s.rec, nullptr, 0);
  s.shadow.xml = Described('0', 2, 3, 0);
  // A zero scale cannot be undone by an inverse transform, so this checks that the shape drawn
  // afterwards is unaffected.
  s.shadow.xml.yScale = 0;
  tagPOINT position = kPosition, centre = kCentre;
  tagSIZE size = kSize;
  tagPDPptThreeDFormat threeD{};
  tagShapeDrawingProperty p(&gc, position, size, centre, 0, 0, 0, nullptr, 0, s.fill, s.line, s.shadow, threeD,
                            nullptr);
  SquareShape shape;
  CShape(p, &shape).Draw();
  // One fill for the shadow and one for the shape; the single stroke is the shape's line.
  EXPECT_EQ(s.rec.OpsOfKind(Kind::kFillPath).size(), 2u);
  EXPECT_EQ(s.rec.OpsOfKind(Kind::kStrokePath).size(), 1u);
  EXPECT_EQ(s.rec.refusals(), 0u);
}

}  // namespace
}  // namespace GdiplusRender

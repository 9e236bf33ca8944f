// The shape painter: the path list, paint order and layers on the recording
// backend, the record predicates and the placement matrix.
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace GdiplusRender {
namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using pd_geometric::Point;

// A shape of the given outlines.
class TestShape : public pd_geometric::Shape {
 public:
  // The base is built before paths_ is filled, so the outlines can be added only in the body. A
  // virtual call made in a constructor runs this class's own MakePaths, even for a class derived
  // from it.
  explicit TestShape(std::vector<std::shared_ptr<pd_geometric::Path>> paths)
      : Shape(pd_geometric::GeometricProperty()), paths_(std::move(paths)) {
    MakePaths();
  }
  // Each call passes every outline to AddPath again. The constructor has already done so once, and
  // the tests never call it themselves.
  bool MakePaths() override {
    for (auto& p : paths_) AddPath(p);
    return true;
  }

 private:
  std::vector<std::shared_ptr<pd_geometric::Path>> paths_;
};

// Only the point count is passed on, so types must have exactly one entry for each point.
std::shared_ptr<pd_geometric::Path> Outline(const std::vector<Point>& pts, const std::vector<unsigned char>& types,
                                            pd_geometric::PathFillType fill, pd_geometric::PathStrokeType stroke) {
  return std::make_shared<pd_geometric::Path>(pts.data(), types.data(), static_cast<long>(pts.size()), nullptr,
                                              fill, stroke);
}

std::shared_ptr<pd_geometric::Path> OpenLine(pd_geometric::PathStrokeType stroke = pd_geometric::PathStrokeNormal) {
  return Outline({{10, 50}, {90, 50}}, {0x41, 0x01}, pd_geometric::PathFillNone, stroke);
}

std::shared_ptr<pd_geometric::Path> Square(pd_geometric::PathFillType fill = pd_geometric::PathFillNormal) {
  return Outline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {0x41, 0x01, 0x01, 0x81}, fill,
                 pd_geometric::PathStrokeNoHead);
}

// A drawing set-up that writes to its own recorder. gc is built on the address of rec, so a Scene
// is used in place and must outlive the painters made from it. The centre (50, 50) is the middle
// of a 100 x 100 box at (0, 0); a test that changes position or size has to change centre too.
struct Scene {
  tagPOINT position{0, 0}, centre{50, 50};
  tagSIZE size{100, 100};
  tagPDPptFillFormat fill{};
  tagPDPptLineFormat line{};
  tagPDPptShadowFormat shadow{};
  tagPDPptThreeDFormat threeD{};
  RecordingContext rec;
  GraphicContext gc{&rec, nullptr, 0};
  float rotation = 0;
  int flipH = 0, flipV = 0;
  Scene() {
    fill.kind = 1;
    // Red is in the low byte: this is a red fill, and the line's 0xFF0000 below is blue. The
    // recorded colour therefore tells whether the fill or the line painted.
    fill.color.color = 0x0000FF;
    line.dashStyle = 1;
    line.lineStyle = 1;
    line.pattern = kPptNone;
    line.width = 2;
    line.color = 0xFF0000;
    line.startArrowStyle = line.endArrowStyle = kPptNone;
    shadow.type = kPptNone;
  }
  // The tests change the records first and call this afterwards, so that the painter sees their
  // values.
  tagShapeDrawingProperty Property(TextBox* text = nullptr) {
    return tagShapeDrawingProperty(&gc, position, size, centre, rotation, flipH, flipV, nullptr, 0, fill, line,
                                   shadow, threeD, text);
  }
};

// Stroke types in the order the painter holds its paths, so a comparison checks the order as well
// as the members.
std::vector<int> StrokeTypes(const CShape& s) {
  std::vector<int> out;
  for (const auto& p : s.GetPaths()) out.push_back(p->strokeType());
  return out;
}

// Open arrowheads (3) are round-capped outlines (4), the others filled (3);
// styles 1 and 7 add none; each head precedes its outline.
TEST(CShape, PathListWithArrowheads) {
  struct Case {
    int start, end;
    std::vector<int> types;
  } cases[] = {
      {3, kPptNone, {4, 1}}, {2, kPptNone, {3, 1}}, {1, 7, {1}}, {2, 3, {3, 4, 1}}, {kPptNone, 6, {3, 1}},
  };
  // A new Scene for each case, so no arrow style carries over. In the case {2, 3}, the start's
  // filled head gives 3, the end's open head gives 4 and the line itself gives 1, hence {3, 4, 1}.
  for (const Case& c : cases) {
    Scene s;
    s.line.startArrowStyle = c.start;
    s.line.endArrowStyle = c.end;
    s.line.startLengthClass = s.line.startWidthClass = s.line.endLengthClass = s.line.endWidthClass = 1;
    tagShapeDrawingProperty p = s.Property();
    TestShape shape({OpenLine()});
    CShape painter(p, &shape);
    EXPECT_EQ(StrokeTypes(painter), c.types) << c.start << " " << c.end;
  }
}

// Either condition alone is enough to drop the heads: a line record without a line style, or an
// outline that is not stroked. The outline itself stays in the list both times, with its own
// stroke type, 1 or 0.
TEST(CShape, NoHeadsWithoutLineStyleOrStroke) {
  Scene s;
  s.line.startArrowStyle = s.line.endArrowStyle = 2;
  s.line.lineStyle = kPptNone;
  tagShapeDrawingProperty p = s.Property();
  TestShape shape({OpenLine()});
  EXPECT_EQ(StrokeTypes(CShape(p, &shape)), std::vector<int>{1});
  Scene t;
  t.line.startArrowStyle = 2;
  tagShapeDrawingProperty q = t.Property();
  TestShape unstroked({OpenLine(pd_geometric::PathStrokeNone)});
  EXPECT_EQ(StrokeTypes(CShape(q, &unstroked)), std::vector<int>{0});
}

// Without a shape there is nothing to build, so MakeShape reports 0, yet Draw still reports 1: an
// empty painter is not a failed drawing.
TEST(CShape, NullShapeDrawsNothing) {
  Scene s;
  tagShapeDrawingProperty p = s.Property();
  CShape painter(p, nullptr);
  EXPECT_EQ(painter.MakeShape(nullptr), 0);
  EXPECT_EQ(painter.Draw(), 1);
  EXPECT_TRUE(s.rec.OpsOfKind(Kind::kFillPath).empty());
  EXPECT_TRUE(s.rec.OpsOfKind(Kind::kStrokePath).empty());
}

// Fill before stroke; the text's shadow only with an outer or preset
// shadow, before the fill.
class CountingText : public TextBox {
 public:
  // Keeps a reference, so the recorder must outlive the text.
  explicit CountingText(const RecordingContext& rec) : rec_(rec) {}
  // Notes how many operations were recorded before this call, which places the text's shadow among
  // the paints although it records nothing itself.
  int Shadow() override {
    opsAtShadow = static_cast<int>(rec_.ops().size());
    ++calls;
    return 1;
  }
  int calls = 0, opsAtShadow = -1;

 private:
  const RecordingContext& rec_;
};

TEST(CShape, DrawOrder) {
  Scene s;
  s.shadow.xml.present = 1;
  // The kind is a character: '0' is not the zero that a cleared record holds.
  s.shadow.xml.kind = '0';
  CountingText text(s.rec);
  tagShapeDrawingProperty p = s.Property(&text);
  TestShape shape({Square()});
  CShape(p, &shape).Draw();
  EXPECT_EQ(text.calls, 1);
  std::vector<Kind> paints;
  for (const auto& op : s.rec.ops())
    if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) paints.push_back(op.kind);
  // The shadow's fill, the text's shadow, the fill, the stroke.
  EXPECT_EQ(paints, (std::vector<Kind>{Kind::kFillPath, Kind::kFillPath, Kind::kStrokePath}));
  // The count stays -1 if Shadow is never called, and is 0 if it is called before anything is
  // recorded.
  EXPECT_GT(text.opsAtShadow, 0);

  Scene inner;
  inner.shadow.xml.present = 1;
  inner.shadow.xml.kind = '1';
  CountingText none(inner.rec);
  tagShapeDrawingProperty q = inner.Property(&none);
  CShape(q, &shape).Draw();
  EXPECT_EQ(none.calls, 0);
}

// Kind 5 is no fill, like -2; a patterned line (dash -2) with a pattern is
// still a stroke.
TEST(Records, FillAndStrokePredicates) {
  struct FillCase {
    int32_t kind;
    bool has;
  } fills[] = {{kPptNone, false}, {5, false}, {0, true}, {1, true}, {14, true}};
  // Each record is cleared but for its kind, so the answer rests on the kind alone.
  for (const FillCase& c : fills) {
    tagPDPptFillFormat f{};
    f.kind = c.kind;
    EXPECT_EQ(HasFill(f), c.has) << c.kind;
  }
  struct LineCase {
    int32_t dash, pattern;
    // Neither field set, then the dash alone, then the pattern alone: one of the two is enough for
    // a stroke.
    bool has;
  } lines[] = {{kPptNone, kPptNone, false}, {1, kPptNone, true}, {kPptNone, 3, true}};
  for (const LineCase& c : lines) {
    tagPDPptLineFormat l{};
    l.dashStyle = c.dash;
    l.pattern = c.pattern;
    EXPECT_EQ(HasStroke(l), c.has) << c.dash << " " << c.pattern;
  }
}

// Path kind 23 becomes 22 or 19 for some shape types and stays 23 for types 1 and 21; the call
// returns 1 even when nothing changes. Path kind 17 is kept even for type 14, which would turn 23
// into 22.
TEST(Records, PathGradientKindByShapeType) {
  struct Case {
    unsigned long type;
    int32_t kind;
  } cases[] = {{14, 22}, {16, 22}, {17, 19}, {202, 19}, {107, 19}, {1, 23}, {21, 23}};
  for (const Case& c : cases) {
    tagPDPptFillFormat f{};
    f.kind = 13;
    f.xmlGrad.pathKind = 23;
    EXPECT_EQ(ChangePathToRadialOfGradientFill(f, c.type), 1);
    EXPECT_EQ(f.xmlGrad.pathKind, c.kind) << c.type;
  }
  tagPDPptFillFormat linear{};
  linear.kind = 13;
  linear.xmlGrad.pathKind = 17;
  ChangePathToRadialOfGradientFill(linear, 14);
  EXPECT_EQ(linear.xmlGrad.pathKind, 17);
}

// Style 7 is only a starting value that differs from 128, so a style left alone can be told from a
// replaced one.
TEST(Records, FromCentreStyleByShapeType) {
  struct Case {
    unsigned long type;
    int32_t style;
  } cases[] = {{18, 128}, {59, 128}, {85, 128}, {1, 7}, {21, 7}};
  for (const Case& c : cases) {
    tagPDPptFillFormat f{};
    f.kind = 9;
    f.gradientEx.style = 7;
    ChangeGradientFillExFormatIfFromCenter(f, c.type);
    EXPECT_EQ(f.gradientEx.style, c.style) << c.type;
  }
}

TEST(Records, RotateWithShapeAndTransparency) {
  tagPDPptFillFormat f{};
  f.kind = 14;
  f.xmlPic.rotateWithShape = 0x100;  // only the low byte counts
  EXPECT_FALSE(RotateWithShape(f));
  // A picture holds its transparency in percent, so 25 gives 0.25; a solid colour holds a
  // fraction, so 0.5 is returned as it is.
  f.xmlPic.transparency = 25;
  EXPECT_FLOAT_EQ(GetFillTransparency(f), 0.25f);
  f.kind = 1;
  f.color.transparency = 0.5f;
  // The picture's flag still reads as off here, but a solid fill does not consult it.
  EXPECT_TRUE(RotateWithShape(f));
  EXPECT_FLOAT_EQ(GetFillTransparency(f), 0.5f);
  // The colour still holds transparency 0.5, yet a fill of kind 2 reports 0.
  f.kind = 2;
  EXPECT_EQ(GetFillTransparency(f), 0);
}

TEST(Placement, TransformMatrix) {
  const tagPOINT centre{50, 20};
  CGAffineTransform tiny;
  // Angles are in radians, and their size is what counts, not their sign: 0.0001 is still no
  // rotation, while -0.0002 is one.
  TransformMatrix(tiny, centre, 0.00005f, 0, 0);
  EXPECT_TRUE(tiny.IsIdentity());
  EXPECT_TRUE(HasRotation(-0.0002f));
  EXPECT_FALSE(HasRotation(0.0001f));

  CGAffineTransform both;
  // Both flips together are a half turn about the centre, taking (x, y) to (100 - x, 40 - y). A
  // further half turn undoes that, so the identity is expected, translation included.
  TransformMatrix(both, centre, 3.14159265f, 1, 1);
  EXPECT_NEAR(both.a, 1, 1e-6);
  EXPECT_NEAR(both.b, 0, 1e-6);
  EXPECT_NEAR(both.c, 0, 1e-6);
  EXPECT_NEAR(both.d, 1, 1e-6);
  EXPECT_NEAR(both.tx, 0, 1e-4);
  EXPECT_NEAR(both.ty, 0, 1e-4);

  // Mirrored first, then turned a quarter, the centre kept.
  CGAffineTransform m;
  TransformMatrix(m, centre, 1.5707963f, 1, 0);
  const CGPoint c = m.Apply({50, 20});
  EXPECT_NEAR(c.x, 50, 1e-4);
  EXPECT_NEAR(c.y, 20, 1e-4);
  // The order shows in this point: turned first, (60, 20) would go to (50, 30), and the mirroring
  // would leave it there.
  const CGPoint p = m.Apply({60, 20});  // mirrored to (40, 20), turned to (50, 10)
  EXPECT_NEAR(p.x, 50, 1e-4);
  EXPECT_NEAR(p.y, 10, 1e-4);
}

// Shading black at 0.8 over a half-transparent fill: 1 - 0.5 x 0.2.
TEST(CAdjustFillTest, CombinesTransparencies) {
  Scene s;
  s.fill.color.transparency = 0.5f;
  tagShapeDrawingProperty p = s.Property();
  TestShape shape({Square(pd_geometric::PathFillDarken)});
  CShape(p, &shape).Fill();
  const auto fills = s.rec.OpsOfKind(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  // The opacities multiply: 0.5 of the fill times 0.2 of the shading is 0.1. Red is 0 because the
  // shading's black replaces the scene's red.
  EXPECT_NEAR(fills[0].color.a, 0.1, 1e-6);
  EXPECT_EQ(fills[0].color.r, 0);
  EXPECT_EQ(CAdjustFill(pd_geometric::PathFillNone).Fill(p, CGPath()), 0);
  // The caller owns the returned record, so it goes straight into a unique_ptr.
  std::unique_ptr<tagPDPptFillFormat> white(CAdjustFill(pd_geometric::PathFillLightenMore).GetFillformat());
  ASSERT_TRUE(white);
  EXPECT_EQ(white->color.color, 0xFFFFFFu);
  EXPECT_FLOAT_EQ(white->color.transparency, 0.6f);
}

// A solid fill of transparency 0.25 fills at alpha 0.75; a fill that stays
// upright is not placed with the turned outline.
TEST(Primitives, FillPlacesOutlineAndBrush) {
  Scene s;
  s.fill.color.transparency = 0.25f;
  CGPath square;
  square.AddEllipseInRect({0, 0, 10, 10});
  GdiplusFillPath(&s.gc, s.position, s.size, s.fill, 1.0f, s.centre, 0, 0, square);
  auto fills = s.rec.OpsOfKind(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NEAR(fills[0].color.a, 0.75, 1e-6);
  EXPECT_FALSE(fills[0].transform.IsIdentity());  // solid fills turn with the shape

  Scene upright;
  tagPDPptFillFormat pic{};
  pic.kind = 14;
  pic.xmlPic.rotateWithShape = 0;
  GdiplusFillPath(&upright.rec, upright.position,
                  upright.size, pic, 1.0f, upright.centre, 0, 0, square, 1);
  EXPECT_TRUE(upright.rec.OpsOfKind(Kind::kConcatTransform).empty());
  // The outline was still sent, so the missing transform above does not come from a call that gave
  // up early.
  EXPECT_FALSE(upright.rec.OpsOfKind(Kind::kMoveTo).empty());
}

TEST(Primitives, NonFinitePlacementDrawsNothing) {
  Scene s;
  CGPath square;
  square.AddEllipseInRect({0, 0, 10, 10});
  // The sine and cosine of an infinite angle are NaN, so no usable matrix exists and the call must
  // draw nothing.
  GdiplusFillPath(&s.gc, s.position, s.size, s.fill, INFINITY, s.centre, 0, 0, square);
  GdiplusDrawPath(&s.gc, square, s.line, -INFINITY, s.centre, 0, 0);
  EXPECT_TRUE(s.rec.OpsOfKind(Kind::kFillPath).empty());
  EXPECT_TRUE(s.rec.OpsOfKind(Kind::kStrokePath).empty());
  // The recorder had nothing to refuse: the drawing was dropped before it got there.
  EXPECT_EQ(s.rec.refusals(), 0u);
  // A NaN angle is no rotation.
  GdiplusFillPath(&s.gc, s.position, s.size, s.fill, NAN, s.centre, 0, 0, square);
  EXPECT_EQ(s.rec.OpsOfKind(Kind::kFillPath).size(), 1u);
}

// The closed outline is stroked with its line; the open arrowhead outline
// with round caps in a plain line of the line's colour; the filled head in
// the line's colour.
TEST(CShape, StrokeLayers) {
  Scene s;
  s.line.startArrowStyle = 3;
  s.line.endArrowStyle = 2;
  s.line.startLengthClass = s.line.startWidthClass = s.line.endLengthClass = s.line.endWidthClass = 2;
  s.line.transparency = 0.5f;
  tagShapeDrawingProperty p = s.Property();
  TestShape shape({OpenLine()});
  // Only Stroke runs, so the one fill recorded below is the filled arrowhead. The two strokes are
  // the open head, which comes first, and then the line.
  CShape(p, &shape).Stroke();
  const auto strokes = s.rec.OpsOfKind(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].paint.cap, platform::gfx::LineCap::kRound);
  EXPECT_EQ(strokes[1].paint.cap, platform::gfx::LineCap::kButt);
  const auto fills = s.rec.OpsOfKind(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color.b, 1);
  // The head's alpha is not rounded to a byte: 127 / 255 is about 0.498, outside this tolerance.
  EXPECT_NEAR(fills[0].color.a, 0.5, 1e-6);
  // Takes a transparency and gives an opacity: 0.5 x 255 = 127.5 is cut to 127, -3 is limited to
  // fully opaque, and NaN gives 0.
  EXPECT_EQ(OpacityByte(0.5), 127);
  EXPECT_EQ(OpacityByte(NAN), 0);
  EXPECT_EQ(OpacityByte(-3), 255);
}

}  // namespace
}  // namespace GdiplusRender

/*
 * Checks the geometry, paint order, shadows and refusals of the rounded figures: smiley, donut,
 * no-symbol, block arc, heart, sun and moon. Exact points and order are read from a recording
 * context, whose operations the fixture turns back into outlines and figures. Where the fill
 * decides what is seen, as with holes and bars, the shape is drawn on a bitmap and single pixels
 * are probed. The bitmap drawings use a local graphics context and must unset the current one
 * before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::BitmapContext;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using Pt = std::pair<int, int>;
using Pts = std::vector<Pt>;

// Shapes painted through the fixture's context lie around the origin, mostly in a frame from -100
// to 100, so mirrored results differ just in sign. The bitmap drawings pass (100, 100) instead.
constexpr tagPOINT kCentre{0, 0};

// The low byte is red: 0x0000FF paints red pixels in the donut test, and 0x00FFFF has red and
// green at full.
tagPDPptFillFormat Solid(uint32_t color) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color.color = color;
  return f;
}
// The tests use two kinds that leave a shape unfilled, 5 and kPptNone, hence the parameter.
tagPDPptFillFormat NoFillOf(int kind) {
  tagPDPptFillFormat f = Solid(0);
  f.kind = kind;
  return f;
}
tagPDPptLineFormat Line() {
  tagPDPptLineFormat l{};
  l.dashStyle = 1;
  l.lineStyle = 1;
  l.pattern = kPptNone;
  l.width = 1;
  l.startArrowStyle = l.endArrowStyle = kPptNone;
  return l;
}
// The dash style is what turns the line off; the width and the other fields keep their values.
tagPDPptLineFormat NoLine() {
  tagPDPptLineFormat l = Line();
  l.dashStyle = kPptNone;
  return l;
}
// Type 1 gives a copy moved 8 right and 8 down, so a disc over -50..50 has its shadow over
// -42..58. The xml part stays zero until a test sets it.
tagPDPptShadowFormat Shadow(int type) {
  tagPDPptShadowFormat s;
  std::memset(&s, 0, sizeof s);
  s.type = type;
  s.offsetX = s.offsetY = 8;
  s.color = 0x00FF00;
  return s;
}
tagPDPptThreeDFormat ThreeDOf(int kind) {
  tagPDPptThreeDFormat t;
  std::memset(&t, 0, sizeof t);
  t.kind = kind;
  return t;
}

class RoundTest : public ::testing::Test {
 protected:
  // Pixel mode keeps the recorded points equal to the coordinates passed in, and the bounds start
  // at -1000 because the shapes reach into negative coordinates.
  RoundTest() : gc_(&rec_, PDFloatRect{-1000, -1000, 2000, 2000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // Line state, fill state and the current context outlast the fixture. The last must be unset, as
  // it would point at a destroyed gc_.
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // Every filled or stroked path, as its figures' points.
  std::vector<Pts> Paths(Kind kind) const {
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        const auto p = op.transform.Apply(op.points[0]);
        current.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) {
        // A path painted with the other kind is not returned, but its points are still dropped so
        // that they do not join the next outline.
        if (op.kind == kind) out.push_back(current);
        current.clear();
      }
    }
    return out;
  }
  // Figures of each filled path: the points from each move-to on.
  std::vector<std::vector<Pts>> FillFigures() const {
    std::vector<std::vector<Pts>> out;
    std::vector<Pts> current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      // Here a move-to opens a list of its own, which Paths does not do: a ring is one list there
      // and two here.
      if (op.kind == Kind::kMoveTo) current.emplace_back();
      // A line-to with no move-to before it is ignored, since back() on an empty list is
      // undefined.
      if ((op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) && !current.empty()) {
        const auto p = op.transform.Apply(op.points[0]);
        current.back().push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      if (op.kind == Kind::kFillPath) out.push_back(current), current.clear();
      // A stroke ends its path as well; without this its figures would turn up in the next fill.
      if (op.kind == Kind::kStrokePath) current.clear();
    }
    return out;
  }
  size_t Count(Kind kind) const { return rec_.OpsOfKind(kind).size(); }
  // Assigns into the existing object, so the address held by gc_ stays good.
  void Clear() { rec_ = RecordingContext(); }

  // Declared before gc_, which is constructed with its address and must be destroyed first.
  RecordingContext rec_;
  GraphicContext gc_;
};

struct Box {
  int l, t, r, b;
};
// An empty list gives back the inverted start box, from INT32_MAX down to INT32_MIN. It equals no
// real bounds, so a missing outline fails the comparison.
Box Bounds(const Pts& p) {
  Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const auto& [x, y] : p) b.l = std::min(b.l, x), b.t = std::min(b.t, y), b.r = std::max(b.r, x), b.b = std::max(b.b, y);
  return b;
}
bool operator==(const Box& a, const Box& b) { return a.l == b.l && a.t == b.t && a.r == b.r && a.b == b.b; }
// Lets gtest print the four edges of a box when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "(" << b.l << "," << b.t << "," << b.r << "," << b.b << ")";
}
// Twice the signed area: its sign tells the direction.
double Area2(const Pts& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& [x0, y0] = p[i];
    // The modulo joins the last point to the first, so an outline that was left open is measured
    // as if closed.
    const auto& [x1, y1] = p[(i + 1) % p.size()];
    // The products are formed in double, because coordinates as large as 50000 would overflow a
    // 32-bit int when multiplied.
    a += double(x0) * y1 - double(x1) * y0;
  }
  return a;
}

const Rect kFace{-100, -100, 100, 100};
// Rect lists top, left, bottom, right, while Box lists left, top, right, bottom. The right eye
// {-50, 20, -20, 50} thus covers x 20..50 and y -50..-20, which is why the expected boxes look
// swapped.
const Rect kLeftEye{-50, -50, -20, -20}, kRightEye{-50, 20, -20, 50};
const tagPOINT kMouthStart{-50, 50}, kMouthEnd{50, 50};

// Keeps the face, eyes and mouth ends fixed, so a test varies the mouth's ellipse and the styles.
// An empty mouth rectangle stands for a straight mouth between the two ends.
int Smiley(GraphicContext* gc, Rect mouth, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
           tagPDPptShadowFormat* shadow = nullptr, tagPDPptThreeDFormat* threeD = nullptr) {
  return WindowsPlaySmileyFace(gc, kFace, kLeftEye, kRightEye, mouth, kMouthStart, kMouthEnd, 0, kCentre,
                               tagPOINT{-100, -100}, tagSIZE{200, 200}, 0, 0, fill, line, shadow, threeD);
}

TEST_F(RoundTest, SmileyStraightMouthAfterTheLines) {
  tagPDPptFillFormat fill = Solid(0x00FFFF);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(Smiley(&gc_, Rect{}, &fill, &line), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 3u);  // face, left eye, right eye
  EXPECT_EQ(Bounds(fills[1]), (Box{-50, -50, -20, -20}));
  EXPECT_EQ(Bounds(fills[2]), (Box{20, -50, 50, -20}));
  // One step darker than the face.
  const auto ops = rec_.OpsOfKind(Kind::kFillPath);
  // Green is compared because the face colour has it at full, so a darker shade must lower it.
  // Both eyes get the same shade.
  EXPECT_LT(ops[1].color.g, ops[0].color.g);
  EXPECT_DOUBLE_EQ(ops[1].color.g, ops[2].color.g);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 5u);  // face (ellipse member), face, eyes, mouth
  // The face outline is stroked twice in the same place, so five strokes make four visible lines.
  EXPECT_EQ(Bounds(strokes[0]), Bounds(strokes[1]));
  EXPECT_EQ(strokes[4], (Pts{{-50, 50}, {50, 50}}));
}

TEST_F(RoundTest, SmileyWithoutLineHasNoOutlineAndNoMouth) {
  tagPDPptFillFormat fill = Solid(0x00FFFF);
  tagPDPptLineFormat line = NoLine();
  EXPECT_EQ(Smiley(&gc_, Rect{}, &fill, &line), 1);
  EXPECT_EQ(Count(Kind::kFillPath), 3u);
  // The mouth exists only as a stroke, so it goes away together with the outlines.
  EXPECT_EQ(Count(Kind::kStrokePath), 0u);
}

TEST_F(RoundTest, SmileyFillKindFiveStrokesTheEyesOnly) {
  tagPDPptFillFormat fill = NoFillOf(5);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(Smiley(&gc_, Rect{}, &fill, &line), 1);
  EXPECT_EQ(Count(Kind::kFillPath), 0u);
  EXPECT_EQ(Count(Kind::kStrokePath), 5u);
  Clear();
  // The face keeps its shadow (an outline for an unfilled face), first.
  tagPDPptShadowFormat shadow = Shadow(1);
  Smiley(&gc_, Rect{}, &fill, &line, &shadow);
  EXPECT_EQ(Count(Kind::kFillPath), 0u);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 6u);
  // 108 is the face's right edge, 100, plus the offset 8, so the extra stroke is the shadow and it
  // comes first.
  EXPECT_EQ(Bounds(strokes[0]).r, 108);
}

TEST_F(RoundTest, SmileyThreeDChangesNothing) {
  tagPDPptFillFormat fill = Solid(0x00FFFF);
  tagPDPptLineFormat line = Line();
  // The smiley ignores this record, whereas the same record stops the sun altogether and leaves
  // the heart nothing but its shadow.
  tagPDPptThreeDFormat threeD = ThreeDOf(1);
  Smiley(&gc_, Rect{}, &fill, &line);
  const auto fills = Paths(Kind::kFillPath), strokes = Paths(Kind::kStrokePath);
  Clear();
  Smiley(&gc_, Rect{}, &fill, &line, nullptr, &threeD);
  EXPECT_EQ(Paths(Kind::kFillPath), fills);
  EXPECT_EQ(Paths(Kind::kStrokePath), strokes);
}

TEST_F(RoundTest, SmileyMouthOnAnEllipseRunsFromStartToEnd) {
  tagPDPptFillFormat fill = Solid(0x00FFFF);
  tagPDPptLineFormat line = Line();
  // The mouth's ends lie at the left and right of this ellipse; the mouth
  // runs through its bottom.
  EXPECT_EQ(Smiley(&gc_, Rect{0, -50, 100, 50}, &fill, &line), 1);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 5u);
  const Pts& mouth = strokes[4];
  ASSERT_GE(mouth.size(), 3u);
  // In top, left, bottom, right order the mouth's ellipse covers x -50..50 and y 0..100, with its
  // middle at y = 50. The lower half therefore spans y 50..100; an arc through the top would reach
  // y = 0.
  const Box b = Bounds(mouth);
  EXPECT_EQ(b.l, -50);
  EXPECT_EQ(b.r, 50);
  // One unit is allowed because the points of a flattened arc need not fall exactly on its
  // extremes.
  EXPECT_NEAR(b.t, 50, 1);
  EXPECT_NEAR(b.b, 100, 1);
  EXPECT_EQ(mouth.front(), (Pt{-50, 50}));
  EXPECT_EQ(mouth.back(), (Pt{50, 50}));
}

const Rect kOuter{-100, -100, 100, 100}, kInner{-50, -50, 50, 50};

TEST_F(RoundTest, DonutRingHasAHoleAndNoShadow) {
  // Whether the middle stays empty depends on how the two ellipses fill together, so pixels are
  // probed here. The bitmap has its origin at the top left, matching the shape's coordinates.
  BitmapContext bitmap(200, 200, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 200, 200}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  tagPDPptShadowFormat shadow = Shadow(1);
  EXPECT_EQ(WindowsPlayDonut(&gc, Rect{0, 0, 200, 200}, Rect{50, 50, 150, 150}, 0, tagPOINT{100, 100}, tagPOINT{},
                             tagSIZE{200, 200}, 0, 0, &fill, &line, &shadow, nullptr),
            1);
  const auto image = bitmap.ToImage();
  EXPECT_EQ(image.PixelAt(100, 100).a, 0);   // the hole
  // x = 25 is 75 from the centre, between the inner radius 50 and the outer radius 100.
  EXPECT_EQ(image.PixelAt(25, 100).a, 255);  // the ring
  EXPECT_GT(image.PixelAt(25, 100).r, 200);
  EXPECT_EQ(image.PixelAt(175, 100).a, 255);
  EXPECT_EQ(image.PixelAt(190, 190).a, 0);  // no shadow beyond the corner
  // gc is local and is destroyed on return, before TearDown runs, so the current context has to be
  // unset here.
  DvSetCurrentGC(nullptr);
}

TEST_F(RoundTest, DonutRunsItsEllipsesOppositeWays) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  tagPDPptShadowFormat shadow = Shadow(1);
  WindowsPlayDonut(&gc_, kOuter, kInner, 0, kCentre, tagPOINT{-100, -100}, tagSIZE{200, 200}, 0, 0, &fill, &line,
                   &shadow, nullptr);
  const auto figures = FillFigures();
  ASSERT_EQ(figures.size(), 1u);  // one fill, no shadow
  ASSERT_EQ(figures[0].size(), 2u);
  EXPECT_EQ(Bounds(figures[0][0]), (Box{-100, -100, 100, 100}));
  EXPECT_EQ(Bounds(figures[0][1]), (Box{-50, -50, 50, 50}));
  // The product of the two signed areas is negative just when the ellipses run in opposite
  // directions. Their windings then cancel in the middle, which keeps the hole open under a
  // nonzero winding rule.
  EXPECT_LT(Area2(figures[0][0]) * Area2(figures[0][1]), 0);
}

TEST_F(RoundTest, DonutWithoutFillStrokesTheInnerEllipseFirst) {
  tagPDPptFillFormat fill = NoFillOf(kPptNone);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(WindowsPlayDonut(&gc_, kOuter, kInner, 0, kCentre, tagPOINT{-100, -100}, tagSIZE{200, 200}, 0, 0, &fill,
                             &line, nullptr, nullptr),
            1);
  EXPECT_EQ(Count(Kind::kFillPath), 0u);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(Bounds(strokes[0]), (Box{-50, -50, 50, 50}));
  EXPECT_EQ(Bounds(strokes[1]), (Box{-100, -100, 100, 100}));
}

// The no-symbol on a 200 x 200 bitmap, ring 25 wide.
struct NoSymbolPixels {
  platform::gfx::Image image;
};
// inner and fraction are passed independently of each other. For the default box they agree at
// 0.125, as 25 / 200, but a test may change the fraction and keep the box. Line and shadow are
// off, so a painted pixel belongs to the fill.
NoSymbolPixels DrawNoSymbol(int flipH, int flipV, float bar, float fraction, Rect inner = Rect{25, 25, 175, 175}) {
  BitmapContext bitmap(200, 200, BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 200, 200}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  WindowsPlayNoSymbol(&gc, Rect{0, 0, 200, 200}, inner, bar, 0, tagPOINT{100, 100}, tagPOINT{}, tagSIZE{200, 200},
                      flipH, flipV, &fill, &line, nullptr, nullptr, fraction);
  // The context and the bitmap end with this function; the image is returned by value.
  DvSetCurrentGC(nullptr);
  return {bitmap.ToImage()};
}

TEST_F(RoundTest, NoSymbolBarFollowsTheFlips) {
  struct Case {
    int flipH, flipV;
    float bar;
    bool fallingBar;  // top left to bottom right
  };
  // No flip or both flips go with 135 degrees and a falling bar, a single flip with 45 degrees and
  // a rising one.
  for (const Case& c : {Case{0, 0, 135, true}, Case{1, 1, 135, true}, Case{1, 0, 45, false}, Case{0, 1, 45, false}}) {
    // Numbers the case in a failure message from 0 to 3: flipH 1 with flipV 0 gives 2.
    SCOPED_TRACE(c.flipH * 2 + c.flipV);
    const auto image = DrawNoSymbol(c.flipH, c.flipV, c.bar, 0.125f).image;
    EXPECT_EQ(image.PixelAt(100, 100).a, 255);                    // the bar crosses the middle
    EXPECT_EQ(image.PixelAt(12, 100).a, 255);                     // the ring
    // This point and the two below are 40 away from the centre in x and y, about 57 in a straight
    // line. That is inside the hole of radius 75, so only the bar can colour them.
    EXPECT_EQ(image.PixelAt(60, 60).a, c.fallingBar ? 255 : 0);   // on the falling diagonal
    EXPECT_EQ(image.PixelAt(140, 60).a, c.fallingBar ? 0 : 255);  // on the rising diagonal
    EXPECT_EQ(image.PixelAt(60, 140).a, c.fallingBar ? 0 : 255);
  }
}

TEST_F(RoundTest, NoSymbolThickRingAboveAThird) {
  const auto ring = DrawNoSymbol(0, 0, 135, 0.3333f).image;
  EXPECT_EQ(ring.PixelAt(100, 100).a, 255);
  EXPECT_EQ(ring.PixelAt(140, 60).a, 0);  // a hole beside the bar
  // The inner box is the same as for the ring, so the fraction alone makes the step from two holes
  // to none; the change lies somewhere between 0.3333 and 0.34.
  const auto disc = DrawNoSymbol(0, 0, 135, 0.34f).image;
  EXPECT_EQ(disc.PixelAt(140, 60).a, 255);  // no holes: a full disc
  EXPECT_EQ(disc.PixelAt(3, 3).a, 0);
}

TEST_F(RoundTest, NoSymbolStrokesOnlyTheOuterEllipse) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(WindowsPlayNoSymbol(&gc_, kOuter, Rect{-75, -75, 75, 75}, 135, 0, kCentre, tagPOINT{-100, -100},
                                tagSIZE{200, 200}, 0, 0, &fill, &line, nullptr, nullptr, 0.125f),
            1);
  const auto strokes = Paths(Kind::kStrokePath);
  // In the thin form the holes and the bar are cut out by the fill and get no outline.
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(Bounds(strokes[0]), (Box{-100, -100, 100, 100}));
  // Holes and ring in one fill: two chords and the ring.
  const auto figures = FillFigures();
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].size(), 3u);
  Clear();
  // The thick form: the disc, then the outer and the middle-third ellipse.
  WindowsPlayNoSymbol(&gc_, kOuter, Rect{-30, -30, 30, 30}, 135, 0, kCentre, tagPOINT{-100, -100}, tagSIZE{200, 200},
                      0, 0, &fill, &line, nullptr, nullptr, 0.34f);
  const auto thick = Paths(Kind::kStrokePath);
  // The second box below is not quite centred, -34 to 32: 66.668 is cut down to 66, and the box
  // runs from one such step to two.
  ASSERT_EQ(thick.size(), 2u);
  EXPECT_EQ(Bounds(thick[0]), (Box{-100, -100, 100, 100}));
  // trunc(200 * 0.33334) = 66: from -100 + 66 to -100 + 132.
  EXPECT_EQ(Bounds(thick[1]), (Box{-34, -34, 32, 32}));
  EXPECT_EQ(FillFigures().at(0).size(), 1u);
}

TEST_F(RoundTest, NoSymbolEdgeMissingTheHoleLeavesThatHoleOut) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  // A tiny hole: the bar's edges pass beside it and never cross it.
  EXPECT_EQ(WindowsPlayNoSymbol(&gc_, kOuter, Rect{-2, -2, 2, 2}, 135, 0, kCentre, tagPOINT{-100, -100},
                                tagSIZE{200, 200}, 0, 0, &fill, &line, nullptr, nullptr, 0.3f),
            1);
  const auto figures = FillFigures();
  ASSERT_EQ(figures.size(), 1u);
  // An edge that does not meet the hole's ellipse gives no chord to close, so no figure is added
  // for it.
  ASSERT_EQ(figures[0].size(), 1u);  // the ring alone
  EXPECT_EQ(Bounds(figures[0][0]), (Box{-100, -100, 100, 100}));
}

// ---- block arc ----

class BlockArcTest : public RoundTest {
 protected:
  // Returns the last stroked outline, or an empty list if there was none, as with a 3-D record.
  // The recorder is not cleared here, so a test that paints twice does so itself. With f = 0.25
  // the inner radius is 100 - 0.25 * 200 = 50.
  Pts Outline(float a, float f, tagPDPptThreeDFormat* threeD = nullptr, tagPDPptShadowFormat* shadow = nullptr) {
    tagPDPptFillFormat fill = Solid(0x0000FF);
    tagPDPptLineFormat line = Line();
    const float adjust[2] = {a, f};
    EXPECT_EQ(WindowsPlayBlockArc(&gc_, 2, adjust, 0, kCentre, tagPOINT{-100, -100}, tagSIZE{200, 200}, 0, 0, &fill,
                                  &line, shadow, threeD),
              1);
    const auto s = Paths(Kind::kStrokePath);
    return s.empty() ? Pts{} : s.back();
  }
};

TEST_F(BlockArcTest, HalfTurnIsTheUpperHalfRing) {
  const Pts p = Outline(180, 0.25f);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front(), (Pt{-50, 0}));  // the inner arc from its left end
  // y grows downwards, so -100..0 is the upper half.
  EXPECT_EQ(Bounds(p), (Box{-100, -100, 100, 0}));
  EXPECT_EQ(p.back(), (Pt{-100, 0}));  // the outer arc back to the left
}

TEST_F(BlockArcTest, QuarterTurnShrinksEachArcToItsEndPoints) {
  const Pts p = Outline(90, 0.25f);
  // Each arc: two equal points at the top of its ellipse.
  EXPECT_EQ(p, (Pts{{0, -50}, {0, -50}, {0, -100}, {0, -100}}));
}

TEST_F(BlockArcTest, MinusTwoSeventyMakesEachArcAWholeTurn) {
  const Pts p = Outline(-270, 0.25f);
  ASSERT_GT(p.size(), 8u);
  EXPECT_EQ(p.front(), (Pt{0, -50}));
  EXPECT_EQ(Bounds(p), (Box{-100, -100, 100, 100}));
  // Both ellipses are there whole: points at the inner bottom and outer bottom.
  const auto near = [&](int y) {
    return std::any_of(p.begin(), p.end(), [y](Pt q) { return std::abs(q.first) <= 3 && std::abs(q.second - y) <= 1; });
  };
  EXPECT_TRUE(near(50));
  EXPECT_TRUE(near(100));
}

TEST_F(BlockArcTest, ThreeDFlattensCoarserAndPaintsOnlyTheShadow) {
  tagPDPptShadowFormat shadow = Shadow(1);
  tagPDPptThreeDFormat threeD = ThreeDOf(1);
  // The returned outline is of no use here, as nothing is stroked for it; the recorder is read
  // instead.
  Outline(180, 0.25f, &threeD, &shadow);
  EXPECT_EQ(Count(Kind::kStrokePath) + Count(Kind::kFillPath) > 0, true);
  const auto fills = Paths(Kind::kFillPath);
  // The figure itself ends at x = 100, so a fill that reaches further must be the shifted shadow.
  for (const auto& f : fills) EXPECT_GT(Bounds(f).r, 100);  // only the shadow, moved right
  const size_t coarse = fills.front().size();
  Clear();
  Outline(180, 0.25f, nullptr, &shadow);
  // Fewer points mean a coarser curve. The first fill is the shadow in both paintings, so like is
  // compared with like.
  EXPECT_LT(coarse, Paths(Kind::kFillPath).front().size());
}

TEST_F(BlockArcTest, AdjustValuesMustBeThereAndFinite) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float cases[][2] = {{nan, 0.25f}, {180, inf}, {-inf, 0.25f}};
  for (const auto& c : cases)
    EXPECT_EQ(WindowsPlayBlockArc(&gc_, 2, c, 0, kCentre, {}, tagSIZE{200, 200}, 0, 0, &fill, &line, nullptr, nullptr),
              0);
  const float good[2] = {180, 0.25f};
  EXPECT_EQ(WindowsPlayBlockArc(&gc_, 1, good, 0, kCentre, {}, tagSIZE{200, 200}, 0, 0, &fill, &line, nullptr, nullptr),
            0);  // the count holds one value only
  EXPECT_EQ(WindowsPlayBlockArc(&gc_, 2, nullptr, 0, kCentre, {}, tagSIZE{200, 200}, 0, 0, &fill, &line, nullptr,
                                nullptr),
            0);
  // The recorder was not cleared between the calls, so this one check covers all of them.
  EXPECT_TRUE(rec_.ops().empty());
}

// ---- heart, sun and moon ----

constexpr tagSIZE kFrame{200, 200};
constexpr tagPOINT kFrameOrigin{-100, -100};

TEST_F(RoundTest, HeartWithFlipVPointsUp) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  // The heart is laid out around the centre: although the frame starts at y = -100 and is 100
  // high, the outline spans -50..50.
  EXPECT_EQ(WindowsPlayHeartPolygon(&gc_, 0, kCentre, kFrameOrigin, tagSIZE{200, 100}, 0, 1, &fill, &line, nullptr,
                                    nullptr),
            1);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  const Pts& p = strokes[0];
  EXPECT_EQ(p.front(), (Pt{0, 40}));  // the notch: round(0.3971 * 100) below the middle
  // Without the flip the tip would be at the bottom; mirrored about y = 0 it lands on -50.
  EXPECT_NE(std::find(p.begin(), p.end(), Pt{0, -50}), p.end());  // the tip at the top
  EXPECT_NE(std::find(p.begin(), p.end(), Pt{-90, 12}), p.end());  // the left lobe's lower end
  EXPECT_EQ(Bounds(p).b, 50);  // the lobes' tops at the bottom
  EXPECT_EQ(Bounds(p).t, -50);
}

TEST_F(RoundTest, HeartThreeDPaintsOnlyACoarserShadow) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat shadow = Shadow(1);
  tagPDPptThreeDFormat threeD = ThreeDOf(1);
  WindowsPlayHeartPolygon(&gc_, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, &shadow, &threeD);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(Bounds(fills[0]).r, 107);  // the shadow's copy only (99 + 8)
  const size_t coarse = fills[0].size();
  Clear();
  WindowsPlayHeartPolygon(&gc_, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, &shadow, nullptr);
  EXPECT_LT(coarse, Paths(Kind::kFillPath).front().size());
}

TEST_F(RoundTest, SunDiscAndRays) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  const float a = 0.25f;
  EXPECT_EQ(WindowsPlaySun(&gc_, 1, &a, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, nullptr, nullptr), 1);
  const auto fills = Paths(Kind::kFillPath);
  // One disc and eight rays, each filled as a path of its own.
  ASSERT_EQ(fills.size(), 9u);
  EXPECT_EQ(Bounds(fills[0]), (Box{-50, -50, 50, 50}));  // radii a quarter of the frame
  // Ray 1: the tip on the top edge, the base at 1.1943 * -0.25 * 200 = -59.715.
  EXPECT_EQ(fills[1], (Pts{{0, -100}, {-14, -60}, {14, -60}}));
  // The rays are numbered from the top by way of the left side, so ray 3 points left and ray 7
  // right.
  EXPECT_EQ(fills[3], (Pts{{-100, 0}, {-60, 14}, {-60, -14}}));  // ray 3, the left one
  EXPECT_EQ(fills[7], (Pts{{100, 0}, {60, -14}, {60, 14}}));     // ray 7, the right one
}

TEST_F(RoundTest, SunShadowsAndThreeD) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float a = 0.25f;
  WindowsPlaySun(&gc_, 1, &a, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, nullptr, nullptr);
  const auto plain = Paths(Kind::kFillPath);
  Clear();
  tagPDPptShadowFormat effect = Shadow(255);
  // The effect part is marked as present, yet the sun must still be painted as if no shadow had
  // been given.
  effect.xml.present = 1;
  WindowsPlaySun(&gc_, 1, &a, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, &effect, nullptr);
  EXPECT_EQ(Paths(Kind::kFillPath), plain);  // kind 255: no shadow at all
  Clear();
  tagPDPptShadowFormat preset = Shadow(1);
  WindowsPlaySun(&gc_, 1, &a, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, &preset, nullptr);
  const auto shaded = Paths(Kind::kFillPath);
  // The shadows all come first, so that of one ray does not fall on a neighbour already painted.
  ASSERT_EQ(shaded.size(), 18u);  // nine shadows, then the nine figures
  EXPECT_EQ(Bounds(shaded[0]), (Box{-42, -42, 58, 58}));
  EXPECT_EQ(std::vector<Pts>(shaded.begin() + 9, shaded.end()), plain);
  Clear();
  tagPDPptThreeDFormat threeD = ThreeDOf(1);
  EXPECT_EQ(WindowsPlaySun(&gc_, 1, &a, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, &preset, &threeD), 1);
  // Nothing is painted here, not even the preset shadow that the heart keeps in this case, and the
  // answer is still 1.
  EXPECT_TRUE(rec_.ops().empty());
}

TEST_F(RoundTest, SunAdjustValueMustBeThereAndFinite) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float nan = std::numeric_limits<float>::quiet_NaN(), a = 0.25f;
  // The value itself is valid; a count of 0 must be enough to refuse it.
  EXPECT_EQ(WindowsPlaySun(&gc_, 0, &a, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, nullptr, nullptr), 0);
  EXPECT_EQ(WindowsPlaySun(&gc_, 1, &nan, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, nullptr, nullptr), 0);
  EXPECT_TRUE(rec_.ops().empty());
}

TEST_F(RoundTest, MoonCrescentAndFlip) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  WindowsPlayMoon(&gc_, 50, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, nullptr, nullptr);
  Pts p = Paths(Kind::kStrokePath).at(0);
  EXPECT_EQ(p.front(), (Pt{100, -100}));  // the upper horn
  EXPECT_EQ(Bounds(p), (Box{-100, -100, 100, 100}));
  // p is captured by reference, so the same check applies to the outlines assigned to p further
  // down.
  const auto near = [&p](Pt at) {
    return std::any_of(p.begin(), p.end(), [at](Pt q) {
      return std::abs(q.first - at.first) <= 1 && std::abs(q.second - at.second) <= 2;
    });
  };
  EXPECT_TRUE(near({-50, 0}));  // the inner arc's leftmost point
  Clear();
  WindowsPlayMoon(&gc_, 50, 0, kCentre, kFrameOrigin, kFrame, 1, 0, &fill, &line, nullptr, nullptr);
  p = Paths(Kind::kStrokePath).at(0);
  // The outline still starts at the upper horn, which the horizontal flip has moved from x = 100
  // to -100.
  EXPECT_EQ(p.front(), (Pt{-100, -100}));  // horns to the left
  EXPECT_TRUE(near({50, 0}));
  Clear();
  // Thickness 0: the inner arc runs back along the outer one.
  WindowsPlayMoon(&gc_, 0, 0, kCentre, kFrameOrigin, kFrame, 0, 0, &fill, &line, nullptr, nullptr);
  p = Paths(Kind::kStrokePath).at(0);
  // Two arcs run in opposite directions over the same curve, so their areas cancel. Area2 is twice
  // the area, and the limit is two percent of twice a half disc of radius 100: 0.02 * 31416, about
  // 628.
  EXPECT_LT(std::fabs(Area2(p)), 0.02 * 2 * 3.14159 * 100 * 100 / 2);
}

TEST_F(RoundTest, SunDiscPastSixteenBitsIsPaintedWhereItLies) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  const float a = 0.25f;
  WindowsPlaySun(&gc_, 1, &a, 0, kCentre, tagPOINT{-100000, -100000}, tagSIZE{200000, 200000}, 0, 0, &fill, &line,
                 nullptr, nullptr);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 9u);
  // The radius is 0.25 * 200000 = 50000. A signed 16-bit coordinate ends at 32767, so a disc
  // squeezed into one would land elsewhere.
  EXPECT_EQ(Bounds(fills[0]), (Box{-50000, -50000, 50000, 50000}));
}

TEST_F(RoundTest, NoSymbolMiddleThirdOfALargeRing) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  // trunc(30000 * 0.33334) = 10000: the middle third from 10000 to 20000.
  WindowsPlayNoSymbol(&gc_, Rect{0, 0, 30000, 30000}, Rect{2000, 2000, 28000, 28000}, 135, 0, kCentre, {},
                      tagSIZE{30000, 30000}, 0, 0, &fill, &line, nullptr, nullptr, 0.5f);
  const auto strokes = Paths(Kind::kStrokePath);
  // The fraction 0.5 is above a third, so the thick form applies and the strokes are the outer
  // ellipse and the middle third.
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(Bounds(strokes[1]), (Box{10000, 10000, 20000, 20000}));
}

}  // namespace
}  // namespace pdpptwin

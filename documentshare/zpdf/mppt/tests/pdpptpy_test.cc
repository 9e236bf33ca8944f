/*
 * Plays polygons, polylines, measure lines, rectangles and pictures into a recording context and
 * judges the result from the operations it captured. Small builders make fill, line and shadow
 * records, and the fixture's two readers turn the operation list into colour names in paint order
 * or into the device points of each stroke. In the polygon tests colour tells the layers apart:
 * red is the fill, black the line, green the preset shadow and blue the fill of the effect shadow.
 * Operations pile up in the recorder, so a test clears it before a draw that it wants to judge
 * alone.
 */
#include "documentshare/zpdf/mppt/pdpptpy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using Pts = std::vector<std::pair<int, int>>;

// The square, its origin, size and centre describe one shape and must change together: 100 to 200
// on both axes, with the centre at 100 + 100 / 2 = 150.
tagPOINT gSquare[4] = {{100, 100}, {100, 200}, {200, 200}, {200, 100}};
constexpr tagPOINT kOrigin{100, 100};
constexpr tagSIZE kSize{100, 100};
constexpr tagPOINT kCentre{150, 150};

// Colours hold red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. The memset clears
// the members that are not set here, and kind 1 selects the plain colour.
tagPDPptFillFormat Solid(uint32_t color) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color.color = color;
  return f;
}
// kPptNone in the pattern and in both arrow styles turns those parts off, which leaves a plain
// stroke; a test turns one on by setting its field.
tagPDPptLineFormat Line(uint32_t color = 0x000000) {
  tagPDPptLineFormat l{};
  l.dashStyle = 1;
  l.lineStyle = 1;
  l.color = color;
  l.pattern = kPptNone;
  l.width = 2;
  l.startArrowStyle = l.endArrowStyle = kPptNone;
  return l;
}
// Carries two shadows in one record: type with the offsets of 4 is the preset, and xml is the
// effect. They differ in colour and in distance, so the painted result shows which of them was
// used.
tagPDPptShadowFormat Shadow(int type, bool effect = false, unsigned char effectKind = 0) {
  tagPDPptShadowFormat s;
  std::memset(&s, 0, sizeof s);
  s.type = type;
  s.offsetX = s.offsetY = 4;
  s.color = 0x00FF00;  // preset shadow: green
  s.xml.present = effect ? 1 : 0;
  s.xml.kind = effectKind;
  s.xml.alignment = 4;
  s.xml.xScale = s.xml.yScale = 1;
  // The direction stays 0 from the memset, which sends the effect shadow straight to the right: a
  // corner at (100, 100) lands on (106, 100).
  s.xml.distance = 6;
  s.xml.color = 0xFF0000;  // effect shadow: blue
  return s;
}

// What a fill or stroke painted: "fill red", "fill green", "fill blue",
// "stroke black", or the colour as digits.
std::string Name(const RecordingContext::Op& op) {
  const auto& c = op.color;
  // Components run from 0 to 1, and the margins of 0.1 allow for conversion from bytes. A mixture
  // such as half red matches none of the four tests and is called "other".
  std::string colour = c.r > 0.9 && c.g < 0.1 && c.b < 0.1   ? "red"
                       : c.g > 0.9 && c.r < 0.1 && c.b < 0.1 ? "green"
                       : c.b > 0.9 && c.r < 0.1 && c.g < 0.1 ? "blue"
                       : c.r < 0.1 && c.g < 0.1 && c.b < 0.1 ? "black"
                                                             : "other";
  // Whatever is not a fill is called a stroke here, so the caller has to pass in nothing but fills
  // and strokes, as Painted does.
  return std::string(op.kind == Kind::kFillPath ? "fill " : "stroke ") + colour;
}

class FrameTest : public ::testing::Test {
 protected:
  // Pixel mapping makes one logical unit one device pixel, so the coordinates written in the tests
  // can be compared directly with the recorded points.
  FrameTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // Line state, fill state and the current GC outlive the fixture. Left alone they could change
  // what the next test paints, and a current GC pointing at gc_ would dangle once the fixture is
  // destroyed.
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // The fills and strokes in the order they were painted.
  std::vector<std::string> Painted() const {
    std::vector<std::string> out;
    for (const auto& op : rec_.ops())
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) out.push_back(Name(op));
    return out;
  }
  // The device points each stroke consumed.
  std::vector<Pts> Strokes() const {
    // Gathers points from each begin-path on and hands them over when a stroke uses them. Only
    // move-to and line-to points are read.
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        // The recorded point has to go through the transform stored with its own operation to
        // become a device point. Rounding to nearest keeps 105.9999 at 106, where a plain cast to
        // int would give 105.
        const auto p = op.transform.Apply(op.points[0]);
        current.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      if (op.kind == Kind::kStrokePath) out.push_back(current);
      // A fill uses up the path as well, so its points must not run into the list of the stroke
      // that follows.
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) current.clear();
    }
    return out;
  }
  // The fill and line are taken by value, so whatever the call does to them stays in the copies
  // and a test can pass its records again. The shadow is a pointer because null stands for no
  // shadow.
  int Polygon(tagPDPptFillFormat fill, tagPDPptLineFormat line, tagPDPptShadowFormat* shadow,
              tagPDPptThreeDFormat* threeD = nullptr, float rotation = 0) {
    return WindowsPlayPolygon(&gc_, 4, gSquare, rotation, kCentre, kOrigin, kSize, 0, 0, &fill, &line, shadow,
                              threeD);
  }

  // Members are built in declared order and destroyed in reverse, so the recorder must stay above
  // gc_, which is given its address.
  RecordingContext rec_;
  GraphicContext gc_;
};

using V = std::vector<std::string>;

// Fixes the layers from bottom to top: outer or preset shadow, fill, inner shadow, line. Each row
// changes one input and lists the complete paint sequence, so an extra layer fails as surely as a
// missing one.
TEST_F(FrameTest, PaintingOrderTable) {
  tagPDPptFillFormat background = Solid(0x0000FF);
  background.kind = 5;
  tagPDPptLineFormat none = Line();
  none.dashStyle = kPptNone;
  // Type 255 leaves the choice to the effect record. Without an effect present it adds nothing;
  // effect 48 goes under the fill, 49 goes between fill and line, and 50 adds nothing. Type 1 is a
  // preset and needs no effect.
  tagPDPptShadowFormat off = Shadow(255), outer = Shadow(255, true, 48), inner = Shadow(255, true, 49),
                       other = Shadow(255, true, 50), preset = Shadow(1), noShadow = Shadow(kPptNone);
  struct Case {
    const char* name;
    tagPDPptFillFormat fill;
    tagPDPptLineFormat line;
    tagPDPptShadowFormat* shadow;
    V painted;
  } cases[] = {
      {"plain", Solid(0x0000FF), Line(), nullptr, {"fill red", "stroke black"}},
      {"background fill strokes only", background, Line(), nullptr, {"stroke black"}},
      {"no line", Solid(0x0000FF), none, nullptr, {"fill red"}},
      {"kind -2", Solid(0x0000FF), Line(), &noShadow, {"fill red", "stroke black"}},
      {"kind 255 without effect", Solid(0x0000FF), Line(), &off, {"fill red", "stroke black"}},
      // The outer effect shadow strokes its outline in the line colour too.
      {"effect 48 under the fill", Solid(0x0000FF), Line(), &outer,
       {"fill blue", "stroke black", "fill red", "stroke black"}},
      {"effect 49 between fill and line", Solid(0x0000FF), Line(), &inner, {"fill red", "fill blue", "stroke black"}},
      {"effect 50 none", Solid(0x0000FF), Line(), &other, {"fill red", "stroke black"}},
      {"preset under the fill", Solid(0x0000FF), Line(), &preset, {"fill green", "fill red", "stroke black"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec_.Clear();
    EXPECT_EQ(Polygon(c.fill, c.line, c.shadow), 1);
    EXPECT_EQ(Painted(), c.painted);
  }
}

// A line counts as present when either its dash style or its pattern is set. With the fill off,
// whatever is painted comes from the line: pattern 5 alone still paints, and with both at kPptNone
// nothing is left.
TEST_F(FrameTest, PatternedLineWithoutDashStyleIsStillStroked) {
  tagPDPptFillFormat fill = Solid(0);
  fill.kind = kPptNone;
  tagPDPptLineFormat line = Line();
  line.dashStyle = kPptNone;
  line.pattern = 5;
  Polygon(fill, line, nullptr);
  EXPECT_FALSE(Painted().empty());
  rec_.Clear();
  line.pattern = kPptNone;
  Polygon(fill, line, nullptr);
  EXPECT_TRUE(Painted().empty());
}

// A 3-D kind drops both the red fill and the black line, and the preset shadow remains as a single
// green fill. The call still answers 1.
TEST_F(FrameTest, ThreeDWithAPresetShadowPaintsTheShadowOnly) {
  tagPDPptThreeDFormat threeD{};
  threeD.kind = 1;
  tagPDPptShadowFormat preset = Shadow(1);
  EXPECT_EQ(Polygon(Solid(0x0000FF), Line(), &preset, &threeD), 1);
  EXPECT_EQ(Painted(), (V{"fill green"}));
}

TEST_F(FrameTest, ExtendedPolygonPaintsAnEffectRecordAsPreset) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormatEx line{};
  line.line = Line();
  // Both shadows are filled in here, preset type 1 and effect 48. The extended call paints the
  // green preset and no blue.
  tagPDPptShadowFormat s = Shadow(1, true, 48);
  EXPECT_EQ(WindowsPlayPolygonEx(&gc_, 4, gSquare, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, &s, nullptr), 1);
  // The extended rules keep the shadow's line over its solid fill.
  EXPECT_EQ(Painted(), (V{"fill green", "stroke green", "fill red", "stroke black"}));
  // The log of the first call is the reference, since both extended forms must record identical
  // operations. Line and fill state are reset along with the recorder so that the second run
  // starts from the same point as the first.
  const std::string first = rec_.Log();
  rec_.Clear();
  ResetLineStateForTesting();
  ResetFillStateForTesting();
  WindowsPlayPolygon2Ex(&gc_, 4, gSquare, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, &s, nullptr);
  EXPECT_EQ(rec_.Log(), first);
  // No inner shadow in the extended form.
  rec_.Clear();
  tagPDPptShadowFormat inner = Shadow(255, true, 49);
  WindowsPlayPolygonEx(&gc_, 4, gSquare, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, &inner, nullptr);
  EXPECT_EQ(Painted(), (V{"fill red", "stroke black"}));
}

TEST_F(FrameTest, PolylinesAndTheirShadows) {
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat outer = Shadow(255, true, 48), preset = Shadow(1);
  EXPECT_EQ(WindowsPlayPolyline(&gc_, 4, gSquare, 0, kCentre, kOrigin, kSize, 0, 0, &line, &outer, nullptr), 1);
  // The effect shadow of an open line takes the line's colour, so both strokes are black and only
  // their position tells them apart.
  EXPECT_EQ(Painted(), (V{"stroke black", "stroke black"}));
  // Four points give three sides. Closing the figure would add a fourth one from the last point
  // back to the first.
  EXPECT_TRUE(rec_.OpsOfKind(Kind::kClosePath).empty());
  EXPECT_EQ(Strokes()[0].front(), (std::pair<int, int>{106, 100}));  // the shadow, 6 to the right
  rec_.Clear();
  WindowsPlayPolyline(&gc_, 4, gSquare, 0, kCentre, kOrigin, kSize, 0, 0, &line, &preset, nullptr);
  EXPECT_EQ(Painted(), (V{"stroke green", "stroke black"}));  // an unfilled copy in the shadow colour
  rec_.Clear();
  // The extended polyline paints no shadow, neither for the preset record nor for the effect
  // record; one black stroke is left each time.
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  EXPECT_EQ(WindowsPlayPolylineEx(&gc_, 4, gSquare, 0, kCentre, kOrigin, kSize, 0, 0, &ex, &preset, nullptr), 1);
  EXPECT_EQ(Painted(), (V{"stroke black"}));
  rec_.Clear();
  WindowsPlayPolylineEx(&gc_, 4, gSquare, 0, kCentre, kOrigin, kSize, 0, 0, &ex, &outer, nullptr);
  EXPECT_EQ(Painted(), (V{"stroke black"}));
}

TEST_F(FrameTest, MeasureLineStrokesPairsWithArrowheadsOnTheLastOnly) {
  // Points are used in pairs, 0 with 1 and 2 with 3. The rows at y 10, 50 and 90 let the checks
  // tell the segments, and a stray fifth point, apart by y alone.
  tagPOINT five[5] = {{10, 10}, {90, 10}, {10, 50}, {90, 50}, {10, 90}};
  tagPDPptLineFormat line = Line();
  line.startArrowStyle = 2;
  line.endArrowStyle = 2;
  line.startLengthClass = line.startWidthClass = line.endLengthClass = line.endWidthClass = 2;
  // The first segment is drawn without the arrowheads that the record asks for. The copy checks
  // that the caller's record still holds the same bytes afterwards.
  const tagPDPptLineFormat before = line;
  EXPECT_EQ(WindowsPlayMeasure(&gc_, 5, five, 0, kCentre, kOrigin, kSize, 0, 0, &line, nullptr, nullptr), 1);
  EXPECT_EQ(std::memcmp(&line, &before, sizeof line), 0);
  // The first segment whole, then the second with both arrowheads (each
  // filled and outlined) and its line shortened under them; the fifth
  // point is left alone.
  const auto strokes = Strokes();
  // The four strokes are the first segment, the outlines of the two arrowheads and the shortened
  // second line. The two arrowhead fills bring the painted list to six entries.
  ASSERT_EQ(strokes.size(), 4u);
  EXPECT_EQ(strokes[0], (Pts{{10, 10}, {90, 10}}));
  for (size_t i = 1; i < 4; ++i)
    for (const auto& [x, y] : strokes[i]) EXPECT_TRUE(y >= 46 && y <= 54) << x << "," << y;
  EXPECT_EQ(Painted(), (V{"stroke black", "fill black", "stroke black", "fill black", "stroke black",
                          "stroke black"}));

  // One point: nothing, and the arrowheads stay.
  rec_.Clear();
  EXPECT_EQ(WindowsPlayMeasure(&gc_, 1, five, 0, kCentre, kOrigin, kSize, 0, 0, &line, nullptr, nullptr), 1);
  EXPECT_TRUE(Painted().empty());
  EXPECT_EQ(line.endArrowStyle, 2);
  // A 3-D effect or no line: nothing.
  tagPDPptThreeDFormat threeD{};
  threeD.kind = 1;
  EXPECT_EQ(WindowsPlayMeasure(&gc_, 5, five, 0, kCentre, kOrigin, kSize, 0, 0, &line, nullptr, &threeD), 1);
  EXPECT_TRUE(Painted().empty());
  tagPDPptLineFormatEx ex{};
  ex.line = before;
  // No clear is needed before this call, because the two calls before it recorded no fill or
  // stroke.
  EXPECT_EQ(WindowsPlayMeasureEx(&gc_, 5, five, 0, kCentre, kOrigin, kSize, 0, 0, &ex, nullptr, nullptr), 1);
  ASSERT_FALSE(Strokes().empty());
  EXPECT_EQ(Strokes().front().front().first, 10);  // the first segment, whole
  EXPECT_EQ(Strokes().front().back().first, 90);
  // A null line is refused with 0, yet the same null line answers 1 when a 3-D kind is set, so the
  // 3-D case is decided before the line is needed.
  EXPECT_EQ(WindowsPlayMeasureEx(&gc_, 5, five, 0, kCentre, kOrigin, kSize, 0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(WindowsPlayMeasureEx(&gc_, 5, five, 0, kCentre, kOrigin, kSize, 0, 0, nullptr, nullptr, &threeD), 1);
}

TEST_F(FrameTest, FlippedRectangleKeepsItsPoints) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  // The rectangle is centred on kCentre, (50 + 250) / 2 = 150 across and (100 + 200) / 2 = 150
  // down. Mirroring would cover the same box, so only the order of the corners can reveal a flip.
  const Rect r{100, 50, 200, 250};  // top, left, bottom, right
  WindowsPlayRectangle(&gc_, r, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr, nullptr);
  const auto plain = Strokes();
  ASSERT_EQ(plain.size(), 1u);
  // The corners run top left, bottom left, bottom right, top right. Only the first four points are
  // compared, which allows for a closing point after them.
  EXPECT_EQ(Pts(plain[0].begin(), plain[0].begin() + 4), (Pts{{50, 100}, {50, 200}, {250, 200}, {250, 100}}));
  rec_.Clear();
  WindowsPlayRectangle(&gc_, r, 0, kCentre, kOrigin, kSize, 1, 0, &fill, &line, nullptr, nullptr);
  EXPECT_EQ(Strokes(), plain);
  rec_.Clear();
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  EXPECT_EQ(WindowsPlayRectangleEx(&gc_, r, 0, kCentre, kOrigin, kSize, 1, 1, &fill, &ex, nullptr, nullptr), 1);
  EXPECT_EQ(Painted(), (V{"fill red", "stroke black"}));
}

// The rotation is in radians about the centre: a quarter turn of the
// 100 x 20 bar about its middle stands it upright.
TEST_F(FrameTest, RotationIsReadInRadians) {
  tagPOINT bar[4] = {{100, 140}, {200, 140}, {200, 160}, {100, 160}};
  tagPDPptFillFormat fill = Solid(0);
  fill.kind = kPptNone;
  tagPDPptLineFormat line = Line();
  // For example (100, 140) lies 50 left of and 10 above the centre; after a quarter turn it lies
  // 10 to the side and 50 up or down. Read as degrees, 1.57 would hardly tilt the bar and x would
  // stay near 100 and 200.
  WindowsPlayPolygon(&gc_, 4, bar, static_cast<float>(M_PI / 2), kCentre, kOrigin, kSize, 0, 0, &fill, &line,
                     nullptr, nullptr);
  const auto strokes = Strokes();
  ASSERT_EQ(strokes.size(), 1u);
  for (const auto& [x, y] : strokes[0]) {
    EXPECT_TRUE(x == 140 || x == 160) << x;
    EXPECT_TRUE(y == 100 || y == 200) << y;
  }
}

// The answer 1 is the same as that of a call that draws, so the result does not tell a caller that
// nothing was painted. The recorder is not cleared in between, so the last check covers all the
// calls together.
TEST_F(FrameTest, StubsAnswerOneAndDrawNothing) {
  tagPDPptShapePicture picture{};
  tagPDPptShapeMedia media{};
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  tagPDPptShadowFormat s = Shadow(1);
  tagPOINT centre = kCentre;
  EXPECT_EQ(WindowsPlayPicture(&gc_, &picture, kOrigin, kSize, &fill, &line, &s, 0.5f, 0, &centre, 1, 1, 1), 1);
  EXPECT_EQ(WindowsPlayPictureEx(&gc_, &picture, kOrigin, kSize, &fill, &ex, &s, 0.5f, 0, &centre), 1);
  EXPECT_EQ(WindowsPlayMedia(&gc_, &media, kOrigin, kSize, &fill, &line, &s), 1);
  EXPECT_EQ(WindowsPlayMediaEx(&gc_, &media, kOrigin, kSize, &fill, &ex, &s), 1);
  EXPECT_EQ(WindowsPlayPNG(&gc_, &picture, kOrigin, kSize, 1, 2, &centre, 1, 1, 1), 1);
  EXPECT_TRUE(rec_.ops().empty());
}

// A count of 0 and a null point array both mean an empty outline. The raw operation list is
// checked, so not even path building may be recorded, and the preset shadow has to be skipped too.
TEST_F(FrameTest, EmptyOutlinePaintsNothing) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat s = Shadow(1);
  EXPECT_EQ(WindowsPlayPolygon(&gc_, 0, gSquare, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, &s, nullptr), 1);
  EXPECT_EQ(WindowsPlayPolygon(&gc_, 4, nullptr, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, &s, nullptr), 1);
  EXPECT_TRUE(rec_.ops().empty());
}

}  // namespace
}  // namespace pdpptwin

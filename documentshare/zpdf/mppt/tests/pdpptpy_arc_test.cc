/*
 * Draws round rectangles, ellipses, arcs, chords and pies through the WindowsPlay functions into a
 * recording context, then checks which paints came out, in what order and where they lie. The free
 * helpers build fill, line and shadow formats whose colours differ, so a paint's colour tells
 * which format it came from. CurveTest turns the recorded operations either into names such as
 * "fill red" (Painted) or into lists of device points (Paths). The recording, and the line and
 * fill state behind the drawing calls, outlive a single call, so a test that draws again calls
 * Reset in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using Pts = std::vector<std::pair<int, int>>;

constexpr tagPOINT kOrigin{100, 100};
constexpr tagSIZE kSize{100, 100};
constexpr tagPOINT kCentre{150, 150};
const Rect kBox{100, 100, 200, 200};  // top, left, bottom, right

// The low byte of the colour is red: 0x0000FF is expected back as "fill red".
tagPDPptFillFormat Solid(uint32_t color) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color.color = color;
  return f;
}
// The colour stays zero from the initializer, so strokes come back as "stroke black".
tagPDPptLineFormat Line() {
  tagPDPptLineFormat l{};
  l.dashStyle = 1;
  l.lineStyle = 1;
  l.pattern = kPptNone;
  l.width = 2;
  l.startArrowStyle = l.endArrowStyle = kPptNone;
  return l;
}
// One record carries two shadows: the preset in green (0x00FF00) and the effect under xml in blue
// (0xFF0000). The colour that gets painted therefore shows which of the two a shape function read.
tagPDPptShadowFormat Shadow(int type, bool effect = false, unsigned char kind = 0) {
  tagPDPptShadowFormat s;
  std::memset(&s, 0, sizeof s);
  s.type = type;
  s.offsetX = s.offsetY = 5;
  s.color = 0x00FF00;
  s.xml.present = effect ? 1 : 0;
  s.xml.kind = kind;
  s.xml.alignment = 4;
  s.xml.xScale = s.xml.yScale = 1;
  s.xml.distance = 5;
  s.xml.color = 0xFF0000;
  return s;
}

// Only exact fills are told apart; any other kind is called a stroke, so the caller must filter
// the kinds first, as Painted does. A mixed colour, such as a shaded red, becomes "other".
std::string Name(const RecordingContext::Op& op) {
  const auto& c = op.color;
  const std::string colour = c.r > 0.9 && c.g < 0.1 && c.b < 0.1   ? "red"
                             : c.g > 0.9 && c.r < 0.1 && c.b < 0.1 ? "green"
                             : c.b > 0.9 && c.r < 0.1 && c.g < 0.1 ? "blue"
                             : c.r < 0.1 && c.g < 0.1 && c.b < 0.1 ? "black"
                                                                   : "other";
  return std::string(op.kind == Kind::kFillPath ? "fill " : "stroke ") + colour;
}

class CurveTest : public ::testing::Test {
 protected:
  CurveTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // The line and fill state and the current context are not members of the fixture, so they would
  // leak into the next test. The current context is cleared here because gc_ is destroyed right
  // after.
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  std::vector<std::string> Painted() const {
    std::vector<std::string> out;
    for (const auto& op : rec_.ops())
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) out.push_back(Name(op));
    return out;
  }
  // The device points each op of the kind consumed.
  std::vector<Pts> Paths(Kind kind) const {
    // Points gather from move-to and line-to operations until a fill or a stroke takes them.
    // Subpaths of one paint are joined into a single list, and paints of the other kind still use
    // up their points without being returned.
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        // The transform stored with the operation is applied first, so flips and rotations made
        // through it show in the result; rounding then allows exact integer comparison.
        const auto p = op.transform.Apply(op.points[0]);
        current.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) {
        if (op.kind == kind) out.push_back(current);
        current.clear();
      }
    }
    return out;
  }
  void Reset() {
    rec_.Clear();
    ResetLineStateForTesting();
    ResetFillStateForTesting();
  }

  // Declared before gc_, which holds its address: it is built first and destroyed last.
  RecordingContext rec_;
  GraphicContext gc_;
};

using V = std::vector<std::string>;

TEST_F(CurveTest, RoundRectangleCornerWiderThanTheBoxUsesItsWidth) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  WindowsPlayRoundRectangle(&gc_, kBox, 100, 40, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr, nullptr);
  // A corner width of 100 equals the box's width, so this outline is the limit that the width of
  // 5000 must fall back to.
  const auto exact = Paths(Kind::kFillPath);
  Reset();
  WindowsPlayRoundRectangle(&gc_, kBox, 5000, 40, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr, nullptr);
  EXPECT_EQ(Paths(Kind::kFillPath), exact);
  EXPECT_EQ(Painted(), (V{"fill red", "stroke black"}));
}

// The flips swap the box's edges before painting; the flattening orders
// them again, so the mirrored ellipse lies exactly where the plain one does.
TEST_F(CurveTest, EllipseWithFlipsStaysInItsBox) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  // Twice as wide as high, so an exchange of the horizontal and vertical edges would show; a
  // square box would hide it.
  const Rect wide{100, 100, 200, 300};
  WindowsPlayEllipse(&gc_, wide, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr, nullptr);
  const auto plain = Paths(Kind::kFillPath);
  ASSERT_EQ(plain.size(), 1u);
  for (const auto& [x, y] : plain[0]) EXPECT_TRUE(x >= 100 && x <= 300 && y >= 100 && y <= 200) << x << "," << y;
  // Bit 0 is the horizontal flip and bit 1 the vertical one, so 1, 2 and 3 cover either flip alone
  // and both together. The vertical flag arrives as 2, so it has to be taken as nonzero rather
  // than as 1.
  for (int flips = 1; flips < 4; ++flips) {
    Reset();
    WindowsPlayEllipse(&gc_, wide, 0, kCentre, kOrigin, kSize, flips & 1, flips & 2, &fill, &line, nullptr, nullptr);
    EXPECT_EQ(Paths(Kind::kFillPath), plain) << flips;
  }
}

// Contrast with the round rectangle below, where a 3-D record of the same kind leaves neither fill
// nor stroke.
TEST_F(CurveTest, ArcWithThreeDStillFillsAndStrokes) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  tagPDPptThreeDFormat threeD{};
  threeD.kind = 1;
  EXPECT_EQ(WindowsPlayArc(&gc_, kBox, 0, 90, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr, &threeD, 1), 1);
  EXPECT_EQ(Painted(), (V{"fill red", "stroke black"}));
}

TEST_F(CurveTest, ArcExAndPieFillTheSameWedge) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  // Without a dash style or a pattern there is no stroke, and the comparison rests on the fill
  // alone.
  line.dashStyle = kPptNone;
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  WindowsPlayArcEx(&gc_, kBox, 30, 150, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &ex, nullptr, nullptr);
  const auto arc = Paths(Kind::kFillPath);
  Reset();
  WindowsPlayPie(&gc_, kBox, 30, 150, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, nullptr, nullptr);
  EXPECT_EQ(Paths(Kind::kFillPath), arc);
  ASSERT_EQ(arc.size(), 1u);
  // The centre is on the outline, so the arc is filled as a wedge. A segment closed by the
  // straight line between 30 and 150 degrees would not pass through it.
  EXPECT_NE(std::find(arc[0].begin(), arc[0].end(), std::pair<int, int>{150, 150}), arc[0].end());
}

TEST_F(CurveTest, EllipseExPaintsAnInnerEffectRecordAsPresetBeforeTheFill) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormatEx ex{};
  ex.line = Line();
  // Type 1 asks for a preset, while the effect is present with kind 49, so both shadows are
  // available and the two ellipse functions can be seen to choose differently.
  tagPDPptShadowFormat inner = Shadow(1, true, 49);
  WindowsPlayEllipseEx(&gc_, kBox, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &ex, &inner, nullptr);
  const V painted = Painted();
  ASSERT_GE(painted.size(), 3u);
  EXPECT_EQ(painted.front(), "fill green");
  EXPECT_EQ(std::count(painted.begin(), painted.end(), "fill blue"), 0);
  // The plain ellipse paints the inner effect shadow over its fill.
  Reset();
  tagPDPptLineFormat line = Line();
  WindowsPlayEllipse(&gc_, kBox, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, &inner, nullptr);
  EXPECT_EQ(Painted(), (V{"fill red", "fill blue", "stroke black"}));
}

TEST_F(CurveTest, RoundRectangleWithThreeDAndAPresetShadowPaintsTheShadowOnly) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat preset = Shadow(1);
  tagPDPptThreeDFormat threeD{};
  threeD.kind = 1;
  EXPECT_EQ(WindowsPlayRoundRectangle(&gc_, kBox, 20, 20, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line, &preset,
                                      &threeD),
            1);
  // The answer is still 1 although the shape's own fill and stroke are left out.
  EXPECT_EQ(Painted(), (V{"fill green"}));
}

TEST_F(CurveTest, ChordsAndPiesFollowTheFormats) {
  tagPDPptFillFormat none = Solid(0);
  none.kind = 5;
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat effect = Shadow(255, true, 48);  // no preset: nothing
  WindowsPlayChord(&gc_, kBox, 0, 180, 0, kCentre, kOrigin, kSize, 0, 0, &none, &line, &effect, nullptr);
  EXPECT_EQ(Painted(), (V{"stroke black"}));
  Reset();
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  tagPDPptShadowFormat preset = Shadow(1, true, 48);  // the Ex forms read the kind alone
  WindowsPlayChordEx(&gc_, kBox, 0, 180, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &ex, &preset, nullptr);
  EXPECT_EQ(Painted().front(), "fill green");
  Reset();
  WindowsPlayPieEx(&gc_, kBox, 0, 180, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &ex, nullptr, nullptr);
  EXPECT_EQ(Painted(), (V{"fill red", "stroke black"}));
}

// Boxes computed by other members keep 32 bits: an ellipse past 32,767 is
// painted where it lies instead of wrapping to the other side.
TEST_F(CurveTest, EllipseOfAWideBoxDoesNotWrap) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  // The box runs from x = 32700 to 32900. In 16 bits the right edge would become 32900 - 65536 =
  // -32636, which the lower bound checked below would catch.
  WindowsPlayEllipse32(&gc_, PDRect32{100, 32700, 200, 32900}, 0, kCentre, kOrigin, kSize, 0, 0, &fill, &line,
                       nullptr, nullptr);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  for (const auto& [x, y] : fills[0]) EXPECT_GE(x, 32700) << x;
  // The flattening starts at the rightmost point, so the first x is the right edge itself.
  EXPECT_EQ(fills[0].front().first, 32900);
  EXPECT_EQ(Painted(), (V{"fill red", "stroke black"}));
}

}  // namespace
}  // namespace pdpptwin

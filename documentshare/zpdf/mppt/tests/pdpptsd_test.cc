/*
 * Checks shadow painting at three depths: the points computed for a shadow, the operations a
 * recording context receives when shapes are painted, and the pixels left in a bitmap. Small
 * builders make shadow, fill and line records that the tests adjust before each call. A preset
 * shadow is described by its kind and offsets, an effect shadow by the record's xml part. Colours
 * hold red in the low byte, so 0x0000FF is red. Fill, line and current-context state outlives a
 * test, so both fixtures reset it afterwards.
 */
#include "documentshare/zpdf/mppt/pdpptsd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/image/gem_curve.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::BitmapContext;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using Pts = std::vector<std::pair<int, int>>;

// Copies n points out and then frees p, so the caller's pointer is dead afterwards. p must hold at
// least n points, which is why the table test rules out null before calling this.
Pts Take(tagPOINT* p, size_t n) {
  Pts out;
  for (size_t i = 0; i < n; ++i) out.push_back({p[i].x, p[i].y});
  PDFreeMem(p);
  return out;
}

// The square (100, 100)-(200, 200), box and outline alike.
const tagPOINT kSquare[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
// The top left corner of the square's box. The drawing tests also pass it as the rotation centre,
// which moves nothing at angle 0.
constexpr tagPOINT kOrigin{100, 100};
constexpr tagSIZE kSize{100, 100};

// The memset leaves xml.present at 0, so the record is painted by its kind and not as an effect.
tagPDPptShadowFormat Preset(int kind, float ox, float oy, uint32_t color = 0x808080) {
  tagPDPptShadowFormat s;
  std::memset(&s, 0, sizeof s);
  s.type = kind;
  s.offsetX = ox;
  s.offsetY = oy;
  s.color = color;
  return s;
}

// Type 255 has no entry in the table of kinds, so the shadow can come from the xml part alone. The
// kind is a character: '0' casts an outer shadow, '1' and '2' cast inner ones. Scale 1 keeps the
// size and direction 0 moves along x only, so distance 10 takes (100, 100) to (110, 100).
tagPDPptShadowFormat Effect(char kind, int distance, uint32_t color = 0x00FF00, float transparency = 0) {
  tagPDPptShadowFormat s = Preset(255, 0, 0);
  s.xml.present = 1;
  s.xml.kind = static_cast<uint8_t>(kind);
  s.xml.alignment = 4;
  s.xml.xScale = s.xml.yScale = 1;
  s.xml.distance = distance;
  s.xml.direction = 0;  // to the right
  s.xml.color = color;
  s.xml.transparency = transparency;
  return s;
}

tagPDPptFillFormat Solid(uint32_t color, float transparency = 0) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color.color = color;
  f.color.transparency = transparency;
  return f;
}
tagPDPptFillFormat NoFill() {
  tagPDPptFillFormat f = Solid(0);
  f.kind = kPptNone;
  return f;
}

// A visible plain stroke: pattern and both arrows are set to kPptNone, so a test that wants one of
// them has to switch it on.
tagPDPptLineFormat Line(uint32_t color = 0, float width = 1) {
  tagPDPptLineFormat l{};
  l.dashStyle = 1;
  l.lineStyle = 1;
  l.color = color;
  l.pattern = kPptNone;
  l.width = width;
  l.startArrowStyle = l.endArrowStyle = kPptNone;
  return l;
}
tagPDPptLineFormat NoLine() {
  tagPDPptLineFormat l = Line();
  // The dash style alone marks the line as absent; colour and width keep their values.
  l.dashStyle = kPptNone;
  return l;
}

// ---- ShadowPoints: the table of the twenty kinds on one square ------------

struct KindCase {
  int kind;
  // An empty copy2 means the kind casts a single shadow. With two, copy1 is the one painted first.
  Pts copy1, copy2;
};

TEST(ShadowPoints, EveryKindOnTheSquare) {
  // offsets 2.5 and -2.5 round to 3 and -3; B = 200, L = 100, R = 200.
  const Pts plain{{103, 97}, {203, 97}, {203, 197}, {103, 197}};
  // The rounded offsets with their signs turned: 100 - 3 = 97 and 100 + 3 = 103.
  const Pts back{{97, 103}, {197, 103}, {197, 203}, {97, 203}};
  // Kinds 3, 4, 7 and 8 ignore the offsets and hold the base line y = 200 still; the top edge ends
  // 50 above or below it and slides 87 sideways, so x 100 becomes 13 or 187. Kind 9 shrinks the
  // side to 75 from the top left corner, kind 10 stretches it to 125 from the bottom right. Kind
  // 20 mirrors in the base line and then adds the offset: 300 - 3 = 297. Kind 13 doubles the
  // offset after rounding, 2 * 3 = 6, where doubling 2.5 first would give 5.
  const KindCase cases[] = {
      {1, plain, {}}, {2, plain, {}}, {5, plain, {}}, {6, plain, {}}, {14, plain, {}},
      {3, {{13, 150}, {113, 150}, {200, 200}, {100, 200}}, {}},
      {4, {{187, 150}, {287, 150}, {200, 200}, {100, 200}}, {}},
      {7, {{13, 250}, {113, 250}, {200, 200}, {100, 200}}, {}},
      {8, {{187, 250}, {287, 250}, {200, 200}, {100, 200}}, {}},
      {9, {{103, 97}, {178, 97}, {178, 172}, {103, 172}}, {}},
      {10, {{78, 72}, {203, 72}, {203, 197}, {78, 197}}, {}},
      // 118 x 100 / 225 = 52.44: y' 148, lift 52.
      {11, {{27, 148}, {83, 148}, {200, 200}, {100, 200}}, {}},
      {12, {{217, 148}, {273, 148}, {200, 200}, {100, 200}}, {}},
      {15, {{27, 252}, {83, 252}, {200, 200}, {100, 200}}, {}},
      {16, {{217, 252}, {273, 252}, {200, 200}, {100, 200}}, {}},
      // 118 x 100 / 333 = 35.44: y' 165, lift 35, C = 150.
      {19, {{115, 165}, {185, 165}, {200, 200}, {100, 200}}, {}},
      {20, {{103, 297}, {203, 297}, {203, 197}, {103, 197}}, {}},
      {13, {{106, 94}, {206, 94}, {206, 194}, {106, 194}}, plain},
      {17, plain, back},
      {18, back, plain},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    tagPDPptShadowFormat s = Preset(c.kind, 2.5f, -2.5f);
    unsigned char copies = 0;
    // At angle 0 no rotation centre is needed, so null is accepted here.
    tagPOINT* got = ShadowPoints(kSquare, 4, kOrigin, kSize, &s, 0.0f, nullptr, &copies);
    ASSERT_NE(got, nullptr);
    const bool two = !c.copy2.empty();
    EXPECT_EQ(copies, two ? 2 : 1);
    // Both copies come back in one block, the second starting at point 4, so a single free
    // releases them.
    Pts all = Take(got, two ? 8 : 4);
    EXPECT_EQ(Pts(all.begin(), all.begin() + 4), c.copy1);
    if (two) {
      EXPECT_EQ(Pts(all.begin() + 4, all.end()), c.copy2);
    }
  }
}

TEST(ShadowPoints, KindsOutsideTheTableGiveNothing) {
  for (int kind : {0, -2, 255, 21}) {
    tagPDPptShadowFormat s = Preset(kind, 4, 4);
    // Starts at 7 to show that the count is written, as 1, even when no points are returned.
    unsigned char copies = 7;
    EXPECT_EQ(ShadowPoints(kSquare, 4, kOrigin, kSize, &s, 0.0f, nullptr, &copies), nullptr) << kind;
    EXPECT_EQ(copies, 1) << kind;
  }
}

// A point 125 (233 for kind 19) or more below the base line has no
// perspective image: the shadow is not painted instead of dividing by 0.
TEST(ShadowPoints, PerspectivePointsFarBelowTheBaseLineGiveNothing) {
  // The divisor is 125 plus the point's height above the base line, or 233 plus it for kind 19. A
  // point 124 below leaves 1 and is drawn; one 125 below leaves 0 and is not.
  struct Case {
    int kind, below;
    bool drawn;
  } cases[] = {{11, 124, true}, {11, 125, false}, {12, 300, false}, {15, 125, false},
               {16, 126, false}, {19, 125, true}, {19, 232, true}, {19, 233, false}};
  for (const Case& c : cases) {
    // The box puts the base line at y = 200, so only the third point lies below it. One point
    // without an image is enough to lose the whole shadow.
    const tagPOINT outline[3] = {{100, 100}, {200, 200}, {150, 200 + c.below}};
    tagPDPptShadowFormat s = Preset(c.kind, 0, 0);
    unsigned char copies = 0;
    tagPOINT* got = ShadowPoints(outline, 3, kOrigin, kSize, &s, 0.0f, nullptr, &copies);
    EXPECT_EQ(got != nullptr, c.drawn) << c.kind << " " << c.below;
    PDFreeMem(got);
  }
}

TEST(ShadowPoints, RotationUsesTheRotatedBoxAndNeedsACentre) {
  // 100 x 50 at (100, 100), turned a quarter about its middle (150, 125):
  // the box becomes x 125..175, y 75..175, so the mirror line is y = 175.
  const tagPOINT rect[4] = {{100, 100}, {200, 100}, {200, 150}, {100, 150}};
  const tagPOINT centre{150, 125};
  tagPDPptShadowFormat s = Preset(20, 0, 0);
  unsigned char copies = 0;
  const float quarter = static_cast<float>(M_PI / 2);
  Pts got = Take(ShadowPoints(rect, 4, kOrigin, tagSIZE{100, 50}, &s, quarter, &centre, &copies), 4);
  // Worked for the first corner: (100, 100) lies (-50, -25) from the centre, the quarter turn
  // makes that (25, -50), which is (175, 75), and the mirror at y = 175 gives (175, 275).
  EXPECT_EQ(got, (Pts{{175, 275}, {175, 175}, {125, 175}, {125, 275}}));
  // An angle without a centre is refused with null instead of falling back to an unrotated shadow.
  EXPECT_EQ(ShadowPoints(rect, 4, kOrigin, tagSIZE{100, 50}, &s, quarter, nullptr, &copies), nullptr);
}

TEST(ShadowPoints, FailedAllocationsGiveNothing) {
  // Kind 13 casts two copies, so its result needs room for eight points.
  tagPDPptShadowFormat s = Preset(13, 4, 4);
  for (uint64_t from : {1}) {
    PDAllocMemResetStats();
    PDAllocMemFailFrom(from);
    unsigned char copies = 0;
    EXPECT_EQ(ShadowPoints(kSquare, 4, kOrigin, kSize, &s, 0.0f, nullptr, &copies), nullptr) << from;
    // The failure setting belongs to the allocator and not to this call, so it is put back to 0
    // before anything else allocates.
    PDAllocMemFailFrom(0);
  }
  PDAllocMemResetStats();
}

// Each channel is raised on its own and stops at 255, with no carry into its neighbour: 0x99 is
// 153 and reaches 255 exactly, while 0x9A is 154 and is held at 255 instead of becoming 256.
TEST(ShadowColour, AdjustedColourRaisesEachChannelBy102) {
  EXPECT_EQ(GetAdjustedShadowColor(0x999999), 0xFFFFFFu);
  EXPECT_EQ(GetAdjustedShadowColor(0x000000), 0x666666u);
  EXPECT_EQ(GetAdjustedShadowColor(0x204080), 0x86A6E6u);  // 128, 64, 32 -> 230, 166, 134
  EXPECT_EQ(GetAdjustedShadowColor(0xFF9A00), 0xFFFF66u);  // 0, 154, 255 -> 102, 255, 255
  EXPECT_EQ(GetAdjustedShadowColor(0xAB000000), 0x666666u);  // the top byte is dropped
}

TEST(ShadowAlignment, AnchorsOnTheBoxOfTheRotatedPoints) {
  // Codes 0 to 8 choose a side's middle, the centre or a corner of the box. Code 9 lies past them
  // and answers (0, 0).
  const struct {
    unsigned char code;
    int x, y;
  } cases[] = {{0, 100, 150}, {1, 150, 100}, {2, 150, 200}, {3, 200, 150}, {4, 150, 150},
               {5, 100, 200}, {6, 200, 200}, {7, 100, 100}, {8, 200, 100}, {9, 0, 0}};
  for (const auto& c : cases) {
    const tagPOINT a = GetAlignmentOfShadow(kSquare, 4, nullptr, 0.0f, c.code);
    EXPECT_EQ(a.x, c.x) << int(c.code);
    EXPECT_EQ(a.y, c.y) << int(c.code);
  }
  // A thin bar turned a quarter about its middle stands upright.
  const tagPOINT bar[4] = {{100, 140}, {200, 140}, {200, 160}, {100, 160}};
  const tagPOINT centre{150, 150};
  // The turned bar spans x 140 to 160 and y 100 to 200, so its top left is (140, 100). Using the
  // box of the unturned points would give (100, 140).
  const tagPOINT top = GetAlignmentOfShadow(bar, 4, &centre, static_cast<float>(M_PI / 2), 7);
  EXPECT_EQ(top.x, 140);
  EXPECT_EQ(top.y, 100);
}

// ---- drawing on the recording backend -----------------------------------

class ShadowTest : public ::testing::Test {
 protected:
  // Pixel mapping makes one input unit one device unit, so the expected coordinates can be read
  // straight off the shapes.
  ShadowTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // A trace set by a test refers to that test's locals, and gc_ is about to be destroyed, so
  // neither may stay registered when the next test starts.
  void TearDown() override {
    SetFillTraceForTesting(nullptr);
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // The device points each op of the kind consumed, in order.
  std::vector<Pts> Paths(Kind kind) const {
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      // Only moves and straight lines add points; a curve in the path would leave none in the
      // list.
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        // Points are recorded together with the transform in force, so it has to be applied here
        // to get device positions. Rounding lets them be compared as whole pixels.
        const auto p = op.transform.Apply(op.points[0]);
        current.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      // Each of these operations uses up the path, whether or not it is the kind asked for, so the
      // points are dropped in both cases and cannot leak into the next figure. Sub-paths of one
      // path stay together in one list.
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath || op.kind == Kind::kClipToPath) {
        if (op.kind == kind) out.push_back(current);
        current.clear();
      }
    }
    return out;
  }
  std::vector<RecordingContext::Op> Ops(Kind kind) const { return rec_.OpsOfKind(kind); }

  // Must stay declared before gc_, which is given its address: members are built in this order and
  // destroyed in reverse.
  RecordingContext rec_;
  GraphicContext gc_;
};

// Keeps the order and number of points for an exact comparison, where one extra closing point
// makes the lists differ. HasCorners is the looser check.
Pts Moved(const tagPOINT* p, size_t n, int dx, int dy) {
  Pts out;
  for (size_t i = 0; i < n; ++i) out.push_back({p[i].x + dx, p[i].y + dy});
  return out;
}

// Whether a figure holds the points of a square moved by (dx, dy), in any
// starting order (the painter may close the figure with its first point).
bool HasCorners(const Pts& figure, int dx, int dy) {
  // Each corner is searched for on its own and other points are ignored, so a true result does not
  // mean the figure has only these four.
  for (const tagPOINT& p : kSquare) {
    bool found = false;
    for (const auto& q : figure) found = found || (q.first == p.x + dx && q.second == p.y + dy);
    if (!found) return false;
  }
  return true;
}

TEST_F(ShadowTest, KindOneOnARedSquareIsOneUnoutlinedCopyInTheShadowColour) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line(0x000000);
  tagPDPptShadowFormat s = Preset(1, 4, 4, 0x404040);
  s.transparency = 0.25f;
  EXPECT_EQ(ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin), 1);
  const auto fills = Ops(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NEAR(fills[0].color.r, 0x40 / 255.0, 1e-6);
  // The recorded alpha is the complement of the transparency: 1 - 0.25 = 0.75.
  EXPECT_NEAR(fills[0].color.a, 0.75, 1e-6);
  EXPECT_TRUE(HasCorners(Paths(Kind::kFillPath)[0], 4, 4));
  // The line record is visible, yet a filled shape's shadow gets no stroke from it.
  EXPECT_TRUE(Ops(Kind::kStrokePath).empty());
}

TEST_F(ShadowTest, KindSeventeenPaintsTheDarkerCopyFirstAndTheLighterOverIt) {
  tagPDPptFillFormat fill = Solid(0x0000C0);
  tagPDPptLineFormat line = Line(0x000000);
  tagPDPptShadowFormat s = Preset(17, 4, 4);
  EXPECT_EQ(ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin), 1);
  const auto fills = Ops(Kind::kFillPath);
  const auto figures = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_TRUE(HasCorners(figures[0], 4, 4));
  EXPECT_TRUE(HasCorners(figures[1], -4, -4));
  // Only the direction of the change from the fill's own red, 0xC0, is checked, not its amount.
  EXPECT_LT(fills[0].color.r, 0xC0 / 255.0);
  EXPECT_GT(fills[1].color.r, 0xC0 / 255.0);
  // Kind 18 swaps them: the lighter at (-4, -4) first.
  rec_.Clear();
  s.type = 18;
  ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin);
  const auto again = Ops(Kind::kFillPath);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(HasCorners(Paths(Kind::kFillPath)[0], -4, -4));
  EXPECT_GT(again[0].color.r, 0xC0 / 255.0);
  EXPECT_LT(again[1].color.r, 0xC0 / 255.0);
}

TEST_F(ShadowTest, KindSeventeenWithTheShadowColourUsesItAndItsLightening) {
  tagPDPptFillFormat fill = Solid(0x0000C0);
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat s = Preset(17, 4, 4, 0x101010);
  // This option counts although xml.present stays 0. The first copy then takes the shadow colour
  // itself and the second its lightened form.
  s.xml.colorOption = 1;
  ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin);
  const auto fills = Ops(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NEAR(fills[0].color.g, 0x10 / 255.0, 1e-6);
  EXPECT_NEAR(fills[1].color.g, 0x76 / 255.0, 1e-6);  // 0x10 + 102
}

TEST_F(ShadowTest, UnfilledShapeCastsNoExtendedShadowButThePlainOneIsOutlined) {
  tagPDPptFillFormat fill = NoFill();
  tagPDPptLineFormatEx ex{};
  ex.line = Line();
  tagPDPptShadowFormat s = Preset(1, 4, 4);
  EXPECT_EQ(ShadowWindowsPolygonEx(&gc_, kSquare, 4, kOrigin, kSize, &fill, &ex, &s, 0.0f, &kOrigin), 1);
  // Success here leaves no operation at all, not even a save and restore.
  EXPECT_TRUE(rec_.ops().empty());
  tagPDPptLineFormat line = Line();
  EXPECT_EQ(ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin), 1);
  EXPECT_TRUE(Ops(Kind::kFillPath).empty());
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_TRUE(HasCorners(strokes[0], 4, 4));
  // The outline is stroked in the shadow's grey, 0x80, and not in the line's black.
  EXPECT_NEAR(Ops(Kind::kStrokePath)[0].color.r, 0x80 / 255.0, 1e-6);
}

TEST_F(ShadowTest, NoFillAndNoLinePaintsNothingAndSucceeds) {
  tagPDPptFillFormat fill = NoFill();
  tagPDPptLineFormat line = NoLine();
  tagPDPptShadowFormat s = Preset(1, 4, 4);
  EXPECT_EQ(ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin), 1);
  EXPECT_TRUE(Ops(Kind::kFillPath).empty());
  EXPECT_TRUE(Ops(Kind::kStrokePath).empty());
  s.type = 21;
  // An unknown kind is answered with 0 even though this fill and line would paint nothing. The 1
  // above therefore means there was nothing to paint, and 0 means the shadow had no points.
  EXPECT_EQ(ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin), 0);
}

TEST_F(ShadowTest, StyleVariantOutlinesTheShapeItselfFirst) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat s = Preset(1, 4, 4, 0x202020);
  // Option 1 adds a stroke along the unmoved outline, in the shadow's 0x20 instead of the line's
  // black. The fill moved by (4, 4) is still painted.
  s.outlineOption = 1;
  ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin);
  const auto strokes = Ops(Kind::kStrokePath);
  ASSERT_FALSE(strokes.empty());
  EXPECT_TRUE(HasCorners(Paths(Kind::kStrokePath)[0], 0, 0));
  EXPECT_NEAR(strokes[0].color.r, 0x20 / 255.0, 1e-6);
  EXPECT_TRUE(HasCorners(Paths(Kind::kFillPath)[0], 4, 4));
}

// A fill that is neither solid nor a pattern casts a solid shadow in the
// shadow colour; the gradient's own fields are not overwritten with it.
TEST_F(ShadowTest, GradientShapeCastsASolidShadowAndPatternKeepsItsCells) {
  std::vector<std::string> painters;
  // Collects the name of each fill painter that runs. The callback holds painters by reference, so
  // it must not outlive this test; TearDown removes it.
  SetFillTraceForTesting([&](const char* painter, tagPOINT, tagSIZE) { painters.push_back(painter); });
  tagPDPptFillFormat gradient;
  std::memset(&gradient, 0, sizeof gradient);
  gradient.kind = 3;
  gradient.gradient.gradientKind = 2;
  gradient.gradient.style = 1;
  gradient.gradient.variant = 1;
  gradient.gradient.color1 = 0xFF0000;
  gradient.gradient.color2 = 0x00FF00;
  // Kept so that the comparison after the call covers the whole record byte for byte, both
  // gradient colours included.
  const tagPDPptFillFormat before = gradient;
  tagPDPptLineFormat line = Line();
  // This colour differs from both gradient colours in red and in blue, so a shadow painted in
  // either of them would fail the checks below.
  tagPDPptShadowFormat s = Preset(1, 4, 4, 0x336699);
  ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &gradient, &line, &s, 0.0f, &kOrigin);
  EXPECT_EQ(painters, std::vector<std::string>{"SolidWindowsRegion"});
  const auto fills = Ops(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NEAR(fills[0].color.r, 0x99 / 255.0, 1e-6);
  EXPECT_NEAR(fills[0].color.b, 0x33 / 255.0, 1e-6);
  EXPECT_EQ(std::memcmp(&gradient, &before, sizeof gradient), 0);

  // The trace is still installed and keeps appending, so the list is emptied before the pattern
  // run.
  painters.clear();
  tagPDPptFillFormat pattern;
  std::memset(&pattern, 0, sizeof pattern);
  pattern.kind = 2;
  pattern.pattern.pattern = 5;
  pattern.pattern.foreColor = 0x000000;
  pattern.pattern.backColor = 0xFFFFFF;
  ShadowWindowsPolygon(&gc_, kSquare, 4, kOrigin, kSize, &pattern, &line, &s, 0.0f, &kOrigin);
  EXPECT_EQ(painters, std::vector<std::string>{"PatternWindowsRegion"});
}

// ---- per-shape entries -------------------------------------------------------

TEST_F(ShadowTest, ShapeEntriesCastTheShadowOfTheirOutline) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  tagPDPptShadowFormat s = Preset(1, 10, 0);
  const Rect box{100, 100, 200, 200};  // top, left, bottom, right
  EXPECT_EQ(ShadowWindowsRectangle(&gc_, box, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin), 1);
  ASSERT_EQ(Paths(Kind::kFillPath).size(), 1u);
  EXPECT_TRUE(HasCorners(Paths(Kind::kFillPath)[0], 10, 0));

  // An arc casts the shadow of its pie: the same figure, with the centre.
  rec_.Clear();
  EXPECT_EQ(ShadowWindowsArc(&gc_, box, 0.0f, 90.0f, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin), 1);
  const auto arc = Paths(Kind::kFillPath);
  rec_.Clear();
  ShadowWindowsPies(&gc_, box, 0.0f, 90.0f, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin);
  // The two lists must match point for point, so a change to how either entry builds its outline
  // has to be made to both.
  EXPECT_EQ(Paths(Kind::kFillPath), arc);
  ASSERT_EQ(arc.size(), 1u);
  const std::pair<int, int> middle{160, 150};  // the ellipse's centre, moved 10 right
  EXPECT_NE(std::find(arc[0].begin(), arc[0].end(), middle), arc[0].end());
  // A chord has no radii: the centre is not on its outline.
  rec_.Clear();
  ShadowWindowsChords(&gc_, box, 0.0f, 90.0f, kOrigin, kSize, &fill, &line, &s, 0.0f, &kOrigin);
  ASSERT_EQ(Paths(Kind::kFillPath).size(), 1u);
  const auto chord = Paths(Kind::kFillPath)[0];
  EXPECT_EQ(std::find(chord.begin(), chord.end(), middle), chord.end());

  // The ellipse hands an effect record to the effect shadow; the Ex form
  // paints it as its preset kind.
  rec_.Clear();
  tagPDPptShadowFormat effect = Effect('0', 10, 0x00FF00);
  // Effect leaves type 255, which gives no preset points. Kind 1 lets the same record be painted
  // both ways, and the colour then tells which way was taken: the effect's green or the preset's
  // grey 0x80.
  effect.type = 1;
  ShadowWindowsEllipse(&gc_, box, kOrigin, kSize, &fill, &line, &effect, 0.0f, &kOrigin);
  ASSERT_EQ(Ops(Kind::kFillPath).size(), 1u);
  EXPECT_NEAR(Ops(Kind::kFillPath)[0].color.g, 1.0, 1e-6);
  rec_.Clear();
  tagPDPptLineFormatEx ex{};
  ex.line = line;
  ShadowWindowsEllipseEx(&gc_, box, kOrigin, kSize, &fill, &ex, &effect, 0.0f, &kOrigin);
  ASSERT_EQ(Ops(Kind::kFillPath).size(), 1u);
  EXPECT_NEAR(Ops(Kind::kFillPath)[0].color.r, 0x80 / 255.0, 1e-6);

  rec_.Clear();
  // This entry reports success and records nothing, even though the fill is visible.
  EXPECT_EQ(ShadowWindowsBezier(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, 1, 0.0f, &kOrigin), 1);
  EXPECT_TRUE(rec_.ops().empty());
}

// ---- effect shadows --------------------------------------------------------

TEST_F(ShadowTest, ShadowStrokeMultipliesBothOpacities) {
  tagPDPptFillFormat fill = NoFill();
  tagPDPptLineFormat line = Line(0x0000FF, 3);
  line.transparency = 0.5f;
  tagPDPptShadowFormat s = Effect('0', 10, 0x00FF00, 0.5f);
  EXPECT_EQ(WindowsRenderPolygonShadow(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, nullptr), 1);
  EXPECT_TRUE(Ops(Kind::kFillPath).empty());  // no fill: no tinted area
  const auto strokes = Ops(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  // Half of the line's opacity times half of the effect's: 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(strokes[0].color.a, 0.25, 1e-6);
  // The stroke keeps the line's red and its width of 3; the effect's green does not reach it.
  EXPECT_NEAR(strokes[0].color.r, 1.0, 1e-6);
  EXPECT_EQ(strokes[0].line_width, 3);
  EXPECT_TRUE(HasCorners(Paths(Kind::kStrokePath)[0], 10, 0));
  EXPECT_EQ(Ops(Kind::kClosePath).size(), 1u);
}

TEST_F(ShadowTest, OuterShadowOfAFilledShapeWithoutLineIsTheTintOnly) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  tagPDPptShadowFormat s = Effect('0', 10, 0x00FF00, 0.4f);
  WindowsRenderPolygonShadow(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, nullptr);
  const auto fills = Ops(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  // The area takes the effect's green, not the fill's red, at alpha 1 - 0.4 = 0.6.
  EXPECT_NEAR(fills[0].color.g, 1.0, 1e-6);
  EXPECT_NEAR(fills[0].color.a, 0.6, 1e-6);
  EXPECT_TRUE(HasCorners(Paths(Kind::kFillPath)[0], 10, 0));
  EXPECT_TRUE(Ops(Kind::kStrokePath).empty());
}

TEST_F(ShadowTest, UnfilledShapeGetsNoInnerShadow) {
  tagPDPptLineFormat line = Line();
  // Fill kind 5 counts as unfilled just as kPptNone does. Both inner effects then return 1 and
  // record nothing, although the line is visible.
  for (int kind : {kPptNone, 5}) {
    tagPDPptFillFormat fill = NoFill();
    fill.kind = kind;
    for (char effect : {'1', '2'}) {
      tagPDPptShadowFormat s = Effect(effect, 10);
      EXPECT_EQ(WindowsRenderPolygonShadow(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, nullptr), 1);
    }
  }
  EXPECT_TRUE(rec_.ops().empty());
}

TEST_F(ShadowTest, PolylineShadowIsNeverClosedOrFilled) {
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat s = Effect('0', 10);
  // The parameter is a pointer to non-const points, hence the cast; kSquare itself is const and
  // must not be written through it.
  EXPECT_EQ(WindowsRenderPolylineShadow(&gc_, const_cast<tagPOINT*>(kSquare), 4, &line, &s, 0.0f, nullptr), 1);
  EXPECT_EQ(Ops(Kind::kStrokePath).size(), 1u);
  EXPECT_TRUE(Ops(Kind::kFillPath).empty());
  EXPECT_TRUE(Ops(Kind::kClosePath).empty());
  // An exact match: the shadow has the four points in their order, with no return to the first.
  EXPECT_EQ(Paths(Kind::kStrokePath)[0], Moved(kSquare, 4, 10, 0));
}

TEST_F(ShadowTest, StrokeShadowLineAnswers) {
  tagPDPptLineFormat line = Line();
  tagPDPptShadowFormat s = Effect('0', 0);
  // With a visible line, null points or a count of zero are answered with 0.
  EXPECT_EQ(StrokeShadowLine(&gc_, nullptr, 4, &line, &s, nullptr, 1), 0);
  EXPECT_EQ(StrokeShadowLine(&gc_, kSquare, 0, &line, &s, nullptr, 1), 0);
  tagPDPptLineFormat none = NoLine();
  // The line is looked at before the points: with no line to stroke the answer is 1, even for null
  // points and a count of zero.
  EXPECT_EQ(StrokeShadowLine(&gc_, nullptr, 0, &none, &s, nullptr, 1), 1);
  // A patterned, dashed line casts a solid outline.
  tagPDPptLineFormat dashed = Line(0x00FF00);
  dashed.dashStyle = 3;
  EXPECT_EQ(StrokeShadowLine(&gc_, kSquare, 4, &dashed, &s, nullptr, 0), 1);
  ASSERT_EQ(Ops(Kind::kStrokePath).size(), 1u);
  // An empty dash list means a continuous stroke, so the line's dash style 3 was not carried over.
  EXPECT_TRUE(Ops(Kind::kStrokePath)[0].paint.dash.empty());
}

TEST_F(ShadowTest, ShadowAlphaEffectFillsInTheEffectColourAndRestores) {
  // The region is owned by the caller, and the unique_ptr releases it when the test ends.
  std::unique_ptr<PDMutablePath> region(CreatePolygonRgn(kSquare, 4, 1));
  tagPDPptShadowFormat s = Effect('0', 0, 0x123456, 0.3f);
  tagPOINT lo{}, hi{};
  EXPECT_EQ(ShadowAlphaEffect(&gc_, region.get(), lo, hi, &s), 1);
  const auto fills = Ops(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NEAR(fills[0].color.r, 0x56 / 255.0, 1e-6);
  EXPECT_NEAR(fills[0].color.g, 0x34 / 255.0, 1e-6);
  EXPECT_NEAR(fills[0].color.b, 0x12 / 255.0, 1e-6);
  EXPECT_NEAR(fills[0].color.a, 0.7, 1e-6);
  // The whole effect is bracketed by a save and a restore, so the colour and opacity it sets do
  // not carry over into later painting.
  EXPECT_EQ(rec_.ops().front().kind, Kind::kSave);
  EXPECT_EQ(rec_.ops().back().kind, Kind::kRestore);
}

// An XML picture fill's shadow gets the picture rectangle's shadow too.
TEST_F(ShadowTest, PictureFillAddsThePictureRectangleShadow) {
  tagPDPptFillFormat fill = Solid(0);
  fill.kind = 14;
  fill.xmlPic.fillRect = {10, 20, 0, 0};  // 10 % in from the left, 20 % from the right
  tagPDPptLineFormat line = NoLine();
  tagPDPptShadowFormat s = Effect('0', 10);
  WindowsRenderPolygonShadow(&gc_, kSquare, 4, kOrigin, kSize, &fill, &line, &s, 0.0f, nullptr);
  const auto figures = Paths(Kind::kFillPath);
  ASSERT_EQ(figures.size(), 1u);
  const Pts& f = figures[0];
  // The shape and the picture rectangle are filled as one path and so arrive as a single figure,
  // the shape's points first and the rectangle's four last.
  ASSERT_GE(f.size(), 8u);
  const Pts rect(f.end() - 4, f.end());
  // On a side of 100, the left edge is 100 + 10 = 110 and the right edge 200 - 20 = 180; the
  // effect's distance of 10 makes them 120 and 190.
  EXPECT_EQ(rect, (Pts{{120, 100}, {190, 100}, {190, 200}, {120, 200}}));
}

// ---- pixels ----------------------------------------------------------------

class ShadowPixelTest : public ::testing::Test {
 protected:
  // Used where the painted area matters, which a list of operations does not show directly. The
  // top left origin makes y grow downwards, as in the outlines.
  ShadowPixelTest() : bitmap_(300, 300, BitmapContext::Origin::kTopLeft), gc_(&bitmap_, PDFloatRect{0, 0, 300, 300}, 0) {
    gc_.SetMapMode(GraphicContext::kMapPixels);
  }
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // Takes a new image on each call, so it reflects everything painted up to then.
  uint8_t Alpha(int x, int y) { return bitmap_.ToImage().PixelAt(x, y).a; }

  BitmapContext bitmap_;
  GraphicContext gc_;
};

TEST_F(ShadowPixelTest, InnerShadowOfAnEllipseStaysInsideIt) {
  int n = 0;
  tagGemIntPoint* raw = EllipseToPolygon(50, 50, 250, 250, &n, 0.0);
  ASSERT_NE(raw, nullptr);
  std::vector<tagPOINT> ellipse(n);
  // A raw copy, which relies on tagGemIntPoint and tagPOINT having the same layout; a change to
  // either type has to keep them alike.
  std::memcpy(ellipse.data(), raw, sizeof(tagPOINT) * size_t(n));
  // The polygon is released with std::free, not with PDFreeMem as the shadow points are.
  std::free(raw);
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  tagPDPptShadowFormat s = Effect('1', 20, 0x00FF00);
  WindowsRenderPolygonShadow(&gc_, ellipse.data(), ellipse.size(), tagPOINT{50, 50}, tagSIZE{200, 200}, &fill,
                             &line, &s, 0.0f, nullptr);
  EXPECT_EQ(Alpha(150, 150), 255);  // the middle is tinted
  // These points are inside the bounding box but outside the ellipse: (55, 55) lies about 134 from
  // the centre (150, 150), and the radius is 100.
  for (auto [x, y] : Pts{{55, 55}, {245, 55}, {245, 245}, {55, 245}}) EXPECT_EQ(Alpha(x, y), 0) << x << "," << y;
}

TEST_F(ShadowPixelTest, EverySubPathOfAFreeformCastsItsShadow) {
  tagPOINT a[4] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
  tagPOINT b[4] = {{150, 150}, {210, 150}, {210, 210}, {150, 210}};
  tagPOINT c[4] = {{20, 200}, {60, 200}, {60, 240}, {20, 240}};
  PDMutablePath area;  // any closed area marks the sub-path as filled
  // The first entry holds two runs and the second holds one, so a painter that stopped after the
  // first run or after the first entry would leave out a square.
  tagPDPointRun runsA[2] = {{a, 4}, {c, 4}};
  tagPDPointRun runsB[1] = {{b, 4}};
  pathData paths[2] = {{runsA, 2, 1, &area, nullptr, 0}, {runsB, 1, 1, &area, nullptr, 0}};
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  tagPDPptShadowFormat s = Effect('0', 30, 0x00FF00);
  EXPECT_EQ(WindowsRenderFreeformShadow(&gc_, paths, 2, tagPOINT{20, 20}, nullptr, tagSIZE{190, 220}, &fill, &line,
                                        &s, 0.0f, nullptr),
            1);
  // The shadow of a spans x 50 to 110, while a itself ends at 80, so x = 100 can be covered by the
  // shadow alone.
  EXPECT_EQ(Alpha(100, 50), 255);   // the first run's shadow, 30 to the right
  EXPECT_EQ(Alpha(70, 220), 255);   // the second run of the first sub-path
  EXPECT_EQ(Alpha(230, 180), 255);  // the second sub-path
  // Inside a but left of x = 50, where its shadow begins.
  EXPECT_EQ(Alpha(30, 50), 0);      // the shapes themselves are not painted here
}

}  // namespace
}  // namespace pdpptwin

/*
 * Draws flowchart shapes into a recording context and checks their outlines against fractions of
 * the frame. Paint places the frame at (0, 0), paints and remembers the centre; the recorded
 * points are read back relative to that centre, so in a frame of 1000 a coordinate reads as
 * thousandths of the side. Shadows are told from the body by their green colour. Straight edges
 * are compared point by point, while curves, whose point count depends on flattening, are checked
 * by their bounds, their end points or a count from the library's own curve functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin {
namespace {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using Pt = std::pair<int, int>;
using Pts = std::vector<Pt>;

tagPDPptFillFormat Solid(uint32_t color) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color.color = color;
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
// A preset shadow, moved by 8 both ways, in the colour the green flag below looks for.
tagPDPptShadowFormat Preset() {
  tagPDPptShadowFormat s;
  std::memset(&s, 0, sizeof s);
  s.type = 1;
  s.offsetX = s.offsetY = 8;
  s.color = 0x00FF00;  // green
  return s;
}

using Member = int (*)(GraphicContext*, float, tagPOINT, tagPOINT, tagSIZE, int, int, tagPDPptFillFormat*,
                       tagPDPptLineFormat*, tagPDPptShadowFormat*, tagPDPptThreeDFormat*);

struct Drawn {
  Kind kind;
  bool green;
  Pts pts;
};

class FlowTest : public ::testing::Test {
 protected:
  FlowTest() : gc_(&rec_, PDFloatRect{-3000, -3000, 6000, 6000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // The frame is (0, 0) to (w, h); points come back relative to its centre.
  int Paint(Member m, int w, int h, int flipH = 0, int flipV = 0, tagPDPptShadowFormat* shadow = nullptr) {
    rec_ = RecordingContext();
    // Integer halves, so even sizes put the centre exactly in the middle and keep the expected
    // points symmetric.
    const tagPOINT centre{w / 2, h / 2};
    centre_ = centre;
    return m(&gc_, 0, centre, tagPOINT{0, 0}, tagSIZE{w, h}, flipH, flipV, &fill_, &line_, shadow, nullptr);
  }
  std::vector<Drawn> All() const {
    std::vector<Drawn> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        const auto p = op.transform.Apply(op.points[0]);
        // Subtracts the centre of the last Paint. A test that calls a painter directly has to set
        // centre_ itself.
        current.push_back({int(std::lround(p.x)) - centre_.x, int(std::lround(p.y)) - centre_.y});
      }
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) {
        out.push_back({op.kind, op.color.g > 0.9 && op.color.r < 0.1, current});
        current.clear();
      }
    }
    return out;
  }
  // Leaves shadows out unless asked for, so the body's counts stay the same whether or not a
  // shadow was painted.
  std::vector<Pts> Paths(Kind kind, bool green = false) const {
    std::vector<Pts> out;
    for (const Drawn& d : All())
      if (d.kind == kind && d.green == green) out.push_back(d.pts);
    return out;
  }

  RecordingContext rec_;
  GraphicContext gc_;
  tagPOINT centre_{};
  // Held as members so that a test can change them before Paint, such as setting kind to 5 for an
  // unfilled shape.
  tagPDPptFillFormat fill_ = Solid(0x0000FF);
  tagPDPptLineFormat line_ = Line();
};

struct Box {
  int l, t, r, b;
};
// Starts from an inverted box that the first point replaces; an empty list leaves it inverted,
// with l greater than r.
Box Bounds(const Pts& p) {
  Box b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (auto [x, y] : p) b = {std::min(b.l, x), std::min(b.t, y), std::max(b.r, x), std::max(b.b, y)};
  return b;
}
// How many points the library gives this arc. The buffer it returns belongs to the caller and is
// freed at once, since just the count matters.
int ArcCount(int l, int t, int r, int b, Pt from, Pt to, unsigned char dir) {
  int n = 0;
  std::free(ArcToPolyline(l, t, r, b, from.first, from.second, to.first, to.second, dir, &n, 0));
  return n;
}

TEST_F(FlowTest, RectangleAndLinesAtTheirFractions) {
  struct Case {
    Member m;
    Pts first, second;
  } cases[] = {
      {WindowsPlayPredefinedProcess, {{-379, -500}, {-379, 500}}, {{379, -500}, {379, 500}}},
      {WindowsPlayInternalStorage, {{-304, -500}, {-304, 500}}, {{-500, -304}, {500, -304}}},
      {WindowsPlayInternalStorageXML, {{-374, -500}, {-374, 500}}, {{-500, -372}, {500, -372}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Paint(c.m, 1000, 1000), 1);
    const auto fills = Paths(Kind::kFillPath), strokes = Paths(Kind::kStrokePath);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0], (Pts{{-500, -500}, {-500, 500}, {500, 500}, {500, -500}}));
    ASSERT_EQ(strokes.size(), 3u);
    // The outline is stroked first and the inner lines follow. With half a side being 500, a line
    // at -379 lies 121 thousandths in from the left edge.
    EXPECT_EQ(strokes[1], c.first);
    EXPECT_EQ(strokes[2], c.second);
  }
}

TEST_F(FlowTest, PredefinedProcessShadowsOnlyItsRectangle) {
  tagPDPptShadowFormat shadow = Preset();
  Paint(WindowsPlayPredefinedProcess, 400, 200, 0, 0, &shadow);
  EXPECT_EQ(Paths(Kind::kFillPath, true).size(), 1u);
  // The two inner lines cast no shadow here, unlike in the next shape. Both get the same preset,
  // so the difference lies in the painters.
  EXPECT_EQ(Paths(Kind::kStrokePath, true).size(), 0u);
  EXPECT_EQ(Paths(Kind::kStrokePath).size(), 3u);
  Paint(WindowsPlayInternalStorage, 400, 200, 0, 0, &shadow);
  EXPECT_EQ(Paths(Kind::kFillPath, true).size(), 1u);
  EXPECT_EQ(Paths(Kind::kStrokePath, true).size(), 2u);  // both lines cast one
}

TEST_F(FlowTest, SummingJunctionFlipKeepsTheEllipseAndSwapsTheDiagonals) {
  EXPECT_EQ(Paint(WindowsPlaySummingJunction, 200, 200), 1);
  const auto fills = Paths(Kind::kFillPath), strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 3u);
  // The diagonals end on the ellipse, not at the frame's corners: 100 x cos 45 = 70.7, which
  // rounds to 71.
  EXPECT_EQ(strokes[1], (Pts{{-71, -71}, {71, 71}}));
  EXPECT_EQ(strokes[2], (Pts{{-71, 71}, {71, -71}}));
  Paint(WindowsPlaySummingJunction, 200, 200, 1, 0);
  const auto flippedFills = Paths(Kind::kFillPath), flipped = Paths(Kind::kStrokePath);
  ASSERT_EQ(flipped.size(), 3u);
  // Equal point for point, so the ellipse is not mirrored at all; a mirrored one could start or
  // run differently.
  EXPECT_EQ(flippedFills, fills);
  EXPECT_EQ(flipped[0], strokes[0]);
  EXPECT_EQ(flipped[1], (Pts{{71, -71}, {-71, 71}}));  // the second diagonal, run the other way
  EXPECT_EQ(flipped[2], (Pts{{71, 71}, {-71, -71}}));
}

TEST_F(FlowTest, JunctionEllipseFarFromTheOriginDoesNotWrap) {
  rec_ = RecordingContext();
  const tagPOINT origin{40000, 0}, centre{40100, 100};
  // Set by hand because this test bypasses Paint, which would put the frame at (0, 0).
  centre_ = centre;
  WindowsPlaySummingJunction(&gc_, 0, centre, origin, tagSIZE{200, 200}, 0, 0, &fill_, &line_, nullptr, nullptr);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  const Box b = Bounds(fills[0]);
  // A tolerance of 2 allows for flattening, whose points need not fall exactly on the extremes.
  EXPECT_NEAR(b.l, -100, 2);
  EXPECT_NEAR(b.r, 100, 2);
}

TEST_F(FlowTest, PunchedTapeGuardsAFlatBulge) {
  // h = 4: P2.y and P3.y both round to -2; the bulges are pushed out to -3 and 3.
  EXPECT_EQ(Paint(WindowsPlayPunchedTape, 400, 4), 1);
  auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  Box b = Bounds(fills[0]);
  // The frame's edges are at -2 and 2, so the guarded outline reaches one unit beyond it at the
  // top and the bottom.
  EXPECT_EQ(b.t, -3);
  EXPECT_EQ(b.b, 3);
  EXPECT_EQ(b.l, -200);
  EXPECT_EQ(b.r, 200);
  // w = 0: the middle and right points move to x = 1.
  EXPECT_EQ(Paint(WindowsPlayPunchedTape, 0, 400), 1);
  fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  b = Bounds(fills[0]);
  EXPECT_EQ(b.l, 0);
  EXPECT_EQ(b.r, 1);
}

TEST_F(FlowTest, MultidocumentHasTenPointsMoreThanItsWave) {
  const tagPOINT wave[5] = {{-500, 447}, {-279, 500}, {0, 420}, {176, 359}, {361, 334}};
  int n = 0;
  // The cast relies on both point types having the same layout. The last argument has to match the
  // painter's own, or the two curves would be cut into different numbers of points.
  std::free(FitPointsToPolyline(reinterpret_cast<const tagGemIntPoint*>(wave), 5, &n, 16));
  ASSERT_GT(n, 0);
  EXPECT_EQ(Paint(WindowsPlayMultidocument, 1000, 1000), 1);
  const auto fills = Paths(Kind::kFillPath), strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(fills.size(), 1u);
  // The whole stack is filled as one silhouette: the flattened wave along the bottom of the front
  // sheet, then ten straight corners round the sheets behind it.
  EXPECT_EQ(fills[0].size(), size_t(n) + 10);
  EXPECT_EQ(fills[0].back(), (Pt{-500, -330}));
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[1], (Pts{{-363, -416}, {426, -416}, {426, 170}}));
  // Inside the silhouette the edges between the sheets would not show, so they are stroked as two
  // open lines. This one follows the top and right of the front sheet.
  EXPECT_EQ(strokes[2], (Pts{{-429, -330}, {361, -330}, {361, 257}}));
}

TEST_F(FlowTest, DocumentIsItsWaveAndTheTwoTopCorners) {
  EXPECT_EQ(Paint(WindowsPlayDocument, 1000, 1000), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_GE(fills[0].size(), 4u);
  // The wave comes first, from the left, and the two corners are appended to it, so the corners
  // are read from the end whatever the wave's point count.
  EXPECT_EQ(fills[0].front(), (Pt{-500, 434}));
  EXPECT_EQ(fills[0][fills[0].size() - 2], (Pt{500, -500}));
  EXPECT_EQ(fills[0].back(), (Pt{-500, -500}));
}

TEST_F(FlowTest, SortWithoutFillStrokesDiamondAndLine) {
  fill_.kind = 5;
  EXPECT_EQ(Paint(WindowsPlaySort, 200, 100), 1);
  EXPECT_TRUE(Paths(Kind::kFillPath).empty());
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  // Half sizes of 100 and 50 give the corners. The dividing line then joins the left and right
  // ones.
  EXPECT_EQ(strokes[0], (Pts{{0, -50}, {-100, 0}, {0, 50}, {100, 0}}));
  EXPECT_EQ(strokes[1], (Pts{{-100, 0}, {100, 0}}));
}

TEST_F(FlowTest, OrCrossesItsEllipse) {
  EXPECT_EQ(Paint(WindowsPlayOr, 200, 100), 1);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[1], (Pts{{0, -50}, {0, 50}}));
  // The axes meet the ellipse at the frame itself, so the lines run the full height and width,
  // unlike the diagonals of the summing junction.
  EXPECT_EQ(strokes[2], (Pts{{-100, 0}, {100, 0}}));
}

TEST_F(FlowTest, DelayAndDisplayAddTheirStraightPointsToTheArc) {
  EXPECT_EQ(Paint(WindowsPlayDelay, 1000, 1000), 1);
  auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  // The arc's box is the whole frame, and it is swept from the middle of the top edge to the
  // middle of the bottom one. The two extra points are the left corners.
  const int delayArc = ArcCount(-500, -500, 500, 500, {0, -500}, {0, 500}, 1);
  EXPECT_EQ(fills[0].size(), size_t(delayArc) + 2);
  EXPECT_EQ(fills[0].back(), (Pt{-500, -500}));
  EXPECT_EQ(Bounds(fills[0]).r, 500);

  EXPECT_EQ(Paint(WindowsPlayDisplay, 1000, 1000), 1);
  fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  // The box from 168 to 500 has its middle at (168 + 500) / 2 = 334, where the arc starts and
  // ends. The three points after it form the pointed left side.
  const int displayArc = ArcCount(168, -500, 500, 500, {334, -500}, {334, 500}, 1);
  EXPECT_EQ(fills[0].size(), size_t(displayArc) + 3);
  const Pts tail(fills[0].end() - 3, fills[0].end());
  EXPECT_EQ(tail, (Pts{{-334, 500}, {-500, 0}, {-334, -500}}));
}

TEST_F(FlowTest, StoredDataIsNotMirrorSymmetric) {
  // Ten thousand wide so that the fourth decimal shows: 0.3343 and 0.3329 lie 14 units apart here,
  // but would be 334 and 333 in a frame of 1000.
  EXPECT_EQ(Paint(WindowsPlayStoredData, 10000, 1000), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  const Pts& p = fills[0];
  // The left curve ends at -0.3343w; the right one reaches in to 0.3329w.
  EXPECT_EQ(p.front(), (Pt{-3343, 500}));
  int rightIn = 1 << 30;
  for (auto [x, y] : p)
    if (x > 0) rightIn = std::min(rightIn, x);
  // The tolerance of 2 is well below that gap of 14, so a right curve that mirrored the left one
  // would fail.
  EXPECT_NEAR(rightIn, 3329, 2);
  const Box b = Bounds(p);
  EXPECT_EQ(b.l, -5000);
  EXPECT_EQ(b.r, 5000);
}

TEST_F(FlowTest, SequentialAccessStorageSweepsTheLongWay) {
  EXPECT_EQ(Paint(WindowsPlaySequentialAccessStorage, 1000, 1000), 1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  const Pts& p = fills[0];
  ASSERT_GT(p.size(), 4u);
  EXPECT_EQ(Pts(p.end() - 2, p.end()), (Pts{{471, 500}, {471, 341}}));
  double sweep = 0;
  // The bound leaves out the last two points, the straight tail at x = 471, which is not part of
  // the arc.
  for (size_t i = 1; i + 2 < p.size(); ++i) {
    double d = std::atan2(p[i].second, p[i].first) - std::atan2(p[i - 1].second, p[i - 1].first);
    // Brings each step back within half a turn. Without it, crossing the negative x axis, where
    // atan2 jumps between -180 and 180 degrees, would add a whole turn to the sum.
    if (d > M_PI) d -= 2 * M_PI;
    if (d < -M_PI) d += 2 * M_PI;
    sweep += d;
  }
  // The short way between the same ends would be 360 - 313 = 47 degrees, so the size of the sum
  // tells which way the arc went.
  EXPECT_NEAR(std::fabs(sweep) * 180 / M_PI, 313, 3);
  EXPECT_LT(sweep, 0);  // anticlockwise as seen: through the right, top and left
}

TEST_F(FlowTest, MagneticDiskRimFollowsTheFlip) {
  EXPECT_EQ(Paint(WindowsPlayMagneticDisk, 1000, 1000), 1);
  auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  Box rim = Bounds(strokes[1]);
  // The rim is half of the lid's ellipse: between -500 and -186 the middle is (-500 - 186) / 2 =
  // -343, and the rim runs from there to -186.
  EXPECT_EQ(rim.t, -343);
  EXPECT_EQ(rim.b, -186);
  EXPECT_EQ(Paint(WindowsPlayMagneticDisk, 1000, 1000, 0, 1), 1);
  strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  rim = Bounds(strokes[1]);
  // Flipping negates y, so the edges trade places: -186 becomes the new top, 186, and -343 the new
  // bottom, 343.
  EXPECT_EQ(rim.t, 186);
  EXPECT_EQ(rim.b, 343);
}

TEST_F(FlowTest, CylindersUnfilledStrokeOutlineAndRimAndTheRimCastsAShadow) {
  fill_.kind = 5;
  tagPDPptShadowFormat shadow = Preset();
  for (Member m : {WindowsPlayMagneticDisk, WindowsPlayDirectAccessStorage}) {
    EXPECT_EQ(Paint(m, 600, 400, 0, 0, &shadow), 1);
    EXPECT_TRUE(Paths(Kind::kFillPath).empty());
    EXPECT_EQ(Paths(Kind::kStrokePath).size(), 2u);
    // With no fill the shadow is stroked as well, one copy for the outline and one for the rim.
    EXPECT_EQ(Paths(Kind::kStrokePath, true).size(), 2u);
  }
  Paint(WindowsPlayDirectAccessStorage, 1000, 1000);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  const Box rim = Bounds(strokes[1]);
  // The near half of an end ellipse from 168 to 500, whose middle is 334.
  EXPECT_EQ(rim.l, 168);
  EXPECT_EQ(rim.r, 334);
}

}  // namespace
}  // namespace pdpptwin

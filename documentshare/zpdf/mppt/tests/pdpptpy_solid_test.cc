/*
 * Draws cans, cubes, bevels and folded corners through the WindowsPlay functions into a
 * RecordingContext and checks the recorded ops: corner points, paint order, shading and return
 * values. Each test builds a fill and a line format, plays one shape around the origin, then reads
 * the result back through the fixture's helpers as rounded pixel points. Fill and line code keep
 * state outside the fixture, so teardown resets it between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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
using Pts = std::vector<std::pair<int, int>>;

// Shapes are built around the centre (0, 0) so points read as the Part's.
constexpr tagPOINT kCentre{0, 0};

// Zeroes the whole struct first, so fields the solid kind doesn't set hold no stray bytes. Red
// sits in the low byte of the colour: 0x0000FF is pure red. That suits the shading checks, since a
// lighter red shows as green rising from zero and a darker one as red falling from full.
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
// Starts from the visible line and switches off only its dash style, which is enough to leave a
// shape without an outline.
tagPDPptLineFormat NoLine() {
  tagPDPptLineFormat l = Line();
  l.dashStyle = kPptNone;
  return l;
}

class SolidTest : public ::testing::Test {
 protected:
  // Map mode is set to pixels before any drawing, so the sizes passed to the shapes can be
  // compared directly with the recorded points.
  SolidTest() : gc_(&rec_, PDFloatRect{-1000, -1000, 2000, 2000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // Runs while the fixture's members are still alive, so the current context is cleared before gc_
  // is destroyed and no later test can reach it through a stale pointer.
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // Rebuilds the point list of each path painted with the given kind, in paint order. Only move
  // and line ops add points, and a second subpath joins the same list. Both fill and stroke end
  // the current path, even when the other kind was asked for, so points never leak from one path
  // into the next.
  std::vector<Pts> Paths(Kind kind) const {
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        // Points are read after the op's own transform and rounded to whole pixels, which lets
        // tests compare them exactly.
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
  // Gives the full ops, colour included, for the same paints that Paths(kFillPath) lists, so one
  // index refers to the same face in both.
  std::vector<RecordingContext::Op> Fills() const { return rec_.OpsOfKind(Kind::kFillPath); }

  // Must stay declared before gc_, which is constructed with its address and destroyed first.
  RecordingContext rec_;
  GraphicContext gc_;
};

// Returns lowest and highest y. An empty list gives {INT32_MAX, INT32_MIN}, a reversed range that
// matches no real shape.
std::pair<int, int> YRange(const Pts& p) {
  int lo = INT32_MAX, hi = INT32_MIN;
  for (const auto& [x, y] : p) lo = std::min(lo, y), hi = std::max(hi, y);
  return {lo, hi};
}

TEST_F(SolidTest, CanTopEllipseAndBottomArc) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  const float a = 0.25f;
  EXPECT_EQ(WindowsPlayCan(&gc_, 1, &a, 0, kCentre, tagPOINT{-50, -100}, tagSIZE{100, 200}, 0, 0, &fill, &line,
                           nullptr, nullptr),
            1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 2u);  // the body, then the lighter top over it
  // The top ellipse is 0.25 * 200 = 50 high, so it spans -100 to -50. The body starts at the
  // ellipse's middle, -100 + 25 = -75.
  EXPECT_EQ(YRange(fills[1]), (std::pair<int, int>{-100, -50}));
  EXPECT_EQ(YRange(fills[0]), (std::pair<int, int>{-75, 100}));
  EXPECT_GT(Fills()[1].color.g, Fills()[0].color.g);  // level 3: lighter
}

TEST_F(SolidTest, UnfilledCanIsAnOpenLine) {
  tagPDPptFillFormat fill = Solid(0);
  fill.kind = kPptNone;
  tagPDPptLineFormat line = Line();
  const float a = 0.25f;
  WindowsPlayCan(&gc_, 1, &a, 0, kCentre, tagPOINT{-50, -100}, tagSIZE{100, 200}, 0, 0, &fill, &line, nullptr,
                 nullptr);
  EXPECT_TRUE(Fills().empty());
  const auto strokes = Paths(Kind::kStrokePath);
  // Asserted rather than expected, because the lines below index into the list and must not run if
  // it is short.
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].front(), (std::pair<int, int>{-50, -75}));  // Lt
  EXPECT_EQ(strokes[0].back(), (std::pair<int, int>{50, -75}));    // Rt: not closed back to Lt
  EXPECT_EQ(YRange(strokes[0]).second, 100);
}

// Covers a zero count, NaN, infinity and a null array with a count of one. In each case the
// function returns 0 and must not have recorded a single op.
TEST_F(SolidTest, AdjustValuesMustBeThereAndFinite) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity(), a = 0.25f;
  EXPECT_EQ(WindowsPlayCan(&gc_, 0, &a, 0, kCentre, {}, tagSIZE{100, 200}, 0, 0, &fill, &line, nullptr, nullptr), 0);
  EXPECT_EQ(WindowsPlayCan(&gc_, 1, &nan, 0, kCentre, {}, tagSIZE{100, 200}, 0, 0, &fill, &line, nullptr, nullptr), 0);
  EXPECT_EQ(WindowsPlayFoldedCorner(&gc_, 1, &inf, 0, kCentre, {}, tagSIZE{100, 200}, 0, 0, &fill, &line, nullptr,
                                    nullptr),
            0);
  EXPECT_EQ(WindowsPlayFoldedCornerXML(&gc_, 1, nullptr, 0, kCentre, {}, tagSIZE{100, 200}, 0, 0, &fill, &line,
                                       nullptr, nullptr),
            0);
  EXPECT_TRUE(rec_.ops().empty());
}

TEST_F(SolidTest, CubeWithNoDepthIsItsFrontFace) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  EXPECT_EQ(WindowsPlayCube(&gc_, Rect{}, 0, 0, 0, kCentre, tagPOINT{-50, -40}, tagSIZE{100, 80}, 0, 0, &fill, &line,
                            nullptr, nullptr),
            1);
  const auto fills = Paths(Kind::kFillPath);
  // All three faces are still filled at zero depth; the front one comes first and covers the full
  // 100 by 80 box.
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(Pts(fills[0].begin(), fills[0].begin() + 4), (Pts{{-50, -40}, {-50, 40}, {50, 40}, {50, -40}}));
  // Drops the first cube's ops so the indices below count from the second cube.
  rec_.Clear();
  WindowsPlayCube(&gc_, Rect{}, 20, 10, 0, kCentre, tagPOINT{-50, -40}, tagSIZE{100, 80}, 0, 0, &fill, &line, nullptr,
                  nullptr);
  const auto faces = Paths(Kind::kFillPath);
  ASSERT_EQ(faces.size(), 3u);
  // Depth 20 by 10 shifts the back edge: it runs at y = -40 from -50 + 20 = -30 to 50, while the
  // front edge runs at y = -30 from -50 to 50 - 20 = 30.
  EXPECT_EQ(Pts(faces[1].begin(), faces[1].begin() + 4), (Pts{{-30, -40}, {-50, -30}, {30, -30}, {50, -40}}));
  EXPECT_GT(Fills()[1].color.g, 0.1);  // top: lighter
  EXPECT_LT(Fills()[2].color.r, Fills()[0].color.r);  // side: darker
}

TEST_F(SolidTest, XmlCubeWithAGradientFillsOnce) {
  tagPDPptFillFormat fill;
  std::memset(&fill, 0, sizeof fill);
  fill.kind = 3;
  fill.gradient.gradientKind = 2;
  fill.gradient.style = 1;
  fill.gradient.variant = 1;
  fill.gradient.color1 = 0xFF0000;
  fill.gradient.color2 = 0x00FF00;
  tagPDPptLineFormat line = NoLine();
  std::vector<std::string> painters;
  // The trace records the name of each painter called, which tells one gradient over the whole
  // shape from separate fills per face.
  SetFillTraceForTesting([&](const char* painter, tagPOINT, tagSIZE) { painters.push_back(painter); });
  WindowsPlayCubeXML(&gc_, Rect{}, 20, 10, 0, kCentre, tagPOINT{-50, -40}, tagSIZE{100, 80}, 0, 0, &fill, &line,
                     nullptr, nullptr);
  EXPECT_EQ(painters, std::vector<std::string>{"GradientWindowsRegion"});
  rec_.Clear();
  painters.clear();
  tagPDPptFillFormat solid = Solid(0x0000FF);
  WindowsPlayCubeXML(&gc_, Rect{}, 20, 10, 0, kCentre, tagPOINT{-50, -40}, tagSIZE{100, 80}, 0, 0, &solid, &line,
                     nullptr, nullptr);
  EXPECT_EQ(painters.size(), 3u);
  // The trace holds a reference to the local painters vector, so it has to be removed before this
  // body returns; TearDown would be too late.
  SetFillTraceForTesting(nullptr);
}

// A width of 30 exceeds half of the 40 unit side, so the border stops at 20 and the inner corners
// meet at (0, 0) instead of crossing over.
TEST_F(SolidTest, WideBevelCollapsesToTheCentre) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  EXPECT_EQ(WindowsPlayBevel(&gc_, 30, 0, kCentre, tagPOINT{-20, -20}, tagSIZE{40, 40}, 0, 0, &fill, &line, nullptr,
                             nullptr, nullptr),
            1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 5u);
  // The left face: two outer corners, then the inner ones, both at the centre.
  EXPECT_EQ(Pts(fills[1].begin(), fills[1].begin() + 4), (Pts{{-20, -20}, {-20, 20}, {0, 0}, {0, 0}}));
}

TEST_F(SolidTest, BevelWidthZeroPaintsThePlainRectangle) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  // A return of 0 doesn't mean nothing was drawn here: the rectangle is still filled and stroked
  // once.
  EXPECT_EQ(WindowsPlayBevel(&gc_, 0, 0, kCentre, tagPOINT{-20, -20}, tagSIZE{40, 40}, 0, 0, &fill, &line, nullptr,
                             nullptr, nullptr),
            0);
  EXPECT_EQ(Fills().size(), 1u);
  EXPECT_EQ(rec_.OpsOfKind(Kind::kStrokePath).size(), 1u);
}

// The width is scaled per axis by size over reference: 10 * 200 / 100 = 20 across and 10 * 50 /
// 100 = 5 down.
TEST_F(SolidTest, BevelWithAReferenceSizeScalesItsBorder) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  const tagSIZE reference{100, 100};
  WindowsPlayBevel(&gc_, 10, 0, kCentre, tagPOINT{-100, -25}, tagSIZE{200, 50}, 0, 0, &fill, &line, nullptr, nullptr,
                   &reference);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 5u);
  // I0 = (20 - 100, 5 - 25), I1 = (20 - 100, 25 - 5).
  EXPECT_EQ(fills[1][2], (std::pair<int, int>{-80, 20}));
  EXPECT_EQ(fills[1][3], (std::pair<int, int>{-80, -20}));
}

TEST_F(SolidTest, XmlFoldedCornerTip) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = NoLine();
  // The cut is taken from the shorter side, 0.25 * 100 = 25, not from the width of 300.
  const float a = 0.25f;
  EXPECT_EQ(WindowsPlayFoldedCornerXML(&gc_, 1, &a, 0, kCentre, tagPOINT{-150, -50}, tagSIZE{300, 100}, 0, 0, &fill,
                                       &line, nullptr, nullptr),
            1);
  const auto fills = Paths(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 2u);
  // The page's cut runs 25 in from the corner on both edges.
  EXPECT_EQ(Pts(fills[0].begin(), fills[0].begin() + 5),
            (Pts{{-150, -50}, {-150, 50}, {125, 50}, {150, 25}, {150, -50}}));
  const Pts& fold = fills[1];
  EXPECT_EQ(fold.front(), (std::pair<int, int>{125, 50}));
  // The fold's tip lies a fifth of the cut inside its inner corner: (125 + 5, 25 + 5). It is
  // searched for, so its position in the path is free.
  EXPECT_NE(std::find(fold.begin(), fold.end(), std::pair<int, int>{130, 30}), fold.end());
  EXPECT_LT(Fills()[1].color.r, Fills()[0].color.r);  // the fold is darker
}

TEST_F(SolidTest, FoldedCornerFoldStartsAtTheCut) {
  tagPDPptFillFormat fill = Solid(0x0000FF);
  tagPDPptLineFormat line = Line();
  const float a = 0.75f;
  EXPECT_EQ(WindowsPlayFoldedCorner(&gc_, 1, &a, 0, kCentre, tagPOINT{-100, -100}, tagSIZE{200, 200}, 0, 0, &fill,
                                    &line, nullptr, nullptr),
            1);
  const auto strokes = Paths(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 2u);
  // With a = 0.75 the cut begins at (0.75 - 0.5) * 200 = 50 on the bottom edge and ends at the
  // same distance down the right edge. The fold's stroke must share both ends with the page
  // outline.
  EXPECT_EQ(strokes[1].front(), (std::pair<int, int>{50, 100}));  // P2 = ((a - 1/2) cx, cy / 2)
  EXPECT_EQ(strokes[1].back(), (std::pair<int, int>{100, 50}));   // P3
}

}  // namespace
}  // namespace pdpptwin

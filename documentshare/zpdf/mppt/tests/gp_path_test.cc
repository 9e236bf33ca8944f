/*
 * Checks how outlines given as points with a type byte each become drawing paths, and which
 * arrowheads their open figures receive. GpPath converts the outline itself, while
 * MakeLineBeginCapPath and MakeLineEndCapPath walk the same data to find each figure's ends and
 * directions. The arrowhead tests compare that walk with heads made directly by CreateLineCapPath,
 * so they test the chosen end and angle rather than the head's shape. A last test pins what
 * GdiplusPathGenerator returns.
 */
#include "documentshare/zpdf/mppt/GdiplusRender/gp_path.h"

#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_path_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace GdiplusRender {
namespace {

using platform::gfx::Path;
using pd_geometric::Point;

// Both vectors must have the same length, because only the number of points is passed on. In these
// tests 0x40 added to a type starts a figure and 0x80 closes it.
pd_geometric::Path Outline(const std::vector<Point>& pts, const std::vector<unsigned char>& types) {
  return pd_geometric::Path(pts.data(), types.data(), static_cast<long>(pts.size()), nullptr,
                            pd_geometric::PathFillNormal, pd_geometric::PathStrokeNormal);
}

tagPDPptLineFormat Triangles() {
  tagPDPptLineFormat l{};
  l.width = 3;
  l.startArrowStyle = l.endArrowStyle = 2;
  l.startLengthClass = l.endLengthClass = l.startWidthClass = l.endWidthClass = 2;
  return l;
}

std::vector<Path::Op> Ops(const Path& p) {
  std::vector<Path::Op> out;
  for (const auto& e : p.elements()) out.push_back(e.op);
  return out;
}

// The head the walker should have made at `end` along `angle`.
Path Expected(CGPoint end, double angle, bool begin) {
  CGPoint stop = end;
  // The moved stop is dropped here; the tests compare the head alone.
  auto cap = CreateLineCapPath(Triangles(), end, static_cast<float>(angle), begin, stop, 1);
  return cap ? *cap : Path();
}

// Compares three points per element but not the operation. A failed size check leaves this helper
// only, and the calling test goes on.
void ExpectSamePoints(const Path& got, const Path& want) {
  ASSERT_EQ(got.elements().size(), want.elements().size());
  for (size_t i = 0; i < got.elements().size(); ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(got.elements()[i].p[k].x, want.elements()[i].p[k].x, 1e-3) << i;
      EXPECT_NEAR(got.elements()[i].p[k].y, want.elements()[i].p[k].y, 1e-3) << i;
    }
}

TEST(GpPathConversion, OnePointIsEmpty) {
  pd_geometric::Path one = Outline({{5, 5}}, {0x41});
  EXPECT_TRUE(GpPath(one).path().IsEmpty());
}

TEST(GpPathConversion, ClosedTriangleWithoutArrowheads) {
  pd_geometric::Path tri = Outline({{0, 0}, {100, 0}, {0, 100}}, {0x41, 0x01, 0x81});
  const GpPath gp(tri);
  using Op = Path::Op;
  // The closing edge appears as a line of its own before the close, hence three lines for three
  // points.
  EXPECT_EQ(Ops(gp.path()), (std::vector<Op>{Op::kMove, Op::kLine, Op::kLine, Op::kLine, Op::kClose}));
  EXPECT_TRUE(gp.path().Contains({20, 20}));
  EXPECT_FALSE(gp.path().Contains({80, 80}));
  // No head is reported in two ways: an empty path for the beginning, a null pointer for the end.
  EXPECT_TRUE(MakeLineBeginCapPath(&tri, Triangles()).IsEmpty());
  EXPECT_EQ(MakeLineEndCapPath(&tri, Triangles()), nullptr);
}

TEST(GpPathConversion, PointsAfterACloseBelongToNoFigure) {
  pd_geometric::Path p =
      Outline({{0, 0}, {10, 0}, {0, 10}, {50, 50}, {60, 60}, {70, 0}, {80, 0}}, {0x41, 1, 0x81, 1, 1, 0x41, 1});
  const GpPath gp(p);
  const Path& got = gp.path();
  const platform::gfx::Rect box = got.BoundingBox();
  EXPECT_EQ(box.max_y(), 10);  // (50, 50) and (60, 60) are dropped
  EXPECT_EQ(box.max_x(), 80);
}

TEST(GpPathConversion, CurvesEllipsesAndArcs) {
  // Curve from (0, 0); an ellipse in the box (10, 10)-(30, 20); an arc.
  pd_geometric::Path p = Outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {30, 20}, {10, 10}, {0, 0}, {40, 40}, {0, 90}},
                                 {0x41, 3, 3, 3, 0x45, 5, 0x46, 6, 4});
  const GpPath gp(p);
  const Path& got = gp.path();
  // The ellipse's box is given from its bottom right corner to its top left, so this also shows
  // that the order of corners does not matter. (11, 11) is inside the box but outside the curve:
  // 0.81 + 0.64 is above 1.
  EXPECT_TRUE(got.Contains({20, 15}));
  EXPECT_FALSE(got.Contains({11, 11}));
  // The arc about (20, 20) from 0 to 90 degrees ends at (20, 40).
  ASSERT_TRUE(got.HasCurrentPoint());
  EXPECT_NEAR(got.CurrentPoint().x, 20, 1e-9);
  EXPECT_NEAR(got.CurrentPoint().y, 40, 1e-9);
  // A flat arc adds nothing.
  pd_geometric::Path flat = Outline({{0, 0}, {0, 0}, {40, 0}, {0, 90}}, {0x41, 6, 6, 4});
  EXPECT_EQ(GpPath(flat).path().BoundingBox().width(), 0);
}

TEST(GpPathArrowheads, OpenPolylineGetsBothHeads) {
  pd_geometric::Path p = Outline({{10, 10}, {50, 10}, {50, 60}}, {0x41, 1, 1});
  // Heads point out of the line, so the first one looks away from the second point, to the left.
  ExpectSamePoints(MakeLineBeginCapPath(&p, Triangles()), Expected({10, 10}, M_PI, true));
  auto end = MakeLineEndCapPath(&p, Triangles());
  ASSERT_NE(end, nullptr);
  ExpectSamePoints(*end, Expected({50, 60}, M_PI / 2, false));
}

TEST(GpPathArrowheads, ArcDirections) {
  struct Case {
    int sweep;
    double beginAngle, endAngle;
    CGPoint endPoint;
  } cases[] = {{90, -M_PI / 2, M_PI, {20, 40}}, {-90, M_PI / 2, -M_PI, {20, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sweep);
    pd_geometric::Path p = Outline({{0, 0}, {40, 40}, {0, c.sweep}}, {0x46, 6, 4});
    // The arc starts at (40, 20), right of its centre. A sweep of 90 leaves towards +y, so the
    // beginning head points to -y; a sweep of -90 swaps this.
    ExpectSamePoints(MakeLineBeginCapPath(&p, Triangles()), Expected({40, 20}, c.beginAngle, true));
    auto end = MakeLineEndCapPath(&p, Triangles());
    ASSERT_NE(end, nullptr);
    ExpectSamePoints(*end, Expected(c.endPoint, c.endAngle, false));
  }
}

TEST(GpPathArrowheads, EllipsesAndZeroWidthArcsGetNone) {
  pd_geometric::Path ellipse = Outline({{0, 0}, {40, 40}}, {0x45, 5});
  EXPECT_TRUE(MakeLineBeginCapPath(&ellipse, Triangles()).IsEmpty());
  EXPECT_EQ(MakeLineEndCapPath(&ellipse, Triangles()), nullptr);
  pd_geometric::Path thin = Outline({{0, 0}, {0, 40}, {0, 90}}, {0x46, 6, 4});
  EXPECT_TRUE(MakeLineBeginCapPath(&thin, Triangles()).IsEmpty());
  EXPECT_EQ(MakeLineEndCapPath(&thin, Triangles()), nullptr);
}

TEST(GpPathArrowheads, CurveOnlyFigureAimsFromItsFirstPoint) {
  pd_geometric::Path p = Outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {0x41, 3, 3, 3});
  auto end = MakeLineEndCapPath(&p, Triangles());
  ASSERT_NE(end, nullptr);
  // The angle runs from the figure's first point (0, 0) to the curve's end (10, 0), giving 0. The
  // last control point (10, 10) would give -90 degrees instead.
  ExpectSamePoints(*end, Expected({10, 0}, 0, false));
}

TEST(GpPathArrowheads, EveryOpenFigureGetsItsOwn) {
  pd_geometric::Path p = Outline({{0, 0}, {10, 0}, {0, 50}, {0, 60}}, {0x41, 1, 0x41, 1});
  Path begin = Expected({0, 0}, M_PI, true);
  // Heads are gathered into one path in the order of the figures. This one points up, away from
  // (0, 60).
  begin.Append(Expected({0, 50}, 3 * M_PI / 2, true));
  ExpectSamePoints(MakeLineBeginCapPath(&p, Triangles()), begin);
  Path end = Expected({10, 0}, 0, false);
  end.Append(Expected({0, 60}, M_PI / 2, false));
  auto got = MakeLineEndCapPath(&p, Triangles());
  ASSERT_NE(got, nullptr);
  ExpectSamePoints(*got, end);
}

TEST(GdiplusPathGenerator, MakesNoPointsAndKeepsTheCallersPoint) {
  GdiplusPathGenerator gen;
  pd_geometric::Rect box;
  box.width = box.height = 10;
  pd_geometric::Point* pts = nullptr;
  unsigned char* types = nullptr;
  EXPECT_FALSE(gen.MakeArcPoints(box, 0, 90, pts, types));
  EXPECT_FALSE(gen.MakeEllipsePoints(box, pts, types));
  EXPECT_EQ(pts, nullptr);
  EXPECT_EQ(types, nullptr);
  Point p(7, -3);
  // The call reports success yet leaves the point as it was, so the result does not tell a caller
  // that a point was computed.
  EXPECT_TRUE(gen.GetPointInEllipseByAnlge(box, 45, p));
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, -3);
}

}  // namespace
}  // namespace GdiplusRender

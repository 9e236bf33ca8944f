/*
 * Builds small shapes with Path and compares their bounds, hit tests and stored elements with
 * values worked out from the geometry. The corner-rounding cases rely on the element order: the
 * move is element 0, the joining line element 1, and the arc's curves follow. Later tests
 * transform, append and replay whole paths. Each test makes its own paths, so the tests share no
 * state.
 */
#include "platform/gfx/path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/recording_context.h"

namespace platform::gfx {
namespace {

TEST(GfxPath, EllipseBoxAndContainment) {
  Path p;
  p.AddEllipseInRect(Rect(10, 20, 40, 20));
  const Rect box = p.BoundingBox();
  EXPECT_NEAR(box.min_x(), 10, 1e-9);
  EXPECT_NEAR(box.max_x(), 50, 1e-9);
  EXPECT_NEAR(box.min_y(), 20, 1e-9);
  EXPECT_NEAR(box.max_y(), 40, 1e-9);
  EXPECT_TRUE(p.Contains({30, 30}));
  // The centre is (30, 30) and the half-axes are 20 and 10: this point gives (19/20)^2 = 0.90,
  // just inside, while (12, 22) gives 0.81 + 0.64 = 1.45, outside.
  EXPECT_TRUE(p.Contains({49, 30}));
  EXPECT_FALSE(p.Contains({12, 22}));  // the box's corner
}

TEST(GfxPath, ArcUnderVerticalScale) {
  Path p;
  p.AddArc({100, 100}, 10, 0.5, 0, M_PI);
  ASSERT_TRUE(p.HasCurrentPoint());
  EXPECT_NEAR(p.CurrentPoint().x, 90, 1e-9);
  EXPECT_NEAR(p.CurrentPoint().y, 100, 1e-9);
  // The largest y is 100 + 10 * 0.5 = 105 only if the sweep from 0 to pi runs through increasing
  // y.
  EXPECT_NEAR(p.BoundingBox().max_y(), 105, 1e-6);
  // Joined to what came before by a line.
  Path q;
  q.MoveTo({0, 0});
  q.AddArc({100, 100}, 10, 1, -M_PI / 2, 0);
  EXPECT_EQ(q.elements()[1].op, Path::Op::kLine);
  EXPECT_NEAR(q.elements()[1].p[0].y, 90, 1e-9);
}

TEST(GfxPath, ArcToPointRoundsTheCornerBetweenTwoLines) {
  struct Case {
    Point from, corner, to;
    double radius;
    Point tangent1, tangent2, mid;  // where the arc starts, ends, its middle
  } cases[] = {
      {{10, 0}, {10, 10}, {0, 10}, 4, {10, 6}, {6, 10}, {6 + 4 * M_SQRT1_2, 6 + 4 * M_SQRT1_2}},
      {{0, 0}, {0, -10}, {10, -10}, 2, {0, -8}, {2, -10}, {2 - 2 * M_SQRT1_2, -8 - 2 * M_SQRT1_2}},
      // An obtuse corner: the tangent points lie r / tan(67.5 deg) away.
      {{0, 0}, {10, 0}, {20, 10}, 3, {10 - 3 * std::tan(M_PI / 8), 0},
       {10 + 3 * std::tan(M_PI / 8) * M_SQRT1_2, 3 * std::tan(M_PI / 8) * M_SQRT1_2}, {}},
  };
  for (const Case& c : cases) {
    Path p;
    p.MoveTo(c.from);
    p.ArcToPoint(c.corner, c.to, c.radius);
    ASSERT_GE(p.elements().size(), 3u);
    EXPECT_EQ(p.elements()[1].op, Path::Op::kLine);
    EXPECT_NEAR(p.elements()[1].p[0].x, c.tangent1.x, 1e-9);
    EXPECT_NEAR(p.elements()[1].p[0].y, c.tangent1.y, 1e-9);
    EXPECT_NEAR(p.CurrentPoint().x, c.tangent2.x, 1e-9);
    EXPECT_NEAR(p.CurrentPoint().y, c.tangent2.y, 1e-9);
    // A mid left at {} skips this check, as for the obtuse corner.
    if (c.mid.x != 0 || c.mid.y != 0) {
      // One quarter curve: its middle lies on the circle.
      const Path::Element& e = p.elements()[2];
      ASSERT_EQ(e.op, Path::Op::kCurve);
      // A curve element holds no start point, so the first tangent point supplies it; m is then
      // the cubic at t = 1/2, with weights 1, 3, 3, 1 over 8.
      const Point a = c.tangent1, b = e.p[0], d = e.p[1], z = e.p[2];
      const Point m{(a.x + 3 * b.x + 3 * d.x + z.x) / 8, (a.y + 3 * b.y + 3 * d.y + z.y) / 8};
      EXPECT_NEAR(m.x, c.mid.x, 1e-3);
      EXPECT_NEAR(m.y, c.mid.y, 1e-3);
    }
  }
  // No radius, no current point, or a straight run: a line to the corner.
  for (double r : {0.0, -1.0}) {
    Path p;
    p.MoveTo({0, 0});
    p.ArcToPoint({5, 0}, {5, 5}, r);
    ASSERT_EQ(p.elements().size(), 2u);
    EXPECT_EQ(p.CurrentPoint(), (Point{5, 0}));
  }
  Path straight;
  straight.MoveTo({0, 0});
  // On a straight run r / tan(90 deg) is 0, so both tangent points fall on the corner.
  straight.ArcToPoint({5, 0}, {10, 0}, 2);
  EXPECT_EQ(straight.CurrentPoint(), (Point{5, 0}));
  Path fresh;
  fresh.ArcToPoint({5, 0}, {10, 0}, 2);
  EXPECT_EQ(fresh.CurrentPoint(), (Point{5, 0}));
}

TEST(GfxPath, WindingAndEvenOdd) {
  Path p;  // two squares the same way round, one inside the other
  const Point outer[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const Point inner[4] = {{25, 25}, {75, 25}, {75, 75}, {25, 75}};
  p.AddLines(outer, 4);
  p.Close();
  p.AddLines(inner, 4);
  p.Close();
  // Both squares add to the winding at (50, 50), giving 2, which is nonzero and so filled; under
  // even-odd the same 2 is even, so outside.
  EXPECT_TRUE(p.Contains({50, 50}, FillRule::kWinding));
  EXPECT_FALSE(p.Contains({50, 50}, FillRule::kEvenOdd));
  EXPECT_TRUE(p.Contains({10, 50}, FillRule::kEvenOdd));
  EXPECT_FALSE(p.Contains({150, 50}));
}

TEST(GfxPath, TransformedAndAppended) {
  Path a;
  a.MoveTo({1, 2});
  a.LineTo({3, 4});
  // The scaling acts first: (3, 4) becomes (6, 8), then (16, 8). The other order would give (26,
  // 8).
  const Path b = a.Transformed(AffineTransform::Translation(10, 0).Concat(AffineTransform::Scaling(2, 2)));
  EXPECT_EQ(b.elements()[1].p[0], (Point{16, 8}));
  EXPECT_EQ(b.CurrentPoint(), (Point{16, 8}));
  Path c = a;
  c.Append(b);
  EXPECT_EQ(c.elements().size(), 4u);
  EXPECT_EQ(c.CurrentPoint(), (Point{16, 8}));
  EXPECT_EQ(Path().BoundingBox().width(), 0);
}

TEST(GfxPath, AddToReplaysOnTheContext) {
  RecordingContext ctx;
  Path p;
  p.AddEllipseInRect(Rect(0, 0, 10, 10));
  p.AddTo(ctx);
  ctx.FillPath();
  ASSERT_FALSE(ctx.ops().empty());
}

}  // namespace
}  // namespace platform::gfx

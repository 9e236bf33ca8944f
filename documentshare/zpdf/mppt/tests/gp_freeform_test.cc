// Freeforms: marked point lists parsed into sub-paths, arrowheads and
// shortened lines, merging; curved arrows and the oval callout.
#include "documentshare/zpdf/mppt/GdiplusRender/gp_freeform.h"

#include <gtest/gtest.h>

#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_own_painting.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace GdiplusRender {
namespace {

using platform::gfx::Point;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using Op = CGPath::Op;

// Records drawing operations instead of painting, with a 100 x 100 box at the origin, a solid
// fill, a plain line and neither shadow nor arrowheads. Tests change the settings first and then
// call Property. The property points at gc, so the Scene has to outlive it.
struct Scene {
  RecordingContext rec;
  GraphicContext gc{&rec, nullptr, 0};
  tagPOINT position{0, 0}, centre{50, 50};
  tagSIZE size{100, 100};
  tagPDPptFillFormat fill{};
  tagPDPptLineFormat line{};
  tagPDPptShadowFormat shadow{};
  tagPDPptThreeDFormat threeD{};
  float adjust[2] = {0, 0};
  // While this is 0, Property passes no adjust values at all, so a test that fills adjust has to
  // set the count too.
  unsigned long adjustCount = 0;
  Scene() {
    fill.kind = 1;
    line.dashStyle = 1;
    line.lineStyle = 1;
    line.pattern = kPptNone;
    line.width = 4;
    line.startArrowStyle = line.endArrowStyle = kPptNone;
    shadow.type = kPptNone;
  }
  tagShapeDrawingProperty Property() {
    return tagShapeDrawingProperty(&gc, position, size, centre, 0, 0, 0, adjustCount ? adjust : nullptr,
                                   adjustCount, fill, line, shadow, threeD, nullptr);
  }
};

// Builds the two parallel lists a freeform is parsed from. CFreeform receives one count for both,
// so each Add needs as many marks as points.
struct List {
  std::vector<tagPOINT> points;
  std::vector<long> marks;
  void Add(std::vector<long> m, std::vector<tagPOINT> p) {
    marks.insert(marks.end(), m.begin(), m.end());
    points.insert(points.end(), p.begin(), p.end());
  }
  // A block header (not drawn) with its settings, its points, its end.
  void Block(long stroke, long flag, long fillType, std::vector<long> m, std::vector<tagPOINT> p) {
    // Mark 7 opens the block, and the three marks after it are read as stroke, flag and fill type
    // rather than as kinds of point. Their points only keep the lists level.
    Add({7, stroke, flag, fillType}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    Add(m, p);
    // The end mark repeats the last point, so it does not widen the box around all points. The
    // list p must not be empty.
    Add({8}, {p.back()});
  }
};

// Keeps the order of operations and drops the coordinates, so that a figure's structure can be
// compared in one step.
std::vector<Op> Ops(const CGPath& p) {
  std::vector<Op> out;
  for (const auto& e : p.elements()) out.push_back(e.op);
  return out;
}

TEST(CFreeformTest, EightMarkBlock) {
  Scene s;
  tagShapeDrawingProperty p = s.Property();
  List l;
  // Eight entries give only three operations: four belong to the header and the last is the end
  // mark. Their points (9, 9) and (99, 99) would show up in the path if they were drawn by
  // mistake.
  l.Add({7, 1, 0, 5, 2, 0, 0, 8}, {{9, 9}, {9, 9}, {9, 9}, {9, 9}, {10, 10}, {20, 10}, {20, 30}, {99, 99}});
  CFreeform f(p, l.points.size(), l.points.data(), l.marks.data());
  ASSERT_EQ(f.GetRecords().size(), 1u);
  const tagXmlPath& r = f.GetRecords()[0];
  EXPECT_EQ(r.strokeType, 1);
  EXPECT_EQ(r.fillType, 5);
  EXPECT_EQ(Ops(r.path), (std::vector<Op>{Op::kMove, Op::kLine, Op::kLine}));
  EXPECT_EQ(r.path.elements()[0].p[0], (Point{10, 10}));
  EXPECT_EQ(r.path.elements()[2].p[0], (Point{20, 30}));
}

TEST(CFreeformTest, ClosedFigureThenASecond) {
  Scene s;
  tagShapeDrawingProperty p = s.Property();
  List l;
  // Mark 6 draws a line to its point and then closes the figure, which yields two operations. The
  // next mark 2 starts a new figure within the same block.
  l.Block(1, 0, 5, {2, 0, 0, 6, 2, 0}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {50, 50}, {60, 60}});
  CFreeform f(p, l.points.size(), l.points.data(), l.marks.data());
  // Both records have the same settings, so they merge into one path of
  // two figures.
  ASSERT_EQ(f.GetRecords().size(), 1u);
  EXPECT_EQ(Ops(f.GetRecords()[0].path),
            (std::vector<Op>{Op::kMove, Op::kLine, Op::kLine, Op::kLine, Op::kClose, Op::kMove, Op::kLine}));
}

TEST(CFreeformTest, MergingNeedsEqualSettings) {
  for (long secondFill : {5L, 4L}) {
    Scene s;
    tagShapeDrawingProperty p = s.Property();
    List l;
    l.Block(1, 0, 5, {2, 0}, {{0, 0}, {10, 0}});
    // A fill type of 5 equals the first block's, so the two become one record. A 4 keeps them
    // apart, although the stroke and flag still agree.
    l.Block(1, 0, secondFill, {2, 0}, {{0, 5}, {10, 5}});
    CFreeform f(p, l.points.size(), l.points.data(), l.marks.data());
    EXPECT_EQ(f.GetRecords().size(), secondFill == 5 ? 1u : 2u);
  }
}

// An unfilled line with a triangle start head (width 4, classes 2, 2):
// the head record comes first (no merging), and the line starts 9.6668
// along it, truncated.
TEST(CFreeformTest, StartHeadShortensAnUnfilledLine) {
  Scene s;
  s.fill.kind = kPptNone;
  s.line.startArrowStyle = 2;
  s.line.startLengthClass = s.line.startWidthClass = 2;
  tagShapeDrawingProperty p = s.Property();
  List l;
  l.Block(1, 0, 0, {2, 0}, {{100, 100}, {200, 100}});
  l.points[0] = l.points[1] = l.points[2] = l.points[3] = {100, 100};
  CFreeform f(p, l.points.size(), l.points.data(), l.marks.data());
  // The indexes below rely on this order: record 0 is the head, with stroke type 3 for a start
  // head, and record 1 is the line.
  ASSERT_EQ(f.GetRecords().size(), 2u);
  EXPECT_EQ(f.GetRecords()[0].strokeType, 3);
  // The shortened start is 100 + 9.6668 = 109.6668, and dropping the fraction gives 109.
  EXPECT_EQ(f.GetRecords()[1].path.elements()[0].p[0], (Point{109, 100}));
}

// A closed outline (last point on the first) gets its end head on the
// point before the last, pointing from the point before that.
TEST(CFreeformTest, EndHeadOfAClosedOutline) {
  Scene s;
  s.line.endArrowStyle = 3;
  s.line.endLengthClass = s.line.endWidthClass = 1;
  tagShapeDrawingProperty p = s.Property();
  List l;
  // No mark 7 opens a block here, so the points make no sub-path of their own and the single
  // record below is the head, with stroke type 4 for an end head.
  l.Add({2, 0, 0, 0}, {{0, 0}, {50, 0}, {50, 40}, {0, 0}});
  CFreeform f(p, l.points.size(), l.points.data(), l.marks.data());
  ASSERT_EQ(f.GetRecords().size(), 1u);
  EXPECT_EQ(f.GetRecords()[0].strokeType, 4);
  // The head points from (50, 0) down to (50, 40), so its lowest edge is near 40. Placed on the
  // closing point, it would lie around the origin and fail both bounds.
  const platform::gfx::Rect head = f.GetRecords()[0].path.BoundingBox();
  EXPECT_NEAR(head.max_y(), 40, 3);  // around (50, 40), not (0, 0)
  EXPECT_GT(head.min_x(), 40);
}

TEST(CFreeformTest, BrokenBlocksDrawNothing) {
  // A mark of 1 starts a curve that needs two more points after it inside the block, and a current
  // point before it. Each row breaks one such rule.
  struct Case {
    std::vector<long> marks;
  } cases[] = {
      {{7, 1, 0, 5, 2, 0, 1, 8}},     // a curve on the block's last point
      {{7, 1, 0, 5, 2, 1, 0, 8}},     // a curve on the second-to-last point
      {{7, 1, 0, 5, 8, 2, 0, 0}},     // an end mark right after the header
      {{7, 1, 0, 5, 1, 0, 0, 8}},     // a curve first
  };
  for (const Case& c : cases) {
    Scene s;
    tagShapeDrawingProperty p = s.Property();
    std::vector<tagPOINT> pts(c.marks.size(), tagPOINT{5, 5});
    // Spreads the points out to x = 0, 10, 20 and so on, so that no two coincide and the marks
    // alone make the block fail.
    for (size_t i = 0; i < pts.size(); ++i) pts[i].x = int32_t(10 * i);
    CFreeform f(p, pts.size(), pts.data(), c.marks.data());
    // The whole block is dropped, including the valid lines in front of a bad curve. Draw then has
    // to cope with an empty list.
    EXPECT_TRUE(f.GetRecords().empty());
    f.Draw();
    EXPECT_TRUE(s.rec.OpsOfKind(Kind::kFillPath).empty());
    EXPECT_TRUE(s.rec.OpsOfKind(Kind::kStrokePath).empty());
  }
  // An end mark without a start mark opens nothing.
  Scene s;
  tagShapeDrawingProperty p = s.Property();
  std::vector<long> marks = {2, 0, 8, 0};
  std::vector<tagPOINT> pts(4, tagPOINT{1, 1});
  CFreeform f(p, 4, pts.data(), marks.data());
  EXPECT_TRUE(f.GetRecords().empty());
}

// Filled with the box of all points as the brush box; stroked.
TEST(CFreeformTest, Paints) {
  Scene s;
  tagShapeDrawingProperty p = s.Property();
  List l;
  l.Block(1, 0, 5, {2, 0, 0, 6}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  CFreeform f(p, l.points.size(), l.points.data(), l.marks.data());
  // The block becomes one record, so drawing it gives a single fill and a single stroke.
  EXPECT_EQ(f.Draw(), 1);
  EXPECT_EQ(s.rec.OpsOfKind(Kind::kFillPath).size(), 1u);
  EXPECT_EQ(s.rec.OpsOfKind(Kind::kStrokePath).size(), 1u);
}

TEST(OvalCallout, BrushBoxTakesInTheTip) {
  // The tip is the centre plus adjust times size, and the box grows just enough to hold it. In the
  // first row the tip is (50 - 70, 25 + 60) = (-20, 85), so the box runs from (-20, 0) to (100,
  // 85) and measures 120 x 85. Halves round away from zero, for negative offsets too.
  struct Case {
    tagPOINT position, centre;
    tagSIZE size;
    float a0, a1;
    tagPOINT origin;
    tagSIZE box;
  } cases[] = {
      {{0, 0}, {50, 25}, {100, 50}, -0.7f, 1.2f, {-20, 0}, {120, 85}},
      {{0, 0}, {2, 2}, {4, 4}, 0.125f, 0, {0, 0}, {4, 4}},     // 0.5 rounds to 1: tip (3, 2)
      {{0, 0}, {0, 0}, {4, 4}, -0.125f, 0, {-1, 0}, {5, 4}},   // -0.5 gives -1
  };
  for (const Case& c : cases) {
    Scene s;
    s.position = c.position;
    s.centre = c.centre;
    s.size = c.size;
    s.adjust[0] = c.a0;
    s.adjust[1] = c.a1;
    s.adjustCount = 2;
    tagShapeDrawingProperty p = s.Property();
    COvalCallout callout(p, nullptr);
    tagPOINT origin{};
    tagSIZE box{};
    // The path is empty, so the result can only come from the shape's box and the tip.
    const GpPath none(CGPath(), pd_geometric::PathFillNormal, pd_geometric::PathStrokeNormal);
    EXPECT_EQ(callout.GetPathBoundRect(origin, box, none), 1);
    EXPECT_EQ(origin.x, c.origin.x) << c.a0;
    EXPECT_EQ(origin.y, c.origin.y) << c.a0;
    EXPECT_EQ(box.cx, c.box.cx) << c.a0;
    EXPECT_EQ(box.cy, c.box.cy) << c.a0;
  }
}

// Four closed squares at x = 0, 100, 200, 300.
class FourSquares : public pd_geometric::Shape {
 public:
  // Makes as many squares as asked for, so that tests can also offer too few paths. Square i
  // starts at x = 100 * i, which lets Strokes recover its number from a coordinate.
  explicit FourSquares(int count) : Shape(pd_geometric::GeometricProperty()) {
    for (int i = 0; i < count; ++i) {
      const pd_geometric::Point pts[] = {{100 * i, 0}, {100 * i + 50, 0}, {100 * i + 50, 50}, {100 * i, 50}};
      const unsigned char types[] = {0x41, 0x01, 0x01, 0x81};
      AddPath(std::make_shared<pd_geometric::Path>(pts, types, 4, nullptr, pd_geometric::PathFillNormal,
                                                   pd_geometric::PathStrokeNormal));
    }
  }
  bool MakePaths() override { return true; }
};

// Which square each stroke outlines (by its first point), and whether a
// clip was set just before it.
std::vector<std::pair<int, bool>> Strokes(const RecordingContext& rec) {
  std::vector<std::pair<int, bool>> out;
  bool clipped = false;
  // A clip outline also begins with a move, but the stroked path follows it and overwrites the
  // number, so the value at the stroke is the stroked square.
  int square = -1;
  for (const auto& op : rec.ops()) {
    if (op.kind == Kind::kClipToPath) clipped = true;
    // A restore ends the clip, so later strokes count as unclipped until another clip is set.
    if (op.kind == Kind::kRestore) clipped = false;
    if (op.kind == Kind::kMoveTo) square = int(op.points[0].x) / 100;
    if (op.kind == Kind::kStrokePath) out.push_back({square, clipped});
  }
  return out;
}

TEST(CurvedArrows, StrokeOrders) {
  Scene right;
  tagShapeDrawingProperty p = right.Property();
  // Both arrows use the same four squares but stroke only the first two. The clipped stroke comes
  // first in each: path 1 for the right arrow and path 0 for the left one.
  FourSquares shape(4);
  CCurvedRightArrow(p, &shape).Stroke();
  EXPECT_EQ(Strokes(right.rec), (std::vector<std::pair<int, bool>>{{1, true}, {0, false}}));

  Scene left;
  tagShapeDrawingProperty q = left.Property();
  CCurvedLeftArrow(q, &shape).Stroke();
  EXPECT_EQ(Strokes(left.rec), (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));
}

TEST(CurvedArrows, RightFillOrderAndTooFewPaths) {
  Scene s;
  // Opaque red tells the plain fills from the black shading by their red channel.
  s.fill.color = {0x0000FF, 0};
  tagShapeDrawingProperty p = s.Property();
  FourSquares shape(4);
  EXPECT_EQ(CCurvedRightArrow(p, &shape).Fill(), 1);
  const auto fills = s.rec.OpsOfKind(Kind::kFillPath);
  // Stops the test here if the count is wrong, since the lines below index three fills.
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].color.r, 1);                  // path 1 in red, clipped to path 2
  EXPECT_NEAR(fills[1].color.a, 0.2, 1e-6);        // path 1 shaded black
  EXPECT_EQ(fills[2].color.r, 1);                  // path 0 last

  // Neither no path nor a single one is enough. The calls answer 0 before anything is filled, so
  // no half-drawn arrow is left behind.
  for (int count : {0, 1}) {
    Scene t;
    tagShapeDrawingProperty q = t.Property();
    FourSquares few(count);
    EXPECT_EQ(CCurvedLeftArrow(q, &few).Fill(), 0);
    EXPECT_EQ(CCurvedRightArrow(q, &few).Fill(), 0);
    EXPECT_EQ(CCurvedRightArrow(q, &few).Stroke(), 0);
    EXPECT_TRUE(t.rec.OpsOfKind(Kind::kFillPath).empty());
  }
}

}  // namespace
}  // namespace GdiplusRender

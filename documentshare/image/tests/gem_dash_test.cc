/*
 * Checks dashed lines, dashed curves and basic path actions by drawing into a recording context
 * and reading back the operations it logged. The fixture makes its graphic context the current one
 * and hands the drawing calls the address of a pointer to it. Tests then compare either the number
 * of operations of a kind or the point lists that Strokes rebuilds from them. Where one test draws
 * several times, it clears the recorder in between, since operations pile up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "documentshare/image/gem_dash.h"
#include "documentshare/image/gem_path_action.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::Point;
using platform::gfx::RecordingContext;
using Op = RecordingContext::OpKind;

// A drawing context on a recording context, current, in pixels unless
// asked, with no pen lowering unless asked.
class GemPathTest : public ::testing::Test {
 protected:
  GemPathTest() : gc_(&rec_, PDFloatRect{0, 0, 1000, 1000}, 0) {
    gc_.SetMapMode(GraphicContext::kMapPixels);
    gc_.SetPenAndPixPat(PDFloatSize{1, 1}, nullptr, 6);
    gc_.SetCurrentGC();
  }
  // Runs before gc_ is destroyed, so the current context is never left pointing at a dead object.
  ~GemPathTest() override { DvSetCurrentGC(nullptr); }

  // The path points (moves and lines) of each stroke, repeated points once.
  std::vector<std::vector<Point>> Strokes() const {
    // A stroke ends a list, and a move does not: pieces drawn without a stroke between them would
    // show up joined. Curves add only their end point, and a path that is never stroked is
    // dropped.
    std::vector<std::vector<Point>> strokes;
    std::vector<Point> path;
    for (const RecordingContext::Op& op : rec_.ops()) {
      if ((op.kind == Op::kMoveTo || op.kind == Op::kLineTo || op.kind == Op::kCurveTo) &&
          (path.empty() || !(path.back() == op.points.back()))) {
        path.push_back(op.points.back());
      }
      if (op.kind == Op::kStrokePath) {
        strokes.push_back(path);
        path.clear();
      }
    }
    return strokes;
  }
  size_t Count(Op kind) const { return rec_.OpsOfKind(kind).size(); }

  // Declared before gc_, which is built on it: members are constructed in this order and destroyed
  // in reverse, so the recorder outlives the context.
  RecordingContext rec_;
  GraphicContext gc_;
  GraphicContext* current_ = &gc_;
};

TEST_F(GemPathTest, DashAcrossAJointIsOnePolyline) {
  const tagPOINT line[] = {{0, 0}, {5, 0}, {5, 20}};
  // The line is 25 long. Dashes cover 0 to 10, 13 to 14 and 17 to 27, the last one stopping at 25
  // after 8 of its 10 units.
  const int32_t pattern[] = {10, 3, 1, 3};
  ASSERT_EQ(DashLine(line, 3, pattern, 4, 0, 0, &current_), 1);
  // The pen starts at the first point; the first dash runs 5 along, turns
  // and runs 5 down; gaps of 3, a dash of 1, and the last dash is cut by
  // the end of the line.
  EXPECT_EQ(Strokes(), (std::vector<std::vector<Point>>{
                           {{0, 0}, {5, 0}, {5, 5}}, {{5, 8}, {5, 9}}, {{5, 12}, {5, 20}}}));
}

TEST_F(GemPathTest, DotsMarkTheFirstPointAndEveryGapsEnd) {
  gc_.SetPenAndPixPat(PDFloatSize{1, 1}, &rec_, 6);  // any pixel pattern
  const tagPOINT line[] = {{0, 0}, {20, 0}};
  // One period is 4 + 6 = 10. A dot closes its path once, so counting closed paths counts dots.
  const int32_t pattern[] = {4, 6};
  ASSERT_EQ(DashLine(line, 2, pattern, 2, 1, 0, &current_), 1);
  EXPECT_EQ(Count(Op::kLineTo), 0u);
  EXPECT_EQ(Count(Op::kClosePath), 3u);  // at 0, 10 and 20
}

TEST_F(GemPathTest, PatternsWithoutLengthsDrawSolid) {
  const tagPOINT line[] = {{0, 0}, {30, 0}, {30, 30}};
  const tagPOINT chain[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  struct Case {
    const char* name;
    std::vector<int32_t> pattern;
  } cases[] = {{"no entries", {}}, {"one entry", {7}}, {"zero lengths", {0, 0}}, {"summing to zero", {4, -4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec_.Clear();
    // data() of an empty vector may be null, so a real address stands in and the case tests a
    // count of 0 rather than a null pattern.
    int32_t dummy = 0;
    const int32_t* p = c.pattern.empty() ? &dummy : c.pattern.data();
    const auto n = static_cast<uint32_t>(c.pattern.size());
    ASSERT_EQ(DashLine(line, 3, p, n, 0, 0, &current_), 1);
    EXPECT_EQ(Strokes(), (std::vector<std::vector<Point>>{{{0, 0}, {30, 0}, {30, 30}}}));
    // The curve form takes unsigned lengths: -4 would become 4294967292, a different pattern from
    // one that sums to zero.
    if (c.pattern.empty() || c.pattern[0] >= 0) {
      rec_.Clear();
      std::vector<uint32_t> u(c.pattern.begin(), c.pattern.end());
      const uint32_t udummy = 0;
      ASSERT_EQ(DashBezier(chain, 4, u.empty() ? &udummy : u.data(), n, 0, &current_), 1);
      EXPECT_EQ(Count(Op::kCurveTo), 1u);
      EXPECT_EQ(Count(Op::kStrokePath), 1u);
    }
  }
  EXPECT_EQ(DashLine(nullptr, 3, cases[1].pattern.data(), 1, 0, 0, &current_), 0);
  EXPECT_EQ(DashBezier(chain, 4, nullptr, 1, 0, &current_), 0);
}

TEST_F(GemPathTest, DashedBezierAlternatesStrokedPiecesAndMoves) {
  const tagPOINT chain[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  // On a length of 30 this strokes 0 to 10 and 15 to 25, and the final gap ends with the curve.
  // Cuts fall at measured lengths, hence the tolerance of 1.
  const uint32_t pattern[] = {10, 5};
  ASSERT_EQ(DashBezier(chain, 4, pattern, 2, 0, &current_), 1);
  const auto strokes = Strokes();
  ASSERT_GE(strokes.size(), 2u);
  EXPECT_NEAR(strokes[0].front().x, 0, 1);
  EXPECT_NEAR(strokes[0].back().x, 10, 1);
  EXPECT_NEAR(strokes[1].front().x, 15, 1);
  EXPECT_NEAR(strokes[1].back().x, 25, 1);
}

TEST_F(GemPathTest, BezierActionDrawsWholeSegmentsOnly) {
  // Seven points are a start and two triples, so two curves; with 6 or 5 the incomplete second
  // triple is ignored. The path is stroked once even when it holds no curve.
  const tagPOINT points[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  struct Case {
    int count;
    size_t curves;
  } cases[] = {{7, 2}, {6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 0}, {0, 0}};
  for (const Case& c : cases) {
    rec_.Clear();
    PolyBezierToAction(points, c.count, &current_);
    EXPECT_EQ(Count(Op::kCurveTo), c.curves) << c.count;
    EXPECT_EQ(Count(Op::kStrokePath), 1u) << c.count;
  }
}

TEST_F(GemPathTest, CirclesOfRadiusOneAndOnlyWithAPixelPattern) {
  for (int diameter : {0, 1}) {
    rec_.Clear();
    // Set again in each round, because the second half of the round before took the pattern away.
    gc_.SetPenAndPixPat(PDFloatSize{1, 1}, &rec_, 6);
    CircleAction(50, 60, diameter, &current_);
    ASSERT_EQ(Count(Op::kCurveTo), 4u);
    EXPECT_EQ(rec_.OpsOfKind(Op::kMoveTo)[0].points[0], (Point{51, 60}));  // 2 x 2 around the centre
    gc_.SetPenAndPixPat(PDFloatSize{1, 1}, nullptr, 6);
    rec_.Clear();
    CircleAction(50, 60, diameter, &current_);
    EXPECT_EQ(Count(Op::kCurveTo), 0u);
    EXPECT_EQ(Count(Op::kStrokePath), 1u);
  }
}

TEST_F(GemPathTest, TwipsBecomePixelsLoweredByHalfThePen) {
  gc_.SetMapMode(GraphicContext::kMapTwips);
  struct Case {
    unsigned long flags;
    Point moved;
  } cases[] = {{0, {10, 18}}, {6, {10, 20}}};
  for (const Case& c : cases) {
    rec_.Clear();
    gc_.SetPenAndPixPat(PDFloatSize{4, 4}, nullptr, c.flags);
    MoveToAction(150, 300, &current_);
    EXPECT_EQ(rec_.OpsOfKind(Op::kMoveTo)[0].points[0], c.moved) << c.flags;
  }
}

TEST_F(GemPathTest, PolylinesWrapToSixteenBitsAndMovesDoNot) {
  // 40000 is above 32767, the largest signed 16-bit value, so it wraps to 40000 - 65536 = -25536.
  const tagPOINT line[] = {{40000, 0}, {0, 0}};
  PolylineAction(line, 2, &current_);
  EXPECT_EQ(rec_.OpsOfKind(Op::kMoveTo)[0].points[0], (Point{40000 - 65536, 0}));
  rec_.Clear();
  MoveToAction(40000, 0, &current_);
  EXPECT_EQ(rec_.OpsOfKind(Op::kMoveTo)[0].points[0], (Point{40000, 0}));
}

}  // namespace

/*
 * Checks the drawing helpers against small hand-computed figures, with tables of cases where one
 * rule has several edges. Most tests need only points and numbers; the length and poly-draw tests
 * wrap a recording surface in a GraphicContext, so that the map mode matters and drawing would be
 * noticed. Expected values include the truncation of the integer results, so a change in rounding
 * shows up here.
 */
#include "documentshare/pdcommon/pd_graphics.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/recording_context.h"

namespace {

bool Same(const tagPOINT& a, const tagPOINT& b) { return a.x == b.x && a.y == b.y; }

TEST(PdGraphicsTest, ArrowheadAtTheHeadEnd) {
  tagPOINT tail{0, 0}, head{100, 0}, out[3]{};
  // The base lies at x = 90, and the tip is 90 + 10 * 1.1 = 101, one past the head.
  ASSERT_TRUE(PDGraphics::ArrowPoints(tail, head, out, 10, 4));
  EXPECT_TRUE(Same(out[1], {101, 0}));
  EXPECT_TRUE(Same(out[0], {90, 4}));
  EXPECT_TRUE(Same(out[2], {90, -4}));
  // Length cut to half the line: base at 50.
  ASSERT_TRUE(PDGraphics::ArrowPoints(tail, head, out, 80, 4));
  EXPECT_EQ(out[0].x, 50);
  tagPOINT near{2, 0};
  // The ends are 2 apart, below the minimum of 3. The sevens show that a refused call writes
  // nothing.
  tagPOINT untouched[3] = {{7, 7}, {7, 7}, {7, 7}};
  EXPECT_FALSE(PDGraphics::ArrowPoints(tail, near, untouched, 10, 4));
  EXPECT_TRUE(Same(untouched[0], {7, 7}));
}

TEST(PdGraphicsTest, HitTestLine) {
  struct Case {
    tagPOINT a, b, p;
    int tolerance;
    bool hit;
  } const cases[] = {
      {{0, 0}, {100, 0}, {50, 3}, 3, true},
      {{0, 0}, {100, 0}, {50, 4}, 3, false},
      {{0, 0}, {100, 0}, {104, 0}, 3, false},  // outside the grown box
      {{0, 0}, {100, 0}, {103, 0}, 3, true},   // box bounds included
      {{5, 5}, {5, 5}, {5, 5}, 3, false},      // ends coincide
      {{0, 0}, {100, 0}, {50, 0}, -1, false},  // negative tolerance
      {{0, 0}, {100, 100}, {52, 50}, 2, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PDGraphics::HitTestLine(c.a, c.b, c.p, c.tolerance), c.hit) << c.p.x << "," << c.p.y;
}

TEST(PdGraphicsTest, VectorsAndCheckMark) {
  tagDVVECTOR2D a{3, 4}, b{1, 1}, out{};
  EXPECT_EQ(PDGraphics::DotProduct(&a, &b), 7);
  EXPECT_EQ(PDGraphics::DotProduct(&a, nullptr), 0);
  EXPECT_EQ(PDGraphics::VectorMagnitude(&a), 5);
  EXPECT_EQ(PDGraphics::SubtractVectors(&a, &b, &out), &out);
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(PDGraphics::SubtractVectors(nullptr, &b, &out), nullptr);
  EXPECT_DOUBLE_EQ(PDGraphics::Distance(tagDVVECTOR2D{5, 3}, tagDVVECTOR2D{10, 0}), 3);

  // The odd width makes the middle 9 / 2 = 4, which pins the integer division.
  tagPOINT p{0, 0}, q{9, 30}, mark[3]{};
  PDGraphics::CheckMarkPoints(p, q, mark);
  EXPECT_TRUE(Same(mark[0], {0, 20}));
  EXPECT_TRUE(Same(mark[1], {4, 30}));
  EXPECT_TRUE(Same(mark[2], {9, 0}));
}

TEST(PdGraphicsTest, UnitsAndImageSize) {
  tagPOINT pts[] = {{-26, 26}};
  EXPECT_EQ(PDGraphics::MMtoPX(pts, 1), 1);
  EXPECT_TRUE(Same(pts[0], {-1, 1}));
  PDGraphics::PXtoMM(pts, 1);
  EXPECT_TRUE(Same(pts[0], {-25, 25}));
  // 640 x 480 is exactly 307200, so the three-quarters rule applies: 4 * 10000 is below 3 *
  // 307200. The last check uses equal areas, which fail that rule.
  EXPECT_TRUE(PDGraphics::DoWeUseOurSizeImage(640, 480, 100, 100));
  EXPECT_FALSE(PDGraphics::DoWeUseOurSizeImage(10, 10, 400, 1));
  EXPECT_TRUE(PDGraphics::DoWeUseOurSizeImage(10, 10, 300, 1));
  EXPECT_FALSE(PDGraphics::DoWeUseOurSizeImage(640, 480, 640, 480));
}

TEST(PdGraphicsTest, MemoryContextOwnsItsBitmap) {
  // The unique_ptr deletes the context, which in turn frees its bitmap.
  std::unique_ptr<GraphicContext> gc(PDGraphics::MemoryDC());
  ASSERT_NE(gc->GetCurrentGC(), nullptr);
  EXPECT_EQ(gc->GetRect().width, 1.0f);
  EXPECT_EQ(gc->GetOwnsBitmap(), 1);
}

TEST(PdGraphicsTest, EllipseAndArcs) {
  // The values run top, left, bottom, right, so the box is 200 wide and 100 high with its centre
  // at (100, 50).
  Rect box{0, 0, 100, 200};
  tagPOINT out{};
  // The point is level with the centre, so the answer is the right end of the ellipse, 200, moved
  // in to 199.
  EXPECT_EQ(CalIntPointofLineAndEllipse(box, tagPOINT{300, 50}, &out), 1);
  EXPECT_TRUE(Same(out, {199, 50}));
  // Straight above the centre the top end is 50 - 50 = 0, and the upper side gets no inward step.
  CalIntPointofLineAndEllipse(box, tagPOINT{100, -20}, &out);
  EXPECT_TRUE(Same(out, {100, 0}));

  tagPOINT first{}, last{};
  CalAngleArcStartAndEndPoint(tagPOINT{10, 10}, 5, 0, 90, &first, &last);
  EXPECT_TRUE(Same(first, {15, 10}));
  // cos of 90 degrees in single precision is just below 0: truncated to 9.
  EXPECT_TRUE(Same(last, {9, 15}));
  Rect bound{};
  CalAngleArcBoundRectangle(tagPOINT{10, 10}, 5, &bound);
  EXPECT_EQ(bound.left, 5);
  EXPECT_EQ(bound.bottom, 15);
}

TEST(PdGraphicsTest, LogicalAndDeviceLengthsFollowTheMapMode) {
  platform::gfx::RecordingContext surface;
  // Ownership is 0 because the surface lives on the stack and both contexts share it; it is
  // declared first so that it outlives them.
  GraphicContext twips(&surface, PDFloatRect{0, 0, 100, 100}, 0);
  GraphicContext pixels(&surface, PDFloatRect{0, 0, 100, 100}, 0);
  pixels.SetMapMode(GraphicContext::kMapPixels);
  struct Case {
    GraphicContext* gc;
    int value, horizontal, lp, dp;
  };
  // The numbers hold at the initial process zoom of 1: 30 pixels are 30 * 15 = 450 twips, and 30
  // twips are 2 pixels. A test in this process that changes the zoom must put it back. The null
  // context shows that lengths then pass through unchanged.
  const Case cases[] = {
      {&twips, 30, 1, 450, 2},
      {&twips, -30, 0, 450, 2},  // lengths, never negative
      {&twips, 22, 1, 330, 1},   // 22 / 15 = 1.47
      {&twips, 23, 0, 345, 2},   // 23 / 15 = 1.53
      {&pixels, 30, 1, 30, 30},
      {nullptr, 7, 0, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(PDGraphics::LPSize(c.gc, c.value, c.horizontal), c.lp);
    EXPECT_EQ(PDGraphics::DPSize(c.gc, c.value, c.horizontal), c.dp);
  }
}

TEST(PdGraphicsTest, PolyDrawWalksTheWholeListAndDrawsNothing) {
  platform::gfx::RecordingContext surface;
  GraphicContext gc(&surface, PDFloatRect{0, 0, 10, 10}, 0);
  tagPOINT points[7] = {{0, 0}, {5, 5}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}};
  // move-to, line-to, Bezier-to over three entries (closing), line-to, and
  // a Bezier-to cut short by the end of the list.
  unsigned char types[7] = {6, 2, 4, 4, 5, 3, 4};
  // The walk visits entries 0, 1, 2 to 4, 5 and 6. Entry 4 carries the close bit for the whole
  // Bezier, entry 5 is a closing line-to, and entry 6 has one point where three are needed, yet
  // the full count is returned.
  EXPECT_EQ(PDGraphics::PolyDraw(&gc, points, types, 7), 7);
  EXPECT_EQ(PDGraphics::PolyDraw(&gc, nullptr, types, 3), 3);
  // An empty record shows that no operation reached the surface.
  EXPECT_TRUE(surface.ops().empty());
  EXPECT_EQ(PDGraphics::CreateStdDC(), nullptr);
  EXPECT_EQ(PDGraphics::ReleaseStdDC(&gc), &gc);
  EXPECT_EQ(PDGraphics::SetStdDC(&gc), 0);
  EXPECT_EQ(PDGraphics::DesktopWnd(), nullptr);
}

}  // namespace

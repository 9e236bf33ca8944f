/*
 * Checks the rounded-rectangle path, the view that paints it and the floating window around that
 * view. The path and the view draw into a recording context, so the tests can compare the
 * operations and their order. The window test takes a snapshot and looks at single pixels to see
 * what remains transparent.
 */
#include "widgetkit/popups/cu_round_rect_window.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/window_system.h"

namespace {

using platform::gfx::Point;
using platform::gfx::Rect;
using Rec = platform::gfx::RecordingContext;
using Kind = Rec::OpKind;

std::vector<Kind> Kinds(const Rec& rec) {
  std::vector<Kind> k;
  for (const auto& op : rec.ops()) k.push_back(op.kind);
  return k;
}

TEST(RoundRectWindowTest, ZeroOvalAddsAPlainRectangle) {
  // One zero measure is enough to drop the corners; with only one of them set there is no curve to
  // draw.
  for (auto [ow, oh] : {std::pair{0.0, 10.0}, {10.0, 0.0}, {0.0, 0.0}}) {
    Rec rec;
    CURoundRectWindowContentView::AddRoundedRectToPath(rec, Rect(5, 6, 40, 30), ow, oh);
    ASSERT_EQ(Kinds(rec), std::vector<Kind>{Kind::kAddRect});
    EXPECT_EQ(rec.ops()[0].rect, Rect(5, 6, 40, 30));
  }
}

TEST(RoundRectWindowTest, CornersAreArcsOfTheOvalSize) {
  // Oval 10 × 4 on (5, 6, 40, 30): start at the middle of the right side,
  // each arc ends where the next side starts.
  Rec rec;
  CURoundRectWindowContentView::AddRoundedRectToPath(rec, Rect(5, 6, 40, 30), 10, 4);
  const auto& ops = rec.ops();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front().kind, Kind::kMoveTo);
  EXPECT_EQ(ops.front().points[0], (Point{45, 21}));
  std::vector<Point> ends;
  for (const auto& op : ops)
    if (op.kind == Kind::kCurveTo) ends.push_back(op.points.back());
  // Each end lies the full oval width or height from its corner, not half: 45 - 10 = 35 and 36 - 4
  // = 32, then 5 + 10 = 15 and 6 + 4 = 10.
  const std::vector<Point> want = {{35, 36}, {5, 32}, {15, 6}, {45, 10}};
  ASSERT_EQ(ends.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Curve points are computed, so a tiny rounding error is allowed.
    EXPECT_NEAR(ends[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(ends[i].y, want[i].y, 1e-9) << i;
  }
  EXPECT_EQ(ops.back().kind, Kind::kClosePath);
}

TEST(RoundRectWindowTest, ContentIsFilledThenStrokedInItsColours) {
  CURoundRectWindowContentView view(Rect(0, 0, 100, 60));
  Rec rec;
  view.Draw(rec, view.bounds());
  const auto& ops = rec.ops();
  ASSERT_GE(ops.size(), 4u);
  EXPECT_EQ(ops[0].kind, Kind::kSetFillColor);
  EXPECT_EQ(ops[0].color, (platform::gfx::Color{0.29803923, 0.29803923, 0.296875, 1}));
  EXPECT_EQ(ops[1].kind, Kind::kSetStrokeColor);
  EXPECT_EQ(ops[1].color, (platform::gfx::Color{0.18039216, 0.18039216, 0.1796875, 1}));
  // Index 0 is the fill colour, so 0 can mean "not found": a missing fill or stroke fails the
  // comparisons below.
  size_t fill = 0, stroke = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].kind == Kind::kFillPath) fill = i;
    if (ops[i].kind == Kind::kStrokePath) stroke = i;
  }
  ASSERT_GT(fill, 0u);
  EXPECT_GT(stroke, fill);
  // Filling uses up the current path, so it has to be built again for the outline. The fill's path
  // runs from index 2 to fill - 1 and the stroke's from fill + 1 to stroke - 1; equal lengths give
  // this equation.
  EXPECT_EQ(stroke - fill, fill - 1);  // the same path again
  EXPECT_EQ(ops[fill + 1].kind, Kind::kBeginPath);
  EXPECT_EQ(ops[2].kind, Kind::kBeginPath);
  // The path starts at the middle of the right side, here of 100 x 60.
  EXPECT_EQ(ops[3].points[0], (Point{100, 30}));
  EXPECT_DOUBLE_EQ(ops[stroke].line_width, 1);
}

TEST(RoundRectWindowTest, WindowFloatsTransparentAndItsContentFollowsItsSize) {
  platform::ui::WindowSystem::ResetForTesting();
  CURoundRectWindow w(Rect(100, 200, 120, 80));
  EXPECT_TRUE(w.window().borderless());
  EXPECT_FALSE(w.window().IsOpaque());
  EXPECT_TRUE(w.window().has_shadow());
  EXPECT_EQ(w.window().level(), platform::ui::WindowLevelForKey(platform::ui::kFloatingWindowLevelKey));
  EXPECT_EQ(w.contentView().frame(), Rect(0, 0, 120, 80));
  // The view must follow a resize of the window without being told separately.
  w.window().SetSize({200, 90});
  EXPECT_EQ(w.contentView().frame(), Rect(0, 0, 200, 90));

  // Corners stay transparent; the middle and the outline are painted.
  const platform::gfx::Image img = w.window().Snapshot();
  ASSERT_EQ(img.width(), 200);
  EXPECT_EQ(img.PixelAt(0, 0).a, 0);
  EXPECT_EQ(img.PixelAt(199, 89).a, 0);
  const auto mid = img.PixelAt(100, 45);
  EXPECT_EQ(mid.a, 255);
  // 0.298 * 255 is about 76.
  EXPECT_NEAR(mid.r, 76, 1);
  const auto edge = img.PixelAt(100, 0);
  // The outline is centred on the view's edge, so half its width is cut off and only some coverage
  // can be expected in this row.
  EXPECT_GT(edge.a, 0);
  EXPECT_LT(edge.r, mid.r);
}

}  // namespace

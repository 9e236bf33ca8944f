/*
 * Checks rounded-rectangle drawing and the search for OpenGL views in a view tree. The drawing
 * tests either rasterise onto a small canvas and sample pixels, or record the path operations and
 * compare exact points. The notification tests register one observer per name on the default
 * notification centre, collect what arrives in a shared list, and clear that list between calls so
 * each check sees just its own posts.
 */
#include "widgetkit/tnd_drawing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/opengl_view.h"
#include "widgetkit/tests/widgetkit_test_util.h"
#include "widgetkit/tnd_opengl_notification.h"

namespace {

using namespace widgetkit_testing;
using platform::gfx::Color;
using platform::gfx::Rect;

TEST(TndDrawingTest, RoundedRectPathRoundsOnlyTheCorners) {
  Canvas canvas(120, 60);
  canvas.context().SetFillColor(Color::Black());
  // The arc's centre at this corner is (20, 20). Pixel (11, 11) has its middle 8.5 away on both
  // axes, about 12.0 in all, so it lies beyond the radius of 10; pixel (16, 16) is about 4.9 away
  // and is filled.
  AddRoundedRectToPath(canvas.context(), Rect(10, 10, 100, 40), 10);
  canvas.context().FillPath();
  EXPECT_EQ(canvas.At(11, 11), kNone);    // cut off by the arc
  EXPECT_EQ(canvas.At(108, 48), kNone);
  EXPECT_EQ(canvas.At(16, 16), kBlack);   // inside the arc
  EXPECT_EQ(canvas.At(20, 10), kBlack);   // where the straight side begins
  EXPECT_EQ(canvas.At(10, 20), kBlack);
  EXPECT_EQ(canvas.At(60, 30), kBlack);
  // The box spans x 10 to 110 and y 10 to 50, so row 50 and column 110 are the first ones outside
  // it.
  EXPECT_EQ(canvas.At(60, 50), kNone);
  EXPECT_EQ(canvas.At(110, 30), kNone);
}

TEST(TndDrawingTest, RoundedRectPathStartsMidRightAndTurnsFourCorners) {
  platform::gfx::RecordingContext rec;
  AddRoundedRectToPath(rec, Rect(0, 0, 40, 20), 5);
  ASSERT_FALSE(rec.ops().empty());
  EXPECT_EQ(rec.ops()[0].kind, platform::gfx::RecordingContext::OpKind::kBeginPath);
  EXPECT_EQ(rec.ops()[1].kind, platform::gfx::RecordingContext::OpKind::kMoveTo);
  // The path begins halfway up the right side: x = 0 + 40, y = 20 / 2. Starting on a straight side
  // lets all four corners be drawn alike.
  EXPECT_EQ(rec.ops()[1].points[0], (platform::gfx::Point{40, 10}));
  int lines = 0, curves = 0;
  for (const auto& op : rec.ops()) {
    // Each comparison yields 0 or 1, so the sums count the operations of that kind.
    lines += op.kind == platform::gfx::RecordingContext::OpKind::kLineTo;
    curves += op.kind == platform::gfx::RecordingContext::OpKind::kCurveTo;
  }
  EXPECT_EQ(lines, 4);   // one to each corner's arc
  EXPECT_EQ(curves, 4);  // a quarter turn each
  EXPECT_EQ(rec.ops().back().kind, platform::gfx::RecordingContext::OpKind::kClosePath);
}

TEST(TndDrawingTest, BezierFillFramesAnInnerBoxInsetByTheLineWidth) {
  Canvas canvas(120, 60);
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  // No context is passed: the drawing goes to the current one, which the live canvas supplies.
  TndStrokeRoundRectWithBezierFill(Rect(10, 10, 100, 40), 2, 6, red, blue);
  struct Sample {
    int x, y;
    Pixel want;
  } samples[] = {
      {11, 30, kRed},  {12, 30, kBlue}, {107, 30, kBlue}, {108, 30, kRed}, {109, 30, kRed},
      {60, 11, kRed},  {60, 12, kBlue}, {60, 47, kBlue},  {60, 48, kRed},  {60, 50, kNone},
      {10, 10, kNone},  // the outer corner is rounded
      {9, 30, kNone},
  };
  // With a line width of 2 the outer box 10..110 by 10..50 leaves an inner box 12..108 by 12..48.
  // Hence x = 11 is still border, 12 and 107 are the first and last fill columns, and 108 is
  // border again.
  for (const Sample& s : samples) EXPECT_EQ(canvas.At(s.x, s.y), s.want) << s.x << "," << s.y;
}

TEST(TndDrawingTest, BezierFillInnerCornersAreTighterBySevenTenthsOfTheLine) {
  platform::gfx::RecordingContext rec;
  platform::ui::ScopedCurrentContext current(&rec);
  TndStrokeRoundRectWithBezierFill(Rect(10, 10, 100, 40), 2, 6, Color::Black(), Color::White());
  // The second figure's first point is its bottom-right arc's start:
  // (max x - r', min y) of the inner box with r' = 6 - 1.4.
  std::vector<platform::gfx::Point> moves;
  for (const auto& op : rec.ops())
    if (op.kind == platform::gfx::RecordingContext::OpKind::kMoveTo) moves.push_back(op.points[0]);
  // Two figures are expected, the outer box and then the inner one. The assertion stops the test
  // before the list is indexed if either is absent.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_DOUBLE_EQ(moves[0].x, 110 - 6.0);
  EXPECT_DOUBLE_EQ(moves[0].y, 10);
  // Here r' is 6 - 0.7 * 2 = 4.6, which has no exact binary form, so x is compared within a
  // tolerance. The other coordinates are whole numbers.
  EXPECT_NEAR(moves[1].x, 108 - 4.6, 1e-6);
  EXPECT_DOUBLE_EQ(moves[1].y, 12);
}

TEST(TndDrawingTest, NothingIsDrawnWithoutACurrentContext) {
  // There is no canvas to sample, so the test passes by the call returning normally.
  TndStrokeRoundRectWithBezierFill(Rect(0, 0, 10, 10), 1, 2, Color::Black(), Color::White());
}

// The five notifications, and whether a GL view below decides them.
class OpenGLNoticeTest : public ::testing::Test {
 protected:
  // One callback serves all the names, so a post under the wrong name is recorded too and shows up
  // in the comparison.
  void SetUp() override {
    for (const char* name : {kTndOpenGLSuperviewWillBeRemoved, kTndOpenGLSuperviewHideStateWillChangeHide,
                             kTndOpenGLSuperviewHideStateWillChangeShow, kTndOpenGLNeedsRecoverBackground,
                             TndOpenGLNeedsResetOrder_4_PinP})
      observers_.emplace_back(platform::NotificationCenter::Default(), name,
                              [this](const platform::Notification& n) { seen_.push_back({n.name, n.object}); });
  }
  // The name is copied so that it can be read after the post has ended; the object is kept just to
  // compare its address.
  struct Seen {
    std::string name;
    const void* object;
  };
  std::vector<platform::ScopedObserver> observers_;
  std::vector<Seen> seen_;
};

TEST_F(OpenGLNoticeTest, PostedOnlyWhenAnOpenGLViewLiesBelow) {
  platform::ui::View root(Rect(0, 0, 100, 100));
  // The parent takes ownership and hands back a plain pointer, which is good for as long as root
  // lives.
  auto* child = root.AddSubview(std::make_unique<platform::ui::View>(Rect(0, 0, 50, 50)));
  auto* plain = root.AddSubview(std::make_unique<platform::ui::View>(Rect(50, 0, 50, 50)));
  auto* gl = child->AddSubview(std::make_unique<platform::ui::OpenGLView>(Rect(0, 0, 10, 10)));

  // Names are compared with their literal text, not with the constants, so a changed string is
  // noticed. The last text is spelled differently from its constant's identifier.
  struct Case {
    int (*post)(platform::ui::View*);
    const char* text;
  } cases[] = {
      {CheckNeedPostOpenGLSuperviewWillBeRemoved, "kTndOpenGLSuperviewWillBeRemoved"},
      {CheckNeedPostOpenGLSuperviewWillHide, "kTndOpenGLSuperviewHideStateWillChangeHide"},
      {CheckNeedPostOpenGLSuperviewWillShow, "kTndOpenGLSuperviewHideStateWillChangeShow"},
      {CheckNeedPostOpenGLRecoverBackground, "kTndOpenGLNeedsRecoverBackground"},
      {CheckNeedPostResetOrder_4_PinP, "kTndOpenGLResetOrder_4_PinP"},
  };
  for (const Case& c : cases) {
    seen_.clear();
    EXPECT_EQ(c.post(&root), 1) << c.text;  // a grandchild
    // Delivery happens inside the post, so the list can be read as soon as the call returns.
    ASSERT_EQ(seen_.size(), 1u) << c.text;
    EXPECT_EQ(seen_[0].name, c.text);
    EXPECT_EQ(seen_[0].object, &root);
    // Cleared again so that the emptiness check below covers just the three calls that must post
    // nothing.
    seen_.clear();
    EXPECT_EQ(c.post(gl), 0) << c.text;  // itself, nothing below
    EXPECT_EQ(c.post(plain), 0) << c.text;
    EXPECT_EQ(c.post(nullptr), 0) << c.text;
    EXPECT_TRUE(seen_.empty()) << c.text;
  }
}

TEST_F(OpenGLNoticeTest, TheSearchGoesDeepAndNotUp) {
  platform::ui::View root(Rect(0, 0, 100, 100));
  platform::ui::View* v = &root;
  // Builds a chain of five plain views, one inside the other, and leaves v at the deepest.
  for (int i = 0; i < 5; ++i) v = v->AddSubview(std::make_unique<platform::ui::View>(Rect(0, 0, 10, 10)));
  EXPECT_FALSE(CheckHasOpenglSubview(&root));
  auto* gl = v->AddSubview(std::make_unique<platform::ui::OpenGLView>(Rect(0, 0, 5, 5)));
  EXPECT_TRUE(CheckHasOpenglSubview(&root));
  EXPECT_TRUE(CheckHasOpenglSubview(v));
  // The search starts with the subviews, so an OpenGL view with nothing below it does not count
  // itself.
  EXPECT_FALSE(CheckHasOpenglSubview(gl));
  // A subclass counts too.
  struct Deeper : platform::ui::OpenGLView {
    using OpenGLView::OpenGLView;
  };
  platform::ui::View other(Rect(0, 0, 10, 10));
  other.AddSubview(std::make_unique<Deeper>(Rect(0, 0, 1, 1)));
  EXPECT_TRUE(CheckHasOpenglSubview(&other));
}

}  // namespace

/*
 * Checks the geometry, drawing and closing of tip bubbles without a real screen or real waiting.
 * The fixture installs a manual clock, a fixed text measurer, a screen size and images of known
 * sizes, so positions can be compared as exact numbers. Layout and drawing tests build
 * bubbleTipView or bubbleTipView2 directly and read their rectangles or the operations recorded
 * from a draw. The window tests go through CUBubble, advance the run loop and look at visibility
 * and at the closed notification.
 */
#include "widgetkit/popups/bubble_tip_view.h"

#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/popups/cu_bubble.h"

namespace {

using platform::RunLoop;
using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::Screen;
using widgetkit::TipAttributes;
using Op = RecordingContext::Op;
using Kind = RecordingContext::OpKind;
using platform::ui::MouseEvent;

// The picture has a size but nothing drawn in it; the layout checks depend on the size alone.
platform::ui::ViewImage::Ptr Image(int w, int h) { return platform::ui::ViewImage::FromImage(platform::gfx::Image(w, h)); }

// Text 0.5 em a character, lines as high as the font size; a 1280 x 1024
// screen; close images 12 x 12 and an info image 16 x 16 from the map.
class TipBubbleTest : public ::testing::Test {
 protected:
  // The run loop and the text measurer are handed addresses of fixture members, so TearDown has to
  // let go of both before the fixture is destroyed. The loop is reset before it gets the clock, so
  // that the clock goes to the loop the test will use.
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    Screen::SetFrameForTesting(Rect(0, 0, 1280, 1024));
    images_.Set(kUBubbleCloseNormalImgKey, Image(12, 12));
    images_.Set(kUBubbleCloseHoverImgKey, Image(12, 12));
    images_.Set(kUBubbleClosePressImgKey, Image(12, 12));
    images_.Set(kUBubbleInfoImgKey, Image(16, 16));
  }
  void TearDown() override {
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    Screen::SetFrameForTesting(Rect());
    // Cleared for every test, although few set it, because the visible frame is global and would
    // otherwise shift the edges at which later bubbles turn.
    Screen::SetVisibleFrameForTesting(Rect());
  }
  static void Advance(int ms) { RunLoop::Current().RunFor(std::chrono::milliseconds(ms)); }
  static Rect FrameOf(platform::ui::Window& w) { return Screen::RectToYUp(w.screen_frame()); }
  // Each call draws the view once into a new context. OpsOf and OutlineLines go through here too,
  // so each use of them is another drawing, which matters where drawings are counted.
  static std::vector<Op> Record(bubbleTipView& view) {
    RecordingContext rec;
    view.Draw(rec, view.bounds());
    return rec.ops();
  }
  static void DrawOnce(bubbleTipView& view) { (void)Record(view); }
  static std::vector<Op> OpsOf(bubbleTipView& view, Kind kind) {
    std::vector<Op> out;
    for (const Op& op : Record(view))
      if (op.kind == kind) out.push_back(op);
    return out;
  }
  // The straight lines of the outline, up to the clip.
  static std::vector<Point> OutlineLines(bubbleTipView& view) {
    std::vector<Point> out;
    for (const Op& op : Record(view)) {
      // Later path operations belong to the fills and strokes made after the clip, and would mix
      // foreign points into the outline.
      if (op.kind == Kind::kClipToPath) break;
      if (op.kind == Kind::kLineTo || op.kind == Kind::kMoveTo) out.push_back(op.points.at(0));
    }
    return out;
  }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  TipAttributes images_;
  const std::string hi_ = "Hi";
};

// --- Layout ---

TEST_F(TipBubbleTest, BelowTheVisibleBottomTheArrowMovesToTheBottomEdge) {
  // Hanging below the anchor, the bubble would run from 44 down to 44 - 58 = -14, under the
  // visible bottom at 24. It therefore turns from side 8 to side 10 and stands on the anchor, with
  // y from 44 to 102. The apex is 48 from the left edge, so x = 400 - 48 = 352.
  Screen::SetVisibleFrameForTesting(Rect(0, 0, 1280, 1000));  // y up: 24 to 1024
  auto w = platform::ui::Window::Create({0, 0});
  bubbleTipView view({400, 44}, &hi_, 8, w.get(), nullptr, &images_);
  // One 12-high line: H = 12 + 18 + 18.
  EXPECT_EQ(view.arrowCurSide(), 10);
  EXPECT_EQ(view.tipBoardHeight(), 48);
  EXPECT_EQ(view.tipRect(), Rect(352, 44, 320, 58));
  EXPECT_EQ(FrameOf(*w), view.tipRect());
  EXPECT_EQ(view.tipPanelRect(), Rect(0, 10, 320, 48));  // L higher
  view.caculateTipPath();
  EXPECT_EQ(view.arrowTopPoint(), Point(48, 0));  // the apex on the anchor
  EXPECT_EQ(view.arrowPathRect(), Rect(37.5, 0, 21, 10));
  EXPECT_EQ(view.rectText().y(), 28);

  // With room below it stays under the anchor.
  bubbleTipView below({400, 500}, &hi_, 8, nullptr, nullptr, &images_);
  EXPECT_EQ(below.arrowCurSide(), 8);
  EXPECT_EQ(below.tipRect(), Rect(352, 442, 320, 58));
  EXPECT_EQ(below.tipPanelRect(), Rect(0, 0, 320, 48));
}

// Sides 8 and 9 have the arrow on top, 10 and 11 at the bottom; the apex is 48 from the left edge
// for 8 and 10, and 48 from the right edge, at 272, for 9 and 11. At x 1250 side 8 would reach
// 1250 - 48 + 320 = 1522, past 1280, so it becomes 9. The last case turns both ways at once, from
// 9 to 10.
TEST_F(TipBubbleTest, ArrowPositionsTurnAtTheScreenEdges) {
  struct Case {
    int asked;
    Point anchor;
    int got;
    double x, y, apex_x;  // apex in the window
  } cases[] = {
      {8, {1250, 500}, 9, 978, 442, 272},  // right edge: apex 48 from the right
      {8, {400, 500}, 8, 352, 442, 48},
      {9, {20, 500}, 8, -28, 442, 48},  // left edge
      {10, {400, 1000}, 8, 352, 942, 48},  // top edge
      {11, {1250, 1000}, 9, 978, 942, 272},
      {10, {1250, 20}, 11, 978, 20, 272},
      {9, {20, 20}, 10, -28, 20, 48},  // low and left
  };
  for (const Case& c : cases) {
    bubbleTipView view(c.anchor, &hi_, c.asked, nullptr, nullptr, &images_);
    EXPECT_EQ(view.arrowCurSide(), c.got) << c.asked << " at " << c.anchor.x;
    EXPECT_EQ(view.tipRect().origin, Point(c.x, c.y)) << c.asked << " at " << c.anchor.x;
    view.caculateTipPath();
    // The apex stays on the anchor whichever side is chosen, even when the window then hangs over
    // the screen edge: 978 + 320 = 1298 and 20 - 48 = -28 are both expected results.
    EXPECT_EQ(view.tipRect().x() + view.arrowTopPoint().x, c.anchor.x);
    EXPECT_EQ(view.arrowTopPoint().x, c.apex_x);
  }
}

TEST_F(TipBubbleTest, SideArrowsOpenToTheOtherSideNearTheEdge) {
  TipAttributes close_only = images_;
  // Without the info image the close button is laid out in the panel's own column, so its x shows
  // which end it took.
  close_only.Set(kUBubbleNeedInfoImgKey, false);
  bubbleTipView left({400, 500}, &hi_, 12, nullptr, nullptr, &close_only);
  EXPECT_EQ(left.arrowCurSide(), 12);
  EXPECT_EQ(left.tipRect(), Rect(410, 476, 330, 48));
  EXPECT_EQ(left.closeImgRect().x(), 320 - 12 - 6);  // the button goes right

  // Opening to the right would cover 1110 to 1440, past the screen's 1280, so side 12 becomes 13
  // and the window starts at 1100 - 310 = 790. The window is 330 wide, the 320 panel plus the
  // arrow, and centred on the anchor's height: 500 - 24 = 476.
  bubbleTipView right({1100, 500}, &hi_, 12, nullptr, nullptr, &close_only);
  EXPECT_EQ(right.arrowCurSide(), 13);
  EXPECT_EQ(right.tipRect(), Rect(790, 476, 330, 48));
  EXPECT_EQ(right.closeImgRect().x(), 3);  // and stays left
  right.caculateTipPath();
  EXPECT_EQ(right.arrowTopPoint(), Point(310, 34.5));
}

TEST_F(TipBubbleTest, TextWidthLeavesRoomForTheInfoImageOrTheCloseButton) {
  const std::string text = "Some words";
  bubbleTipView info({400, 500}, &text, 8, nullptr, nullptr, &images_);
  // The info image takes 16 + 22 = 38 points and the text has 8 at either end, which leaves 266.
  // With only the close button the column is 12 + 3 = 15, which leaves 289.
  EXPECT_EQ(info.rectText().width(), 320 - (16 + 22) - 8 - 8);
  EXPECT_EQ(info.rectText().x(), 16 + 22 + 8);
  EXPECT_EQ(info.infoImgRect(), Rect(22, 48 - 16 - 15, 16, 16));

  TipAttributes close_only = images_;
  close_only.Set(kUBubbleNeedInfoImgKey, false);
  bubbleTipView close({400, 500}, &text, 8, nullptr, nullptr, &close_only);
  EXPECT_EQ(close.rectText().width(), 320 - (12 + 3) - 8 - 8);
  EXPECT_EQ(close.closeImgRect(), Rect(3, 48 - 12 - 3, 12, 12));

  // A long text wraps in that width: 400 characters of 6 points over 266.
  const std::string longer(400, 'x');
  bubbleTipView wrapped({400, 500}, &longer, 8, nullptr, nullptr, &images_);
  // 2400 points of text over 266 need at least 10 lines, 120 points in all. The bound of 8 lines
  // is loose on purpose of not fixing the exact breaks, while the body height must still be the
  // text height plus 36.
  EXPECT_GT(wrapped.rectText().height(), 12 * 8);
  EXPECT_EQ(wrapped.tipBoardHeight(), wrapped.rectText().height() + 36);
}

TEST_F(TipBubbleTest, WithoutTextTheBodyIsThePaddings) {
  // A null text and an empty one must give the same body, 18 + 18 = 36, and the empty one must not
  // reach the text drawing at all. Custom text in the full form lowers the body to 16.
  bubbleTipView plain({400, 500}, nullptr, 8, nullptr, nullptr, &images_);
  EXPECT_EQ(plain.tipBoardHeight(), 36);
  EXPECT_EQ(plain.rectText().width(), 0);
  bubbleTipView::Options custom;
  custom.form = bubbleTipView::Form::kFull;
  custom.customText = true;
  bubbleTipView small({400, 500}, nullptr, 8, nullptr, nullptr, &images_, custom);
  EXPECT_EQ(small.tipBoardHeight(), 16);
  const std::string empty;
  bubbleTipView none({400, 500}, &empty, 8, nullptr, nullptr, &images_);
  EXPECT_EQ(none.tipBoardHeight(), 36);
  EXPECT_TRUE(OpsOf(none, Kind::kDrawTextLayout).empty());
}

// --- Fills and outlines ---

TEST_F(TipBubbleTest, TheGradientRunsFromTheEndColourAtTheBottomToWhite) {
  TipAttributes a = images_;
  a.Set(kUBubbleEndColorKey, Color{0, 0, 1, 1});
  bubbleTipView view({400, 500}, &hi_, 8, nullptr, nullptr, &a);
  const auto g = OpsOf(view, Kind::kLinearGradient);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].gradient.stops.front().color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(g[0].gradient.stops.back().color, (Color{1, 1, 1, 1}));
  EXPECT_LT(g[0].points[0].y, g[0].points[1].y);  // starts at the bottom
  // The arrow strip of a top arrow continues the top colour.
  const auto fills = OpsOf(view, Kind::kFillRect);
  ASSERT_FALSE(fills.empty());
  // The strip sits on top of the 48-high panel, 21 wide around the apex at 48, so it starts at 48
  // - 10.5 = 37.5. It is the last rectangle filled, hence back().
  EXPECT_EQ(fills.back().rect, Rect(37.5, 48, 21, 10));
  EXPECT_EQ(fills.back().color, (Color{1, 1, 1, 1}));

  // The default bottom is pale yellow, and a bottom arrow takes it.
  bubbleTipView up({400, 20}, &hi_, 8, nullptr, nullptr, &images_);
  const auto f = OpsOf(up, Kind::kFillRect);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back().color, (Color{1.0, 0.99607843, 0.6156863, 1}));
}

TEST_F(TipBubbleTest, ASolidFillNeedsItsColour) {
  // The flag without a background colour is ignored and the gradient stays. Once the colour is
  // added, a single rectangle fills body and arrow together, so no separate arrow strip is
  // expected.
  TipAttributes flag_only = images_;
  flag_only.Set(kUBubbleHasNotGradientKey, true);
  bubbleTipView keeps({400, 500}, &hi_, 8, nullptr, nullptr, &flag_only);
  EXPECT_FALSE(keeps.hasNotGradient());
  EXPECT_EQ(OpsOf(keeps, Kind::kLinearGradient).size(), 1u);

  TipAttributes solid = flag_only;
  solid.Set(kUBubbleBackgroundColorKey, Color{1, 0, 0, 1});
  solid.Set(kUBubbleHasOutlineKey, true);
  solid.Set(kUBubbleOutlineColorKey, Color{0, 1, 0, 1});
  bubbleTipView flat({400, 500}, &hi_, 8, nullptr, nullptr, &solid);
  EXPECT_TRUE(OpsOf(flat, Kind::kLinearGradient).empty());
  const auto fills = OpsOf(flat, Kind::kFillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color, (Color{1, 0, 0, 1}));
  const auto strokes = OpsOf(flat, Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].color, (Color{0, 1, 0, 1}));
}

// The anchor has room on all sides, so no case turns. Each arrow has a base 21 wide and its apex
// 10 away, and the points follow the outline anticlockwise: right to left along the top, left to
// right along the bottom.
TEST_F(TipBubbleTest, OutlinesRunTheArrowBetweenTheCorners) {
  // The arrow's three lines, by the side it is on (W 320, H 48, L 10).
  struct Case {
    int asked;
    Point anchor;
    int got;
    std::vector<Point> arrow;
  } cases[] = {
      {8, {400, 500}, 8, {{58.5, 48}, {48, 58}, {37.5, 48}}},
      {9, {400, 500}, 9, {{282.5, 48}, {272, 58}, {261.5, 48}}},
      {10, {400, 500}, 10, {{37.5, 10}, {48, 0}, {58.5, 10}}},
      {11, {400, 500}, 11, {{261.5, 10}, {272, 0}, {282.5, 10}}},
      {12, {400, 500}, 12, {{10, 34.5}, {0, 24}, {10, 13.5}}},
      {13, {400, 500}, 13, {{310, 13.5}, {320, 24}, {310, 34.5}}},
  };
  for (const Case& c : cases) {
    bubbleTipView view(c.anchor, &hi_, c.asked, nullptr, nullptr, &images_);
    ASSERT_EQ(view.arrowCurSide(), c.got);
    const std::vector<Point> lines = OutlineLines(view);
    // The rounded outline's only straight lines are the arrow's (arcs join
    // with curves).
    std::vector<Point> arrow;
    // Matches are collected in the order drawn, so the comparison below also fixes the direction
    // of the outline and fails if an arrow point is drawn twice.
    for (const Point& p : lines)
      for (const Point& q : c.arrow)
        if (p == q) arrow.push_back(p);
    EXPECT_EQ(arrow, c.arrow) << c.asked;
    EXPECT_TRUE(view.tipPath().Contains({160, view.tipPanelRect().y() + 24}));
  }
}

TEST_F(TipBubbleTest, TheSquareBodyIsStraightLinesAroundThePanel) {
  bubbleTipView2 down({400, 500}, &hi_, 8, nullptr, nullptr, &images_);
  const std::vector<Point> want = {{0, 0},       {320, 0},  {320, 48}, {58.5, 48},
                                   {48, 58},     {37.5, 48}, {0, 48}};
  std::vector<Point> got = OutlineLines(down);
  ASSERT_GE(got.size(), want.size());
  // Only the start of the outline is compared; what follows the last corner, such as a return to
  // the first point, is left open. The size check comes first because resize would otherwise pad a
  // short list with default points.
  got.resize(want.size());
  EXPECT_EQ(got, want);

  bubbleTipView2 up({400, 20}, &hi_, 8, nullptr, nullptr, &images_);  // turns to 10: panel 10 up
  const std::vector<Point> want_up = {{0, 10}, {37.5, 10}, {48, 0}, {58.5, 10}, {320, 10}, {320, 58}, {0, 58}};
  got = OutlineLines(up);
  ASSERT_GE(got.size(), want_up.size());
  got.resize(want_up.size());
  EXPECT_EQ(got, want_up);
}

class Reentrant : public bubbleTipView {
 public:
  using bubbleTipView::bubbleTipView;
  void drawTip(platform::gfx::Context& ctx) override {
    bubbleTipView::drawTip(ctx);
    // The nested call must return before it reaches drawTip again, or the two would call each
    // other without end. It must not count as a drawing either.
    Draw(ctx, bounds());  // as a redisplay done at once would
  }
};

TEST_F(TipBubbleTest, DrawingAskedForInsideDrawingDrawsNothing) {
  Reentrant view({400, 500}, &hi_, 8, nullptr, nullptr, &images_);
  EXPECT_EQ(OpsOf(view, Kind::kLinearGradient).size(), 1u);
  EXPECT_EQ(view.drawings(), 1);
  // A second draw shows that the guard is released when the outer drawing ends; a guard left set
  // would give no gradient here.
  EXPECT_EQ(OpsOf(view, Kind::kLinearGradient).size(), 1u);  // and later ones draw again
  EXPECT_EQ(view.drawings(), 2);
}

// --- The window ---

TEST_F(TipBubbleTest, NewTextKeepsTheSizeAndAStyledOneRelaysOut) {
  CUBubble bubble({400, 500}, std::string("Hi"), 8, false, &images_);
  const Rect frame = FrameOf(bubble.window());
  const Rect text = bubble.contentView()->rectText();
  // Plain text replaces the words only: even 400 characters leave the window and the text
  // rectangle alone. Styled text is measured again: two lines of 24 make 48, plus 36 of padding
  // and 10 of arrow is 94, so the window's bottom moves to 500 - 94 = 406.
  bubble.setTipText(std::string(400, 'x'));
  EXPECT_EQ(FrameOf(bubble.window()), frame);
  EXPECT_EQ(bubble.contentView()->rectText(), text);

  platform::ui::StyledText styled;
  platform::ui::TextAttributes big;
  big.size = 24;
  styled.AppendUtf8("Two\nlines", big);
  bubble.setAttributedTipText(styled);
  EXPECT_EQ(bubble.contentView()->rectText().height(), 48);
  EXPECT_EQ(FrameOf(bubble.window()).height(), 48 + 36 + 10);
  EXPECT_EQ(FrameOf(bubble.window()).y(), 500 - 94);  // still under the anchor

  CUBubble made({400, 500}, styled, 8, &images_);
  EXPECT_EQ(FrameOf(made.window()).height(), 94);
  made.setTipText("x");
  EXPECT_EQ(FrameOf(made.window()).height(), 94);
}

TEST_F(TipBubbleTest, WithoutFadeTheBubbleWaitsToBeShownAndClosesAtOnce) {
  CUBubble bubble({400, 500}, std::string("Hi"), 8, false, &images_);
  EXPECT_FALSE(bubble.window().IsVisible());
  EXPECT_FALSE(bubble.window().has_shadow() == false);
  bubble.window().Show();
  int posts = 0;
  const void* seen = nullptr;
  // Declared after the bubble and the counters it captures, so it stops observing before any of
  // them is destroyed.
  platform::ScopedObserver watch(platform::NotificationCenter::Default(), BubbleClosedNotification,
                                 [&](const platform::Notification& n) {
                                   ++posts;
                                   seen = n.object;
                                   EXPECT_FALSE(bubble.window().IsVisible());  // closed first
                                 });
  bubble.closeTip();
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(seen, &bubble);
  // Gives a delayed second notice time to turn up; there must be none.
  Advance(1000);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(std::string(BubbleClosedNotification), "BubbleClosed");
}

TEST_F(TipBubbleTest, WithFadeTheNoticeComesAtOnceAndTheCloseHalfASecondLater) {
  CUBubble bubble({400, 500}, std::string("Hi"), 8, true, &images_);
  EXPECT_TRUE(bubble.isAnimating());
  // Lets the fade-in finish, so that the closing below starts from a fully opaque window.
  Advance(600);
  EXPECT_TRUE(bubble.window().IsVisible());
  EXPECT_DOUBLE_EQ(bubble.window().alpha_value(), 1.0);
  int posts = 0;
  platform::ScopedObserver watch(platform::NotificationCenter::Default(), BubbleClosedNotification,
                                 [&](const platform::Notification&) { ++posts; });
  bubble.closeTip();
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(bubble.window().IsVisible());
  // The checks at 400 and 600 ms enclose the half second. The window closing at the end must not
  // post the notice again.
  Advance(400);
  EXPECT_TRUE(bubble.window().IsVisible());
  Advance(200);
  EXPECT_FALSE(bubble.window().IsVisible());
  EXPECT_EQ(posts, 1);
}

TEST_F(TipBubbleTest, TipImageFormsHideTheButtonAndKeepItsColumn) {
  TipAttributes no_info = images_;
  no_info.Set(kUBubbleNeedInfoImgKey, false);
  CUBubble::Options o;
  o.point = {400, 500};
  o.text = "Some words";
  o.attributes = &no_info;
  o.tipImageForm = true;
  o.hideCloseBtn = true;
  CUBubble hidden(o);
  // In the tip image form a hidden close button still exists and still takes its 15-point column:
  // 320 - 15 - 16 = 289. In the full form it is not created, and with the info image hidden as
  // well the text gets 320 - 16 = 304.
  ASSERT_NE(hidden.contentView()->closeButton(), nullptr);
  EXPECT_TRUE(hidden.contentView()->closeButton()->IsHidden());
  EXPECT_EQ(hidden.contentView()->rectText().width(), 320 - 15 - 16);

  CUBubble::Options full;
  full.point = {400, 500};
  full.text = "Some words";
  full.attributes = &images_;
  full.fullForm = true;
  full.hideCloseBtn = true;
  full.hideInfo = true;
  CUBubble none(full);
  EXPECT_EQ(none.contentView()->closeButton(), nullptr);
  EXPECT_EQ(none.contentView()->rectText().width(), 320 - 16);

  full.square = true;
  CUBubble square(full);
  EXPECT_FALSE(square.window().has_shadow());
  EXPECT_NE(dynamic_cast<bubbleTipView2*>(square.contentView()), nullptr);
}

TEST_F(TipBubbleTest, TheCloseButtonClosesTheBubble) {
  CUBubble bubble({400, 500}, std::string("Hi"), 8, false, &images_);
  bubble.window().Show();
  ASSERT_NE(bubble.contentView()->closeButton(), nullptr);
  // There is no fade, so the click has closed the window by the time PerformClick returns.
  bubble.contentView()->closeButton()->PerformClick();
  EXPECT_FALSE(bubble.window().IsVisible());
}

TEST_F(TipBubbleTest, InLinkModeTheTextUnderlinesPointsAndClosesOnAClick) {
  CUBubble bubble({400, 500}, std::string("Hi"), 8, false, &images_);
  bubbleTipView& view = *bubble.contentView();
  view.setLinkMode(true);
  bubble.window().Show();
  EXPECT_NE(view.trackingTipTag(), 0);
  const Rect text = view.rectText();
  // Window points are y down from the top; the view is y up.
  auto at = [&](Point p, MouseEvent::Type type) {
    MouseEvent e;
    e.type = type;
    // Events go through the window, not straight to the view, so hit testing and the cursor change
    // are covered as well; the view's y-up point has to be converted first.
    e.location = view.ConvertToWindow(p);
    bubble.window().DispatchMouseEvent(e);
  };
  DrawOnce(view);
  at({text.x() + 2, text.y() + 2}, MouseEvent::Type::kMoved);
  EXPECT_TRUE(view.hoverOnLink());
  EXPECT_EQ(bubble.window().cursor(), platform::ui::Cursor::kPointingHand);
  // The text starts at x 46, so x 20 at the same height is inside the bubble but off the link.
  // Hover and cursor must both be undone there.
  at({20, text.y() + 2}, MouseEvent::Type::kMoved);  // the info column
  EXPECT_FALSE(view.hoverOnLink());
  EXPECT_NE(bubble.window().cursor(), platform::ui::Cursor::kPointingHand);
  at({20, text.y() + 2}, MouseEvent::Type::kDown);  // beside the text: stays
  EXPECT_TRUE(bubble.window().IsVisible());
  at({text.x() + 2, text.y() + 2}, MouseEvent::Type::kDown);
  EXPECT_FALSE(bubble.window().IsVisible());
}

TEST_F(TipBubbleTest, LeavingWithTheCloseTimerClosesAfterItsSeconds) {
  CUBubble bubble({400, 500}, std::string("Hi"), 8, false, &images_);
  bubble.window().Show();
  bubble.contentView()->setCloseUseTimer(true);
  bubble.contentView()->MouseExited({});
  // The first wait is broken off at 4 seconds. Two seconds later a timer still running would have
  // closed the window, so its being visible proves that entering cancels the wait. The second exit
  // then gets a full 5 seconds of its own.
  Advance(4000);
  bubble.contentView()->MouseEntered({});  // back in: no close
  Advance(2000);
  EXPECT_TRUE(bubble.window().IsVisible());
  bubble.contentView()->MouseExited({});
  Advance(5000);
  EXPECT_FALSE(bubble.window().IsVisible());
}

}  // namespace

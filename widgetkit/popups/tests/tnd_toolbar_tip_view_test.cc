/*
 * Shows tool tips through a manager and checks the panel's size, place and life as well as the
 * outline, fill and icon drawn in it. A show passes attributes to the tip view, which measures its
 * texts, picks an arrow side and sets the panel's frame; a later show on an open panel reuses it
 * and keeps settings that are not given again. Hiding by time or fade runs on the run loop, so
 * tests move a manual clock forward and look just before and after the moment that matters. The
 * last tests cover the helpers for titles and paragraph styles.
 */
#include "widgetkit/popups/tnd_toolbar_tip_view.h"

#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "widgetkit/popups/tnd_paragraph_style.h"

namespace {

using platform::RunLoop;
using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using widgetkit::TipAttributes;
using Op = RecordingContext::Op;
using Kind = RecordingContext::OpKind;

// Text 0.5 em a character, lines as high as the font size: a 14-point
// title line is 14 high, a 12-point message line 12.
class TipTest : public ::testing::Test {
 protected:
  // The loop is reset before it gets the manual clock, and a fixed measurer and screen size make
  // every expected number independent of the machine.
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    platform::ui::Screen::SetFrameForTesting(Rect(0, 0, 1280, 1024));
  }
  // The manager is destroyed first, while the loop, the measurer and the screen frame its panel
  // works with are still set up.
  void TearDown() override {
    manager_.reset();
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::ui::Screen::SetFrameForTesting(Rect());
  }
  static void Advance(int ms) { RunLoop::Current().RunFor(std::chrono::milliseconds(ms)); }
  // The manager is built on first use, so a test can reset the pointer in a loop and have its next
  // show start with a new manager and no kept settings.
  TndToolTipManager& Manager() {
    if (!manager_) manager_ = std::make_unique<TndToolTipManager>();
    return *manager_;
  }
  // Shows a tip at a fixed anchor; the view's measured height.
  int Height(TipAttributes a) {
    // Without a point the tip would go to the mouse pointer, so a fixed anchor is put in unless
    // the test brings its own. The attributes are a copy, and the caller's stay as they were.
    if (!a.Has(kToolTipPointKey)) a.Set(kToolTipPointKey, Point{400, 400});
    Manager().showToolTipWithAttributes(a);
    return Manager().tipView()->heightAfterDraw();
  }
  // The window reports its frame with y counted downwards; the tests compare places with y counted
  // upwards, where the origin is the lower left corner.
  Rect PanelFrame() { return platform::ui::Screen::RectToYUp(Manager().panel()->screen_frame()); }
  // Returns the steps that build the tip's outline. Collecting ends at the first clip, because
  // what is drawn after it belongs to the contents and not to the outline.
  static std::vector<Op> PathOps(TndToolbarTipView& view) {
    RecordingContext rec;
    view.drawDetail(rec);
    std::vector<Op> out;
    for (const Op& op : rec.ops()) {
      if (op.kind == Kind::kClipToPath) break;
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo || op.kind == Kind::kCurveTo) out.push_back(op);
    }
    return out;
  }
  // Draws the view afresh for each call, so two calls for different kinds see the same drawing and
  // do not add to each other's record.
  static std::vector<Op> OpsOf(TndToolbarTipView& view, Kind kind) {
    RecordingContext rec;
    view.drawDetail(rec);
    std::vector<Op> out;
    for (const Op& op : rec.ops())
      if (op.kind == kind) out.push_back(op);
    return out;
  }
  static platform::ui::ViewImage::Ptr Icon(int w, int h) {
    platform::gfx::Image img(w, h);
    return platform::ui::ViewImage::FromImage(img);
  }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  std::unique_ptr<TndToolTipManager> manager_;
};

TEST_F(TipTest, HeightsFollowTextsAndArrowSide) {
  struct Case {
    int style;
    const char* title;
    const char* message;
    int height;
  } cases[] = {
      {0, nullptr, nullptr, 32}, {8, nullptr, nullptr, 32}, {4, nullptr, nullptr, 57}, {6, nullptr, nullptr, 57},
      {2, "Title", "Message", 14 + 12 + 42}, {7, "Title", "Message", 14 + 12 + 42 + 25},
      {1, nullptr, "Message", 12 + 32}, {5, "", "", 57},
  };
  // The bare frame is 32 high, a title with a message adds a gap of 10, and an arrow at the top or
  // bottom adds 25. For style 7 that is 14 + 12 + 42 + 25 = 93. Empty strings count as missing
  // texts, so style 5 stays at 57.
  for (const Case& c : cases) {
    manager_.reset();
    TipAttributes a{{kToolTipStyleKey, c.style}};
    if (c.title) a.Set(kToolTipTitleKey, std::string(c.title));
    if (c.message) a.Set(kToolTipMessageKey, std::string(c.message));
    EXPECT_EQ(Height(a), c.height) << "style " << c.style;
    EXPECT_EQ(PanelFrame().height(), c.height) << "style " << c.style;
    EXPECT_EQ(PanelFrame().width(), 280);
  }
}

TEST_F(TipTest, LongMessageWrapsInTheColumn) {
  // Column: 268 - 10 - 14 = 244 wide, 40 message characters a line.
  std::string message(80, 'x');
  // This makes words of six letters. Five of them with the spaces between take 34 characters, and
  // a sixth would need 41 where 40 fit, so lines break early and the text needs a third line.
  for (size_t i = 6; i < message.size(); i += 7) message[i] = ' ';
  const int h = Height({{kToolTipStyleKey, 0}, {kToolTipMessageKey, message}});
  EXPECT_EQ(Manager().tipView()->columnWidth(), 244);
  EXPECT_GE(h, 2 * 12 + 32);
  EXPECT_LE(h, 3 * 12 + 32);
}

TEST_F(TipTest, CloseButtonMovesIconAndColumn) {
  auto icon = Icon(20, 16);
  Height({{kToolTipStyleKey, 0}, {kToolTipImageKey, icon}, {kToolTipMessageKey, std::string("m")}});
  // The second show below reuses the panel, so this pointer stays good for both halves of the
  // test.
  TndToolbarTipView* v = Manager().tipView();
  const Point icon_plain = v->iconOrigin(16);
  const double x_plain = v->columnX(), w_plain = v->columnWidth();
  EXPECT_TRUE(v->closeButton().IsHidden());
  // Style 0 body starts at hw = 12: icon at 12 + 10, column after it.
  EXPECT_EQ(icon_plain.x, 22);
  EXPECT_EQ(x_plain, 12 + 10 + 20 + 8);
  EXPECT_EQ(w_plain, 268 - 10 - 20 - 14);

  // The button takes room on the left: icon and column both move 12 to the right, to 34 and 62,
  // and the column shrinks by 20, from 224 to 204.
  Height({{kToolTipHasCloseButtonKey, true}, {kToolTipImageKey, icon}, {kToolTipMessageKey, std::string("m")}});
  EXPECT_FALSE(v->closeButton().IsHidden());
  EXPECT_EQ(v->iconOrigin(16).x, icon_plain.x + 12);
  EXPECT_EQ(v->columnX(), x_plain + 12);
  EXPECT_EQ(v->columnWidth(), w_plain - 20);
  EXPECT_EQ(v->closeButton().frame(), Rect(8, 8, 12, 12));

  // The icon is drawn where iconOrigin says, at its own size.
  auto images = OpsOf(*v, Kind::kDrawImage);
  ASSERT_EQ(images.size(), 1u);
  // The recorded rectangle is in the space used for drawing the image, so it goes through the
  // transform before it is compared with a place in the view.
  const Rect drawn = images[0].transform.Apply(images[0].rect);
  EXPECT_EQ(drawn.x(), 34);
  EXPECT_EQ(drawn.width(), 20);
  EXPECT_EQ(drawn.height(), 16);
}

TEST_F(TipTest, FlatFillNeedsBothKeys) {
  const Color red{1, 0, 0, 1};
  struct Case {
    bool has_not_gradient;
    bool background;
    bool flat;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    // The presence of the key decides, not its value: the result must be the same for true and
    // false. A background colour without the key, or the key without a colour, leaves the gradient
    // in place.
    for (bool value : {true, false}) {
      TndToolbarTipView view(Rect(0, 0, 200, 60));
      TipAttributes a;
      if (c.has_not_gradient) a.Set(kToolTipHasNotGradientKey, value);
      if (c.background) a.Set(kToolTipBackgroundColorKey, red);
      view.setToolTipAttributes(a);
      const auto fills = OpsOf(view, Kind::kFillRect);
      const auto gradients = OpsOf(view, Kind::kLinearGradient);
      const bool red_fill = !fills.empty() && fills[0].color == red;
      EXPECT_EQ(red_fill, c.flat) << c.has_not_gradient << c.background << value;
      EXPECT_EQ(gradients.empty(), c.flat) << c.has_not_gradient << c.background << value;
    }
  }
}

TEST_F(TipTest, GradientColoursNeedBoth) {
  const Color yellow{0.97647, 0.97255, 0.60784, 1};
  const Color a{0.1, 0.2, 0.3, 1}, b{0.4, 0.5, 0.6, 1};
  struct Case {
    bool start, end;
    Color first, last;
  } cases[] = {{true, false, yellow, Color::White()}, {false, true, yellow, Color::White()}, {true, true, a, b}};
  // One colour alone is ignored, and the tip falls back to yellow and white for both ends instead
  // of mixing a given colour with a default one.
  for (const Case& c : cases) {
    TndToolbarTipView view(Rect(0, 0, 200, 60));
    TipAttributes attrs;
    if (c.start) attrs.Set(kToolTipStartColorKey, a);
    if (c.end) attrs.Set(kToolTipEndColorKey, b);
    view.setToolTipAttributes(attrs);
    const auto g = OpsOf(view, Kind::kLinearGradient);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_GE(g[0].gradient.stops.size(), 2u);
    EXPECT_EQ(g[0].gradient.stops.front().color, c.first);
    EXPECT_EQ(g[0].gradient.stops.back().color, c.last);
    // 270 degrees in the flipped view: from the bottom edge up to the top.
    EXPECT_NEAR(g[0].points[0].y, 60, 1e-9);
    EXPECT_NEAR(g[0].points[1].y, 0, 1e-9);
  }
}

TEST_F(TipTest, OutlineStrokedOnlyWithBothKeys) {
  TndToolbarTipView view(Rect(0, 0, 200, 60));
  // The value 0 does not switch the outline off. The key counts as given, and what is lacking here
  // is the colour.
  view.setToolTipAttributes({{kToolTipHasOutlinerKey, 0}});
  EXPECT_TRUE(OpsOf(view, Kind::kStrokePath).empty());
  view.setToolTipAttributes({{kToolTipHasOutlinerKey, 0}, {kToolTipOutlineColorKey, Color{0, 0, 1, 1}}});
  const auto strokes = OpsOf(view, Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].color, (Color{0, 0, 1, 1}));
}

TEST_F(TipTest, DownRightOutlinePointByPoint) {
  // The arrow takes 25 of the height, so the body ends at 80 - 25 = 55. On that edge the arrow
  // begins 30 before the right corner's curve at 192, thus at 162; its tip is 10 further left at
  // the bottom of the view, and it ends at 142.
  TndToolbarTipView view(Rect(0, 0, 200, 80));
  view.setToolTipAttributes({{kToolTipStyleKey, 7}});
  // r 8, vh 25, vw 10, vo 30 over 200 x 80.
  struct P {
    Kind kind;
    std::vector<Point> points;
  } expected[] = {
      {Kind::kMoveTo, {{8, 0}}},
      {Kind::kLineTo, {{192, 0}}},
      {Kind::kCurveTo, {{200, 0}, {200, 8}, {200, 8}}},
      {Kind::kLineTo, {{200, 47}}},
      {Kind::kCurveTo, {{200, 55}, {192, 55}, {192, 55}}},
      {Kind::kLineTo, {{162, 55}}},
      {Kind::kLineTo, {{152, 80}}},
      {Kind::kLineTo, {{142, 55}}},
      {Kind::kLineTo, {{8, 55}}},
      {Kind::kCurveTo, {{0, 55}, {0, 47}, {0, 47}}},
      {Kind::kLineTo, {{0, 8}}},
      {Kind::kCurveTo, {{0, 0}, {8, 0}, {8, 0}}},
  };
  const auto ops = PathOps(view);
  // The sizes are compared first and end the test if they differ, because the loop below reads
  // both lists by the same index.
  ASSERT_EQ(ops.size(), std::size(expected));
  for (size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].kind, expected[i].kind) << i;
    EXPECT_EQ(ops[i].points, expected[i].points) << i;
  }
  EXPECT_EQ(view.drawRect(), Rect(0, 0, 200, 55));
}

TEST_F(TipTest, ArrowPointsOfEveryStyle) {
  // Over 200 x 80: r 8, vh 25, vw 10, vo 30, hw 12, hh 10, ho 6.
  struct Case {
    int style;
    Point start;
    Point arrow[3];
    Rect body;
  } cases[] = {
      {0, {20, 0}, {{12, 14}, {0, 24}, {12, 34}}, Rect(12, 0, 188, 80)},
      {1, {20, 0}, {{12, 66}, {0, 56}, {12, 46}}, Rect(12, 0, 188, 80)},
      {2, {8, 0}, {{188, 34}, {200, 24}, {188, 14}}, Rect(0, 0, 188, 80)},
      {3, {8, 0}, {{188, 46}, {200, 56}, {188, 66}}, Rect(0, 0, 188, 80)},
      {4, {0, 33}, {{58, 25}, {48, 0}, {38, 25}}, Rect(0, 25, 200, 55)},
      {5, {0, 33}, {{162, 25}, {152, 0}, {142, 25}}, Rect(0, 25, 200, 55)},
      {6, {8, 0}, {{58, 55}, {48, 80}, {38, 55}}, Rect(0, 0, 200, 55)},
  };
  for (const Case& c : cases) {
    TndToolbarTipView view(Rect(0, 0, 200, 80));
    view.setToolTipAttributes({{kToolTipStyleKey, c.style}});
    const auto ops = PathOps(view);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front().kind, Kind::kMoveTo);
    EXPECT_EQ(ops.front().points[0], c.start) << "style " << c.style;
    // The path ends where it started, unclosed.
    EXPECT_EQ(ops.back().points.back(), c.start) << "style " << c.style;
    // The arrow's place in the path depends on the style, so the test looks for three lines in a
    // row that meet the expected points instead of reading a fixed index.
    bool found = false;
    for (size_t i = 0; i + 2 < ops.size() && !found; ++i)
      found = ops[i].kind == Kind::kLineTo && ops[i + 1].kind == Kind::kLineTo && ops[i + 2].kind == Kind::kLineTo &&
              ops[i].points[0] == c.arrow[0] && ops[i + 1].points[0] == c.arrow[1] &&
              ops[i + 2].points[0] == c.arrow[2];
    EXPECT_TRUE(found) << "style " << c.style;
    EXPECT_EQ(view.drawRect(), c.body) << "style " << c.style;
  }
}

TEST_F(TipTest, StyleNineAndAboveIsZero) {
  TndToolbarTipView view(Rect(0, 0, 200, 80));
  // A valid style is set first, so the zero checked below must come from the second call and
  // cannot be the view's starting value.
  view.setToolTipAttributes({{kToolTipStyleKey, 5}});
  view.setToolTipAttributes({{kToolTipStyleKey, 9}});
  EXPECT_EQ(view.direction(), 0);
}

TEST_F(TipTest, PlacementPutsTheArrowOnTheAnchor) {
  // H = 32 (no text) or 57 (top and bottom arrows); W = 280.
  struct Case {
    int style;
    Point origin;
  } cases[] = {
      {0, {400, 400 - (32 - 10 - 6 - 8)}}, {1, {400, 400 - 24}}, {2, {120, 400 - 8}}, {3, {120, 376}},
      {4, {400 - 48, 400 - 57}},           {5, {400 - 232, 343}}, {6, {352, 400}},   {7, {168, 400}},
      {8, {400, 400}},
  };
  // The tip of the arrow has to land on (400, 400). In style 0 it is 24 below the top of a panel
  // 32 high, so the panel starts 8 lower, at 392. In style 5 it is 280 - 8 - 30 - 10 = 232 from
  // the left, so x is 168. Style 8 has its lower left corner on the anchor.
  for (const Case& c : cases) {
    manager_.reset();
    Height({{kToolTipStyleKey, c.style}});
    EXPECT_EQ(PanelFrame().origin, c.origin) << "style " << c.style;
  }
}

TEST_F(TipTest, AutomaticStyleKeepsTheTipOnTheScreen) {
  struct Case {
    int style;
    Point anchor;
    int width;
    int style_after;
    double x_after;
  } cases[] = {
      {4, {20, 500}, 280, 0, 20},           // x would be -28
      {6, {1180, 300}, 280, 7, 1180 - 232},  // would cross the right edge
      {2, {1300, 500}, 280, 2, 1280 - 280},  // kept, pushed in
  };
  // Style 4 would start at 20 - 48 = -28, and style 0 starts at the anchor instead. Style 6 would
  // end at 1132 + 280 = 1412, beyond 1280, while style 7 ends at 1228. Style 2 would end at 1300;
  // it keeps its side and is pushed left to 1000.
  for (const Case& c : cases) {
    manager_.reset();
    Height({{kToolTipStyleKey, c.style}, {kToolTipAutoStyleKey, true}, {kToolTipWidthKey, c.width},
            {kToolTipPointKey, c.anchor}});
    EXPECT_EQ(Manager().tipView()->direction(), c.style_after) << "style " << c.style;
    EXPECT_EQ(PanelFrame().x(), c.x_after) << "style " << c.style;
  }
}

TEST_F(TipTest, TipWiderThanTheScreenEndsOnIt) {
  Height({{kToolTipStyleKey, 0}, {kToolTipAutoStyleKey, true}, {kToolTipWidthKey, 2000},
          {kToolTipPointKey, Point{100, 500}}});
  TndToolbarTipView* v = Manager().tipView();
  // No style can fit a tip of 2000 on a screen of 1280, so the search has to give up after a
  // limited number of tries and settle at the left edge without shrinking the tip.
  EXPECT_GE(v->lastPlacements(), 2);
  EXPECT_LE(v->lastPlacements(), 9);
  EXPECT_EQ(PanelFrame().x(), 0);
  EXPECT_EQ(PanelFrame().width(), 2000);

  // Higher and wider: every corner in turn.
  manager_.reset();
  Height({{kToolTipStyleKey, 4}, {kToolTipAutoStyleKey, true}, {kToolTipWidthKey, 1500},
          {kToolTipMessageKey, std::string(40000, 'x')}, {kToolTipPointKey, Point{640, 512}}});
  // The view is fetched again, since the reset above destroyed the manager that the earlier
  // pointer came from.
  v = Manager().tipView();
  EXPECT_LE(v->lastPlacements(), 9);
  EXPECT_EQ(PanelFrame().x(), 0);
  EXPECT_EQ(PanelFrame().y(), 0);
}

TEST_F(TipTest, AutomaticHideSeconds) {
  struct Case {
    double seconds;
    int closes_at_ms;  // 0: never
  } cases[] = {{0, 0}, {6, 6000}, {2.5, 2000}};
  // Fractions of a second are dropped, so 2.5 closes after 2000 ms, and zero means no automatic
  // hide. Each case finishes pending work and sets the clock back to zero before it shows its tip.
  for (const Case& c : cases) {
    manager_.reset();
    RunLoop::Current().RunUntilIdle();
    clock_.Set(std::chrono::seconds(0));
    Height({{kToolTipAutoHideSecondsKey, c.seconds}, {kToolTipMessageKey, std::string("m")}});
    if (c.closes_at_ms == 0) {
      Advance(60000);
      EXPECT_NE(Manager().panel(), nullptr);
      continue;
    }
    // Stopping one millisecond early and then stepping over the deadline pins the moment of
    // closing exactly.
    Advance(c.closes_at_ms - 1);
    EXPECT_NE(Manager().panel(), nullptr) << c.seconds;
    Advance(1);
    EXPECT_EQ(Manager().panel(), nullptr) << c.seconds;
  }
}

TEST_F(TipTest, FadeEndsInAClose) {
  Height({{kToolTipAutoHideSecondsKey, 1}, {kToolTipFadeOutEffectKey, true}});
  platform::ui::Window* panel = Manager().panel();
  Advance(1000);
  // When the time is up the panel stays and starts to fade, where without the effect it would be
  // closed already. The fade must be over within the next 500 ms.
  ASSERT_NE(Manager().panel(), nullptr);
  EXPECT_TRUE(Manager().tipView()->isFading());
  Advance(200);
  EXPECT_LT(panel->alpha_value(), 1.0);
  Advance(300);
  EXPECT_EQ(Manager().panel(), nullptr);
}

TEST_F(TipTest, SecondShowReusesThePanelAndOutlivesTheFirstHide) {
  Height({{kToolTipAutoHideSecondsKey, 2}, {kToolTipMessageKey, std::string("first")}, {kToolTipWidthKey, 300}});
  platform::ui::Window* panel = Manager().panel();
  Advance(1000);
  // This show gives no hide time and comes one second before the first tip's hide is due; that
  // earlier hide must not close the panel now showing the second text.
  Height({{kToolTipMessageKey, std::string("second")}});
  EXPECT_EQ(Manager().panel(), panel);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_EQ(panel->size().width, 300);  // kept from the first show
  EXPECT_EQ(Manager().tipView()->attributes().String(kToolTipMessageKey), "second");
  Advance(5000);
  EXPECT_EQ(Manager().panel(), panel);
  EXPECT_TRUE(panel->IsVisible());
}

TEST_F(TipTest, ClosingCancelsThePendingHide) {
  Height({{kToolTipAutoHideSecondsKey, 2}});
  Advance(1000);
  Manager().closeToolTip();
  EXPECT_EQ(Manager().panel(), nullptr);
  Height({{kToolTipMessageKey, std::string("new")}});
  platform::ui::Window* fresh = Manager().panel();
  // The hide asked for at the start falls due one second into this wait, and it must not reach the
  // panel that was opened after the close.
  Advance(5000);
  EXPECT_EQ(Manager().panel(), fresh);
  // A new panel starts from the view's own settings.
  EXPECT_EQ(Manager().tipView()->secs2Hide(), 0);
}

TEST_F(TipTest, CloseButtonClosesThroughTheManager) {
  Height({{kToolTipHasCloseButtonKey, true}});
  platform::ui::Window* panel = Manager().panel();
  platform::ui::MouseEvent e;
  // The button covers 8 to 20 in both directions, so this is its middle.
  e.location = {14, 14};
  e.type = platform::ui::MouseEvent::Type::kDown;
  panel->DispatchMouseEvent(e);
  e.type = platform::ui::MouseEvent::Type::kUp;
  panel->DispatchMouseEvent(e);
  EXPECT_EQ(Manager().panel(), nullptr);
  // The manager has already let go of the panel, but the window lives until the loop turns,
  // because it is still handling its own click when the close is asked for.
  EXPECT_FALSE(panel->IsVisible());
  RunLoop::Current().RunUntilIdle();  // the panel goes now
}

TEST_F(TipTest, HideShowMoveAndParent) {
  auto parent = platform::ui::Window::Create({100, 100});
  Height({{kToolTipParentWindowKey, parent.get()}, {kToolTipStyleKey, 8}});
  platform::ui::Window* panel = Manager().panel();
  EXPECT_EQ(panel->parent_window(), parent.get());
  // A tip that cannot become the key window leaves keyboard input with the window the user is
  // working in.
  EXPECT_FALSE(panel->CanBecomeKey());
  EXPECT_EQ(panel->level(), platform::ui::WindowLevelForKey(8));
  Manager().hideToolTip();
  EXPECT_FALSE(panel->IsVisible());
  Manager().viriableToolTip();
  EXPECT_TRUE(panel->IsVisible());
  // Moving the tip also writes the new place into the attributes. With style 8 the anchor and the
  // panel's origin are the same point, so both checks expect the same numbers.
  Manager().setTipOrigin({50, 60});
  EXPECT_EQ(PanelFrame().origin, (Point{50, 60}));
  EXPECT_EQ(Manager().tipView()->attributes().PointValue(kToolTipPointKey), (Point{50, 60}));
  Manager().releaseToolTip();
  EXPECT_EQ(Manager().panel(), nullptr);
  // Releasing has to take the panel off its parent's list at once, before the loop turns, so the
  // parent holds no pointer to a window about to go.
  EXPECT_TRUE(parent->child_windows().empty());
  RunLoop::Current().RunUntilIdle();
}

TEST_F(TipTest, AnchorIsThePointerWithoutAPoint) {
  platform::ui::Screen::SetPointerLocation(platform::ui::Screen::PointFromYUp({300, 200}));
  // The manager is called directly here, because the fixture's helper would add a point and the
  // pointer would not be used.
  Manager().showToolTipWithAttributes({{kToolTipStyleKey, 8}});
  EXPECT_EQ(PanelFrame().origin, (Point{300, 200}));
}

TEST_F(TipTest, SharedManagerIsOwnedAndResettable) {
  TndToolTipManager& shared = TndToolTipManager::sharedManager();
  EXPECT_EQ(&TndToolTipManager::sharedManager(), &shared);
  {
    // A manager made separately must neither replace the shared one nor take it away when it is
    // destroyed.
    TndToolTipManager own;
    EXPECT_EQ(&TndToolTipManager::sharedManager(), &shared);
  }
  shared.showToolTipWithAttributes({{kToolTipStyleKey, 8}});
  EXPECT_NE(shared.panel(), nullptr);
  TndToolTipManager::ResetSharedManagerForTesting();
  // Asking after the reset makes a new shared manager with no panel, which is why another reset
  // follows to leave nothing behind for later tests.
  EXPECT_EQ(TndToolTipManager::sharedManager().panel(), nullptr);
  TndToolTipManager::ResetSharedManagerForTesting();
}

TEST(ControlTitleTest, NilForMissingParts) {
  const auto style = MaxLineHeight::getLeftAlignmentWordWrapingParagraphStyleWithMaxLineHeight(18);
  const std::string empty, text = "Title";
  const Color black = Color::Black();
  using ControlTitle::attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle;
  // The four calls each lack one part: an empty text, no text, no colour and no paragraph style.
  // Any one of these is enough to get no title at all.
  EXPECT_EQ(attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(&empty, "DejaVu Sans", 12, black, &style),
            nullptr);
  EXPECT_EQ(attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(nullptr, "DejaVu Sans", 12, black, &style),
            nullptr);
  EXPECT_EQ(attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(&text, "DejaVu Sans", 12, std::nullopt,
                                                                                &style),
            nullptr);
  EXPECT_EQ(attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(&text, "DejaVu Sans", 12, black, nullptr),
            nullptr);
  const Color grey{0.5, 0.5, 0.5, 1};
  auto title = attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(&text, "DejaVu Sans", 13, grey, &style);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text.Utf8(0, title->text.length()), "Title");
  EXPECT_EQ(title->paragraphStyle, style);
  const auto& a = title->text.AttributesAt(0);
  EXPECT_EQ(a.family, "DejaVu Sans");
  EXPECT_EQ(a.size, 13);
  EXPECT_EQ(a.color, grey);
  // An unknown font is not a missing part: the title is still made, with another family in its
  // place.
  auto fallback =
      attributeTitleWithString_fontName_fontSize_fontColor_paragraphStyle(&text, "No Such Face Qvx", 13, grey, &style);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->text.AttributesAt(0).family, "Lucida Grande");
}

TEST(MaxLineHeightTest, StylesAndExtension) {
  using A = widgetkit::TndParagraphStyle::Alignment;
  using B = widgetkit::TndParagraphStyle::LineBreak;
  struct Case {
    widgetkit::TndParagraphStyle style;
    A alignment;
    B line_break;
  } cases[] = {
      {MaxLineHeight::getDefaultParagraphStyleWithMaxLineHeight(9), A::kCenter, B::kWordWrapping},
      {MaxLineHeight::getCenterAlignmentTruncateTailParagraphStyleWithMaxLineHeight(9), A::kCenter, B::kTruncatingTail},
      {MaxLineHeight::getLeftAlignmentTruncateTailParagraphStyleWithMaxLineHeight(9), A::kLeft, B::kTruncatingTail},
      {MaxLineHeight::getLeftAlignmentWordWrapingParagraphStyleWithMaxLineHeight(9), A::kLeft, B::kWordWrapping},
  };
  // Across the four makers alignment and line break vary, while the height given is passed through
  // unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(c.style.alignment, c.alignment);
    EXPECT_EQ(c.style.lineBreakMode, c.line_break);
    EXPECT_EQ(c.style.maximumLineHeight, 9);
  }
  widgetkit::TndParagraphStyle right;
  right.alignment = A::kRight;
  right.lineBreakMode = B::kClipping;
  right.maximumLineHeight = 4;
  // Extending replaces the height, here 4 with 20, and keeps the alignment and line break of the
  // style passed in.
  const auto extended = MaxLineHeight::extendParagraphStyle_maxLineHeight(&right, 20);
  EXPECT_EQ(extended.alignment, A::kRight);
  EXPECT_EQ(extended.lineBreakMode, B::kClipping);
  EXPECT_EQ(extended.maximumLineHeight, 20);
  // With no style to extend, the result is the default style at the height asked for.
  EXPECT_EQ(MaxLineHeight::extendParagraphStyle_maxLineHeight(nullptr, 20),
            MaxLineHeight::getDefaultParagraphStyleWithMaxLineHeight(20));
}

}  // namespace

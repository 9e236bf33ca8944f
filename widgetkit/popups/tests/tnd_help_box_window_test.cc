/*
 * Shows help boxes on a screen of fixed size with fixed text metrics, so that frames, text
 * positions and heights can be checked as exact numbers. Showing a box makes it the current one
 * and drops the one before; closing by type, by button or by ordering out ends that role, and the
 * box is freed when the run loop next turns. Drawing is checked through a context that records
 * operations, and opening a web address through a launcher that records its arguments. Window
 * frames count y upwards, while mouse events count it from the top of the window.
 */
#include "widgetkit/popups/tnd_help_box_window.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"
#include "platform/ui/workspace.h"

namespace {

using platform::RunLoop;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;

// Lines as high as the font size: the bold title 12, the other texts 11.
class HelpBoxTest : public ::testing::Test {
 protected:
  // The window system and the loop are cleared first, since the clock set next belongs to the
  // fresh loop. The launcher stores its arguments and reports success, so no program is started.
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    platform::ui::Screen::SetFrameForTesting(Rect(0, 0, 1280, 1024));
    platform::ui::SetLauncherForTesting([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return true;
    });
  }
  // The box goes first, while the loop and the text measurer it may use are still in place; the
  // globals pointing at fixture members are cleared before those members die.
  void TearDown() override {
    TndHelpBoxWindow::ResetForTesting();
    RunLoop::ResetForTesting();
    platform::ui::SetLauncherForTesting(nullptr);
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::ui::Screen::SetFrameForTesting(Rect());
  }
  static TndHelpBoxWindow* Show(int type, Point at, const std::string& title = "Help",
                                std::optional<std::string> url = std::nullopt) {
    return TndHelpBoxWindow::SharedHelpBoxWithWindowType(type, at, title, "", 0, {}, url);
  }
  // Sends a press and a release at one place, which together make a click.
  static void Click(platform::ui::Window& w, Point p) {
    platform::ui::MouseEvent e;
    e.location = p;
    e.type = platform::ui::MouseEvent::Type::kDown;
    w.DispatchMouseEvent(e);
    e.type = platform::ui::MouseEvent::Type::kUp;
    w.DispatchMouseEvent(e);
  }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  std::vector<std::vector<std::string>> launched_;
};

TEST_F(HelpBoxTest, TitleOnlySizeAndPlace) {
  TndHelpBoxWindow* box = Show(1, {100, 500});
  // Title 12 high, 12 below it, 30 for the frame.
  EXPECT_EQ(box->frame(), Rect(122, 500 - 54, 250, 54));
  EXPECT_EQ(box->contentStringView()->frame(), Rect(22, 20, 210, 24));
  EXPECT_EQ(box->closeButton()->frame(), Rect(0, 34, 20, 20));
  EXPECT_EQ(box->moreHelpButton(), nullptr);
  EXPECT_FALSE(box->window().IsVisible());
  box->orderFront();
  EXPECT_TRUE(box->window().IsVisible());
  EXPECT_EQ(TndHelpBoxWindow::current(), box);
}

TEST_F(HelpBoxTest, PlacementNearTheScreenEdges) {
  struct Case {
    Point at;
    Point origin;
  } cases[] = {
      {{1000, 500}, {1022, 446}},   // 1272 still fits
      {{1100, 500}, {850, 446}},    // within 272 of the right edge: x = point - 250
      {{100, 20}, {122, 20}},       // too low: bottom at the point
      {{100, 1020}, {122, 890}},    // too high: 22 + H further down
  };
  // For the high case the usual place would be 1020 - 54 = 966; going down a further 22 + 54 = 76
  // gives 890.
  for (const Case& c : cases) EXPECT_EQ(Show(1, c.at)->frame().origin, c.origin) << c.at.x << "," << c.at.y;
}

TEST_F(HelpBoxTest, HeightOfAllTexts) {
  // Title 12 + 12, subtitle 11 + 10, paragraphs 11, 0 and 11 with 10 after
  // all but the last.
  EXPECT_EQ(TndHelpBoxWindow::GetStringViewHeight("T", "S", {"a", "", "c"}, 1), 24 + 21 + 11 + 10 + 0 + 10 + 11);
  // Spacing belongs to a text that is present, so with no texts at all the height is zero and not
  // a sum of gaps.
  EXPECT_EQ(TndHelpBoxWindow::GetStringViewHeight("", "", {}, 0), 0);
  // Numbered paragraphs measure 190 wide: three words of 93.5 points
  // take two lines at 206 and three at 190.
  const std::string w(17, 'x');
  // At 5.5 points a character, two words and a space take 192.5 points: that fits in 206 but not
  // in 190.
  const std::string long_text = w + " " + w + " " + w;
  EXPECT_EQ(TndHelpBoxWindow::GetStringHeight(long_text, TndHelpBoxContentAttributes(), 206), 22);
  EXPECT_EQ(TndHelpBoxWindow::GetStringViewHeight("", "", {long_text}, 0), 22);
  EXPECT_EQ(TndHelpBoxWindow::GetStringViewHeight("", "", {long_text}, 2), 33);
}

TEST_F(HelpBoxTest, NumberedParagraphsKeepTheirPositions) {
  TndHelpBoxContentView view(Rect(0, 0, 210, 200));
  view.SetContentStringArray({"one", "", "three"});
  view.SerParagraphType(1);
  RecordingContext rec;
  view.Draw(rec, view.bounds());
  std::vector<std::pair<std::string, Point>> texts;
  // Recorded points are in the space current at the drawing call; the transform brings them all
  // into the view's own space so that they can be compared.
  for (const auto& op : rec.ops())
    if (op.kind == Kind::kDrawText) texts.push_back({op.text, op.transform.Apply(op.points[0])});
  // The empty paragraph draws neither text nor marker, but it still uses up its number, so the
  // last one is marked 3 and not 2.
  ASSERT_EQ(texts.size(), 4u);
  // Text 16 to the right of its marker; the second paragraph 11 + 10 below.
  EXPECT_EQ(texts[0].first, "one");
  EXPECT_EQ(texts[1].first, "1. ");
  EXPECT_EQ(texts[0].second.x, 16);
  EXPECT_EQ(texts[1].second.x, 0);
  EXPECT_EQ(texts[2].first, "three");
  EXPECT_EQ(texts[3].first, "3. ");
  // When drawn, the empty paragraph takes no room of its own: the step is one line of 11 and one
  // gap of 10.
  EXPECT_EQ(texts[2].second.y - texts[0].second.y, 21);

  view.SerParagraphType(2);
  view.SetTitle("T");
  RecordingContext bullets;
  view.Draw(bullets, view.bounds());
  std::vector<std::string> drawn;
  double title_y = -1, first_y = -1;
  for (const auto& op : bullets.ops()) {
    if (op.kind != Kind::kDrawText) continue;
    drawn.push_back(op.text);
    if (op.text == "T") title_y = op.transform.Apply(op.points[0]).y;
    if (op.text == "one") first_y = op.transform.Apply(op.points[0]).y;
  }
  // Each text is recorded before its marker, and the bullets replace the numbers once the type
  // changes.
  EXPECT_EQ(drawn, (std::vector<std::string>{"T", "one", "\u2022", "three", "\u2022"}));
  // Paragraphs start 12 below the title (12 high); baselines are an
  // ascent (0.75 em) below the tops.
  EXPECT_EQ(title_y, 9);
  EXPECT_EQ(first_y, 24 + 8.25);
}

TEST_F(HelpBoxTest, OneCurrentBoxAndClosingByType) {
  TndHelpBoxWindow* first = Show(1, {100, 500});
  first->orderFront();
  // The token can be asked whether the box still lives after the raw pointer has become useless.
  auto first_alive = first->aliveToken();
  TndHelpBoxWindow* second = Show(2, {200, 500});
  EXPECT_EQ(TndHelpBoxWindow::current(), second);
  RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(first_alive.expired());  // the previous box is freed

  second->orderFront();
  // The current box has type 2, so a close for type 1 must leave it alone.
  TndHelpBoxWindow::CloseWindow(1);
  EXPECT_EQ(TndHelpBoxWindow::current(), second);
  EXPECT_TRUE(second->window().IsVisible());

  auto second_alive = second->aliveToken();
  TndHelpBoxWindow::CloseWindow(2);
  EXPECT_EQ(TndHelpBoxWindow::current(), nullptr);
  RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(second_alive.expired());
}

TEST_F(HelpBoxTest, OrderingOutAnotherBoxSparesTheCurrentOne) {
  TndHelpBoxWindow* current = Show(1, {100, 500});
  // A box built directly does not become the current one, so ordering it out must not clear or
  // close the box that is.
  TndHelpBoxWindow own({300, 300}, "Mine", "", 0, {}, std::nullopt);
  own.orderFront();
  own.orderOut();
  EXPECT_FALSE(own.window().IsVisible());
  EXPECT_EQ(TndHelpBoxWindow::current(), current);
}

TEST_F(HelpBoxTest, CloseButtonEndsTheBox) {
  TndHelpBoxWindow* box = Show(1, {100, 500});
  box->orderFront();
  auto alive = box->aliveToken();
  // The button's frame is (0, 34, 20, 20) counted from below in a box 54 high, so measured from
  // the top it covers 0 to 20.
  Click(box->window(), {10, 10});  // top-left corner
  EXPECT_EQ(TndHelpBoxWindow::current(), nullptr);
  RunLoop::Current().RunUntilIdle();
  EXPECT_TRUE(alive.expired());
}

TEST_F(HelpBoxTest, MoreHelpOpensWebAddressesOnly) {
  TndHelpBoxWindow* box = Show(1, {100, 500}, "Help", std::string("https://example.com/help"));
  // With the link: 18 more points; the text sits 10 above it.
  EXPECT_EQ(box->frame().height(), 54 + 18);
  ASSERT_NE(box->moreHelpButton(), nullptr);
  EXPECT_EQ(box->moreHelpButton()->frame(), Rect(11, 14, 9 * 6, 15));
  // The link ends at 14 + 15 = 29, and 10 more gives 39.
  EXPECT_EQ(box->contentStringView()->frame().y(), 39);
  // In this box of 72, a point 52 from the top is 20 from the bottom, within the link's 14 to 29.
  Click(box->window(), {20, 72 - 20});
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", "https://example.com/help"}));

  // Two addresses have a scheme that is not for the web and the third has a space in its host. The
  // handler is called directly, so the refusal has to come from the handler itself.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "http://a b"}) {
    launched_.clear();
    TndHelpBoxWindow* other = Show(1, {100, 500}, "Help", std::string(refused));
    other->OnOpenURL();
    EXPECT_TRUE(launched_.empty()) << refused;
  }
  launched_.clear();
  Show(1, {100, 500})->OnOpenURL();  // no address: nothing
  EXPECT_TRUE(launched_.empty());
}

TEST_F(HelpBoxTest, LinkUnderlinedUnderTheMouse) {
  TndHelpBoxWindow* box = Show(1, {100, 500}, "Help", std::string("https://example.com"));
  box->orderFront();
  TndMoreHelpButton* link = box->moreHelpButton();
  // A tag other than zero shows that the link has registered an area for mouse tracking.
  EXPECT_NE(link->trackTag(), 0);
  EXPECT_FALSE(link->attributesForState().underline);
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kMoved;
  e.location = {20, 52};
  box->window().DispatchMouseEvent(e);
  EXPECT_TRUE(link->mouseEntered());
  EXPECT_TRUE(link->attributesForState().underline);
  EXPECT_EQ(link->attributesForState().color, (platform::gfx::Color{0, 0.49804, 0.77255, 1}));
  e.location = {200, 10};
  box->window().DispatchMouseEvent(e);
  EXPECT_FALSE(link->mouseEntered());
}

TEST_F(HelpBoxTest, BackgroundIsARoundedGradient) {
  TndHelpBoxBackgroundView view(Rect(0, 0, 250, 60));
  RecordingContext rec;
  view.Draw(rec, view.bounds());
  bool clipped = false;
  const platform::gfx::Gradient* gradient = nullptr;
  for (const auto& op : rec.ops()) {
    if (op.kind == Kind::kClipToPath) clipped = true;
    if (op.kind == Kind::kLinearGradient) {
      gradient = &op.gradient;
      // 270 degrees, y up: from the top down.
      EXPECT_GT(op.points[0].y, op.points[1].y);
    }
  }
  EXPECT_TRUE(clipped);
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->stops.front().color, platform::gfx::Color::White());
  EXPECT_EQ(gradient->stops.back().color, (platform::gfx::Color{0.94510, 0.94902, 0.95686, 1}));
}

TEST_F(HelpBoxTest, TrackingButtonFollowsTheMouseAndItsWindow) {
  auto window = platform::ui::Window::Create({100, 100});
  auto* button = static_cast<TndTrackingButton*>(
      window->content_view().AddSubview(std::make_unique<TndTrackingButton>(Rect(10, 10, 30, 20))));
  EXPECT_NE(button->trackTag(), 0);
  platform::ui::MouseEvent e;
  e.type = platform::ui::MouseEvent::Type::kMoved;
  e.location = {20, 20};
  window->DispatchMouseEvent(e);
  EXPECT_TRUE(button->mouseEntered());
  // Resetting the tracking area forgets that the mouse was inside, even though it has not moved.
  button->resetCursorRects();
  EXPECT_FALSE(button->mouseEntered());
  // The mouse enters again first; otherwise the check after it leaves would pass on the flag
  // already cleared by the reset.
  window->DispatchMouseEvent(e);
  e.location = {80, 80};
  window->DispatchMouseEvent(e);
  EXPECT_FALSE(button->mouseEntered());
  // The returned pointer keeps the button alive, so its tag can still be read after it has left
  // the window.
  auto owned = button->RemoveFromSuperview();
  EXPECT_EQ(button->trackTag(), 0);
}

}  // namespace

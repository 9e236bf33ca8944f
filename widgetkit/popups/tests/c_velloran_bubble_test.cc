/*
 * Drives bubble windows through placement, client sizing, view binding, closing and fading, and
 * checks the frames and alpha values that result. The fixture puts the run loop on a manual clock,
 * so fades that last seconds are stepped with Advance. A typical case takes ArrowDescription,
 * hands it to a bubble, shows or binds the bubble, then changes a view, a window or the time and
 * reads the bubble again. Bubble frames count y upward, while host windows are placed with y
 * counted downward, so the binding expectations convert between the two.
 */
#include "widgetkit/popups/c_velloran_bubble.h"

#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"

namespace {

using platform::RunLoop;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using Desc = CVelloranBubbleDescription;

class BubbleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    // The loop gets the address of a fixture member. TearDown runs before members are destroyed,
    // so the loop is reset while the clock still exists.
    RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override { RunLoop::ResetForTesting(); }
  // The mode matters: a run in kModalPanel shows that a bubble's timer also fires while a modal
  // panel holds the loop, not just in the default mode.
  static void Advance(int ms, platform::RunLoopMode mode = platform::RunLoopMode::kDefault) {
    RunLoop::Current().RunFor(std::chrono::milliseconds(ms), mode);
  }
  static Desc::Ptr ArrowDescription() {
    auto d = Desc::defaultDescription();
    d->setBHasArrow(true);
    d->setBExternalClientView(true);
    return d;
  }
  platform::ManualClock clock_;
};

TEST_F(BubbleTest, ShowAtAScreenPointPutsTheTipOnIt) {
  CVelloranBubble bubble(ArrowDescription());
  EXPECT_EQ(bubble.window().size(), (Size{302, 212}));
  EXPECT_TRUE(bubble.window().borderless());
  EXPECT_FALSE(bubble.window().IsOpaque());
  EXPECT_FALSE(bubble.window().has_shadow());
  bubble.showAt_inView({500, 400}, nullptr);
  // The tip lies 39.5 from the left and 210.5 from the bottom of the 302 by 212 window: 500 - 39.5
  // = 460.5 and 400 - 210.5 = 189.5. With y counted upward, the body therefore hangs below the
  // point.
  EXPECT_EQ(bubble.frame().origin, (Point{460.5, 189.5}));
  EXPECT_TRUE(bubble.window().IsVisible());
  EXPECT_FALSE(bubble.window().CanBecomeKey());  // never key without close-on-lost-focus
}

TEST_F(BubbleTest, ExternalClientViewSizesTheClientArea) {
  CVelloranBubble bubble(Desc::defaultDescription());
  auto view = std::make_unique<platform::ui::View>(Rect(0, 0, 100, 40));
  platform::ui::View* client = view.get();
  bubble.setExternalClientView(std::move(view));
  // A view of 100 by 40 gives a client area one larger each way, and a window two larger than
  // that. The view is then laid out at (2, 2), one smaller than it measured.
  EXPECT_EQ(bubble.bubbleDescription()->clientSize(), (Size{101, 41}));
  EXPECT_EQ(client->frame(), Rect(2, 2, 99, 39));
  EXPECT_EQ(bubble.window().size(), (Size{103, 43}));
  client->SetFrameSize({50, 20});
  // The changed view size reaches the window through this call: 50 + 1 + 2 = 53 and 20 + 1 + 2 =
  // 23.
  bubble.updateExternalClientView();
  EXPECT_EQ(bubble.window().size(), (Size{53, 23}));
  bubble.setExternalClientView(nullptr);  // nothing
  EXPECT_EQ(bubble.contentView().clientView(), client);
}

TEST_F(BubbleTest, ProportionalBindingFollowsTheMiddleOfAResizedView) {
  auto host = platform::ui::Window::Create({400, 300});
  host->SetScreenFrame(Rect(100, 100, 400, 300));
  auto* target = host->content_view().AddSubview(std::make_unique<platform::ui::View>(Rect(0, 0, 100, 50)));
  CVelloranBubble bubble(ArrowDescription());
  // Option 1 keeps the point at the same fraction of the view. (50, 25) is half way along a width
  // of 100, so at width 200 it moves to x = 100, which is 100 + 100 = 200 on the screen.
  bubble.showAt_andBindInView_option({50, 25}, target, 1);
  EXPECT_EQ(bubble.window().parent_window(), host.get());
  // popPosition is relative to the bubble's window, so adding the frame origin gives the tip on
  // the screen. It is read just once, so the later checks also need the tip to keep its place
  // within the bubble.
  const Point tip = bubble.bubbleDescription()->popPosition();
  auto anchor = [&] { return Point{bubble.frame().x() + tip.x, bubble.frame().y() + tip.y}; };
  const Point first = anchor();
  EXPECT_EQ(first, platform::ui::Screen::PointToYUp({150, 125}));
  target->SetFrameSize({200, 50});
  EXPECT_EQ(anchor(), platform::ui::Screen::PointToYUp({200, 125}));
  // The window moves: the bubble comes along.
  host->SetScreenFrame(Rect(130, 100, 400, 300));
  EXPECT_EQ(anchor(), platform::ui::Screen::PointToYUp({230, 125}));
}

TEST_F(BubbleTest, BoundTwiceThenTheViewsGo) {
  auto host = platform::ui::Window::Create({400, 300});
  auto* a = host->content_view().AddSubview(std::make_unique<platform::ui::View>(Rect(0, 0, 100, 50)));
  auto* b = host->content_view().AddSubview(std::make_unique<platform::ui::View>(Rect(0, 60, 100, 50)));
  auto bubble = std::make_unique<CVelloranBubble>(ArrowDescription());
  bubble->bindToView_atPoint_option(a, {10, 10}, 0);
  // A second binding replaces the first instead of adding to it; from here on only b may move the
  // bubble.
  bubble->bindToView_atPoint_option(b, {10, 10}, 0);
  EXPECT_EQ(bubble->followView(), b);
  const Rect before = bubble->frame();
  a->SetFrameSize({10, 10});  // the first binding ended
  EXPECT_EQ(bubble->frame(), before);
  // RemoveFromSuperview hands back ownership, so this ends the view's life while the bubble is
  // still bound to it. The bubble has to drop its pointer without being told.
  delete b->RemoveFromSuperview().release();
  EXPECT_EQ(bubble->followView(), nullptr);
  bubble->bindToView_atPoint_option(a, {10, 10}, 0);
  bubble.reset();  // nothing observes for a gone bubble
  a->SetFrameSize({20, 20});
  host.reset();
}

TEST_F(BubbleTest, ADescriptionKeptAfterItsBubbleIsGone) {
  auto d = ArrowDescription();
  { CVelloranBubble bubble(d); }
  // The caller's share keeps the description alive past the bubble. The pointer back to the bubble
  // must be cleared by then, since a layout call could otherwise reach a destroyed object.
  d->reCaculateLayoutInfo();
  EXPECT_EQ(d->describedBubble(), nullptr);
}

TEST_F(BubbleTest, OnClosePostsBeforeTheWindowCloses) {
  CVelloranBubble bubble(ArrowDescription());
  bubble.showAt_inView({500, 400}, nullptr);
  // One entry per post checks two things together: the notification came exactly once, and the
  // window was still visible at that moment.
  std::vector<bool> visible_when_posted;
  platform::ScopedObserver watch(platform::NotificationCenter::Default(), "BubbleClosed",
                                 [&](const platform::Notification& n) {
                                   EXPECT_EQ(n.object, &bubble);
                                   visible_when_posted.push_back(bubble.window().IsVisible());
                                 });
  bubble.onClose();
  EXPECT_EQ(visible_when_posted, std::vector<bool>{true});
  EXPECT_FALSE(bubble.window().IsVisible());
}

TEST_F(BubbleTest, LosingTheKeyStateClosesOnlyWhenAsked) {
  for (bool close_on_lost_focus : {true, false}) {
    auto d = ArrowDescription();
    d->setBCloseOnLostFocus(close_on_lost_focus);
    CVelloranBubble bubble(d);
    bubble.showAt_inView({500, 400}, nullptr);
    EXPECT_EQ(bubble.window().CanBecomeKey(), close_on_lost_focus);
    // Going active and then inactive stands for gaining and losing the key state. Without the flag
    // the same sequence must leave the window up.
    bubble.window().SetActive(true);
    bubble.window().SetActive(false);
    EXPECT_EQ(bubble.window().IsVisible(), !close_on_lost_focus) << close_on_lost_focus;
  }
}

TEST_F(BubbleTest, ShownAtOnceThenClosedAfterTheShowTimeInAModalRun) {
  auto d = ArrowDescription();
  d->setBFade(true);
  // The values are seconds of fade-in, stay and fade-out. With no fade-in the alpha is 1 straight
  // away; 1.9 s lies within the stay of 2 s, and 1.9 + 0.2 = 2.1 s is past it.
  d->setFadeDescription(Desc::packFadeDescription({0, 2, 0}));
  CVelloranBubble bubble(d);
  bubble.showAt_inView({500, 400}, nullptr);
  EXPECT_TRUE(bubble.window().IsVisible());
  EXPECT_EQ(bubble.window().alpha_value(), 1);
  Advance(1900, platform::RunLoopMode::kModalPanel);
  EXPECT_TRUE(bubble.window().IsVisible());
  Advance(200, platform::RunLoopMode::kModalPanel);
  EXPECT_FALSE(bubble.window().IsVisible());
  EXPECT_FALSE(bubble.hasDelayTimer());
}

TEST_F(BubbleTest, FadesInStaysAndFadesOutWithoutClosing) {
  // Counting calls to the virtual close() tells a bubble that was merely hidden at the end of its
  // fade from one that was closed.
  struct Counting : CVelloranBubble {
    using CVelloranBubble::CVelloranBubble;
    void close() override {
      ++closes;
      CVelloranBubble::close();
    }
    int closes = 0;
  };
  auto d = ArrowDescription();
  d->setBFade(true);
  d->setFadeDescription(Desc::packFadeDescription({0.3, 2, 0.5}));
  Counting bubble(d);
  bubble.showAt_inView({500, 400}, nullptr);
  EXPECT_TRUE(bubble.window().IsVisible());
  EXPECT_EQ(bubble.window().alpha_value(), 0);
  // The phases end at 0.3, 2.3 and 2.8 s. The checks fall at 0.15 s (part way in), 0.35 s, 2.25 s,
  // 2.65 s (part way out) and 3.15 s.
  Advance(150);
  EXPECT_GT(bubble.window().alpha_value(), 0);
  EXPECT_LT(bubble.window().alpha_value(), 1);
  Advance(200);
  EXPECT_EQ(bubble.window().alpha_value(), 1);
  EXPECT_TRUE(bubble.hasDelayTimer());
  Advance(1900);  // 2.25 s in: still shown
  EXPECT_EQ(bubble.window().alpha_value(), 1);
  Advance(400);  // fading out
  EXPECT_LT(bubble.window().alpha_value(), 1);
  EXPECT_TRUE(bubble.window().IsVisible());
  Advance(500);
  EXPECT_FALSE(bubble.window().IsVisible());
  EXPECT_EQ(bubble.closes, 0);
}

TEST_F(BubbleTest, BFadeWithoutARecordShowsAtOnceWithoutATimer) {
  auto d = ArrowDescription();
  // Only the flag is set here; no times are packed, so a fade would have no durations to work
  // from.
  d->setBFade(true);
  CVelloranBubble2 bubble(d);
  EXPECT_EQ(bubble.window().style_mask(), platform::ui::kNonactivatingPanelMask);
  bubble.showAt_inView({500, 400}, nullptr);
  EXPECT_TRUE(bubble.window().IsVisible());
  EXPECT_FALSE(bubble.hasDelayTimer());
}

}  // namespace

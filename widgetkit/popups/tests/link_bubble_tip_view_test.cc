/*
 * Tests a tip whose text holds one clickable stretch, first as a bare view and then in its bubble
 * window. The link is put in while the view draws, so the tests draw once after a change before
 * they read links() or click. A click goes as mouse events through the window to the text view and
 * on to the delegate; if that declines, the address may go to the launcher, which the fixture
 * replaces with a recorder.
 */
#include "widgetkit/popups/link_bubble_tip_view.h"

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
#include "platform/ui/workspace.h"

namespace {

using platform::RunLoop;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::MouseEvent;

// Records the click before it answers, so declined clicks are counted too. With take false the
// view goes on to consider opening the address.
struct Taker : LinkTipActionDelegate {
  bool textView_clickedOnLink_atIndex(platform::ui::StyledTextView&, const std::string& link, size_t index) override {
    links.push_back(link);
    indexes.push_back(index);
    return take;
  }
  bool take = true;
  std::vector<std::string> links;
  std::vector<size_t> indexes;
};

class LinkTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    platform::ui::Screen::SetFrameForTesting(Rect(0, 0, 1280, 1024));
    // The recorder captures the fixture and starts no program; TearDown() has to take it out
    // before launched_ goes.
    platform::ui::SetLauncherForTesting([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    platform::ui::SetLauncherForTesting(nullptr);
    // The run loop holds a pointer to clock_ and the measurer one to fixed_, both members of the
    // fixture, so they are let go here, before those are destroyed.
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::ui::Screen::SetFrameForTesting(Rect());
  }
  // The recording is thrown away; the drawing is wanted for its effect on the view, which shows
  // the text view and sets the link.
  static void DrawOnce(bubbleTipView& view) {
    platform::gfx::RecordingContext rec;
    view.Draw(rec, view.bounds());
  }
  // Clicks the text view at a point of its own.
  static void ClickText(linkBubbleTipView& view, Point local) {
    platform::ui::StyledTextView& tv = view.textView();
    MouseEvent e;
    e.type = MouseEvent::Type::kDown;
    // The same window point serves for down and up, which makes the pair a click and not a drag.
    // The view must already be in a window.
    e.location = tv.ConvertToWindow(local);
    tv.window()->DispatchMouseEvent(e);
    e.type = MouseEvent::Type::kUp;
    tv.window()->DispatchMouseEvent(e);
  }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  std::vector<std::vector<std::string>> launched_;
};

TEST_F(LinkTipTest, OnlyTheFirstOccurrenceLinksAndOnlyAtTheFirstDrawing) {
  Taker taker;
  const std::string text = "see the guide, the guide";
  const std::string link = "guide";
  linkBubbleTipView view({400, 500}, &text, &link, &taker, 8, nullptr);
  EXPECT_TRUE(view.textView().IsHidden());
  EXPECT_TRUE(view.haveInfoImg());
  DrawOnce(view);
  EXPECT_FALSE(view.textView().IsHidden());
  EXPECT_EQ(view.textView().frame(), view.rectText());
  ASSERT_EQ(view.textView().links().size(), 1u);
  // Eight characters, "see the ", come before the first "guide" and the end is exclusive, 8 + 5 =
  // 13. The second "guide" at 19 gets no link.
  EXPECT_EQ(view.textView().links()[0].start, 8u);
  EXPECT_EQ(view.textView().links()[0].end, 13u);
  EXPECT_EQ(view.textView().links()[0].value, "");

  // An empty link text keeps the old one; a new one and an address wait
  // for a new tip text.
  const std::string empty;
  view.setLinkStr(&empty);
  EXPECT_EQ(view.linkStr(), "guide");
  const std::string see = "see", url = "https://example.com/";
  view.setLinkStr(&see);
  view.setLinkURLStr(&url);
  DrawOnce(view);
  // Still the old link at 8, although "see" stands at 0 of the same text.
  EXPECT_EQ(view.textView().links()[0].start, 8u);
  const std::string other = "see it here";
  view.setTipText(&other);
  DrawOnce(view);
  ASSERT_EQ(view.textView().links().size(), 1u);
  // With the new text the waiting link text and address both come into force, and "see" is found
  // at its start.
  EXPECT_EQ(view.textView().links()[0].start, 0u);
  EXPECT_EQ(view.textView().links()[0].value, "https://example.com/");
}

TEST_F(LinkTipTest, ALinkTextNotInTheTipLinksNothing) {
  // The delegate may be null, and a link text that is not found leaves the tip text whole.
  const std::string text = "plain words", link = "absent";
  linkBubbleTipView view({400, 500}, &text, &link, nullptr, 8, nullptr);
  DrawOnce(view);
  EXPECT_TRUE(view.textView().links().empty());
  EXPECT_EQ(view.textView().TextUtf8(), "plain words");
}

TEST_F(LinkTipTest, ClicksGoToTheDelegateOrOpenOnlyWebAddresses) {
  Taker taker;
  CULinkBubble bubble({400, 500}, "read the guide", "guide", &taker, 8);
  bubble.window().Show();
  linkBubbleTipView& view = *bubble.linkView();
  DrawOnce(view);
  ClickText(view, {9 * 6 + 2, 5});  // 6-wide characters at the default 12 points
  ASSERT_EQ(taker.links.size(), 1u);
  // The index is the character position in the text, not the number of the link: "read the " is 9
  // long.
  EXPECT_EQ(taker.indexes[0], 9u);
  EXPECT_TRUE(launched_.empty());

  // Declined: an https address is opened, a file or script address not.
  taker.take = false;
  struct Case {
    std::string url;
    bool opened;
  } cases[] = {{"https://example.com/guide", true}, {"file:///etc/passwd", false}, {"vbscript:run", false},
               {"", false}};
  for (const Case& c : cases) {
    launched_.clear();
    view.setLinkURLStr(&c.url);
    // The first "guide" stays at 9 even where the address contains the word again, so the same
    // click point serves for all four cases. With the empty address the trailing space still makes
    // it a new text.
    const std::string refill = "read the guide " + c.url;  // the link is set again only on a new text
    view.setTipText(&refill);
    DrawOnce(view);
    ClickText(view, {9 * 6 + 2, 5});
    EXPECT_EQ(launched_.size(), c.opened ? 1u : 0u) << c.url;
  }
  // One click taken above and four declined in the loop.
  EXPECT_EQ(taker.links.size(), 5u);  // each reached the delegate, the empty one too
}

TEST_F(LinkTipTest, AnotherKeyWindowClosesTheBubbleOnce) {
  CULinkBubble bubble({400, 500}, "read the guide", "guide", nullptr, 8);
  EXPECT_TRUE(bubble.window().CanBecomeKey());
  bubble.window().Show();
  int posts = 0;
  platform::ScopedObserver watch(platform::NotificationCenter::Default(), BubbleClosedNotification,
                                 [&](const platform::Notification& n) { posts += n.object == &bubble; });
  // Gaining and then losing the active state stands for another window becoming key; the loss
  // hides the bubble, and one notification with the bubble as its object is expected.
  bubble.window().SetActive(true);
  bubble.window().SetActive(false);
  EXPECT_FALSE(bubble.window().IsVisible());
  EXPECT_EQ(posts, 1);
}

}  // namespace

#include "widgetkit/popups/velloran_link_bubble.h"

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
using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::MouseEvent;

platform::ui::ViewImage::Ptr Image(int w, int h) { return platform::ui::ViewImage::FromImage(platform::gfx::Image(w, h)); }

struct Recorder : VelloranLinkBubbleActionDelegate {
  void OnLinkClicked() override { ++clicks; }
  void OnLinkBubbleOrderOut() override { ++order_outs; }
  int clicks = 0, order_outs = 0;
};

// Text 0.5 em a character, lines as high as the font size; launches are
// recorded, never made.
class LinkBubbleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    platform::ui::SetLauncherForTesting([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    platform::ui::SetLauncherForTesting(nullptr);
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
  }
  static void Advance(int ms) { RunLoop::Current().RunFor(std::chrono::milliseconds(ms)); }
  // A press and release at a point of view (its own coordinates), through
  // its window.
  static void ClickIn(platform::ui::View& view, Point local, Point drag_to = {-1, -1}) {
    platform::ui::Window* w = view.window();
    ASSERT_NE(w, nullptr);
    MouseEvent e;
    e.type = MouseEvent::Type::kDown;
    e.location = view.ConvertToWindow(local);
    w->DispatchMouseEvent(e);
    if (drag_to.x >= 0) {
      e.type = MouseEvent::Type::kDragged;
      e.location = view.ConvertToWindow(drag_to);
      w->DispatchMouseEvent(e);
    }
    e.type = MouseEvent::Type::kUp;
    w->DispatchMouseEvent(e);
  }
  static platform::ui::TextAttributes Size14() {
    platform::ui::TextAttributes a;
    a.size = 14;
    return a;
  }

  platform::ManualClock clock_;
  platform::gfx::FixedTextMeasurer fixed_;
  std::vector<std::vector<std::string>> launched_;
};

TEST(ClipLinkRangeTest, RangesAreCutToTheText) {
  struct Case {
    size_t loc, len, n, start, end;
  } cases[] = {
      {6, 4, 22, 6, 10}, {100, 5, 20, 0, 0}, {15, 10, 20, 15, 20}, {20, 1, 20, 0, 0},
      {5, 100, 20, 5, 20}, {0, 0, 20, 0, 0}, {3, SIZE_MAX, 20, 3, 20},  // no overflow
  };
  for (const Case& c : cases) {
    const LinkSpan s = ClipLinkRange(c.loc, c.len, c.n);
    EXPECT_EQ(s.empty() ? 0 : s.start, c.start) << c.loc << "," << c.len;
    EXPECT_EQ(s.empty() ? 0 : s.end, c.end) << c.loc << "," << c.len;
  }
}

TEST_F(LinkBubbleTest, OnlyTheRangeIsALinkAndItsClickOpensNothing) {
  VelloranLinkBubble bubble(std::string("Click here for details"), Image(32, 32), 6, 4);
  Recorder r;
  bubble.setActionDelegate(&r);
  platform::ui::StyledTextView& text = bubble.itemView().textView();
  ASSERT_EQ(text.links().size(), 1u);
  EXPECT_EQ(text.links()[0].start, 6u);
  EXPECT_EQ(text.links()[0].end, 10u);
  const Color blue{4 / 255.0, 159 / 255.0, 217 / 255.0, 1};
  EXPECT_EQ(text.storage().AttributesAt(6).color, blue);
  EXPECT_FALSE(text.storage().AttributesAt(6).underline);
  EXPECT_NE(text.storage().AttributesAt(5).color, blue);
  EXPECT_EQ(text.CursorAt({37, 3}), platform::ui::Cursor::kPointingHand);
  EXPECT_TRUE(text.IsSelectable());

  bubble.showAtPos({500, 400});
  ClickIn(text, {37, 3});  // "h|ere"
  EXPECT_EQ(r.clicks, 1);
  ClickIn(text, {2, 3});  // "Click"
  EXPECT_EQ(r.clicks, 1);
  EXPECT_TRUE(launched_.empty());
  EXPECT_TRUE(bubble.window().IsVisible());  // the bubble stays
}

TEST_F(LinkBubbleTest, RangesOutsideTheTextLinkNothingOrAreShortened) {
  const std::string twenty = "abcdefghijklmnopqrst";
  VelloranLinkBubble none(twenty, Image(32, 32), 100, 5);
  EXPECT_TRUE(none.itemView().textView().links().empty());
  EXPECT_FALSE(none.itemView().textView().IsSelectable());
  VelloranLinkBubble cut(twenty, Image(32, 32), 15, 10);
  ASSERT_EQ(cut.itemView().textView().links().size(), 1u);
  EXPECT_EQ(cut.itemView().textView().links()[0].start, 15u);
  EXPECT_EQ(cut.itemView().textView().links()[0].end, 20u);
}

TEST_F(LinkBubbleTest, ItemViewLayout) {
  platform::ui::StyledText t;
  t.AppendUtf8("A line", Size14());
  VelloranLinkBubbleItemView view(t, Image(32, 32), 0, 0);
  EXPECT_EQ(view.frame(), Rect(0, 0, 350, 52));
  EXPECT_EQ(view.imageView().frame(), Rect(28, 10, 32, 32));
  EXPECT_EQ(view.textView().frame(), Rect(70, 19, 270, 14));
  EXPECT_EQ(view.closeButton().frame(), Rect(6, 34, 12, 12));

  VelloranLinkBubble bubble(t, Image(32, 32), 0, 0);
  EXPECT_EQ(bubble.bubbleDescription()->clientSize(), (Size{351, 53}));
}

TEST_F(LinkBubbleTest, OneHideTimerFromTheFirstShow) {
  VelloranLinkBubble bubble(std::string("Hello"), Image(32, 32), 0, 2);
  Recorder r;
  bubble.setActionDelegate(&r);
  bubble.showAtPos({500, 400});
  EXPECT_TRUE(bubble.window().IsVisible());
  EXPECT_FALSE(bubble.window().CanBecomeKey());
  Advance(3000);
  bubble.showAtPos({520, 400});
  Advance(1999);
  EXPECT_TRUE(bubble.window().IsVisible());
  Advance(2);
  EXPECT_FALSE(bubble.window().IsVisible());
  EXPECT_EQ(r.order_outs, 1);
  EXPECT_FALSE(bubble.hasHideTimer());
  Advance(10000);
  EXPECT_EQ(r.order_outs, 1);
  // Shown again: a new timer.
  bubble.showAtPos({500, 400});
  EXPECT_TRUE(bubble.hasHideTimer());
}

TEST_F(LinkBubbleTest, TheCloseButtonPostsBeforeClosingAndStopsTheTimer) {
  VelloranLinkBubble bubble(std::string("Hello"), Image(32, 32), 0, 2);
  Recorder r;
  bubble.setActionDelegate(&r);
  bubble.showAtPos({500, 400});
  std::vector<bool> visible_at_post;
  platform::ScopedObserver watch(platform::NotificationCenter::Default(), VelloranBubbleClosedNotification,
                                 [&](const platform::Notification& n) {
                                   if (n.object == &bubble) visible_at_post.push_back(bubble.window().IsVisible());
                                 });
  bubble.itemView().closeButton().PerformClick();
  EXPECT_EQ(visible_at_post, std::vector<bool>{true});
  EXPECT_FALSE(bubble.window().IsVisible());
  EXPECT_FALSE(bubble.hasHideTimer());
  Advance(10000);
  EXPECT_EQ(r.order_outs, 0);  // no timer fired later
}

TEST_F(LinkBubbleTest, NoDelegateNotifiesNobodyAndOpensNothing) {
  VelloranLinkBubble bubble(std::string("Click here for details"), Image(32, 32), 6, 4);
  bubble.showAtPos({500, 400});
  ClickIn(bubble.itemView().textView(), {37, 3});
  EXPECT_TRUE(launched_.empty());
  Advance(6000);
  EXPECT_FALSE(bubble.window().IsVisible());
}

// --- Info link bubble ---

TEST_F(LinkBubbleTest, InfoLinkRangesAreCutAndAnEndRangeLeavesTheTextInert) {
  const std::string twenty = "abcdefghijklmnopqrst";
  CVelloranInfoLinkBubble cut(twenty, Image(32, 32), 5, 100);
  CVelloranSimpleTextView& tv = cut.linkView()->textView();
  ASSERT_EQ(tv.links().size(), 1u);
  EXPECT_EQ(tv.links()[0].start, 5u);
  EXPECT_EQ(tv.links()[0].end, 20u);
  EXPECT_TRUE(tv.IsSelectable());
  EXPECT_EQ(tv.storage().AttributesAt(4).color, (Color{106 / 255.0, 107 / 255.0, 108 / 255.0, 1}));
  EXPECT_EQ(tv.storage().AttributesAt(5).color, (Color{4 / 255.0, 159 / 255.0, 217 / 255.0, 1}));

  CVelloranInfoLinkBubble end(twenty, Image(32, 32), 20, 3);
  EXPECT_TRUE(end.linkView()->textView().links().empty());
  EXPECT_FALSE(end.linkView()->textView().IsSelectable());
  EXPECT_TRUE(end.canBecomeKeyWindow());
}

TEST_F(LinkBubbleTest, InfoLinkClicksOnceAndNeverSelects) {
  CVelloranInfoLinkBubble bubble("abcdefghijklmnopqrst", Image(32, 32), 5, 100);
  Recorder r;
  bubble.setActionDelegate(&r);
  bubble.showAt_inView({500, 400}, nullptr);
  CVelloranSimpleTextView& tv = bubble.linkView()->textView();
  ClickIn(tv, {7 * 7 + 2, 5});  // character 7 of 7-wide characters
  EXPECT_EQ(r.clicks, 1);
  EXPECT_TRUE(launched_.empty());
  // A drag over the plain part selects nothing; the cursor stays the arrow.
  ClickIn(tv, {1, 5}, {30, 5});
  EXPECT_EQ(tv.selection_start(), 0u);
  EXPECT_EQ(tv.selection_end(), 0u);
  EXPECT_EQ(r.clicks, 1);
  EXPECT_EQ(tv.CursorAt({1, 5}), platform::ui::Cursor::kArrow);
  EXPECT_EQ(tv.CursorAt({52, 5}), platform::ui::Cursor::kPointingHand);
}

TEST_F(LinkBubbleTest, InfoLinkLayoutAndCorners) {
  CVelloranInfoLinkView v("One line", Image(32, 32), 0, 3);
  EXPECT_EQ(v.frame().size, (Size{360, 56}));
  EXPECT_EQ(v.imageView().frame(), Rect(20, 12, 32, 32));
  EXPECT_EQ(v.textView().frame().x(), 88);
  EXPECT_EQ(v.textView().frame().height(), 14);
  EXPECT_EQ(v.textView().frame().y(), 21);
  ASSERT_EQ(v.textView().links().size(), 1u);
  EXPECT_EQ(v.textView().links()[0].end, 3u);  // "One"

  CVelloranInfoLinkBubble bubble("One line", Image(32, 32), 0, 3);
  EXPECT_EQ(bubble.bubbleDescription()->fCornerRadius(), 2);
  // The clip rounded like the outline.
  bubble.setCornerRadius(6);
  EXPECT_EQ(bubble.linkView()->corner_radius(), 6);
  EXPECT_EQ(bubble.bubbleDescription()->fCornerRadius(), 6);
  v.setCorner_radius(6);
  platform::gfx::RecordingContext rec;
  v.Draw(rec, v.bounds());
  bool strip = false, curved = false;
  for (const auto& op : rec.ops()) {
    if (op.kind == platform::gfx::RecordingContext::OpKind::kCurveTo) curved = true;
    if (op.kind == platform::gfx::RecordingContext::OpKind::kFillRect) {
      strip = op.rect == Rect(0, 0, 72, 56) && op.color == Color{4 / 255.0, 159 / 255.0, 217 / 255.0, 1};
    }
  }
  EXPECT_TRUE(strip);
  EXPECT_TRUE(curved);

  // No icon of any size is laid out as 10 x 10.
  CVelloranInfoLinkBubble empty("One line", Image(0, 0), 0, 0);
  EXPECT_EQ(empty.linkView()->imageSize(), (Size{10, 10}));
}

}  // namespace

#include "widgetkit/ctnd_scroller.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/window.h"

namespace {

using platform::gfx::Rect;
using platform::ui::MouseEvent;

class CTNDScrollerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    window_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {200, 200});
    other_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {200, 200});
    scroll_ = static_cast<platform::ui::ScrollView*>(
        window_->content_view().AddSubview(std::make_unique<platform::ui::ScrollView>(Rect(0, 0, 100, 100))));
    scroll_->SetDocumentView(&doc_);
    // A loop that is not ended in time is ended here, and the test fails.
    guard_ = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::seconds(10), {}, [this] {
      guard_fired_ = true;
      MouseEvent up;
      up.type = MouseEvent::Type::kUp;
      window_->DispatchMouseEvent(up);
      other_->DispatchMouseEvent(up);
    });
  }
  void TearDown() override {
    guard_.Cancel();
    EXPECT_FALSE(guard_fired_);
    scroll_ = nullptr;
    window_.reset();
    other_.reset();
    platform::RunLoop::Current().SetClock(nullptr);
  }
  static MouseEvent Event(MouseEvent::Type type, platform::gfx::Point at) {
    MouseEvent e;
    e.type = type;
    e.location = at;
    return e;
  }

  platform::ManualClock clock_;
  std::unique_ptr<platform::ui::Window> window_, other_;
  platform::ui::ScrollView* scroll_ = nullptr;
  platform::ui::View doc_{Rect(0, 0, 100, 400)};
  platform::ScopedTimer guard_;
  bool guard_fired_ = false;
};

TEST_F(CTNDScrollerTest, ReplacementsKeepTheLookAndPlaceOfTheOldScrollers) {
  platform::ui::Scroller* old = scroll_->vertical_scroller();
  ASSERT_NE(old, nullptr);
  old->SetControlTint(6);
  old->SetControlSize(1);
  old->SetArrowsPosition(2);
  scroll_->ScrollToPoint({0, 100});
  const double value = old->value(), proportion = old->knob_proportion();
  EXPECT_GT(value, 0);
  EXPECT_LT(proportion, 1);
  TNDChangeScrollerClass(scroll_);
  auto* v = dynamic_cast<CTNDScroller*>(scroll_->vertical_scroller());
  auto* h = dynamic_cast<CTNDScroller*>(scroll_->horizontal_scroller());
  ASSERT_NE(v, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(v->IsHorizontal());
  EXPECT_TRUE(h->IsHorizontal());
  EXPECT_EQ(v->control_tint(), 6);
  EXPECT_EQ(v->control_size(), 1);
  EXPECT_EQ(v->arrows_position(), 2);
  EXPECT_DOUBLE_EQ(v->value(), value);
  EXPECT_DOUBLE_EQ(v->knob_proportion(), proportion);
  EXPECT_EQ(v->frame(), Rect(85, 0, 15, 85));
  TNDChangeScrollerClass(nullptr);
}

TEST_F(CTNDScrollerTest, DraggingTheKnobScrollsAndMovingWindowsEndsTheDrag) {
  TNDChangeScrollerClass(scroll_);
  auto* v = dynamic_cast<CTNDScroller*>(scroll_->vertical_scroller());
  ASSERT_NE(v, nullptr);
  bool tracked = false;
  platform::RunLoop::Current().PostTask([&] {
    window_->DispatchMouseEvent(Event(MouseEvent::Type::kDragged, {92, 30}));
    tracked = v->tracking() == 1 && v->IsTrackingLoopRunning();
    other_->content_view().AddSubview(scroll_);  // taken to another window mid-drag
  });
  window_->DispatchMouseEvent(Event(MouseEvent::Type::kDown, {92, 5}));  // on the knob
  EXPECT_TRUE(tracked);
  EXPECT_EQ(v->tracking(), 0);
  EXPECT_FALSE(v->IsTrackingLoopRunning());
  EXPECT_GT(scroll_->DocumentVisibleRect().y(), 0);  // the drag scrolled
  EXPECT_EQ(v->window(), other_.get());
}

TEST_F(CTNDScrollerTest, MovingAnIdleScrollerPostsNothing) {
  TNDChangeScrollerClass(scroll_);
  int ups = 0;
  window_->mouse_monitor = [&](const MouseEvent& e) {
    ups += e.type == MouseEvent::Type::kUp;
    return false;
  };
  other_->content_view().AddSubview(scroll_);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(ups, 0);
  window_->mouse_monitor = nullptr;
}

TEST_F(CTNDScrollerTest, ThePlainReleaseEndsAnArrowLoopToo) {
  TNDChangeScrollerClass(scroll_);
  auto* v = dynamic_cast<CTNDScroller*>(scroll_->vertical_scroller());
  ASSERT_NE(v, nullptr);
  platform::RunLoop::Current().PostTask([&] { other_->content_view().AddSubview(scroll_); });
  window_->DispatchMouseEvent(Event(MouseEvent::Type::kDown, {92, 80}));  // the track below the knob
  EXPECT_EQ(v->tracking(), 0);
  EXPECT_GT(v->value(), 0);  // paged down once
}

}  // namespace

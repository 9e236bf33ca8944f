/*
 * Checks the animation that shrinks a window's picture towards a point. One class steps a
 * borderless image window from frame to frame and turns the run loop in between; the other takes a
 * snapshot of a visible window and shrinks that, either within the call or, when the source is
 * kept, later from the run loop. Default-mode timers fire during the blocking path, and the tests
 * use them to look at the state half way.
 */
#include "widgetkit/popups/c_win_animation_ctrl.h"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_system.h"

namespace {

using platform::RunLoop;
using platform::gfx::Rect;

class ShrinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override { RunLoop::ResetForTesting(); }
  // Converts to the orientation of the expected frames, with y counted upward and the origin at
  // the bottom left.
  static Rect FrameOf(const platform::ui::Window& w) {
    return platform::ui::Screen::RectToYUp(w.screen_frame());
  }
  platform::ManualClock clock_;
};

// Frames reached through fractional steps can carry rounding errors, so exact equality would be
// too strict.
void ExpectNear(const Rect& a, const Rect& b) {
  EXPECT_NEAR(a.x(), b.x(), 1e-6);
  EXPECT_NEAR(a.y(), b.y(), 1e-6);
  EXPECT_NEAR(a.width(), b.width(), 1e-6);
  EXPECT_NEAR(a.height(), b.height(), 1e-6);
}

TEST_F(ShrinkTest, SourceImageStoresTenthsInWholePoints) {
  CWinAnimationCtrl ctrl;
  ctrl.setSrcImage(platform::gfx::Image(4, 4), Rect(0, 0, 100, 100), Rect(50, 50, 10, 10));
  // Each offset is a tenth of the difference between target and source: (10 - 100) / 10 = -9 for
  // the size and (50 - 0) / 10 = 5 for the origin.
  EXPECT_EQ(ctrl.xOffset(), -9);
  EXPECT_EQ(ctrl.yOffset(), -9);
  EXPECT_EQ(ctrl.originXOffset(), 5);
  EXPECT_EQ(ctrl.originYOffset(), 5);
  ExpectNear(ctrl.frame(), Rect(0, 0, 100, 100));
  EXPECT_TRUE(ctrl.window().ignores_mouse_events());
  EXPECT_TRUE(ctrl.window().borderless());
  EXPECT_EQ(ctrl.window().level(), platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey));
  // The 4 by 4 image does not decide the size; its view fills the source frame.
  EXPECT_EQ(ctrl.imageView().frame(), Rect(0, 0, 100, 100));
}

TEST_F(ShrinkTest, AnimationEndsOnTheTargetAndTurnsTheDefaultModeBetweenSteps) {
  CWinAnimationCtrl ctrl;
  // This target differs from the one passed to animateToFrame below, which is where the window
  // must end. A missing image does not stop the animation.
  ctrl.setSrcImage(std::nullopt, Rect(100, 100, 200, 150), Rect(0, 0, 10, 10));
  int default_ticks = 0, modal_ticks = 0;
  // Two timers, one for each mode, show what can run inside animateToFrame. Default-mode callbacks
  // do, so a caller must expect other code to run before it returns; modal ones stay silent.
  platform::ScopedTimer d(RunLoop::Current(), std::chrono::milliseconds(1), std::chrono::milliseconds(1),
                          [&] { ++default_ticks; }, platform::RunLoopMode::kDefault);
  platform::ScopedTimer m(RunLoop::Current(), std::chrono::milliseconds(1), std::chrono::milliseconds(1),
                          [&] { ++modal_ticks; }, platform::RunLoopMode::kModalPanel);
  const auto before = RunLoop::Current().Now();
  ctrl.animateToFrame(Rect(320, 40, 33, 21));
  ExpectNear(ctrl.frame(), Rect(320, 40, 33, 21));
  // Thirty steps of 1/600 s make about 50 ms. The step is cast before it is multiplied, so the
  // expected value carries the rounding of a single step thirty times. Of some 50 ticks of 1 ms,
  // at least 40 must get through.
  EXPECT_EQ(RunLoop::Current().Now() - before, 30 * std::chrono::duration_cast<platform::Duration>(
                                                        std::chrono::duration<double>(1.0 / 600)));
  EXPECT_GE(default_ticks, 40);
  EXPECT_EQ(modal_ticks, 0);

  // The same frame again: nothing moves.
  ctrl.animateToFrame(Rect(320, 40, 33, 21));
  ExpectNear(ctrl.frame(), Rect(320, 40, 33, 21));

  // The controller takes over the timer, so CleanUp has to stop it as well as hide the window.
  ctrl.setTimer(platform::ScopedTimer(RunLoop::Current(), std::chrono::seconds(1), std::chrono::seconds(1), [] {}));
  ctrl.window().Show();
  ctrl.CleanUp();
  EXPECT_FALSE(ctrl.window().IsVisible());
  EXPECT_FALSE(ctrl.timer().IsActive());
}

TEST_F(ShrinkTest, HiddenOrNullWindowIsNotAnimated) {
  KYRNAnimationWindow anim;
  auto w = platform::ui::Window::Create({80, 60});
  // This window was created but never shown, so there is nothing on the screen to shrink. Like
  // null, it must leave frame1 empty.
  anim.startAnimation(w.get(), {300, 300}, false);
  anim.startAnimation(nullptr, {300, 300}, false);
  EXPECT_FALSE(anim.window().IsVisible());
  EXPECT_EQ(anim.frame1(), Rect());
}

TEST_F(ShrinkTest, WithoutKeepTheSourceIsHiddenBeforeTheSnapshotShrinks) {
  KYRNAnimationWindow anim;
  auto w = platform::ui::Window::Create({80, 60});
  w->SetScreenFrame(platform::ui::Screen::RectFromYUp(Rect(200, 300, 80, 60)));
  w->SetLevel(3);
  w->Show();
  // The start values are the opposite of what is expected, so the checks fail if the probe never
  // runs.
  bool source_visible = true, snapshot_visible = false;
  Rect mid_frame;
  // Without keep the shrink is over when startAnimation returns, so its middle is observed from a
  // timer that fires inside the call.
  platform::ScopedTimer probe(RunLoop::Current(), std::chrono::milliseconds(10), {}, [&] {
    source_visible = w->IsVisible();
    snapshot_visible = anim.window().IsVisible();
    mid_frame = FrameOf(anim.window());
  }, platform::RunLoopMode::kDefault);
  anim.startAnimation(w.get(), {100, 50}, false);
  EXPECT_FALSE(source_visible);
  EXPECT_TRUE(snapshot_visible);
  // The end frame has its top right corner on the target: 100 - 20 = 80 and 50 - 20 = 30. At 10 ms
  // the snapshot already sits at that origin but is still 30 by 30.
  EXPECT_EQ(mid_frame, Rect(80, 30, 30, 30));
  EXPECT_EQ(FrameOf(anim.window()), Rect(80, 30, 20, 20));
  EXPECT_FALSE(anim.window().IsVisible());
  EXPECT_EQ(w->level(), 3);
  ASSERT_TRUE(anim.imageView().image());
  // The picture keeps the source's width of 80 even though the window around it has shrunk to 20.
  EXPECT_EQ(anim.imageView().image()->width(), 80);
}

TEST_F(ShrinkTest, KeepLeavesTheSourceAndShrinksFromTheRunLoop) {
  KYRNAnimationWindow anim;
  auto w = platform::ui::Window::Create({80, 60});
  w->SetScreenFrame(platform::ui::Screen::RectFromYUp(Rect(200, 300, 80, 60)));
  w->Show();
  // With keep the call returns before the shrink, leaving the snapshot exactly over the source.
  // The rest needs the run loop to turn.
  anim.startAnimation(w.get(), {100, 50}, true);
  EXPECT_TRUE(anim.window().IsVisible());
  EXPECT_EQ(FrameOf(anim.window()), Rect(200, 300, 80, 60));
  RunLoop::Current().RunFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(anim.window().IsVisible());
  EXPECT_EQ(FrameOf(anim.window()), Rect(80, 30, 20, 20));
  EXPECT_TRUE(w->IsVisible());
}

TEST_F(ShrinkTest, DestroyedBeforeAKeptShrinkRuns) {
  auto w = platform::ui::Window::Create({80, 60});
  w->Show();
  {
    KYRNAnimationWindow anim;
    anim.startAnimation(w.get(), {100, 50}, true);
  }
  // The shrink was still pending when its object was destroyed. The destruction must cancel it, or
  // this run would reach an object that no longer exists.
  RunLoop::Current().RunFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(w->IsVisible());
}

}  // namespace

#include "widgetkit/tnd_bleb_fading_animation.h"

#include <chrono>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/window.h"

namespace {

struct Ends : TndAnimationDelegate {
  void animationDidEnd(TndBlebFadingAnimation*) override { ++count; }
  int count = 0;
};

class FadingTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::Current().SetClock(&clock_); }
  void TearDown() override { platform::RunLoop::ResetForTesting(); }
  void Advance(int ms) { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(ms)); }
  platform::ManualClock clock_;
};

TEST_F(FadingTest, OneRunFadesTheWindowOutAndTellsTheDelegateOnce) {
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {10, 10});
  TndBlebFadingAnimation fade(window.get());
  Ends ends;
  fade.setDelegate(&ends);
  fade.setDuration(0.5);
  fade.startAnimation();
  EXPECT_TRUE(fade.isAnimating());
  Advance(267);
  EXPECT_NEAR(window->alpha_value(), 1 - 0.267 / 0.5, 0.07);
  EXPECT_EQ(ends.count, 0);
  Advance(267);
  EXPECT_FALSE(fade.isAnimating());
  EXPECT_EQ(window->alpha_value(), 0);
  EXPECT_EQ(ends.count, 1);
  Advance(1000);
  EXPECT_EQ(ends.count, 1);
}

TEST_F(FadingTest, StoppingEndsTheRunWithoutTellingTheDelegate) {
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {10, 10});
  TndBlebFadingAnimation fade(window.get());
  Ends ends;
  fade.setDelegate(&ends);
  fade.startAnimation();
  Advance(100);
  fade.stopAnimation();
  const double alpha = window->alpha_value();
  Advance(1000);
  EXPECT_EQ(window->alpha_value(), alpha);
  EXPECT_EQ(ends.count, 0);
  // A new run starts from opaque.
  fade.startAnimation();
  EXPECT_EQ(window->alpha_value(), 1.0);
}

}  // namespace

TEST_F(FadingTest, AlphaIsOneMinusTheProgress) {
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {10, 10});
  TndBlebFadingAnimation fade(window.get());
  fade.SetCurve(platform::ui::Animation::Curve::kEaseIn);  // the curve does not matter
  for (auto [progress, alpha] : {std::pair{0.25, 0.75}, {1.0, 0.0}, {0.0, 1.0}, {0.5, 0.5}}) {
    fade.setCurrentProgress(progress);
    EXPECT_DOUBLE_EQ(window->alpha_value(), alpha) << progress;
    EXPECT_DOUBLE_EQ(fade.currentProgress(), progress);
  }
  fade.setWindow(nullptr);
  fade.setCurrentProgress(0.9);
  EXPECT_DOUBLE_EQ(window->alpha_value(), 0.5);
}

TEST_F(FadingTest, ANullWindowRunsThroughItsSteps) {
  TndBlebFadingAnimation fade(nullptr);
  Ends ends;
  fade.setDelegate(&ends);
  fade.startAnimation();
  Advance(600);
  EXPECT_FALSE(fade.isAnimating());
  EXPECT_DOUBLE_EQ(fade.currentProgress(), 1.0);
  EXPECT_EQ(ends.count, 1);
}

// The movie player's tooltip: stop a running fade before starting it
// again, and on the end make the panel opaque again and hide it.
TEST_F(FadingTest, RestartedFadeEndsOnceAndTheDelegateRestoresTheWindow) {
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {10, 10});
  window->Show();
  struct Restore : TndAnimationDelegate {
    void animationDidEnd(TndBlebFadingAnimation* a) override {
      ++count;
      a->window()->SetAlphaValue(1);
      a->window()->Hide();
    }
    int count = 0;
  } restore;
  TndBlebFadingAnimation fade(window.get());
  fade.setDelegate(&restore);
  fade.setDuration(0.5);
  fade.startAnimation();
  Advance(300);
  ASSERT_TRUE(fade.isAnimating());
  fade.stopAnimation();
  fade.startAnimation();
  Advance(300);
  EXPECT_EQ(restore.count, 0);  // the restart timed from 0
  EXPECT_LT(window->alpha_value(), 1.0);
  Advance(300);
  EXPECT_EQ(restore.count, 1);
  EXPECT_EQ(window->alpha_value(), 1.0);
  EXPECT_FALSE(window->IsVisible());
}

TEST_F(FadingTest, TheDelegateMayDeleteTheAnimation) {
  struct Deleter : TndAnimationDelegate {
    void animationDidEnd(TndBlebFadingAnimation*) override { owned.reset(); }
    std::unique_ptr<TndBlebFadingAnimation> owned;
  } deleter;
  deleter.owned = std::make_unique<TndBlebFadingAnimation>(nullptr);
  deleter.owned->setDelegate(&deleter);
  deleter.owned->startAnimation();
  Advance(600);
  EXPECT_EQ(deleter.owned, nullptr);
}

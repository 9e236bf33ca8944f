#include "widgetkit/tnd_bleb_fading_animation.h"

#include <chrono>
#include <memory>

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

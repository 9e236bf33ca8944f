/*
 * Runs animations on a run loop whose time comes from a ManualClock, and checks progress, end
 * callbacks and window fades at chosen instants. A test sets up an animation, calls Start, moves
 * time with Advance and then reads what the steps have left behind. Some checks sit between Start
 * and the first Advance, because Start already sets the first state before the loop runs.
 */
#include "platform/ui/animation.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::Current().SetClock(&clock_); }
  // The loop was given the address of clock_, so it is reset here, while the fixture and its clock
  // still exist.
  void TearDown() override { RunLoop::ResetForTesting(); }
  void Advance(int ms) { RunLoop::Current().RunFor(std::chrono::milliseconds(ms)); }
  static std::unique_ptr<Window> MakeWindow() { return Window::CreateWithBackend(WindowBackendKind::kOffscreen, {10, 10}); }
  ManualClock clock_;
};

// Start and the timed steps both go through the virtual SetCurrentProgress, so steps holds the 0
// set by Start as well as the later values.
struct Recorder : Animation {
  void SetCurrentProgress(double p) override {
    steps.push_back(p);
    Animation::SetCurrentProgress(p);
  }
  std::vector<double> steps;
};

TEST_F(AnimationTest, StepsAtTheFrameRateUpToOneAndEndsOnce) {
  Recorder a;
  a.SetDuration(1.0);
  a.SetFrameRate(10);
  int ends = 0;
  a.on_end = [&](Animation&) { ++ends; };
  a.Start();  // returns at once
  ASSERT_EQ(a.steps, std::vector<double>{0});
  EXPECT_TRUE(a.IsAnimating());
  Advance(450);
  // A step falls every 100 ms: the 0 from Start, then 0.1 to 0.4 by 450 ms, makes five.
  EXPECT_EQ(a.steps.size(), 5u);
  EXPECT_NEAR(a.steps.back(), 0.4, 1e-9);
  Advance(1000);
  // Now at 1450 ms: 0 to 1.0 in tenths is eleven steps, and the time past the end adds none.
  EXPECT_EQ(a.steps.size(), 11u);
  EXPECT_DOUBLE_EQ(a.steps.back(), 1.0);
  EXPECT_FALSE(a.IsAnimating());
  EXPECT_EQ(ends, 1);
}

TEST_F(AnimationTest, StopKeepsTheProgressAndSkipsTheEnd) {
  Recorder a;
  a.SetDuration(1.0);
  int ends = 0;
  a.on_end = [&](Animation&) { ++ends; };
  a.Start();
  Advance(300);
  a.Stop();
  const double at = a.current_progress();
  EXPECT_GT(at, 0.2);
  Advance(2000);
  EXPECT_EQ(a.current_progress(), at);
  EXPECT_EQ(ends, 0);
  a.Start();  // again from 0
  EXPECT_EQ(a.current_progress(), 0);
}

TEST_F(AnimationTest, CurveValues) {
  struct Case {
    Animation::Curve curve;
    double at_quarter;
  };
  // At 0.25 the ease-in curve gives 0.25 squared, 0.0625, ease-out gives 1 - 0.75 squared, 0.4375,
  // and the half cosine gives about 0.146.
  for (const Case& c : {Case{Animation::Curve::kLinear, 0.25}, Case{Animation::Curve::kEaseIn, 0.0625},
                        Case{Animation::Curve::kEaseOut, 0.4375},
                        Case{Animation::Curve::kEaseInOut, (1 - std::cos(0.25 * M_PI)) / 2}}) {
    Animation a;
    a.SetCurve(c.curve);
    a.SetCurrentProgress(0.25);
    EXPECT_NEAR(a.current_value(), c.at_quarter, 1e-12);
    a.SetCurrentProgress(1);
    EXPECT_DOUBLE_EQ(a.current_value(), 1);
  }
}

TEST_F(AnimationTest, ZeroDurationEndsAtTheFirstStep) {
  Animation a;
  a.SetDuration(0);
  int ends = 0;
  a.on_end = [&](Animation&) { ++ends; };
  a.Start();
  Advance(20);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(a.current_progress(), 1);
}

TEST_F(AnimationTest, AlphaMovesToTheTarget) {
  auto w = MakeWindow();
  w->SetAlphaValue(0.2);
  WindowAlphaAnimation a(w.get(), 0.6);
  a.SetCurve(Animation::Curve::kLinear);
  a.SetDuration(1);
  a.Start();
  Advance(500);
  // Halfway from 0.2 to 0.6 is 0.4. The tolerance of 0.02 allows the last step to be up to 50 ms
  // old.
  EXPECT_NEAR(w->alpha_value(), 0.4, 0.02);
  Advance(600);
  EXPECT_DOUBLE_EQ(w->alpha_value(), 0.6);
}

TEST_F(AnimationTest, FadeInShowsTheWindowFirstAndFadeOutHidesItAtTheEnd) {
  auto w = MakeWindow();
  WindowFadeAnimation in(w.get(), WindowFadeAnimation::Effect::kFadeIn);
  in.SetDuration(0.3);
  in.Start();
  EXPECT_TRUE(w->IsVisible());
  EXPECT_EQ(w->alpha_value(), 0);
  Advance(150);
  EXPECT_GT(w->alpha_value(), 0);
  EXPECT_LT(w->alpha_value(), 1);
  Advance(200);
  EXPECT_EQ(w->alpha_value(), 1);

  WindowFadeAnimation out(w.get(), WindowFadeAnimation::Effect::kFadeOut);
  out.SetDuration(0.5);
  bool visible_at_end = false;
  out.on_end = [&](Animation&) { visible_at_end = w->IsVisible(); };
  out.Start();
  Advance(250);
  EXPECT_TRUE(w->IsVisible());
  EXPECT_LT(w->alpha_value(), 1);
  Advance(300);
  EXPECT_FALSE(w->IsVisible());
  EXPECT_FALSE(visible_at_end);
  // Once the window is hidden its alpha goes back to 1, so a later plain show does not bring up a
  // transparent window.
  EXPECT_EQ(w->alpha_value(), 1);
}

TEST_F(AnimationTest, EndCallbackMayDeleteTheAnimation) {
  auto a = std::make_unique<Animation>();
  a->SetDuration(0.1);
  // The reset destroys the animation and the closure that is running, so the step that calls
  // on_end must not touch the animation after it returns.
  a->on_end = [&](Animation&) { a.reset(); };
  a->Start();
  Advance(200);
  EXPECT_EQ(a, nullptr);
}

}  // namespace
}  // namespace platform::ui

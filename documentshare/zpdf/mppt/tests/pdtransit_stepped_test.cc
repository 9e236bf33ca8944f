// A slide transition stepped on the main run loop's clock: each step draws
// what is due by the clock's time, whatever the steps before it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;
using transit_test::Differences;
using transit_test::kNew;
using transit_test::kOld;
using transit_test::SameColor;
using transit_test::Scene;
namespace gfx = platform::gfx;

// A scene whose transition reads the main loop's manual clock.
class SteppedTransit : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::Main().SetClock(&clock); }
  void TearDown() override { platform::RunLoop::Main().SetClock(nullptr); }

  std::unique_ptr<pdtransit::Transition> Start(Scene& scene, unsigned short code, unsigned char speed = 0) {
    pdtransit::SetTransitionClock(nullptr);  // the scene's scripted clock stays out
    scene.page.transition.wTransitionCode = code;
    scene.page.transition.bySpeed = speed;
    return StartTransitSlide(&scene.work.target, &scene.next.target, 1, &scene.page, nullptr);
  }

  platform::ManualClock clock;
};

// Cover from the right on an 880-pixel page at speed 0: 22 steps over
// 50 ms. Half-way (t = 11) the new page's first 480 columns stand at the
// right, from x = 400; at 50 ms the page is in place.
TEST_F(SteppedTransit, FramesAtTheStartHalfWayAndTheEndFollowTheClock) {
  Scene scene(880, 40);
  std::unique_ptr<pdtransit::Transition> t = Start(scene, 0x0501);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->Finished());
  EXPECT_TRUE(scene.page.calls.empty());
  EXPECT_TRUE(SameColor(scene.Screen().PixelAt(879, 5), kOld));
  EXPECT_EQ(scene.work.gc.GetMapMode(), GraphicContext::kMapPixels);

  clock.Advance(25ms);
  EXPECT_TRUE(t->Step());
  ASSERT_EQ(scene.page.calls.size(), 1u);
  EXPECT_EQ(scene.page.calls[0].rect.left, 400);
  const platform::gfx::Image half = scene.Screen();
  EXPECT_TRUE(SameColor(half.PixelAt(399, 5), kOld));
  EXPECT_TRUE(SameColor(half.PixelAt(400, 5), kNew[0]));
  EXPECT_TRUE(SameColor(half.PixelAt(879, 5), kNew[1]));  // the new page's column 479
  EXPECT_TRUE(SameColor(half.PixelAt(879, 30), kNew[3]));
  // No time passed: nothing more is due.
  EXPECT_TRUE(t->Step());
  EXPECT_EQ(scene.page.calls.size(), 1u);

  clock.Advance(26ms);
  EXPECT_FALSE(t->Step());
  EXPECT_TRUE(t->Finished());
  EXPECT_EQ(scene.page.finishes, 1);
  EXPECT_EQ(scene.page.calls.back().flags, kTransitFinish);
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
  EXPECT_EQ(scene.work.gc.GetMapMode(), GraphicContext::kMapTwips);
  EXPECT_FALSE(t->Step());
  EXPECT_EQ(scene.page.finishes, 1);
}

// Steps on the 30 ms view timer: the step clock keeps the time since its
// last move, so the second step at 60 ms finds the transition over.
TEST_F(SteppedTransit, OnTheViewTimerALateStepMakesOneLargerJump) {
  Scene scene(880, 40);
  std::unique_ptr<pdtransit::Transition> t = Start(scene, 0x0501);
  ASSERT_NE(t, nullptr);
  clock.Advance(30ms);
  EXPECT_TRUE(t->Step());
  // t = 30,000 / (50,000 / 22) = 13.2: x = rounded(7.8 x 40).
  ASSERT_EQ(scene.page.calls.size(), 1u);
  EXPECT_EQ(scene.page.calls[0].rect.left, 312);
  clock.Advance(30ms);
  EXPECT_FALSE(t->Step());
  ASSERT_EQ(scene.page.calls.size(), 3u);  // in place, then the finishing call
  EXPECT_EQ(scene.page.calls[1].rect.left, 0);
  EXPECT_EQ(scene.page.finishes, 1);
}

TEST_F(SteppedTransit, FinishingAtOnceEndsOnTheNewPageWithOneFinishingCall) {
  Scene scene(60, 40);
  std::unique_ptr<pdtransit::Transition> t = Start(scene, 0x0601);  // dissolve: a unit a read
  ASSERT_NE(t, nullptr);
  t->Finish();
  EXPECT_TRUE(t->Finished());
  EXPECT_EQ(scene.page.finishes, 1);
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
  // Dropped unfinished, a transition makes no finishing call.
  Scene other(60, 40);
  Start(other, 0x0301).reset();
  EXPECT_EQ(other.page.finishes, 0);
}

// Those that draw everything at once are over when they start.
TEST_F(SteppedTransit, ACutIsOverAtItsStart) {
  Scene scene(60, 40);
  std::unique_ptr<pdtransit::Transition> t = Start(scene, 0x0101);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->Finished());
  EXPECT_EQ(scene.page.finishes, 1);
  EXPECT_EQ(StartTransitSlide(&scene.work.target, &scene.next.target, 0, &scene.page, nullptr), nullptr);
}

}  // namespace

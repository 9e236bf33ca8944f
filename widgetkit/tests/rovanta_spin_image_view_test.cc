/*
 * Checks the rotation of an image and a spinner view that turns its picture on a timer. A red mark
 * on the top edge shows the angle: the tests read the pixel where the mark should land. The
 * spinner tests run on a manual clock, stop just short of a tick and then pass it, so both the
 * interval and the size of a step are pinned down.
 */
#include "widgetkit/rovanta_spin_image_view.h"

#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::RunLoop;
using widgetkit_testing::kRed;
using widgetkit_testing::kWhite;
using widgetkit_testing::MakeImage;
using widgetkit_testing::Pixel;

// A white square with a red mark in the middle of its top edge.
platform::ui::ViewImage::Ptr Marked(int side) {
  // Here y counts upwards: for a side of 20 the mark covers x 8 to 11 and y 16 to 19.
  return MakeImage(side, side, [side](int x, int y) {
    return x >= side / 2 - 2 && x < side / 2 + 2 && y >= side - 4 ? kRed : kWhite;
  });
}

// Positive degrees turn anticlockwise, so 90 takes the mark from the top to the left edge and -90
// takes it to the right.
TEST(ImageRotatedByDegreesTest, TurnsAboutTheCentreKeepingTheSize) {
  const auto image = Marked(20);
  struct Case {
    float degrees;
    int x, y;  // where the mark lands, y up
  } cases[] = {{0, 10, 18}, {-90, 18, 10}, {90, 1, 10}, {180, 10, 1}};
  for (const Case& c : cases) {
    const auto turned = Transform::imageRotatedByDegrees(*image, c.degrees);
    EXPECT_EQ(turned->size(), (platform::gfx::Size{20, 20}));
    EXPECT_EQ(widgetkit_testing::ImageAt(*turned, c.x, c.y), kRed) << c.degrees;
    EXPECT_EQ(widgetkit_testing::ImageAt(*turned, 10, 10), kWhite) << c.degrees;
  }
  // What turns outside is cut off: a wide picture turned a quarter loses
  // its ends.
  const auto wide = MakeImage(40, 10, [](int x, int) { return x < 4 ? kRed : kWhite; });
  // The centre is (20, 5). The red end lies 16 to 20 points from it, and after a quarter turn that
  // is above or below the 5 points available. The turned strip covers x 15 to 25, so the point at
  // x = 2 is transparent.
  const auto turned = Transform::imageRotatedByDegrees(*wide, 90);
  EXPECT_EQ(turned->size(), (platform::gfx::Size{40, 10}));
  EXPECT_EQ(widgetkit_testing::ImageAt(*turned, 2, 5), Pixel{});
}

class RovantaSpinTest : public widgetkit_testing::WindowTest {
 protected:
  void SetUp() override {
    // A fresh run loop comes first, then its clock, then the window; the art is on disk before the
    // spinner is made.
    RunLoop::ResetForTesting();
    RunLoop::Current().SetClock(&clock_);
    WindowTest::SetUp();
    ASSERT_TRUE(platform::gfx::Image(Marked(20)->pixels()).WritePngFile(art_.path() + "/blue_spinner.png"));
    ASSERT_TRUE(art_.Put("blue_spinner_small", 10, 10, kRed));
    window_->Show();
    spinner_ = Add<RovantaSpinImageView>(Rect(0, 0, 20, 20));
  }
  void TearDown() override {
    // Destroying the window takes the spinner with it before the run loop is reset.
    window_.reset();
    RunLoop::ResetForTesting();
  }
  // Where the mark shows on the screen (y down), by quarter.
  Pixel At(int x, int y) { return window_->Snapshot().PixelAt(x, y); }

  platform::ManualClock clock_;
  widgetkit_testing::ScopedResourceFolder art_;
  RovantaSpinImageView* spinner_ = nullptr;
};

// The default speed of 36 gives a tick each 1/18 second, about 55.6 ms: none at 54 ms, one at 56.
// After 56 + 448 = 504 ms nine ticks have passed, the ninth being due at 500, and 9 * 10 degrees
// brings the mark to the right edge.
TEST_F(RovantaSpinTest, TenDegreesEveryEighteenthOfASecondAtTheDefaultSpeed) {
  EXPECT_EQ(At(10, 1), kRed);  // upright while idle
  spinner_->startSpin();
  EXPECT_TRUE(spinner_->isSpinning());
  RunLoop::Current().RunFor(std::chrono::milliseconds(54));
  EXPECT_EQ(spinner_->spinStep(), 0);
  RunLoop::Current().RunFor(std::chrono::milliseconds(2));
  EXPECT_EQ(spinner_->spinStep(), 1);
  RunLoop::Current().RunFor(std::chrono::milliseconds(8 * 56));  // 9 steps: a quarter, clockwise
  EXPECT_EQ(spinner_->spinStep(), 9);
  EXPECT_EQ(At(18, 10), kRed);
  EXPECT_EQ(At(10, 1), kWhite);
  spinner_->stopSpin();
  EXPECT_FALSE(spinner_->isSpinning());
  EXPECT_EQ(spinner_->spinStep(), 0);
  RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(spinner_->spinStep(), 0);
  spinner_->SetNeedsDisplay();
  EXPECT_EQ(At(10, 1), kRed);  // the next redraw is unrotated
}

// Both speeds tested fit a step of 360 / speed degrees and an interval of 2 / speed seconds. Speed
// 18 therefore gives 20 degrees each 111.1 ms: none at 110 ms, one at 112.
TEST_F(RovantaSpinTest, TwentyDegreesEveryNinthOfASecondAtSpeed18AndAnyOtherDirectionTurnsBack) {
  spinner_->setSpinSpeed(18);
  spinner_->setSpinDirection(1);
  spinner_->startSpin();
  RunLoop::Current().RunFor(std::chrono::milliseconds(110));
  EXPECT_EQ(spinner_->spinStep(), 0);
  RunLoop::Current().RunFor(std::chrono::milliseconds(2));
  EXPECT_EQ(spinner_->spinStep(), 1);
  RunLoop::Current().RunFor(std::chrono::milliseconds(4 * 112));  // 5 steps: 100 degrees, anticlockwise
  EXPECT_EQ(spinner_->spinStep(), 5);
  spinner_->stopSpin();
  // A speed of 0 would leave no usable interval; once the spin starts the speed reads 36, the
  // default.
  spinner_->setSpinSpeed(0);
  spinner_->startSpin();
  EXPECT_FLOAT_EQ(spinner_->spinSpeed(), 36);
  RunLoop::Current().RunFor(std::chrono::milliseconds(56));
  EXPECT_EQ(spinner_->spinStep(), 1);
}

TEST_F(RovantaSpinTest, StepsRunOneToThirtySevenThenOne) {
  std::vector<int> steps;
  for (int i = 0; i < 39; ++i) {
    // Calls the tick handler directly, so the count is tested without a timer. After 37 it goes to
    // 1, not to 0, the value of a spinner at rest.
    spinner_->onSpinTimer();
    steps.push_back(spinner_->spinStep());
  }
  EXPECT_EQ(steps[0], 1);
  EXPECT_EQ(steps[36], 37);
  EXPECT_EQ(steps[37], 1);
  EXPECT_EQ(steps[38], 2);
}

TEST_F(RovantaSpinTest, ASmallPictureShowsWhileIdleAndSpinningShowsTheBigOne) {
  spinner_->setSpinSmallImage(5);
  EXPECT_EQ(spinner_->spinImageType(), 5);
  ASSERT_TRUE(spinner_->image());
  EXPECT_EQ(spinner_->sizeThatFits(), (platform::gfx::Size{10, 10}));
  EXPECT_EQ(At(10, 1), kRed);  // scaled over the whole view
  spinner_->startSpin();
  // Spinning swaps in the 20 by 20 picture, and the fitting size follows the picture in use.
  EXPECT_EQ(spinner_->sizeThatFits(), (platform::gfx::Size{20, 20}));
  spinner_->startSpin();  // already spinning: nothing
  spinner_->stopSpin();
  // Type 2 has no small picture here, so the idle view is empty and its fitting size is zero.
  spinner_->setSpinSmallImage(2);
  EXPECT_FALSE(spinner_->image());
  EXPECT_EQ(spinner_->sizeThatFits(), (platform::gfx::Size{0, 0}));
}

}  // namespace

/*
 * Drives two disclosure button classes through one typed suite, checking how the alert flash, its
 * timer and the triangle behave. SetAlertState starts a flash that a 500 ms timer carries on,
 * swapping between the class's base and alert colours until the count reaches zero. The tests move
 * the manual clock with Tick() and then read the colour, the remaining count and the class-wide
 * tick counter. Drawing is checked by recording path points from an offscreen window.
 */
#include "widgetkit/cu_disclosure_button.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording_context.h"
#include "platform/ui/window.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;

template <typename T>
class DisclosureTest : public ::testing::Test {
 protected:
  // ticks() is static and so shared by the buttons of a class. The tests expect it to count from
  // zero, which is why the class is reset before the button is made and again in TearDown.
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    T::ResetForTesting();
    window_ = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {100, 100});
    button_ = static_cast<T*>(window_->content_view().AddSubview(std::make_unique<T>(Rect(10, 10, 12, 9))));
  }
  // The window owns the button, so button_ dangles from here on. Both go while the run loop still
  // has the manual clock.
  void TearDown() override {
    window_.reset();
    platform::RunLoop::Current().SetClock(nullptr);
    T::ResetForTesting();
  }
  void Tick(int n = 1) { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500) * n); }

  platform::ManualClock clock_;
  std::unique_ptr<platform::ui::Window> window_;
  T* button_ = nullptr;
};

using Kinds = ::testing::Types<CUDisclosureButton, CUKYRDisclosureButton>;
TYPED_TEST_SUITE(DisclosureTest, Kinds);

TYPED_TEST(DisclosureTest, AlertFlashesSixTicksAndEndsInTheAlertColour) {
  auto* b = this->button_;
  const Color base = TypeParam::BaseColor(), alert = TypeParam::AlertColor();
  b->SetAlertState(true);
  EXPECT_TRUE(b->alert());
  EXPECT_EQ(b->flash_count(), 6);
  std::vector<Color> seen;
  for (int i = 0; i < 6; ++i) {
    this->Tick();
    seen.push_back(b->color());
  }
  // The first tick goes to the base colour, so an even count of six ends on the alert colour.
  EXPECT_EQ(seen, (std::vector<Color>{base, alert, base, alert, base, alert}));
  EXPECT_FALSE(b->IsFlashing());
  EXPECT_EQ(b->flash_count(), 0);
  EXPECT_EQ(TypeParam::ticks(), 6);
  this->Tick(4);
  EXPECT_EQ(b->color(), alert);  // stays
  EXPECT_EQ(TypeParam::ticks(), 6);
}

TYPED_TEST(DisclosureTest, ASecondAlertNeitherRestartsNorLengthensTheFlash) {
  auto* b = this->button_;
  b->SetAlertState(true);
  this->Tick(3);  // base colour now
  EXPECT_EQ(b->color(), TypeParam::BaseColor());
  // Three of six ticks are spent. The second alert sets the colour at once but leaves the count at
  // 3, so the total below is still 6 ticks and not 9.
  b->SetAlertState(true);
  EXPECT_EQ(b->color(), TypeParam::AlertColor());  // at once
  EXPECT_EQ(b->flash_count(), 3);
  this->Tick(3);
  EXPECT_FALSE(b->IsFlashing());
  EXPECT_EQ(TypeParam::ticks(), 6);
  EXPECT_EQ(b->color(), TypeParam::AlertColor());
}

TYPED_TEST(DisclosureTest, LeavingAlertStopsTheFlashInTheBaseColour) {
  auto* b = this->button_;
  b->SetAlertState(true);
  this->Tick(2);
  b->SetAlertState(false);
  EXPECT_FALSE(b->alert());
  EXPECT_FALSE(b->IsFlashing());
  EXPECT_EQ(b->color(), TypeParam::BaseColor());
  this->Tick(6);
  EXPECT_EQ(TypeParam::ticks(), 2);
}

TYPED_TEST(DisclosureTest, AZeroFlashKeepsATimerThatChangesNothing) {
  auto* b = this->button_;
  // The starting colour is read, not assumed: CUDisclosureButton starts black although its base
  // colour is white.
  const Color before = b->color();
  b->StartFlash(0);
  EXPECT_TRUE(b->IsFlashing());
  this->Tick(5);
  EXPECT_EQ(b->color(), before);
  EXPECT_EQ(TypeParam::ticks(), 0);
  EXPECT_TRUE(b->IsFlashing());
  // The count given to StartFlash is in pairs of ticks: 1 takes two ticks to finish.
  b->StartFlash(1);  // the same timer takes the new count
  this->Tick(2);
  EXPECT_FALSE(b->IsFlashing());
  EXPECT_EQ(TypeParam::ticks(), 2);
}

TYPED_TEST(DisclosureTest, LeavingTheWindowStopsTheTimerAndKeepsTheAlert) {
  auto* b = this->button_;
  b->SetAlertState(true);
  this->Tick();
  // The returned pointer keeps the button alive outside the window, so b can still be read. One
  // tick has passed, which leaves 5 of the 6.
  auto owned = b->RemoveFromSuperview();
  EXPECT_FALSE(b->IsFlashing());
  EXPECT_TRUE(b->alert());
  EXPECT_EQ(b->flash_count(), 5);
  const Color kept = b->color();
  this->Tick(6);
  EXPECT_EQ(b->color(), kept);
}

TYPED_TEST(DisclosureTest, TheTriangleTurnsWithTheStateAndTiltsWhilePressed) {
  auto* b = this->button_;
  // Collects the corners of the drawn path in the button's own coordinates, where its bounds are
  // 12 by 9.
  auto points = [&] {
    platform::gfx::RecordingContext rec;
    this->window_->Draw(rec, Rect(0, 0, 100, 100));
    std::vector<Point> out;
    for (const auto& op : rec.ops())
      if (op.kind == platform::gfx::RecordingContext::OpKind::kMoveTo ||
          op.kind == platform::gfx::RecordingContext::OpKind::kLineTo)
        out.push_back(op.points[0]);
    return out;
  };
  EXPECT_EQ(points(), (std::vector<Point>{{0, 0}, {12, 4.5}, {0, 9}}));  // closed
  b->PerformClick();
  EXPECT_TRUE(b->state());
  EXPECT_EQ(points(), (std::vector<Point>{{6, 9}, {12, 0}, {0, 0}}));  // open
  platform::ui::MouseEvent down;
  down.type = platform::ui::MouseEvent::Type::kDown;
  // Window point (15, 15) lies in the button's frame, x 10 to 22 and y 10 to 19. No release
  // follows, so the button is still pressed when it is drawn.
  down.location = {15, 15};
  this->window_->DispatchMouseEvent(down);
  EXPECT_EQ(points(), (std::vector<Point>{{8, 0}, {12, 9}, {0, 6}}));  // pressed
}

TEST(DisclosureColoursTest, EachClassHasItsOwnColours) {
  EXPECT_EQ(CUDisclosureButton::BaseColor(), Color::White());
  EXPECT_EQ(CUKYRDisclosureButton::BaseColor(), (Color{116 / 255.0, 116 / 255.0, 116 / 255.0, 1}));
  EXPECT_EQ(CUKYRDisclosureButton::AlertColor(), (Color{1, 99 / 255.0, 18 / 255.0, 1}));
  CUDisclosureButton plain(Rect(0, 0, 10, 10));
  CUKYRDisclosureButton grey(Rect(0, 0, 10, 10));
  EXPECT_EQ(plain.color(), Color::Black());
  EXPECT_EQ(grey.color(), CUKYRDisclosureButton::BaseColor());
}

}  // namespace

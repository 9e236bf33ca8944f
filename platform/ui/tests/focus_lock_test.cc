/*
 * Draws into a view outside its normal drawing by holding a FocusLock, and checks where the
 * drawing lands and when no lock is given. A lock lives as long as its unique_ptr;
 * LockFocusIfCanDraw returns null if the view cannot be drawn to or is already locked.
 */
#include "platform/ui/focus_lock.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

constexpr gfx::Image::Pixel kWhite{255, 255, 255, 255};
constexpr gfx::Image::Pixel kRed{255, 0, 0, 255};

class FocusLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {200, 150});
    view_ = window_->content_view().AddSubview(std::make_unique<View>(gfx::Rect(50, 40, 60, 30)));
    window_->Snapshot();  // drawn once: white
  }
  std::unique_ptr<Window> window_;
  View* view_ = nullptr;
};

TEST_F(FocusLockTest, DrawsInViewCoordinatesInsideTheViewOnly) {
  {
    std::unique_ptr<FocusLock> lock = FocusLock::LockFocusIfCanDraw(*view_);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(FocusLock::Held(), 1);
    lock->context().SetFillColor({1, 0, 0, 1});
    lock->context().FillRect(gfx::Rect(-100, -100, 400, 400));  // clipped to the view
    lock->context().SetFillColor({0, 0, 1, 1});
    // The view's origin is at (50, 40) in the window, so this corner shows up at (52, 42) in the
    // snapshot.
    lock->context().FillRect(gfx::Rect(0, 0, 10, 10));  // the view's own corner
    lock->Flush();
  }
  EXPECT_EQ(FocusLock::Held(), 0);
  const gfx::Image shot = window_->Snapshot();
  EXPECT_EQ(shot.PixelAt(80, 60), kRed);
  EXPECT_EQ(shot.PixelAt(52, 42), (gfx::Image::Pixel{0, 0, 255, 255}));
  // This pixel and the next lie just outside opposite corners of the view, which ends before x 110
  // and y 70.
  EXPECT_EQ(shot.PixelAt(49, 39), kWhite);
  EXPECT_EQ(shot.PixelAt(110, 70), kWhite);
  // What was drawn stays until the view draws again.
  view_->SetNeedsDisplay();
  // The view itself draws nothing red or blue, so its own drawing brings the white back.
  EXPECT_EQ(window_->Snapshot().PixelAt(80, 60), kWhite);
}

TEST_F(FocusLockTest, AViewThatCannotDrawIsNotLocked) {
  // This view is in no window, so there is nothing to draw on.
  View loose(gfx::Rect(0, 0, 10, 10));
  EXPECT_EQ(FocusLock::LockFocusIfCanDraw(loose), nullptr);
  View* empty = window_->content_view().AddSubview(std::make_unique<View>(gfx::Rect(300, 300, 10, 10)));
  EXPECT_EQ(FocusLock::LockFocusIfCanDraw(*empty), nullptr);  // outside the window
  view_->SetHidden(true);
  EXPECT_EQ(FocusLock::LockFocusIfCanDraw(*view_), nullptr);
  view_->SetHidden(false);
  // A view is locked once at a time; another view of the window may be.
  std::unique_ptr<FocusLock> first = FocusLock::LockFocusIfCanDraw(*view_);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FocusLock::LockFocusIfCanDraw(*view_), nullptr);
  std::unique_ptr<FocusLock> other = FocusLock::LockFocusIfCanDraw(window_->content_view());
  EXPECT_NE(other, nullptr);
  EXPECT_EQ(FocusLock::Held(), 2);
  first.reset();
  // Releasing the first lock makes the view free again, even while the content view is still
  // locked.
  EXPECT_NE(FocusLock::LockFocusIfCanDraw(*view_), nullptr);
}

}  // namespace
}  // namespace platform::ui

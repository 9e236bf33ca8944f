// A picture of a window moved between two places on the screen, for a
// window shrinking into a button or growing out of it. The picture sits in
// a borderless, transparent, click-through window at pop-up-menu level.
// animateToFrame runs its 30 steps at once, turning the run loop's default
// mode between them. Frames are y up on the screen. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

// Shows its image stretched over its bounds on both axes, without a frame.
class QVX_EXPORT ScaledImageView : public platform::ui::View {
 public:
  using View::View;
  void setImage(std::optional<platform::gfx::Image> image);
  const std::optional<platform::gfx::Image>& image() const { return image_; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  std::optional<platform::gfx::Image> image_;
};

class QVX_EXPORT CWinAnimationCtrl {
 public:
  CWinAnimationCtrl();
  platform::ui::Window& window() { return *window_; }
  ScaledImageView& imageView() { return *mImageView; }

  // Shows the image on the start rectangle; the tenths of the way are kept
  // in whole points.
  void setSrcImage(std::optional<platform::gfx::Image> image, const platform::gfx::Rect& src,
                   const platform::gfx::Rect& dest);
  void animateToFrame(const platform::gfx::Rect& target);
  void CleanUp();

  platform::gfx::Rect frame() const;
  void setFrame(const platform::gfx::Rect& frame);
  const platform::gfx::Rect& srcRect() const { return mSrcRect; }
  const platform::gfx::Rect& destRect() const { return mDestRect; }
  int xOffset() const { return mXoffset; }
  int yOffset() const { return mYoffset; }
  int originXOffset() const { return mOriginXOffset; }
  int originYOffset() const { return mOriginYOffset; }
  // Stopped and forgotten by CleanUp; the class starts none itself.
  void setTimer(platform::ScopedTimer timer) { mTimer = std::move(timer); }
  const platform::ScopedTimer& timer() const { return mTimer; }

 private:
  std::unique_ptr<platform::ui::Window> window_;
  ScaledImageView* mImageView;
  platform::gfx::Rect mSrcRect;
  platform::gfx::Rect mDestRect;
  int mXoffset = 0;
  int mYoffset = 0;
  int mOriginXOffset = 0;
  int mOriginYOffset = 0;
  platform::ScopedTimer mTimer;
};

// Shrinks a snapshot of a visible window into a small square at a point.
class QVX_EXPORT KYRNAnimationWindow {
 public:
  KYRNAnimationWindow();
  ~KYRNAnimationWindow();
  KYRNAnimationWindow(const KYRNAnimationWindow&) = delete;
  KYRNAnimationWindow& operator=(const KYRNAnimationWindow&) = delete;

  // The window's picture as it is drawn now; none when nothing could be
  // taken.
  static std::optional<platform::gfx::Image> captureImageForWindow(platform::ui::Window& window);
  // Nothing for a null or hidden window. keep: the window stays on screen
  // and the shrink runs from the run loop; otherwise the window is hidden
  // first and the shrink runs now.
  void startAnimation(platform::ui::Window* window, platform::gfx::Point point, bool keep);
  void realAnimation();
  void stopAnimation();

  platform::ui::Window& window() { return *mWindow; }
  ScaledImageView& imageView() { return *mImageView; }
  const platform::gfx::Rect& frame1() const { return mWindow2Frame1; }
  const platform::gfx::Rect& frame2() const { return mWindow2Frame2; }

 private:
  std::unique_ptr<platform::ui::Window> mWindow;
  ScaledImageView* mImageView;
  platform::gfx::Rect mWindow2Frame1;
  platform::gfx::Rect mWindow2Frame2;
  platform::ScopedTimer pending_;
};

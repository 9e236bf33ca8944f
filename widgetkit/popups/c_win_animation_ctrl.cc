#include "widgetkit/popups/c_win_animation_ctrl.h"

#include <chrono>

#include "platform/ui/screen.h"

using platform::gfx::Rect;
using platform::ui::Screen;
using platform::ui::Window;

namespace {

platform::Duration Seconds(double s) {
  return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(s));
}

Rect FrameOf(const Window& w) { return Screen::RectToYUp(w.screen_frame()); }

void SetFrameOf(Window& w, const Rect& frame) {
  w.SetScreenFrame(Screen::RectFromYUp(frame));
  w.content_view().SetNeedsDisplay();
}

std::unique_ptr<Window> PictureWindow(platform::gfx::Size size, ScaledImageView** view, uint32_t style) {
  auto w = Window::Create(size);
  w->SetStyleMask(style);
  w->SetOpaque(false);
  w->SetBackgroundColor(platform::gfx::Color::Clear());
  w->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kPopUpMenuWindowLevelKey));
  w->SetIgnoresMouseEvents(true);
  auto v = std::make_unique<ScaledImageView>(Rect(0, 0, size.width, size.height));
  v->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  *view = static_cast<ScaledImageView*>(w->content_view().AddSubview(std::move(v)));
  return w;
}

}  // namespace

void ScaledImageView::setImage(std::optional<platform::gfx::Image> image) {
  image_ = std::move(image);
  SetNeedsDisplay();
}

void ScaledImageView::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (image_ && !image_->empty()) ctx.DrawImage(bounds(), *image_);
}

CWinAnimationCtrl::CWinAnimationCtrl()
    : window_(PictureWindow({1, 1}, &mImageView, platform::ui::kBorderlessWindowMask)) {
  window_->SetHasShadow(true);
}

void CWinAnimationCtrl::setSrcImage(std::optional<platform::gfx::Image> image, const Rect& src, const Rect& dest) {
  mImageView->setImage(std::move(image));
  mSrcRect = src;
  mDestRect = dest;
  // int() truncates towards zero.
  mXoffset = int((dest.width() - src.width()) / 10);
  mYoffset = int((dest.height() - src.height()) / 10);
  mOriginXOffset = int((dest.x() - src.x()) / 10);
  mOriginYOffset = int((dest.y() - src.y()) / 10);
  setFrame(src);
}

Rect CWinAnimationCtrl::frame() const { return FrameOf(*window_); }

void CWinAnimationCtrl::setFrame(const Rect& frame) { SetFrameOf(*window_, frame); }

void CWinAnimationCtrl::animateToFrame(const Rect& target) {
  const Rect start = frame();
  double x = start.x(), y = start.y(), w = start.width(), h = start.height();
  const double dx = (target.x() - x) / 30, dy = (target.y() - y) / 30;
  const double dw = (target.width() - w) / 30, dh = (target.height() - h) / 30;
  for (int i = 0; i < 30; ++i) {
    x += dx, y += dy, w += dw, h += dh;
    setFrame(Rect(x, y, w, h));
    platform::RunLoop::Current().RunFor(Seconds(1.0 / 600), platform::RunLoopMode::kDefault);
  }
}

void CWinAnimationCtrl::CleanUp() {
  window_->Hide();
  mTimer.Cancel();
  mTimer = platform::ScopedTimer();
}

KYRNAnimationWindow::KYRNAnimationWindow()
    : mWindow(PictureWindow({50, 40}, &mImageView, platform::ui::kTexturedBackgroundWindowMask)) {}

KYRNAnimationWindow::~KYRNAnimationWindow() { stopAnimation(); }

std::optional<platform::gfx::Image> KYRNAnimationWindow::captureImageForWindow(Window& window) {
  platform::gfx::Image image = window.Snapshot();
  if (image.empty()) return std::nullopt;
  return image;
}

void KYRNAnimationWindow::startAnimation(Window* w, platform::gfx::Point p, bool keep) {
  if (w == nullptr || !w->IsVisible()) return;
  const int level = w->level();
  w->SetLevel(platform::ui::WindowLevelForKey(platform::ui::kScreenSaverWindowLevelKey) + 1);
  std::optional<platform::gfx::Image> image = captureImageForWindow(*w);
  w->SetLevel(level);
  if (!image) return;
  SetFrameOf(*mWindow, FrameOf(*w));
  mImageView->setImage(std::move(image));
  mWindow->Show();
  mWindow2Frame1 = Rect(p.x - 20, p.y - 20, 30, 30);
  mWindow2Frame2 = Rect(p.x - 20, p.y - 20, 20, 20);
  if (keep) {
    pending_ = platform::ScopedTimer(platform::RunLoop::Current(), platform::Duration::zero(),
                                     platform::Duration::zero(), [this] { realAnimation(); },
                                     platform::RunLoopMode::kDefault);
    return;
  }
  w->Hide();
  realAnimation();
}

void KYRNAnimationWindow::realAnimation() {
  SetFrameOf(*mWindow, mWindow2Frame1);
  platform::RunLoop::Current().RunFor(Seconds(0.05), platform::RunLoopMode::kDefault);
  SetFrameOf(*mWindow, mWindow2Frame2);
  mWindow->Hide();
}

void KYRNAnimationWindow::stopAnimation() {
  pending_.Cancel();
  mWindow->Hide();
}

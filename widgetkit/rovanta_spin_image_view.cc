#include "widgetkit/rovanta_spin_image_view.h"

#include <chrono>
#include <string>

#include "widgetkit/tnd_host_strings.h"

using platform::gfx::Rect;
using platform::ui::ViewImage;

namespace {

ViewImage::Ptr Picture(const std::string& name) { return widgetkit::LibraryViewImageNamed(name + ".png"); }

}  // namespace

namespace Transform {

ViewImage::Ptr imageRotatedByDegrees(const ViewImage& image, float degrees) {
  const platform::gfx::Size s = image.size();
  ViewImage::Ptr out = ViewImage::WithSize(s);
  if (auto focus = out->LockFocus()) {
    platform::gfx::Context& ctx = focus->context();
    ctx.Translate(s.width / 2, s.height / 2);
    ctx.Rotate(double(degrees) * 3.141592653589793 / 180.0);
    ctx.Translate(-s.width / 2, -s.height / 2);
    image.Draw(ctx, Rect(0, 0, s.width, s.height), {}, ViewImage::Operation::kCopy, 1.0);
  }
  return out;
}

}  // namespace Transform

RovantaSpinImageView::RovantaSpinImageView(const Rect& frame) : View(frame) { initDefaults(); }

RovantaSpinImageView::~RovantaSpinImageView() { stopSpin(); }

void RovantaSpinImageView::initDefaults() {
  image_ = Picture("blue_spinner");
  type_ = 0;
  direction_ = 0;
  speed_ = 36;
  timer_ = {};
  step_ = 0;
  spinning_ = false;
}

void RovantaSpinImageView::startSpin() {
  if (timer_.id() != 0) return;
  setSpinImage();
  if (speed_ <= 0) speed_ = 36;
  const auto interval =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(2.0 / double(speed_)));
  // Common modes: it keeps turning under modal panels and mouse tracking.
  timer_ = platform::ScopedTimer(platform::RunLoop::Current(), interval, interval, [this] { onSpinTimer(); },
                                 platform::RunLoopMode::kCommon);
  spinning_ = true;
}

void RovantaSpinImageView::onSpinTimer() {
  if (float(step_) > speed_) step_ = 0;
  SetNeedsDisplay();
  ++step_;
}

void RovantaSpinImageView::stopSpin() {
  if (!spinning_) return;
  timer_.Cancel();
  timer_ = {};
  step_ = 0;
  spinning_ = false;
}

void RovantaSpinImageView::setSpinSmallImage(int kind) {
  if (kind == type_) return;
  type_ = kind;
  image_.reset();
  switch (kind) {
    case 4: image_ = Picture("white_spinner_small"); break;
    case 5: image_ = Picture("blue_spinner_small"); break;
    case 6: image_ = Picture("gray_spinner_small"); break;
    default: break;
  }
}

void RovantaSpinImageView::setSpinImage() { image_ = Picture("blue_spinner"); }

platform::gfx::Size RovantaSpinImageView::sizeThatFits() const { return image_ ? image_->size() : platform::gfx::Size{}; }

void RovantaSpinImageView::Draw(platform::gfx::Context& ctx, const Rect&) {
  if (!image_ || !image_->IsValid()) return;
  float angle = float(step_) / speed_ * 360.0f;
  if (direction_ == 0) angle = -angle;
  ViewImage::Ptr turned = Transform::imageRotatedByDegrees(*image_, angle);
  turned->SetFlipped(IsFlipped());
  turned->Draw(ctx, bounds(), {}, ViewImage::Operation::kSourceOver, 1.0);
}

/*
 * Draws the image into a new canvas through a context turned about the centre; a null image gives
 * null, and a canvas that can't be locked is returned undrawn.
 */
#include "moviekit/player/rotate_image.h"

#include <numbers>

platform::ui::ViewImage::Ptr rotateImage(const platform::ui::ViewImage::Ptr& image, float angle) {
  if (!image) return nullptr;
  const platform::gfx::Size size = image->size();
  const double w = size.width, h = size.height;
  double degrees = 0;
  platform::gfx::Rect rect(0, 0, w, h);
  if (angle > 0 && angle <= 90) {
    degrees = 90;
    // Width and height swap so the turned drawing fills the canvas: 40 by 20 is drawn at (10, -10,
    // 20, 40), which covers 40 by 20 after the turn.
    rect = {(w - h) / 2, (h - w) / 2, h, w};
  } else if (angle > 90 && angle <= 180) {
    degrees = 180;
  } else if (angle > 180 && angle <= 270) {
    degrees = 270;
    rect = {(w - h) / 2, (h - w) / 2, h, w};
  } else if (angle > 270 && angle <= 360) {
    degrees = 360;
  }
  platform::ui::ViewImage::Ptr out = platform::ui::ViewImage::WithSize(size);
  if (auto focus = out->LockFocus()) {
    platform::gfx::Context& ctx = focus->context();
    ctx.Translate(w / 2, h / 2);
    ctx.Rotate(degrees * std::numbers::pi / 180.0);
    ctx.Translate(-w / 2, -h / 2);
    image->Draw(ctx, rect, {}, platform::ui::ViewImage::Operation::kSourceOver, 1.0, true);
  }
  return out;
}

/*
 * Compares the aspect ratios to choose which side fills the target, and centres the other.
 */
#include "moviekit/util/image_scale_resize.h"

namespace ImageScaleResize {

platform::gfx::Rect getScaleResize(platform::gfx::Size image, const platform::gfx::Rect& target) {
  const double w = target.width(), h = target.height();
  const double iw = image.width, ih = image.height;
  if (iw != w && ih != h) {
    const double aspect = ih != 0 ? iw / ih : 0;
    const double target_aspect = h != 0 ? w / h : 0;
    if (aspect > target_aspect) {
      // A 200 x 100 image in a 100 x 100 target has aspect 2 against 1, giving 100 x 50 at y 25.
      const double height = aspect != 0 ? w / aspect : 0;
      return {target.x(), (h - height) / 2, w, height};
    }
    if (aspect < target_aspect) {
      const double width = aspect * h;
      return {(w - width) / 2, target.y(), width, h};
    }
    return target;
  }
  return {(w - iw) / 2, (h - ih) / 2, iw, ih};
}

}  // namespace ImageScaleResize

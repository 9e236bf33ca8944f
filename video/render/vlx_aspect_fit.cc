/*
 * Fits a picture into a view's bounds by shrinking whichever side has room to spare: 640 x 480 in
 * 1000 x 500 gives width 666 at x 167.
 */
#include "video/render/vlx_aspect_fit.h"

#include <cmath>

platform::gfx::Rect VlxAspectFitRect(const platform::gfx::Rect& bounds, int width, int height,
                                     int mode) {
  platform::gfx::Rect b = bounds;
  if (mode != 1 || width <= 0 || height <= 0) return b;
  // In double: in float 640 / 480 rounds up, and a 1000-wide view would
  // lose its 750th row.
  const double view_aspect = b.size.width / b.size.height;
  const double picture_aspect = double(width) / double(height);
  // Negated so that NaN, from a 0 x 0 view, also returns the bounds unchanged; a plain "0.01 or
  // less" test would let it through.
  if (!(std::fabs(view_aspect - picture_aspect) > 0.01)) return b;
  if (view_aspect > picture_aspect) {
    const double new_width = std::trunc(picture_aspect * b.size.height);
    b.origin.x = std::trunc((b.size.width - new_width + 1) * 0.5);
    b.size.width = new_width;
  } else {
    const double new_height = std::trunc(b.size.width / picture_aspect);
    b.origin.y = std::trunc((b.size.height - new_height + 1) * 0.5);
    b.size.height = new_height;
  }
  return b;
}

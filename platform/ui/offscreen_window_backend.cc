/*
 * Draws the window's dirty area into a bitmap it owns, on demand; each SetSize replaces that
 * bitmap, so a reference taken from bitmap() ends there.
 */
#include "platform/ui/offscreen_window_backend.h"

#include <cmath>

#include "platform/ui/window.h"

namespace platform::ui {

namespace {
// Whole pixels from 1 to 32767: 100.2 gives 101, while 0.4, NaN and even infinity give 1.
int Side(double v) { return std::isfinite(v) && v >= 1 ? int(std::ceil(std::fmin(v, 32767))) : 1; }
}  // namespace

OffscreenWindowBackend::OffscreenWindowBackend(Window& window, gfx::Size size) : window_(window) {
  SetSize(size);
}

void OffscreenWindowBackend::SetSize(gfx::Size size) {
  bitmap_ = std::make_unique<gfx::BitmapContext>(Side(size.width), Side(size.height),
                                                 gfx::BitmapContext::Origin::kTopLeft);
}

void OffscreenWindowBackend::DisplayIfNeeded() {
  if (window_.NeedsDisplay()) window_.DisplayInto(*bitmap_, window_.dirty_rect());
}

void OffscreenWindowBackend::Recomposite(const gfx::Rect& rect) { window_.DisplayInto(*bitmap_, rect); }

gfx::Image OffscreenWindowBackend::Snapshot() {
  DisplayIfNeeded();
  return bitmap_->ToImage();
}

}  // namespace platform::ui

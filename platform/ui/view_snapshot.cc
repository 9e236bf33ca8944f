/*
 * Renders a view's tree offscreen, in window coordinates shifted so that the view's corner falls
 * on the bitmap's origin.
 */
#include "platform/ui/view_snapshot.h"

#include "platform/gfx/bitmap_context.h"

namespace platform::ui {

gfx::Image SnapshotView(View& view) {
  const int w = static_cast<int>(view.bounds().width()), h = static_cast<int>(view.bounds().height());
  if (w <= 0 || h <= 0 || w > gfx::Image::kMaxSide || h > gfx::Image::kMaxSide) return gfx::Image();
  const gfx::Rect in_window = view.ConvertRectToWindow(view.bounds());
  gfx::BitmapContext bitmap(w, h, gfx::BitmapContext::Origin::kTopLeft);
  // For a view at (40, 30) in its window, window point (45, 32) lands on pixel (5, 2).
  bitmap.Translate(-in_window.x(), -in_window.y());
  view.DisplayTree(bitmap, in_window);
  return bitmap.ToImage();
}

}  // namespace platform::ui

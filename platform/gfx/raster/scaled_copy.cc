/*
 * Narrows the destination to the pixels that can change, works out the source column for each
 * destination column once, then walks the rows. A plain copy between two different bitmaps takes a
 * short loop; everything else goes pixel by pixel through the clip test, the transparent colour
 * and Rop3.
 */
#include "platform/gfx/raster/scaled_copy.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/raster/rop.h"

namespace platform::gfx::raster {

void ScaledCopy(Bitmap32& dest, const IntRect& dest_rect, const Bitmap32& source, const IntRect& source_rect,
                uint8_t rop3, const Region* clip, std::optional<uint32_t> transparent) {
  // Also keeps the divisions by the destination's width and height below from dividing by zero.
  if (dest_rect.empty() || source_rect.empty() || dest.empty() || source.empty()) return;
  int64_t x0 = std::max<int64_t>(dest_rect.x, 0);
  int64_t y0 = std::max<int64_t>(dest_rect.y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(dest_rect.x) + dest_rect.width, dest.width());
  int64_t y1 = std::min<int64_t>(int64_t(dest_rect.y) + dest_rect.height, dest.height());
  // A clip of one rectangle only narrows the area: no test per pixel.
  if (clip != nullptr) {
    const std::vector<IntRect> rects = clip->Rects();
    if (rects.empty()) return;
    if (rects.size() == 1) {
      x0 = std::max<int64_t>(x0, rects[0].x);
      y0 = std::max<int64_t>(y0, rects[0].y);
      x1 = std::min<int64_t>(x1, int64_t(rects[0].x) + rects[0].width);
      y1 = std::min<int64_t>(y1, int64_t(rects[0].y) + rects[0].height);
      // With the area already cut, dropping the clip also lets a plain copy take the short loop.
      clip = nullptr;
    }
  }
  // Must come before the column table, whose size would wrap to a huge number if x1 were below x0.
  if (x0 >= x1 || y0 >= y1) return;
  // Source column of each destination column (-1: outside the source), from
  // the centre of the destination pixel (64 bits: sides up to the image
  // limit times each other).
  std::vector<int32_t> columns(size_t(x1 - x0));
  for (int64_t x = x0; x < x1; ++x) {
    // Doubling keeps the half-pixel centre in whole numbers. Stretching 2 columns to 4 gives 2/8,
    // 6/8, 10/8 and 14/8, so source columns 0, 0, 1, 1. Since x is never left of dest_rect.x, the
    // division rounds down.
    const int64_t sx =
        source_rect.x + ((2 * (x - dest_rect.x) + 1) * source_rect.width) / (2 * int64_t(dest_rect.width));
    columns[size_t(x - x0)] = sx < 0 || sx >= source.width() ? -1 : int32_t(sx);
  }
  // 0xCC has exactly the bits with S = 1 set, so its result is the source.
  const bool copy = rop3 == 0xCC && !transparent && clip == nullptr;
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t sy =
        source_rect.y + ((2 * (y - dest_rect.y) + 1) * source_rect.height) / (2 * int64_t(dest_rect.height));
    if (sy < 0 || sy >= source.height()) continue;
    const uint32_t* srow = source.Row(int(sy));
    uint32_t* drow = dest.Row(int(y));
    if (copy && &source != &dest) {
      for (int64_t x = x0; x < x1; ++x) {
        const int32_t sx = columns[size_t(x - x0)];
        if (sx >= 0) drow[x] = srow[sx] | Bitmap32::kOpaque;
      }
      continue;
    }
    for (int64_t x = x0; x < x1; ++x) {
      const int32_t sx = columns[size_t(x - x0)];
      if (sx < 0) continue;
      if (clip && !clip->Contains(int32_t(x), int32_t(y))) continue;
      const uint32_t s = srow[sx] & 0x00FFFFFFu;
      if (transparent && s == (*transparent & 0x00FFFFFFu)) continue;
      // The operation also runs on the top byte; 0x55, which inverts the destination, would turn
      // 0xFF there into 0, so the byte is set again.
      drow[x] = Rop3(rop3, 0, s, drow[x]) | Bitmap32::kOpaque;
    }
  }
}

}  // namespace platform::gfx::raster

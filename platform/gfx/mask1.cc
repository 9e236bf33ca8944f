#include "platform/gfx/mask1.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/bitmap_context.h"

namespace platform::gfx {

void ClearArea(BitmapContext& bitmap, int x, int y, int width, int height) {
  const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
  const int64_t x1 = std::min<int64_t>(bitmap.width(), int64_t(x) + std::max(width, 0));
  const int64_t y1 = std::min<int64_t>(bitmap.height(), int64_t(y) + std::max(height, 0));
  if (x0 >= x1 || y0 >= y1) return;
  cairo_surface_t* surface = bitmap.surface();
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const size_t stride = size_t(cairo_image_surface_get_stride(surface));
  for (int64_t r = y0; r < y1; ++r) std::memset(data + size_t(r) * stride + size_t(x0) * 4, 0, size_t(x1 - x0) * 4);
  cairo_surface_mark_dirty(surface);
  bitmap.NoteDrawn(PixelBox{int(x0), int(y0), int(x1), int(y1)});
}

bool ClearUnderMask(BitmapContext& bitmap, std::span<const uint8_t> bits, int width, int height, size_t row_bytes,
                    int x, int y, bool invert, bool rows_up) {
  if (width < 0 || height < 0) return false;
  if (row_bytes < (static_cast<size_t>(width) + 7) / 8) return false;
  if (height > 0 && bits.size() / row_bytes < static_cast<size_t>(height)) return false;
  const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
  const int64_t x1 = std::min<int64_t>(bitmap.width(), int64_t(x) + width);
  const int64_t y1 = std::min<int64_t>(bitmap.height(), int64_t(y) + height);
  if (x0 >= x1 || y0 >= y1) return true;
  const int cw = int(x1 - x0), ch = int(y1 - y0);
  cairo_surface_t* surface = bitmap.surface();
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const size_t stride = size_t(cairo_image_surface_get_stride(surface));
  const uint8_t flip = invert ? 0xFF : 0x00;
  const int64_t first = x0 - x;  // first mask column used
  // By hand on the pixel words: pixman's path for a 1-bit source is many
  // times slower, and whole bytes of the mask are mostly all clear or all
  // set.
  for (int r = 0; r < ch; ++r) {
    const int64_t source = rows_up ? int64_t(y) + height - 1 - (y0 + r) : y0 - y + r;
    const uint8_t* row = bits.data() + size_t(source) * row_bytes;
    auto* px = reinterpret_cast<uint32_t*>(data + size_t(y0 + r) * stride) + x0;
    if ((first & 7) == 0) {
      for (int c = 0; c < cw; c += 8) {
        const uint8_t b = uint8_t(row[(first + c) >> 3] ^ flip);
        if (b == 0) continue;
        const int n = std::min(8, cw - c);
        if (b == 0xFF && n == 8) {
          std::memset(px + c, 0, 32);
          continue;
        }
        for (int j = 0; j < n; ++j) {
          if ((b & (0x80 >> j)) != 0) px[c + j] = 0;
        }
      }
      continue;
    }
    for (int c = 0; c < cw; ++c) {
      const int64_t sx = first + c;
      if (((row[sx >> 3] ^ flip) & (0x80 >> (sx & 7))) != 0) px[c] = 0;
    }
  }
  cairo_surface_mark_dirty(surface);
  bitmap.NoteDrawn(PixelBox{int(x0), int(y0), int(x1), int(y1)});
  return true;
}

}  // namespace platform::gfx

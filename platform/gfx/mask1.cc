#include "platform/gfx/mask1.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <vector>

#include "platform/gfx/bitmap_context.h"

namespace platform::gfx {

bool ClearUnderMask(BitmapContext& bitmap, std::span<const uint8_t> bits, int width, int height, size_t row_bytes,
                    int x, int y) {
  if (width < 0 || height < 0) return false;
  if (row_bytes < (static_cast<size_t>(width) + 7) / 8) return false;
  if (height > 0 && bits.size() / row_bytes < static_cast<size_t>(height)) return false;
  const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
  const int64_t x1 = std::min<int64_t>(bitmap.width(), int64_t(x) + width);
  const int64_t y1 = std::min<int64_t>(bitmap.height(), int64_t(y) + height);
  if (x0 >= x1 || y0 >= y1) return true;
  const int cw = int(x1 - x0), ch = int(y1 - y0);
  // pixman's a1 rows are 32-bit words, the leftmost pixel in the word's
  // first bit in memory order.
  const int stride_words = (cw + 31) / 32;
  std::vector<uint32_t> a1(size_t(stride_words) * size_t(ch), 0);
  for (int r = 0; r < ch; ++r) {
    const uint8_t* row = bits.data() + size_t(y0 - y + r) * row_bytes;
    uint32_t* out = a1.data() + size_t(r) * size_t(stride_words);
    for (int c = 0; c < cw; ++c) {
      const int64_t sx = x0 - x + c;
      if ((row[sx >> 3] & (0x80 >> (sx & 7))) == 0) continue;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      out[c >> 5] |= 0x80000000u >> (c & 31);
#else
      out[c >> 5] |= 1u << (c & 31);
#endif
    }
  }
  cairo_surface_t* surface = bitmap.surface();
  cairo_surface_flush(surface);
  pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a1, cw, ch, a1.data(), stride_words * 4);
  pixman_image_t* dst = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, bitmap.width(), bitmap.height(),
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)), cairo_image_surface_get_stride(surface));
  bool ok = mask != nullptr && dst != nullptr;
  if (ok) {
    // OUT_REVERSE keeps the destination where the mask is transparent.
    pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, mask, nullptr, dst, 0, 0, 0, 0, int(x0), int(y0), cw, ch);
  }
  if (mask != nullptr) pixman_image_unref(mask);
  if (dst != nullptr) pixman_image_unref(dst);
  cairo_surface_mark_dirty(surface);
  return ok;
}

}  // namespace platform::gfx

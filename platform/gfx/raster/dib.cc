/*
 * Packs and unpacks padded pixel rows. Both directions take the row length from DibStride and
 * handle row order by picking the stored row for each image row, so the bitmap itself stays top
 * down. Reading checks depth, palette and data size before the first pixel, and its loops rely on
 * that.
 */
#include "platform/gfx/raster/dib.h"

#include <cstdlib>

namespace platform::gfx::raster {

uint64_t DibStride(int width, int bits) {
  if (width <= 0 || bits <= 0) return 0;
  // Rounds up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
  // bytes.
  return uint64_t((int64_t(width) * bits + 31) / 32) * 4;
}

std::optional<Bitmap32> DibToBitmap(std::span<const uint8_t> rows, int width, int height, int bits,
                                    std::span<const uint32_t> palette) {
  const bool indexed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  if (!indexed && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  if (indexed && palette.size() < (size_t(1) << bits)) return std::nullopt;
  const int h = std::abs(height);
  const uint64_t stride = DibStride(width, bits);
  // Dividing avoids the overflow that stride times height could meet; a partly present last row
  // counts as missing.
  if (stride == 0 || h == 0 || rows.size() / stride < uint64_t(h)) return std::nullopt;
  Bitmap32 out(width, h);
  if (out.empty()) return std::nullopt;
  // Repeats the top bits at the bottom, so 31 becomes 255 rather than 248.
  auto widen = [](unsigned v) { return (v << 3) | (v >> 2); };
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = rows.data() + uint64_t(height > 0 ? h - 1 - y : y) * stride;
    uint32_t* t = out.Row(y);
    for (int x = 0; x < width; ++x) {
      uint32_t c;
      if (indexed) {
        const size_t bit = size_t(x) * bits;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 gives a shift of 0, the
        // low nibble.
        c = palette[(s[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1)];
      } else if (bits == 16) {
        const unsigned w = unsigned(s[x * 2] | (s[x * 2 + 1] << 8));
        c = (widen((w >> 10) & 31) << 16) | (widen((w >> 5) & 31) << 8) | widen(w & 31);
      } else {
        const uint8_t* p = s + size_t(x) * (bits / 8);
        c = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      }
      t[x] = (c & 0xFFFFFF) | Bitmap32::kOpaque;
    }
  }
  return out;
}

std::vector<uint8_t> BitmapToDib(const Bitmap32& bitmap, int bits, bool top_down) {
  if ((bits != 16 && bits != 24 && bits != 32) || bitmap.empty()) return {};
  const uint64_t stride = DibStride(bitmap.width(), bits);
  const int h = bitmap.height();
  // Row padding and the fourth byte of 32-bit pixels keep this zero.
  std::vector<uint8_t> out(size_t(stride * uint64_t(h)), 0);
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = bitmap.Row(y);
    uint8_t* t = out.data() + uint64_t(top_down ? y : h - 1 - y) * stride;
    for (int x = 0; x < bitmap.width(); ++x) {
      const uint8_t r = uint8_t(s[x] >> 16), g = uint8_t(s[x] >> 8), b = uint8_t(s[x]);
      if (bits == 16) {
        const unsigned w = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        t[x * 2] = uint8_t(w), t[x * 2 + 1] = uint8_t(w >> 8);
      } else {
        uint8_t* p = t + size_t(x) * (bits / 8);
        p[0] = b, p[1] = g, p[2] = r;
      }
    }
  }
  return out;
}

}  // namespace platform::gfx::raster

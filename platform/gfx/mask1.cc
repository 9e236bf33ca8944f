#include "platform/gfx/mask1.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QVX_MASK_AVX2 1
#endif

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

namespace {

// Premultiplied source over destination, rounded as the compositor rounds
// (x * a / 255 as (t + (t >> 8)) >> 8 with t = x * a + 128) and added with
// saturation; two channels a step.
inline uint32_t Over(uint32_t s, uint32_t d) {
  const uint32_t ia = 255 - (s >> 24);
  auto times = [ia](uint32_t x) {
    x = x * ia + 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  };
  auto add = [](uint32_t x, uint32_t y) {
    uint32_t t = x + y;
    t |= 0x01000100u - ((t >> 8) & 0x00FF00FFu);
    return t & 0x00FF00FFu;
  };
  const uint32_t rb = add(times(d & 0x00FF00FFu), s & 0x00FF00FFu);
  const uint32_t ag = add(times((d >> 8) & 0x00FF00FFu), (s >> 8) & 0x00FF00FFu);
  return rb | (ag << 8);
}

inline void Put(uint32_t s, uint32_t& d) {
  if (s >= 0xFF000000u) {
    d = s;
  } else if (s != 0) {
    d = Over(s, d);
  }
}

// Four pixels side by side, as Put does each.
inline void Put4(const uint32_t* s, uint32_t* d) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const int none = _mm_movemask_epi8(_mm_cmpeq_epi32(src, zero));
  if (none == 0xFFFF) return;
  const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, alpha), alpha));
  if (opaque == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), src);
    return;
  }
  if ((none | opaque) == 0xFFFF) {
    // Only empty and opaque pixels, as at a shape's straight edge: the
    // opaque ones copied, the pixels below never read.
    for (int k = 0; k < 4; ++k) {
      if ((opaque & (1 << (4 * k))) != 0) d[k] = s[k];
    }
    return;
  }
  const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  auto times = [](__m128i d16, __m128i s16) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_xor_si128(a, _mm_set1_epi16(0x00FF));
    const __m128i t = _mm_adds_epu16(_mm_mullo_epi16(d16, a), _mm_set1_epi16(0x0080));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
  };
  const __m128i lo = times(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi8(src, zero));
  const __m128i hi = times(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi8(src, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_adds_epu8(_mm_packus_epi16(lo, hi), src));
#else
  for (int k = 0; k < 4; ++k) Put(s[k], d[k]);
#endif
}

#if defined(__SSE2__)
// Sixteen source pixels in four vectors; true when all are opaque.
inline bool LoadOpaque16(const uint32_t* s, __m128i (&v)[4]) {
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * k));
  const __m128i all = _mm_and_si128(_mm_and_si128(v[0], v[1]), _mm_and_si128(v[2], v[3]));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alpha), alpha)) == 0xFFFF;
}
#endif

// Sixteen pixels side by side; when all sixteen are opaque, a copy.
inline void Put16(const uint32_t* s, uint32_t* d) {
#if defined(__SSE2__)
  __m128i v[4];
  if (LoadOpaque16(s, v)) {
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * k), v[k]);
    return;
  }
#endif
  for (int k = 0; k < 16; k += 4) Put4(s + k, d + k);
}

// Four pixels under four mask bits (the most significant leftmost).
inline void PutUnder(uint8_t hidden, const uint32_t* s, uint32_t* d) {
  if (hidden == 0) return Put4(s, d);
  if (hidden == 0x0F) return;
  for (int j = 0; j < 4; ++j) {
    if ((hidden & (0x08 >> j)) == 0) Put(s[j], d[j]);
  }
}

// Sixteen pixels under sixteen mask bits (the most significant leftmost).
// When all sixteen are opaque, the shown ones are chosen over the pixels
// below in whole vectors.
inline void PutUnder16(uint32_t hidden, const uint32_t* s, uint32_t* d) {
#if defined(__SSE2__)
  __m128i v[4];
  if (LoadOpaque16(s, v)) {
    // Lane j kept (hidden) when bit 8 >> j of the four is set.
    alignas(16) static constexpr uint32_t kKeep[16][4] = {
        {0, 0, 0, 0},     {0, 0, 0, ~0u},     {0, 0, ~0u, 0},     {0, 0, ~0u, ~0u},
        {0, ~0u, 0, 0},   {0, ~0u, 0, ~0u},   {0, ~0u, ~0u, 0},   {0, ~0u, ~0u, ~0u},
        {~0u, 0, 0, 0},   {~0u, 0, 0, ~0u},   {~0u, 0, ~0u, 0},   {~0u, 0, ~0u, ~0u},
        {~0u, ~0u, 0, 0}, {~0u, ~0u, 0, ~0u}, {~0u, ~0u, ~0u, 0}, {~0u, ~0u, ~0u, ~0u}};
    for (int k = 0; k < 4; ++k) {
      const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeep[(hidden >> (12 - 4 * k)) & 0x0F]));
      __m128i* to = reinterpret_cast<__m128i*>(d + 4 * k);
      const __m128i below = _mm_loadu_si128(to);
      _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(keep, below), _mm_andnot_si128(keep, v[k])));
    }
    return;
  }
#endif
  for (int k = 0; k < 4; ++k) PutUnder(uint8_t((hidden >> (12 - 4 * k)) & 0x0F), s + 4 * k, d + 4 * k);
}

#if defined(QVX_MASK_AVX2)
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// The sixteen-column steps of a row under the mask from column c (at a
// whole byte of the mask) up to m1, eight pixels a vector where all
// sixteen are opaque, as PutUnder16 does; the first column not done.
__attribute__((target("avx2"))) int Under16Avx2(const uint8_t* row, int64_t first, int c, int m1, uint32_t flip,
                                                const uint32_t* s, uint32_t* d) {
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
  // Lane j of the first eight columns is bit 15 - j of the two bytes.
  const __m256i high = _mm256_setr_epi32(0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100);
  const __m256i low = _mm256_setr_epi32(0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01);
  for (; c + 16 <= m1; c += 16) {
    const uint8_t* b = row + ((first + c) >> 3);
    const uint32_t h = ((uint32_t(b[0]) << 8) | b[1]) ^ flip;
    if (h == 0xFFFF) continue;
    auto* to = reinterpret_cast<__m256i*>(d + c);
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + c));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + c + 8));
    const __m256i a = _mm256_and_si256(_mm256_and_si256(v0, v1), alpha);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alpha)) != -1) {
      if (h == 0) {
        Put16(s + c, d + c);
      } else {
        PutUnder16(h, s + c, d + c);
      }
      continue;
    }
    if (h == 0) {
      _mm256_storeu_si256(to, v0);
      _mm256_storeu_si256(to + 1, v1);
      continue;
    }
    const __m256i hv = _mm256_set1_epi32(int32_t(h));
    const __m256i keep0 = _mm256_cmpeq_epi32(_mm256_and_si256(hv, high), high);
    const __m256i keep1 = _mm256_cmpeq_epi32(_mm256_and_si256(hv, low), low);
    _mm256_storeu_si256(to, _mm256_blendv_epi8(v0, _mm256_loadu_si256(to), keep0));
    _mm256_storeu_si256(to + 1, _mm256_blendv_epi8(v1, _mm256_loadu_si256(to + 1), keep1));
  }
  return c;
}
#endif

}  // namespace

bool CompositeWhereMaskShows(BitmapContext& target, const BitmapContext& source, int x, int y, int x0, int y0, int x1,
                             int y1, std::span<const uint8_t> bits, int width, int height, size_t row_bytes, int mx,
                             int my, bool invert) {
  if (width < 0 || height < 0 || &target == &source) return false;
  if (row_bytes < (static_cast<size_t>(width) + 7) / 8) return false;
  if (height > 0 && bits.size() / row_bytes < static_cast<size_t>(height)) return false;
  if (!target.DrawsPlainOver()) return false;
  cairo_t* cr = target.cairo();
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0) ||
      std::abs(m.x0) > (1 << 24) || std::abs(m.y0) > (1 << 24))
    return false;
  const int64_t tx = int64_t(m.x0), ty = int64_t(m.y0);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  if (clip->status != CAIRO_STATUS_SUCCESS) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  // The part every pixel drawn lies in, in device pixels: the rectangle
  // and the source. Outside the mask's own rectangle nothing is hidden.
  const int64_t ax0 = std::max(int64_t(x0), int64_t(x)) + tx, ay0 = std::max(int64_t(y0), int64_t(y)) + ty;
  const int64_t ax1 = std::min(int64_t(x1), int64_t(x) + source.width()) + tx;
  const int64_t ay1 = std::min(int64_t(y1), int64_t(y) + source.height()) + ty;
  const int64_t mask_x0 = int64_t(mx) + tx, mask_x1 = mask_x0 + width;
  const int64_t mask_y0 = int64_t(my) + ty, mask_y1 = mask_y0 + height;
  cairo_surface_t* to = target.surface();
  cairo_surface_t* from = source.surface();
  cairo_surface_flush(to);
  cairo_surface_flush(from);
  uint8_t* dst = cairo_image_surface_get_data(to);
  const uint8_t* src = cairo_image_surface_get_data(from);
  const size_t dst_stride = size_t(cairo_image_surface_get_stride(to));
  const size_t src_stride = size_t(cairo_image_surface_get_stride(from));
  const uint8_t flip = invert ? 0xFF : 0x00;
  bool whole = true;
  for (int i = 0; i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clip->rectangles[i];
    if (c.x != std::floor(c.x) || c.y != std::floor(c.y) || c.width != std::floor(c.width) ||
        c.height != std::floor(c.height)) {
      whole = false;
      break;
    }
  }
  if (!whole) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  for (int i = 0; i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clip->rectangles[i];
    const int64_t cx0 = std::max(ax0, int64_t(c.x) + tx), cy0 = std::max(ay0, int64_t(c.y) + ty);
    const int64_t cx1 = std::min({ax1, int64_t(c.x + c.width) + tx, int64_t(target.width())});
    const int64_t cy1 = std::min({ay1, int64_t(c.y + c.height) + ty, int64_t(target.height())});
    const int64_t px0 = std::max<int64_t>(cx0, 0), py0 = std::max<int64_t>(cy0, 0);
    if (px0 >= cx1 || py0 >= cy1) continue;
    const int cw = int(cx1 - px0);
    for (int64_t r = py0; r < cy1; ++r) {
      const auto* s = reinterpret_cast<const uint32_t*>(src + size_t(r - ty - y) * src_stride) + (px0 - tx - x);
      auto* d = reinterpret_cast<uint32_t*>(dst + size_t(r) * dst_stride) + px0;
      // Columns [m0, m1) of this row are under the mask.
      int m0 = cw, m1 = cw;
      if (r >= mask_y0 && r < mask_y1) {
        m0 = int(std::clamp<int64_t>(mask_x0 - px0, 0, cw));
        m1 = int(std::clamp<int64_t>(mask_x1 - px0, m0, cw));
      }
      auto plain = [&](int from, int to) {
        int c = from;
        for (; c + 16 <= to; c += 16) Put16(s + c, d + c);
        for (; c + 4 <= to; c += 4) Put4(s + c, d + c);
        for (; c < to; ++c) Put(s[c], d[c]);
      };
      plain(0, m0);
      plain(m1, cw);
      if (m0 == m1) continue;
      const uint8_t* row = bits.data() + size_t(r - mask_y0) * row_bytes;
      const int64_t first = px0 - mask_x0;  // the mask column of column 0
      int c = m0;
      // Bit by bit up to a whole byte of the mask, then sixteen columns
      // (two bytes) a step, mostly all shown or all hidden, then a byte.
      for (; c < m1 && ((first + c) & 7) != 0; ++c) {
        if (((row[(first + c) >> 3] ^ flip) & (0x80 >> ((first + c) & 7))) == 0) Put(s[c], d[c]);
      }
#if defined(QVX_MASK_AVX2)
      if (HasAvx2()) c = Under16Avx2(row, first, c, m1, invert ? 0xFFFFu : 0u, s, d);
#endif
      for (; c + 16 <= m1; c += 16) {
        const uint8_t* b = row + ((first + c) >> 3);
        const uint32_t h = ((uint32_t(b[0]) << 8) | b[1]) ^ (invert ? 0xFFFFu : 0u);
        if (h == 0) {
          Put16(s + c, d + c);
        } else if (h != 0xFFFF) {
          PutUnder16(h, s + c, d + c);
        }
      }
      for (; c + 8 <= m1; c += 8) {
        const uint8_t b = uint8_t(row[(first + c) >> 3] ^ flip);
        PutUnder(uint8_t(b >> 4), s + c, d + c);
        PutUnder(uint8_t(b & 0x0F), s + c + 4, d + c + 4);
      }
      for (; c < m1; ++c) {
        if (((row[(first + c) >> 3] ^ flip) & (0x80 >> ((first + c) & 7))) == 0) Put(s[c], d[c]);
      }
    }
    cairo_surface_mark_dirty_rectangle(to, int(px0), int(py0), cw, int(cy1 - py0));
    target.NoteDrawn(PixelBox{int(px0), int(py0), int(cx1), int(cy1)});
  }
  cairo_rectangle_list_destroy(clip);
  return true;
}

}  // namespace platform::gfx

#include "documentshare/image/img_rescale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "documentshare/image/img_internal.h"

namespace {

using Filter = double (*)(double);

constexpr int32_t kOne = 1048576;  // 1.0 in 20-bit fixed point

bool SizeOk(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageWidth && width * 4 * height < (uint64_t(1) << 31);
}

// The taps of one destination column (or row) of a pass.
struct Taps {
  std::vector<tagContributionInfo> taps;  // count per line, line after line
  std::vector<int32_t> first;             // index of each line's first tap
  std::vector<int32_t> count;
};

Taps MakeTaps(uint32_t lines, uint32_t sourceLength, double scale, Filter filter, double support,
              size_t capacity) {
  double factor = 1;
  if (scale < 1) {
    factor = 1 / scale;
    support = support / scale;
  } else if (scale >= 10) {
    support *= 1.4;
  }
  Taps t;
  t.first.resize(lines);
  t.count.resize(lines);
  for (uint32_t i = 0; i < lines; ++i) {
    const double centre = (i + 0.5) / scale;
    const int64_t start = img::Trunc64(centre - support + 0.5);
    const int64_t end = img::Trunc64(centre + support + 0.5);
    t.first[i] = int32_t(t.taps.size());
    int64_t sum = 0;
    int32_t n = 0;
    for (int64_t j = start; j < end && size_t(n) < capacity; ++j, ++n) {
      int64_t pixel = (j >= 0 && j < int64_t(sourceLength)) ? j : img::Trunc64(centre + 0.5);
      if (pixel >= int64_t(sourceLength)) pixel -= 1;
      pixel = std::clamp<int64_t>(pixel, 0, int64_t(sourceLength) - 1);
      const int32_t weight = img::Trunc32(filter((double(j) - centre + 0.5) / factor) / factor * kOne + 0.5);
      t.taps.push_back({int32_t(pixel), weight});
      sum += weight;
    }
    t.count[i] = n;
    if (n > 0) {
      const int32_t correction = img::Trunc32(double(sum - kOne) / n + 0.5);
      for (int32_t k = 0; k < n; ++k) t.taps[size_t(t.first[i] + k)].weight -= correction;
    }
  }
  return t;
}

// The clamping table's effect, as arithmetic the compiler can vectorise.
inline uint8_t Clamped(int32_t acc) {
  const int32_t v = (acc + 524288) >> 20;
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Every pass sums all four bytes of a pixel (one vector lane each) and then
// clears byte 0, which carries no colour. The vertical pass's 32-bit
// products vectorise well only with AVX2, so it is built twice and picked
// at load; the horizontal pass uses SSE4.1 where the processor has it.
#define IMG_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

#if defined(__x86_64__)
// One row of the horizontal pass with the four bytes of a pixel in the four
// lanes of a vector; the packs clamp exactly as Clamped does.
__attribute__((target("sse4.1"))) void HorizontalRowSse41(const uint8_t* s, uint8_t* d, uint32_t width,
                                                           const Taps& t) {
  const __m128i half = _mm_set1_epi32(524288);
  for (uint32_t i = 0; i < width; ++i, d += 4) {
    const tagContributionInfo* c = t.taps.data() + t.first[i];
    const int32_t n = t.count[i];
    __m128i a = _mm_setzero_si128();
    for (int32_t k = 0; k < n; ++k) {
      int32_t px;
      std::memcpy(&px, s + 4 * size_t(c[k].pixel), 4);
      a = _mm_add_epi32(a, _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(px)), _mm_set1_epi32(c[k].weight)));
    }
    a = _mm_srai_epi32(_mm_add_epi32(a, half), 20);
    const __m128i words = _mm_packs_epi32(a, a);
    const uint32_t out = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) & 0xFFFFFF00u;  // byte 0 = 0
    std::memcpy(d, &out, 4);
  }
}
#endif

void HorizontalRow(const uint8_t* s, uint8_t* d, uint32_t width, const Taps& t) {
  for (uint32_t i = 0; i < width; ++i, d += 4) {
    const tagContributionInfo* c = t.taps.data() + t.first[i];
    const int32_t n = t.count[i];
    int32_t a[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t* p = s + 4 * size_t(c[k].pixel);
      const int32_t w = c[k].weight;
      for (int q = 0; q < 4; ++q) a[q] += w * p[q];
    }
    d[0] = 0, d[1] = Clamped(a[1]), d[2] = Clamped(a[2]), d[3] = Clamped(a[3]);
  }
}

void HorizontalRowAny(const uint8_t* s, uint8_t* d, uint32_t width, const Taps& t) {
#if defined(__x86_64__)
  static const bool sse41 = __builtin_cpu_supports("sse4.1");
  if (sse41) {
    HorizontalRowSse41(s, d, width, t);
    return;
  }
#endif
  HorizontalRow(s, d, width, t);
}

void HorizontalFilter(const tagImage& src, tagImage& dst, double scale, Filter filter, size_t capacity,
                      double support) {
  const Taps t = MakeTaps(dst.width, src.width, scale, filter, support, capacity);
  for (uint32_t r = 0; r < dst.height; ++r)
    HorizontalRowAny(src.data + size_t(src.rowBytes) * r, dst.data + size_t(dst.rowBytes) * r, dst.width, t);
}

// Destination row i of the vertical pass (bytes = its width x 4) into d;
// acc holds bytes sums.
IMG_VECTOR_CLONES void VerticalRow(const tagImage& src, const Taps& t, uint32_t i, int32_t* acc, size_t bytes,
                                   uint8_t* d) {
  std::fill(acc, acc + bytes, 0);
  const tagContributionInfo* c = t.taps.data() + t.first[i];
  for (int32_t k = 0; k < t.count[i]; ++k) {
    const uint8_t* s = src.data + size_t(src.rowBytes) * size_t(c[k].pixel);
    const int32_t w = c[k].weight;
    for (size_t b = 0; b < bytes; ++b) acc[b] += w * s[b];
  }
  for (size_t b = 0; b < bytes; ++b) d[b] = Clamped(acc[b]);
  for (size_t b = 0; b < bytes; b += 4) d[b] = 0;
}

void VerticalFilter(const tagImage& src, tagImage& dst, double scale, Filter filter, size_t capacity,
                    double support) {
  const Taps t = MakeTaps(dst.height, src.height, scale, filter, support, capacity);
  const size_t bytes = size_t(dst.width) * 4;
  std::vector<int32_t> acc(bytes);
  for (uint32_t i = 0; i < dst.height; ++i) VerticalRow(src, t, i, acc.data(), bytes, dst.data + size_t(dst.rowBytes) * i);
}

// Both passes when the height shrinks, one row at a time: each row of the
// vertical pass goes straight through the horizontal one, so the
// intermediate image never leaves the cache. Same sums as the two passes.
void VerticalThenHorizontal(const tagImage& src, tagImage& dst, double xs, double ys, Filter filter, size_t capacity,
                            double support) {
  const Taps tv = MakeTaps(dst.height, src.height, ys, filter, support, capacity);
  const Taps th = MakeTaps(dst.width, src.width, xs, filter, support, capacity);
  const size_t bytes = size_t(src.width) * 4;
  std::vector<int32_t> acc(bytes);
  std::vector<uint8_t> row(bytes);
  for (uint32_t i = 0; i < dst.height; ++i) {
    VerticalRow(src, tv, i, acc.data(), bytes, row.data());
    HorizontalRowAny(row.data(), dst.data + size_t(dst.rowBytes) * i, dst.width, th);
  }
}

void CopyPixels(const tagImage& from, tagImage& to) {
  std::memcpy(to.data, from.data, size_t(std::min(from.size, to.size)));
}

tagImage* ReadImage(uint32_t width, uint32_t height, uint16_t bits, const tagScaleColorRGB* table,
                    const uint8_t* rows) {
  if (rows == nullptr || !SizeOk(width, height)) return nullptr;
  if (bits <= 8 && table == nullptr) return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  tagImage probe{width, height, nullptr, 0, 0};
  tagImage* image = CloneImage(&probe, width, height);
  if (image == nullptr) return nullptr;
  if (bits == 24 || bits == 32) {
    std::memcpy(image->data, rows, size_t(image->size));
    return image;
  }
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* s = rows + stride * y;
    uint8_t* d = image->data + size_t(image->rowBytes) * y;
    for (uint32_t x = 0; x < width; ++x, d += 4) {
      if (bits == 16) {
        const unsigned w = img::Le16(s + 2 * size_t(x));
        auto channel = [](unsigned v) { return uint8_t(img::Trunc32(float(v * 255.0f / 31.0f) + 0.5f)); };
        d[0] = 255;
        d[1] = channel((w >> 10) & 31), d[2] = channel((w >> 5) & 31), d[3] = channel(w & 31);
        continue;
      }
      unsigned index;
      if (bits == 1) index = (s[x / 8] >> (7 - (x & 7))) & 1;
      else if (bits == 4) index = x % 2 == 0 ? s[x / 2] >> 4 : s[x / 2] & 0x0F;
      else index = s[x];
      d[1] = table[index].red, d[2] = table[index].green, d[3] = table[index].blue;
    }
  }
  return image;
}

int WriteImage(const tagImage* image, uint16_t* outBits, tagScaleColorRGB** outTable, uint8_t** outRows) {
  *outBits = 24;
  *outTable = nullptr;
  uint8_t* rows = static_cast<uint8_t*>(img::Alloc(uint64_t(uint32_t(image->size))));
  if (rows == nullptr) return 0;
  std::memcpy(rows, image->data, size_t(image->size));
  *outRows = rows;
  return 1;
}

// The source record with a new size and new, unset pixels: every pass
// writes all of them.
tagImage* Clone(const tagImage* source, uint32_t width, uint32_t height) {
  if (source == nullptr || !SizeOk(width, height)) return nullptr;
  auto* image = static_cast<tagImage*>(std::malloc(sizeof(tagImage)));
  if (image == nullptr) return nullptr;
  *image = *source;
  image->width = width;
  image->height = height;
  image->rowBytes = int32_t(width * 4);
  image->size = int32_t(uint64_t(width) * 4 * height);
  image->data = static_cast<uint8_t*>(img::Alloc(uint64_t(uint32_t(image->size))));
  if (image->data == nullptr) {
    std::free(image);
    return nullptr;
  }
  return image;
}

}  // namespace

extern "C" {

double Box(double x) { return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0; }

double Triangle(double x) {
  const double t = std::fabs(x);
  return t < 1 ? 1 - t : 0;
}

double Mitchell(double x) {
  const double t = std::fabs(x);
  if (t < 1) return 1.16666666 * t * t * t - 2 * t * t + 0.88888888;
  if (t < 2) return -0.38888888 * t * t * t + 2 * t * t - 3.33333333 * t + 1.77777777;
  return 0;
}

tagImage* CloneImage(const tagImage* source, uint32_t width, uint32_t height) {
  tagImage* image = Clone(source, width, height);
  if (image) std::memset(image->data, 0, size_t(uint32_t(image->size)));
  return image;
}


void DestroyImage(tagImage** image) {
  if (image == nullptr || *image == nullptr) return;
  std::free((*image)->data);
  std::free(*image);
  *image = nullptr;
}

tagImage* ZoomImageCore(const tagImage* source, uint32_t width, uint32_t height, int type) {
  if (source == nullptr || source->data == nullptr || width == 0 || height == 0) return nullptr;
  if (!SizeOk(source->width, source->height) || source->rowBytes != int32_t(source->width * 4)) return nullptr;
  tagImage* dst = Clone(source, width, height);
  if (dst == nullptr) return nullptr;
  Filter filter;
  double support;
  switch (type & 0xFF) {
    case 0: filter = Box, support = 0.5; break;
    case 1: filter = Triangle, support = 1.0; break;
    default: filter = Mitchell, support = 2.0; break;
  }
  const double xs = double(width) / source->width, ys = double(height) / source->height;
  const double w = std::max({support / xs, support / ys, support});
  const size_t capacity = size_t(std::min(4 * w + 1, 1e9));

  // The vertical pass runs first exactly when the height shrinks.
  const bool verticalFirst = height < source->height;
  if (verticalFirst && xs != 1) {
    VerticalThenHorizontal(*source, *dst, xs, ys, filter, capacity, support);
    return dst;
  }
  tagImage* mid = verticalFirst ? Clone(source, source->width, height) : Clone(source, width, source->height);
  if (mid == nullptr) {
    DestroyImage(&dst);
    return nullptr;
  }
  if (verticalFirst) {
    if (ys == 1) CopyPixels(*source, *mid);
    else VerticalFilter(*source, *mid, ys, filter, capacity, support);
    if (xs == 1) CopyPixels(*mid, *dst);
    else HorizontalFilter(*mid, *dst, xs, filter, capacity, support);
  } else {
    if (xs == 1) CopyPixels(*source, *mid);
    else HorizontalFilter(*source, *mid, xs, filter, capacity, support);
    if (ys == 1) CopyPixels(*mid, *dst);
    else VerticalFilter(*mid, *dst, ys, filter, capacity, support);
  }
  DestroyImage(&mid);
  return dst;
}

uint8_t SizeImage(uint32_t width, uint32_t height, uint16_t bitCount, const tagScaleColorRGB* table,
                  const uint8_t* rows, uint32_t newWidth, uint32_t newHeight, int type, uint16_t* outBitCount,
                  tagScaleColorRGB** outTable, uint8_t** outRows) {
  if (outBitCount == nullptr || outTable == nullptr || outRows == nullptr) return 2;
  tagImage* image = ReadImage(width, height, bitCount, table, rows);
  if (image == nullptr) return 2;
  if (type > 2) type = 1;
  tagImage* zoomed = ZoomImageCore(image, newWidth, newHeight, type);
  DestroyImage(&image);
  if (zoomed == nullptr) return 2;
  const int ok = WriteImage(zoomed, outBitCount, outTable, outRows);
  DestroyImage(&zoomed);
  return ok ? 0 : 2;
}

uint8_t ScaleImage(uint32_t width, uint32_t height, uint16_t bitCount, const tagScaleColorRGB* table,
                   const uint8_t* rows, double xScale, double yScale, int type, uint32_t* outWidth,
                   uint32_t* outHeight, uint16_t* outBitCount, tagScaleColorRGB** outTable, uint8_t** outRows) {
  if (outWidth == nullptr || outHeight == nullptr) return 2;
  auto side = [](double v) { return uint32_t(std::clamp<int64_t>(img::Trunc64(v + 0.5), 0, UINT32_MAX)); };
  *outWidth = side(width * xScale);
  *outHeight = side(height * yScale);
  return SizeImage(width, height, bitCount, table, rows, *outWidth, *outHeight, type, outBitCount, outTable,
                   outRows);
}

}  // extern "C"

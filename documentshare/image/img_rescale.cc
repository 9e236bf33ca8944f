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
// clears byte 0, which carries no colour. The vertical pass has an AVX2
// path and the horizontal one an SSE4.1 path, picked at run time; the plain
// vertical loop is built twice (AVX2 and default) for the rest.
// Under the thread sanitizer the plain build alone: a clone's resolver runs
// before the sanitizer's runtime starts and crashes a program linking this
// file at start.
#if defined(__SANITIZE_THREAD__)
#define IMG_VECTOR_CLONES
#else
#define IMG_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// Off only in tests, to hold the vector paths to the plain loops.
bool g_vector_paths = true;

#if defined(__x86_64__)
// The largest s for which every weight of a line is a multiple of 2^s and
// w >> s fits 16 bits, or -1. Halving, doubling and the box filter give
// such weights (0.125 = 2^17, ...): then one 16-bit multiply-add per two
// taps gives the 32-bit sums exactly.
int CommonShift(const tagContributionInfo* c, int32_t n) {
  int s = 20;
  for (int32_t k = 0; k < n; ++k) {
    if (c[k].weight != 0) s = std::min(s, __builtin_ctz(uint32_t(c[k].weight)));
  }
  for (int32_t k = 0; k < n; ++k) {
    const int32_t w = c[k].weight >> s;
    if (w < INT16_MIN || w > INT16_MAX) return -1;
  }
  return s;
}

// The horizontal pass for lines of at most four taps over neighbouring
// pixels (all of them when shrinking to half, most otherwise): one 16-byte
// load takes the four pixels, and 16-bit multiply-adds sum two taps at a
// time. Weights of no common shift are split into a high part (w >> 10)
// and their low ten bits, so the products fit and the sums stay exact.
struct PairedWeights {
  __m128i v[4];  // high (or shifted) 0-1 and 2-3, low 0-1 and 2-3
  // Unsplit, (sum << s + 2^19) >> 20 is (sum + 2^(19 - s)) >> (20 - s):
  // the rounding term in every lane.
  __m128i round;
  int shift;   // of the high sums
  bool split;  // the low sums are added
};
// Four neighbouring lines of one unsplit shift, for the AVX2 path: their
// shifted weights line after line, and the rounding term and shift.
struct alignas(32) PairedQuad {
  int16_t w[16];
  int32_t round, count;
  bool ready;
};
struct PairedTaps {
  std::vector<int32_t> first;  // first pixel, or -1: this line takes the general path
  std::vector<PairedWeights> weights;
  std::vector<PairedQuad> quads;  // lines 4q to 4q + 3
};

PairedTaps PairTaps(const Taps& t, uint32_t sourceLength) {
  PairedTaps p;
  const size_t lines = t.first.size();
  p.first.assign(lines, -1);
  p.weights.resize(lines);
  p.quads.resize((lines + 3) / 4);
  for (size_t i = 0; i < lines; ++i) {
    const tagContributionInfo* c = t.taps.data() + t.first[i];
    const int32_t n = t.count[i];
    if (n < 1 || n > 4 || int64_t(c[0].pixel) + 4 > int64_t(sourceLength)) continue;
    const int common = CommonShift(c, n);
    const int shift = common >= 0 ? common : 10;
    int16_t lo[4] = {0, 0, 0, 0}, hi[4] = {0, 0, 0, 0};
    bool fits = true;
    for (int32_t k = 0; k < n && fits; ++k) {
      const int32_t high = c[k].weight >> shift;
      fits = c[k].pixel == c[0].pixel + k && high >= INT16_MIN && high <= INT16_MAX;
      hi[k] = int16_t(high);
      lo[k] = int16_t(c[k].weight & ((1 << shift) - 1));
    }
    if (!fits) continue;
    p.first[i] = c[0].pixel;
    PairedWeights& w = p.weights[i];
    w.v[0] = _mm_setr_epi16(hi[0], hi[1], hi[0], hi[1], hi[0], hi[1], hi[0], hi[1]);
    w.v[1] = _mm_setr_epi16(hi[2], hi[3], hi[2], hi[3], hi[2], hi[3], hi[2], hi[3]);
    w.v[2] = _mm_setr_epi16(lo[0], lo[1], lo[0], lo[1], lo[0], lo[1], lo[0], lo[1]);
    w.v[3] = _mm_setr_epi16(lo[2], lo[3], lo[2], lo[3], lo[2], lo[3], lo[2], lo[3]);
    w.shift = shift;
    w.split = common < 0;
    w.round = _mm_set1_epi32(shift < 20 ? 1 << (19 - shift) : 0);
    PairedQuad& q = p.quads[i / 4];
    std::memcpy(q.w + 4 * (i % 4), hi, sizeof hi);
  }
  for (size_t q = 0; q < p.quads.size(); ++q) {
    PairedQuad& quad = p.quads[q];
    const size_t i = 4 * q;
    quad.ready = i + 4 <= lines;
    for (size_t k = i; k < i + 4 && quad.ready; ++k) {
      quad.ready = p.first[k] >= 0 && !p.weights[k].split && p.weights[k].shift == p.weights[i].shift;
    }
    if (!quad.ready) continue;
    const int shift = p.weights[i].shift;
    quad.round = shift < 20 ? 1 << (19 - shift) : 0;
    quad.count = 20 - shift;
  }
  return p;
}

// Sums in the four lanes to the pixel: byte 0 cleared, the packs clamping
// exactly as Clamped does.
__attribute__((target("sse4.1"))) inline void StoreScaledPixel(__m128i a, uint8_t* d) {
  const __m128i words = _mm_packs_epi32(a, a);
  const uint32_t out = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) & 0xFFFFFF00u;
  std::memcpy(d, &out, 4);
}
__attribute__((target("sse4.1"))) inline void StorePixel(__m128i a, uint8_t* d) {
  a = _mm_srai_epi32(_mm_add_epi32(a, _mm_set1_epi32(524288)), 20);
  const __m128i words = _mm_packs_epi32(a, a);
  const uint32_t out = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) & 0xFFFFFF00u;
  std::memcpy(d, &out, 4);
}

// One row of the horizontal pass with the four bytes of a pixel in the four
// lanes of a vector.
// Bytes of pixels 0 and 1, then 2 and 3, channel by channel: p0c0 p1c0 p0c1 ...
#define IMG_PAIR_ORDER 0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15

// Destination pixel i of a horizontal row.
__attribute__((target("sse4.1"))) inline void HorizontalPixelSse41(const uint8_t* s, uint8_t* d, uint32_t i,
                                                                   const Taps& t, const PairedTaps& p) {
  if (p.first[i] >= 0) {
    const __m128i px = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * size_t(p.first[i]))),
                                        _mm_setr_epi8(IMG_PAIR_ORDER));
    const __m128i zero = _mm_setzero_si128();
    const __m128i p01 = _mm_unpacklo_epi8(px, zero), p23 = _mm_unpackhi_epi8(px, zero);
    const PairedWeights& w = p.weights[i];
    __m128i a = _mm_add_epi32(_mm_madd_epi16(p01, w.v[0]), _mm_madd_epi16(p23, w.v[1]));
    if (!w.split) {
      StoreScaledPixel(_mm_sra_epi32(_mm_add_epi32(a, w.round), _mm_cvtsi32_si128(20 - w.shift)), d);
      return;
    }
    a = _mm_add_epi32(_mm_slli_epi32(a, 10), _mm_add_epi32(_mm_madd_epi16(p01, w.v[2]), _mm_madd_epi16(p23, w.v[3])));
    StorePixel(a, d);
    return;
  }
  const tagContributionInfo* c = t.taps.data() + t.first[i];
  const int32_t n = t.count[i];
  __m128i a = _mm_setzero_si128();
  for (int32_t k = 0; k < n; ++k) {
    int32_t px;
    std::memcpy(&px, s + 4 * size_t(c[k].pixel), 4);
    a = _mm_add_epi32(a, _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(px)), _mm_set1_epi32(c[k].weight)));
  }
  StorePixel(a, d);
}

__attribute__((target("sse4.1"))) void HorizontalRowSse41(const uint8_t* s, uint8_t* d, uint32_t width,
                                                           const Taps& t, const PairedTaps& p) {
  for (uint32_t i = 0; i < width; ++i) HorizontalPixelSse41(s, d + 4 * size_t(i), i, t, p);
}

// Destination pixels first[0] and first[1] in the two 128-bit halves, scaled.
__attribute__((target("avx2"))) inline __m256i TwoPixelsAvx2(const uint8_t* s, const int32_t* first, __m256i w,
                                                             __m256i wa, __m256i wb, __m256i round, __m128i count) {
  const __m256i px = _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(s + 4 * size_t(first[1])),
                                                             reinterpret_cast<const __m128i*>(s + 4 * size_t(first[0]))),
                                         _mm256_setr_epi8(IMG_PAIR_ORDER, IMG_PAIR_ORDER));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(px, zero), _mm256_permutevar8x32_epi32(w, wa)),
                                       _mm256_madd_epi16(_mm256_unpackhi_epi8(px, zero), _mm256_permutevar8x32_epi32(w, wb)));
  return _mm256_sra_epi32(_mm256_add_epi32(sum, round), count);
}

// Four destination pixels per iteration, two per 256-bit vector, where all
// four have the paired form with one unsplit shift; the others one by one.
__attribute__((target("avx2"))) void HorizontalRowAvx2(const uint8_t* s, uint8_t* d, uint32_t width, const Taps& t,
                                                       const PairedTaps& p) {
  const __m256i gather = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  // Weight pairs of lines 0 and 1 (taps 0-1, then 2-3), then of lines 2 and 3.
  const __m256i w01a = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), w23a = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
  const __m256i w01b = _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6), w23b = _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7);
  const __m128i colour = _mm_set1_epi32(int32_t(0xFFFFFF00u));
  const int32_t* first = p.first.data();
  uint32_t i = 0;
  for (; i + 3 < width; i += 4) {
    const PairedQuad& q = p.quads[i / 4];
    if (!q.ready) {
      for (uint32_t k = i; k < i + 4; ++k) HorizontalPixelSse41(s, d + 4 * size_t(k), k, t, p);
      continue;
    }
    const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(q.w));
    const __m256i round = _mm256_set1_epi32(q.round);
    const __m128i count = _mm_cvtsi32_si128(q.count);
    // Lanes: pixels 0 and 2, then 1 and 3; the permute puts them in order.
    const __m256i words = _mm256_packs_epi32(TwoPixelsAvx2(s, first + i, w, w01a, w23a, round, count),
                                             TwoPixelsAvx2(s, first + i + 2, w, w01b, w23b, round, count));
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), gather);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * size_t(i)),
                     _mm_and_si128(_mm256_castsi256_si128(bytes), colour));
  }
  for (; i < width; ++i) HorizontalPixelSse41(s, d + 4 * size_t(i), i, t, p);
}
#undef IMG_PAIR_ORDER

// The source rows of a line's taps two by two, an odd last tap paired with
// itself at weight 0, and the weights shifted; the number of pairs.
int32_t PairRows(const tagImage& src, const tagContributionInfo* c, int32_t n, int shift, const uint8_t** rows,
                 int32_t* shifted) {
  for (int32_t k = 0; k < n; ++k) {
    rows[k] = src.data + size_t(src.rowBytes) * size_t(c[k].pixel);
    shifted[k] = c[k].weight >> shift;
  }
  if (n % 2 != 0) rows[n] = rows[n - 1], shifted[n] = 0;
  return (n + 1) / 2;
}

// A row of the vertical pass, 32 bytes at a time with the sums kept in
// registers over all taps; the tail as the plain loop does it.
__attribute__((target("avx2"))) void VerticalRowAvx2(const tagImage& src, const tagContributionInfo* c, int32_t n,
                                                     size_t bytes, uint8_t* d) {
  const __m256i half = _mm256_set1_epi32(524288);
  const __m256i colour = _mm256_set1_epi32(int32_t(0xFFFFFF00u));
  const __m256i gather = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  size_t b = 0;
  constexpr int32_t kMostPairs = 8;
  const int shift = n <= 2 * kMostPairs ? CommonShift(c, n) : -1;
  // Shifted weights of a byte each, whose sums over 255s stay within 16
  // bits with the rounding term: byte multiply-adds give 16 sums at once.
  int32_t magnitude = 0;
  bool bytes_wide = shift >= 0;
  for (int32_t k = 0; k < n && bytes_wide; ++k) {
    const int32_t w = c[k].weight >> shift;
    bytes_wide = w >= INT8_MIN && w <= INT8_MAX;
    magnitude += w < 0 ? -w : w;
  }
  const int32_t round = shift >= 0 && shift < 20 ? 1 << (19 - shift) : 0;
  if (bytes_wide && 255 * magnitude + round <= INT16_MAX) {
    const uint8_t* rows[2 * kMostPairs];
    int32_t shifted[2 * kMostPairs];
    const int32_t pairs = PairRows(src, c, n, shift, rows, shifted);
    __m256i weights[kMostPairs];
    for (int32_t k = 0; k < pairs; ++k)
      weights[k] = _mm256_set1_epi16(int16_t(uint8_t(shifted[2 * k]) | uint8_t(shifted[2 * k + 1]) << 8));
    const __m256i rounding = _mm256_set1_epi16(int16_t(round));
    const __m128i count = _mm_cvtsi32_si128(20 - shift);
    for (; b + 32 <= bytes; b += 32) {
      __m256i lo = _mm256_setzero_si256(), hi = lo;
      for (int32_t k = 0; k < pairs; ++k) {
        const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k] + b));
        const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k + 1] + b));
        // Within each 128-bit half: bytes 0-7, then 8-15.
        lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(r0, r1), weights[k]));
        hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(r0, r1), weights[k]));
      }
      lo = _mm256_sra_epi16(_mm256_add_epi16(lo, rounding), count);
      hi = _mm256_sra_epi16(_mm256_add_epi16(hi, rounding), count);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + b), _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour));
    }
  } else if (shift >= 0) {
    // Two taps per 16-bit multiply-add: the bytes of both rows side by side.
    const uint8_t* rows[2 * kMostPairs];
    int32_t shifted[2 * kMostPairs];
    const int32_t pairs = PairRows(src, c, n, shift, rows, shifted);
    __m256i weights[kMostPairs];
    for (int32_t k = 0; k < pairs; ++k)
      weights[k] = _mm256_set1_epi32(int32_t(uint16_t(shifted[2 * k]) | uint32_t(uint16_t(shifted[2 * k + 1])) << 16));
    const __m256i zero = _mm256_setzero_si256();
    const __m128i count = _mm_cvtsi32_si128(shift);
    for (; b + 32 <= bytes; b += 32) {
      __m256i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
      for (int32_t k = 0; k < pairs; ++k) {
        const __m256i w = weights[k];
        const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k] + b));
        const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k + 1] + b));
        const __m256i lo0 = _mm256_unpacklo_epi8(r0, zero), hi0 = _mm256_unpackhi_epi8(r0, zero);
        const __m256i lo1 = _mm256_unpacklo_epi8(r1, zero), hi1 = _mm256_unpackhi_epi8(r1, zero);
        // Within each 128-bit half: bytes 0-3, 4-7, 8-11, 12-15.
        a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(lo0, lo1), w));
        a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(lo0, lo1), w));
        a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(hi0, hi1), w));
        a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(hi0, hi1), w));
      }
#define IMG_SCALED(a) _mm256_srai_epi32(_mm256_add_epi32(_mm256_sll_epi32(a, count), half), 20)
      const __m256i words01 = _mm256_packs_epi32(IMG_SCALED(a0), IMG_SCALED(a1));
      const __m256i words23 = _mm256_packs_epi32(IMG_SCALED(a2), IMG_SCALED(a3));
#undef IMG_SCALED
      // The byte order survives the packs here: no permute.
      const __m256i out = _mm256_packus_epi16(words01, words23);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + b), _mm256_and_si256(out, colour));
    }
  }
  for (; shift < 0 && b + 32 <= bytes; b += 32) {
    __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t* s = src.data + size_t(src.rowBytes) * size_t(c[k].pixel) + b;
      const __m256i w = _mm256_set1_epi32(c[k].weight);
#define IMG_TAP(j) \
  _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 8 * (j)))), w)
      a0 = _mm256_add_epi32(a0, IMG_TAP(0));
      a1 = _mm256_add_epi32(a1, IMG_TAP(1));
      a2 = _mm256_add_epi32(a2, IMG_TAP(2));
      a3 = _mm256_add_epi32(a3, IMG_TAP(3));
#undef IMG_TAP
    }
#define IMG_SCALED(a) _mm256_srai_epi32(_mm256_add_epi32(a, half), 20)
    const __m256i words01 = _mm256_packs_epi32(IMG_SCALED(a0), IMG_SCALED(a1));
    const __m256i words23 = _mm256_packs_epi32(IMG_SCALED(a2), IMG_SCALED(a3));
#undef IMG_SCALED
    // The packs work within 128-bit halves: put the 4-byte groups back in order.
    const __m256i out = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words01, words23), gather);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + b), _mm256_and_si256(out, colour));
  }
  for (; b < bytes; b += 4) {
    int32_t a[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t* s = src.data + size_t(src.rowBytes) * size_t(c[k].pixel) + b;
      for (int q = 0; q < 4; ++q) a[q] += c[k].weight * s[q];
    }
    d[b] = 0, d[b + 1] = Clamped(a[1]), d[b + 2] = Clamped(a[2]), d[b + 3] = Clamped(a[3]);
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

// The taps of a horizontal pass, with the paired form where it is used.
struct HorizontalTaps {
  HorizontalTaps(uint32_t lines, uint32_t sourceLength, double scale, Filter filter, double support,
                 size_t capacity)
      : taps(MakeTaps(lines, sourceLength, scale, filter, support, capacity)) {
#if defined(__x86_64__)
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    vector = sse41 && g_vector_paths;
    wide = avx2 && vector;
    if (vector) paired = PairTaps(taps, sourceLength);
#endif
  }
  Taps taps;
  bool vector = false;  // SSE4.1
  bool wide = false;    // and AVX2
#if defined(__x86_64__)
  PairedTaps paired;
#endif
};

void HorizontalRowAny(const uint8_t* s, uint8_t* d, uint32_t width, const HorizontalTaps& t) {
#if defined(__x86_64__)
  if (t.wide) {
    HorizontalRowAvx2(s, d, width, t.taps, t.paired);
    return;
  }
  if (t.vector) {
    HorizontalRowSse41(s, d, width, t.taps, t.paired);
    return;
  }
#endif
  HorizontalRow(s, d, width, t.taps);
}

void HorizontalFilter(const tagImage& src, tagImage& dst, double scale, Filter filter, size_t capacity,
                      double support) {
  const HorizontalTaps t(dst.width, src.width, scale, filter, support, capacity);
  for (uint32_t r = 0; r < dst.height; ++r)
    HorizontalRowAny(src.data + size_t(src.rowBytes) * r, dst.data + size_t(dst.rowBytes) * r, dst.width, t);
}

// Destination row i of the vertical pass (bytes = its width x 4) into d;
// acc holds bytes sums.
IMG_VECTOR_CLONES void VerticalRow(const tagImage& src, const Taps& t, uint32_t i, int32_t* acc, size_t bytes,
                                   uint8_t* d) {
  const tagContributionInfo* c = t.taps.data() + t.first[i];
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && g_vector_paths) {
    VerticalRowAvx2(src, c, t.count[i], bytes, d);
    return;
  }
#endif
  std::fill(acc, acc + bytes, 0);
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
  const HorizontalTaps th(dst.width, src.width, xs, filter, support, capacity);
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

void img::SetRescaleVectorPathsForTesting(bool on) { g_vector_paths = on; }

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

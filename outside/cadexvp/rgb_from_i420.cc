#include "outside/cadexvp/rgb_from_i420.h"

#include <libyuv.h>

#include <cstddef>
#include <cstring>

#include "outside/cadexvp/rgb_from_i420_paths.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CADEXVP_HAVE_X86 1
#endif

namespace cadexvp {
namespace {

// Sums carry 6 fractional bits. Luma is scaled by 149/128 (1.16406) and
// halved, the chroma coefficients are 102, 25, 52 and 129 over 64; each
// stays far enough inside half a step of the exact value. Every sum gets
// kBias steps added so that it is never negative and never reaches 2^16,
// which lets the compiler use 16-bit lanes: luma terms are 0..18997,
// chroma terms 248..33143.
constexpr int kLuma = 149;
constexpr int kVToR = 102;
constexpr int kUToG = 25;
constexpr int kVToG = 52;
constexpr int kUToB = 129;
constexpr int kBias = 280;
constexpr int kChromaBase = kBias * 64 + 32 - ((16 * kLuma) >> 1);

// AVX2 where the machine has it; the plain build otherwise, and under the
// thread sanitizer, whose runtime starts after a clone's resolver runs and
// so crashes a program linking this file at start.
#if defined(CADEXVP_HAVE_X86) && !defined(__SANITIZE_THREAD__)
#define CADEXVP_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CADEXVP_VECTOR_CLONES
#endif

// One chroma row's terms, each repeated for the two pixels it serves.
CADEXVP_VECTOR_CLONES
void ChromaTerms(const uint8_t* __restrict u, const uint8_t* __restrict v, uint16_t* __restrict r,
                 uint16_t* __restrict g, uint16_t* __restrict b, int chroma_width) {
  for (int i = 0; i < chroma_width; ++i) {
    const int cu = u[i] - 128;
    const int cv = v[i] - 128;
    const auto tr = static_cast<uint16_t>(kChromaBase + kVToR * cv);
    const auto tg = static_cast<uint16_t>(kChromaBase - kUToG * cu - kVToG * cv);
    const auto tb = static_cast<uint16_t>(kChromaBase + kUToB * cu);
    r[2 * i] = r[2 * i + 1] = tr;
    g[2 * i] = g[2 * i + 1] = tg;
    b[2 * i] = b[2 * i + 1] = tb;
  }
}

inline uint8_t Channel(uint16_t sum) {
  const int c = (sum >> 6) - kBias;
  return static_cast<uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c);
}

CADEXVP_VECTOR_CLONES
void PlanarRow(const uint8_t* __restrict y, const uint16_t* __restrict tr, const uint16_t* __restrict tg,
               const uint16_t* __restrict tb, uint8_t* __restrict r, uint8_t* __restrict g, uint8_t* __restrict b,
               int w) {
  for (int i = 0; i < w; ++i) {
    const auto luma = static_cast<uint16_t>((y[i] * kLuma) >> 1);
    r[i] = Channel(static_cast<uint16_t>(luma + tr[i]));
    g[i] = Channel(static_cast<uint16_t>(luma + tg[i]));
    b[i] = Channel(static_cast<uint16_t>(luma + tb[i]));
  }
}

#ifdef CADEXVP_HAVE_X86

// The AVX2 path works the same sums in the same 16-bit lanes, modulo 2^16
// (the blue term passes 2^15), with the chroma terms written as a base plus
// unsigned U and V times their coefficients.
#define CADEXVP_AVX2 __attribute__((target("avx2")))

constexpr int kRBase = kChromaBase - 128 * kVToR;
constexpr int kGBase = kChromaBase + 128 * (kUToG + kVToG);
constexpr int kBBase = kChromaBase - 128 * kUToB;
static_assert(kRBase > 0 && kGBase < 32768 && kBBase > 0, "the bases fit a signed 16-bit lane");

// A 16-bit lane of two byte factors for _mm256_maddubs_epi16.
constexpr short BytePair(int low, int high) { return static_cast<short>(((high & 0xFF) << 8) | (low & 0xFF)); }

// Byte k of piece p of 16 packed pixels is channel (16p+k) % 3 of pixel
// (16p+k) / 3; 0x80 leaves it zero. The same in both 128-bit lanes.
struct InterleaveMasks {
  alignas(32) uint8_t at[3][3][32];  // piece, channel, byte
};
constexpr InterleaveMasks MakeInterleaveMasks() {
  InterleaveMasks m{};
  for (int piece = 0; piece < 3; ++piece) {
    for (int channel = 0; channel < 3; ++channel) {
      for (int k = 0; k < 32; ++k) {
        const int out = 16 * piece + k % 16;
        m.at[piece][channel][k] = static_cast<uint8_t>(out % 3 == channel ? out / 3 : 0x80);
      }
    }
  }
  return m;
}
constexpr InterleaveMasks kInterleave = MakeInterleaveMasks();

// Chroma terms of 32 pixels in the order the luma bytes unpack to within
// the 128-bit lanes: [0] pixels 0-7 and 16-23, [1] pixels 8-15 and 24-31.
struct Terms {
  __m256i first[2], green[2], last[2];
};

template <bool kBgr>
CADEXVP_AVX2 inline Terms TermsAt(const uint8_t* u, const uint8_t* v) {
  const __m128i u16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
  const __m128i v16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
  // U,V byte pairs: samples 0-7 in the low lane, 8-15 in the high one.
  const __m256i uv = _mm256_set_m128i(_mm_unpackhi_epi8(u16, v16), _mm_unpacklo_epi8(u16, v16));
  const __m256i pairs[2] = {
      _mm256_shuffle_epi8(uv, _mm256_setr_epi8(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7, 0, 1, 0, 1, 2, 3, 2, 3,
                                               4, 5, 4, 5, 6, 7, 6, 7)),
      _mm256_shuffle_epi8(uv, _mm256_setr_epi8(8, 9, 8, 9, 10, 11, 10, 11, 12, 13, 12, 13, 14, 15, 14, 15, 8, 9, 8, 9,
                                               10, 11, 10, 11, 12, 13, 12, 13, 14, 15, 14, 15)),
  };
  Terms t;
  for (int i = 0; i < 2; ++i) {
    const __m256i r = _mm256_add_epi16(_mm256_maddubs_epi16(pairs[i], _mm256_set1_epi16(BytePair(0, kVToR))),
                                       _mm256_set1_epi16(kRBase));
    t.green[i] = _mm256_add_epi16(_mm256_maddubs_epi16(pairs[i], _mm256_set1_epi16(BytePair(-kUToG, -kVToG))),
                                  _mm256_set1_epi16(kGBase));
    const __m256i cu = _mm256_and_si256(pairs[i], _mm256_set1_epi16(0xFF));
    const __m256i b = _mm256_add_epi16(_mm256_mullo_epi16(cu, _mm256_set1_epi16(kUToB)), _mm256_set1_epi16(kBBase));
    t.first[i] = kBgr ? b : r;
    t.last[i] = kBgr ? r : b;
  }
  return t;
}

// One channel of 32 pixels, bytes in pixel order within each lane.
CADEXVP_AVX2 inline __m256i ChannelBytes(const __m256i luma[2], const __m256i term[2]) {
  __m256i c[2];
  for (int i = 0; i < 2; ++i) {
    c[i] = _mm256_sub_epi16(_mm256_srli_epi16(_mm256_add_epi16(luma[i], term[i]), 6), _mm256_set1_epi16(kBias));
  }
  return _mm256_packus_epi16(c[0], c[1]);  // clamps to 0..255 as Channel does
}

CADEXVP_AVX2 inline __m256i Take(int piece, int channel, __m256i bytes) {
  return _mm256_shuffle_epi8(bytes,
                             _mm256_load_si256(reinterpret_cast<const __m256i*>(kInterleave.at[piece][channel])));
}

CADEXVP_AVX2 inline __m256i Piece(int piece, __m256i c0, __m256i c1, __m256i c2) {
  return _mm256_or_si256(_mm256_or_si256(Take(piece, 0, c0), Take(piece, 1, c1)), Take(piece, 2, c2));
}

// 32 pixels of one row from 32 luma bytes into 96 bytes at out.
CADEXVP_AVX2 inline void Chunk(const uint8_t* y, const Terms& t, uint8_t* out) {
  const __m256i y8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
  const __m256i zero = _mm256_setzero_si256();
  __m256i luma[2] = {_mm256_unpacklo_epi8(y8, zero), _mm256_unpackhi_epi8(y8, zero)};
  for (__m256i& l : luma) l = _mm256_srli_epi16(_mm256_mullo_epi16(l, _mm256_set1_epi16(kLuma)), 1);
  const __m256i c0 = ChannelBytes(luma, t.first);
  const __m256i c1 = ChannelBytes(luma, t.green);
  const __m256i c2 = ChannelBytes(luma, t.last);
  // Each lane makes 48 bytes: pixels 0-15 in the low lanes, 16-31 in the high.
  const __m256i p0 = Piece(0, c0, c1, c2);
  const __m256i p1 = Piece(1, c0, c1, c2);
  const __m256i p2 = Piece(2, c0, c1, c2);
  auto* o = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(o, _mm256_permute2x128_si256(p0, p1, 0x20));
  _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p0, 0x30));
  _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p1, p2, 0x31));
}

// One or two rows (y1 null for one) over one chroma row. The last partial
// chunk goes through stack copies, so nothing is read or written past w.
template <bool kBgr>
CADEXVP_AVX2 void RowPair(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* d0,
                          uint8_t* d1, int w) {
  int x = 0;
  for (; x + 32 <= w; x += 32) {
    const Terms t = TermsAt<kBgr>(u + x / 2, v + x / 2);
    Chunk(y0 + x, t, d0 + 3 * x);
    if (y1 != nullptr) Chunk(y1 + x, t, d1 + 3 * x);
  }
  if (x == w) return;
  const int n = w - x;
  alignas(32) uint8_t cu[16] = {}, cv[16] = {}, luma[32] = {}, out[96];
  std::memcpy(cu, u + x / 2, (n + 1) / 2);
  std::memcpy(cv, v + x / 2, (n + 1) / 2);
  const Terms t = TermsAt<kBgr>(cu, cv);
  std::memcpy(luma, y0 + x, n);
  Chunk(luma, t, out);
  std::memcpy(d0 + 3 * x, out, 3 * n);
  if (y1 == nullptr) return;
  std::memcpy(luma, y1 + x, n);
  Chunk(luma, t, out);
  std::memcpy(d1 + 3 * x, out, 3 * n);
}

bool HaveAvx2() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
}

#endif  // CADEXVP_HAVE_X86

}  // namespace

namespace internal {

void RgbFromI420Portable(const uint8_t* y, int y_stride, const uint8_t* u, int u_stride, const uint8_t* v, int v_stride,
                         uint8_t* dst, int dst_stride, int w, int h, bool bgr, RgbRowScratch& scratch) {
  const int chroma_width = (w + 1) / 2;
  const size_t row = 2 * static_cast<size_t>(chroma_width);
  scratch.chroma.resize(3 * row);
  scratch.planes.resize(3 * row);
  uint16_t* tr = scratch.chroma.data();
  uint16_t* tg = tr + row;
  uint16_t* tb = tg + row;
  uint8_t* r = scratch.planes.data();
  uint8_t* g = r + row;
  uint8_t* b = g + row;
  for (int line = 0; line < h; ++line) {
    if (line % 2 == 0) {
      const ptrdiff_t c = line / 2;
      ChromaTerms(u + c * u_stride, v + c * v_stride, tr, tg, tb, chroma_width);
    }
    PlanarRow(y + static_cast<ptrdiff_t>(line) * y_stride, tr, tg, tb, r, g, b, w);
    uint8_t* out = dst + static_cast<ptrdiff_t>(line) * dst_stride;
    if (bgr) {
      libyuv::MergeRGBPlane(b, 0, g, 0, r, 0, out, 0, w, 1);
    } else {
      libyuv::MergeRGBPlane(r, 0, g, 0, b, 0, out, 0, w, 1);
    }
  }
}

bool RgbFromI420Avx2(const uint8_t* y, int y_stride, const uint8_t* u, int u_stride, const uint8_t* v, int v_stride,
                     uint8_t* dst, int dst_stride, int w, int h, bool bgr) {
#ifdef CADEXVP_HAVE_X86
  if (!HaveAvx2()) return false;
  const auto rows = bgr ? RowPair<true> : RowPair<false>;
  for (int line = 0; line < h; line += 2) {
    const ptrdiff_t top = line, c = line / 2;
    const bool pair = line + 1 < h;
    rows(y + top * y_stride, pair ? y + (top + 1) * y_stride : nullptr, u + c * u_stride, v + c * v_stride,
         dst + top * dst_stride, pair ? dst + (top + 1) * dst_stride : nullptr, w);
  }
  return true;
#else
  (void)y, (void)y_stride, (void)u, (void)u_stride, (void)v, (void)v_stride;
  (void)dst, (void)dst_stride, (void)w, (void)h, (void)bgr;
  return false;
#endif
}

}  // namespace internal

void RgbFromI420(const uint8_t* y, int y_stride, const uint8_t* u, int u_stride, const uint8_t* v, int v_stride,
                 uint8_t* dst, int dst_stride, int w, int h, bool bgr, RgbRowScratch& scratch) {
  if (!internal::RgbFromI420Avx2(y, y_stride, u, u_stride, v, v_stride, dst, dst_stride, w, h, bgr)) {
    internal::RgbFromI420Portable(y, y_stride, u, u_stride, v, v_stride, dst, dst_stride, w, h, bgr, scratch);
  }
}

}  // namespace cadexvp

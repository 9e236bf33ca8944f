#include "outside/cadexvp/rgb_from_i420.h"

#include <libyuv.h>

#include <cstddef>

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

// AVX2 where the machine has it; the plain build otherwise.
#define CADEXVP_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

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

}  // namespace

void RgbFromI420(const uint8_t* y, int y_stride, const uint8_t* u, int u_stride, const uint8_t* v, int v_stride,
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

}  // namespace cadexvp

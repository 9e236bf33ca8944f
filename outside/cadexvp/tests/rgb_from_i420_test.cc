// The AVX2 conversion against the portable one, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "outside/cadexvp/rgb_from_i420.h"
#include "outside/cadexvp/rgb_from_i420_paths.h"

namespace {

using cadexvp::internal::RgbFromI420Avx2;
using cadexvp::internal::RgbFromI420Portable;

// Index of the first differing byte, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return -1;
}

// Every (Y, U, V) once: chroma sample c of a 2048 x 2048 chroma plane has
// U = c % 256, V = c / 256 % 256, and its 2 x 2 block the lumas 4k..4k+3
// for k = c / 65536.
TEST(RgbFromI420Avx2, EveryLumaAndChromaTripleAsThePortablePath) {
  constexpr int cw = 2048, w = 2 * cw, h = w;
  std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(cw * cw), v(cw * cw);
  for (int c = 0; c < cw * cw; ++c) {
    u[c] = static_cast<uint8_t>(c);
    v[c] = static_cast<uint8_t>(c >> 8);
    const int k = c >> 16, cx = c % cw, cy = c / cw;
    for (int j = 0; j < 4; ++j) {
      y[static_cast<size_t>(2 * cy + j / 2) * w + 2 * cx + j % 2] = static_cast<uint8_t>(4 * k + j);
    }
  }
  std::vector<uint8_t> want(static_cast<size_t>(w) * 3 * h), got(want.size());
  cadexvp::RgbRowScratch scratch;
  for (bool bgr : {false, true}) {
    SCOPED_TRACE(bgr ? "B,G,R" : "R,G,B");
    RgbFromI420Portable(y.data(), w, u.data(), cw, v.data(), cw, want.data(), w * 3, w, h, bgr, scratch);
    if (!RgbFromI420Avx2(y.data(), w, u.data(), cw, v.data(), cw, got.data(), w * 3, w, h, bgr)) {
      GTEST_SKIP() << "no AVX2 on this machine";
    }
    const long at = FirstDifference(got, want);
    if (at >= 0) {
      const long pixel = at / 3, px = pixel % w, py = pixel / w;
      const long c = py / 2 * cw + px / 2;
      FAIL() << "byte " << at % 3 << " of pixel " << px << "," << py << " (Y " << int{y[py * w + px]} << " U "
             << int{u[c]} << " V " << int{v[c]} << "): " << int{got[at]} << ", want " << int{want[at]};
    }
  }
}

// Every width to past two chunks, odd and even heights, both orders and
// both row directions, planes with and without padding at the row ends;
// each plane ends where its last row does, and each destination row is
// followed by guard bytes that must stay.
TEST(RgbFromI420Avx2, SizesOrdersAndDirectionsAsThePortablePath) {
  constexpr int kGuard = 5;
  constexpr uint8_t kFill = 0xA5;
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<uint8_t>(seed >> 24);
  };
  cadexvp::RgbRowScratch scratch;
  for (int w = 1; w <= 70; ++w) {
    for (int h : {1, 2, 3, 5}) {
      for (int pad : {0, 3}) {
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        const int ys = w + pad, cs = cw + pad;
        std::vector<uint8_t> y(ys * (h - 1) + w), u(cs * (ch - 1) + cw), v(u.size());
        for (auto* plane : {&y, &u, &v}) {
          for (uint8_t& b : *plane) b = next();
        }
        const int stride = 3 * w + kGuard;
        for (bool bgr : {false, true}) {
          for (bool bottom_up : {false, true}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << " padded " << pad << (bgr ? " B,G,R" : " R,G,B")
                                            << (bottom_up ? " bottom up" : ""));
            std::vector<uint8_t> want(static_cast<size_t>(stride) * h, kFill), got(want.size(), kFill);
            const int dst_stride = bottom_up ? -stride : stride;
            const size_t first = bottom_up ? static_cast<size_t>(stride) * (h - 1) : 0;
            RgbFromI420Portable(y.data(), ys, u.data(), cs, v.data(), cs, want.data() + first, dst_stride, w, h, bgr,
                                scratch);
            if (!RgbFromI420Avx2(y.data(), ys, u.data(), cs, v.data(), cs, got.data() + first, dst_stride, w, h, bgr)) {
              GTEST_SKIP() << "no AVX2 on this machine";
            }
            for (int row = 0; row < h; ++row) {
              for (int g = 0; g < kGuard; ++g) {
                ASSERT_EQ(got[row * stride + 3 * w + g], kFill) << "guard byte " << g << " after row " << row;
              }
            }
            const long at = FirstDifference(got, want);
            ASSERT_EQ(at, -1) << "row " << at / stride << " byte " << at % stride;
          }
        }
      }
    }
  }
}

// The entry point takes the AVX2 path where there is one, and the result
// is the portable path's either way.
TEST(RgbFromI420, SameAsThePortablePath) {
  constexpr int w = 45, h = 7, cw = 23, ch = 4;
  std::vector<uint8_t> y(w * h), u(cw * ch), v(cw * ch);
  for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < u.size(); ++i) {
    u[i] = static_cast<uint8_t>(i * 13);
    v[i] = static_cast<uint8_t>(255 - i * 11);
  }
  std::vector<uint8_t> want(w * 3 * h), got(want.size());
  cadexvp::RgbRowScratch scratch;
  RgbFromI420Portable(y.data(), w, u.data(), cw, v.data(), cw, want.data(), w * 3, w, h, false, scratch);
  cadexvp::RgbFromI420(y.data(), w, u.data(), cw, v.data(), cw, got.data(), w * 3, w, h, false, scratch);
  EXPECT_EQ(got, want);
}

}  // namespace

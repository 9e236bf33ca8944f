/*
 * Checks the scalar pixel stages of the codec one at a time: colour conversion, chroma resampling,
 * both DCT directions and the quantisation tables. Expected values come from integer equations,
 * numbers worked by hand, or a floating-point DCT written out here. A ColorTables has to be filled
 * before use: BuildRgbTables ahead of rgb_to_ycc, BuildYccTables ahead of ycc_to_rgb,
 * UpsampleToRgb and the limit table passed to do_inverse_dct. Random inputs use fixed seeds, so a
 * failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "appshare/dlc/xpeg_internal.h"

namespace {

using namespace xpeg;

// Grey survives exactly because of the weights: the luma weights 19595 + 38470 + 7471 add up to
// 65536, and each chroma row adds up to 0. Changing one weight alone would tint greys or shift
// their brightness.
TEST(XpegPixels, GreyRoundTripsExactly) {
  ColorTables t;
  BuildRgbTables(t);
  BuildYccTables(t);
  for (int v = 0; v < 256; ++v) {
    const uint8_t px[4] = {uint8_t(v), uint8_t(v), uint8_t(v), 0};
    uint8_t y, cb, cr;
    rgb_to_ycc(t, px, 1, &y, &cb, &cr);
    EXPECT_EQ(y, v);
    EXPECT_EQ(cb, 128);
    EXPECT_EQ(cr, 128);
    uint8_t back[4] = {1, 2, 3, 0xAB};
    ycc_to_rgb(t, &y, &cb, &cr, 1, back);
    EXPECT_EQ(back[0], v);
    EXPECT_EQ(back[1], v);
    EXPECT_EQ(back[2], v);
    EXPECT_EQ(back[3], 0xAB);  // byte 3 is not written
  }
}

TEST(XpegPixels, ColourEquations) {
  ColorTables t;
  BuildRgbTables(t);
  BuildYccTables(t);
  // Pure red, green and blue (B, G, R, X) against the equations by hand.
  struct Case {
    uint8_t px[4];
    int y, cb, cr;
  } cases[] = {
      {{0, 0, 255, 0}, 76, 85, 255},   // (19595*255+32768)>>16 = 76
      {{0, 255, 0, 0}, 150, 44, 21},
      {{255, 0, 0, 0}, 29, 255, 107},
  };
  for (const Case& c : cases) {
    uint8_t y, cb, cr;
    rgb_to_ycc(t, c.px, 1, &y, &cb, &cr);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(cb, c.cb);
    EXPECT_EQ(cr, c.cr);
  }
  // Y 100 with Cr 255: R = 100 + ((91881*127+32768)>>16) = 278 -> 255.
  const uint8_t y = 100, cb = 128, cr = 255;
  uint8_t px[4] = {};
  ycc_to_rgb(t, &y, &cb, &cr, 1, px);
  EXPECT_EQ(px[2], 255);
  // The shift rounds a negative sum down: -5911086 >> 16 is -91, so green comes out as 9. Division
  // would truncate to -90 and give 10.
  EXPECT_EQ(px[1], 100 + ((32768 - 46802 * 127) >> 16));
  EXPECT_EQ(px[0], 100);
}

TEST(XpegPixels, ColourTablesFollowTheEquations) {
  ColorTables t;
  BuildRgbTables(t);
  BuildYccTables(t);
  std::mt19937 rng(3);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t v = rng();
    const int b = v & 255, g = (v >> 8) & 255, r = (v >> 16) & 255;
    const uint8_t px[4] = {uint8_t(b), uint8_t(g), uint8_t(r), 0};
    uint8_t y, cb, cr;
    rgb_to_ycc(t, px, 1, &y, &cb, &cr);
    ASSERT_EQ(y, (19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
    // The offset is one less than 128.5 x 65536. Pure blue therefore reaches 16777215 >> 16 = 255;
    // one more would make 256, which does not fit a byte.
    ASSERT_EQ(cb, (-11059 * r - 21709 * g + 32768 * b + 8421375) >> 16);
    ASSERT_EQ(cr, (32768 * r - 27439 * g - 5329 * b + 8421375) >> 16);
    // The same three random bytes now serve as Y, Cb and Cr, so many triples lie outside the RGB
    // cube and exercise the clamp.
    const int Y = b, u = g - 128, w = r - 128;
    uint8_t out[4] = {};
    const uint8_t yy = uint8_t(b), uu = uint8_t(g), ww = uint8_t(r);
    ycc_to_rgb(t, &yy, &uu, &ww, 1, out);
    auto clamp = [](int x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
    ASSERT_EQ(out[2], clamp(Y + ((91881 * w + 32768) >> 16)));
    // Both chroma terms are summed with one rounding constant before the single shift. Shifting
    // them separately could change green by one.
    ASSERT_EQ(out[1], clamp(Y + ((-22554 * u + 32768 - 46802 * w) >> 16)));
    ASSERT_EQ(out[0], clamp(Y + ((116130 * u + 32768) >> 16)));
  }
}

// Each output averages a 2x2 square. The bias is 1 at even outputs and 2 at odd ones, so a sum of
// 2 goes down to 0 in one column and up to 1 in the next instead of drifting one way.
TEST(XpegPixels, DownsamplingBiasAlternates) {
  const uint8_t r0[8] = {1, 1, 1, 1, 0, 0, 3, 3}, r1[8] = {0, 0, 0, 0, 0, 0, 3, 3};
  uint8_t out[4];
  down_sampling(r0, r1, 4, out);
  EXPECT_EQ(out[0], 0);  // (2 + 1) >> 2
  EXPECT_EQ(out[1], 1);  // (2 + 2) >> 2
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 3);  // (12 + 2) >> 2
}

// Weights are 3:1 vertically and 3:1 horizontally, 16 in total; the two end samples have no outer
// neighbour and count their own column four times. Left halves round with 8 and right halves with
// 7: out[0] is 1208 >> 4 = 75, out[1] is 1067 >> 4 = 66.
TEST(XpegPixels, TriangleUpsampling) {
  const uint8_t near[3] = {100, 40, 0}, far[3] = {0, 40, 200};
  uint8_t out[6];
  do_fancy_upsampling(near, far, 3, out);
  // col = 3 * near + far: 300, 160, 200.
  EXPECT_EQ(out[0], (4 * 300 + 8) >> 4);
  EXPECT_EQ(out[1], (3 * 300 + 160 + 7) >> 4);
  EXPECT_EQ(out[2], (3 * 160 + 300 + 8) >> 4);
  EXPECT_EQ(out[3], (3 * 160 + 200 + 7) >> 4);
  EXPECT_EQ(out[4], (3 * 200 + 160 + 8) >> 4);
  EXPECT_EQ(out[5], (4 * 200 + 7) >> 4);
}

TEST(XpegPixels, FusedUpsamplingMatchesTheTwoSteps) {
  ColorTables t;
  BuildYccTables(t);
  std::mt19937 rng(9);
  for (int width : {5, 6, 7, 8, 17, 20, 33}) {
    const int w = (width + 1) / 2;
    uint8_t y[40], nu[20], fu[20], nv[20], fv[20];
    // y holds 40 bytes and the chroma rows 20 each; the a == y test keeps the inner loop inside
    // the shorter arrays.
    for (auto* a : {y, nu, fu, nv, fv})
      for (int i = 0; i < 40 && (a == y || i < 20); ++i) a[i] = uint8_t(rng());
    uint8_t u[40], v[40], want[160] = {}, got[160] = {};
    do_fancy_upsampling(nu, fu, w, u);
    do_fancy_upsampling(nv, fv, w, v);
    ycc_to_rgb(t, y, u, v, width, want);
    UpsampleToRgb(t, y, nu, fu, nv, fv, w, width, got);
    // All 160 bytes are compared, so stray output beyond the last pixel shows up against the zero
    // fill.
    EXPECT_EQ(0, std::memcmp(want, got, sizeof want)) << width;
  }
}

TEST(XpegPixels, DcOnlyBlockDecodesFlat) {
  ColorTables t;
  BuildYccTables(t);
  struct Case {
    int dc, entry;
  } cases[] = {{10, 16}, {-100, 16}, {200, 10}, {0, 99}, {-1, 3}, {63, 2}};
  for (const Case& c : cases) {
    int16_t coef[64] = {};
    coef[0] = int16_t(c.dc);
    uint8_t entries[64];
    // The other 63 entries are non-zero on purpose: with zero coefficients they must not affect
    // the result.
    std::memset(entries, 50, sizeof entries);
    entries[0] = uint8_t(c.entry);
    uint8_t out[8 * 8];
    do_inverse_dct(coef, entries, t.limit, out, 8);
    // A DC term is eight times the block's mean offset from 128. For 10 x 16: (160 + 4) >> 3 = 20,
    // so each sample is 148; -100 x 16 and 200 x 10 run into the clamp at 0 and 255.
    int want = 128 + ((c.dc * c.entry + 4) >> 3);
    want = want < 0 ? 0 : want > 255 ? 255 : want;
    for (uint8_t v : out) EXPECT_EQ(v, want) << c.dc << "x" << c.entry;
  }
}

// The DCT of T.81 A.3.3 in floating point.
double Fdct(const uint8_t* s, int u, int v) {
  double sum = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      sum += (s[y * 8 + x] - 128) * std::cos((2 * x + 1) * u * M_PI / 16) *
             std::cos((2 * y + 1) * v * M_PI / 16);
  // The constant basis function is scaled by 1/sqrt(2) in each direction. A flat block of 131
  // gives 64 x 3 / 2 / 4 = 24.
  const double cu = u ? 1 : M_SQRT1_2, cv = v ? 1 : M_SQRT1_2;
  return sum * cu * cv / 4;
}

TEST(XpegPixels, TransformsMatchTheDefinition) {
  std::mt19937 rng(7);
  uint16_t unit[64];
  for (auto& d : unit) d = 8;  // entry 1: the coefficient is the T.81 value
  uint8_t ones[64];
  std::memset(ones, 1, sizeof ones);
  ColorTables t;
  BuildYccTables(t);
  for (int round = 0; round < 20; ++round) {
    uint8_t s[64];
    for (auto& v : s) v = uint8_t(rng() % 256);
    int16_t coef[64];
    do_forward_dct(s, 8, unit, coef);
    for (int v = 0; v < 8; ++v)
      for (int u = 0; u < 8; ++u)
        EXPECT_NEAR(coef[v * 8 + u], Fdct(s, u, v), 1.0) << u << "," << v;
    uint8_t back[64];
    do_inverse_dct(coef, ones, t.limit, back, 8);
    // The inverse works on the rounded coefficients from the forward pass, so the tolerance of 2
    // covers the errors of both directions.
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(back[i], s[i], 2) << i;
  }
}

// The T.81 inverse DCT in floating point, level shift included.
double Idct(const int16_t* coef, int x, int y) {
  double sum = 0;
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u)
      sum += (u ? 1 : M_SQRT1_2) * (v ? 1 : M_SQRT1_2) * coef[v * 8 + u] *
             std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
  return sum / 4 + 128;
}

// Sparse blocks (only DC, only the low 4x4, one outer coefficient) take
// shorter paths through the inverse transform; each must still be the DCT.
TEST(XpegPixels, SparseBlocksInvertLikeTheDefinition) {
  std::mt19937 rng(11);
  uint8_t ones[64];
  std::memset(ones, 1, sizeof ones);
  ColorTables t;
  BuildYccTables(t);
  for (int round = 0; round < 300; ++round) {
    int16_t coef[64] = {};
    // Kind 0 has DC alone, kind 1 adds up to five low coefficients, and kind 2 also sets one
    // outside the low 4x4. The low positions may repeat or land on DC and replace it.
    const int kind = round % 3;
    coef[0] = int16_t(int(rng() % 801) - 400);
    if (kind >= 1)
      for (int n = 0; n < 5; ++n) coef[(rng() % 4) * 8 + rng() % 4] = int16_t(int(rng() % 121) - 60);
    // Either rows 4 to 7 in any column, or rows 0 to 3 in columns 4 to 7: the index can never fall
    // inside the low 4x4.
    if (kind == 2) coef[rng() % 2 ? 8 * (4 + rng() % 4) + rng() % 8 : 8 * (rng() % 4) + 4 + rng() % 4] = 30;
    uint8_t out[64];
    do_inverse_dct(coef, ones, t.limit, out, 8);
    for (int i = 0; i < 64; ++i)
      ASSERT_NEAR(out[i], std::clamp(Idct(coef, i % 8, i / 8), 0.0, 255.0), 1.0) << round << " " << i;
  }
}

TEST(XpegPixels, QuantisationRoundsHalfAwayFromZero) {
  uint8_t s[64];
  std::memset(s, 128 + 3, sizeof s);  // T.81 DC 24
  uint16_t div[64];
  for (auto& d : div) d = 8 * 16;  // entry 16
  int16_t coef[64];
  do_forward_dct(s, 8, div, coef);
  // Our DC is 8 x 24 = 192: (192 + 64) / 128 = 2.
  EXPECT_EQ(coef[0], 2);
  // The magnitude is rounded and the sign put back. Adding 64 to -192 and shifting by 7 would give
  // -1, not -2.
  std::memset(s, 128 - 3, sizeof s);
  do_forward_dct(s, 8, div, coef);
  EXPECT_EQ(coef[0], -2);
  std::memset(s, 128 + 2, sizeof s);  // 128: (128 + 64) / 128 = 1
  do_forward_dct(s, 8, div, coef);
  EXPECT_EQ(coef[0], 1);
}

TEST(XpegPixels, QuantTablesByQuality) {
  uint8_t e[3][64];
  QuantEntries(50, e);
  EXPECT_EQ(e[0][0], 16);
  EXPECT_EQ(e[1][63], 99);
  QuantEntries(90, e);  // scale 20: (20*16+50)/100 = 3
  EXPECT_EQ(e[0][0], 3);
  // Scale 0 would make each entry (0 + 50) / 100 = 0, so the result is raised to 1; an entry of 0
  // could not be divided by.
  QuantEntries(100, e);
  EXPECT_EQ(e[0][0], 1);
  QuantEntries(1, e);  // scale 5000: clamped to 255
  EXPECT_EQ(e[0][0], 255);
  QuantEntries(0, e);
  EXPECT_EQ(e[0][0], 255);
  QuantEntries(75, e);
  for (int i = 0; i < 64; ++i) {
    // The constant tables are in zigzag order and QuantEntries writes natural order, hence the
    // mapping on one side only.
    EXPECT_EQ(Y_QUANT_TBLJPEG[i], e[0][kNaturalOrder[i]]) << i;
    EXPECT_EQ(CB_QUANT_TBLJPEG[i], e[1][kNaturalOrder[i]]) << i;
  }
  EXPECT_EQ(Y_QUANT_TBLJPEG[0], 8);
  EXPECT_EQ(Y_QUANT_TBLJPEG[2], 6);  // natural 8: (12 x 50 + 50) / 100
}

}  // namespace

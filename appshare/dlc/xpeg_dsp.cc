// Scalar arithmetic: the JFIF colour equations in 16-bit fixed point, the
// 2x2 resamplers and the accurate integer DCT pair (13-bit constants, two
// extra bits in the first pass).
#include <cstring>

#include "appshare/dlc/xpeg_internal.h"

namespace xpeg {

// Converts pixels between RGB and YCbCr, halves and doubles chroma rows, and runs the 8x8 forward
// and inverse DCT in plain integer code. The colour routines look up products in a ColorTables
// that must be filled first: BuildRgbTables serves rgb_to_ycc, while BuildYccTables serves
// ycc_to_rgb, UpsampleToRgb and the clamping of the inverse DCT, which uses the same limit array.
// UpsampleToRgb gives in one pass what do_fancy_upsampling followed by ycc_to_rgb gives in two.
// Both transforms work in two one-dimensional passes through a local array, so nothing is kept
// between calls apart from the tables the caller owns.
void BuildRgbTables(ColorTables& t) {
  for (int v = 0; v < 256; ++v) {
    // The weights are fractions of 65536, and 19595 + 38470 + 7471 is exactly 65536, so white
    // gives (65536 x 255 + 32768) >> 16 = 255 and Y stays within a byte.
    t.rgbY[0][v] = 19595 * v;
    t.rgbY[1][v] = 38470 * v;
    t.rgbY[2][v] = 7471 * v + 32768;
    t.rgbCb[0][v] = -11059 * v;
    t.rgbCb[1][v] = -21709 * v;
    // 8421375 is 128 x 65536 + 32767, the chroma offset plus just under a half. With a full half,
    // pure blue would reach 32768 x 255 + 8421376 = 256 << 16 and wrap to 0 in a byte; this way it
    // gives 255.
    t.rgbCb[2][v] = 32768 * v + 8421375;
    t.rgbCr[0][v] = 32768 * v + 8421375;
    t.rgbCr[1][v] = -27439 * v;
    t.rgbCr[2][v] = -5329 * v;
  }
}

void BuildYccTables(ColorTables& t) {
  for (int v = 0; v < 256; ++v) {
    const int c = v - 128;
    // R and B each depend on one chroma sample, so their terms can be rounded and shifted here:
    // crR[255] is (91881 x 127 + 32768) >> 16 = 178.
    t.crR[v] = (91881 * c + 32768) >> 16;
    t.cbB[v] = (116130 * c + 32768) >> 16;
    // G takes two chroma terms, so both keep 16 fraction bits and are shifted after the addition.
    // The half for rounding is in cbG alone, so that it counts once.
    t.crG[v] = -46802 * c;
    t.cbG[v] = -22554 * c + 32768;
  }
  // The array serves two kinds of index. Read from 256, it clamps Y plus a colour term to 0..255.
  // Read from 384 with a 10-bit index, it also adds the level shift of 128: 0..127 gives 128..255,
  // 128..511 gives 255, 512..895 gives 0, and 896..1023, which are -128..-1 after masking, gives
  // 0..127.
  uint8_t* l = t.limit;
  std::memset(l, 0, 256);
  for (int i = 0; i < 256; ++i) l[256 + i] = uint8_t(i);
  std::memset(l + 512, 255, 384);
  std::memset(l + 896, 0, 384);
  for (int i = 0; i < 128; ++i) l[1280 + i] = uint8_t(i);
}

// Pixels are four bytes, B, G, R and one that is not read. No sum is negative: the lowest Cb, with
// red and green at 255 and blue at 0, is 8421375 - 32768 x 255 = 65535, which shifts to 0.
void rgb_to_ycc(const ColorTables& t, const uint8_t* px, int n, uint8_t* y, uint8_t* cb,
                uint8_t* cr) {
  for (int i = 0; i < n; ++i, px += 4) {
    const int b = px[0], g = px[1], r = px[2];
    y[i] = uint8_t((t.rgbY[0][r] + t.rgbY[1][g] + t.rgbY[2][b]) >> 16);
    cb[i] = uint8_t((t.rgbCb[0][r] + t.rgbCb[1][g] + t.rgbCb[2][b]) >> 16);
    cr[i] = uint8_t((t.rgbCr[0][r] + t.rgbCr[1][g] + t.rgbCr[2][b]) >> 16);
  }
}

void ycc_to_rgb(const ColorTables& t, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int n,
                uint8_t* px) {
  // The colour terms lie in -227..225, so the index stays in -227..480, which the table covers on
  // both sides of this pointer.
  const uint8_t* limit = t.limit + 256;
  for (int i = 0; i < n; ++i, px += 4) {
    const int Y = y[i], u = cb[i], v = cr[i];
    px[2] = limit[Y + t.crR[v]];
    px[1] = limit[Y + ((t.cbG[u] + t.crG[v]) >> 16)];
    px[0] = limit[Y + t.cbB[u]];
  }
}

// Reads 2 x outWidth samples from both rows, so for an odd picture width the rows must hold one
// sample more than the picture has.
void down_sampling(const uint8_t* r0, const uint8_t* r1, int outWidth, uint8_t* out) {
  int bias = 1;
  for (int i = 0; i < outWidth; ++i) {
    out[i] = uint8_t((r0[2 * i] + r0[2 * i + 1] + r1[2 * i] + r1[2 * i + 1] + bias) >> 2);
    // The XOR swaps 1 and 2, so that ties do not all round the same way: a sum of 42 gives (42 +
    // 1) >> 2 = 10 in an even column and (42 + 2) >> 2 = 11 in an odd one.
    bias ^= 3;
  }
}

// The vertical step forms column sums 3 x near + far, and the horizontal step weighs a column 3 to
// 1 against its neighbour, hence the shift by 4. Samples 10, 20 in both rows give sums 40, 80 and
// outputs 10, 12, 18, 20. w must be at least 1.
void do_fancy_upsampling(const uint8_t* near, const uint8_t* far, int w, uint8_t* out) {
  // A single column has no neighbour, and the general code would read near[1] past its end.
  if (w == 1) {
    const int c = 3 * near[0] + far[0];
    out[0] = uint8_t((4 * c + 8) >> 4);
    out[1] = uint8_t((4 * c + 7) >> 4);
    return;
  }
  int prev = 3 * near[0] + far[0];
  int cur = 3 * near[1] + far[1];
  // The outermost pixels count their own column four times in place of the neighbour they lack.
  // Left pixels add 8 and right pixels 7, so exact halves round up on one side and down on the
  // other.
  out[0] = uint8_t((4 * prev + 8) >> 4);
  out[1] = uint8_t((3 * prev + cur + 7) >> 4);
  for (int c = 1; c < w - 1; ++c) {
    const int next = 3 * near[c + 1] + far[c + 1];
    out[2 * c] = uint8_t((3 * cur + prev + 8) >> 4);
    out[2 * c + 1] = uint8_t((3 * cur + next + 7) >> 4);
    prev = cur;
    cur = next;
  }
  out[2 * (w - 1)] = uint8_t((3 * cur + prev + 8) >> 4);
  out[2 * (w - 1) + 1] = uint8_t((4 * cur + 7) >> 4);
}

// width must be 2 x w - 1 or 2 x w: the loop writes both pixels of the middle columns without
// checking width. Byte 3 of the pixels is not touched.
void UpsampleToRgb(const ColorTables& t, const uint8_t* y, const uint8_t* nearCb,
                   const uint8_t* farCb, const uint8_t* nearCr, const uint8_t* farCr, int w,
                   int width, uint8_t* px) {
  const uint8_t* limit = t.limit + 256;
  auto put = [&](int i, int u, int v) {
    const int Y = y[i];
    uint8_t* p = px + size_t(i) * 4;
    p[2] = limit[Y + t.crR[v]];
    p[1] = limit[Y + ((t.cbG[u] + t.crG[v]) >> 16)];
    p[0] = limit[Y + t.cbB[u]];
  };
  // One chroma column covers at most two pixels, so two-entry buffers are enough here.
  if (w < 2) {
    uint8_t u[2], v[2];
    do_fancy_upsampling(nearCb, farCb, w, u);
    do_fancy_upsampling(nearCr, farCr, w, v);
    for (int i = 0; i < width; ++i) put(i, u[i], v[i]);
    return;
  }
  int pu = 3 * nearCb[0] + farCb[0], pv = 3 * nearCr[0] + farCr[0];
  int cu = 3 * nearCb[1] + farCb[1], cv = 3 * nearCr[1] + farCr[1];
  put(0, (4 * pu + 8) >> 4, (4 * pv + 8) >> 4);
  if (width > 1) put(1, (3 * pu + cu + 7) >> 4, (3 * pv + cv + 7) >> 4);
  int c = 1;
  for (; c < w - 1; ++c) {
    const int nu = 3 * nearCb[c + 1] + farCb[c + 1], nv = 3 * nearCr[c + 1] + farCr[c + 1];
    put(2 * c, (3 * cu + pu + 8) >> 4, (3 * cv + pv + 8) >> 4);
    put(2 * c + 1, (3 * cu + nu + 7) >> 4, (3 * cv + nv + 7) >> 4);
    pu = cu;
    pv = cv;
    cu = nu;
    cv = nv;
  }
  // The last chroma column; its second pixel only when the width is even.
  put(2 * c, (3 * cu + pu + 8) >> 4, (3 * cv + pv + 8) >> 4);
  if (2 * c + 1 < width) put(2 * c + 1, (4 * cu + 7) >> 4, (4 * cv + 7) >> 4);
}

namespace {

// The multipliers are real constants times 2^13, such as 0.541196100 x 8192 = 4433. The two extra
// bits of the first pass let the second one round from finer values.
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
constexpr int32_t FIX_0_298631336 = 2446;
constexpr int32_t FIX_0_390180644 = 3196;
constexpr int32_t FIX_0_541196100 = 4433;
constexpr int32_t FIX_0_765366865 = 6270;
constexpr int32_t FIX_0_899976223 = 7373;
constexpr int32_t FIX_1_175875602 = 9633;
constexpr int32_t FIX_1_501321110 = 12299;
constexpr int32_t FIX_1_847759065 = 15137;
constexpr int32_t FIX_1_961570560 = 16069;
constexpr int32_t FIX_2_053119869 = 16819;
constexpr int32_t FIX_2_562915447 = 20995;
constexpr int32_t FIX_3_072711026 = 25172;

// Divides by 2^n, rounding to nearest with ties upwards: for n = 2, 6 gives 2 and -6 gives -1. n
// must be at least 1, because of the shift by n - 1.
template <typename T>
constexpr T Descale(T x, int n) {
  return (x + (T(1) << (n - 1))) >> n;
}

}  // namespace

// Transforms rows, then columns, and leaves 8 times the true DCT, a factor the divisors carry. A
// flat block of 200 gives (288 + 288) << 2 = 2304 in o[0] of each row, then 2304 x 8 / 4 = 4608 in
// out[0], which is 8 x 576; a divisor of 128 makes it 36.
void do_forward_dct(const uint8_t* samples, size_t stride, const uint16_t* divisors, int16_t* coef) {
  int32_t ws[64];
  for (int r = 0; r < 8; ++r) {
    const uint8_t* s = samples + size_t(r) * stride;
    int32_t* o = ws + r * 8;
    const int32_t tmp0 = s[0] + s[7], tmp7 = s[0] - s[7];
    const int32_t tmp1 = s[1] + s[6], tmp6 = s[1] - s[6];
    const int32_t tmp2 = s[2] + s[5], tmp5 = s[2] - s[5];
    const int32_t tmp3 = s[3] + s[4], tmp4 = s[3] - s[4];
    // Level shift: each sum of two samples is taken minus 256.
    const int32_t tmp10 = tmp0 + tmp3 - 512, tmp13 = tmp0 - tmp3;
    const int32_t tmp11 = tmp1 + tmp2 - 512, tmp12 = tmp1 - tmp2;
    o[0] = (tmp10 + tmp11) << kPass1Bits;
    o[4] = (tmp10 - tmp11) << kPass1Bits;
    // Outputs 2 and 6 share this product, so three multiplications do the work of four.
    const int32_t z1 = (tmp12 + tmp13) * FIX_0_541196100;
    o[2] = Descale(z1 + tmp13 * FIX_0_765366865, kConstBits - kPass1Bits);
    o[6] = Descale(z1 - tmp12 * FIX_1_847759065, kConstBits - kPass1Bits);
    // The odd outputs are built from the four differences. Sharing a1 to a4 and z5 needs nine
    // multiplications where the direct form has sixteen.
    int32_t a1 = tmp4 + tmp7, a2 = tmp5 + tmp6, a3 = tmp4 + tmp6, a4 = tmp5 + tmp7;
    const int32_t z5 = (a3 + a4) * FIX_1_175875602;
    const int32_t t4 = tmp4 * FIX_0_298631336, t5 = tmp5 * FIX_2_053119869;
    const int32_t t6 = tmp6 * FIX_3_072711026, t7 = tmp7 * FIX_1_501321110;
    a1 *= -FIX_0_899976223;
    a2 *= -FIX_2_562915447;
    a3 = a3 * -FIX_1_961570560 + z5;
    a4 = a4 * -FIX_0_390180644 + z5;
    o[7] = Descale(t4 + a1 + a3, kConstBits - kPass1Bits);
    o[5] = Descale(t5 + a2 + a4, kConstBits - kPass1Bits);
    o[3] = Descale(t6 + a2 + a3, kConstBits - kPass1Bits);
    o[1] = Descale(t7 + a1 + a4, kConstBits - kPass1Bits);
  }
  int32_t out[64];
  for (int c = 0; c < 8; ++c) {
    const int32_t* s = ws + c;
    const int32_t tmp0 = s[0] + s[56], tmp7 = s[0] - s[56];
    const int32_t tmp1 = s[8] + s[48], tmp6 = s[8] - s[48];
    const int32_t tmp2 = s[16] + s[40], tmp5 = s[16] - s[40];
    const int32_t tmp3 = s[24] + s[32], tmp4 = s[24] - s[32];
    const int32_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const int32_t tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    out[c] = Descale(tmp10 + tmp11, kPass1Bits);
    out[c + 32] = Descale(tmp10 - tmp11, kPass1Bits);
    const int32_t z1 = (tmp12 + tmp13) * FIX_0_541196100;
    out[c + 16] = Descale(z1 + tmp13 * FIX_0_765366865, kConstBits + kPass1Bits);
    out[c + 48] = Descale(z1 - tmp12 * FIX_1_847759065, kConstBits + kPass1Bits);
    int32_t a1 = tmp4 + tmp7, a2 = tmp5 + tmp6, a3 = tmp4 + tmp6, a4 = tmp5 + tmp7;
    const int32_t z5 = (a3 + a4) * FIX_1_175875602;
    const int32_t t4 = tmp4 * FIX_0_298631336, t5 = tmp5 * FIX_2_053119869;
    const int32_t t6 = tmp6 * FIX_3_072711026, t7 = tmp7 * FIX_1_501321110;
    a1 *= -FIX_0_899976223;
    a2 *= -FIX_2_562915447;
    a3 = a3 * -FIX_1_961570560 + z5;
    a4 = a4 * -FIX_0_390180644 + z5;
    out[c + 56] = Descale(t4 + a1 + a3, kConstBits + kPass1Bits);
    out[c + 40] = Descale(t5 + a2 + a4, kConstBits + kPass1Bits);
    out[c + 24] = Descale(t6 + a2 + a3, kConstBits + kPass1Bits);
    out[c + 8] = Descale(t7 + a1 + a4, kConstBits + kPass1Bits);
  }
  for (int i = 0; i < 64; ++i) {
    const int32_t d = divisors[i];
    int32_t x = out[i];
    // Rounding works on the magnitude, so x and -x give opposite results. With d = 128, -200
    // becomes 200 + 64 = 264, then 2, then -2. The comparison only saves a division whose result
    // is 0. Divisors must not be 0.
    const bool neg = x < 0;
    if (neg) x = -x;
    x += d >> 1;
    const int32_t q = x >= d ? x / d : 0;
    coef[i] = int16_t(neg ? -q : q);
  }
}

namespace {

// With Low, every coefficient outside the top-left 4x4 is zero and the
// terms it would add are dropped at compile time.
template <typename Acc, bool Low>
void InverseDct(const int16_t* coef, const uint8_t* entries, const uint8_t* limitTable,
                uint8_t* out, size_t stride) {
  Acc ws[64];
  const uint8_t* limit = limitTable + 256 + 128;
  for (int c = 0; c < 8; ++c) {
    const int16_t* in = coef + c;
    const uint8_t* q = entries + c;
    Acc* w = ws + c;
    // Coefficients are dequantised as they are read. i steps by eight down the column, so i >= 32
    // means rows 4 to 7.
    auto In = [&](int i) { return Low && i >= 32 ? Acc(0) : Acc(in[i]) * q[i]; };
    if (Low && c >= 4) {
      for (int i = 0; i < 8; ++i) w[i * 8] = 0;
      continue;
    }
    // Without AC terms the full pass reduces to (dc x 8192 + 1024) >> 11, which is exactly dc x 4,
    // so the shortcut changes no result.
    if (!In(8) && !In(16) && !In(24) && !In(32) && !In(40) && !In(48) && !In(56)) {
      const Acc dc = In(0) * (1 << kPass1Bits);
      for (int i = 0; i < 8; ++i) w[i * 8] = dc;
      continue;
    }
    Acc z2 = In(16), z3 = In(48);
    Acc z1 = (z2 + z3) * FIX_0_541196100;
    Acc tmp2 = z1 - z3 * FIX_1_847759065;
    Acc tmp3 = z1 + z2 * FIX_0_765366865;
    z2 = In(0);
    z3 = In(32);
    Acc tmp0 = (z2 + z3) * (1 << kConstBits), tmp1 = (z2 - z3) * (1 << kConstBits);
    const Acc tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const Acc tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    tmp0 = In(56);
    tmp1 = In(40);
    tmp2 = In(24);
    tmp3 = In(8);
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    Acc z4 = tmp1 + tmp3;
    const Acc z5 = (z3 + z4) * FIX_1_175875602;
    tmp0 *= FIX_0_298631336;
    tmp1 *= FIX_2_053119869;
    tmp2 *= FIX_3_072711026;
    tmp3 *= FIX_1_501321110;
    z1 *= -FIX_0_899976223;
    z2 *= -FIX_2_562915447;
    z3 = z3 * -FIX_1_961570560 + z5;
    z4 = z4 * -FIX_0_390180644 + z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;
    constexpr int n = kConstBits - kPass1Bits;
    w[0] = Descale(tmp10 + tmp3, n);
    w[56] = Descale(tmp10 - tmp3, n);
    w[8] = Descale(tmp11 + tmp2, n);
    w[48] = Descale(tmp11 - tmp2, n);
    w[16] = Descale(tmp12 + tmp1, n);
    w[40] = Descale(tmp12 - tmp1, n);
    w[24] = Descale(tmp13 + tmp0, n);
    w[32] = Descale(tmp13 - tmp0, n);
  }
  for (int r = 0; r < 8; ++r) {
    const Acc* w = ws + r * 8;
    uint8_t* o = out + size_t(r) * stride;
    auto W = [&](int j) { return Low && j >= 4 ? Acc(0) : w[j]; };
    if (!w[1] && !w[2] && !w[3] && !W(4) && !W(5) && !W(6) && !W(7)) {
      // Equals the full row result, (w[0] x 8192 + 131072) >> 18. The mask keeps the index inside
      // the table whatever the value: -3 becomes 1021 and reads 125.
      const uint8_t v = limit[Descale(w[0], kPass1Bits + 3) & 1023];
      std::memset(o, v, 8);
      continue;
    }
    Acc z2 = w[2], z3 = W(6);
    Acc z1 = (z2 + z3) * FIX_0_541196100;
    Acc tmp2 = z1 - z3 * FIX_1_847759065;
    Acc tmp3 = z1 + z2 * FIX_0_765366865;
    Acc tmp0 = (w[0] + W(4)) * (1 << kConstBits), tmp1 = (w[0] - W(4)) * (1 << kConstBits);
    const Acc tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const Acc tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    tmp0 = W(7);
    tmp1 = W(5);
    tmp2 = w[3];
    tmp3 = w[1];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    Acc z4 = tmp1 + tmp3;
    const Acc z5 = (z3 + z4) * FIX_1_175875602;
    tmp0 *= FIX_0_298631336;
    tmp1 *= FIX_2_053119869;
    tmp2 *= FIX_3_072711026;
    tmp3 *= FIX_1_501321110;
    z1 *= -FIX_0_899976223;
    z2 *= -FIX_2_562915447;
    z3 = z3 * -FIX_1_961570560 + z5;
    z4 = z4 * -FIX_0_390180644 + z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;
    // Removes the constant bits, the extra bits of the first pass and 3 more for the factor of 8
    // that the two unnormalised passes build up.
    constexpr int n = kConstBits + kPass1Bits + 3;
    o[0] = limit[Descale(tmp10 + tmp3, n) & 1023];
    o[7] = limit[Descale(tmp10 - tmp3, n) & 1023];
    o[1] = limit[Descale(tmp11 + tmp2, n) & 1023];
    o[6] = limit[Descale(tmp11 - tmp2, n) & 1023];
    o[2] = limit[Descale(tmp12 + tmp1, n) & 1023];
    o[5] = limit[Descale(tmp12 - tmp1, n) & 1023];
    o[3] = limit[Descale(tmp13 + tmp0, n) & 1023];
    o[4] = limit[Descale(tmp13 - tmp0, n) & 1023];
  }
}

}  // namespace

// 32-bit sums cannot overflow while every dequantised coefficient stays
// within 1,173 in magnitude (the worst case over both passes), which covers
// real pictures; corrupt streams go through 64-bit sums.
void do_inverse_dct(const int16_t* coef, const uint8_t* entries, const uint8_t* limit, uint8_t* out,
                    size_t stride) {
  // Separate plain loops, so each one vectorises.
  int worst = 0;
  for (int i = 0; i < 64; ++i) {
    const int v = coef[i] * entries[i];
    // The OR of the magnitudes reaches 1024 exactly when one of them does, so it can stand in for
    // a maximum without a branch.
    worst |= v < 0 ? -v : v;
  }
  // high collects what lies outside the top-left 4x4, and ac adds the rest of the block except DC.
  int high = 0;
  for (int i = 32; i < 64; ++i) high |= coef[i];
  for (int r = 0; r < 4; ++r)
    for (int i = 4; i < 8; ++i) high |= coef[8 * r + i];
  int ac = high;
  for (int r = 0; r < 4; ++r)
    for (int i = r ? 0 : 1; i < 4; ++i) ac |= coef[8 * r + i];
  if (!ac) {
    // Most blocks of a photo carry only DC: both passes reduce to one value.
    const int32_t dc = int32_t(coef[0]) * entries[0] * (1 << kPass1Bits);
    // With coef[0] = 5 and an entry of 16, dc is 320, (320 + 16) >> 5 is 10, and the table returns
    // 138.
    const uint8_t v = limit[256 + 128 + (Descale(dc, kPass1Bits + 3) & 1023)];
    for (int r = 0; r < 8; ++r) std::memset(out + size_t(r) * stride, v, 8);
    return;
  }
  // Magnitude is tested before shape, since a block confined to the top-left 4x4 can also hold
  // values that need 64-bit sums.
  if (worst >= 1024)
    InverseDct<int64_t, false>(coef, entries, limit, out, stride);
  else if (high)
    InverseDct<int32_t, false>(coef, entries, limit, out, stride);
  else
    InverseDct<int32_t, true>(coef, entries, limit, out, stride);
}

}  // namespace xpeg

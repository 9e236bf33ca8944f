// SSE2 paths: colour conversion 16 pixels per step and the accurate
// integer DCT pair on whole 8x8 blocks, lane-parallel after a transpose.
// Each transform output is an exact integer combination of its inputs, so
// the blocks match the scalar path wherever no 16-bit lane saturates.
#include <algorithm>

#include "appshare/dlc/xpeg_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace xpeg {

// Runs colour conversion, chroma upsampling and the 8x8 DCT pair on 128-bit registers. The forward
// transform alternates Transpose and ForwardPass twice and then quantises in scalar code; the
// inverse dequantises, runs two inverse passes with a Transpose between them, and turns the
// resulting columns into rows of bytes. The two line converters handle whole groups of 16 pixels
// and return how many they did, while UpsampleToRgbSse2 finishes its rows itself. Without SSE2 the
// same functions exist as fallbacks, but the inverse DCT then writes nothing, so callers must
// check HaveSse2Paths before using it.
bool HaveSse2Paths() { return true; }

namespace {

// Repeats the pair with a in the lower lane, matching the order in which unpacklo and unpackhi
// interleave two registers, so that _mm_madd_epi16 yields first x a + second x b in each 32-bit
// lane.
inline __m128i Pair(int16_t a, int16_t b) { return _mm_setr_epi16(a, b, a, b, a, b, a, b); }

// a * ca + b * cb + c * cc + d * cd in 32-bit lanes, low and high halves.
struct Wide {
  // lo holds the results of 16-bit lanes 0-3, hi those of lanes 4-7.
  __m128i lo, hi;
};
// The 32-bit sums cannot overflow in the transforms below: the weights behind one output add up to
// at most 61214 in magnitude, and 61214 x 32768 = 2005860352 is under 2^31 even with the rounding
// term added.
inline Wide Madd4(__m128i a, __m128i b, __m128i c, __m128i d, int16_t ca, int16_t cb, int16_t cc,
                  int16_t cd) {
  const __m128i k0 = Pair(ca, cb), k1 = Pair(cc, cd);
  return {_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), k0),
                        _mm_madd_epi16(_mm_unpacklo_epi16(c, d), k1)),
          _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), k0),
                        _mm_madd_epi16(_mm_unpackhi_epi16(c, d), k1))};
}
inline Wide Add(Wide a, Wide b) { return {_mm_add_epi32(a.lo, b.lo), _mm_add_epi32(a.hi, b.hi)}; }
inline Wide Sub(Wide a, Wide b) { return {_mm_sub_epi32(a.lo, b.lo), _mm_sub_epi32(a.hi, b.hi)}; }
// Rounds like the scalar Descale, then packs both halves back into one register in lane order. The
// pack saturates to 16 bits, which is where an extreme block can part from the scalar result.
template <int N>
inline __m128i Descale(Wide x) {
  const __m128i r = _mm_set1_epi32(1 << (N - 1));
  return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(x.lo, r), N),
                         _mm_srai_epi32(_mm_add_epi32(x.hi, r), N));
}

// Transposes an 8x8 matrix of 16-bit values in place by interleaving lanes of 16, then 32, then 64
// bits. Lane i of register j moves to lane j of register i, so a second call restores the input.
inline void Transpose(__m128i* r) {
  const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
  const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
  const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
  const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
  r[0] = _mm_unpacklo_epi64(u0, u4);
  r[1] = _mm_unpackhi_epi64(u0, u4);
  r[2] = _mm_unpacklo_epi64(u1, u5);
  r[3] = _mm_unpackhi_epi64(u1, u5);
  r[4] = _mm_unpacklo_epi64(u2, u6);
  r[5] = _mm_unpackhi_epi64(u2, u6);
  r[6] = _mm_unpacklo_epi64(u3, u7);
  r[7] = _mm_unpackhi_epi64(u3, u7);
}

// One forward pass over eight lanes; out0 and out4 keep `DcShift` (pass one
// scales them up by 4, pass two descales by 2), the others descale by N.
template <int N, bool First>
inline void ForwardPass(__m128i* d) {
  // Sums in 16 bits are enough: level-shifted samples give at most 256 in magnitude in the first
  // pass, whose outputs stay within 4096, so the second pass sees at most 8192.
  const __m128i t0 = _mm_add_epi16(d[0], d[7]), t7 = _mm_sub_epi16(d[0], d[7]);
  const __m128i t1 = _mm_add_epi16(d[1], d[6]), t6 = _mm_sub_epi16(d[1], d[6]);
  const __m128i t2 = _mm_add_epi16(d[2], d[5]), t5 = _mm_sub_epi16(d[2], d[5]);
  const __m128i t3 = _mm_add_epi16(d[3], d[4]), t4 = _mm_sub_epi16(d[3], d[4]);
  const Wide e0 = Madd4(t0, t1, t2, t3, 1, 1, 1, 1), e4 = Madd4(t0, t1, t2, t3, 1, -1, -1, 1);
  if (First) {
    // The sum of eight level-shifted samples is within 1024 in magnitude, so neither the pack nor
    // the shift by 2 loses anything.
    d[0] = _mm_slli_epi16(_mm_packs_epi32(e0.lo, e0.hi), 2);
    d[4] = _mm_slli_epi16(_mm_packs_epi32(e4.lo, e4.hi), 2);
  } else {
    d[0] = Descale<2>(e0);
    d[4] = Descale<2>(e4);
  }
  // The scalar factorisation multiplied out: 10703 is 4433 + 6270, and -10704 below is 4433 -
  // 15137. The sum before rounding is therefore the same integer.
  d[2] = Descale<N>(Madd4(t0, t1, t2, t3, 10703, 4433, -4433, -10703));
  d[6] = Descale<N>(Madd4(t0, t1, t2, t3, 4433, -10704, 10704, -4433));
  // The odd weights come from the scalar constants in the same way; -11363, for instance, is 2446
  // - 7373 - 16069 + 9633. Changing one constant there means recomputing the weights here and in
  // the inverse passes.
  d[7] = Descale<N>(Madd4(t4, t5, t6, t7, -11363, 9633, -6436, 2260));
  d[1] = Descale<N>(Madd4(t4, t5, t6, t7, 2260, 6437, 9633, 11363));
  d[5] = Descale<N>(Madd4(t4, t5, t6, t7, 9633, 2261, -11362, 6437));
  d[3] = Descale<N>(Madd4(t4, t5, t6, t7, -6436, -11362, -2259, 9633));
}

// Combines eight registers lane by lane, so one call transforms eight columns, or eight rows after
// a Transpose. The inputs are all read into the even and odd sums before x is overwritten.
template <int N>
inline void InversePass(__m128i* x) {
  // 8192 is 1.0 with 13 fraction bits, which lets inputs 0 and 4 go through the same multiply-add
  // as the scaled terms.
  const Wide even0 = Madd4(x[0], x[4], x[2], x[6], 8192, 8192, 10703, 4433);   // tmp10
  const Wide even3 = Madd4(x[0], x[4], x[2], x[6], 8192, 8192, -10703, -4433); // tmp13
  const Wide even1 = Madd4(x[0], x[4], x[2], x[6], 8192, -8192, 4433, -10704); // tmp11
  const Wide even2 = Madd4(x[0], x[4], x[2], x[6], 8192, -8192, -4433, 10704); // tmp12
  const Wide b0 = Madd4(x[7], x[5], x[3], x[1], -11363, 9633, -6436, 2260);
  const Wide b3 = Madd4(x[7], x[5], x[3], x[1], 2260, 6437, 9633, 11363);
  const Wide b1 = Madd4(x[7], x[5], x[3], x[1], 9633, 2261, -11362, 6437);
  const Wide b2 = Madd4(x[7], x[5], x[3], x[1], -6436, -11362, -2259, 9633);
  // Outputs k and 7 - k use the same even and odd parts and differ only in the sign of the odd
  // one.
  x[0] = Descale<N>(Add(even0, b3));
  x[7] = Descale<N>(Sub(even0, b3));
  x[1] = Descale<N>(Add(even1, b2));
  x[6] = Descale<N>(Sub(even1, b2));
  x[2] = Descale<N>(Add(even2, b1));
  x[5] = Descale<N>(Sub(even2, b1));
  x[3] = Descale<N>(Add(even3, b0));
  x[4] = Descale<N>(Sub(even3, b0));
}

// InversePass for rows 4-7 all zero: their terms are dropped, the sums of
// the rest are the same integers.
inline Wide Madd2(__m128i a, __m128i b, int16_t ca, int16_t cb) {
  const __m128i k = Pair(ca, cb);
  return {_mm_madd_epi16(_mm_unpacklo_epi16(a, b), k), _mm_madd_epi16(_mm_unpackhi_epi16(a, b), k)};
}
// The first pass of such a block: columns 4-7 are zero as well, so only the
// low half of each product is formed and the high lanes come out zero.
template <int N>
inline void InversePassLowFirst(__m128i* x) {
  const __m128i r = _mm_set1_epi32(1 << (N - 1)), zero = _mm_setzero_si128();
  auto madd = [](__m128i a, __m128i b, int16_t ca, int16_t cb) {
    return _mm_madd_epi16(_mm_unpacklo_epi16(a, b), Pair(ca, cb));
  };
  // Packing with zero fills lanes 4-7 with the zeros that a full pass would have produced for the
  // empty columns.
  auto out = [&](__m128i v) { return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(v, r), N), zero); };
  const __m128i even0 = madd(x[0], x[2], 8192, 10703), even3 = madd(x[0], x[2], 8192, -10703);
  const __m128i even1 = madd(x[0], x[2], 8192, 4433), even2 = madd(x[0], x[2], 8192, -4433);
  const __m128i b0 = madd(x[3], x[1], -6436, 2260), b3 = madd(x[3], x[1], 9633, 11363);
  const __m128i b1 = madd(x[3], x[1], -11362, 6437), b2 = madd(x[3], x[1], -2259, 9633);
  // x[4] to x[7] are not read by this pass but are written by it, so the caller may leave them
  // unset before the call, and Transpose finds all eight registers filled.
  x[0] = out(_mm_add_epi32(even0, b3));
  x[7] = out(_mm_sub_epi32(even0, b3));
  x[1] = out(_mm_add_epi32(even1, b2));
  x[6] = out(_mm_sub_epi32(even1, b2));
  x[2] = out(_mm_add_epi32(even2, b1));
  x[5] = out(_mm_sub_epi32(even2, b1));
  x[3] = out(_mm_add_epi32(even3, b0));
  x[4] = out(_mm_sub_epi32(even3, b0));
}

// The second pass of such a block. Only x[0] to x[3] are read, but here all eight lanes count,
// since after the Transpose they stand for the eight output rows.
template <int N>
inline void InversePassLow(__m128i* x) {
  const Wide even0 = Madd2(x[0], x[2], 8192, 10703);
  const Wide even3 = Madd2(x[0], x[2], 8192, -10703);
  const Wide even1 = Madd2(x[0], x[2], 8192, 4433);
  const Wide even2 = Madd2(x[0], x[2], 8192, -4433);
  const Wide b0 = Madd2(x[3], x[1], -6436, 2260);
  const Wide b3 = Madd2(x[3], x[1], 9633, 11363);
  const Wide b1 = Madd2(x[3], x[1], -11362, 6437);
  const Wide b2 = Madd2(x[3], x[1], -2259, 9633);
  x[0] = Descale<N>(Add(even0, b3));
  x[7] = Descale<N>(Sub(even0, b3));
  x[1] = Descale<N>(Add(even1, b2));
  x[6] = Descale<N>(Sub(even1, b2));
  x[2] = Descale<N>(Add(even2, b1));
  x[5] = Descale<N>(Sub(even2, b1));
  x[3] = Descale<N>(Add(even3, b0));
  x[4] = Descale<N>(Sub(even3, b0));
}

}  // namespace

void ff_fdct_sse2(const uint8_t* samples, size_t stride, const uint16_t* divisors, int16_t* coef) {
  __m128i r[8];
  // The level shift is taken off the samples themselves; the scalar path takes 512 off its sums of
  // four, which gives the same totals.
  const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(128);
  for (int i = 0; i < 8; ++i)
    r[i] = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + size_t(i) * stride)),
                          zero),
        bias);
  // After this, register j holds column j, so the first pass works along the rows as the scalar
  // one does. The second Transpose restores the rows for the pass down the columns and leaves the
  // result in natural order. Exchanging the passes would change the intermediate rounding.
  Transpose(r);
  // 11 is 13 constant bits less the 2 extra bits kept; the second pass takes off 13 + 2 = 15.
  ForwardPass<11, true>(r);
  Transpose(r);
  ForwardPass<15, false>(r);
  // _mm_store_si128 requires the 16-byte alignment.
  alignas(16) int16_t out[64];
  for (int i = 0; i < 8; ++i) _mm_store_si128(reinterpret_cast<__m128i*>(out + 8 * i), r[i]);
  // SSE2 has no packed integer division, so the quantiser goes value by value with the scalar
  // path's rounding: with d = 128, -60 becomes 60 + 64 = 124, which is below d and gives 0.
  // Divisors must not be 0.
  for (int i = 0; i < 64; ++i) {
    const int d = divisors[i];
    int x = out[i];
    const bool neg = x < 0;
    if (neg) x = -x;
    x += d >> 1;
    const int q = x >= d ? x / d : 0;
    coef[i] = int16_t(neg ? -q : q);
  }
}

// Picks one of three routes by where the nonzero coefficients lie: DC only, the top-left 4x4, or
// the whole block. coef and out may have any alignment, but entries is read with aligned loads.
void ff_idct_sse2(const int16_t* coef, const int16_t* entries, uint8_t* out, size_t stride) {
  __m128i r[8];
  const __m128i zero = _mm_setzero_si128();
  // A block with only DC comes out flat: its value is what the two passes
  // make of the DC lane alone, with the same 16-bit wrap and saturation.
  __m128i any = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coef)), 2);
  // The byte shift above dropped the DC lane from the first row, so any ends up zero exactly when
  // all 63 AC coefficients are zero.
  for (int i = 1; i < 8; ++i)
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + 8 * i)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) {
    // With coef[0] = 5 and an entry of 16, dq is 80, first is 320, and v is (336 >> 5) + 128 =
    // 138. With coef[0] = 1000, dq is 16000, first is clamped from 64000 to 32767, and v ends at
    // 255.
    const int dq = int16_t(uint16_t(uint32_t(coef[0]) * uint32_t(entries[0])));
    const int first = std::clamp(dq * 4, -32768, 32767);
    const int v = std::clamp(((first + 16) >> 5) + 128, 0, 255);
    const __m128i px = _mm_set1_epi8(char(v));
    for (int i = 0; i < 8; ++i) _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(i) * stride), px);
    return;
  }
  // Nothing outside the top-left 4x4: the zero rows drop out of both passes
  // (after the first pass its columns 4-7 are zero, so they are rows 4-7 of
  // the second).
  __m128i high = _mm_and_si128(_mm_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1),
                               _mm_or_si128(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coef)),
                                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + 8))),
                                            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + 16)),
                                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + 24)))));
  // Rows 0-3 count only in columns 4-7, through the mask above; rows 4-7 count in full.
  for (int i = 4; i < 8; ++i)
    high = _mm_or_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + 8 * i)));
  const bool low = _mm_movemask_epi8(_mm_cmpeq_epi8(high, zero)) == 0xFFFF;
  // The multiplication keeps the low 16 bits of each product, so a product beyond the 16-bit range
  // wraps, as it does for dq in the DC route.
  auto dequantise = [&](int i) {
    r[i] = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + 8 * i)),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(entries + 8 * i)));
  };
  for (int i = 0; i < 4; ++i) dequantise(i);
  // Only r[0] to r[3] are loaded at this point. The low route needs no more, because its first
  // pass fills the other four registers; the full route must dequantise them first.
  if (low) {
    InversePassLowFirst<11>(r);
    Transpose(r);
    InversePassLow<18>(r);
  } else {
    for (int i = 4; i < 8; ++i) dequantise(i);
    // The columns are transformed first, as in the scalar path. The shifts are 13 - 2 = 11 and 13
    // + 2 + 3 = 18, the 3 taking out the transform's factor of 8.
    InversePass<11>(r);
    Transpose(r);
    InversePass<18>(r);
  }
  // r[j] is output column j: the columns become bytes first, then rows.
  const __m128i bias = _mm_set1_epi16(128);
  // Each p[j] holds column 2j in its low eight bytes and column 2j + 1 in its high eight. The
  // unsigned pack clamps to 0..255 once the level shift is added back.
  __m128i p[4];
  for (int j = 0; j < 4; ++j)
    p[j] = _mm_packus_epi16(_mm_adds_epi16(r[2 * j], bias), _mm_adds_epi16(r[2 * j + 1], bias));
  // The first interleave pairs column 0 with 2 and 1 with 3, and the second puts them in order, so
  // v0 holds columns 0-3 of rows 0-3 and v1 those of rows 4-7. v2 and v3 do the same for columns
  // 4-7.
  const __m128i u0 = _mm_unpacklo_epi8(p[0], p[1]), u1 = _mm_unpackhi_epi8(p[0], p[1]);
  const __m128i u2 = _mm_unpacklo_epi8(p[2], p[3]), u3 = _mm_unpackhi_epi8(p[2], p[3]);
  const __m128i v0 = _mm_unpacklo_epi8(u0, u1), v1 = _mm_unpackhi_epi8(u0, u1);
  const __m128i v2 = _mm_unpacklo_epi8(u2, u3), v3 = _mm_unpackhi_epi8(u2, u3);
  const __m128i rows[4] = {_mm_unpacklo_epi32(v0, v2), _mm_unpackhi_epi32(v0, v2),
                           _mm_unpacklo_epi32(v1, v3), _mm_unpackhi_epi32(v1, v3)};
  // One register carries two finished rows: row 2i in the low eight bytes, row 2i + 1 in the high
  // eight. Only eight bytes are stored per row, so neighbouring blocks are left alone.
  for (int i = 0; i < 4; ++i) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(2 * i) * stride), rows[i]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size_t(2 * i + 1) * stride), _mm_srli_si128(rows[i], 8));
  }
}

namespace {

// Sums the two 32-bit partial products of each pixel: a holds pixels 0-1,
// b pixels 2-3, as (p0, p1) pairs.
inline __m128i PairSums(__m128i a, __m128i b) {
  // The casts to float registers only give access to _mm_shuffle_ps, which can pick lanes from two
  // sources. It moves bits without arithmetic, so the integers pass through unchanged.
  const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
  return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                       _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Lanes (B, G, R, X) of two pixels rearranged per pixel.
template <int S>
inline __m128i Shuffle16(__m128i v) {
  // The shuffle takes an immediate operand, which is why S is a template parameter. Each 64-bit
  // half is one pixel, and the same order is applied to both.
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, S), S);
}

// Y, Cb and Cr of four pixels as 32-bit lanes.
inline void Convert4(__m128i px, __m128i* y, __m128i* cb, __m128i* cr) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
  // Y: (B, G) x (7471, 19235) + (R, G) x (19595, 19235).
  const __m128i ky = _mm_setr_epi16(7471, 19235, 19595, 19235, 7471, 19235, 19595, 19235);
  // The blue weight of 32768 does not fit a signed 16-bit lane, so B appears twice with 16384
  // each; red is split likewise for Cr, and the green weight 38470 for Y into 2 x 19235. The
  // repeated channel takes the place of X, whose value therefore has no effect.
  const __m128i kcb = _mm_setr_epi16(16384, -21709, -11059, 16384, 16384, -21709, -11059, 16384);
  const __m128i kcr = _mm_setr_epi16(-5329, -27439, 16384, 16384, -5329, -27439, 16384, 16384);
  constexpr int kBGRG = _MM_SHUFFLE(1, 2, 1, 0), kBGRB = _MM_SHUFFLE(0, 2, 1, 0),
                kBGRR = _MM_SHUFFLE(2, 2, 1, 0);
  *y = _mm_srai_epi32(_mm_add_epi32(PairSums(_mm_madd_epi16(Shuffle16<kBGRG>(lo), ky),
                                             _mm_madd_epi16(Shuffle16<kBGRG>(hi), ky)),
                                    _mm_set1_epi32(32768)),
                      16);
  // The same offset and rounding constant as in BuildRgbTables, so these pixels match the ones
  // rgb_to_ycc converts at the end of a row.
  const __m128i round = _mm_set1_epi32(8421375);
  *cb = _mm_srai_epi32(_mm_add_epi32(PairSums(_mm_madd_epi16(Shuffle16<kBGRB>(lo), kcb),
                                              _mm_madd_epi16(Shuffle16<kBGRB>(hi), kcb)),
                                     round),
                       16);
  *cr = _mm_srai_epi32(_mm_add_epi32(PairSums(_mm_madd_epi16(Shuffle16<kBGRR>(lo), kcr),
                                              _mm_madd_epi16(Shuffle16<kBGRR>(hi), kcr)),
                                     round),
                       16);
}

// Narrows four groups of four values to sixteen bytes in order. Convert4 delivers values in
// 0..255, so neither saturating pack alters them.
inline __m128i Pack32To8(__m128i a, __m128i b, __m128i c, __m128i d) {
  return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

}  // namespace

// Only whole groups of 16 are converted: n = 37 returns 32, and the caller does the last 5 pixels
// with rgb_to_ycc. For n below 16 nothing is written.
int rgbtoyuvonelinesse2(const uint8_t* px, int n, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  const int steps = n / 16;
  for (int s = 0; s < steps; ++s, px += 64) {
    __m128i Y[4], U[4], V[4];
    for (int i = 0; i < 4; ++i)
      Convert4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16 * i)), &Y[i], &U[i], &V[i]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y + 16 * s), Pack32To8(Y[0], Y[1], Y[2], Y[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + 16 * s), Pack32To8(U[0], U[1], U[2], U[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + 16 * s), Pack32To8(V[0], V[1], V[2], V[3]));
  }
  return steps * 16;
}

namespace {

// Sixteen pixels from their Y bytes and 16-bit Cb and Cr samples (pixels
// 0-7 in the first register of each pair); byte X is written as 0.
inline void YccToPixels16(__m128i Y, const __m128i* u16, const __m128i* v16, uint8_t* px) {
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128), c32 = _mm_set1_epi16(32);
  // The chroma factors times 2^14, 1.402 giving 22970 and 1.772 giving 29032. With the chroma
  // shifted up by 8, the high half of the product keeps 8 + 14 - 16 = 6 fraction bits, matching
  // the scale of yy.
  const __m128i kR = _mm_set1_epi16(22970), kB = _mm_set1_epi16(29032);
  const __m128i kGb = _mm_set1_epi16(-5638), kGr = _mm_set1_epi16(-11700);
  __m128i rgb[3][2];
  for (int h = 0; h < 2; ++h) {
    const __m128i y16 = h ? _mm_unpackhi_epi8(Y, zero) : _mm_unpacklo_epi8(Y, zero);
    // Y x 64 + 32 is at most 16352, which leaves room in a signed lane for the largest blue term,
    // 14402. The 32 is the half that the final shift by 6 needs for rounding.
    const __m128i yy = _mm_add_epi16(_mm_slli_epi16(y16, 6), c32);
    const __m128i uu = _mm_slli_epi16(_mm_sub_epi16(u16[h], c128), 8);
    const __m128i vv = _mm_slli_epi16(_mm_sub_epi16(v16[h], c128), 8);
    // Six fraction bits are coarser than the 16 of the scalar tables, so results can differ: for Y
    // = 0 and Cb = 253, blue is (14175 + 32) >> 6 = 221 here and 222 in ycc_to_rgb.
    rgb[0][h] = _mm_srai_epi16(_mm_adds_epi16(yy, _mm_mulhi_epi16(uu, kB)), 6);
    rgb[1][h] = _mm_srai_epi16(
        _mm_adds_epi16(_mm_adds_epi16(yy, _mm_mulhi_epi16(uu, kGb)), _mm_mulhi_epi16(vv, kGr)), 6);
    rgb[2][h] = _mm_srai_epi16(_mm_adds_epi16(yy, _mm_mulhi_epi16(vv, kR)), 6);
  }
  const __m128i B = _mm_packus_epi16(rgb[0][0], rgb[0][1]);
  const __m128i G = _mm_packus_epi16(rgb[1][0], rgb[1][1]);
  const __m128i R = _mm_packus_epi16(rgb[2][0], rgb[2][1]);
  // Interleaving B with G and R with zero, then the two results by 16-bit units, gives the byte
  // order B, G, R, 0.
  const __m128i bgLo = _mm_unpacklo_epi8(B, G), bgHi = _mm_unpackhi_epi8(B, G);
  const __m128i r0Lo = _mm_unpacklo_epi8(R, zero), r0Hi = _mm_unpackhi_epi8(R, zero);
  auto* o = reinterpret_cast<__m128i*>(px);
  _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(bgLo, r0Lo));
  _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLo, r0Lo));
  _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHi, r0Hi));
  _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHi, r0Hi));
}

inline void Widen16(__m128i v, __m128i* out) {
  const __m128i zero = _mm_setzero_si128();
  out[0] = _mm_unpacklo_epi8(v, zero);
  out[1] = _mm_unpackhi_epi8(v, zero);
}

// The triangle filter of eight chroma samples from c, as pixels 0-7 and
// 8-15 of 16-bit lanes; needs samples c - 1 to c + 8.
inline void Filter8(const uint8_t* near, const uint8_t* far, int c, __m128i* out) {
  const __m128i zero = _mm_setzero_si128(), c8 = _mm_set1_epi16(8), c7 = _mm_set1_epi16(7);
  // The column sum 3 x near + far is at most 1020, and the filtered sum at most 4 x 1020 + 8 =
  // 4088, so 16-bit lanes suffice.
  auto load = [&](int at) {
    const __m128i n = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(near + at)), zero);
    const __m128i f = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(far + at)), zero);
    return _mm_add_epi16(_mm_add_epi16(n, _mm_add_epi16(n, n)), f);
  };
  const __m128i cur = load(c), prev = load(c - 1), next = load(c + 1);
  const __m128i cur3 = _mm_add_epi16(cur, _mm_add_epi16(cur, cur));
  const __m128i even = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(cur3, prev), c8), 4);
  const __m128i odd = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(cur3, next), c7), 4);
  // even holds the left pixel of each chroma sample and odd the right one; interleaving them
  // restores pixel order.
  out[0] = _mm_unpacklo_epi16(even, odd);
  out[1] = _mm_unpackhi_epi16(even, odd);
}

}  // namespace

// Expects chroma at full width, one Cb and one Cr sample per pixel. The pixels beyond the returned
// count are left for the caller to convert with ycc_to_rgb.
int yuvtorgbonelinesse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int n, uint8_t* px) {
  const int steps = n / 16;
  for (int s = 0; s < steps; ++s, px += 64) {
    __m128i u16[2], v16[2];
    Widen16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + 16 * s)), u16);
    Widen16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + 16 * s)), v16);
    YccToPixels16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16 * s)), u16, v16, px);
  }
  return steps * 16;
}

namespace {

// Column sums 3 x near + far of one chroma row for each output row, with one
// sum repeated past each end (index -1 and w).
void ColumnSums(const ChromaRows& rows, int w, int count, int16_t* const sums[2]) {
  const __m128i zero = _mm_setzero_si128();
  int c = 0;
  for (; c + 8 <= w; c += 8) {
    const __m128i n = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.near + c)), zero);
    // The near row is shared by both output rows, so its tripled samples are computed once and
    // only the far row changes in the inner loop.
    const __m128i n3 = _mm_add_epi16(n, _mm_add_epi16(n, n));
    for (int r = 0; r < count; ++r) {
      const __m128i f =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.far[r] + c)), zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sums[r] + c), _mm_add_epi16(n3, f));
    }
  }
  for (; c < w; ++c)
    for (int r = 0; r < count; ++r) sums[r][c] = int16_t(3 * rows.near[c] + rows.far[r][c]);
  // With the end sums repeated, the outer pixels need no special case: 3 x sum + sum is the 4 x
  // sum of the scalar edge formula. The arrays must have room at index -1 and at w.
  for (int r = 0; r < count; ++r) {
    sums[r][-1] = sums[r][0];
    sums[r][w] = sums[r][w - 1];
  }
}

// The triangle filter of chroma samples c..c + 7 from their column sums, as
// pixels 0-7 and 8-15 of 16-bit lanes.
inline void FilterSums(const int16_t* sums, int c, __m128i* out) {
  // Reads sums c - 1 to c + 8, so c + 8 may be at most w, the index of the repeated sum.
  const __m128i c8 = _mm_set1_epi16(8), c7 = _mm_set1_epi16(7);
  const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + c - 1));
  const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + c));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + c + 1));
  const __m128i cur3 = _mm_add_epi16(cur, _mm_add_epi16(cur, cur));
  const __m128i even = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(cur3, prev), c8), 4);
  const __m128i odd = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(cur3, next), c7), 4);
  out[0] = _mm_unpacklo_epi16(even, odd);
  out[1] = _mm_unpackhi_epi16(even, odd);
}

}  // namespace

void UpsampleToRgbSse2(const ColorTables& t, const ChromaRows& cb, const ChromaRows& cr, int w,
                       int width, int count, const uint8_t* const y[2], uint8_t* const px[2],
                       int16_t* scratch) {
  // Splits scratch into four arrays of w + 16 values, Cb and Cr for up to two output rows.
  // Starting each one element in makes index -1 valid, and w + 2 entries of each are used.
  const size_t each = size_t(w) + 16;
  int16_t* const su[2] = {scratch + 1, scratch + each + 1};
  int16_t* const sv[2] = {scratch + 2 * each + 1, scratch + 3 * each + 1};
  ColumnSums(cb, w, count, su);
  ColumnSums(cr, w, count, sv);
  // For width 37 this gives 2 steps, 32 pixels done and 5 left. width must not exceed 2 x w, which
  // keeps the last step's reads within the column sums.
  const int steps = width / 16, done = steps * 16, rest = width - done;
  for (int r = 0; r < count; ++r) {
    for (int s = 0; s < steps; ++s) {
      __m128i u16[2], v16[2];
      FilterSums(su[r], 8 * s, u16);
      FilterSums(sv[r], 8 * s, v16);
      YccToPixels16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y[r] + 16 * s)), u16, v16,
                    px[r] + size_t(s) * 64);
    }
    if (rest > 0) {
      uint8_t u[16], v[16];
      for (int i = 0; i < rest; ++i) {
        // An even pixel blends with the column to its left and adds 8, an odd one with the column
        // to its right and adds 7. Pixel 33, for example, uses sums 16 and 17. At most 15 pixels
        // remain, so the 16-byte buffers are enough.
        const int c = (done + i) >> 1;
        const bool odd = (done + i) & 1;
        u[i] = uint8_t((3 * su[r][c] + su[r][odd ? c + 1 : c - 1] + (odd ? 7 : 8)) >> 4);
        v[i] = uint8_t((3 * sv[r][c] + sv[r][odd ? c + 1 : c - 1] + (odd ? 7 : 8)) >> 4);
      }
      // ycc_to_rgb leaves byte 3 of these pixels as it was, whereas the vector steps set it to 0.
      ycc_to_rgb(t, y[r] + done, u, v, rest, px[r] + size_t(done) * 4);
    }
  }
}

void do_fancy_upsampling_sse2(const uint8_t* near, const uint8_t* far, int w, uint8_t* out) {
  // The vector loop starts at column 1 and needs column c + 8 to exist, so below ten samples it
  // would not run even once.
  if (w < 10) {
    do_fancy_upsampling(near, far, w, out);
    return;
  }
  auto col = [&](int c) { return 3 * near[c] + far[c]; };
  // The first sample has no left neighbour, so it is done apart and the vector loop starts at 1,
  // where c - 1 is valid.
  out[0] = uint8_t((4 * col(0) + 8) >> 4);
  out[1] = uint8_t((3 * col(0) + col(1) + 7) >> 4);
  // Eight samples per step while the one after them is still in the row.
  int c = 1;
  // For w = 20 the steps start at 1 and 9. Columns 17 and 18 then go through the scalar loop, and
  // column 19, which lacks a right neighbour, is finished after it.
  for (; c + 8 <= w - 1; c += 8) {
    __m128i v[2];
    Filter8(near, far, c, v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * c), _mm_packus_epi16(v[0], v[1]));
  }
  for (; c < w - 1; ++c) {
    out[2 * c] = uint8_t((3 * col(c) + col(c - 1) + 8) >> 4);
    out[2 * c + 1] = uint8_t((3 * col(c) + col(c + 1) + 7) >> 4);
  }
  out[2 * (w - 1)] = uint8_t((3 * col(w - 1) + col(w - 2) + 8) >> 4);
  out[2 * (w - 1) + 1] = uint8_t((4 * col(w - 1) + 7) >> 4);
}

}  // namespace xpeg

#else

namespace xpeg {

bool HaveSse2Paths() { return false; }
void ff_fdct_sse2(const uint8_t* samples, size_t stride, const uint16_t* divisors, int16_t* coef) {
  do_forward_dct(samples, stride, divisors, coef);
}
// Writes no samples, unlike the other transform here, because the 16-bit entries and the missing
// limit table do not fit do_inverse_dct. A caller has to choose the scalar routine itself when
// HaveSse2Paths is false.
void ff_idct_sse2(const int16_t*, const int16_t*, uint8_t*, size_t) {}
// Reporting 0 pixels done makes the caller's loop for the remainder convert the whole row.
int rgbtoyuvonelinesse2(const uint8_t*, int, uint8_t*, uint8_t*, uint8_t*) { return 0; }
int yuvtorgbonelinesse2(const uint8_t*, const uint8_t*, const uint8_t*, int, uint8_t*) { return 0; }
void do_fancy_upsampling_sse2(const uint8_t* near, const uint8_t* far, int w, uint8_t* out) {
  do_fancy_upsampling(near, far, w, out);
}
// Produces complete rows through the scalar routine, so callers need no separate case. The scratch
// buffer is not used, and byte 3 of the pixels stays as it was.
void UpsampleToRgbSse2(const ColorTables& t, const ChromaRows& cb, const ChromaRows& cr, int w,
                       int width, int count, const uint8_t* const y[2], uint8_t* const px[2],
                       int16_t*) {
  for (int r = 0; r < count; ++r)
    UpsampleToRgb(t, y[r], cb.near, cb.far[r], cr.near, cr.far[r], w, width, px[r]);
}

}  // namespace xpeg

#endif

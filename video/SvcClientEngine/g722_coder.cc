/*
 * Codes 16-bit speech to bytes and back by splitting it into two bands and coding, for each, the
 * difference from a prediction. An encode step filters two samples into the bands and packs both
 * quantised errors in one byte; a decode step rebuilds the bands and joins them. Both ends run the
 * same Adapt and scale functions on the same coarse differences, which keeps their predictors
 * equal without side information. The exported functions work on a local copy of the caller's
 * state and write it back at the end.
 */
#include "video/SvcClientEngine/g722_coder.h"

#include <cstdint>
#include <cstring>

namespace {

// The quadrature mirror filter's coefficients; the 24 taps are these
// twelve and their mirror image.
constexpr int kQmf[12] = {3, -11, 12, 32, -210, 951, 3876, -805, 362, -156, 53, -11};

// Lower band: decision levels, codes for negative and positive errors,
// inverse quantisers (4 and 6 bits), log scale factor steps.
constexpr int kQ6[32] = {0,   35,  72,  110, 150, 190,  233,  276,  323,  370,  422,  473,  530,  587,  650,  714,
                         786, 858, 940, 1023, 1121, 1219, 1339, 1458, 1612, 1765, 1980, 2195, 2557, 2919, 0, 0};
constexpr int kIln[32] = {0,  63, 62, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19,
                          18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  0};
constexpr int kIlp[32] = {0,  61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47,
                          46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 0};
// Indexed by the upper four bits of the 6-bit code. Both ends adapt from these values, so encoder
// and decoder must share them.
constexpr int kQm4[16] = {0,     -20456, -12896, -8968, -6288, -4240, -2584, -1200,
                          20456, 12896,  8968,   6288,  4240,  2584,  1200,  0};
constexpr int kQm6[64] = {-136,   -136,   -136,   -136,   -24808, -21904, -19008, -16704, -14984, -13512, -12280,
                          -11192, -10232, -9360,  -8576,  -7856,  -7192,  -6576,  -6000,  -5456,  -4944,  -4464,
                          -4008,  -3576,  -3168,  -2776,  -2400,  -2032,  -1688,  -1360,  -1040,  -728,   24808,
                          21904,  19008,  16704,  14984,  13512,  12280,  11192,  10232,  9360,   8576,   7856,
                          7192,   6576,   6000,   5456,   4944,   4464,   4008,   3576,   3168,   2776,   2400,
                          2032,   1688,   1360,   1040,   728,    432,    136,    -432,   -136};
constexpr int kWl[8] = {-60, -30, 58, 172, 334, 538, 1198, 3042};
constexpr int kRl42[16] = {0, 7, 6, 5, 4, 3, 2, 1, 7, 6, 5, 4, 3, 2, 1, 0};
// Inverse log table of the scale factor.
constexpr int kIlb[32] = {2048, 2093, 2139, 2186, 2233, 2282, 2332, 2383, 2435, 2489, 2543,
                          2599, 2656, 2714, 2774, 2834, 2896, 2960, 3025, 3091, 3158, 3228,
                          3298, 3371, 3444, 3520, 3597, 3676, 3756, 3838, 3922, 4008};
// Upper band.
constexpr int kQm2[4] = {-7408, -1616, 7408, 1616};
constexpr int kIhn[3] = {0, 1, 0};
constexpr int kIhp[3] = {0, 3, 2};
constexpr int kWh[3] = {0, -214, 798};
constexpr int kRh2[4] = {2, 1, 2, 1};

// One sub-band's adaptive predictor and quantiser scale.
struct Band {
  int32_t s, sp, sz;  // predicted signal, pole and zero parts
  // In r, p and d index 0 is the current step and higher ones are older; ap and bp hold new
  // coefficients until Adapt moves them to a and b.
  int32_t r[3];       // reconstructed signal
  int32_t a[3], ap[3];
  int32_t p[3];  // partially reconstructed signal
  int32_t d[7];  // quantised differences
  int32_t b[7], bp[7];
  int32_t sg[7];
  int32_t nb;   // log scale factor
  int32_t det;  // scale factor
};

// Two bands of 45 words, 24 delay words and two more make 116, so copying a State to or from a
// record stops short of the stride word.
struct State {
  Band band[2];
  int32_t x[24];  // QMF delay line
  int32_t mode;   // decoder: 0 is the 64 kbit/s mode
  int32_t spare;
};
static_assert(sizeof(State) == kG722StrideWord * sizeof(int32_t));

int32_t Sat16(int32_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return v;
}

// Turns the log scale factor into a linear one: bits 6 to 10 pick a table entry and the bits above
// set the shift, so adding 2048 about doubles the result. With nb 0, base 8 gives (2048 >> 8) * 4
// = 32 and base 10 gives 8, the values Reset starts from.
int32_t ScaleFactor(int32_t nb, int shift_base) {
  const int32_t wd1 = (nb >> 6) & 31;
  const int32_t wd2 = shift_base - (nb >> 11);
  const int32_t wd3 = wd2 < 0 ? kIlb[wd1] << -wd2 : kIlb[wd1] >> wd2;
  return wd3 << 2;
}

// Predictor update after a quantised difference d: reconstruction, pole
// and zero coefficient adaptation, delays, and the next prediction.
void Adapt(Band& b, int32_t d) {
  // s and sz still hold the prediction made in the previous step; they are replaced only at the
  // end.
  b.d[0] = d;
  b.r[0] = Sat16(b.s + d);
  b.p[0] = Sat16(b.sz + d);

  // Second pole coefficient.
  for (int i = 0; i < 3; ++i) b.sg[i] = b.p[i] >> 15;
  int32_t wd1 = Sat16(b.a[1] * 4);
  int32_t wd2 = b.sg[0] == b.sg[1] ? -wd1 : wd1;
  if (wd2 > 32767) wd2 = 32767;
  int32_t wd3 = (wd2 >> 7) + (b.sg[0] == b.sg[2] ? 128 : -128);
  wd3 += (b.a[2] * 32512) >> 15;
  // The prediction doubles the signal and shifts by 15, so 16384 stands for 1 and this limit for
  // 0.75.
  if (wd3 > 12288) wd3 = 12288;
  if (wd3 < -12288) wd3 = -12288;
  b.ap[2] = wd3;

  // First pole coefficient.
  wd1 = b.sg[0] == b.sg[1] ? 192 : -192;
  wd2 = (b.a[1] * 32640) >> 15;
  b.ap[1] = Sat16(wd1 + wd2);
  // The bound for the first coefficient comes from the new second one, which must therefore be
  // settled before; 12288 there leaves a bound of 3072.
  wd3 = Sat16(15360 - b.ap[2]);
  if (b.ap[1] > wd3) b.ap[1] = wd3;
  if (b.ap[1] < -wd3) b.ap[1] = -wd3;

  // Zero coefficients.
  wd1 = d == 0 ? 0 : 128;
  b.sg[0] = d >> 15;
  for (int i = 1; i < 7; ++i) {
    b.sg[i] = b.d[i] >> 15;
    wd2 = b.sg[i] == b.sg[0] ? wd1 : -wd1;
    wd3 = (b.b[i] * 32640) >> 15;
    b.bp[i] = Sat16(wd2 + wd3);
  }

  // Delays.
  for (int i = 6; i > 0; --i) {
    // Runs from the oldest entry down, since the other direction would copy d[0] into every place.
    b.d[i] = b.d[i - 1];
    b.b[i] = b.bp[i];
  }
  for (int i = 2; i > 0; --i) {
    b.r[i] = b.r[i - 1];
    b.p[i] = b.p[i - 1];
    b.a[i] = b.ap[i];
  }

  // Pole and zero sections of the predictor.
  wd1 = (b.a[1] * Sat16(b.r[1] + b.r[1])) >> 15;
  wd2 = (b.a[2] * Sat16(b.r[2] + b.r[2])) >> 15;
  b.sp = Sat16(wd1 + wd2);
  int32_t sz = 0;
  for (int i = 6; i > 0; --i) sz += (b.b[i] * Sat16(b.d[i] + b.d[i])) >> 15;
  b.sz = Sat16(sz);
  b.s = Sat16(b.sp + b.sz);
}

void LowerScale(Band& b, int32_t ril) {
  // The old value fades by 127/128 before the step is added. From 0, ril 1 adds 3042 and det goes
  // from 32 to 88, while ril 0 gives -60 and is held at 0.
  int32_t nb = ((b.nb * 127) >> 7) + kWl[kRl42[ril]];
  if (nb < 0) nb = 0;
  if (nb > 18432) nb = 18432;
  b.nb = nb;
  b.det = ScaleFactor(nb, 8);
}

void UpperScale(Band& b, int32_t ih) {
  int32_t nb = ((b.nb * 127) >> 7) + kWh[kRh2[ih]];
  if (nb < 0) nb = 0;
  if (nb > 22528) nb = 22528;
  b.nb = nb;
  b.det = ScaleFactor(nb, 10);
}

// The stride word is left alone, so the owner's setting outlasts a reset.
void Reset(int* words) {
  State s;
  std::memset(&s, 0, sizeof s);
  s.band[0].det = 32;
  s.band[1].det = 8;
  std::memcpy(words, &s, sizeof s);
}

int EncodeStep(State& s, int32_t x0, int32_t x1) {
  // Transmit QMF: the delay line takes two samples, one output per band.
  std::memmove(s.x, s.x + 2, 22 * sizeof(int32_t));
  s.x[22] = x0;
  s.x[23] = x1;
  int32_t sumodd = 0, sumeven = 0;
  for (int i = 0; i < 12; ++i) {
    sumodd += s.x[2 * i] * kQmf[i];
    sumeven += s.x[2 * i + 1] * kQmf[11 - i];
  }
  // The coefficients sum to 4096, so a steady input of 1000 gives 1000 * 8192 >> 14 = 500 in the
  // lower band and 0 in the upper.
  const int32_t xlow = (sumeven + sumodd) >> 14;
  const int32_t xhigh = (sumeven - sumodd) >> 14;

  // Lower band: quantise the prediction error to 6 bits.
  Band& lo = s.band[0];
  const int32_t el = Sat16(xlow - lo.s);
  // Maps -1 to 0 and -32768 to 32767, so the magnitude stays within 16 bits.
  int32_t wd = el >= 0 ? el : -(el + 1);
  int i = 1;
  for (; i < 30; ++i) {
    if (wd < ((kQ6[i] * lo.det) >> 12)) break;
  }
  const int32_t ilow = el < 0 ? kIln[i] : kIlp[i];
  const int32_t ril = ilow >> 2;
  // Must use det before LowerScale changes it, as the decoder does, or the two predictors drift
  // apart.
  const int32_t dlow = (lo.det * kQm4[ril]) >> 15;
  LowerScale(lo, ril);
  Adapt(lo, dlow);

  // Upper band: 2 bits.
  Band& hi = s.band[1];
  const int32_t eh = Sat16(xhigh - hi.s);
  wd = eh >= 0 ? eh : -(eh + 1);
  const int mih = wd >= ((564 * hi.det) >> 12) ? 2 : 1;
  const int32_t ihigh = eh < 0 ? kIhn[mih] : kIhp[mih];
  const int32_t dhigh = (hi.det * kQm2[ihigh]) >> 15;
  UpperScale(hi, ihigh);
  Adapt(hi, dhigh);

  // Silence right after a reset gives ihigh 3 and ilow 58, so the byte is 3 * 64 + 58 = 250.
  return (ihigh << 6) | ilow;
}

void DecodeStep(State& s, int code, int32_t& out0, int32_t& out1) {
  const int32_t ilow = code & 0x3F;
  const int32_t ihigh = (code >> 6) & 0x03;

  Band& lo = s.band[0];
  // The output uses all six bits, while the adaptation below uses four, as in the encoder. It has
  // to precede LowerScale and Adapt, which replace det and s.
  int32_t rlow = lo.s + ((lo.det * kQm6[ilow]) >> 15);
  if (rlow > 16383) rlow = 16383;
  if (rlow < -16384) rlow = -16384;
  const int32_t ril = ilow >> 2;
  const int32_t dlow = (lo.det * kQm4[ril]) >> 15;
  LowerScale(lo, ril);
  Adapt(lo, dlow);

  Band& hi = s.band[1];
  const int32_t dhigh = (hi.det * kQm2[ihigh]) >> 15;
  int32_t rhigh = dhigh + hi.s;
  if (rhigh > 16383) rhigh = 16383;
  if (rhigh < -16384) rhigh = -16384;
  UpperScale(hi, ihigh);
  Adapt(hi, dhigh);

  // Receive QMF.
  std::memmove(s.x, s.x + 2, 22 * sizeof(int32_t));
  // Sum and difference undo the split: a steady 500 in the lower band alone comes out as 500 *
  // 4096 >> 11 = 1000.
  s.x[22] = rlow + rhigh;
  s.x[23] = rlow - rhigh;
  int32_t xout1 = 0, xout2 = 0;
  for (int i = 0; i < 12; ++i) {
    xout2 += s.x[2 * i] * kQmf[i];
    xout1 += s.x[2 * i + 1] * kQmf[11 - i];
  }
  out0 = Sat16(xout1 >> 11);
  out1 = Sat16(xout2 >> 11);
}

int Stride(const int* state) { return state[kG722StrideWord] == 2 ? 2 : 1; }

}  // namespace

void g722_reset_encoder(int* state) {
  if (state != nullptr) Reset(state);
}

void g722_reset_decoder(int* state) {
  if (state != nullptr) Reset(state);
}

int g722_encode(short* pcm, char* out, int sampleCount, int* state) {
  if (state == nullptr) return 1;
  if (pcm == nullptr || out == nullptr) return 3;
  const int stride = Stride(state);
  State s;
  std::memcpy(&s, state, sizeof s);
  const int steps = sampleCount > 0 ? sampleCount / 2 / stride : 0;
  for (int k = 0; k < steps; ++k) {
    const short* in = pcm + 2 * stride * k;
    // With stride 2 this fills one channel only; the other takes a second call that starts one
    // value and one byte later, with its own state.
    out[k * stride] = static_cast<char>(EncodeStep(s, in[0], in[stride]));
  }
  std::memcpy(state, &s, sizeof s);
  return steps;
}

int g722_decode(const char* in, short* pcm, int, int byteCount, int* state) {
  if (state == nullptr) return 1;
  if (in == nullptr || pcm == nullptr) return 3;
  const int stride = Stride(state);
  State s;
  std::memcpy(&s, state, sizeof s);
  const int steps = byteCount > 0 ? byteCount / stride : 0;
  int k = 0;
  for (int step = 0; step < steps; ++step, k += 2 * stride) {
    int32_t a = 0, b = 0;
    DecodeStep(s, static_cast<unsigned char>(in[step * stride]), a, b);
    pcm[k] = static_cast<short>(a);
    pcm[k + stride] = static_cast<short>(b);
  }
  std::memcpy(state, &s, sizeof s);
  // With stride 2, 320 bytes make 160 steps and a result of 640, which spans both channels
  // although only every second value was written.
  return steps * 2 * stride;
}

#include "audio/AudioEngine/aqe/aec/tnd_fft.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

std::array<float, 768> MakeTwiddles() {
  std::array<float, 768> t{};
  for (size_t k = 0; k < t.size(); ++k) t[k] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(k) / 768.0));
  return t;
}

constexpr std::array<uint8_t, 256> MakeReverse256() {
  std::array<uint8_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i)
    t[i] = static_cast<uint8_t>(((i & 3u) << 6) | (((i >> 2) & 3u) << 4) | (((i >> 4) & 3u) << 2) | (i >> 6));
  return t;
}

constexpr std::array<uint8_t, 128> MakeReverse128() {
  std::array<uint8_t, 128> t{};
  for (unsigned i = 0; i < 128; ++i) {
    unsigned r = 0;
    for (unsigned b = 0; b < 7; ++b) r |= ((i >> b) & 1u) << (6 - b);
    t[i] = static_cast<uint8_t>(r);
  }
  return t;
}

constexpr std::array<uint16_t, 384> MakeReverse384() {
  std::array<uint16_t, 384> t{};
  for (unsigned m = 0; m < 3; ++m)
    for (unsigned k = 0; k < 128; ++k) t[128 * m + k] = static_cast<uint16_t>(3 * k + m);
  return t;
}

struct Twiddle {
  float c;  // cos
  float s;  // sin; the factor is c - j s
};

// e^(-j 2 pi k / M) from the 768-entry table; M divides 768.
Twiddle TableTwiddle(int k, int M) {
  const int index = k * (768 / M);
  return Twiddle{twiddleFactor768[static_cast<size_t>(index + 192)], twiddleFactor768[static_cast<size_t>(index)]};
}

// (re + j im) times (c - j s), in place.
void Rotate(float& re, float& im, Twiddle w) {
  const float r = re * w.c + im * w.s;
  im = im * w.c - re * w.s;
  re = r;
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

bool IsPowerOfFour(int n) { return IsPowerOfTwo(n) && (n & 0x55555555) != 0; }

// Radix-4 decimation in frequency over N = 4^m points; the output is in
// base-4 digit-reversed order. twiddle(k, M) gives e^(-j 2 pi k / M).
template <class TwiddleOf>
void Radix4Dif(float* re, float* im, int N, TwiddleOf twiddle) {
  for (int n2 = N; n2 > 1; n2 /= 4) {
    const int n1 = n2 / 4;
    for (int j = 0; j < n1; ++j) {
      const Twiddle w1 = twiddle(j, n2);
      const Twiddle w2 = twiddle(2 * j, n2);
      const Twiddle w3 = twiddle(3 * j, n2);
      for (int i = j; i < N; i += n2) {
        const int i1 = i + n1, i2 = i1 + n1, i3 = i2 + n1;
        const float ar = re[i] + re[i2], ai = im[i] + im[i2];
        const float br = re[i] - re[i2], bi = im[i] - im[i2];
        const float cr = re[i1] + re[i3], ci = im[i1] + im[i3];
        const float dr = re[i1] - re[i3], di = im[i1] - im[i3];
        re[i] = ar + cr;
        im[i] = ai + ci;
        // (a - c) - j (b - d) and (a - c) + j (b - d) of the four inputs.
        float y1r = br + di, y1i = bi - dr;
        float y2r = ar - cr, y2i = ai - ci;
        float y3r = br - di, y3i = bi + dr;
        Rotate(y1r, y1i, w1);
        Rotate(y2r, y2i, w2);
        Rotate(y3r, y3i, w3);
        re[i1] = y1r;
        im[i1] = y1i;
        re[i2] = y2r;
        im[i2] = y2i;
        re[i3] = y3r;
        im[i3] = y3i;
      }
    }
  }
}

// Puts a transform whose bin k sits at reversed(k) into natural order.
template <class Reversed>
void Unscramble(float* re, float* im, int N, Reversed reversed) {
  for (int i = 0; i < N; ++i) {
    const int r = reversed(i);
    if (i < r) {
      std::swap(re[i], re[r]);
      std::swap(im[i], im[r]);
    }
  }
}

// i with its base-radix digits reversed, over the digits of N points.
int ReverseDigits(int i, int N, int radix) {
  int r = 0;
  for (int n = N; n > 1; n /= radix) {
    r = r * radix + i % radix;
    i /= radix;
  }
  return r;
}

// Split-radix decimation in frequency over N = 2^m points (L-shaped
// butterflies, then the length-2 ones); the output is bit-reversed.
template <class TwiddleOf>
void SplitRadixDif(float* x, float* y, int N, TwiddleOf twiddle) {
  int n2 = 2 * N;
  for (int stage = 1; (1 << stage) < N; ++stage) {
    n2 /= 2;
    const int n4 = n2 / 4;
    for (int j = 0; j < n4; ++j) {
      const Twiddle w1 = twiddle(j, n2);
      const Twiddle w3 = twiddle(3 * j, n2);
      int is = j;
      int id = 2 * n2;
      while (is < N - 1) {
        for (int i0 = is; i0 < N - 1; i0 += id) {
          const int i1 = i0 + n4, i2 = i1 + n4, i3 = i2 + n4;
          float r1 = x[i0] - x[i2];
          x[i0] += x[i2];
          float r2 = x[i1] - x[i3];
          x[i1] += x[i3];
          float s1 = y[i0] - y[i2];
          y[i0] += y[i2];
          float s2 = y[i1] - y[i3];
          y[i1] += y[i3];
          const float s3 = r1 - s2;
          r1 += s2;
          s2 = r2 - s1;
          r2 += s1;
          x[i2] = r1 * w1.c - s2 * w1.s;
          y[i2] = -s2 * w1.c - r1 * w1.s;
          x[i3] = s3 * w3.c + r2 * w3.s;
          y[i3] = r2 * w3.c - s3 * w3.s;
        }
        is = 2 * id - n2 + j;
        id *= 4;
      }
    }
  }
  int is = 0;
  int id = 4;
  while (is < N - 1) {
    for (int i0 = is; i0 < N; i0 += id) {
      const int i1 = i0 + 1;
      const float r1 = x[i0];
      x[i0] = r1 + x[i1];
      x[i1] = r1 - x[i1];
      const float s1 = y[i0];
      y[i0] = s1 + y[i1];
      y[i1] = s1 - y[i1];
    }
    is = 2 * id - 2;
    id *= 4;
  }
}

// One radix-3 decimation-in-frequency stage over 3 * third points: the
// three outputs of input i go to i, i + third, i + 2 third, the second and
// third rotated by e^(-j 2 pi i / (3 third)) and its square.
void Radix3Stage(float* re, float* im, int third) {
  const float c3 = -0.5f;                     // cos(2 pi / 3)
  const float s3 = 0.866025403784438646763f;  // sin(2 pi / 3)
  const int M = 3 * third;
  for (int i = 0; i < third; ++i) {
    const int i1 = i + third, i2 = i1 + third;
    const float sr = re[i1] + re[i2], si = im[i1] + im[i2];
    const float dr = re[i1] - re[i2], di = im[i1] - im[i2];
    const float ar = re[i] + c3 * sr, ai = im[i] + c3 * si;
    re[i] += sr;
    im[i] += si;
    // b W + c W^2 and b W^2 + c W with W = e^(-j 2 pi / 3).
    float y1r = ar + s3 * di, y1i = ai - s3 * dr;
    float y2r = ar - s3 * di, y2i = ai + s3 * dr;
    Rotate(y1r, y1i, TableTwiddle(i, M));
    Rotate(y2r, y2i, TableTwiddle(2 * i, M));
    re[i1] = y1r;
    im[i1] = y1i;
    re[i2] = y2r;
    im[i2] = y2i;
  }
}

// Writes the bins of three interleaved sub-transforms in natural order.
void Interleave3(float* re, float* im, int third, const uint16_t* map) {
  float tr[768];
  float ti[768];
  const int M = 3 * third;
  for (int p = 0; p < M; ++p) {
    const int to = map != nullptr ? map[p] : 3 * (p % third) + p / third;
    tr[to] = re[p];
    ti[to] = im[p];
  }
  for (int p = 0; p < M; ++p) {
    re[p] = tr[p];
    im[p] = ti[p];
  }
}

// Real part times 1/N after a forward transform of the conjugate.
template <class Forward>
int Inverse(float* re, float* im, int N, Forward forward) {
  if (re == nullptr || im == nullptr || N <= 0) return 1;
  for (int k = 0; k < N; ++k) im[k] = -im[k];
  if (forward() != 0) return 1;
  const float scale = 1.0f / static_cast<float>(N);
  for (int k = 0; k < N; ++k) re[k] *= scale;
  return 0;
}

}  // namespace

const std::array<float, 768> twiddleFactor768 = MakeTwiddles();
const std::array<uint8_t, 256> reverseValue256 = MakeReverse256();
const std::array<uint8_t, 128> reverseSplit128 = MakeReverse128();
const std::array<uint16_t, 384> reverse384 = MakeReverse384();

int FFT256(float* re, float* im) {
  if (re == nullptr || im == nullptr) return 1;
  Radix4Dif(re, im, 256, TableTwiddle);
  Unscramble(re, im, 256, [](int i) { return static_cast<int>(reverseValue256[static_cast<size_t>(i)]); });
  return 0;
}

int splitFFT128(float* re, float* im) {
  if (re == nullptr || im == nullptr) return 1;
  float x[128];
  float y[128];
  for (int i = 0; i < 128; ++i) {
    x[i] = re[i];
    y[i] = im[i];
  }
  SplitRadixDif(x, y, 128, TableTwiddle);
  for (int i = 0; i < 128; ++i) {
    const size_t from = reverseSplit128[static_cast<size_t>(i)];
    re[i] = x[from];
    im[i] = y[from];
  }
  return 0;
}

int FFT384(float* re, float* im) {
  if (re == nullptr || im == nullptr) return 1;
  Radix3Stage(re, im, 128);
  for (int m = 0; m < 3; ++m) splitFFT128(re + 128 * m, im + 128 * m);
  Interleave3(re, im, 128, reverse384.data());
  return 0;
}

int FFT768(float* re, float* im) {
  if (re == nullptr || im == nullptr) return 1;
  Radix3Stage(re, im, 256);
  for (int m = 0; m < 3; ++m) FFT256(re + 256 * m, im + 256 * m);
  Interleave3(re, im, 256, nullptr);
  return 0;
}

int realFFT768(float* x) {
  if (x == nullptr) return 1;
  float zr[384];
  float zi[384];
  for (int n = 0; n < 384; ++n) {
    zr[n] = x[2 * n];
    zi[n] = x[2 * n + 1];
  }
  FFT384(zr, zi);
  for (int k = 0; k < 384; ++k) {
    const int mk = k == 0 ? 0 : 384 - k;  // Z_384 = Z_0
    // E = (Z_k + conj Z_mk) / 2, O = (Z_k - conj Z_mk) / (2 j).
    const float er = 0.5f * (zr[k] + zr[mk]);
    const float ei = 0.5f * (zi[k] - zi[mk]);
    float orr = 0.5f * (zi[k] + zi[mk]);
    float oi = -0.5f * (zr[k] - zr[mk]);
    Rotate(orr, oi, TableTwiddle(k, 768));
    x[2 * k] = er + orr;
    x[2 * k + 1] = ei + oi;
  }
  return 0;
}

int RadixFourFFT(float* re, float* im, int N) {
  if (re == nullptr || im == nullptr || !IsPowerOfFour(N)) return 1;
  Radix4Dif(re, im, N, [](int k, int M) {
    const double a = kTwoPi / M * k;
    return Twiddle{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
  });
  Unscramble(re, im, N, [N](int i) { return ReverseDigits(i, N, 4); });
  return 0;
}

int splitRadixFFT(float* re, float* im, int N) {
  if (re == nullptr || im == nullptr || !IsPowerOfTwo(N) || N < 2) return 1;
  std::vector<float> sine;
  std::vector<float> work;
  try {
    sine.resize(static_cast<size_t>(N));
    work.resize(2 * static_cast<size_t>(N));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (int j = 0; j < N; ++j) sine[static_cast<size_t>(j)] = static_cast<float>(std::sin(kTwoPi * j / N));
  float* x = work.data();
  float* y = x + N;
  for (int i = 0; i < N; ++i) {
    x[i] = re[i];
    y[i] = im[i];
  }
  const int quarter = N / 4;
  SplitRadixDif(x, y, N, [&](int k, int M) {
    const int index = k * (N / M);
    return Twiddle{sine[static_cast<size_t>((index + quarter) % N)], sine[static_cast<size_t>(index)]};
  });
  for (int i = 0; i < N; ++i) {
    const int from = ReverseDigits(i, N, 2);
    re[i] = x[from];
    im[i] = y[from];
  }
  return 0;
}

int FFT2(float* re, float* im, int N) {
  if (re == nullptr || im == nullptr || !IsPowerOfTwo(N)) return 1;
  if (N != 1 && (N == 2 || !IsPowerOfFour(N))) return splitRadixFFT(re, im, N);
  return RadixFourFFT(re, im, N);
}

int tndFFT(float* x, float* scratch, int N) {
  if (x == nullptr || scratch == nullptr) return 1;
  if (N == 768) return realFFT768(x);
  if (N <= 0) return 1;
  for (int k = 0; k < N; ++k) scratch[k] = 0.0f;
  const int ret = N == 256 ? FFT256(x, scratch) : FFT2(x, scratch, N);
  if (ret != 0) return ret;
  // Packed from the top down: bin k lands at 2k and 2k + 1, where only
  // bins above k have been read from.
  for (int k = N / 2 - 1; k >= 0; --k) {
    const float r = x[k];
    x[2 * k] = r;
    x[2 * k + 1] = scratch[k];
  }
  return 0;
}

int InvFFT256(float* re, float* im) {
  return Inverse(re, im, 256, [&] { return FFT256(re, im); });
}

int InvFFT768(float* re, float* im) {
  return Inverse(re, im, 768, [&] { return FFT768(re, im); });
}

int InvFFT2(float* re, float* im, int N) {
  return Inverse(re, im, N, [&] { return FFT2(re, im, N); });
}

int tndInvFFT(float* re, float* im, int N) {
  if (N == 256) return InvFFT256(re, im);
  if (N == 768) return InvFFT768(re, im);
  return InvFFT2(re, im, N);
}

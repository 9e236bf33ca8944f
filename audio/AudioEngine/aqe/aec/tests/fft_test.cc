/*
 * Compares the float transforms with a plain DFT in double precision, with signals whose spectrum
 * is known, and with each other. The transforms overwrite their input, so a test works out the
 * expected spectrum or keeps a copy before the call. The real transform leaves bins 0 to N/2 - 1
 * as real and imaginary pairs in the input array, and the tests unpack them before comparing. A
 * return of 0 means done, 1 means refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tnd_fft.h"

namespace {

using Complex = std::complex<double>;

// The oracle: a plain DFT in double precision.
std::vector<Complex> Dft(const std::vector<float>& re, const std::vector<float>& im) {
  const size_t n = re.size();
  std::vector<Complex> out(n);
  for (size_t k = 0; k < n; ++k) {
    Complex sum = 0.0;
    for (size_t t = 0; t < n; ++t) {
      // Reducing k * t modulo n keeps the angle within one turn, where cos and sin lose less
      // precision. For n = 256, k = 200 and t = 3 the product 600 becomes 88, which is the same
      // point on the circle.
      const double a = -2.0 * M_PI * static_cast<double>((k * t) % n) / static_cast<double>(n);
      sum += Complex(re[t], im[t]) * Complex(std::cos(a), std::sin(a));
    }
    out[k] = sum;
  }
  return out;
}

// Uniform samples between -1000 and 1000, the same for the same seed.
std::vector<float> Noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1000.0f, 1000.0f);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

// Gives 0 for an empty spectrum.
double MaxAbs(const std::vector<Complex>& v) {
  double m = 0.0;
  for (const Complex& c : v) m = std::max(m, std::abs(c));
  return m;
}

// Every bin within a small share of the largest one.
void ExpectSpectrum(const std::vector<Complex>& want, const float* re, const float* im, const char* what) {
  // Rounding error in a transform scales with the whole signal and not with the single bin, so the
  // limit follows the largest bin. A largest bin of 30000 allows 0.6, and the added 1e-3 keeps the
  // limit above zero for an all-zero spectrum.
  const double tol = 2e-5 * MaxAbs(want) + 1e-3;
  for (size_t k = 0; k < want.size(); ++k) {
    // A failed ASSERT in this helper leaves only the helper; the calling test goes on with its
    // next case.
    ASSERT_NEAR(re[k], want[k].real(), tol) << what << " bin " << k;
    ASSERT_NEAR(im[k], want[k].imag(), tol) << what << " bin " << k;
  }
}

// The function object gives routines with a fixed size and routines that take the size as an
// argument one common signature.
struct ComplexCase {
  const char* name;
  int n;
  std::function<int(float*, float*)> run;
};

TEST(TndFftTest, ComplexTransformsAgreeWithThePlainDft) {
  const std::vector<ComplexCase> cases = {
      {"FFT256", 256, [](float* r, float* i) { return FFT256(r, i); }},
      {"FFT384", 384, [](float* r, float* i) { return FFT384(r, i); }},
      {"FFT768", 768, [](float* r, float* i) { return FFT768(r, i); }},
      {"splitFFT128", 128, [](float* r, float* i) { return splitFFT128(r, i); }},
      {"RadixFourFFT 64", 64, [](float* r, float* i) { return RadixFourFFT(r, i, 64); }},
      {"RadixFourFFT 1024", 1024, [](float* r, float* i) { return RadixFourFFT(r, i, 1024); }},
      {"splitRadixFFT 64", 64, [](float* r, float* i) { return splitRadixFFT(r, i, 64); }},
      {"splitRadixFFT 512", 512, [](float* r, float* i) { return splitRadixFFT(r, i, 512); }},
      {"FFT2 64", 64, [](float* r, float* i) { return FFT2(r, i, 64); }},
      {"FFT2 128", 128, [](float* r, float* i) { return FFT2(r, i, 128); }},
      {"FFT2 256", 256, [](float* r, float* i) { return FFT2(r, i, 256); }},
      {"FFT2 512", 512, [](float* r, float* i) { return FFT2(r, i, 512); }},
      {"FFT2 1024", 1024, [](float* r, float* i) { return FFT2(r, i, 1024); }},
  };
  for (const ComplexCase& c : cases) {
    std::vector<float> re = Noise(static_cast<size_t>(c.n), 1);
    std::vector<float> im = Noise(static_cast<size_t>(c.n), 2);
    // Has to come before the run, which replaces re and im with the result.
    const std::vector<Complex> want = Dft(re, im);
    ASSERT_EQ(c.run(re.data(), im.data()), 0) << c.name;
    ExpectSpectrum(want, re.data(), im.data(), c.name);
  }
}

TEST(TndFftTest, RealTransformsGiveThePackedHalfSpectrum) {
  for (int n : {64, 128, 256, 512, 768, 1024}) {
    std::vector<float> x = Noise(static_cast<size_t>(n), static_cast<unsigned>(n));
    const std::vector<Complex> want = Dft(x, std::vector<float>(static_cast<size_t>(n), 0.0f));
    // The scratch array starts with a value unlike zero, so a transform that relied on a cleared
    // one would show up.
    std::vector<float> scratch(static_cast<size_t>(n), 123.0f);
    ASSERT_EQ(tndFFT(x.data(), scratch.data(), n), 0) << n;
    std::vector<float> re(static_cast<size_t>(n / 2)), im(static_cast<size_t>(n / 2));
    for (int k = 0; k < n / 2; ++k) {
      // Bin k sits at 2k and 2k + 1, so bin 3 is read from entries 6 and 7.
      re[static_cast<size_t>(k)] = x[static_cast<size_t>(2 * k)];
      im[static_cast<size_t>(k)] = x[static_cast<size_t>(2 * k + 1)];
    }
    // Only the first half of the DFT is compared: for real input the upper half mirrors it, and
    // bin N/2 is not part of the packed result.
    ExpectSpectrum(std::vector<Complex>(want.begin(), want.begin() + n / 2), re.data(), im.data(), "tndFFT");
  }
}

TEST(TndFftTest, ImpulseGivesOneInEveryPackedBin) {
  for (int n : {256, 768, 512}) {
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    std::vector<float> scratch(static_cast<size_t>(n));
    x[0] = 1.0f;
    ASSERT_EQ(tndFFT(x.data(), scratch.data(), n), 0);
    for (int k = 0; k < n / 2; ++k) {
      ASSERT_NEAR(x[static_cast<size_t>(2 * k)], 1.0f, 1e-6f) << n << " bin " << k;
      // For k = 0 this looks at entry 1, which some packed formats use for bin N/2. An impulse has
      // the value 1 in that bin, so a 0 here shows that the entry holds the imaginary part of bin
      // 0.
      ASSERT_NEAR(x[static_cast<size_t>(2 * k + 1)], 0.0f, 1e-6f) << n << " bin " << k;
    }
  }
}

TEST(TndFftTest, CosineOfPeriodNOver8FillsBin8) {
  for (int n : {256, 768}) {
    std::vector<float> x(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) x[static_cast<size_t>(t)] = static_cast<float>(std::cos(2.0 * M_PI * t * 8 / n));
    std::vector<float> scratch(static_cast<size_t>(n));
    ASSERT_EQ(tndFFT(x.data(), scratch.data(), n), 0);
    for (int k = 0; k < n / 2; ++k) {
      // A cosine splits evenly between bin 8 and its mirror N - 8, so bin 8 gets N/2: 128 for 256
      // samples and 384 for 768.
      const float want = k == 8 ? static_cast<float>(n) / 2.0f : 0.0f;
      ASSERT_NEAR(x[static_cast<size_t>(2 * k)], want, 2e-4f * n) << n << " bin " << k;
      ASSERT_NEAR(x[static_cast<size_t>(2 * k + 1)], 0.0f, 2e-4f * n) << n << " bin " << k;
    }
  }
}

TEST(TndFftTest, ForwardThenInverseGivesTheInputBack) {
  for (int n : {256, 768, 64, 512, 1024}) {
    const std::vector<float> input = Noise(static_cast<size_t>(n), 7);
    std::vector<float> x = input;
    std::vector<float> scratch(static_cast<size_t>(n));
    ASSERT_EQ(tndFFT(x.data(), scratch.data(), n), 0);
    // The full conjugate-symmetric spectrum; bin N/2 is not carried, so it
    // is taken from the input.
    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    double nyquist = 0.0;
    // At bin N/2 the DFT factor alternates between 1 and -1, so the bin is the alternating sum of
    // the samples and is purely real.
    for (int t = 0; t < n; ++t) nyquist += (t % 2 == 0 ? 1.0 : -1.0) * input[static_cast<size_t>(t)];
    for (int k = 0; k < n / 2; ++k) {
      re[static_cast<size_t>(k)] = x[static_cast<size_t>(2 * k)];
      im[static_cast<size_t>(k)] = x[static_cast<size_t>(2 * k + 1)];
      // Bin k has its conjugate at n - k, for example 3 and 253 when n is 256. Bin 0 is its own
      // mirror, and n - 0 would lie past the end of the arrays.
      if (k > 0) {
        re[static_cast<size_t>(n - k)] = re[static_cast<size_t>(k)];
        im[static_cast<size_t>(n - k)] = -im[static_cast<size_t>(k)];
      }
    }
    re[static_cast<size_t>(n / 2)] = static_cast<float>(nyquist);
    im[static_cast<size_t>(n / 2)] = 0.0f;
    ASSERT_EQ(tndInvFFT(re.data(), im.data(), n), 0) << n;
    // The result is compared without any scaling, so the inverse must divide by n itself.
    for (int t = 0; t < n; ++t) ASSERT_NEAR(re[static_cast<size_t>(t)], input[static_cast<size_t>(t)], 0.05f) << n;
  }
}

TEST(TndFftTest, GeneralTransformPicksItsAlgorithmBySize) {
  // Powers of four take the radix-4 path, other powers of two the split
  // radix; each result is bit for bit that of the path it names.
  struct Case {
    int n;
    bool radix4;
  };
  for (const Case& c : {Case{2, false}, Case{4, true}, Case{8, false}, Case{16, true}, Case{32, false}}) {
    // Three copies of one input: for FFT2, for the path it should choose, and for the radix-4
    // routine that should refuse the size.
    const std::vector<float> re0 = Noise(static_cast<size_t>(c.n), 3), im0 = Noise(static_cast<size_t>(c.n), 4);
    std::vector<float> re = re0, im = im0, pr = re0, pi = im0, other_r = re0, other_i = im0;
    ASSERT_EQ(FFT2(re.data(), im.data(), c.n), 0) << c.n;
    ASSERT_EQ(c.radix4 ? RadixFourFFT(pr.data(), pi.data(), c.n) : splitRadixFFT(pr.data(), pi.data(), c.n), 0);
    // Compares bytes and not values, so even a different order of additions would show.
    EXPECT_EQ(std::memcmp(re.data(), pr.data(), re.size() * sizeof(float)), 0) << c.n;
    EXPECT_EQ(std::memcmp(im.data(), pi.data(), im.size() * sizeof(float)), 0) << c.n;
    if (!c.radix4) {
      EXPECT_EQ(RadixFourFFT(other_r.data(), other_i.data(), c.n), 1) << c.n;
    }
    ExpectSpectrum(Dft(re0, im0), re.data(), im.data(), "FFT2");
  }
  // 100 is not a power of two. The refusal must leave both arrays as they were, which also lets
  // the calls below reuse them.
  std::vector<float> re(100, 1.0f), im(100, 2.0f);
  EXPECT_EQ(FFT2(re.data(), im.data(), 100), 1);
  EXPECT_EQ(re, std::vector<float>(100, 1.0f));
  EXPECT_EQ(im, std::vector<float>(100, 2.0f));
  EXPECT_EQ(splitRadixFFT(re.data(), im.data(), 100), 1);
  EXPECT_EQ(splitRadixFFT(re.data(), im.data(), 1), 1);
  std::vector<float> scratch(100);
  EXPECT_EQ(tndFFT(re.data(), scratch.data(), 100), 1);
}

TEST(TndFftTest, RefusalsAnswerOne) {
  // 768 entries cover the largest size tried, so each refusal comes from a null pointer or a size
  // of zero or below.
  float a[768] = {};
  float b[768] = {};
  EXPECT_EQ(FFT256(nullptr, b), 1);
  EXPECT_EQ(FFT384(a, nullptr), 1);
  EXPECT_EQ(FFT768(nullptr, b), 1);
  EXPECT_EQ(splitFFT128(nullptr, b), 1);
  EXPECT_EQ(realFFT768(nullptr), 1);
  EXPECT_EQ(FFT2(a, b, 0), 1);
  EXPECT_EQ(FFT2(a, b, -4), 1);
  EXPECT_EQ(InvFFT2(a, b, 0), 1);
  EXPECT_EQ(tndInvFFT(a, b, -256), 1);
  EXPECT_EQ(tndInvFFT(a, nullptr, 256), 1);
  EXPECT_EQ(tndFFT(a, nullptr, 256), 1);
}

TEST(TndFftTest, Tables) {
  EXPECT_EQ(twiddleFactor768[0], 0.0f);
  // The table holds sin(2 pi i / 768): entry 192 is a quarter turn and entry 64 is 30 degrees.
  // Starting 192 entries later reads the cosine, so 192 + 128 = 320 is sin(150 degrees) = 0.5.
  EXPECT_FLOAT_EQ(twiddleFactor768[192], 1.0f);
  EXPECT_FLOAT_EQ(twiddleFactor768[64], 0.5f);
  EXPECT_FLOAT_EQ(twiddleFactor768[192 + 128], 0.5f);  // cos(pi / 3)
  // Reverses four base-4 digits: 1 is 0001 and becomes 1000, which is 64.
  EXPECT_EQ(reverseValue256[1], 64);
  EXPECT_EQ(reverseValue256[0x1b], 0xe4);  // digits 0 1 2 3 -> 3 2 1 0
  EXPECT_EQ(reverseValue256[255], 255);
  // Reverses seven binary digits, so the lowest bit moves to the value 64.
  EXPECT_EQ(reverseSplit128[1], 64);
  EXPECT_EQ(reverseSplit128[6], 48);  // 0000110 -> 0110000
  EXPECT_EQ(reverse384[0], 0);
  // The checked entries follow 128 g + r -> 3 r + g: 127 gives 381, 128 gives 1, and 261, with g =
  // 2 and r = 5, gives 17.
  EXPECT_EQ(reverse384[127], 381);
  EXPECT_EQ(reverse384[128], 1);
  EXPECT_EQ(reverse384[128 * 2 + 5], 17);
}

}  // namespace

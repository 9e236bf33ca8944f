#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tests/speech_fixture.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_filter_bank.h"

namespace {

std::vector<float> WhiteNoise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, 0.1f);
  std::vector<float> v(n);
  for (float& x : v) x = g(rng);
  return v;
}

// Noise with a zero at fs/2 (a two-sample average): flat to within 3 dB up
// to fs/4, falling to -38 dB one bin below fs/2 at 16 kHz.
std::vector<float> NoiseWithoutNyquist(size_t n, unsigned seed) {
  std::vector<float> v = WhiteNoise(n + 1, seed);
  for (size_t t = 0; t < n; ++t) v[t] = 0.5f * (v[t] + v[t + 1]);
  v.pop_back();
  return v;
}

// Runs input through analysis and synthesis with unit gains; the SNR of
// the output against the input 22 ms earlier, after the first second.
double RoundTripSnrDb(int fs, const std::vector<float>& input) {
  CAnalysis ana(fs, 10.0f, 16.0f);
  CSynthesis syn(fs, 10.0f, 16.0f);
  const int R = ana.GetHop();
  const int N = ana.GetWindow();
  std::vector<float> spectrum(static_cast<size_t>(N));
  std::vector<float> output(input.size());
  for (size_t f = 0; f + static_cast<size_t>(R) <= input.size(); f += static_cast<size_t>(R)) {
    ana.analyse_process(&input[f], spectrum.data());
    syn.Synth_process(spectrum.data(), &output[f]);
  }
  const size_t delay = static_cast<size_t>(22 * fs / 1000);
  double signal = 0.0, error = 0.0;
  for (size_t t = static_cast<size_t>(fs); t + static_cast<size_t>(R) < input.size(); ++t) {
    const double want = input[t - delay];
    signal += want * want;
    error += (output[t] - want) * (output[t] - want);
  }
  return 10.0 * std::log10(signal / error);
}

TEST(FilterBankTest, SizesAtBothRates) {
  struct Case {
    int fs, R, N, Ka, Ks;
  };
  for (const Case& c : {Case{16000, 160, 256, 1536, 1120}, Case{48000, 480, 768, 4608, 3360}}) {
    CAnalysis a(c.fs, 10.0f, 16.0f);
    CSynthesis s(c.fs, 10.0f, 16.0f);
    EXPECT_EQ(a.GetHop(), c.R);
    EXPECT_EQ(a.GetWindow(), c.N);
    EXPECT_EQ(a.GetPrototypeLength(), c.Ka);
    EXPECT_EQ(s.GetHop(), c.R);
    EXPECT_EQ(s.GetPrototypeLength(), c.Ks);
    EXPECT_EQ(s.GetPrototypeLength() / s.GetHop(), 7);
  }
}

TEST(FilterBankTest, PrototypeTables) {
  double sumA = 0.0;
  int peakA = 0;
  for (int t = 0; t < 4608; ++t) {
    sumA += ANALYSIS_FILTER_ASYMD1536_TAPS_48[t];
    if (ANALYSIS_FILTER_ASYMD1536_TAPS_48[t] > ANALYSIS_FILTER_ASYMD1536_TAPS_48[peakA]) peakA = t;
  }
  double sumS = 0.0;
  int peakS = 0;
  auto syn = [](int k) { return SYNTH48_FILTER_ASYMD1536_TAPS[(k % 480) * 7 + k / 480]; };
  for (int k = 0; k < 3360; ++k) {
    sumS += syn(k);
    if (syn(k) > syn(peakS)) peakS = k;
  }
  EXPECT_NEAR(sumA, 2.00055, 1e-4);
  EXPECT_NEAR(sumS, 250.67, 25.0);
  EXPECT_GT(peakA, 3300);  // near the newest samples
  EXPECT_LT(peakS, 900);   // near the start
}

TEST(FilterBankTest, RebuildsTheInputAfterTheBanksDelay) {
  // Synthesis sets bin N/2 to 0, and only that bin carries the audio
  // within about a bin of fs/2; so white noise loses 1/N of its power there
  // (24.1 dB at N = 256, 28.9 dB at N = 768) while audio without energy at
  // fs/2 comes back at the prototypes' own accuracy.
  struct Case {
    int fs;
    const char* what;
    std::vector<float> input;
    double minSnr;
  };
  const std::vector<Case> cases = {
      {16000, "speech", Speech(16000, 48000), 45.0},
      {48000, "speech", Speech(48000, 144000), 45.0},
      {16000, "noise without fs/2", NoiseWithoutNyquist(48000, 3), 50.0},
      {48000, "noise without fs/2", NoiseWithoutNyquist(144000, 4), 50.0},
      {16000, "white noise", WhiteNoise(48000, 2), 10.0 * std::log10(256.0) - 0.5},
      {48000, "white noise", WhiteNoise(144000, 1), 10.0 * std::log10(768.0) - 0.5},
  };
  for (const Case& c : cases) {
    const double snr = RoundTripSnrDb(c.fs, c.input);
    EXPECT_GE(snr, c.minSnr) << c.fs << " " << c.what;
  }
}

TEST(FilterBankTest, SilenceGivesZerosAndEachCallMovesOneHop) {
  for (int fs : {16000, 48000}) {
    CAnalysis ana(fs, 10.0f, 16.0f);
    CSynthesis syn(fs, 10.0f, 16.0f);
    const int R = ana.GetHop(), N = ana.GetWindow();
    std::vector<float> frame(static_cast<size_t>(R) + 1, 0.0f);
    std::vector<float> spectrum(static_cast<size_t>(N) + 1, 7.0f);
    std::vector<float> out(static_cast<size_t>(R) + 1, 7.0f);
    for (int t = 0; t < 30; ++t) {
      ana.analyse_process(frame.data(), spectrum.data());
      syn.Synth_process(spectrum.data(), out.data());
      for (int k = 0; k < N; ++k) ASSERT_EQ(spectrum[static_cast<size_t>(k)], 0.0f) << fs;
      for (int i = 0; i < R; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << fs;
      ASSERT_EQ(spectrum[static_cast<size_t>(N)], 7.0f);  // nothing written past N
      ASSERT_EQ(out[static_cast<size_t>(R)], 7.0f);       // nor past R
    }
  }
}

TEST(FilterBankTest, ImpulseComesOutAfter22Ms) {
  for (int fs : {16000, 48000}) {
    CAnalysis ana(fs, 10.0f, 16.0f);
    CSynthesis syn(fs, 10.0f, 16.0f);
    const int R = ana.GetHop(), N = ana.GetWindow();
    std::vector<float> spectrum(static_cast<size_t>(N));
    std::vector<float> out;
    for (int f = 0; f < 8; ++f) {
      std::vector<float> frame(static_cast<size_t>(R), 0.0f);
      if (f == 1) frame[5] = 1.0f;
      std::vector<float> o(static_cast<size_t>(R));
      ana.analyse_process(frame.data(), spectrum.data());
      syn.Synth_process(spectrum.data(), o.data());
      out.insert(out.end(), o.begin(), o.end());
    }
    size_t peak = 0;
    for (size_t i = 0; i < out.size(); ++i)
      if (std::fabs(out[i]) > std::fabs(out[peak])) peak = i;
    EXPECT_EQ(peak, static_cast<size_t>(R + 5 + 22 * fs / 1000)) << fs;
    EXPECT_NEAR(out[peak], 1.0f, 0.1f) << fs;
  }
}

}  // namespace

/*
 * Checks the noise reduction stage piece by piece, from the smoothing of power spectra into bands
 * through the numeric helpers, the noise tracker and the speech probability to the final gains.
 * The tracker tests depend on the exact number and order of calls, because its estimate moves only
 * at certain frames. The last tests run the pieces together through CNoiseRedu on random power
 * spectra and read gains, speech probability and noise back from it.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tnd_aec_noise_redu.h"

namespace {

TEST(CPSDsmoothTest, BandLayoutAt16And48kHz) {
  // A run of bands of equal width, with both band limits included. firstBin is where the first
  // band of the run starts.
  struct Range {
    int firstBand, lastBand, width, firstBin;
  };
  struct Case {
    int fs, N, K;
    std::vector<Range> ranges;
  };
  const Case cases[] = {
      {16000, 256, 40, {{0, 15, 1, 0}, {16, 23, 2, 16}, {24, 31, 4, 32}, {32, 37, 8, 64}, {38, 39, 8, 112}}},
      {48000, 768, 72, {{0, 15, 1, 0}, {16, 23, 2, 16}, {24, 31, 4, 32}, {32, 37, 8, 64}, {38, 71, 8, 112}}},
  };
  for (const Case& c : cases) {
    CPSDsmooth s(c.N, c.fs);
    ASSERT_EQ(s.GetBandCount(), c.K) << c.fs;
    for (const Range& r : c.ranges)
      for (int b = r.firstBand; b <= r.lastBand; ++b) {
        EXPECT_EQ(s.GetBinCountOf(b), r.width) << c.fs << " band " << b;
        // Bands follow each other without gaps: band 26 starts at 32 + (26 - 24) * 4 = 40.
        EXPECT_EQ(s.GetFirstBin(b), r.firstBin + (b - r.firstBand) * r.width) << c.fs << " band " << b;
      }
    // The last band must end exactly at half the window. At 16 kHz band 39 starts at 120 and holds
    // 8 bins, which gives 128.
    EXPECT_EQ(s.GetFirstBin(c.K - 1) + s.GetBinCountOf(c.K - 1), c.N / 2) << c.fs;
  }
}

TEST(CPSDsmoothTest, KernelTaps) {
  const std::vector<std::vector<float>> want = {
      {0.16564f, 0.16564f, 0.1406f, 0.08282f},
      {0.09906f, 0.09906f, 0.09513f, 0.08409f, 0.06795f, 0.04953f, 0.03171f, 0.01682f},
      {0.05495f, 0.05495f, 0.05439f, 0.05277f, 0.05014f, 0.04664f, 0.04243f, 0.03769f, 0.03264f, 0.02747f, 0.0224f,
       0.01759f, 0.01319f, 0.00933f, 0.00606f, 0.00343f},
  };
  CPSDsmooth s(256, 16000);
  for (int stage = 1; stage <= 3; ++stage) {
    // Stages count from 1 while the expected lists count from 0. The kernels have 4, 8 and 16
    // taps, twice the band widths of 2, 4 and 8.
    const std::vector<float>& taps = s.GetKernel(stage);
    ASSERT_EQ(taps.size(), want[static_cast<size_t>(stage - 1)].size()) << stage;
    for (size_t j = 0; j < taps.size(); ++j)
      EXPECT_NEAR(taps[j], want[static_cast<size_t>(stage - 1)][j], 6e-6f) << stage << " tap " << j;
  }
}

TEST(CPSDsmoothTest, FrequencySmoothingAroundTheGroupPeakAndTheMirror) {
  CPSDsmooth s(256, 16000);
  std::vector<float> bins(128, 0.0f);
  bins[5] = 3.0f;
  bins[40] = 1.0f;
  bins[127] = 2.0f;
  s.processing(bins.data(), nullptr);
  // The tap index is the distance in bins from the point where the kernel is centred. That point
  // is the peak of the band's group or, without a peak, its first bin. The spectrum is mirrored
  // about bin 128, so bin 129 repeats bin 127 and adds the tap at distance 2.
  const float* P = s.GetFreqSmoothed();
  const std::vector<float>& t4 = s.GetKernel(2);
  const std::vector<float>& t8 = s.GetKernel(3);
  EXPECT_EQ(P[5], 3.0f);                           // one bin per band
  EXPECT_FLOAT_EQ(P[26], t4[0]);                   // bins 40..43, peak 40
  EXPECT_FLOAT_EQ(P[25], t4[4]);                   // bins 36..39: no peak, kernel at 36 reaches 40
  EXPECT_FLOAT_EQ(P[39], 2.0f * (t8[0] + t8[2]));  // peak 127 sees its mirror two bins up
}

TEST(NoiseReduFunctionsTest, ExponentialIntegral) {
  // Outside its working range the function returns fixed values: 0 for the large argument and 1e26
  // for the tiny one, where the true integral grows without bound.
  EXPECT_EQ(expint(10.5f), 0.0f);
  EXPECT_EQ(expint(1e-11f), 1e26f);
  const std::pair<float, double> cases[] = {{0.5f, 0.5597736}, {1.0f, 0.2193839}, {2.0f, 0.0489005}, {5.0f, 0.0011483}};
  // Checks the ratio, so the small value at 5 is held to the same relative accuracy as the one at
  // 0.5.
  for (const auto& [x, e1] : cases) EXPECT_NEAR(expint(x) / e1, 1.0, 1e-5) << x;
  // sin(x) / x without a factor of pi in the argument. Zero needs its own answer, since the
  // quotient is undefined there.
  EXPECT_FLOAT_EQ(sinc_fun(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(sinc_fun(-static_cast<float>(M_PI) / 2), static_cast<float>(2.0 / M_PI));
}

TEST(NoiseReduFunctionsTest, BiasTable) {
  EXPECT_FLOAT_EQ(MD_interp(150.0f), 0.905f);
  EXPECT_FLOAT_EQ(MD_interp(15.0f), 0.668f);
  // Linear interpolation: 3 lies a third of the way along a step of 0.22 that starts at 0.26.
  // Arguments of 1 and 161 give 0.
  EXPECT_FLOAT_EQ(MD_interp(3.0f), 0.26f + 0.22f / 3.0f);
  EXPECT_EQ(MD_interp(1.0f), 0.0f);
  EXPECT_EQ(MD_interp(161.0f), 0.0f);
  CNoiseEst est(16000.0f, 40, 0);
  // These equal the table's values for 150 and 15.
  EXPECT_FLOAT_EQ(est.GetMD(), 0.905f);
  EXPECT_FLOAT_EQ(est.GetMV(), 0.668f);
}

// Feeds one power to all bands with a smoothing factor that starts at 0.9 in each, so that reading
// a single band is enough to follow the tracker.
class NoiseTracker {
 public:
  explicit NoiseTracker(int K)
      : est(16000.0f, K, 0), power(static_cast<size_t>(K)), alpha(static_cast<size_t>(K), 0.9f) {}
  void Frame(float p) {
    std::fill(power.begin(), power.end(), p);
    est.Process(power.data(), alpha.data());
  }
  CNoiseEst est;
  std::vector<float> power;
  std::vector<float> alpha;
};

TEST(CNoiseEstTest, StartUpSkipsThreeCallsThenClosesASubwindow) {
  NoiseTracker t(40);
  for (int i = 0; i < 3; ++i) {
    t.Frame(1.0f);
    EXPECT_EQ(t.est.GetFramesProcessed(), 0);
    // The counter starts at 15, so the first call that is not skipped closes a subwindow at once
    // and sets it to 1. The estimate starts at 1e26 and stays there for two more calls.
    EXPECT_EQ(t.est.GetSubwindowCounter(), 15);
    EXPECT_EQ(t.est.GetNoise()[0], 1e26f);
  }
  t.Frame(1.0f);  // fourth: closes the first subwindow
  EXPECT_EQ(t.est.GetSubwindowCounter(), 1);
  EXPECT_EQ(t.est.GetNoise()[0], 1e26f);
  t.Frame(1.0f);
  EXPECT_EQ(t.est.GetSubwindowCounter(), 2);
  EXPECT_EQ(t.est.GetNoise()[0], 1e26f);
  t.Frame(1.0f);  // sixth: the first change
  EXPECT_LT(t.est.GetNoise()[0], 10.0f);
}

TEST(CNoiseEstTest, ConstantPowerSettlesAtTwiceTheCompensatedMinimum) {
  NoiseTracker t(40);
  for (int i = 0; i < 100; ++i) t.Frame(1e-3f);
  for (int b = 0; b < 40; ++b) {
    // With a steady input of 1e-3 the estimate settles at 2e-3, which is twice the compensated
    // minimum.
    EXPECT_NEAR(t.est.GetNoise()[b], 2.0f * t.est.GetCompensated(b), 2e-8f) << b;
    EXPECT_NEAR(t.est.GetNoise()[b], 2e-3f, 1e-6f) << b;
  }
}

TEST(CNoiseEstTest, RisingFloorReachesTheEstimateOnlyAtSubwindowEnds) {
  // Within the slope limit the local-minimum rule takes the new floor at
  // a subwindow end (once the compensated power has stopped moving), at
  // once; beyond it only the ring of minima does, after U V = 150 frames,
  // and the estimate then rises smoothly.
  struct Case {
    float factor;
    int earliest, latest;  // frames after the step when sigma^2 first moves
  };
  for (const Case& c : {Case{1.5f, 15, 90}, Case{4.0f, 130, 166}}) {
    NoiseTracker t(40);
    // The step comes right after a subwindow end, so i counts from the start of a fresh subwindow;
    // the limits in the cases rely on that.
    for (int i = 0; i < 102; ++i) t.Frame(1e-3f);  // a subwindow ends at call 102
    int moved = -1;
    float first = 0.0f;
    for (int i = 0; i < 200; ++i) {
      t.Frame(c.factor * 1e-3f);
      const float s = t.est.GetNoise()[0];
      ASSERT_GT(s, 2e-3f - 5e-6f) << c.factor << " frame " << i;  // never falls
      // Records only the first move. If the estimate never moves, -1 remains and fails the check
      // against the earliest frame.
      if (moved < 0 && s > 2e-3f + 5e-6f) {
        moved = i;
        first = s;
      }
    }
    EXPECT_GE(moved, c.earliest) << c.factor;
    EXPECT_LE(moved, c.latest) << c.factor;
    if (c.factor < 2.0f) {
      // With a = 1.5e-3 the estimate jumps to 3e-3 in a single step.
      EXPECT_NEAR(first, 3e-3f, 1e-5f);  // 2 a at once
    } else {
      // With a = 4e-3 and the old estimate at 2e-3 the first step gives 4e-3 + 1e-3 = 5e-3;
      // repeating the rule then approaches 2 a = 8e-3.
      EXPECT_NEAR(first, 5e-3f, 1e-5f);  // a + sigma^2 / 2
    }
    EXPECT_NEAR(t.est.GetNoise()[0], 2.0f * c.factor * 1e-3f, 2e-5f) << c.factor;
  }
}

TEST(CSpeechEstTest, SpeechProbabilityIsTheThirdLargest) {
  CSpeechEst s(16000.0f, 40);
  EXPECT_EQ(s.GetSpeechProb(), 0.0f);
  s.SetProbForTesting(5, 0.9f);
  s.SetProbForTesting(9, 0.4f);
  // Two bands are set, so the third largest is still 0. The next one gives 0.9, 0.6, 0.4 and the
  // answer 0.4.
  EXPECT_EQ(s.GetSpeechProb(), 0.0f);
  s.SetProbForTesting(20, 0.6f);
  EXPECT_EQ(s.GetSpeechProb(), 0.4f);
  s.SetProbForTesting(1, 0.99f);  // bands 0 and 1 do not count
  EXPECT_EQ(s.GetSpeechProb(), 0.4f);
  s.SetProbForTesting(30, 0.7f);
  // Now the order is 0.9, 0.7, 0.6.
  EXPECT_EQ(s.GetSpeechProb(), 0.6f);
  EXPECT_EQ(s.Update_allbandProb(1.0f, 1.0f), 0.0f);
  // With two bands none is left to count, and the answer is 0.
  EXPECT_EQ(CSpeechEst(16000.0f, 2).GetSpeechProb(), 0.0f);
}

TEST(CNoiseReduTest, GainsStayBetweenTheFloorAndOneAndTheLowestBinsAtTheFloor) {
  for (int fs : {16000, 48000}) {
    const int N = fs == 16000 ? 256 : 768;
    CNoiseRedu nr(fs, N);
    std::mt19937 rng(3);
    std::exponential_distribution<float> noise(1000.0f);
    std::vector<float> err(static_cast<size_t>(N / 2)), echo(static_cast<size_t>(N / 2));
    aecdata d;
    d.dtdWeight = 0.5f;
    for (int t = 0; t < 60; ++t) {
      for (size_t i = 0; i < err.size(); ++i) {
        // From frame 41 on, bins 11 to 39 get a hundred times the power. The 41 frames before that
        // let the noise estimate settle on the background, whose mean is 0.001.
        err[i] = noise(rng) * (t > 40 && i > 10 && i < 40 ? 100.0f : 1.0f);  // speech-like burst
        echo[i] = 0.1f * noise(rng);
      }
      nr.Process(err.data(), echo.data(), d);
      const float* g = nr.GetGain();
      // The two lowest bins are held exactly at the floor, while the others get a small margin for
      // rounding.
      ASSERT_EQ(g[0], 0.0316f) << fs << " frame " << t;
      ASSERT_EQ(g[1], 0.0316f) << fs << " frame " << t;
      for (size_t i = 2; i < err.size(); ++i) {
        ASSERT_GE(g[i], 0.0316f * 0.9999f) << fs << " bin " << i;
        ASSERT_LE(g[i], 1.0001f) << fs << " bin " << i;
      }
    }
    // The burst raises the gains of its bins above the floor.
    EXPECT_GT(nr.GetGain()[20], 0.5f) << fs;
    EXPECT_GT(nr.Speech().GetSpeechProb(), 0.5f) << fs;
    // Starts negative so that the check below proves that the call wrote a value.
    float noisePower = -1.0f;
    const float db = nr.NoisePwr_allband(&noisePower);
    EXPECT_GT(noisePower, 0.0f) << fs;
    EXPECT_LT(db, 10.0f * std::log10(noisePower)) << fs;  // after the gains, below the noise before them
    // Band 0 holds only bin 0, so the value per bin and the value per band must be identical.
    EXPECT_EQ(nr.GetNoisePerBin()[0], nr.Noise().GetNoise()[0]) << fs;
  }
}

TEST(CNoiseReduTest, TinyWindowReportsTheFloorLevel) {
  CNoiseRedu nr(16000, 2);
  float p = -1.0f;
  // -260 dB is ten times the logarithm of 1e-26, so the level has a floor even though the reported
  // power is 0.
  EXPECT_EQ(nr.NoisePwr_allband(&p), -260.0f);
  EXPECT_EQ(p, 0.0f);
  CNoiseRedu fresh(16000, 256);
  // The difference of 0.03515625 gives bin 0 a weight of about 28.4. At bin 64 nothing is
  // subtracted, and the weight is about 0.6.
  EXPECT_FLOAT_EQ(fresh.GetWeights()[0], static_cast<float>(1.0 / (1.66015625 - 1.625)));
  EXPECT_FLOAT_EQ(fresh.GetWeights()[64], static_cast<float>(1.0 / 1.66015625));
}

}  // namespace

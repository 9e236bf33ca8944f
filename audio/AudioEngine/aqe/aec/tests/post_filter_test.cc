/*
 * Checks CPostFilter and CSpecCtrl on synthetic spectra, against closed-form values where the
 * result can be worked out by hand. Frame owns the sample buffers and hands the filter an aecdata
 * record that points into them. A typical test calls Fill and then Process once per frame, since
 * gains, floors and limiter state carry over from frame to frame, and then reads that state
 * through the getters. The CSpecCtrl tests need no such history: they look at the band layout and
 * at one call on a hand-made power spectrum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tnd_aec_post_filter.h"

namespace {

// The spectra of one frame, as the engine's frame context points at them.
struct Frame {
  // The record holds raw pointers into this object's own vectors, so a Frame must outlive its use
  // by the filter, and the vectors must not be resized after construction. A copy would still
  // point at the buffers of the first object.
  Frame(int N, unsigned seed)
      : mic(static_cast<size_t>(N)), echo(mic.size()), err(mic.size()), far(mic.size()), rng(seed) {
    d.pMicSpec = mic.data();
    d.pEchoSpec = echo.data();
    d.pErrSpec = err.data();
    d.pFarSpec = far.data();
    d.nFFT = N;
    d.nBins = N / 2;
    d.binOffset = 2;
    d.pSwitches = switches;
  }
  // The four spectra are drawn independently, so they differ in level but share no common signal.
  // The generator runs on between calls, which gives each frame new values while a fixed seed
  // keeps the whole run repeatable.
  void Fill(float micScale, float errScale, float echoScale, float farScale) {
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (size_t i = 0; i < mic.size(); ++i) {
      mic[i] = micScale * g(rng);
      err[i] = errScale * g(rng);
      echo[i] = echoScale * g(rng);
      far[i] = farScale * g(rng);
    }
  }
  aecdata d;
  uint8_t switches[4] = {1, 1, 1, 1};
  std::vector<float> mic, echo, err, far;
  std::mt19937 rng;
};

TEST(CPostFilterTest, StartState) {
  CPostFilter pf(16000, 256);
  EXPECT_FLOAT_EQ(pf.GetGainMin(), 0.425f);
  EXPECT_EQ(pf.GetNlpFactor(), 1.0f);
  EXPECT_EQ(pf.GetNoiseOnlyFactor(), 1.0f);
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(pf.GetGain()[i], 1.0f);
    EXPECT_EQ(pf.GetLimiterGain()[i], 0.0f);
  }
  // The limiter shape: 1 below bin 80, a half-cosine taper, 0.1 from 127.
  EXPECT_EQ(pf.GetShape()[79], 1.0f);
  EXPECT_FLOAT_EQ(pf.GetShape()[80], 1.0f);
  // Bin 103 is 23 steps into the 47 from 80 to 127. The cosine there is about -0.695, so the shape
  // is about 0.374; at bin 80 the cosine is 0 and at 127 it is -1, which gives the end values 1
  // and 0.1.
  EXPECT_NEAR(pf.GetShape()[103], 1.0f + 0.9f * std::cos((23.0 / 47.0 + 1.0) * M_PI / 2.0), 1e-6);
  EXPECT_EQ(pf.GetShape()[127], 0.1f);
  float snr, noise, speech, floorDb;
  pf.UpdateAECinfo(&snr, &noise, &speech, &floorDb);
  EXPECT_EQ(noise, -100.0f);
  EXPECT_EQ(speech, 0.0f);
  EXPECT_EQ(floorDb, -260.0f);
}

TEST(CPostFilterTest, NlpOffKeepsItsGainsAtOne) {
  CPostFilter pf(16000, 256);
  Frame f(256, 1);
  f.switches[0] = 0;
  for (int t = 0; t < 30; ++t) {
    // The error lies well below the microphone, so with the switch on there would be something to
    // suppress; gains of exactly 1 therefore come from the switch.
    f.Fill(0.1f, 0.02f, 0.05f, 0.01f);
    pf.Process(&f.d);
  }
  for (int i = 0; i < 128; ++i) ASSERT_EQ(pf.Nlp().GetGain()[i], 1.0f) << i;
}

TEST(CPostFilterTest, NlpLeavesTheBinsAboveItsRangeAtOne) {
  struct Case {
    int fs, N, K;
  };
  for (const Case& c : {Case{16000, 256, 116}, Case{48000, 768, 320}}) {
    CPostFilter pf(c.fs, c.N);
    Frame f(c.N, 2);
    for (int t = 0; t < 30; ++t) {
      f.Fill(0.1f, 0.01f, 0.05f, 0.01f);
      pf.Process(&f.d);
    }
    EXPECT_EQ(pf.Nlp().GetBinCount(), c.K);
    for (int i = c.K; i < c.N / 2; ++i) ASSERT_EQ(pf.Nlp().GetGain()[i], 1.0f) << c.fs << " bin " << i;
    // Without this check a suppressor that never acted would also pass the loop above.
    bool belowOne = false;
    for (int i = 0; i < c.K; ++i) belowOne = belowOne || pf.Nlp().GetGain()[i] < 1.0f;
    EXPECT_TRUE(belowOne) << c.fs;
  }
}

TEST(CPostFilterTest, LimiterReleasesByHalvesWithoutFarEndActivity) {
  CPostFilter pf(16000, 256);
  Frame f(256, 3);
  f.d.farVad = 0;
  f.d.dtdWeight = 0.95f;  // whatever the coherence
  float want = 0.0f;
  for (int t = 0; t < 6; ++t) {
    f.Fill(0.1f, 0.02f, 0.05f, 0.5f);
    pf.Process(&f.d);
    // Starting from 0 the gain runs 0.5, 0.75, 0.875 and so on towards 1. The far spectrum is loud
    // here, so the release hangs on farVad being 0 and not on the far level.
    want = 0.5f * want + 0.5f;
    for (int i = 0; i < 128; ++i) ASSERT_FLOAT_EQ(pf.GetLimiterGain()[i], want) << t;
  }
}

TEST(CPostFilterTest, LoudCoherentFarEndPullsTheLimiterDown) {
  struct Case {
    float mic;  // a loud microphone makes r small, so the shape applies
    bool shaped;
  };
  for (const Case& c : {Case{0.001f, false}, Case{3.0f, true}}) {
    CPostFilter pf(16000, 256);
    Frame f(256, 4);
    f.d.farVad = 1;
    f.d.dtdWeight = 0.95f;
    for (int t = 0; t < 60; ++t) {
      f.Fill(c.mic, 0.0001f, 0.05f, 1.0f);
      pf.Process(&f.d);
    }
    // Process writes this field into the caller's record; the check confirms that the far end
    // counted as loud before the gains are judged.
    EXPECT_GT(f.d.farPowWeighted, 0.03f);
    for (int i = 0; i < 128; ++i) {
      // Both cases settle at 0.0015 in the low bins. With the shape applied, bin 127 goes down to
      // a tenth of that, 0.00015.
      const float want = 0.0015f * (c.shaped ? pf.GetShape()[i] : 1.0f);
      ASSERT_NEAR(pf.GetLimiterGain()[i], want, 1e-6f) << c.mic << " bin " << i;
    }
  }
}

TEST(CPostFilterTest, EdgeBinsCarryTheFloorGain) {
  CPostFilter pf(16000, 256);
  Frame f(256, 5);
  for (int t = 0; t < 20; ++t) {
    f.Fill(0.1f, 0.05f, 0.01f, 0.01f);
    // These values are read before Process because the edge gains are built from the state the
    // frame starts with, which Process then updates. On the first frame the limiter gain is still
    // 0, so the expected edge gain is 0 as well.
    const float gMin = pf.GetGainMin();
    const float phi = pf.GetNoiseOnlyFactor();
    const float l0 = pf.GetLimiterGain()[0], lLast = pf.GetLimiterGain()[127];
    pf.Process(&f.d);
    ASSERT_FLOAT_EQ(pf.GetGain()[0], gMin * phi * l0) << t;
    ASSERT_FLOAT_EQ(pf.GetGain()[127], gMin * phi * lLast) << t;
  }
  float snr, noise, speech, floorDb;
  pf.UpdateAECinfo(&snr, &noise, &speech, &floorDb);
  EXPECT_EQ(speech, 0.0f);
  EXPECT_GT(floorDb, -260.0f);
}

TEST(CPostFilterTest, At48kHzTheBinsAbove8kHzTakeTheStructureControlsGain) {
  CPostFilter pf(48000, 768);
  Frame f(768, 6);
  for (int t = 0; t < 40; ++t) {
    f.Fill(0.1f, 0.05f, 0.01f, 0.01f);
    pf.Process(&f.d);
    // Bins are 48000 / 768 = 62.5 Hz wide, so bin 128 sits at 8 kHz.
    for (int i = 128; i < 384; ++i) ASSERT_EQ(pf.GetSelectedGain()[i], 0.05f) << t << " bin " << i;
  }
  const float phi = pf.GetNoiseOnlyFactor();
  // The loop stays clear of both ends of the range; bin 383 is the last one and an edge bin.
  for (int i = 129; i < 383; ++i) EXPECT_NEAR(pf.GetGain()[i], 0.05f * phi, 0.05f * phi * 0.02f) << i;
}

TEST(CPostFilterTest, GainFloorFollowsTheNoise) {
  struct Case {
    float noise;
    float floor;
  };
  // The floor does not move one way with the noise. It is held at 0.8 for quiet input, falls by
  // the square root of ten from 1e-6 to 1e-5, and comes back to 0.3 for louder noise.
  const Case cases[] = {{1e-9f, 0.8f}, {1e-7f, 0.8f}, {1e-6f, 0.316228f}, {1e-5f, 0.1f}, {9e-5f, 0.3f}, {1e-3f, 0.3f}};
  for (const Case& c : cases) {
    CPostFilter pf(16000, 256);
    for (int i = 0; i < 200; ++i) pf.SetGainMin(c.noise);
    EXPECT_NEAR(pf.GetGainMin(), c.floor, 1e-4f) << c.noise;
  }
  // A noise power of n or more leaves the state as it was.
  CPostFilter pf(16000, 256);
  for (int i = 0; i < 200; ++i) pf.SetGainMin(1e6f);
  EXPECT_NEAR(pf.GetGainMin(), 0.8f, 1e-4f);
}

TEST(CPostFilterTest, WeightedPower) {
  CPostFilter pf(16000, 256);
  std::vector<float> spec(256, 0.0f);
  spec[2 * 64] = 1.0f;
  spec[0] = 100.0f;  // bin 0 is not counted
  EXPECT_FLOAT_EQ(pf.AllbandPwr(spec.data(), nullptr), 0.125f / 1.66015625f);
  std::vector<float> g(128, 0.5f);
  // Halving the gain halves the result. A squared gain would have given 0.03125 in place of
  // 0.0625.
  EXPECT_FLOAT_EQ(pf.AllbandPwr(spec.data(), g.data()), 0.0625f / 1.66015625f);  // unsquared gain
  EXPECT_FLOAT_EQ(CPostFilter::Window_Depreenhance(64, 1.0f / 128.0f), 1.0f / 1.66015625f);
}

TEST(CSpecCtrlTest, BandEdges) {
  CSpecCtrl at16(256, 16000, 0.05f);
  CSpecCtrl at48(768, 48000, 0.05f);
  // Seven edges bound six bands. Both set-ups have bins of 62.5 Hz, so the edges are the same, and
  // the bands end at 8 kHz even at 48 kHz.
  const int want[7] = {2, 8, 16, 32, 64, 96, 128};
  ASSERT_EQ(at16.GetBandCount(), 6);
  for (int k = 0; k <= 6; ++k) {
    EXPECT_EQ(at16.GetEdge(k), want[k]) << k;
    EXPECT_EQ(at48.GetEdge(k), want[k]) << k;
  }
  // The bins are again 62.5 Hz wide, but only 64 of them exist, so the bands stop at the edge 64.
  CSpecCtrl at8(128, 8000, 0.05f);
  EXPECT_EQ(at8.GetBandCount(), 4);
}

TEST(CSpecCtrlTest, PeaksAreFlattenedInQuietBands) {
  CSpecCtrl ctrl(256, 16000, 0.05f);
  std::vector<float> pow(128, 1.0f);
  pow[40] = 100.0f;                 // a peak in band 3 (bins 32..63)
  std::vector<float> g(128, 0.1f);  // a low gain: every band quiet
  ctrl.Process(pow.data(), g.data(), 0.0f);
  // Band 3: mean of O is (31 + 100) / 32 x 0.01; sigma at the peak well below 0.6.
  const float mean = (31.0f + 100.0f) / 32.0f * 0.01f;
  // O is the power times the squared gain: 0.01 in ordinary bins and 1.0 at the peak. The mean is
  // about 0.0409, so the peak's gain drops from 0.1 to about 0.0041, while its neighbour, below
  // the mean, keeps 0.1.
  EXPECT_NEAR(g[40], 0.1f * mean / 1.0f, 1e-6f);
  EXPECT_EQ(g[41], 0.1f);
  EXPECT_EQ(g[0], 0.1f);  // below the first edge
}

}  // namespace

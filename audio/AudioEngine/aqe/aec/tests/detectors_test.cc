/*
 * Checks the far-end speech detector and the echo coherence detector on synthetic spectra. Each
 * test builds its own detector and feeds it seeded Gaussian frames of 256 values, so what a
 * detector reports depends on the sequence of calls made within that test. The coherence tests
 * keep past far-end frames in a deque with the newest in front and take the microphone from an
 * older entry, which imitates an echo delayed by whole frames.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tnd_aec_dtd.h"
#include "audio/AudioEngine/aqe/aec/tnd_aec_vad.h"

namespace {

constexpr int kN = 256;

std::vector<float> NoiseSpectrum(std::mt19937& rng, float sigma) {
  std::normal_distribution<float> d(0.0f, sigma);
  std::vector<float> s(kN);
  for (float& x : s) x = d(rng);
  return s;
}

TEST(CAecVadTest, SilentFarEndIsNoSpeechAndKeepsTheSpeechLevel) {
  CAecVad vad(kN);
  const std::vector<float> silence(kN, 0.0f);
  const float frame[1] = {0.0f};
  for (int t = 0; t < 300; ++t) ASSERT_EQ(vad.Aec_vad(frame, silence.data()), 0) << t;
  // Silence must not feed the speech level: after 300 frames it still reads 2050, and the decision
  // register has no bit set.
  EXPECT_EQ(vad.GetSpeechLevel(), 2050.0f);
  EXPECT_EQ(vad.GetDecisionRegister(), 0);
  // The noise estimate falls to its floor of 40 in every band.
  for (int b = 0; b < CAecVad::kBands; ++b) EXPECT_EQ(vad.GetNoise(b), 40.0f) << b;
}

TEST(CAecVadTest, LoudFarEndIsSpeechAndTheRegisterHoldsItThroughTenQuietFrames) {
  CAecVad vad(kN);
  std::mt19937 rng(5);
  const float frame[1] = {0.0f};
  for (int t = 0; t < 20; ++t) {
    const std::vector<float> s = NoiseSpectrum(rng, 0.02f);
    ASSERT_EQ(vad.Aec_vad(frame, s.data()), 1) << t;
  }
  EXPECT_GT(vad.GetHangoverCount(), 0);
  // Low power: the decision is whether the register still holds a speech
  // bit above 15, which it does for ten shifts.
  const std::vector<float> quiet = NoiseSpectrum(rng, 0.00002f);
  std::vector<int> decisions;
  for (int t = 0; t < 14; ++t) decisions.push_back(vad.Aec_vad(frame, quiet.data()));
  // The twenty loud frames carry exactly ten quiet calls; the eleventh drops to 0 and stays there.
  EXPECT_EQ(decisions, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(vad.GetHangoverCount(), 0);
}

TEST(CAecVadTest, Refusals) {
  const std::vector<float> s(kN, 0.0f);
  const float frame[1] = {0.0f};
  // A size of zero or below gives -1 from the call even though both pointers are valid. A null
  // first argument with a valid size gives -2, so a caller can tell the two apart.
  EXPECT_EQ(CAecVad(0).Aec_vad(frame, s.data()), -1);
  EXPECT_EQ(CAecVad(-5).Aec_vad(frame, s.data()), -1);
  EXPECT_EQ(CAecVad(kN).Aec_vad(nullptr, s.data()), -2);
}

// The two detectors of the engine: bins 4..32 and 33..60.
TEST(CDTDetectorTest, EngineSizes) {
  CDTDetector low(16000, 15, 4, 32, 10, 10.0f);
  CDTDetector high(16000, 15, 33, 60, 10, 10.0f);
  // The bin range includes both ends: 32 - 4 + 1 = 29 and 60 - 33 + 1 = 28.
  EXPECT_EQ(low.GetBinCount(), 29);
  EXPECT_EQ(high.GetBinCount(), 28);
  EXPECT_EQ(low.GetWindow(), 500);
}

TEST(CDTDetectorTest, PureEchoDrivesTheCoherenceTowardsOne) {
  for (int delay = 1; delay <= 9; ++delay) {
    CDTDetector dtd(16000, 15, 4, 32, 10, 10.0f);
    std::mt19937 rng(static_cast<unsigned>(delay));
    std::deque<std::vector<float>> past;
    float result = 0.0f;
    for (int t = 0; t < 60; ++t) {
      past.push_front(NoiseSpectrum(rng, 0.05f));
      std::vector<float> mic(kN, 0.0f);
      // The microphone stays silent until the deque reaches back far enough. With a delay of 9
      // that is the first nine frames, which leaves 51 of the 60 with echo. The echo gain of 0.3
      // must not lower the result.
      if (past.size() > static_cast<size_t>(delay))
        for (int k = 0; k < kN; ++k) mic[k] = 0.3f * past[static_cast<size_t>(delay)][k];
      result = dtd.process(past.front().data(), mic.data(), 1);
    }
    EXPECT_GT(result, 0.99f) << delay;
    // The small excess over 1 leaves room for float rounding.
    EXPECT_LE(result, 1.0001f) << delay;
  }
}

TEST(CDTDetectorTest, KeptValuesAgeOutAfterTheWindow) {
  CDTDetector dtd(16000, 15, 4, 32, 10, 10.0f);
  std::mt19937 rng(9);
  std::deque<std::vector<float>> past;
  // Runs one frame: the echo is the far end three frames back, otherwise fresh noise. The first
  // three frames get noise even when echo is asked for, because entry 3 does not exist yet.
  auto frame = [&](bool echo, int vad) {
    past.push_front(NoiseSpectrum(rng, 0.05f));
    if (past.size() > 20) past.pop_back();
    std::vector<float> mic = echo && past.size() > 3 ? past[3] : NoiseSpectrum(rng, 0.05f);
    return dtd.process(past.front().data(), mic.data(), vad);
  };
  for (int t = 0; t < 40; ++t) frame(true, 1);
  EXPECT_GT(dtd.GetTop()[2], 0.99f);
  // Unrelated microphone audio: small values, not above the kept ones,
  // leave the result until the kept ones are 500 active frames old.
  for (int t = 0; t < 400; ++t) ASSERT_GT(frame(false, 1), 0.99f) << t;
  // The result is still above 0.99 while the newest value is below 0.5, so the result comes from
  // kept values and not from the current frame.
  EXPECT_LT(dtd.GetLastCoherence(), 0.5f);
  float result = 1.0f;
  // 400 + 150 = 550 unrelated frames exceed the window of 500, so the last echo value has expired
  // by the end.
  for (int t = 0; t < 150; ++t) result = frame(false, 1);
  EXPECT_LT(result, 0.5f);

  // A pause of the far end: no value is computed, the result stays.
  const float before = result;
  // True echo is offered here for more frames than the window holds, so this would show both a
  // newly computed value and an ageing that counts paused frames.
  for (int t = 0; t < 600; ++t) ASSERT_EQ(frame(true, 0), before);
  // The counter stops at -5 however long the pause lasts.
  EXPECT_EQ(dtd.GetActivity(), -5);
}

TEST(CDTDetectorTest, FirstInactiveFrameClearsTheHistory) {
  CDTDetector dtd(16000, 15, 4, 32, 10, 10.0f);
  std::mt19937 rng(4);
  std::deque<std::vector<float>> past;
  for (int t = 0; t < 30; ++t) {
    past.push_front(NoiseSpectrum(rng, 0.05f));
    dtd.process(past.front().data(), past.size() > 2 ? past[2].data() : past.front().data(), 1);
  }
  ASSERT_GT(dtd.GetLastCoherence(), 0.99f);
  const std::vector<float> s = NoiseSpectrum(rng, 0.05f);
  dtd.process(s.data(), s.data(), 0);  // counter 0: kept
  // Thirty active frames do not build up credit: a single inactive one already brings the counter
  // to 0.
  EXPECT_EQ(dtd.GetActivity(), 0);
  dtd.process(s.data(), s.data(), 0);  // -1: cleared
  EXPECT_EQ(dtd.GetActivity(), -1);
  // Active again with an unrelated microphone: the old echo is gone.
  const std::vector<float> far = NoiseSpectrum(rng, 0.05f);
  const std::vector<float> mic = NoiseSpectrum(rng, 0.05f);
  dtd.process(far.data(), mic.data(), 1);
  // One active frame takes the counter from -1 straight to 1.
  EXPECT_EQ(dtd.GetActivity(), 1);
  EXPECT_LT(dtd.GetLastCoherence(), 0.5f);
}

}  // namespace

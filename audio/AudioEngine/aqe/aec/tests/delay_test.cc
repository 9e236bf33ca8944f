#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tnd_aec_delay.h"

namespace {

constexpr int kN = 256;  // 16 ms at 16 kHz

// A far end of random spectra and a microphone that hears it `delay`
// frames later (a second, weaker path optional).
class EchoPath {
 public:
  explicit EchoPath(unsigned seed) : m_rng(seed) {}
  std::vector<float> NextFar() {
    std::vector<float> f(kN);
    for (float& x : f) x = m_d(m_rng);
    m_past.push_front(f);
    if (m_past.size() > 60) m_past.pop_back();
    return f;
  }
  std::vector<float> Mic(int delay, int delay2 = -1, float gain2 = 0.0f) const {
    std::vector<float> m(kN, 0.0f);
    if (static_cast<size_t>(delay) < m_past.size()) m = m_past[static_cast<size_t>(delay)];
    if (delay2 >= 0 && static_cast<size_t>(delay2) < m_past.size())
      for (int k = 0; k < kN; ++k)
        m[static_cast<size_t>(k)] += gain2 * m_past[static_cast<size_t>(delay2)][static_cast<size_t>(k)];
    return m;
  }

 private:
  std::mt19937 m_rng;
  std::normal_distribution<float> m_d{0.0f, 0.05f};
  std::deque<std::vector<float>> m_past;
};

CDelay MakeDelay() { return CDelay(16000, 16.0f, 50, 20, 0.0f, 0.0f); }

// Runs frames until a change is reported (or the limit); returns the
// frame index and the change, with the peak lag of the frame before.
struct DelayRun {
  int frame = -1;
  int change = 0;
  int peakBefore = -1;
  int otherChanges = 0;
};

DelayRun RunUntilChange(CDelay& d, EchoPath& path, int delay, int limit, int delay2 = -1, float gain2 = 0.0f) {
  DelayRun r;
  int lastPeak = -1;
  for (int t = 0; t < limit; ++t) {
    std::vector<float> far = path.NextFar();
    std::vector<float> mic = path.Mic(delay, delay2, gain2);
    const int change = d.DelayEstimation(mic.data(), far.data());
    if (change != 0) {
      r.frame = t;
      r.change = change;
      r.peakBefore = lastPeak;
      return r;
    }
    lastPeak = d.GetPeakLag();
  }
  return r;
}

TEST(CDelayTest, SizesOfTheEnginesDelay) {
  CDelay d = MakeDelay();
  EXPECT_EQ(d.GetSpectrumLength(), 256);
  EXPECT_EQ(d.GetLagCount(), 35);
  EXPECT_EQ(CDelay(48000, 16.0f, 50, 20, 0.0f, 0.0f).GetSpectrumLength(), 768);
}

TEST(CDelayTest, EchoTwelveFramesBehindIsAcceptedAfterTwoConfirmingFrames) {
  CDelay d = MakeDelay();
  EchoPath path(1);
  const DelayRun r = RunUntilChange(d, path, 12, 400);
  ASSERT_GE(r.frame, 0);
  EXPECT_EQ(r.change, -4);
  EXPECT_EQ(r.peakBefore, 12);  // the confirming frame before
  EXPECT_EQ(d.GetAcceptedLag(), 12);
  EXPECT_EQ(d.GetAppliedDelay(), 7);
  // Reported once: the same lag again changes nothing.
  EXPECT_EQ(RunUntilChange(d, path, 12, 200).frame, -1);
  EXPECT_EQ(d.GetAppliedDelay(), 7);

  // 14 (applied 9) is within the window and ignored; 16 (11) is taken.
  EXPECT_EQ(RunUntilChange(d, path, 14, 3000).frame, -1);
  EXPECT_EQ(d.GetAcceptedLag(), 14);
  EXPECT_EQ(d.GetAppliedDelay(), 7);
  const DelayRun r16 = RunUntilChange(d, path, 16, 3000);
  EXPECT_EQ(r16.change, -4);
  EXPECT_EQ(d.GetAcceptedLag(), 16);
  EXPECT_EQ(d.GetAppliedDelay(), 11);
}

TEST(CDelayTest, FarEndIsHandedBackDelayedByTheAppliedDelay) {
  CDelay d = MakeDelay();
  std::vector<std::vector<float>> sent;
  for (int t = 0; t < 10; ++t) {
    std::vector<float> far(kN, static_cast<float>(t + 1));
    sent.push_back(far);
    std::vector<float> mic(kN, 0.0f);
    EXPECT_EQ(d.DelayEstimation(mic.data(), far.data()), 0);
    EXPECT_EQ(d.GetAppliedDelay(), 3);
    const float want = t >= 3 ? static_cast<float>(t - 2) : 0.0f;  // three frames back
    EXPECT_EQ(far[0], want) << t;
    EXPECT_EQ(far[kN - 1], want) << t;
  }
  // Stored frames for the filters: each spectrum holds its frame number.
  std::vector<float> out(kN);
  d.ReturnIntermediaLsBuf(out.data(), 0, 0);
  EXPECT_EQ(out[0], 7.0f);  // current (10) - applied (3)
  d.ReturnIntermediaLsBuf(out.data(), -2, 1);
  EXPECT_EQ(out[0], 10.0f);  // 10 - 3 + 2 + 1
  std::vector<float> taps(3);
  const int delays[3] = {0, 1, 2};
  d.ReturnHisLsBufFiltBank(taps.data(), delays, 0, 0, 1, 4);
  EXPECT_EQ(taps[0], 6.0f);  // 10 - 3 - 0 - 1
  std::vector<float> bins(6, -1.0f);
  d.ReturnHisLsBufFiltBank(bins.data(), delays, 1, 1, 3, 4);
  EXPECT_EQ(bins, (std::vector<float>{4.0f, 4.0f, 3.0f, 3.0f, 2.0f, 2.0f}));  // 10-3-1-1-k-1
  // An extra frame is stored and delayed without correlating.
  std::vector<float> extra(kN, 11.0f);
  d.Process4SpeExtra(extra.data());
  EXPECT_EQ(extra[0], 8.0f);
}

TEST(CDelayTest, SilentFarEndNeverChangesTheDelay) {
  CDelay d = MakeDelay();
  EchoPath path(2);
  for (int t = 0; t < 600; ++t) {
    path.NextFar();
    std::vector<float> far(kN, 0.0f);
    std::vector<float> mic = path.Mic(0);  // the microphone hears something else
    ASSERT_EQ(d.DelayEstimation(mic.data(), far.data()), 0) << t;
  }
  EXPECT_EQ(d.GetFarPower(), 0.0f);
  EXPECT_EQ(d.GetAcceptedLag(), 0);
  EXPECT_EQ(d.GetAppliedDelay(), 3);
}

TEST(CDelayTest, SecondHumpKeepsTheDelay) {
  CDelay d = MakeDelay();
  EchoPath path(3);
  // Two echo paths, 8 and 12 frames: whichever peaks, the other stays
  // above half of it across a gap, so no peak is clean enough.
  const DelayRun r = RunUntilChange(d, path, 12, 800, 8, 0.9f);
  EXPECT_EQ(r.frame, -1);
  EXPECT_EQ(d.GetAcceptedLag(), 0);
  EXPECT_EQ(d.GetAppliedDelay(), 3);
}

TEST(CDelayTest, PeakShapeRules) {
  struct Case {
    const char* name;
    std::vector<float> scores;
    int peak;
    bool ok;
  };
  const Case cases[] = {
      {"single hump", {0.1f, 0.6f, 1.0f, 0.7f, 0.2f}, 2, true},
      {"plateau on the right", {0.1f, 0.2f, 1.0f, 1.0f, 0.2f}, 2, true},
      {"second hump on the right", {0.1f, 0.2f, 1.0f, 0.3f, 0.6f}, 2, false},
      {"second hump on the left", {0.6f, 0.3f, 1.0f, 0.3f, 0.1f}, 2, false},
      {"left neighbour above three quarters", {0.1f, 0.8f, 1.0f, 0.3f, 0.1f}, 2, false},
      {"left side rising away from the peak", {0.1f, 0.7f, 0.6f, 1.0f, 0.1f}, 3, false},
      {"right side rising away from the peak", {0.1f, 1.0f, 0.6f, 0.7f, 0.1f}, 1, false},
      {"nothing above half", {0.5f, 0.5f, 1.0f, 0.5f, 0.5f}, 2, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDelay::PeakShapeOk(c.scores.data(), static_cast<int>(c.scores.size()), c.peak), c.ok) << c.name;
}

}  // namespace

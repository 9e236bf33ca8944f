/*
 * Tests the subband echo canceller at two levels: CAdapFilterGroup alone, for update counts and
 * tap moves, and the whole CSubbandAdap bank, for learning, reset and step-size estimation. The
 * input is random far-end noise, and the microphone is usually the previous far frame scaled by a
 * constant, so the right filter is a single known tap. Each loop must therefore save the far frame
 * as the previous one before drawing the next. The filters keep their far-end history themselves,
 * so frames have to be passed in order.
 */
#include "audio/AudioEngine/aqe/aec/tnd_aec_subband_adap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using tndaec::cfloat;

TEST(SubbandTables, TapsAndDecaysFollowTheirRuns) {
  // The sums guard the table as a whole: a wrong entry between the probed positions below would
  // change them. They cover the 120 subbands used at 16 kHz and the full 320 used at 48 kHz.
  int sum120 = 0, sum320 = 0;
  for (int i = 0; i < 320; ++i) {
    if (i < 120) sum120 += tndaec::FILTLEN_TAPS48[i];
    sum320 += tndaec::FILTLEN_TAPS48[i];
  }
  EXPECT_EQ(sum120, 3520);
  EXPECT_EQ(sum320, 6784);
  // The probes sit on both sides of a change, such as 7 and 8 or 271 and 272, so a run that is one
  // subband too long or too short is caught.
  struct Tap {
    int subband, taps;
  } taps[] = {{0, 34}, {7, 34}, {8, 33}, {23, 33}, {24, 32}, {31, 32}, {32, 31}, {48, 30}, {264, 12}, {271, 12},
              {272, 11}, {319, 11}};
  for (const Tap& t : taps) EXPECT_EQ(tndaec::FILTLEN_TAPS48[t.subband], t.taps) << t.subband;
  struct Decay {
    int subband;
    float decay;
  } decays[] = {{0, 0.95f}, {15, 0.95f}, {16, 0.94f}, {23, 0.94f}, {24, 0.93f}, {39, 0.93f}, {40, 0.92f},
                {47, 0.92f}, {312, 0.69f}, {319, 0.69f}};
  for (const Decay& d : decays) EXPECT_FLOAT_EQ(tndaec::DECAY_DEFAULT[d.subband], d.decay) << d.subband;
}

// Packed spectra of 256 floats (16 kHz, 16 ms window): bins 0..127.
struct Frames {
  explicit Frames(unsigned seed) : rng(seed) {}
  std::vector<float> Noise() {
    std::vector<float> s(256, 0);
    std::normal_distribution<float> n(0, 1);
    // The real part of bin b is at 2b and the imaginary part at 2b + 1. Bin 0 stays zero.
    for (int b = 1; b < 128; ++b) s[size_t(2 * b)] = n(rng), s[size_t(2 * b + 1)] = n(rng);
    return s;
  }
  std::mt19937 rng;
};

// mic = h x far one frame earlier, bin by bin.
std::vector<float> Echo(const std::vector<float>& previousFar, float h) {
  std::vector<float> mic(previousFar.size());
  for (size_t k = 0; k < mic.size(); ++k) mic[k] = h * previousFar[k];
  return mic;
}

TEST(SubbandAdap, ASilentFarEndNeverAdapts) {
  CSubbandAdap bank(16000);
  Frames f(1);
  aecdata data;
  const std::vector<float> far(256, 0);
  std::vector<float> err(256), echo(256);
  for (int t = 0; t < 150; ++t) {
    const std::vector<float> mic = f.Noise();
    // The outputs are cleared on each frame so that the check above bin 120 can tell untouched
    // values from written ones.
    std::fill(err.begin(), err.end(), 0.0f);
    std::fill(echo.begin(), echo.end(), 0.0f);
    data.farVad = 0;
    // The offset 2 is counted in floats and skips bin 0, so subband k works on bin k + 1 and the
    // 120 subbands cover bins 1 to 120.
    bank.process(far.data(), mic.data(), err.data(), echo.data(), 2, data);
    if (t < 149) continue;
    for (int b = 1; b <= 120; ++b) {
      EXPECT_NEAR(err[size_t(2 * b)], mic[size_t(2 * b)], 1e-5f) << b;
      EXPECT_NEAR(echo[size_t(2 * b)], 0.0f, 1e-5f) << b;
    }
    // Above the adapted range nothing is written.
    for (int b = 121; b < 128; ++b) {
      EXPECT_EQ(err[size_t(2 * b)], 0.0f);
      EXPECT_EQ(echo[size_t(2 * b + 1)], 0.0f);
    }
  }
  EXPECT_EQ(bank.filters().updates(), 0);
}

TEST(SubbandAdap, NineteenFramesAdaptAfterTheFarEndStops) {
  CAdapFilterGroup g(tndaec::FILTLEN_TAPS48, 120);
  Frames f(2);
  std::vector<cfloat> ea(120), ef(120);
  std::vector<float> far = f.Noise(), previous(256, 0);
  for (int t = 0; t < 10; ++t) {
    const std::vector<float> mic = Echo(previous, 0.5f);
    // The fifth argument is the far-end activity. While it is 1, each frame counts as one update.
    g.process(far.data(), mic.data(), ea.data(), ef.data(), 1, 2);
    previous = far;
    far = f.Noise();
  }
  EXPECT_EQ(g.updates(), 10);
  for (int t = 0; t < 40; ++t) {
    const std::vector<float> mic = Echo(previous, 0.5f);
    g.process(far.data(), mic.data(), ea.data(), ef.data(), 0, 2);
  }
  // The silent stretch of 40 frames is longer than the tail, so the count shows that adaptation
  // really stops after 19 more updates.
  EXPECT_EQ(g.updates(), 10 + 19);
}

TEST(SubbandAdap, AnEchoPathIsLearnedAndADivergedGroupIsReset) {
  CSubbandAdap bank(16000);
  Frames f(3);
  aecdata data;
  data.farVad = 1;
  std::vector<float> far = f.Noise(), previous(256, 0), err(256), echo(256);
  double micPow = 0, errPow = 0;
  for (int t = 0; t < 300; ++t) {
    const std::vector<float> mic = Echo(previous, 0.5f);
    std::fill(err.begin(), err.end(), 0.0f);
    bank.process(far.data(), mic.data(), err.data(), echo.data(), 2, data);
    if (t >= 250) {
      // Floats 4 to 241 are bins 2 to 120, which keeps the sums inside the adapted range.
      for (int k = 4; k < 242; ++k) micPow += double(mic[size_t(k)]) * mic[size_t(k)], errPow += double(err[size_t(k)]) * err[size_t(k)];
    }
    previous = far;
    far = f.Noise();
  }
  // At least 20 dB of the echo taken out once learned.
  EXPECT_GT(10 * std::log10(micPow / errPow), 20.0);
  EXPECT_GT(bank.maxTap(), 0.0f);
  // The echo path turns over: the adaptive filters are suddenly far worse than the microphone.
  const float mixBefore = bank.mixWeight(0);
  bool reset = false;
  for (int t = 0; t < 40 && !reset; ++t) {
    // The filter still predicts +0.5 of the far end while the echo is now -0.5 of it. The error
    // becomes about -1.0 times the far end, twice the microphone's amplitude or 6 dB above it, and
    // this is what marks a group as diverged.
    const std::vector<float> mic = Echo(previous, -0.5f);
    bank.process(far.data(), mic.data(), err.data(), echo.data(), 2, data);
    // The loop ends at the first group that reports -3, because later frames would overwrite the
    // code.
    for (int j = 0; j < 4; ++j) reset = reset || bank.lastCode(j) == -3;
    previous = far;
    far = f.Noise();
  }
  EXPECT_TRUE(reset);
  EXPECT_GE(bank.mixWeight(0), mixBefore);
}

TEST(SubbandAdap, DelayMovesShiftOrClearTheTaps) {
  CAdapFilterGroup g(tndaec::FILTLEN_TAPS48, 120);
  Frames f(4);
  std::vector<cfloat> ea(120), ef(120);
  std::vector<float> far = f.Noise(), previous(256, 0);
  for (int t = 0; t < 50; ++t) {
    const std::vector<float> mic = Echo(previous, 0.5f);
    g.process(far.data(), mic.data(), ea.data(), ef.data(), 1, 2);
    previous = far;
    far = f.Noise();
  }
  const int L = g.taps(3);
  // A filter stores L + 1 taps, from 0 to L inclusive, so the copy and the loops below have to
  // include index L.
  const std::vector<cfloat> before(g.adaptive(3), g.adaptive(3) + L + 1);
  g.MoveTapsForward(5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(g.adaptive(3)[k], cfloat(0, 0));
  for (int k = 5; k <= L; ++k) EXPECT_EQ(g.adaptive(3)[k], before[size_t(k - 5)]);
  // A move as long as the filters of the lowest subbands leaves nothing worth keeping. The
  // adaptive taps, the fixed taps and the stored far-end line are all expected to be zero, not
  // just the adaptive ones.
  g.MoveTapsForward(34);
  for (int i = 0; i < 120; ++i) {
    for (int k = 0; k <= g.taps(i); ++k) {
      ASSERT_EQ(g.adaptive(i)[k], cfloat(0, 0));
      ASSERT_EQ(g.fixed(i)[k], cfloat(0, 0));
      ASSERT_EQ(g.line(i)[k], cfloat(0, 0));
    }
  }
}

// One estimation step per frame: 8 power steps and one decay step per block
// of 8 subbands up to 112, then the upper band; decays stay in the clamp.
TEST(SubbandAdap, TheStepProfileIsEstimatedBlockByBlock) {
  CSubbandAdap bank(16000);
  Frames f(5);
  aecdata data;
  data.farVad = 1;
  std::vector<float> far = f.Noise(), previous(256, 0), err(256), echo(256);
  std::vector<int> cursors;
  for (int t = 0; t < 130; ++t) {
    const std::vector<float> mic = Echo(previous, 0.5f);
    bank.process(far.data(), mic.data(), err.data(), echo.data(), 2, data);
    // The cursor is read after the frame, so entry t is the position that frame t + 1 starts from.
    cursors.push_back(bank.cursor());
    previous = far;
    far = f.Noise();
  }
  // Cursor 0..7 (8 frames with power steps), then the block's decay step
  // keeps it at 7 for one more frame, then 8.
  EXPECT_EQ(cursors[0], 1);
  EXPECT_EQ(cursors[6], 7);
  EXPECT_EQ(cursors[7], 7);
  EXPECT_EQ(cursors[8], 8);
  // 14 blocks of 9 frames reach the boundary: the cursor is -1 once, then 0.
  EXPECT_EQ(cursors[125], -1);
  EXPECT_EQ(cursors[126], 0);
  for (int i = 0; i < 112; ++i) {
    EXPECT_GE(bank.decay(i), 0.749f) << i;
    EXPECT_LE(bank.decay(i), 0.985f) << i;
  }
  EXPECT_FLOAT_EQ(bank.decay(115), bank.decay(111));  // the upper band follows subband 111
  EXPECT_GE(bank.attackLength(), 5);
  EXPECT_LE(bank.attackLength(), 10);
}

TEST(SubbandAdap, StepWeightsSumToTheTapCount) {
  CSubbandAdap bank(48000);
  EXPECT_EQ(bank.subbands(), 320);
  for (int i : {0, 100, 319}) {
    const int L = bank.filters().taps(i);
    // The sum equals L, so the weights average 1 over the first L taps: the profile shifts step
    // size between early and late taps without changing the total. The extra tap at index L gets
    // none.
    double sum = 0;
    for (int t = 0; t <= L; ++t) sum += bank.filters().weights(i)[t];
    EXPECT_NEAR(sum, L, 1e-3 * L) << i;
    EXPECT_EQ(bank.filters().weights(i)[L], 0.0f);
  }
}

}  // namespace

/*
 * Checks the signal analysis and its fixed-point helpers against values worked out by hand or by a
 * second calculation in double precision. The first group drives CTNDSignalAnalysis: static
 * helpers are called directly, while SignalAnalysis runs on an instance that
 * InitializeSignalAnalysis has first given a record and a sample rate. The second group feeds
 * bqInit, iircas5, bqProcess and log10_32 with small integers. Smoothing and filter state live on
 * between calls, so the order of calls inside a test matters, and cases that need a clean start
 * build a fresh instance.
 */
#include "audio/AudioEngine/aqe/tnd_signal_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AudioEngine/aqe/pre_pos_ana.h"

namespace {

// Power of a full-scale 16-bit sample. ComputePowerEnergy is relative to it, so a constant 3276.7,
// a tenth of full scale, comes out as 0.01.
constexpr double kFull = 32767.0 * 32767.0;

TEST(SignalAnalysisTest, PowerEnergySumsWholeQuadsOverAllSamples) {
  std::vector<float> six = {100, 200, 300, 400, 500, 600};
  // Only the first four samples form a whole quad: 300000 / 6 = 50000 before scaling. The fifth
  // and sixth miss the sum but still count in the divisor.
  EXPECT_FLOAT_EQ(CTNDSignalAnalysis::ComputePowerEnergy(six.data(), 6),
                  static_cast<float>((100.0 * 100 + 200.0 * 200 + 300.0 * 300 + 400.0 * 400) / 6 / kFull));
  // Three samples hold no whole quad, so the sum stays 0. Null or a length of 0 gives the marker
  // -12800, which no real power can equal because powers are not negative.
  EXPECT_EQ(CTNDSignalAnalysis::ComputePowerEnergy(six.data(), 3), 0.0f);
  EXPECT_EQ(CTNDSignalAnalysis::ComputePowerEnergy(nullptr, 6), -12800.0f);
  EXPECT_EQ(CTNDSignalAnalysis::ComputePowerEnergy(six.data(), 0), -12800.0f);
}

TEST(SignalAnalysisTest, QuickLevelIsSmoothedWithItsThreeWeights) {
  CTNDSignalAnalysis sa;
  std::vector<float> silence(160, 0.0f);
  // Levels are in hundredths of a dB. The 1e-10 added to the power keeps the logarithm finite:
  // silence reads 1000 * log10(1e-10) = -10000, which is -100 dB.
  EXPECT_FLOAT_EQ(sa.ComputePowerLevel(silence.data(), 160), -10000.0f);

  std::vector<float> loud(160, 3276.7f);  // power 0.01 (-20 dB)
  const double e = CTNDSignalAnalysis::ComputePowerEnergy(loud.data(), 160);
  // Rising: 0.9 of the new power at once.
  double P = 0.9 * e;
  // With e = 0.01 the smoothed power becomes 0.009, a level of about -2046.
  EXPECT_NEAR(sa.ComputePowerLevel(loud.data(), 160), 1000.0 * std::log10(P + 1e-10), 0.01);
  // Falling above 1e-4: 0.175 of the new power per block.
  P = 0.825 * P;
  EXPECT_NEAR(sa.ComputePowerLevel(silence.data(), 160), 1000.0 * std::log10(P + 1e-10), 0.01);
  // The model and the analysis must take the same number of steps. From 0.007425 it takes 23
  // passes to fall to about 8.9e-5, the first value under the limit.
  while (P > 0.0001) {
    P = 0.825 * P;
    sa.ComputePowerLevel(silence.data(), 160);
  }
  // Below 1e-4: halfway per block.
  P = 0.5 * P;
  EXPECT_NEAR(sa.ComputePowerLevel(silence.data(), 160), 1000.0 * std::log10(P + 1e-10), 0.01);
  EXPECT_NEAR(sa.GetSmoothedPower(), P, 1e-9);
  // A block longer than the working buffer grows it.
  std::vector<float> longer(2000, 0.0f);
  // The power halves once more to about 2.2e-5, a level near -4650, so the smoothing has gone on
  // across the change of block length.
  EXPECT_LT(sa.ComputePowerLevel(longer.data(), 2000), -4000.0f);
  EXPECT_EQ(sa.ComputePowerLevel(longer.data(), 0), -12800.0f);
}

TEST(SignalAnalysisTest, PartsOf10msAtTheCoresRate) {
  // At 16000 a part is 160 samples. 170 gives one part and leaves the last 10 outputs alone, 100
  // gives none and still returns 0, and 960 is refused.
  struct Case {
    unsigned short samples;
    int result;
    size_t written;  // samples of out the analysis wrote
  } cases[] = {{160, 0, 160}, {480, 0, 480}, {170, 0, 160}, {100, 0, 0}, {960, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    CTNDSignalAnalysis sa;
    CTNDSignalAnalysisstruct rec{};
    sa.InitializeSignalAnalysis(&rec, 16000);
    rec.audioLevel = 55.0f;
    // 12345 marks an output that was not written, so counting the other values gives the samples
    // the analysis produced.
    std::vector<float> in(c.samples, 1000.0f), out(c.samples, 12345.0f);
    EXPECT_EQ(sa.SignalAnalysis(c.samples, in.data(), out.data(), &rec, 0), c.result);
    size_t written = 0;
    for (float v : out) written += v != 12345.0f ? 1 : 0;
    EXPECT_EQ(written, c.written);
    if (c.result == -1) {
      EXPECT_EQ(rec.audioLevel, 55.0f);  // untouched
    }
  }
  CTNDSignalAnalysis sa;
  CTNDSignalAnalysisstruct rec{};
  std::vector<float> in(160), out(160);
  EXPECT_EQ(sa.SignalAnalysis(160, in.data(), out.data(), &rec, 0), -1);  // not initialised
  // At this rate 10 ms would be 0.99 of a sample, and initialising with it does not make the
  // analysis usable.
  sa.InitializeSignalAnalysis(&rec, 99);
  EXPECT_EQ(sa.SignalAnalysis(160, in.data(), out.data(), &rec, 0), -1);
  EXPECT_EQ(sa.SignalAnalysis(160, nullptr, out.data(), &rec, 0), -1);
}

TEST(SignalAnalysisTest, QuietAndSaturationFlags) {
  // The rows show how parts combine: zeroFig needs both parts quiet, one saturated part is enough
  // for saturateFig, and audioLevel is that of the last part, -90 for silence.
  struct Case {
    const char* what;
    std::vector<float> samples;  // 320 at 16 kHz: two parts
    int zero;
    int saturate;
    float level;  // of the last part
  };
  std::vector<float> silence(320, 0.0f);
  std::vector<float> sat = silence;
  std::fill(sat.begin(), sat.begin() + 160, 31000.0f);  // first part all at 31000
  std::vector<float> onePeak = silence;
  onePeak[5] = 32767.0f;  // counts 5 of 160: 3.1 %
  std::vector<float> quietThenLoud = silence;
  std::fill(quietThenLoud.begin() + 160, quietThenLoud.end(), 3276.7f);
  const Case cases[] = {
      {"silence", silence, 1, 0, -90.0f},
      {"a part of 31000s", sat, 0, 1, -90.0f},
      {"one 32767 in 160", onePeak, 0, 0, -90.0f},  // that part is at -22 dB
      {"quiet then -20 dB", quietThenLoud, 0, 0, -20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTNDSignalAnalysis sa;
    CTNDSignalAnalysisstruct rec{};
    sa.InitializeSignalAnalysis(&rec, 16000);
    std::vector<float> in = c.samples, out(320);
    ASSERT_EQ(sa.SignalAnalysis(320, in.data(), out.data(), &rec, 0), 0);
    EXPECT_EQ(rec.zeroFig, c.zero);
    EXPECT_EQ(rec.saturateFig, c.saturate);
    EXPECT_NEAR(rec.audioLevel, c.level, 0.01f);
  }
  std::vector<float> part(160, 31000.0f);
  EXPECT_EQ(CTNDSignalAnalysis::Overflow(part.data(), 160), 1);
  part.assign(160, 0.0f);
  part[0] = 32767.0f;
  EXPECT_EQ(CTNDSignalAnalysis::Overflow(part.data(), 160), 0);
  part.assign(160, 0.0f);
  // Negative peaks count like positive ones. One peak at 3.1 % is passed over and three at 9.4 %
  // raise the flag, so the limit lies between the two.
  for (int i = 0; i < 3; ++i) part[static_cast<size_t>(i)] = -32000.0f;  // 15 of 160: 9.4 %
  EXPECT_EQ(CTNDSignalAnalysis::Overflow(part.data(), 160), 1);
  EXPECT_EQ(CTNDSignalAnalysis::Overflow(part.data(), 0), 0);
  // The comparison is strict: exactly -80 is not quiet yet.
  EXPECT_EQ(CTNDSignalAnalysis::Zero_flag(-80.0f), 0);
  EXPECT_EQ(CTNDSignalAnalysis::Zero_flag(-80.01f), 1);
}

TEST(SignalAnalysisTest, AnalysisFiltersTheCopyAndRemovesDcFromTheInput) {
  CTNDSignalAnalysis sa;
  CTNDSignalAnalysisstruct rec{};
  // Both fields are set beforehand to show which of them initialising resets and which it keeps.
  rec.aecFactor = 0.5f;
  rec.echoActivity = 3;
  sa.InitializeSignalAnalysis(&rec, 16000);
  EXPECT_EQ(rec.sampRate, 16000);
  EXPECT_EQ(rec.echoActivity, 0);
  EXPECT_EQ(rec.aecFactor, 0.5f);  // not the core's
  ASSERT_NE(sa.GetPreAna(), nullptr);
  std::vector<float> in(160), out(160);
  // These are about 5.1 periods, so the mean is not zero (about 3.4) and there is some DC to
  // remove.
  for (int i = 0; i < 160; ++i) in[static_cast<size_t>(i)] = static_cast<float>(1000.0 * std::sin(0.2 * i));
  std::vector<float> original = in;
  ASSERT_EQ(sa.SignalAnalysis(160, in.data(), out.data(), &rec, 0), 0);
  // The same as a conditioner of its own with emphasis off and the high-pass.
  CPrePosAna ref(16000, 10.0f, 1);
  ref.m_preEmphasis = 0;
  std::vector<float> refOut(160);
  ref.preprocess(original.data(), refOut.data(), 1);
  EXPECT_EQ(out, refOut);
  // Both vectors are compared after their own call, so a change made to one input has to be made
  // to the other as well.
  EXPECT_EQ(in, original);
}

TEST(SignalAnalysisTest, ComputepeakLooksAt160Samples) {
  std::vector<float> x(320, 30000.0f);
  for (int i = 0; i < 40; ++i) x[static_cast<size_t>(i)] = 100.0f;  // 40 quiet, 120 loud in the first 160
  x[200] = -32000.0f;                                                 // beyond 160: not seen
  CTNDSignalAnalysisstruct rec{};
  EXPECT_EQ(CTNDSignalAnalysis::Computepeak(x.data(), 320, &rec), 30000.0f);
  // The counts come from the first 160 samples but are divided by the length passed in: 120 / 320
  // = 0.375.
  EXPECT_FLOAT_EQ(rec.clipRatio, 120.0f / 320.0f);
  EXPECT_FLOAT_EQ(rec.lowRatio, 40.0f / 320.0f);
  // Fewer than 160: only those are read.
  EXPECT_EQ(CTNDSignalAnalysis::Computepeak(x.data(), 50, &rec), 30000.0f);
  EXPECT_FLOAT_EQ(rec.lowRatio, 40.0f / 50.0f);
}

TEST(SignalAnalysisTest, HighPassBlocksCarryTheirState) {
  std::vector<float> x(64);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i % 7) * 100.0f + 50.0f;
  std::vector<float> whole(64), parts(64);
  float s1[2] = {0, 0}, s2[2] = {0, 0};
  CTNDSignalAnalysis::noiredHPfiltv(s1, x.data(), whole.data(), 64);
  CTNDSignalAnalysis::noiredHPfiltv(s2, x.data(), parts.data(), 10);
  CTNDSignalAnalysis::noiredHPfiltv(s2, x.data() + 10, parts.data() + 10, 54);
  // The two floats of state must hold all that the filter remembers, or the samples after the
  // split at 10 would differ.
  EXPECT_EQ(whole, parts);
  // The direct form from the filter's equation.
  const double b0 = 0.98463833, b1 = -1.9692767, b2 = 0.98463833, a1 = -1.9691578, a2 = 0.9693956;
  double xm1 = 0, xm2 = 0, ym1 = 0, ym2 = 0;
  for (size_t k = 0; k < 64; ++k) {
    // Feedback is subtracted, so the negative a1 adds 1.969 times the last output. For the first
    // sample, 50, only b0 counts: y = 49.23.
    const double y = b0 * x[k] + b1 * xm1 + b2 * xm2 - a1 * ym1 - a2 * ym2;
    EXPECT_NEAR(whole[k], y, 0.05) << k;
    // The older value moves before the newer one overwrites it.
    xm2 = xm1;
    xm1 = x[k];
    ym2 = ym1;
    ym1 = y;
  }
}

TEST(FixedPointTest, BiquadRecordLayout) {
  short rec[10];
  std::fill(rec, rec + 10, static_cast<short>(-1));
  // b0 is passed last but stored third. Nine words are written, the last four as zero state, and
  // the tenth keeps its -1.
  bqInit(rec, 11, 22, 44, 55, 33);  // a1, a2, b1, b2, b0
  const short expected[10] = {11, 22, 33, 44, 55, 0, 0, 0, 0, -1};
  EXPECT_EQ(std::memcmp(rec, expected, sizeof expected), 0);
}

TEST(FixedPointTest, Iircas5Sections) {
  // Coefficients are fractions of 32768, so 16384 is one half. The rows fit w = x - a1*w1 - a2*w2
  // and y = b0*w + b1*w1 + b2*w2; in the a1 row w = 0 + 0.5 * 1000 = 500.
  struct Case {
    const char* what;
    short coefs[5];  // a1, a2, b0, b1, b2
    short w1, w2;
    short x;
    short y;
    short newW1;
  } cases[] = {
      {"b0 one half", {0, 0, 16384, 0, 0}, 0, 0, 1000, 500, 1000},
      {"b2 one half of w2", {0, 0, 0, 0, 16384}, 0, 600, 0, 300, 0},
      {"a1 feedback", {-16384, 0, 0, 0, 0}, 1000, 0, 0, 0, 500},
      // 2 * (-32768) * (-32768) does not fit 32 bits: taken as 0x7ffffff.
      {"b1 term of -32768 * -32768", {0, 0, 0, -32768, 0}, -32768, 0, 0, 0x7ff, 0},
      {"a1 term of -32768 * -32768", {-32768, 0, 0, 0, 0}, -32768, 0, 0, 0, -0x7ff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    short state[2] = {c.w1, c.w2};
    short y = 0;
    EXPECT_EQ(iircas5(&c.x, c.coefs, &y, state, 1, 1), 0);
    // In the overflow rows the upper half of 0x7ffffff is what remains: 0x7ff, or 2047.
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(state[0], c.newW1);
    // The old w1 has moved on to w2.
    EXPECT_EQ(state[1], c.w1);
  }
  // Two sections in a row: the first one's output feeds the second; their
  // coefficients and states lie five words apart.
  short coefs[10] = {0, 0, 16384, 0, 0, 0, 0, 16384, 0, 0};
  short state[10] = {};
  short x = 1000, y = 0;
  iircas5(&x, coefs, &y, state, 2, 1);
  EXPECT_EQ(y, 250);
  // With no feedback each section's w is its own input: 1000 for the first, then the 500 it passed
  // on.
  EXPECT_EQ(state[0], 1000);
  EXPECT_EQ(state[5], 500);
  // bqProcess is one section over its own record.
  short rec[9];
  bqInit(rec, 0, 0, 0, 0, 16384);
  short in[3] = {100, -200, 300}, out[3];
  EXPECT_EQ(bqProcess(rec, in, out, 3), 0);
  EXPECT_EQ(out[0], 50);
  EXPECT_EQ(out[1], -100);
  EXPECT_EQ(out[2], 150);
  // The state follows the five coefficients in the record, newest sample first.
  EXPECT_EQ(rec[5], 300);
  EXPECT_EQ(rec[6], -200);
}

TEST(FixedPointTest, Log10ConvertsNPlusOneEntries) {
  const unsigned in[3] = {0, 1000, 5};
  short out[3] = {-1, -1, -1};
  // The count is one less than the entries converted, so 1 covers in[0] and in[1] and out[2] stays
  // untouched. Each result is 1000 * log10(in) - 9333, except that 0, which has no logarithm,
  // gives 263.
  EXPECT_EQ(log10_32(1, in, out), 0);
  EXPECT_EQ(out[0], 263);
  EXPECT_EQ(out[1], 3000 - 9333);
  EXPECT_EQ(out[2], -1);
  const unsigned big[1] = {0xffffffffu};
  log10_32(0, big, out);
  EXPECT_EQ(out[0], 299);  // 9633.0 - 9333, truncated
}

}  // namespace

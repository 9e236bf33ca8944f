#include "audio/AudioEngine/aqe/tnd_analog_agc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 16000;

CTNDSignalAnalysisstruct Record(int zero = 0, int saturate = 0) {
  CTNDSignalAnalysisstruct r;
  std::memset(&r, 0, sizeof r);
  r.audioLevel = -20.0f;
  r.noiseLevel = -60.0f;
  r.zeroFig = static_cast<int16_t>(zero);
  r.saturateFig = static_cast<int16_t>(saturate);
  return r;
}

std::vector<float> Tone(size_t n, float peak) {
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = i % 2 ? peak : -peak;
  return s;
}

// Feeds calls blocks of one 10 ms frame; the reports of the calls.
std::vector<int> Feed(CTNDAnalogAGC& agc, CTNDSignalAnalysisstruct rec, std::vector<float> block, int calls) {
  std::vector<int> reports;
  for (int i = 0; i < calls; ++i) {
    int change = -12345;
    EXPECT_EQ(agc.AnalogAGC(&rec, &change, static_cast<unsigned short>(block.size()), block.data()), 0);
    reports.push_back(change);
  }
  return reports;
}

TEST(AnalogAgcTest, SilenceAtALowVolumeNudgesUpOncePerTenBlocks) {
  struct Case {
    unsigned long level;
    int tenth;
  } cases[] = {{10000, 100}, {20000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    CTNDAnalogAGC agc(c.level, kRate);
    agc.SetCurtMicLev(c.level);
    const std::vector<int> r = Feed(agc, Record(1), std::vector<float>(160, 0.0f), 10);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(r[9], c.tenth);
    EXPECT_EQ(agc.GetCurrentLevel(), c.level + (c.tenth ? 10 : 0));
  }
  // Blocks of several frames average their frames' changes.
  CTNDAnalogAGC agc(10000, kRate);
  agc.SetCurtMicLev(10000);
  const std::vector<int> r = Feed(agc, Record(1), std::vector<float>(480, 0.0f), 10);
  EXPECT_EQ(r[9], 100);
}

TEST(AnalogAgcTest, LoudSpeechStartsASlowFallAndANoRiseWindow) {
  CTNDAnalogAGC agc(40000, kRate);
  agc.SetCurtMicLev(40000);
  const std::vector<float> loud = Tone(160, 30000.0f);
  // Twelve speech frames decide: history maximum 30000, fall towards 33333.
  std::vector<int> r = Feed(agc, Record(), loud, 11);
  EXPECT_FALSE(agc.IsSlowFall());
  r = Feed(agc, Record(), loud, 1);
  EXPECT_TRUE(agc.IsSlowFall());
  EXPECT_TRUE(agc.IsNoRiseWindow());
  EXPECT_EQ(agc.GetLowerBound(), 33333);
  EXPECT_FLOAT_EQ(agc.GetHistoryMax(), 30000.0f);
  r = Feed(agc, Record(), loud, 8);  // calls 13 .. 20: the report holds calls 12 .. 20
  EXPECT_EQ(r.back(), -720);
  r = Feed(agc, Record(), loud, 10);  // -80 in every frame
  EXPECT_EQ(r.back(), -800);
  EXPECT_FLOAT_EQ(agc.GetHighFraction(), 1.0f);
  EXPECT_FLOAT_EQ(agc.GetLowFraction(), 0.0f);
}

TEST(AnalogAgcTest, NoRiseForFiveHundredFramesAfterADecisionToLower) {
  CTNDAnalogAGC agc(40000, kRate);
  agc.SetCurtMicLev(40000);
  Feed(agc, Record(), Tone(160, 30000.0f), 12);  // the decision in frame 12
  agc.SetCurtMicLev(10000);                      // silence at a low volume would rise by 10 a frame
  const std::vector<float> silent(160, 0.0f);
  std::vector<int> r = Feed(agc, Record(1), silent, 8);
  EXPECT_EQ(r.back(), -80);  // frame 12 alone
  for (int block = 0; block < 49; ++block) {
    r = Feed(agc, Record(1), silent, 10);
    ASSERT_EQ(r.back(), 0) << block;  // frames 21 .. 510
  }
  r = Feed(agc, Record(1), silent, 10);  // frames 511 .. 520: 511 still held
  EXPECT_EQ(r.back(), 90);
}

TEST(AnalogAgcTest, SaturationLowersQuicklyAndStartsTheHold) {
  CTNDAnalogAGC agc(40000, kRate);
  agc.SetCurtMicLev(40000);
  ASSERT_EQ(agc.GetLowerBound(), 28000);
  EXPECT_EQ(agc.AnalogAGC_overflow(), -200);
  EXPECT_TRUE(agc.IsOverflowHold());
  const std::vector<int> r = Feed(agc, Record(0, 1), Tone(160, 32767.0f), 10);
  EXPECT_EQ(r.back(), -2000);  // the volume is the caller's: every frame starts at 40000
  // Near the bound the step stops at it; at level 0 only -1.
  agc.SetCurtMicLev(28100);
  EXPECT_EQ(agc.AnalogAGC_overflow(), -100);
  agc.SetCurtMicLev(0);
  EXPECT_EQ(agc.AnalogAGC_overflow(), -1);
}

// Quiet speech decides a slow rise; a history of silent peaks (maximum 0)
// and a reference level of 0 decide and run without dividing by zero.
TEST(AnalogAgcTest, SlowRiseBoundsAndRunEnds) {
  struct Case {
    const char* name;
    unsigned long level;
    float peak;
    int bound;
    int firstStep;
    bool runOn;
  } cases[] = {
      {"peak 5000 at 20000", 20000, 5000.0f, 65535, 40, true},
      {"peak 8000 at 2000", 2000, 8000.0f, 6250, 4, true},
      {"history maximum 0", 20000, 0.0f, 65535, 40, true},
      {"reference 0", 0, 5000.0f, 0, 0, false},
      {"reference 0, silent history", 0, 0.0f, 65535, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTNDAnalogAGC agc(c.level, kRate);
    agc.SetCurtMicLev(c.level);
    CTNDSignalAnalysisstruct rec = Record();
    // Speech by the level rule: quiet input, clean echo path, above the noise.
    rec.audioLevel = -40.0f;
    rec.aecFactor = 1.0f;
    rec.noiseLevel = -300.0f;
    const std::vector<float> block = Tone(160, c.peak);
    std::vector<int> r = Feed(agc, rec, block, 12);
    EXPECT_EQ(agc.GetUpperBound(), c.bound);
    EXPECT_EQ(agc.IsSlowRise(), c.runOn);
    r = Feed(agc, rec, block, 8);
    EXPECT_EQ(r.back(), c.runOn ? c.firstStep * 9 : c.firstStep);  // an ended run took one step
  }
}

TEST(AnalogAgcTest, SlowRiseEndsAfterOnePointSevenDecibels) {
  CTNDAnalogAGC agc(20000, kRate);
  agc.SetCurtMicLev(20000);
  CTNDSignalAnalysisstruct rec = Record();
  rec.audioLevel = -40.0f;
  rec.aecFactor = 1.0f;
  rec.noiseLevel = -300.0f;
  const std::vector<float> block = Tone(160, 5000.0f);
  Feed(agc, rec, block, 12);  // the decision, and the first step of 40
  ASSERT_TRUE(agc.IsSlowRise());
  // Quiet frames that are not speech go on with the run (speech would
  // decide again): 40 a frame until the rise reaches 1.7 dB over 20000,
  // that is 4323.7; the frame taking it to 4360 ends the run.
  rec.aecFactor = 0.0f;
  const std::vector<float> quiet = Tone(160, 100.0f);
  int frames = 0;
  while (agc.IsSlowRise() && frames < 200) {
    Feed(agc, rec, quiet, 1);
    ++frames;
  }
  EXPECT_EQ(frames, 108);
}

TEST(AnalogAgcTest, VoiceStateBetweenThresholdsIsKept) {
  struct Case {
    float e;
    int16_t state;
  } steps[] = {{1.0e7f, 1}, {400000.0f, 1}, {200000.0f, 0}, {250000.0f, 0}, {1.0e8f, 1}};
  CTNDAnalogAGC agc(10000, kRate);
  for (const Case& c : steps) EXPECT_EQ(agc.VADprocess_frame(c.e), c.state) << c.e;
}

TEST(AnalogAgcTest, RefusalsAndHelpers) {
  CTNDAnalogAGC agc(70000, kRate);
  EXPECT_EQ(agc.GetCurrentLevel(), 65535u);
  CTNDSignalAnalysisstruct rec = Record();
  std::vector<float> s(160, 1.0f);
  int change = 7;
  EXPECT_EQ(agc.AnalogAGC(nullptr, &change, 160, s.data()), -1);
  EXPECT_EQ(agc.AnalogAGC(&rec, &change, 160, nullptr), -1);
  EXPECT_EQ(agc.AnalogAGC(&rec, &change, 100, s.data()), -1);  // less than a frame
  CTNDAnalogAGC noRate(10000, 0);
  EXPECT_EQ(noRate.AnalogAGC(&rec, &change, 160, s.data()), -1);
  EXPECT_EQ(change, 7);
  EXPECT_EQ(agc.ComputePowerEnergy(nullptr, 160), -12800.0f);
  EXPECT_FLOAT_EQ(agc.ComputePowerEnergy(Tone(4, 3.0f).data(), 4), 9.0f);
  EXPECT_EQ(agc.AnalogAGC_lowlevelsignal(0.0f), -1);
  EXPECT_EQ(agc.AnalogAGC_lowlevelsignal(1.0f), 1);
  EXPECT_EQ(agc.AnalogAGC_lowlevelsignal(1.0e8f), 0);
  EXPECT_FLOAT_EQ(agc.Compute_speed(0.0f, 0.0f), -1.0f);
  EXPECT_FLOAT_EQ(agc.Compute_speed(20000.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(agc.Compute_speed(1000.0f, 0.0f), 0.06f);  // 16.384^0.1 - 1 = 0.32, limited
  EXPECT_FLOAT_EQ(agc.Compute_speed(27000.0f, 0.0f), -0.06f);
  agc.SetCurtMicLev(10000);
  EXPECT_EQ(agc.AnalogAGC_lowlevel(), 10);
  EXPECT_EQ(agc.AnalogAGC_energy(), 0);  // no fractions measured yet
}

}  // namespace

/*
 * Feeds small PCM blocks to the audio converter and checks the 16-bit samples that come out. Each
 * conversion test sets an input and an output format first and then passes interleaved frames
 * through a helper that copies the result. Down-mixing and sample depth are checked with exact
 * values at equal rates, so no filter blurs them. The resampling tests use sine tones instead and
 * rely on the converter keeping its filter state from one block to the next. The last test sets up
 * the resampler directly.
 */
#include "video/SvcClientEngine/vlx_sample_preprocess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Builds a format whose leading field is 1; a 2 in that place is among the refused formats below.
audio_sample_struct_ Fmt(int rate, int channels, int bits = 16) { return {1, rate, channels, bits}; }

// Counts are in frames, one sample for every channel, so the result holds n * channels values. It
// is copied out, so later calls on the same converter can't change it.
std::vector<short> Process(CSamplePreProcess& p, void* in, int frames, int channels) {
  void* out = nullptr;
  int n = -1;
  EXPECT_EQ(p.DoProcess(in, frames, &out, n), 0);
  const auto* s = static_cast<const short*>(out);
  return {s, s + static_cast<size_t>(n) * static_cast<size_t>(channels)};
}

TEST(SamplePreProcess, SixChannelsBecomeTwoMeans) {
  CSamplePreProcess p;
  audio_sample_struct_ in = Fmt(16000, 6), out = Fmt(16000, 2);
  ASSERT_EQ(p.SetFormat(&in, &out), 0);
  // Little-endian 16-bit frames: 100, 200, 300 | -30, -60, 90.
  const uint8_t bytes[] = {0x64, 0x00, 0xC8, 0x00, 0x2C, 0x01, 0xE2, 0xFF, 0xC4, 0xFF, 0x5A, 0x00};
  std::vector<short> frames(16 * 6);
  for (size_t f = 0; f < 16; ++f) std::memcpy(&frames[f * 6], bytes, sizeof bytes);
  const std::vector<short> o = Process(p, frames.data(), 16, 2);
  ASSERT_EQ(o.size(), 32u);
  EXPECT_EQ(o[0], 200);
  EXPECT_EQ(o[1], 0);
  EXPECT_EQ(o[30], 200);
}

TEST(SamplePreProcess, EightBitAndFloatSamplesReachSixteenBits) {
  CSamplePreProcess p;
  audio_sample_struct_ in = Fmt(8000, 1, 8), out = Fmt(8000, 1);
  ASSERT_EQ(p.SetFormat(&in, &out), 0);
  // Eight-bit samples are unsigned with silence at 0x80. They map to (v - 128) * 256, so 255 gives
  // 127 * 256 = 32512 and 0 gives -32768.
  std::vector<uint8_t> u8(16, 0x80);
  u8[1] = 255;
  u8[2] = 0;
  std::vector<short> o = Process(p, u8.data(), 16, 1);
  EXPECT_EQ(o[0], 0);
  EXPECT_EQ(o[1], 32512);
  EXPECT_EQ(o[2], -32768);

  in = Fmt(8000, 2, 32);
  // The same converter takes a new format without being rebuilt.
  ASSERT_EQ(p.SetFormat(&in, &out), 0);
  std::vector<float> f(32, 0.0f);
  // Float samples are on the 16-bit scale, not -1 to 1. Each pair is one stereo frame that is
  // averaged to mono.
  f[0] = 1000.9f, f[1] = -1000.9f;  // mean 0
  f[2] = 40000.0f, f[3] = 40000.0f;  // saturated
  f[4] = -123.7f, f[5] = -123.7f;    // truncated
  o = Process(p, f.data(), 16, 1);
  EXPECT_EQ(o[0], 0);
  EXPECT_EQ(o[1], 32767);
  EXPECT_EQ(o[2], -123);
}

TEST(SamplePreProcess, FormatsOutsideItsReachAreRefused) {
  CSamplePreProcess p;
  struct Row {
    audio_sample_struct_ in, out;
  };
  // In order: no input channel, more outputs than inputs, three outputs, another leading field,
  // and depths of 24 and 0 bits.
  const Row rows[] = {
      {Fmt(16000, 0), Fmt(16000, 1)}, {Fmt(16000, 1), Fmt(16000, 2)}, {Fmt(16000, 2), Fmt(16000, 3)},
      {{2, 16000, 2, 16}, Fmt(16000, 1)}, {Fmt(16000, 2, 24), Fmt(16000, 1)}, {Fmt(16000, 2, 0), Fmt(16000, 1)},
  };
  for (const Row& r : rows) {
    audio_sample_struct_ in = r.in, out = r.out;
    EXPECT_EQ(p.SetFormat(&in, &out), -2);
  }
  audio_sample_struct_ ok = Fmt(16000, 1);
  EXPECT_EQ(p.SetFormat(nullptr, &ok), -2);
  short s[16] = {};
  void* out = nullptr;
  int n = 5;
  // The refused formats above leave the converter unset, so processing is refused as well.
  EXPECT_EQ(p.DoProcess(s, 16, &out, n), -2);  // never set
  ASSERT_EQ(p.SetFormat(&ok, &ok), 0);
  // An empty block is an error even with a valid format, and the count is reset from 5 to 0.
  EXPECT_EQ(p.DoProcess(s, 0, &out, n), -2);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(p.DoProcess(s, 10, &out, n), 0);  // short blocks are processed
  EXPECT_EQ(n, 10);
}

TEST(SamplePreProcess, EqualRatesCopy) {
  CSamplePreProcess p;
  audio_sample_struct_ in = Fmt(16000, 2), out = Fmt(16000, 2);
  ASSERT_EQ(p.SetFormat(&in, &out), 0);
  std::vector<short> s(64);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<short>(i * 100 - 3000);
  // No filter runs at equal rates, so the samples must match exactly.
  EXPECT_EQ(Process(p, s.data(), 32, 2), s);
}

std::vector<short> Tone(size_t n, int rate, double hz, double amp) {
  std::vector<short> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<short>(amp * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  return s;
}

TEST(SamplePreProcess, HalvingTheRateGivesEvenCountsAndJoinsBlocks) {
  const std::vector<short> tone = Tone(320, 16000, 500, 10000);
  CSamplePreProcess split, whole;
  audio_sample_struct_ in = Fmt(16000, 1), out = Fmt(8000, 1);
  ASSERT_EQ(split.SetFormat(&in, &out), 0);
  ASSERT_EQ(whole.SetFormat(&in, &out), 0);
  // The tone is cut in the middle, so the second block only fits if the filter remembers the end
  // of the first.
  std::vector<short> a(tone.begin(), tone.begin() + 160), b(tone.begin() + 160, tone.end());
  std::vector<short> first = Process(split, a.data(), 160, 1);
  EXPECT_EQ(first.size() % 2, 0u);
  // Half of 160 is 80; the margin allows for samples the filter holds back at the start.
  EXPECT_NEAR(static_cast<double>(first.size()), 80.0, 16.0);
  std::vector<short> second = Process(split, b.data(), 160, 1);
  EXPECT_EQ(second.size() % 2, 0u);
  first.insert(first.end(), second.begin(), second.end());
  std::vector<short> all(tone);
  const std::vector<short> once = Process(whole, all.data(), 320, 1);
  // Two blocks in turn equal both at once.
  ASSERT_LE(std::max(first.size(), once.size()) - std::min(first.size(), once.size()), 2u);
  for (size_t i = 0; i < std::min(first.size(), once.size()); ++i) ASSERT_NEAR(first[i], once[i], 1) << i;
}

TEST(SamplePreProcess, AToneKeepsItsPitchAndLevelAcrossRates) {
  struct Row {
    int from, to;
  };
  for (const Row r : {Row{48000, 16000}, Row{8000, 16000}, Row{44100, 16000}}) {
    SCOPED_TRACE(r.from);
    CSamplePreProcess p;
    audio_sample_struct_ in = Fmt(r.from, 1), out = Fmt(r.to, 1);
    ASSERT_EQ(p.SetFormat(&in, &out), 0);
    std::vector<short> s = Tone(static_cast<size_t>(r.from), r.from, 1000, 8000);  // one second
    std::vector<short> o;
    // Blocks of 441 frames don't divide every rate: 48000 leaves a last block of 372.
    for (size_t pos = 0; pos < s.size(); pos += 441) {
      const int n = static_cast<int>(std::min<size_t>(441, s.size() - pos));
      std::vector<short> got = Process(p, s.data() + pos, n, 1);
      o.insert(o.end(), got.begin(), got.end());
    }
    EXPECT_NEAR(static_cast<double>(o.size()), r.to, r.to * 0.01);
    // Skip the filter's start; count sign changes and the level.
    int crossings = 0;
    double sum = 0;
    const size_t from = 200, to = o.size() - 200;
    for (size_t i = from; i < to; ++i) {
      if ((o[i - 1] < 0) != (o[i] < 0)) ++crossings;
      sum += static_cast<double>(o[i]) * o[i];
    }
    const double seconds = static_cast<double>(to - from) / r.to;
    // A 1000 Hz sine changes sign twice per period, hence 2000 a second.
    EXPECT_NEAR(crossings / seconds, 2000.0, 20.0);
    // The effective value of a sine is its peak over the square root of 2, here about 5657.
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(to - from)), 8000 / std::sqrt(2.0), 300.0);
  }
}

TEST(StrideResample, StridesAreOneOrTwo) {
  vlx_engine::CtndResample r;
  EXPECT_EQ(r.SetChannels(3), -1);
  EXPECT_EQ(r.SetChannels(2), 0);
  r.init(16000, 8000);
  EXPECT_EQ(r.GetTaps(), 33);  // an integer ratio
  EXPECT_EQ(r.GetPhaseCount(), 320);
  vlx_engine::CtndResample q;
  q.init(44100, 16000);
  EXPECT_EQ(q.GetTaps(), 32);
  // A rate of zero leaves the earlier setup in place.
  q.init(0, 16000);  // ignored
  EXPECT_EQ(q.GetTaps(), 32);
}

}  // namespace

/*
 * Checks CPrePosAna's frame conditioning: a slowly moving DC estimate is subtracted from the input
 * in place, an optional high-pass and pre-emphasis shape the output, and postpoecess undoes the
 * emphasis. Estimate, filter and emphasis carry state between frames, so each test builds its own
 * object.
 */
#include "audio/AudioEngine/aqe/pre_pos_ana.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/AudioEngine/aqe/tnd_signal_analysis.h"

namespace {

TEST(PrePosAnaTest, FrameLengthFromRateAndDuration) {
  EXPECT_EQ(CPrePosAna(16000, 10.0f, 1).m_frameLen, 160);
  EXPECT_EQ(CPrePosAna(48000, 10.0f, 1).m_frameLen, 480);
  EXPECT_EQ(CPrePosAna(44100, 10.0f, 1).m_frameLen, 441);
  EXPECT_EQ(CPrePosAna(16000, 10.0f, 1).m_preEmphasis, 1);
}

TEST(PrePosAnaTest, DcEstimateRampsAndFollowsTheMean) {
  CPrePosAna p(400, 10.0f, 1);  // 4 samples a frame
  // With emphasis off the output equals the corrected input, so the removed offset can be read off
  // directly.
  p.m_preEmphasis = 0;
  std::vector<float> in(4, 1000.0f), out(4);
  p.preprocess(in.data(), out.data(), 0);
  // Both estimates start at 0: nothing removed; the estimate moves to 4.
  EXPECT_EQ(in, std::vector<float>(4, 1000.0f));
  EXPECT_EQ(out, in);
  std::vector<float> in2(4, 1000.0f);
  p.preprocess(in2.data(), out.data(), 0);
  // Sample n loses 0 + (n + 1) * (4 - 0) / 4.
  EXPECT_EQ(in2, (std::vector<float>{999.0f, 998.0f, 997.0f, 996.0f}));
  EXPECT_EQ(out, in2);
}

TEST(PrePosAnaTest, AConstantSettlesWithATimeConstantOf250Frames) {
  CPrePosAna p(16000, 10.0f, 1);
  p.m_preEmphasis = 0;
  std::vector<float> in(160), out(160);
  float last = 0.0f;
  for (int frame = 0; frame < 250; ++frame) {
    // Refilled for each frame because preprocess subtracts the offset from the input itself.
    std::fill(in.begin(), in.end(), 1000.0f);
    p.preprocess(in.data(), out.data(), 0);
    // The last sample loses the full estimate reached one frame earlier, hence the power 249
    // rather than 250: 1000 * 0.996^249 is about 369.
    last = in.back();
  }
  // After 250 frames about 1/e of the offset is left.
  EXPECT_NEAR(last, 1000.0f * std::pow(1.0f - 0.004f, 249.0f), 1.0f);
  EXPECT_NEAR(last / 1000.0f, std::exp(-1.0f), 0.01f);
}

TEST(PrePosAnaTest, HighPassOnlyInMode1AndItsStateOnlyThen) {
  CPrePosAna p(16000, 10.0f, 1);
  p.m_preEmphasis = 0;
  std::vector<float> in(160), out(160);
  for (int frame = 0; frame < 5; ++frame) {  // mode 0 leaves the filter state at 0
    for (int i = 0; i < 160; ++i) in[static_cast<size_t>(i)] = static_cast<float>(3000.0 * std::sin(0.05 * i + frame));
    p.preprocess(in.data(), out.data(), 0);
    EXPECT_EQ(out, in);
  }
  for (int i = 0; i < 160; ++i) in[static_cast<size_t>(i)] = static_cast<float>(2000.0 * std::cos(0.3 * i));
  p.preprocess(in.data(), out.data(), 1);
  std::vector<float> expected(160);
  // Starting the reference filter from zero matches the object's output only if the five mode 0
  // frames left its filter state alone.
  float state[2] = {0.0f, 0.0f};
  CTNDSignalAnalysis::noiredHPfiltv(state, in.data(), expected.data(), 160);  // in is DC-free now
  EXPECT_EQ(out, expected);
}

TEST(PrePosAnaTest, EmphasisAndDeEmphasisUndoEachOther) {
  CPrePosAna p(16000, 10.0f, 1);
  std::vector<float> in(160), out(160);
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < 160; ++i) in[static_cast<size_t>(i)] = static_cast<float>(4000.0 * std::sin(0.11 * (i + 160 * frame)) + 500.0);
    p.preprocess(in.data(), out.data(), 0);
    if (frame == 0) {
      // Frame 0 has no earlier sample and no offset removed yet: 500 gives 1000, then 939.1 -
      // 406.25, doubled, gives about 1065.7.
      EXPECT_FLOAT_EQ(out[0], 2.0f * in[0]);
      EXPECT_FLOAT_EQ(out[1], 2.0f * (in[1] - 0.8125f * in[0]));
    }
    p.postpoecess(out.data());
    // The reference is the input after its offset was removed; de-emphasis does not bring the 500
    // back.
    for (size_t i = 0; i < 160; ++i) EXPECT_NEAR(out[i], in[i], 0.05f) << frame << " " << i;
  }
}

TEST(PrePosAnaTest, OddFramesAndSeveralChannelsStayInsideTheirFrames) {
  CPrePosAna p(44100, 10.0f, 2);  // 441 samples, two channels
  // One extra element past both frames serves as a guard. The channels lie one after the other, so
  // the second covers 441 to 881.
  std::vector<float> in(2 * 441 + 1, 100.0f), out(2 * 441 + 1, -7.0f);
  in.back() = 12345.0f;
  p.preprocess(in.data(), out.data(), 1);
  EXPECT_EQ(in.back(), 12345.0f);
  EXPECT_EQ(out.back(), -7.0f);
  EXPECT_NE(out[441], -7.0f);  // the second channel's frame was written
  EXPECT_NE(out[881], -7.0f);
}

}  // namespace

/*
 * Drives CShell, CLmtr and CTndAecQI frame by frame and compares their gains, delays and verdicts
 * with values worked out by hand. A shell frame goes through shell_input, shell_process and, where
 * audio is wanted, shell_output, in that order. The limiter changes its output buffer in place and
 * takes far-end activity from earlier InvAerl calls, so the order of these calls decides which
 * gain is applied. All three classes keep history, which is why most checks come after a run of
 * identical frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tnd_aec_shell.h"

namespace {

// The records the shell reads: a quiet background, a talking near end and
// a weak far end unless a test changes them.
struct ShellScene {
  // Microphone and error have the same power, 40 dB above the noise, so the scene shows a near end
  // from which nothing was removed. The record points into the vectors, whose contents may change
  // but not their size; the far spectrum is handed to shell_process separately.
  explicit ShellScene(int N)
      : noise(static_cast<size_t>(N / 2), 1e-6f),
        mic(noise.size(), 1e-2f),
        err(noise.size(), 1e-2f),
        far(static_cast<size_t>(N), 0.0f) {
    d.pNoisePerBin = noise.data();
    d.pMicPowSmooth = mic.data();
    d.pErrPowSmooth = err.data();
    d.gainFloorDb = -75.0f;
    d.nlpFactor = 1.0f;
  }
  aecdata d;
  std::vector<float> noise, mic, err, far;
};

TEST(CShellTest, FarEndActivityShutsTheShellAndItsSilenceOpensIt) {
  ShellScene s(256);
  CShell shell(16, 116, 256);
  std::vector<float> frame(160, 0.0f);
  s.d.farVad = 1;
  for (int t = 0; t < 100; ++t) {
    shell.shell_input(frame.data());
    shell.shell_process(&s.d, s.far.data());
  }
  EXPECT_EQ(shell.GetGain(), 0.0f);
  // Solving h = 0.88 h - 0.055 gives h = -0.055 / 0.12. The state may thus rest below zero while
  // the gain is held at 0, and opening has to climb out of that first.
  EXPECT_NEAR(shell.GetGainState(), -0.4583f, 1e-3f);  // 1.1 (0.8 h - 0.05) = h
  EXPECT_EQ(shell.GetFarInactivity(), 0.0);

  s.d.farVad = 0;
  float g = 0.0f;
  for (int t = 0; t < 60; ++t) {
    shell.shell_input(frame.data());
    const float next = shell.shell_process(&s.d, s.far.data());
    EXPECT_GE(next, g) << t;  // rising
    g = next;
  }
  // Each silent frame closes 8 percent of the distance to 1, so after 60 frames about 0.9933 is
  // reached.
  EXPECT_NEAR(shell.GetFarInactivity(), 1.0 - std::pow(0.92, 60), 1e-9);
  EXPECT_EQ(g, 1.0f);

  // A loud far level closes it again.
  for (float& x : s.far) x = 1.0f;
  // farVad is still 0 here, so the far level alone must be enough to shut the shell.
  for (int t = 0; t < 60; ++t) {
    shell.shell_input(frame.data());
    g = shell.shell_process(&s.d, s.far.data());
  }
  EXPECT_EQ(g, 0.0f);
}

TEST(CShellTest, ShellPathDelaysTheMicrophoneBy22Ms) {
  for (int rate : {16, 48}) {
    // N is a window of 16 ms and F a frame of 10 ms, both in samples, as rate is in kHz.
    const int N = 16 * rate;
    const int F = 10 * rate;
    ShellScene s(N);
    CShell shell(rate, 116, N);
    std::vector<float> zeros(static_cast<size_t>(F), 0.0f);
    std::vector<float> out(static_cast<size_t>(F));
    // Open the shell fully first.
    for (int t = 0; t < 80; ++t) {
      shell.shell_input(zeros.data());
      shell.shell_process(&s.d, s.far.data());
      shell.shell_output(out.data());
    }
    // The gain must be exactly 1, because the samples are later compared without a tolerance.
    ASSERT_EQ(shell.GetGain(), 1.0f);
    std::vector<float> impulse = zeros;
    impulse[3] = 0.5f;
    std::vector<float> heard;
    for (int t = 0; t < 5; ++t) {
      shell.shell_input(t == 0 ? impulse.data() : zeros.data());
      shell.shell_process(&s.d, s.far.data());
      // Clearing the buffer keeps samples of the previous frame from being taken for output of
      // this one.
      std::fill(out.begin(), out.end(), 0.0f);
      shell.shell_output(out.data());
      heard.insert(heard.end(), out.begin(), out.end());
    }
    for (size_t i = 0; i < heard.size(); ++i) {
      // At 16 kHz the impulse is due at sample 3 + 352 = 355, which is sample 35 of the third
      // frame. The five recorded frames also show that it comes only once.
      const float want = i == static_cast<size_t>(3 + 22 * rate) ? 0.5f : 0.0f;
      ASSERT_EQ(heard[i], want) << rate << " sample " << i;
    }
  }
}

TEST(CShellTest, LevelUpdates) {
  CShell shell(16, 8, 256);
  std::vector<float> spec(256, 0.0f);
  spec[2 * 5] = 3.0f;
  spec[2 * 5 + 1] = -4.0f;
  spec[2 * 2] = 100.0f;  // below bin 4: not counted
  std::vector<float> level(8, 0.0f);
  // The level takes the sum of both parts' magnitudes, 3 + 4 = 7, scaled by 0.0625.
  EXPECT_FLOAT_EQ(shell.shell_lslevel(level.data(), spec.data()), 0.0625f * 7.0f);
  EXPECT_FLOAT_EQ(level[5], 0.4375f);
  std::vector<float> other(8, 1.0f);
  // Here the old levels of bins 4 to 7 add up to 4 and are scaled by 0.75, and the new part uses
  // the true magnitude, sqrt(9 + 16) = 5. The result is about 4.59.
  EXPECT_FLOAT_EQ(shell.UpdateLevel(spec.data(), other.data()), 0.75f * 4.0f + 5.0f / static_cast<float>(M_PI));
}

TEST(CLmtrTest, OutputLagsByFiveMsAndIsClipped) {
  for (int fs : {16000, 48000}) {
    CLmtr lim(fs, 10);
    const int L = fs / 100;
    EXPECT_EQ(lim.GetDelay(), L / 2);
    std::vector<float> far(static_cast<size_t>(L), 0.0f);
    std::vector<float> in(static_cast<size_t>(L));
    std::vector<float> all_in, all_out;
    for (int t = 0; t < 3; ++t) {
      // The index runs on across frames, so the sine has no jumps at frame borders; its peak of
      // 1.5 makes sure that clipping takes place.
      for (int i = 0; i < L; ++i) in[static_cast<size_t>(i)] = 1.5f * std::sin(0.05f * static_cast<float>(t * L + i));
      all_in.insert(all_in.end(), in.begin(), in.end());
      std::vector<float> out = in;
      // The buffer is input and output at once, hence the copy, which leaves the original samples
      // for the comparison.
      lim.lslimiter(far.data(), out.data(), aecdata{});
      all_out.insert(all_out.end(), out.begin(), out.end());
    }
    const size_t D = static_cast<size_t>(L / 2);
    for (size_t i = 0; i < all_out.size(); ++i) {
      const float want = i < D ? 0.0f : std::clamp(all_in[i - D], -1.0f, 1.0f);
      ASSERT_EQ(all_out[i], want) << fs << " sample " << i;
    }
  }
}

TEST(CLmtrTest, ThresholdFollowsTheInverseEchoReturn) {
  struct Case {
    int rounds;  // InvAerl(1.0, 1) calls before the loud far end
    float threshold;
    float applied;  // no far activity: 1; activity with low coherence: max(gain, 0.8)
  };
  // In the first case InvAerl is never called, so the limiter sees no far activity and applies 1
  // although its own gain has settled at 0.89. In the second the gain reaches 0.6, but low
  // coherence keeps the applied value at 0.8.
  for (const Case& c : {Case{0, 0.89f, 1.0f}, Case{600, 0.6f, 0.8f}}) {
    CLmtr lim(16000, 10);
    for (int i = 0; i < c.rounds; ++i) lim.InvAerl(1.0f, 1);
    if (c.rounds > 0) {
      EXPECT_NEAR(lim.GetInvAerl(), 1.0f, 1e-5f);
    }
    std::vector<float> loud(160, 1.0f);
    std::vector<float> out(160, 0.5f);
    for (int t = 0; t < 40; ++t) {
      aecdata d;
      d.dtdWeight = 0.0f;
      lim.lslimiter(loud.data(), out.data(), d);
    }
    EXPECT_NEAR(lim.GetGain(), c.threshold, 1e-3f);
    EXPECT_EQ(lim.GetLastGain(), c.applied);
  }
}

TEST(CLmtrTest, FarActivityAppliesTheGainByCoherence) {
  CLmtr lim(16000, 10);
  std::vector<float> loud(160, 1.0f);
  std::vector<float> out(160, 0.5f);
  lim.InvAerl(0.0f, 1);  // hangover of 10 frames
  EXPECT_EQ(lim.GetHangover(), 10);
  aecdata d;
  d.dtdWeight = 0.05f;
  for (int t = 0; t < 12; ++t) lim.lslimiter(loud.data(), out.data(), d);  // the far end reaches the history
  lim.InvAerl(0.0f, 1);
  lim.lslimiter(loud.data(), out.data(), d);
  EXPECT_GE(lim.GetLastGain(), 0.8f);  // max(gain, 0.8) while 1 - Q >= 0.9
  d.dtdWeight = 0.5f;
  lim.lslimiter(loud.data(), out.data(), d);
  // With a coherence of 0.5 the bound 1 - Q is 0.5, under the 0.9 limit, so the smaller value
  // wins. At 0.05 it was 0.95 and the larger one was taken.
  EXPECT_EQ(lim.GetLastGain(), 0.5f);  // min(1 - Q, gain)
  // Each inactive call takes one frame off the hangover. At 0 the applied gain returns to 1,
  // however loud the far end still is.
  for (int t = 0; t < 10; ++t) lim.InvAerl(0.0f, 0);
  EXPECT_EQ(lim.GetHangover(), 0);
  lim.lslimiter(loud.data(), out.data(), d);
  EXPECT_EQ(lim.GetLastGain(), 1.0f);
  const float a = lim.GetInvAerl();
  lim.InvAerl(5.0f, 0);
  // An inactive call ignores its new value, 5.0 here, and only lets the estimate decay.
  EXPECT_FLOAT_EQ(lim.GetInvAerl(), 0.9f * a);
}

TEST(CTndAecQITest, FiveFlaggedFramesOfTenAreNeeded) {
  CTndAecQI qi;
  // Flagged: far above full scale, removed below it, output a little lower.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(qi.DoAecQI(0.5f, 0.3f, 2.0f), 0) << t;
  EXPECT_EQ(qi.DoAecQI(0.5f, 0.3f, 2.0f), 1);
  // Ordinary levels never flag; the ring forgets the flagged frames.
  int last = 1;
  for (int t = 0; t < 10; ++t) last = qi.DoAecQI(0.005f, 0.003f, 0.02f);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(qi.UpdateAecQI(), 0);
  // The getters give back the last call's arguments: the third, the first and then the second.
  EXPECT_FLOAT_EQ(qi.GetAecFePwr(), 0.02f);
  EXPECT_FLOAT_EQ(qi.GetAecEoPwr(), 0.005f);
  EXPECT_FLOAT_EQ(qi.GetAecOuPwr(), 0.003f);
  // A removal of 10 dB or more is no residual echo.
  CTndAecQI strong;
  // Going from 0.5 to 0.01 is a factor of 50 in power, about 17 dB, against about 2 dB in the
  // flagged frames above.
  for (int t = 0; t < 10; ++t) last = strong.DoAecQI(0.5f, 0.01f, 2.0f);
  EXPECT_EQ(last, 0);
}

}  // namespace

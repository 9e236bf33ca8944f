/*
 * Checks the two ways CDigitalAGC_Module changes the level, chosen by the place given to its
 * constructor, and the CTandorAgc core behind one of them. At POST_PROC_BEFORE_AEC the module
 * multiplies by a percentage and clips. At PRE_PROC_AFTER_AEC it runs the core, which follows an
 * envelope, derives a target gain from a curve and moves towards it block by block. Gain, envelope
 * and the 2 ms delay carry over from one block to the next, so the expected values depend on the
 * order and number of calls. Module tests read the result from a connected sink; core tests call
 * DoAgcProcess directly.
 */
#include "audio/AudioEngine/aqe/tnd_ae_digital_agc_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"

namespace {

using aqe_test::AqeTest;
using aqe_test::MakeBlock;
using aqe_test::Unread;

using Sink = aqe_test::FloatSink;

struct Chain {
  CCmComAutoPtr<CDigitalAGC_Module> agc;
  CCmComAutoPtr<Sink> sink;
};

Chain MakeChain(PlaceType place) {
  Chain c{CCmComAutoPtr<CDigitalAGC_Module>(new CDigitalAGC_Module(place)), CCmComAutoPtr<Sink>(new Sink)};
  c.agc->InitPara();
  c.agc->Connect(c.sink.Get());
  c.agc->Start();
  c.sink->Start();
  return c;
}

// Repeats 0, peak, 0, -peak, so the peak lies on each index with i % 4 == 1 and even a 2 ms
// stretch of 32 samples contains it.
std::vector<float> Tone(size_t n, float peak) {
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = (i % 4 == 1) ? peak : (i % 4 == 3 ? -peak : 0.0f);
  return s;
}

class DigitalAgcTest : public AqeTest {};

TEST_F(DigitalAgcTest, PlaybackPlaceScalesByTheVolumePercentageAndClips) {
  Chain c = MakeChain(POST_PROC_BEFORE_AEC);
  int32_t scale = 150;
  ASSERT_EQ(c.agc->SetPara(LEVEL, &scale), 0);
  const std::vector<float> in = [] {
    std::vector<float> s(160, 0.0f);
    s[0] = 30000.0f;
    s[1] = -25000.0f;
    s[2] = 1000.0f;
    s[3] = -7.5f;
    return s;
  }();
  TndAeBlockRef block(MakeBlock(16000, in));
  ASSERT_EQ(c.agc->OnInputData(block.get(), 10), 0);
  ASSERT_EQ(c.sink->blocks.size(), 1u);
  const std::vector<float>& out = c.sink->blocks[0];
  ASSERT_EQ(out.size(), 160u);
  // 30000 * 1.5 = 45000 and -25000 * 1.5 = -37500 are clipped to 32000 either way. -7.5 becomes
  // -11.25, so this path keeps fractions, unlike the core's truncated output.
  EXPECT_EQ(out[0], 32000.0f);
  EXPECT_EQ(out[1], -32000.0f);
  EXPECT_EQ(out[2], 1500.0f);
  EXPECT_EQ(out[3], -11.25f);
  EXPECT_EQ(out[4], 0.0f);
}

TEST_F(DigitalAgcTest, StatusOffForwardsTheInputUnchanged) {
  Chain c = MakeChain(POST_PROC_BEFORE_AEC);
  signed char off = 0;
  int32_t scale = 150;
  c.agc->SetPara(STATUS, &off);
  c.agc->SetPara(LEVEL, &scale);
  TndAeBlockRef block(MakeBlock(16000, Tone(160, 1000.0f)));
  ASSERT_EQ(c.agc->OnInputData(block.get(), 10), 0);
  EXPECT_EQ(c.sink->blocks.at(0), Tone(160, 1000.0f));
}

TEST_F(DigitalAgcTest, RefusedBlocks) {
  Chain c = MakeChain(PRE_PROC_AFTER_AEC);
  EXPECT_EQ(c.agc->OnInputData(nullptr, 10), TNDAE_AQE_ERR_NULL_POINTER);
  TndAeBlockRef shorts(MakeBlock(16000, std::vector<short>(160)));
  EXPECT_EQ(c.agc->OnInputData(shorts.get(), 10), TNDAE_AQE_ERR_NOT_FLOAT);
  // 400 samples at 16 kHz are 25 ms, so the length given matches the block and only the 10 ms step
  // is broken.
  TndAeBlockRef floats(MakeBlock(16000, std::vector<float>(400)));
  EXPECT_EQ(c.agc->OnInputData(floats.get(), 25), TNDAE_AQE_ERR_INTERVAL);
  c.agc->Stop();
  EXPECT_EQ(c.agc->OnInputData(floats.get(), 10), TNDAE_AQE_ERR_FAILED);
  EXPECT_TRUE(c.sink->blocks.empty());
  EXPECT_EQ(CreateIClientTandorAgc(nullptr, tagAGCParameters{16000, 10, 160}), 1);
  EXPECT_EQ(DestroyIClientTandorAgc(nullptr), 1);
}

// A steady tone of peak 1000 drives the gain towards the curve's
// (3.0833333 * 1000 - 416.66666) / 1000, a fifth of the way per block.
TEST_F(DigitalAgcTest, SteadyToneApproachesTheCurveGain) {
  Chain c = MakeChain(PRE_PROC_AFTER_AEC);
  // (3083.33 - 416.67) / 1000 = 2.6667, so the first block takes the gain from 1 to 0.8 + 0.5333 =
  // 1.3333.
  const double target = (3.0833333 * 1000 - 416.66666) / 1000;
  double expected = 1.0;
  for (int i = 0; i < 40; ++i) {
    TndAeBlockRef block(MakeBlock(16000, Tone(160, 1000.0f)));
    ASSERT_EQ(c.agc->OnInputData(block.get(), 10), 0);
    expected = 0.8 * expected + 0.2 * target;
    auto* core = dynamic_cast<CTandorAgc*>(c.agc->GetCore());
    ASSERT_NE(core, nullptr);
    ASSERT_NEAR(core->GetGain(), expected, 1e-4) << "block " << i;
  }
  EXPECT_NEAR(target, 2.6667, 1e-4);
  // Inside a block (past the cross-fades) the peaks are the tone times the gain, truncated.
  const std::vector<float>& last = c.sink->blocks.back();
  // 41 % 4 is 1, a positive peak, and the 32-sample delay is a multiple of 4, so it does not shift
  // the tone's phase.
  EXPECT_EQ(last[41], std::trunc(1000.0f * static_cast<float>(expected)));
  EXPECT_EQ(c.sink->rates.back(), 16000);
}

TEST_F(DigitalAgcTest, FirstOutputBlockStartsWithTwoMillisecondsOfZeros) {
  Chain c = MakeChain(PRE_PROC_AFTER_AEC);
  TndAeBlockRef block(MakeBlock(16000, std::vector<float>(320, 500.0f)));
  ASSERT_EQ(c.agc->OnInputData(block.get(), 20), 0);
  const std::vector<float>& out = c.sink->blocks.at(0);
  ASSERT_EQ(out.size(), 320u);
  for (int k = 0; k < 32; ++k) ASSERT_EQ(out[k], 0.0f) << k;
  EXPECT_NE(out[32], 0.0f);
  // The 2 ms delay: the second block begins with the first one's last 2 ms.
  TndAeBlockRef next(MakeBlock(16000, std::vector<float>(320, 0.0f)));
  // The input is all zeros now, so anything other than 0 at the start must come from the tail kept
  // from the first block.
  ASSERT_EQ(c.agc->OnInputData(next.get(), 20), 0);
  EXPECT_NE(c.sink->blocks.at(1)[0], 0.0f);
  EXPECT_EQ(c.sink->blocks.at(1)[32], 0.0f);
}

// Reference of the envelope and target for a run of peaks (the curve's
// three pieces), to tell the 0.05 step from the 0.2 one.
struct Reference {
  double envelope = 0;
  int quiet = 0;
  double Target(double peak) {
    quiet = peak < 200 ? quiet + 1 : 0;
    // The envelope jumps to a higher peak at once and falls slowly: from 30000 with a peak of 1000
    // it goes to 27100. After more than 30 quiet peaks in a row it falls twice as fast.
    if (peak > envelope) envelope = peak;
    else envelope = quiet <= 30 ? 0.9 * envelope + 0.1 * peak : 0.8 * envelope + 0.2 * peak;
    envelope = static_cast<float>(envelope);
    if (envelope <= 200) return 1;
    // The pieces meet at their ends: 200 gives 200, 5000 gives 15000 from both sides and 25000
    // gives 25000, so the gain does not jump. Above 25000 it goes below 1, as in 25000 / 30000 =
    // 0.8333.
    const double curve = envelope <= 5000 ? 3.0833333 * envelope - 416.66666
                                          : (envelope <= 25000 ? 0.5 * envelope + 12500 : 25000);
    return curve / envelope;
  }
};

TEST_F(DigitalAgcTest, LimiterScalesToTheLimitThenRisesSlowlyFor200Blocks) {
  CTandorAgc core;
  core.SetAGCParameters(tagAGCParameters{16000, 10, 160});
  std::vector<float> out(160);
  Reference ref;
  // Gain 1 and a peak of 30000 would pass the limit: scaled to it at once.
  std::vector<float> loud = Tone(160, 30000.0f);
  ASSERT_EQ(core.DoAgcProcess(loud.data(), out.data(), 160, 0), 0);
  ref.Target(30000);
  EXPECT_FLOAT_EQ(core.GetGain(), CTandorAgc::kOutputLimit / 30000.0f);
  EXPECT_EQ(core.GetLimiterHold(), 200);
  // The next update still sees the loud block's 2 ms tail: a fall, no limit.
  std::vector<float> quiet = Tone(160, 1000.0f);
  ASSERT_EQ(core.DoAgcProcess(quiet.data(), out.data(), 160, 0), 0);
  // The target for 30000 is 0.8333, below the present gain. A fall uses the 0.2 step even while
  // the limiter hold runs.
  double gain = 0.8 * (CTandorAgc::kOutputLimit / 30000.0) + 0.2 * ref.Target(30000);
  ASSERT_NEAR(core.GetGain(), gain, 1e-5);
  EXPECT_EQ(core.GetLimiterHold(), 199);
  // Quiet speech: rises by 0.05 of the difference for the rest of the 200 updates.
  for (int i = 0; i < 240; ++i) {
    ASSERT_EQ(core.DoAgcProcess(quiet.data(), out.data(), 160, 0), 0);
    const double target = ref.Target(1000);
    // The hold stands at 199 here, so updates 0 to 198 use the slow step and the remaining 41 the
    // fast one.
    const double step = i < 199 ? 0.05 : 0.2;
    gain = (1 - step) * gain + step * target;
    ASSERT_NEAR(core.GetGain(), gain, 1e-4 * gain) << "block " << i;
  }
  EXPECT_EQ(core.GetLimiterHold(), 0);
}

TEST_F(DigitalAgcTest, NoRiseDuringEchoActivityAndTheHoldAfterIt) {
  CTandorAgc core;
  core.SetAGCParameters(tagAGCParameters{16000, 10, 160});
  std::vector<float> tone = Tone(160, 1000.0f), out(160);
  for (int i = 0; i < 5; ++i) {
    // The last argument marks echo activity. Without it the tone would lift the gain to 1.3333 in
    // the first block.
    ASSERT_EQ(core.DoAgcProcess(tone.data(), out.data(), 160, 1), 0);
    EXPECT_EQ(core.GetGain(), 1.0f);
  }
  // The hold counts down from 10: nine more blocks without a rise.
  for (int i = 0; i < 9; ++i) {
    ASSERT_EQ(core.DoAgcProcess(tone.data(), out.data(), 160, 0), 0);
    EXPECT_EQ(core.GetGain(), 1.0f) << i;
  }
  ASSERT_EQ(core.DoAgcProcess(tone.data(), out.data(), 160, 0), 0);
  EXPECT_GT(core.GetGain(), 1.0f);
  // A fall is never held back.
  std::vector<float> loud = Tone(160, 20000.0f);
  const float before = core.GetGain();
  // A peak of 20000 has a target of 22500 / 20000 = 1.125, below the 1.3333 reached, so the gain
  // falls although the echo flag is set.
  ASSERT_EQ(core.DoAgcProcess(loud.data(), out.data(), 160, 1), 0);
  EXPECT_LT(core.GetGain(), before);
}

TEST_F(DigitalAgcTest, CoreRefusalsAndReset) {
  CTandorAgc core;
  core.SetAGCParameters(tagAGCParameters{16000, 10, 160});
  // The 7 in out marks samples that a refused call left untouched.
  std::vector<float> in(160, 100.0f), out(160, 7.0f);
  EXPECT_EQ(core.DoAgcProcess(nullptr, out.data(), 160, 0), 1);
  EXPECT_EQ(core.DoAgcProcess(in.data(), nullptr, 160, 0), 1);
  EXPECT_EQ(core.DoAgcProcess(in.data(), out.data(), 0, 0), 1);
  EXPECT_EQ(out[0], 7.0f);
  // After a reset: no delay and no cross-fade.
  core.ResetAgc();
  ASSERT_EQ(core.DoAgcProcess(in.data(), out.data(), 160, 0), 0);
  EXPECT_EQ(out[0], 100.0f);
  // After InitAgc nothing is written until set up again.
  core.InitAgc(0);
  std::fill(out.begin(), out.end(), 7.0f);
  EXPECT_EQ(core.DoAgcProcess(in.data(), out.data(), 160, 0), 0);
  EXPECT_EQ(out[0], 7.0f);
  // Blocks longer than the work arrays grow them.
  core.SetAGCParameters(tagAGCParameters{8000, 10, 80});
  std::vector<float> big(8000, 100.0f), bigOut(8000);
  EXPECT_EQ(core.DoAgcProcess(big.data(), bigOut.data(), 8000, 0), 0);
  EXPECT_EQ(bigOut[7999], 100.0f);
}

TEST_F(DigitalAgcTest, WorkingRateConvertsAndTheCoreKeepsItsFirstRate) {
  Chain c = MakeChain(PRE_PROC_AFTER_AEC);
  int32_t rate = 8000;
  c.agc->SetPara(SAMPLERATE, &rate);
  TndAeBlockRef block(MakeBlock(16000, Tone(320, 1000.0f)));
  ASSERT_EQ(c.agc->OnInputData(block.get(), 20), 0);
  EXPECT_EQ(c.sink->rates.at(0), 8000);
  EXPECT_EQ(c.sink->blocks.at(0).size(), 160u);
  auto* core = dynamic_cast<CTandorAgc*>(c.agc->GetCore());
  ASSERT_NE(core, nullptr);
  // 2 ms at 8 kHz are 16 samples. At 16 kHz they would be 32, so the 16 after the second block
  // shows that the core was not set up again.
  EXPECT_EQ(core->GetOverlapLength(), 16);
  rate = 16000;
  c.agc->SetPara(SAMPLERATE, &rate);
  TndAeBlockRef second(MakeBlock(16000, Tone(320, 1000.0f)));
  ASSERT_EQ(c.agc->OnInputData(second.get(), 20), 0);
  EXPECT_EQ(core->GetOverlapLength(), 16);
}

TEST_F(DigitalAgcTest, ParametersAndTrace) {
  CCmComAutoPtr<CDigitalAGC_Module> m(new CDigitalAGC_Module(PRE_PROC_AFTER_AEC));
  m->InitPara();
  EXPECT_EQ(m->GetPlace(), PRE_PROC_AFTER_AEC);
  EXPECT_EQ(m->GetLevel(), 100);
  void* p = nullptr;
  ASSERT_EQ(m->GetPara(INFO_CUR_GAIN, p), 0);
  EXPECT_EQ(*static_cast<float*>(p), 1.0f);
  EXPECT_EQ(m->GetPara(INFO_SNR, p), TNDAE_AQE_ERR_FAILED);
  EXPECT_EQ(m->SetPara(LEVEL, nullptr), TNDAE_AQE_ERR_NULL_POINTER);
  EXPECT_TRUE(HasLine("Assert failed: NULL != lpValue"));
  m->ParaTrace();
  EXPECT_TRUE(HasLine("AQE:  ParaTrace: CDigAGC_Para: m_status=1 m_place=3 m_sampRate=16000"));
}

}  // namespace

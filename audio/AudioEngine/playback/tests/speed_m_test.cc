/*
 * Checks the play-speed processor from two sides: through ISpeedM, where Process pushes blocks and
 * GetData pulls them, and through a peer that reads its inner counts. At speed one, samples go
 * straight to the output behind 5 ms of initial silence; at a higher speed they wait in the input
 * buffer until the CTSM engine can turn them into shorter audio. PLC and PLC_Mix append to the
 * same output region. Expected values are sample counts, many of them at 16 kHz, where 1 ms is 16
 * samples. Pulls leave in 10 ms granules, so tests drain the output by looping until GetData
 * returns 0.
 */
#include "audio/AudioEngine/playback/speed_m.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// Gives the tests read access to counts and buffers that ISpeedM does not return. It changes
// nothing, so an expectation can be added without disturbing the run being checked.
struct CSpeedMPeer {
  static const CTSM& Engine(const CSpeedM& s) { return *s.m_pTSM; }
  static int InCount(const CSpeedM& s) { return s.m_nInCount; }
  static int OutCount(const CSpeedM& s) { return s.m_nOutCount; }
  static int Pending(const CSpeedM& s) { return s.m_nPending; }
  static int InLen(const CSpeedM& s) { return s.m_nInBufLen; }
  static int OutLen(const CSpeedM& s) { return s.m_nOutBufLen; }
  static int PlcLen(const CSpeedM& s) { return s.m_nPlcBufLen; }
  static int PlcStep(const CSpeedM& s) { return s.m_nPlcStep; }
  // The pointer goes into the processor's own region and ends with it, so tests fetch it anew
  // instead of keeping it across calls.
  static const short* Out(const CSpeedM& s) { return s.m_pOutBuf; }
};

namespace {

using Peer = CSpeedMPeer;

// Instances come from CreateISpeedMInst and must go back through its matching delete function, not
// through a plain delete. unique_ptr skips the deleter when it holds null, as after a refused
// rate.
struct Deleter {
  void operator()(ISpeedM* s) const { DeleteISpeedMInst(s); }
};
using SpeedPtr = std::unique_ptr<ISpeedM, Deleter>;

// The cast is unchecked: it relies on the factory building a CSpeedM, and p must not be null.
CSpeedM& Impl(const SpeedPtr& p) { return *static_cast<CSpeedM*>(p.get()); }

// Takes the rate in Hz; a rate of zero or less gives a null pointer.
SpeedPtr Make(int rate) { return SpeedPtr(CreateISpeedMInst(rate)); }

// A sine with a period of `period` samples, starting at sample `from`.
std::vector<short> Sine(int n, int period, int from = 0, double amplitude = 10000) {
  std::vector<short> v(static_cast<size_t>(n));
  // Because the phase counts from `from`, a later call can continue or deliberately shift an
  // earlier sine. The amplitude has to stay within 16 bits, as the cast does not clamp.
  for (int i = 0; i < n; ++i)
    v[static_cast<size_t>(i)] =
        static_cast<short>(std::lround(amplitude * std::sin(2 * M_PI * (from + i) / period)));
  return v;
}

TEST(SpeedM, SizesAndWindowsForEachRate) {
  struct Case {
    int fs, N, L, Ss, shift, step, plcWin, in, out, plc;
  };
  // The sizes follow from the rate: a frame N is 10 ms, the concealment window 3 ms, and the
  // input, output and concealment buffers 120, 240 and 50 ms. At 44100 Hz the overlap is cut to
  // 220, so the hop Ss takes the odd sample and L + Ss is still 441.
  const Case cases[] = {
      {8000, 80, 40, 40, 5, 102, 24, 960, 1920, 400},
      {16000, 160, 80, 80, 6, 51, 48, 1920, 3840, 800},
      {32000, 320, 160, 160, 7, 25, 96, 3840, 7680, 1600},
      {44100, 441, 220, 221, 8, 18, 132, 5292, 10584, 2205},
      {48000, 480, 240, 240, 8, 17, 144, 5760, 11520, 2400},
  };
  for (const Case& c : cases) {
    SpeedPtr s = Make(c.fs);
    ASSERT_NE(s, nullptr);
    const CTSM& e = Peer::Engine(Impl(s));
    EXPECT_EQ(e.FrameLen(), c.N) << c.fs;
    EXPECT_EQ(e.Overlap(), c.L) << c.fs;
    EXPECT_EQ(e.SynthesisHop(), c.Ss) << c.fs;
    EXPECT_EQ(e.Shift(), c.shift) << c.fs;
    EXPECT_EQ(e.PlcWinLen(), c.plcWin) << c.fs;
    EXPECT_EQ(Peer::InLen(Impl(s)), c.in) << c.fs;
    EXPECT_EQ(Peer::OutLen(Impl(s)), c.out) << c.fs;
    EXPECT_EQ(Peer::PlcLen(Impl(s)), c.plc) << c.fs;
    const short* w = e.Window();
    EXPECT_EQ(w[c.L - 1], 4096) << c.fs;
    // The step is 4096 / L cut to an integer, for example 4096 / 80 = 51 at 16 kHz. The ramp is
    // anchored at its end, so the rounding loss shows in the first weight: 4096 - 79 x 51 = 67.
    EXPECT_EQ(w[c.L - 1] - w[c.L - 2], c.step) << c.fs;
    EXPECT_EQ(w[0], 4096 - (c.L - 1) * c.step) << c.fs;
    const short* p = e.PlcWindow();
    const int m = c.plcWin;
    EXPECT_EQ(p[m - 1], 4096) << c.fs;
    // At 16 kHz this is 4096 - (47 x 80 x 51) / 48 = 4096 - 3995 = 101. The product has to be
    // formed before the division to get the same rounding.
    EXPECT_EQ(p[0], 4096 - ((m - 1) * c.L * c.step) / m) << c.fs;
  }
}

// 8 kHz (N 80, L 40, Ss 40), speed 1.1 (Sa 44): a constant input after a
// silent tail. No lag correlates, so lag 0 wins; the first frame fades in
// with the Q12 weights 118, 220, ... 4096, later ones overlap equal values.
TEST(SpeedM, EngineFramesOfAConstantInputAfterSilence) {
  CTSM e(10.0, 5.0, 8000);
  std::vector<short> in(300, 1000);
  std::vector<short> out(400, 0);
  ASSERT_TRUE(e.TSMinit(in.data(), out.data(), 300, 400, 1.1f));
  // Clears whatever TSMinit may have left, so that the zeros checked past sample 160 show how far
  // SpeedModify wrote.
  std::fill(out.begin(), out.end(), short{0});
  int used = -1;
  // The frames start at input 0, 44 and 88. The return value is the end of the last one, 88 + 80 =
  // 168, while `used` counts just the three hops.
  EXPECT_EQ(e.SpeedModify(in.data(), 300, out.data(), 40, 1.1f, used), 132 - 44 + 80);
  EXPECT_EQ(used, 132);  // three frames of 44
  // Writing starts at the overlap, 40, and moves on by the hop of 40 per frame, which gives 160.
  EXPECT_EQ(e.SynthesisPos(), 40 + 3 * 40);
  struct Sample {
    int index;
    short value;
  };
  // (1000 x w) >> 12 with w = 4096 - (39 - k) x 102
  for (const Sample& x : {Sample{0, 28}, Sample{1, 53}, Sample{20, 526}, Sample{38, 975}, Sample{39, 1000}})
    EXPECT_EQ(out[static_cast<size_t>(x.index)], x.value) << x.index;
  EXPECT_TRUE(std::all_of(out.begin() + 40, out.begin() + 160, [](short v) { return v == 1000; }));
  EXPECT_TRUE(std::all_of(out.begin() + 160, out.end(), [](short v) { return v == 0; }));
  // Too little input for a frame and its lag range.
  EXPECT_EQ(e.SpeedModify(in.data(), 239, out.data(), 40, 1.1f, used), -1);
}

TEST(SpeedM, NothingToPullRightAfterCreation) {
  SpeedPtr s = Make(16000);
  short out[480];
  // A new instance does hold 5 ms of silence, but that is less than one 10 ms granule and so
  // counts as nothing.
  EXPECT_EQ(s->GetOutDataLen_Byte(), 0);
  EXPECT_EQ(s->GetData(out, 30), 0);
  EXPECT_EQ(s->GetOutDataLen(), 0);
}

TEST(SpeedM, AtSpeedOneABlockComesBackBehindFiveMsOfSilence) {
  SpeedPtr s = Make(16000);
  std::vector<short> block = Sine(320, 40);
  ASSERT_EQ(s->Process(block.data(), 320, 1.0f, 1), 1);
  // 80 samples of silence and 320 of the block make 400, or 25 ms. Rounded down to whole granules
  // that is 320 samples, 640 bytes.
  EXPECT_EQ(s->GetOutDataLen_Byte(), 640);
  // Filled with 7 so that the leading zeros must have been written by GetData.
  std::vector<short> out(320, 7);
  ASSERT_EQ(s->GetData(out.data(), 20), 320);
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 80, [](short v) { return v == 0; }));
  EXPECT_TRUE(std::equal(out.begin() + 80, out.end(), block.begin()));
  // The block's last 5 ms follow as the next granule is complete.
  ASSERT_EQ(s->Process(block.data(), 320, 1.0f, 1), 1);
  ASSERT_EQ(s->GetData(out.data(), 10), 160);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 80, block.begin() + 240));
  EXPECT_TRUE(std::equal(out.begin() + 80, out.begin() + 160, block.begin()));
}

// Over seconds of blocks at speed one, pulled as they come, the output is
// the input behind 5 ms of silence, sample for sample, however the pulls
// fall against the output region's moves.
TEST(SpeedM, AStreamAtSpeedOneComesBackWholeBehindFiveMsOfSilence) {
  const struct {
    int rate, block_ms, pull_ms;
  } cases[] = {{8000, 20, 10}, {16000, 20, 20}, {16000, 30, 30}, {48000, 20, 10}, {44100, 10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, blocks of " << c.block_ms << " ms, pulls of " << c.pull_ms);
    SpeedPtr s = Make(c.rate);
    const int block = c.rate * c.block_ms / 1000;
    // A period of 37 does not divide the block lengths used here, so neighbouring blocks differ
    // and a lost or repeated block breaks the comparison.
    const std::vector<short> in = Sine(block * 200, 37);
    std::vector<short> out;
    std::vector<short> pulled(static_cast<size_t>(c.rate / 10));
    for (size_t at = 0; at < in.size(); at += static_cast<size_t>(block)) {
      ASSERT_EQ(s->Process(const_cast<short*>(in.data() + at), block, 1.0f, 1), 1) << at;
      for (int n; (n = s->GetData(pulled.data(), c.pull_ms)) > 0;) out.insert(out.end(), pulled.begin(), pulled.begin() + n);
    }
    const size_t silence = static_cast<size_t>(c.rate / 200);
    // Less than one granule may stay behind after the last pull, so the output falls short of the
    // input by less than 20 ms.
    ASSERT_GT(out.size(), in.size() - static_cast<size_t>(c.rate / 50));
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + silence, [](short v) { return v == 0; }));
    EXPECT_TRUE(std::equal(out.begin() + silence, out.end(), in.begin()));
  }
}

TEST(SpeedM, PullsLeaveInWholeTenMsGranules) {
  SpeedPtr s = Make(16000);
  std::vector<short> block = Sine(320, 40);
  ASSERT_EQ(s->Process(block.data(), 320, 1.0f, 1), 1);  // 25 ms with the silence
  EXPECT_EQ(s->GetOutDataLen(), 20);
  short out[480];
  // Asking for more than is held gives the whole granules there are, not a refusal.
  EXPECT_EQ(s->GetData(out, 30), 320);
  EXPECT_EQ(s->GetData(out, 30), 0);  // 5 ms left: less than a granule
}

TEST(SpeedM, FasterSpeedConsumes88AndProduces80SamplesPerFrame) {
  SpeedPtr s = Make(16000);
  CSpeedM& m = Impl(s);
  std::vector<short> signal = Sine(320 * 8, 120);
  // Below 30 ms of input nothing is synthesised.
  EXPECT_EQ(s->Process(signal.data(), 320, 1.1f, 1), 0);
  EXPECT_EQ(s->GetOutDataLen_Byte(), 0);
  EXPECT_EQ(Peer::Engine(m).AnalysisHop(), 88);
  EXPECT_EQ(Peer::Engine(m).SynthesisHop(), 80);

  int pushed = 320;
  int consumed = 0;
  const int out0 = Peer::OutCount(m);  // history, guard and the 5 ms initial tail
  EXPECT_EQ(out0, 1920 + 80 + 80);
  for (int b = 1; b < 8; ++b) {
    // Both counts are taken right around Process. The pulls at the end of the round lower
    // OutCount, so measuring across them would hide what was produced.
    const int before = Peer::OutCount(m);
    // Process appends the 320 new samples before the engine takes its share, so they are added
    // here to find what was used.
    const int inBefore = Peer::InCount(m) + 320;
    ASSERT_GE(s->Process(signal.data() + pushed, 320, 1.1f, 1), 1) << b;
    pushed += 320;
    const int produced = Peer::OutCount(m) - before;
    const int used = inBefore - Peer::InCount(m);
    ASSERT_EQ(produced % 80, 0) << b;
    // The hops are tied together: two frames, for instance, give 160 samples out and take 176 in.
    EXPECT_EQ(used, produced / 80 * 88) << b;
    consumed += used;
    short out[320];
    while (s->GetData(out, 20) > 0) {
    }
  }
  EXPECT_GT(consumed, 0);
  // Held audio counts the unprocessed input, less what frames already used.
  EXPECT_EQ(s->GetOutDataLen(), (Peer::OutCount(m) + Peer::InCount(m) - 1920 - 80 - Peer::Pending(m)) / 16);
}

TEST(SpeedM, FasterOutputKeepsThePitch) {
  SpeedPtr s = Make(16000);
  std::vector<short> signal = Sine(320 * 30, 80);  // 200 Hz
  std::vector<short> got;
  short out[320];
  for (int b = 0; b < 30; ++b) {
    s->Process(signal.data() + 320 * b, 320, 1.1f, 1);
    for (int n; (n = s->GetData(out, 20)) > 0;) got.insert(got.end(), out, out + n);
  }
  ASSERT_GT(got.size(), 4000u);
  // Upward zero crossings of the steady part stay 80 samples apart.
  std::vector<int> ups;
  // The first 1000 samples are skipped to leave out the initial silence and the start of the run.
  for (size_t i = 1000; i < got.size(); ++i)
    if (got[i - 1] < 0 && got[i] >= 0) ups.push_back(static_cast<int>(i));
  ASSERT_GT(ups.size(), 20u);
  // Plain resampling by 1.1 would bring the crossings to about 73 samples apart, outside the
  // tolerance of 2.
  for (size_t i = 1; i < ups.size(); ++i) EXPECT_NEAR(ups[i] - ups[i - 1], 80, 2) << i;
  // Less audio out than in: about 1 / 1.1 of it once the run is going.
  EXPECT_LT(got.size(), signal.size() * 95 / 100);
}

TEST(SpeedM, SpeedIsCappedAndWithoutVoiceItPlaysThrough) {
  struct Case {
    float speed;
    int vad;
    bool passThrough;
    int analysisHop;
  };
  // Speeds above 1.5 are held there: 80 x 1.5 = 120. A speed of 1.005, zero or below counts as
  // normal speed, and a NaN ends at the cap. A vad value other than 1 plays through at whatever
  // speed.
  const Case cases[] = {{2.0f, 1, false, 120}, {1.5f, 1, false, 120}, {1.3f, 0, true, 0}, {1.3f, 2, true, 0},
                        {1.005f, 1, true, 0}, {0.0f, 1, true, 0}, {-2.0f, 1, true, 0},
                        {std::nanf(""), 1, false, 120}};
  for (const Case& c : cases) {
    SpeedPtr s = Make(16000);
    std::vector<short> signal = Sine(640, 100);
    const int before = Peer::OutCount(Impl(s));
    s->Process(signal.data(), 640, c.speed, c.vad);
    if (c.passThrough) {
      EXPECT_EQ(Peer::OutCount(Impl(s)) - before, 640) << c.speed << " " << c.vad;
    } else {
      EXPECT_EQ(Peer::Engine(Impl(s)).AnalysisHop(), c.analysisHop) << c.speed;
    }
  }
}

TEST(SpeedM, BlocksThatDoNotFitAreRefused) {
  SpeedPtr s = Make(16000);
  std::vector<short> block = Sine(1920, 100);
  EXPECT_EQ(s->Process(block.data(), 0, 1.0f, 1), 3);
  EXPECT_EQ(s->Process(block.data(), 1920, 1.0f, 1), 3);  // not less than the input room
  EXPECT_EQ(s->Process(nullptr, 320, 1.0f, 1), 3);
  // Nobody pulls: the output region (240 ms, 125 ms of it taken) fills up.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s->Process(block.data(), 320, 1.0f, 1), 1) << i;
  // The output count starts at 2080 and five blocks bring it to 3680. A sixth would need 4000,
  // more than the 3840 samples of the region, and a refused block can be offered again after a
  // pull.
  EXPECT_EQ(s->Process(block.data(), 320, 1.0f, 1), 3);
  short out[320];
  EXPECT_EQ(s->GetData(out, 20), 320);
  EXPECT_EQ(s->Process(block.data(), 320, 1.0f, 1), 1);
}

TEST(SpeedM, ConcealmentRepeatsThePeriodAndFadesAfter60Ms) {
  SpeedPtr s = Make(16000);
  CSpeedM& m = Impl(s);
  std::vector<short> voice = Sine(960, 100);
  short out[960];
  for (int b = 0; b < 3; ++b) ASSERT_EQ(s->Process(voice.data() + 320 * b, 320, 1.0f, 1), 1);
  ASSERT_EQ(s->GetData(out, 40), 640);

  std::vector<int> peaks;
  for (int call = 0; call < 10; ++call) {
    const int n = s->PLC(10);
    ASSERT_GE(n, 160) << call;
    // The newest n samples lie at the end of the output, and must be read before the pulls below
    // move the count.
    const short* fresh = Peer::Out(m) + Peer::OutCount(m) - n;
    int peak = 0;
    for (int i = 0; i < n; ++i) peak = std::max(peak, std::abs(int{fresh[i]}));
    peaks.push_back(peak);
    while (s->GetData(out, 10) > 0) {
    }
  }
  EXPECT_EQ(Peer::PlcStep(m), 100);  // one period of the sine
  EXPECT_GT(s->GetOutPLCLen(), 60);
  // Full level until 60 ms are concealed, then each call lower.
  EXPECT_GT(peaks[0], 9000);
  size_t firstLower = 0;
  for (size_t i = 1; i < peaks.size(); ++i) {
    // A drop of more than a tenth marks the start of the fade; smaller differences come from where
    // the sine is sampled. If no call drops, firstLower stays 0 and the assertion after the loop
    // fails.
    if (peaks[i] < peaks[i - 1] * 9 / 10) {
      firstLower = i;
      break;
    }
  }
  ASSERT_GE(firstLower, 4u);
  for (size_t i = firstLower + 1; i < peaks.size(); ++i) {
    EXPECT_LT(peaks[i], peaks[i - 1]) << i;
    // The lower bound makes sure the level fades in steps and is not cut off at once.
    EXPECT_GT(peaks[i], peaks[i - 1] / 2) << i;
  }

  // The next decoded block ends the concealment.
  EXPECT_EQ(s->Process(voice.data(), 320, 1.0f, 1), 1);
  EXPECT_EQ(s->GetOutPLCLen(), 0);
}

TEST(SpeedM, SynthesisResumesAfterAConcealmentEnds) {
  SpeedPtr s = Make(16000);
  std::vector<short> voice = Sine(320 * 16, 100);
  short out[960];
  for (int b = 0; b < 4; ++b) s->Process(voice.data() + 320 * b, 320, 1.1f, 1);
  while (s->GetData(out, 20) > 0) {
  }
  // The block after a concealment links in and resets the engine.
  ASSERT_EQ(s->PLC_Mix(voice.data() + 320 * 4, 320, 1, 1), 1);
  while (s->GetData(out, 20) > 0) {
  }
  int pulled = 0;
  for (int b = 5; b < 16; ++b) {
    s->Process(voice.data() + 320 * b, 320, 1.1f, 1);
    for (int n; (n = s->GetData(out, 20)) > 0;) pulled += n;
  }
  // Eleven blocks at 1.1 come to about ten blocks of output. Seven leave room for input still
  // held, yet fail if the engine stays idle after the reset.
  EXPECT_GT(pulled, 320 * 7);
}

TEST(SpeedM, ConcealmentFirstPassesOnTheUnprocessedInput) {
  SpeedPtr s = Make(16000);
  CSpeedM& m = Impl(s);
  std::vector<short> voice = Sine(640, 100);
  ASSERT_EQ(s->Process(voice.data(), 320, 1.2f, 1), 0);  // held for synthesis
  const int before = Peer::OutCount(m);
  EXPECT_GE(s->PLC(10), 160);
  EXPECT_EQ(Peer::InCount(m), 160);  // 160 of 320 moved out as they were
  EXPECT_TRUE(std::equal(Peer::Out(m) + before, Peer::Out(m) + before + 100, voice.begin()));
}

TEST(SpeedM, PlcMixModes) {
  SpeedPtr s = Make(16000);
  std::vector<short> voice = Sine(640, 100);
  EXPECT_EQ(s->PLC_Mix(voice.data(), 320, 1, 5), -2);
  EXPECT_EQ(s->PLC_Mix(voice.data(), 0, 1, 1), 3);
  // With mode 0 the length matters: 100 samples give 0, while 320 are accepted.
  EXPECT_EQ(s->PLC_Mix(voice.data(), 100, 1, 0), 0);  // too little to align
  EXPECT_EQ(s->PLC_Mix(voice.data(), 320, 1, 0), 1);
  EXPECT_EQ(s->PLC_reset(), 1);
}

// The block after a concealment with its phase off: linked as it is (mode 1)
// it jumps at the seam, aligned (mode 0) it joins smoothly.
TEST(SpeedM, AlignedLinkJoinsWithoutAJump) {
  struct Case {
    int mode;
    bool smooth;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}}) {
    SpeedPtr s = Make(16000);
    CSpeedM& m = Impl(s);
    std::vector<short> voice = Sine(640, 100);
    for (int b = 0; b < 2; ++b) ASSERT_EQ(s->Process(voice.data() + 320 * b, 320, 1.0f, 1), 1);
    const int seam = Peer::OutCount(m);
    // The block should go on at sample 640 but starts 37 samples later. Joined as it is, the
    // signal would go from about 6374 to about -9921 in one step.
    std::vector<short> next = Sine(480, 100, 640 + 37);
    ASSERT_EQ(s->PLC_Mix(next.data(), 480, 1, c.mode), 1);
    ASSERT_GT(Peer::OutCount(m), seam + 100);
    int jump = 0;
    for (int i = seam - 60; i < seam + 100; ++i)
      jump = std::max(jump, std::abs(Peer::Out(m)[i] - Peer::Out(m)[i - 1]));
    if (c.smooth) {
      // The sine itself moves by at most 10000 x 2 pi / 100, about 628 per sample, so 800 leaves
      // little room for a seam.
      EXPECT_LT(jump, 800) << c.mode;
    } else {
      EXPECT_GT(jump, 3000) << c.mode;
    }
  }
}

TEST(SpeedM, RatesAreCheckedAndResetTSMReallocates) {
  EXPECT_EQ(CreateISpeedMInst(0), nullptr);
  EXPECT_EQ(CreateISpeedMInst(-16000), nullptr);
  EXPECT_EQ(DeleteISpeedMInst(nullptr), 0);
  SpeedPtr s = Make(16000);
  s->SetInBufferLen(10);  // never below what Reset uses
  EXPECT_EQ(s->ResetTSM(8000), 0);
  EXPECT_EQ(Peer::InLen(Impl(s)), 960);
  EXPECT_EQ(Peer::Engine(Impl(s)).FrameLen(), 80);
  // A refused rate leaves the 8 kHz engine in place, which the frame length and the block below
  // confirm.
  EXPECT_EQ(s->ResetTSM(3), -1);
  EXPECT_EQ(Peer::Engine(Impl(s)).FrameLen(), 80);
  std::vector<short> block = Sine(160, 40);
  EXPECT_EQ(s->Process(block.data(), 160, 1.0f, 1), 1);
  short out[160];
  EXPECT_EQ(s->GetData(out, 10), 80);
}

TEST(SpeedM, InsideVadKeepsTheStoredFlag) {
  SpeedPtr s = Make(16000);
  s->SetInsideVAD(true);
  std::vector<short> block = Sine(320, 100);
  const int before = Peer::OutCount(Impl(s));
  // With the passed flag of 1 in force, these 20 ms would be held for synthesis and the output
  // count would not move.
  s->Process(block.data(), 320, 1.2f, 1);  // stored flag 0: plays through
  EXPECT_EQ(Peer::OutCount(Impl(s)) - before, 320);
}

}  // namespace

/*
 * Checks CSignalAnalysis_Module, which measures a block's level, silence and saturation and passes
 * the block on. The place given at construction picks the route: the stages before the echo
 * canceller forward float samples to the connected module, while those after it hand 16-bit
 * samples to a capture or playback receiver. A block is checked, brought to the module's rate as
 * float, measured, then delivered, and a failing step ends the call with an error code. The last
 * test swaps receivers on one thread while blocks flow on another.
 */
#include "audio/AudioEngine/aqe/tnd_ae_signal_analysis_module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"
#include "audio/AudioEngine/common/i_capture_receiver.h"
#include "audio/AudioEngine/common/i_playback_receiver.h"
#include "audio/AudioEngine/common/i_tnd_media_process.h"
#include "audio/codec/tnd_resample.h"

namespace {

using aqe_test::AqeTest;
using aqe_test::MakeBlock;
using aqe_test::Unread;

using SAPtr = CCmComAutoPtr<CSignalAnalysis_Module>;

// Gives a module that is ready for input. Start matters because a stopped module refuses blocks
// with 20001.
SAPtr MakeSA(PlaceType place) {
  SAPtr m(new CSignalAnalysis_Module(place));
  m->InitPara();
  m->Start();
  return m;
}

// Serves as both kinds of receiver, so one object can record either route. It keeps copies of
// samples, format and property for checks after the call.
struct Receivers : ICaptureReceiver, IPlaybackReceiver {
  int OnCaptureData(int channel, CTndAeMediaBlock* block) override {
    lastChannel = channel;
    Keep(block);
    return result;
  }
  int OnPlaybackData(CTndAeMediaBlock* block) override {
    Keep(block);
    return result;
  }
  void Keep(CTndAeMediaBlock* block) {
    ++calls;
    samples = Unread<short>(block);
    format = block->m_WaveFormat;
    property = *block->GetProperty();
  }
  // Atomic because the last test reads it on the control thread while blocks arrive on another;
  // the other fields are plain and are not read across threads there.
  std::atomic<int> calls{0};
  int lastChannel = -2;
  // Set to nonzero to play a failing receiver.
  int result = 0;
  std::vector<short> samples;
  TNDWAVEFORMAT format{};
  TNDAEAudioProperty property{};
};

// Takes what a module forwards.
class Sink : public CBaseModule {
 public:
  int OnInputData(CTndAeMediaBlock* block, int) override {
    ++calls;
    floats = Unread<float>(block);
    property = *block->GetProperty();
    format = block->m_WaveFormat;
    return 0;
  }
  using CBaseModule::OnInputData;
  int calls = 0;
  std::vector<float> floats;
  TNDAEAudioProperty property{};
  TNDWAVEFORMAT format{};
};

// For a sine the RMS is amplitude / sqrt(2): 4634 gives about 3277, a tenth of 32768, which is the
// -20 dB used below.
std::vector<short> Tone(size_t n, double amplitude, int rate, double hz = 440.0) {
  std::vector<short> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<short>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  return v;
}

class SignalAnalysisModuleTest : public AqeTest {};

TEST_F(SignalAnalysisModuleTest, MicrophoneInputIsAnalysedFilteredAndForwarded) {
  SAPtr sa = MakeSA(PRE_PROC_BEFORE_AEC);
  CCmComAutoPtr<Sink> sink(new Sink);
  ASSERT_EQ(sa->Connect(sink.Get()), 0);
  sink->Start();

  struct Case {
    const char* what;
    std::vector<short> samples;  // 20 ms at 16 kHz
    int zero;
    int saturate;
  };
  std::vector<short> silence(320, 0);
  std::vector<short> clipped = silence;
  // Only the second 10 ms is raised to 31000, so saturation in one part must be enough to flag the
  // whole 20 ms block.
  std::fill(clipped.begin() + 160, clipped.end(), 31000);
  const Case cases[] = {
      {"silence", silence, 1, 0},
      {"a part at 31000", clipped, 0, 1},
      {"a -20 dB tone", Tone(320, 4634, 16000), 0, 0},
  };
  // The tone has to stay last, because the level checks after the loop read what the final block
  // left in the sink and the module.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TndAeBlockRef block(MakeBlock(16000, c.samples));
    ASSERT_EQ(sa->OnInputData(block.get(), 20), 0);
    ASSERT_EQ(sink->floats.size(), 320u);
    EXPECT_EQ(sink->property.dwSize, 148u);
    EXPECT_EQ(sink->property.bZero, c.zero);
    EXPECT_EQ(sink->property.bAnalysisFlag, c.saturate);
    EXPECT_EQ(sink->property.dataType, AE_FLOAT_32_TYPE);
    EXPECT_EQ(sink->format.nBlockAlign, 4);
    void* zero = nullptr;
    ASSERT_EQ(sa->GetPara(INFO_ZERO_FIG, zero), 0);
    EXPECT_EQ(*static_cast<signed char*>(zero), c.zero);
  }
  // The last block's level: whole dB of its last 10 ms part; the record in dB / 100.
  EXPECT_NEAR(sink->property.dwEnerge, -20.0f, 0.2f);
  void* level = nullptr;
  sa->GetPara(INFO_AUDIO_LEVEL, level);
  // The parameter holds the block's level divided by 100: -20 becomes -0.2.
  EXPECT_NEAR(*static_cast<float*>(level), -0.2f, 0.002f);
  EXPECT_FLOAT_EQ(sa->GetAnalysisRecord().audioLevel, sink->property.dwEnerge);
  // Silence at the microphone: -90 dB from the full analysis.
  TndAeBlockRef quiet(MakeBlock(16000, silence));
  sa->OnInputData(quiet.get(), 20);
  // This route reports silence as -90, unlike the -10000 of the quick measurement used after the
  // echo canceller.
  EXPECT_EQ(sink->property.dwEnerge, -90.0f);
}

TEST_F(SignalAnalysisModuleTest, QuickLevelOfSilenceIsMinus10000AndTheBlockGoesToTheCaptureReceiver) {
  SAPtr sa = MakeSA(PRE_PROC_AFTER_AEC);
  Receivers r;
  sa->SetChannelID(3);
  TndAeBlockRef dropped(MakeBlock(16000, std::vector<short>(160, 0)));
  // Having no receiver is not an error on this route, unlike a missing successor on the forwarding
  // route.
  EXPECT_EQ(sa->OnInputData(dropped.get(), 10), 0);  // no receiver: dropped
  ASSERT_EQ(sa->SetCaptReceiver(&r), 0);
  std::vector<short> samples(320, 0);
  samples[7] = -3;  // the round trip through float keeps it
  TndAeBlockRef block(MakeBlock(16000, samples));
  ASSERT_EQ(sa->OnInputData(block.get(), 20), 0);
  // One call, not two: the block dropped earlier was not kept for the receiver that came later.
  ASSERT_EQ(r.calls, 1);
  EXPECT_EQ(r.lastChannel, 3);
  EXPECT_EQ(r.samples, samples);
  EXPECT_EQ(r.format.nBlockAlign, 2);
  EXPECT_EQ(r.property.dataType, AE_SHORT_16_TYPE);
  EXPECT_LT(r.property.dwEnerge, -9000.0f);  // -3 in one sample: barely above silence
  TndAeBlockRef silent(MakeBlock(16000, std::vector<short>(160, 0)));
  // A new module, so that the blocks measured above cannot influence the level of pure silence.
  SAPtr fresh = MakeSA(PRE_PROC_AFTER_AEC);
  fresh->SetCaptReceiver(&r);
  fresh->OnInputData(silent.get(), 10);
  EXPECT_EQ(r.property.dwEnerge, -10000.0f);
  r.result = 5;
  TndAeBlockRef another(MakeBlock(16000, std::vector<short>(160, 0)));
  // The receiver's own code 5 does not come through; the caller sees the module's general failure
  // code.
  EXPECT_EQ(fresh->OnInputData(another.get(), 10), 20001);  // the receiver's failure
}

TEST_F(SignalAnalysisModuleTest, SpeakerOutputIsConvertedToItsRateTrimmedAndHandedOut) {
  SAPtr sa = MakeSA(POST_PROC_AFTER_AEC);
  // Sets the rate that output is converted to. Without it the default of 16000 would hold and the
  // block would need no conversion.
  int32_t rate = 48000;
  ASSERT_EQ(sa->SetPara(SAMPLERATE, &rate), 0);
  Receivers r;
  sa->SetPlayReceiver(&r);
  const std::vector<short> tone = Tone(160, 8000, 16000);
  TndAeBlockRef block(MakeBlock(16000, tone));
  ASSERT_EQ(sa->OnInputData(block.get(), 10), 0);
  ASSERT_EQ(r.calls, 1);
  EXPECT_EQ(r.format.nSamplesPerSec, 48000u);
  EXPECT_EQ(r.format.nAvgBytesPerSec, 96000u);
  // 10 ms at 48 kHz is 480 samples, and at 2 bytes each the format gives 96000 bytes per second.
  EXPECT_EQ(r.samples.size(), 480u);
  // The same samples a converter of its own gives.
  CtndResample ref(16000, 48000);
  std::vector<float> in(tone.begin(), tone.end()), out(480);
  // The reference converter is new and sees the same first block as the module's, so the outputs
  // can be compared sample by sample.
  ref.resample(in.data(), 160, out.data(), 480);
  for (size_t i = 0; i < 480; ++i) EXPECT_EQ(r.samples[i], static_cast<short>(out[i])) << i;
  void* level = nullptr;
  sa->GetPara(INFO_AUDIO_LEVEL, level);
  EXPECT_FLOAT_EQ(*static_cast<float*>(level), r.property.dwEnerge / 100.0f);

  // A block holding more than the duration: exactly the duration goes out.
  TndAeBlockRef longer(MakeBlock(48000, std::vector<short>(960, 100)));
  // 960 samples at 48 kHz are 20 ms, but 10 ms is asked for, so 480 go out. The rate already
  // matches, which is why the values stay exactly 100.
  ASSERT_EQ(sa->OnInputData(longer.get(), 10), 0);
  EXPECT_EQ(r.samples, std::vector<short>(480, 100));
}

TEST_F(SignalAnalysisModuleTest, SwitchedOffItPassesTheBlockUnmeasured) {
  SAPtr sa = MakeSA(POST_PROC_BEFORE_AEC);
  signed char off = 0;
  sa->SetPara(STATUS, &off);
  CCmComAutoPtr<Sink> sink(new Sink);
  sa->Connect(sink.Get());
  const std::vector<short> tone = Tone(160, 8000, 16000);
  TndAeBlockRef block(MakeBlock(16000, tone));
  // A marker: a measurement would replace 42, so finding it in the sink proves that none was
  // stored.
  block->GetProperty()->dwEnerge = 42.0f;
  ASSERT_EQ(sa->OnInputData(block.get(), 10), 0);
  ASSERT_EQ(sink->floats.size(), 160u);
  // The switch turns off the measuring alone; the conversion from 16-bit to float still takes
  // place.
  for (size_t i = 0; i < 160; ++i) EXPECT_EQ(sink->floats[i], static_cast<float>(tone[i]));
  EXPECT_EQ(sink->property.dwEnerge, 42.0f);
}

TEST_F(SignalAnalysisModuleTest, RefusalsAndFailures) {
  SAPtr sa = MakeSA(PRE_PROC_BEFORE_AEC);
  TndAeBlockRef block(MakeBlock(16000, std::vector<short>(160, 0)));
  EXPECT_EQ(sa->OnInputData(nullptr, 10), 20002);
  // 15 is not a multiple of 10 ms, and a bad duration has its own code, 20003.
  EXPECT_EQ(sa->OnInputData(block.get(), 15), 20003);
  EXPECT_EQ(sa->OnInputData(block.get(), 10), 20001);  // no successor ran
  sa->Stop();
  TndAeBlockRef untouched(MakeBlock(16000, std::vector<short>(160, 0)));
  EXPECT_EQ(sa->OnInputData(untouched.get(), 10), 20001);  // stopped: nothing happens
  // The type is still 16-bit, so a stopped module returns before it converts the block to float.
  EXPECT_EQ(untouched->GetProperty()->dataType, AE_SHORT_16_TYPE);

  // Too little data for the duration.
  SAPtr at3 = MakeSA(PRE_PROC_AFTER_AEC);
  TndAeBlockRef shortBlock(MakeBlock(16000, std::vector<short>(100, 0)));
  // 100 samples take 400 bytes as float, which is the length in the trace line, while 10 ms at 16
  // kHz needs 160 samples or 640 bytes.
  EXPECT_EQ(at3->OnInputData(shortBlock.get(), 10), 20001);
  EXPECT_TRUE(HasLine("[AE AQE SA] DoSignalAnalysis Error!  pDataBlock_in->GetLeftLength() = 400"));
  // A failed rate conversion ends the call.
  TndAeBlockRef shortAt48(MakeBlock(48000, std::vector<short>(100, 0)));
  // At 48 kHz the block must first be converted to 16 kHz, and 100 samples fall short of the 480
  // that 10 ms needs.
  EXPECT_EQ(at3->OnInputData(shortAt48.get(), 10), 20001);
  EXPECT_TRUE(HasLine("[AE AQE SA] ResampleEx Error! ret = 20044"));

  CTndAeMediaBlock* in = block.get();
  // DoSignalAnalysis works on float data. Marked as 16-bit, the block is refused with 20004 before
  // its length matters.
  in->GetProperty()->dataType = AE_SHORT_16_TYPE;
  TndAeBlockRef out(new CTndAeMediaBlock(12000));
  EXPECT_EQ(at3->DoSignalAnalysis(in, out.get(), 10), 20004);
  EXPECT_EQ(at3->DoSignalAnalysis(nullptr, out.get(), 10), 20002);
  EXPECT_EQ(at3->DoSignalAnalysis(in, nullptr, 10), 20002);
}

TEST_F(SignalAnalysisModuleTest, ParametersAndReceivers) {
  SAPtr sa(new CSignalAnalysis_Module(PRE_PROC_AFTER_AEC));
  EXPECT_EQ(sa->GetPlace(), PRE_PROC_AFTER_AEC);
  EXPECT_EQ(sa->GetStatus(), 1);
  EXPECT_EQ(sa->GetSupportSampRate(), 16000);
  void* out = &out;
  EXPECT_EQ(sa->GetPara(INFO_BUFFER_LEN, out), 20001);
  // The refused type leaves the pointer as it was, so it still holds its own address.
  EXPECT_EQ(out, static_cast<void*>(&out));
  EXPECT_EQ(sa->GetPara(LEVEL, out), 20001);
  int32_t v = 1;
  EXPECT_EQ(sa->SetPara(LEVEL, &v), 20001);
  EXPECT_EQ(sa->SetPara(INFO_CUR_GAIN, &v), 20001);
  EXPECT_EQ(sa->SetPara(STATUS, nullptr), 20002);
  EXPECT_EQ(sa->SetPara(INFO_SNR, nullptr), 20002);
  int32_t place = POST_PROC_AFTER_AEC;
  EXPECT_EQ(sa->SetPara(PLACE, &place), 0);
  EXPECT_EQ(sa->GetPlace(), POST_PROC_AFTER_AEC);
  EXPECT_EQ(sa->InitPara(), 0);
  // InitPara restores defaults but not the place, so a module keeps its route when it is set up
  // again.
  EXPECT_EQ(sa->GetPlace(), POST_PROC_AFTER_AEC);  // kept

  Receivers a, b;
  EXPECT_EQ(sa->RmvCaptReceiver(&a), 0);  // none held
  EXPECT_EQ(sa->SetCaptReceiver(&a), 0);
  // Removal must name the receiver that is held: with a in place, b is refused, while removing
  // from an empty place succeeds.
  EXPECT_EQ(sa->RmvCaptReceiver(&b), 20001);
  EXPECT_EQ(sa->RmvCaptReceiver(&a), 0);
  EXPECT_EQ(sa->SetPlayReceiver(&a), 0);
  EXPECT_EQ(sa->RmvPlayReceiver(&b), 20001);
  EXPECT_EQ(sa->RmvPlayReceiver(&a), 0);
  lines.clear();
  sa->ParaTrace();
  EXPECT_TRUE(HasLine("AQE:  ParaTrace: CSA_Info: m_status=1 m_place=1 m_sampRate=16000"));
}

// Receivers come and go on the control thread while blocks flow: a block is
// never handed to a receiver after its removal returned.
TEST_F(SignalAnalysisModuleTest, ReceiversChangeWhileBlocksFlow) {
  set_external_trace_mask(-1);
  SAPtr sa = MakeSA(PRE_PROC_AFTER_AEC);
  Receivers r;
  std::atomic<bool> done{false};
  std::atomic<int> afterRemoval{0};
  std::thread control([&] {
    for (int i = 0; i < 200; ++i) {
      sa->SetCaptReceiver(&r);
      sa->RmvCaptReceiver(&r);
      const int before = r.calls.load();
      // The receiver is already removed here, so the count must stand still between the two reads;
      // a change means a block was still being delivered.
      if (r.calls.load() != before) afterRemoval++;
    }
    done = true;
  });
  int blocks = 0;
  // Feeds blocks for as long as the control thread swaps receivers. A block that finds no receiver
  // is dropped, so the calls can be fewer than the blocks.
  while (!done.load()) {
    TndAeBlockRef block(MakeBlock(16000, std::vector<short>(160, 1)));
    sa->OnInputData(block.get(), 10);
    ++blocks;
  }
  // Joined before r and the counters leave scope, since the thread uses them by reference.
  control.join();
  EXPECT_EQ(afterRemoval.load(), 0);
  EXPECT_LE(r.calls.load(), blocks);
}

}  // namespace

/*
 * Drives the echo-cancelling stage from outside and checks what comes out, what the engine counted
 * and what was logged. The fixture links a far-end buffer, the stage and a recording sink: Play
 * fills the buffer, Capture sends a microphone block through the one-block entry, and that entry
 * draws its far end from the buffer. Tests that choose the far end themselves call the pairing
 * form of OnInputData, or DoAECProcess, which writes to a block of the caller. The engine exists
 * only once a block has reached the canceller; GetEngine gives null before that.
 */
#include "audio/AudioEngine/aqe/tnd_ae_aec_module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "audio/AudioEngine/aqe/aec/tnd_aec_engine.h"
#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"
#include "audio/AudioEngine/aqe/tnd_ae_buffer_module.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_capture_status.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_play_status.h"

namespace {

using aqe_test::AqeTest;
using aqe_test::FloatSink;
using aqe_test::MakeBlock;
using aqe_test::Unread;

// The amplitude is the standard deviation, so it must be above 0 and single samples go well beyond
// it. A given seed yields the same samples again, which keeps a failing run repeatable.
std::vector<float> Noise(size_t n, float amplitude, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> d(0, amplitude);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

// A captured float block of ms of noise at rate.
CTndAeMediaBlock* Captured(int rate, int ms, unsigned seed = 1, float amplitude = 1000) {
  // The division comes first, so the count is exact only for rates that are whole thousands: 48000
  // Hz and 20 ms give 48 * 20 = 960 samples.
  CTndAeMediaBlock* b = MakeBlock(rate, Noise(size_t(rate / 1000 * ms), amplitude, seed));
  b->GetProperty()->bCapture = 1;
  return b;
}

// An empty float block of rate Hz with room for capacity bytes.
CTndAeMediaBlock* Empty(int rate, unsigned capacity = 12000) {
  auto* b = new CTndAeMediaBlock(capacity);
  aqe_test::SetFormat(b, rate, 4);
  return b;
}

// Keeps every block it is given, with its property record.
class KeepingSink : public FloatSink {
 public:
  // The property record is copied because the block may be gone when the test looks at it; the
  // base class then stores the samples. Overriding this overload hides the others of the base,
  // hence the using declaration below.
  int OnInputData(CTndAeMediaBlock* block, int ms) override {
    given.push_back(block);
    props.push_back(*block->GetProperty());
    lengths.push_back(ms);
    return FloatSink::OnInputData(block, ms);
  }
  using CBaseModule::OnInputData;
  std::vector<CTndAeMediaBlock*> given;  // for identity only
  std::vector<TNDAEAudioProperty> props;
  std::vector<int> lengths;
};

class AecModuleTest : public AqeTest {
 protected:
  void SetUp() override {
    AqeTest::SetUp();
    g_AETraceLevel = 200;  // the stage's detailed lines
    aec = CCmComAutoPtr<CAEC_Module>(new CAEC_Module(IN_AEC));
    next = CCmComAutoPtr<KeepingSink>(new KeepingSink);
    far = CCmComAutoPtr<CBuffer_Module>(new CBuffer_Module(POST_PROC_BEFORE_AEC));
    far->Start();
    ASSERT_EQ(aec->Connect(next.Get()), 0);
    // Makes far the source of the one-block entry: a Capture then takes as many milliseconds from
    // it as the microphone block lasts, or silence if it holds less.
    ASSERT_EQ(aec->ConnectSingleBuffer(far.Get()), 0);
    aec->Start();
  }
  void TearDown() override {
    aec->Stop();
    aec->UnConnectSingleBuffer(far.Get());
    AqeTest::TearDown();
  }
  // Far-end float blocks of 10 ms at 16 kHz, marked as played audio.
  void Play(int ms, unsigned seed, float amplitude = 1000) {
    // A length such as 25 would play 30 ms, as blocks are whole. The seed moves with t, so the
    // blocks differ. A failed ASSERT here leaves only this helper, and the test itself goes on.
    for (int t = 0; t < ms; t += 10) {
      TndAeBlockRef b(MakeBlock(16000, Noise(160, amplitude, seed + unsigned(t))));
      ASSERT_EQ(far->OnInputData(b.get(), 10), 0);
    }
  }
  int Capture(int rate, int ms, unsigned seed = 1) {
    TndAeBlockRef b(Captured(rate, ms, seed));
    return aec->OnInputData(b.get(), ms);
  }

  CCmComAutoPtr<CAEC_Module> aec;
  CCmComAutoPtr<KeepingSink> next;
  CCmComAutoPtr<CBuffer_Module> far;
};

TEST_F(AecModuleTest, AnEmptyFarEndIsReplacedBySilence) {
  EXPECT_EQ(Capture(16000, 20), 0);
  ASSERT_EQ(next->blocks.size(), 1u);
  EXPECT_EQ(next->blocks[0].size(), 320u);
  EXPECT_EQ(next->lengths[0], 20);
  EXPECT_EQ(next->rates[0], 16000);
  ASSERT_NE(aec->GetEngine(), nullptr);
  EXPECT_EQ(aec->GetEngine()->frames(), 2);  // two 10 ms frames against the silence
  EXPECT_EQ(aec->GetEngine()->farAverage(), 0.0f);
  EXPECT_TRUE(HasLine("Net buffer is empty,  Send NULL !!"));
  // The same with the playback side muted names the mute.
  aec->SetPlaybackMuteStatus(1);
  EXPECT_EQ(Capture(16000, 10), 0);
  EXPECT_TRUE(HasLine("Playback is mute!!"));
  EXPECT_EQ(next->blocks.size(), 2u);
}

TEST_F(AecModuleTest, BufferedFarEndIsTakenBlockForBlock) {
  Play(50, 7);
  EXPECT_EQ(Capture(16000, 20), 0);
  // The far end shrinks by the length of the microphone block: 50 - 20 = 30, then 30 - 30 = 0.
  EXPECT_EQ(far->GetBufferLen(), 30);
  EXPECT_EQ(Capture(16000, 30), 0);
  EXPECT_EQ(far->GetBufferLen(), 0);
  ASSERT_EQ(next->blocks.size(), 2u);
  EXPECT_GT(aec->GetEngine()->frames(), 0);
  // Less buffered than the block lasts: silence, and the buffer keeps its 10 ms.
  Play(10, 9);
  EXPECT_EQ(Capture(16000, 20), 0);
  EXPECT_EQ(far->GetBufferLen(), 10);
  EXPECT_EQ(next->blocks.size(), 3u);
}

// Checks the hand-over and not the quality of the measures: near and far noise use unrelated
// seeds, and each expected value is whatever the engine reports after the same last block.
TEST_F(AecModuleTest, TheCancellersMeasuresGoIntoTheOutputRecord) {
  for (unsigned i = 0; i < 30; ++i) {
    Play(10, 100 + i, 3000);
    ASSERT_EQ(Capture(16000, 10, 200 + i), 0);
  }
  const CAEC* engine = aec->GetEngine();
  // p refers into props, which the next Capture may reallocate, so it is read only before that
  // call.
  const TNDAEAudioProperty& p = next->props.back();
  EXPECT_EQ(p.nEchoPresent, engine->echoPresent());
  EXPECT_EQ(p.nEchoIndicator, engine->echoIndicator());
  EXPECT_EQ(p.fNoiseLevel, engine->noiseDb());
  EXPECT_EQ(p.fSpeechLevel, engine->speechLevel());
  EXPECT_EQ(p.fSnr, engine->meanSnr());
  EXPECT_EQ(p.fGainFloorDb, engine->gainFloorDb());
  EXPECT_EQ(p.bCapture, 1);
  EXPECT_EQ(p.dataType, AE_FLOAT_32_TYPE);
  // No shared record: the volume handed on is 1; with one, its volume.
  EXPECT_EQ(aec->GetLastMicVolume(), 1);
  ModuleInfoShared shared{8, 40000};
  // The stage goes on using this local record, so it has to be withdrawn before the test returns;
  // TearDown still calls into the stage.
  aec->SetModuleInfoShared(&shared);
  ASSERT_EQ(Capture(16000, 10), 0);
  EXPECT_EQ(aec->GetLastMicVolume(), 40000);
  aec->RmvModuleInfoShared(&shared);
}

// Two ways past the canceller differ: a playback block is dropped although the answer is 0, while
// a stage with status 0 hands on the very same block, samples unchanged. In neither case is an
// engine built.
TEST_F(AecModuleTest, PlaybackBlocksAndStatusZeroPassNothingThroughTheCanceller) {
  TndAeBlockRef played(Captured(16000, 10));
  played->GetProperty()->bCapture = 0;
  EXPECT_EQ(aec->OnInputData(played.get(), 10), 0);
  EXPECT_TRUE(next->blocks.empty());
  EXPECT_EQ(aec->GetEngine(), nullptr);

  signed char off = 0;
  ASSERT_EQ(aec->SetPara(STATUS, &off), 0);
  TndAeBlockRef mic(Captured(16000, 20));
  const std::vector<float> before = Unread<float>(mic.get());
  EXPECT_EQ(aec->OnInputData(mic.get(), 20), 0);
  ASSERT_EQ(next->given.size(), 1u);
  EXPECT_EQ(next->given[0], mic.get());
  EXPECT_EQ(next->blocks[0], before);
  EXPECT_EQ(aec->GetEngine(), nullptr);
}

// SetPara takes the rate without complaint and the refusal comes with the block. The one-block
// entry hides it behind 0, so the pairing form is called too, to see the code.
TEST_F(AecModuleTest, AWorkingRateAbove48kRefusesEveryBlock) {
  int32_t rate = 96000;
  ASSERT_EQ(aec->SetPara(SAMPLERATE, &rate), 0);
  EXPECT_EQ(Capture(16000, 10), 0);  // the entry answers 0 once it offered the block
  TndAeBlockRef mic(Captured(16000, 10)), net(Captured(16000, 10));
  EXPECT_EQ(aec->OnInputData(net.get(), 10, mic.get(), 10), 20001);
  EXPECT_TRUE(HasLine("SupportRate Error! Not support 96000"));
  EXPECT_TRUE(next->blocks.empty());
}

TEST_F(AecModuleTest, ConvertsBothSidesToTheWorkingRate) {
  TndAeBlockRef mic(Captured(48000, 20, 3)), net(Captured(48000, 20, 4));
  EXPECT_EQ(aec->OnInputData(net.get(), 20, mic.get(), 20), 0);
  ASSERT_EQ(next->blocks.size(), 1u);
  EXPECT_EQ(next->rates[0], 16000);
  EXPECT_EQ(next->blocks[0].size(), 320u);
  EXPECT_EQ(aec->GetEngine()->frames(), 2);
  EXPECT_EQ(net->GetLeftLength(), 0);  // the conversion consumed the far end
}

TEST_F(AecModuleTest, SilentFarEndIsNeverPassedToTheExtraSuccessor) {
  CCmComAutoPtr<KeepingSink> extra(new KeepingSink);
  aec->Stop();
  ASSERT_EQ(aec->UnConnect(next.Get()), 0);
  // In the two-argument form the first successor receives the far end and the second the cancelled
  // microphone. The stage is stopped while its links change.
  ASSERT_EQ(aec->Connect(extra.Get(), next.Get()), 0);
  aec->Start();
  struct Case {
    signed char zero;
    size_t extraBlocks;
  } cases[] = {{1, 0}, {0, 1}};
  for (const Case& c : cases) {
    extra->blocks.clear();
    TndAeBlockRef mic(Captured(16000, 10)), net(Captured(16000, 10, 5));
    // The samples are noise in both rounds, so the choice must rest on the mark and not on the
    // content.
    net->GetProperty()->bZero = c.zero;
    EXPECT_EQ(aec->OnInputData(net.get(), 10, mic.get(), 10), 0);
    EXPECT_EQ(extra->blocks.size(), c.extraBlocks) << int(c.zero);
  }
  EXPECT_TRUE(HasLine("Not play zero data!"));
  EXPECT_EQ(next->blocks.size(), 2u);
  // The empty buffer's silence is marked zero as well.
  extra->blocks.clear();
  EXPECT_EQ(Capture(16000, 10), 0);
  EXPECT_TRUE(extra->blocks.empty());
}

TEST_F(AecModuleTest, PairingFormRefusals) {
  TndAeBlockRef mic(Captured(16000, 10)), net(Captured(16000, 10)), shorts(MakeBlock<short>(16000, {1, 2, 3}));
  // The codes separate the reasons: 20003 for a length (15 and 25 are no multiples of 10, 40 is
  // too long, 0 is no length), 20004 for samples that are not float, 20001 when there is nothing
  // to work on or the stage is stopped.
  struct Case {
    const char* name;
    CTndAeMediaBlock* net;
    int netMs;
    CTndAeMediaBlock* mic;
    int micMs;
    int result;
  } cases[] = {
      {"far length 15", net.get(), 15, mic.get(), 10, 20003},
      {"far length 40", net.get(), 40, mic.get(), 10, 20003},
      {"mic length 0", net.get(), 10, mic.get(), 0, 20003},
      {"mic length 25", net.get(), 10, mic.get(), 25, 20003},
      {"16-bit far end", shorts.get(), 10, mic.get(), 10, 20004},
      {"16-bit microphone", net.get(), 10, shorts.get(), 10, 20004},
      {"no microphone, no far end", nullptr, 0, nullptr, 10, 20001},
  };
  for (const Case& c : cases) EXPECT_EQ(aec->OnInputData(c.net, c.netMs, c.mic, c.micMs), c.result) << c.name;
  EXPECT_TRUE(next->blocks.empty());
  // No microphone but a far end: the far end alone goes on, to nobody here.
  EXPECT_EQ(aec->OnInputData(net.get(), 10, nullptr, 10), 0);
  aec->Stop();
  EXPECT_EQ(aec->OnInputData(net.get(), 10, mic.get(), 10), 20001);
  EXPECT_EQ(aec->OnInputData(net.get(), 10, nullptr, 10), 20001);
  // The one-block entry checks its argument before it looks at whether the stage runs: stopped as
  // it is here, it still answers 20002 for null and 20004 for 16-bit samples.
  EXPECT_EQ(aec->OnInputData(nullptr, 10), 20002);
  EXPECT_EQ(aec->OnInputData(shorts.get(), 10), 20004);
  EXPECT_TRUE(HasLine("NULL != pDataBlock"));
}

TEST_F(AecModuleTest, DoAECProcessRefusals) {
  TndAeBlockRef mic(Captured(16000, 20)), net(Captured(16000, 20)), fast(Captured(48000, 10)),
      shortFar(Captured(16000, 10)), out(Empty(16000)), out48(Empty(48000)),
      tiny(Empty(16000)), shorts(MakeBlock<short>(16000, {1}));
  tiny->AdvanceWritePtr(tiny->GetWriteSpace() - 1000);  // room for less than 20 ms
  struct Case {
    const char* name;
    CTndAeMediaBlock* net;
    int netMs;
    CTndAeMediaBlock* mic;
    int micMs;
    CTndAeMediaBlock* out;
    int result;
  } cases[] = {
      {"no microphone", net.get(), 20, nullptr, 20, out.get(), 20002},
      {"no output", net.get(), 20, mic.get(), 20, nullptr, 20002},
      {"far length 35", net.get(), 35, mic.get(), 20, out.get(), 20003},
      {"mic length 40", net.get(), 20, mic.get(), 40, out.get(), 20003},
      {"16-bit far end", shorts.get(), 20, mic.get(), 20, out.get(), 20004},
      {"16-bit microphone", net.get(), 20, shorts.get(), 20, out.get(), 20004},
      {"output at another rate", net.get(), 20, mic.get(), 20, out48.get(), 20055},
      {"too little microphone", net.get(), 20, mic.get(), 30, out.get(), 20055},
      {"no room for the output", net.get(), 20, mic.get(), 20, tiny.get(), 20055},
      {"far end at another rate", fast.get(), 10, mic.get(), 20, out.get(), 20055},
      {"too little far end", shortFar.get(), 20, mic.get(), 20, out.get(), 20055},
  };
  // All rows share one microphone block of 320 * 4 = 1280 bytes. A refusal must come before
  // anything is read from it; otherwise the rows below would meet a shorter block and could pass
  // or fail for the wrong reason.
  for (const Case& c : cases) {
    EXPECT_EQ(aec->DoAECProcess(c.net, c.netMs, c.mic, c.micMs, c.out), c.result) << c.name;
    EXPECT_EQ(mic->GetLeftLength(), 1280) << c.name;
  }
  // The canceller's own refusal: a 30 ms far end against 10 ms.
  TndAeBlockRef mic10(Captured(16000, 10)), net30(Captured(16000, 30));
  EXPECT_EQ(aec->DoAECProcess(net30.get(), 30, mic10.get(), 10, out.get()), 20055);
  EXPECT_EQ(mic10->GetLeftLength(), 640);
  // Accepted: the microphone is read, the output written, the far end left.
  EXPECT_EQ(aec->DoAECProcess(net.get(), 20, mic.get(), 20, out.get()), 0);
  EXPECT_EQ(mic->GetLeftLength(), 0);
  EXPECT_EQ(out->GetLeftLength(), 1280);
  EXPECT_EQ(net->GetLeftLength(), 1280);
}

TEST_F(AecModuleTest, ZeroBlocksHoldFloatSilence) {
  TndAeBlockRef z(aec->CreateZeroMediaBLock(static_cast<TNDAE_SAMPLE_RATE>(16000), 20, 1));
  ASSERT_NE(z.get(), nullptr);
  EXPECT_EQ(Unread<float>(z.get()), std::vector<float>(320, 0.0f));
  // The wave format and the leading fields of the record, byte for byte.
  const unsigned char format[] = {0x14, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x80, 0x3E, 0x00, 0x00,
                                  0x00, 0xFA, 0x00, 0x00, 0x04, 0x00, 0x20, 0x00};
  // Comparing the sizes first lets memcmp cover the whole structure without reading past either
  // side. Raw bytes pin down field order, widths and byte order, so a change to the structure has
  // to be carried over into these tables.
  ASSERT_EQ(sizeof z->m_WaveFormat, sizeof format);
  EXPECT_EQ(std::memcmp(&z->m_WaveFormat, format, sizeof format), 0);
  const unsigned char record[] = {
      0x94, 0x00, 0x00, 0x00, 0x00, 0x40, 0x1C, 0xC6,  // size 148, energy -10000
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // bZero 1, fSnr 0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x1C, 0xC6,  // analysis flag 0, noise -10000
      0x00, 0x40, 0x1C, 0xC6, 0x00, 0x01, 0x00, 0x00,  // analysis level -10000, bVAD 0, bCapture 1
      0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // dataType 32, echo present 0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // echo indicator, speech level
      0x00, 0x00, 0x00, 0x00,                          // gain floor
  };
  const auto* p = reinterpret_cast<const unsigned char*>(z->GetProperty());
  for (size_t i = 0; i < sizeof record; ++i) {
    if (i == 9 || i == 10 || i == 11 || i == 17 || i == 18 || i == 19 || i == 30 || i == 31) continue;  // padding
    EXPECT_EQ(p[i], record[i]) << "byte " << i;
  }
  // The same lengths are refused as for input, here with a null result instead of a code. The last
  // argument becomes bCapture: 1 above, 0 for the 48 kHz block, whose 30 ms take 48 * 30 * 4 =
  // 5760 bytes.
  EXPECT_EQ(aec->CreateZeroMediaBLock(static_cast<TNDAE_SAMPLE_RATE>(16000), 15, 0), nullptr);
  EXPECT_EQ(aec->CreateZeroMediaBLock(static_cast<TNDAE_SAMPLE_RATE>(16000), 40, 0), nullptr);
  TndAeBlockRef z48(aec->CreateZeroMediaBLock(static_cast<TNDAE_SAMPLE_RATE>(48000), 30, 0));
  EXPECT_EQ(z48->GetLeftLength(), 5760);
  EXPECT_EQ(z48->GetProperty()->bCapture, 0);
}

TEST_F(AecModuleTest, DelaysAreReadEveryTenthBlock) {
  aqe_test::FakeCaptureStatus cs;
  aqe_test::FakePlayStatus ps;
  cs.delay = 30;
  ps.delay = 40;
  // Both status objects are locals, so they are removed again at the end of the test. A second
  // capture status is refused while the first is set, and the first stays registered.
  ASSERT_EQ(aec->SetCaptureStatus(&cs), 0);
  ASSERT_EQ(aec->SetPlaybackStatus(&ps), 0);
  aqe_test::FakeCaptureStatus other;
  EXPECT_EQ(aec->SetCaptureStatus(&other), 20001);
  EXPECT_EQ(aec->GetCaptureStatus(), &cs);
  const auto param = [&](ParaType t) {
    void* v = nullptr;
    EXPECT_EQ(aec->GetPara(t, v), 0);
    return *static_cast<int32_t*>(v);
  };
  for (int i = 1; i <= 30; ++i) {
    ASSERT_EQ(Capture(16000, 10), 0);
    EXPECT_EQ(param(PLAYBACK_DELAY), i < 10 ? 0 : 40) << i;
    // No microphone buffer is linked: the capture delay is never computed.
    EXPECT_EQ(param(CAPTURE_DELAY), 0) << i;
  }
  long ms = -1;
  EXPECT_EQ(aec->GetCaptureEngineDelay(ms), 0);
  EXPECT_EQ(ms, 30);
  EXPECT_EQ(aec->GetMicBufferDelay(ms), 20001);
  EXPECT_EQ(ms, 0);
  // A failing playback status leaves the parameter as it was.
  ps.result = 1;
  ps.delay = 70;
  // These are blocks 31 to 40. The fortieth asks the status again and gets a failure, so 40 stays
  // and 70 is never taken.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Capture(16000, 10), 0);
  EXPECT_EQ(param(PLAYBACK_DELAY), 40);
  EXPECT_EQ(aec->GetPlaybackEngineDelay(ms), 20001);
  EXPECT_EQ(ms, 0);
  EXPECT_EQ(aec->RmvCaptureStatus(&other), 20001);
  EXPECT_EQ(aec->RmvCaptureStatus(&cs), 0);
  EXPECT_EQ(aec->RmvCaptureStatus(&cs), 0);
  EXPECT_EQ(aec->RmvPlaybackStatus(&ps), 0);
  EXPECT_EQ(aec->GetCaptureEngineDelay(ms), 20001);
}

TEST_F(AecModuleTest, ParametersKeepTheirDefaultsAndKeys) {
  const auto param = [&](ParaType t) {
    void* v = nullptr;
    EXPECT_EQ(aec->GetPara(t, v), 0) << t;
    return v ? *static_cast<int32_t*>(v) : -1;
  };
  EXPECT_EQ(param(LEVEL), 2);
  EXPECT_EQ(param(SUBLEVEL), 2);
  EXPECT_EQ(param(INTERVALTIME), 10);
  EXPECT_EQ(param(PLACE), IN_AEC);
  EXPECT_EQ(param(SAMPLERATE), 16000);
  // Values go in by address, so the variable must have the type of its key: int32_t for LEVEL,
  // float for INFO_RES_ECHO_LEV. Keys this stage does not keep are refused with 20001.
  int32_t mode = 4;
  float level = -12.5f;
  EXPECT_EQ(aec->SetPara(LEVEL, &mode), 0);
  EXPECT_EQ(aec->SetPara(INFO_RES_ECHO_LEV, &level), 0);
  EXPECT_EQ(aec->SetPara(MIC_IN_SAMPRATE, &mode), 20001);
  EXPECT_EQ(aec->SetPara(INFO_SNR, &level), 20001);
  EXPECT_EQ(aec->SetPara(LEVEL, nullptr), 20002);
  void* v = nullptr;
  EXPECT_EQ(aec->GetPara(INFO_RES_ECHO_LEV, v), 0);
  EXPECT_EQ(*static_cast<float*>(v), -12.5f);
  EXPECT_EQ(param(LEVEL), 4);
  // InitPara puts LEVEL back from 4 to 2, but PLACE keeps the value given to the constructor.
  EXPECT_EQ(aec->InitPara(), 0);
  EXPECT_EQ(param(LEVEL), 2);
  EXPECT_EQ(param(PLACE), IN_AEC);
  EXPECT_EQ(aec->GetStatus(), 1);
}

TEST_F(AecModuleTest, DumpFilesAppearOnlyInThePrivateFolder) {
  std::string pattern = (std::filesystem::temp_directory_path() / "aecmodule-XXXXXX").string();
  // mkdtemp replaces the X characters inside pattern itself and creates the folder for the owner
  // alone, so folder can be built only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  const std::filesystem::path here = std::filesystem::current_path();
  const auto dumpsIn = [](const std::filesystem::path& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("aecfarin_", 0) == 0 || name.rfind("nearin_", 0) == 0 || name.rfind("aecout_", 0) == 0) ++n;
    }
    return n;
  };
  const int before = dumpsIn(here);
  // This is a static setting of CAEC and outlives the fixture's stage, so it is changed again
  // before the folder is deleted.
  CAEC::SetDumpFolderForTesting(folder.string());
  EXPECT_EQ(aec->SetWriteDebugInfo(1), 0);
  ASSERT_EQ(Capture(16000, 10), 0);
  ASSERT_EQ(Capture(16000, 10), 0);
  EXPECT_EQ(dumpsIn(folder), 3);
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
  }
  EXPECT_EQ(aec->SetWriteDebugInfo(0), 0);
  // Switching off takes effect with the next block, so one more is needed before the folder can
  // go.
  ASSERT_EQ(Capture(16000, 10), 0);  // closes them
  EXPECT_EQ(dumpsIn(here), before);
  CAEC::SetDumpFolderForTesting("");
  std::filesystem::remove_all(folder);
}

}  // namespace

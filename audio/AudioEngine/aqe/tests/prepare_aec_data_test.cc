/*
 * Checks how CPrepareAECData draws playback (far-end) and microphone audio from two buffers and
 * hands them on as matched pairs. Each test fills the buffers, sets the delay that the fake
 * playback status reports, calls PrepareData for one interval and then looks at what the sink
 * recorded and what stayed buffered. Surplus far-end audio may go out alone, and microphone audio
 * without a far end is paired with silence. The remaining tests cover refusals, zero blocks, the
 * status interface and parameters.
 */
#include "audio/AudioEngine/aqe/tnd_ae_prepare_aec_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioEngine/aqe/tests/aqe_test_util.h"
#include "audio/AudioEngine/aqe/tnd_ae_buffer_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_com_auto_ptr.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_play_status.h"

namespace {

using aqe_test::AqeTest;
using aqe_test::MakeBlock;
using aqe_test::Unread;

struct Pair {
  std::vector<float> net;
  int netRate;
  // False when the far-end block came with a null microphone block, which is how surplus audio is
  // sent alone.
  bool hasMic;
  std::vector<float> mic;
  int netCapture;
};

// The echo canceller's place: records every pair it is given.
class PairSink : public CBaseModule {
 public:
  int OnInputData(CTndAeMediaBlock* net, int, CTndAeMediaBlock* mic, int) override {
    // Samples are copied out here, so the record does not depend on the blocks after the call
    // returns.
    pairs.push_back(Pair{Unread<float>(net), static_cast<int>(net->m_WaveFormat.nSamplesPerSec), mic != nullptr,
                         mic ? Unread<float>(mic) : std::vector<float>{}, net->GetProperty()->bCapture});
    return 0;
  }
  using CBaseModule::OnInputData;
  std::vector<Pair> pairs;
};

using PlayStatus = aqe_test::FakePlayStatus;

class PrepareAecDataTest : public AqeTest {
 protected:
  void SetUp() override {
    AqeTest::SetUp();
    prep = CCmComAutoPtr<CPrepareAECData>(new CPrepareAECData(BEFORE_AEC));
    net = CCmComAutoPtr<CBuffer_Module>(new CBuffer_Module(POST_PROC_BEFORE_AEC));
    mic = CCmComAutoPtr<CBuffer_Module>(new CBuffer_Module(PRE_PROC_BEFORE_AEC));
    sink = CCmComAutoPtr<PairSink>(new PairSink);
    prep->InitPara();
    net->Start();
    mic->Start();
    ASSERT_EQ(prep->ConnectBuffer(net.Get(), mic.Get()), 0);
    ASSERT_EQ(prep->Connect(sink.Get()), 0);
    ASSERT_EQ(prep->SetPlaybackStatus(&status), 0);
    prep->Start();
  }
  void TearDown() override {
    // status is the last member and so is destroyed before prep; taking it back here keeps prep
    // from holding a pointer to a dead object.
    prep->RmvPlaybackStatus(&status);
    AqeTest::TearDown();
  }
  // 10 ms float blocks at 16 kHz whose samples count on from first.
  static void Fill(CBuffer_Module* buffer, int ms, float first) {
    for (int t = 0; t < ms; t += 10) {
      std::vector<float> s(160);
      // At 16 kHz a millisecond is 16 samples, so with first = 0 the blocks start at 0, 160, 320
      // and so on. The front sample of a recorded block thus tells which 10 ms it came from.
      for (size_t i = 0; i < s.size(); ++i) s[i] = first + static_cast<float>(t * 16 + static_cast<int>(i));
      TndAeBlockRef b(MakeBlock(16000, s));
      ASSERT_EQ(buffer->OnInputData(b.get(), 10), 0);
    }
  }

  CCmComAutoPtr<CPrepareAECData> prep;
  CCmComAutoPtr<CBuffer_Module> net, mic;
  CCmComAutoPtr<PairSink> sink;
  PlayStatus status;
};

TEST_F(PrepareAecDataTest, ShortDelaySendsSurplusFarEndAloneThenThePair) {
  Fill(net.Get(), 40, 0.0f);
  Fill(mic.Get(), 10, 10000.0f);
  status.delay = 20;
  EXPECT_EQ(prep->PrepareData(10), 0);
  // Of 40 ms far end, 10 ms goes out alone and 10 ms with the microphone block, which leaves 20 ms
  // buffered, equal to the reported delay.
  ASSERT_EQ(sink->pairs.size(), 2u);
  EXPECT_FALSE(sink->pairs[0].hasMic);
  EXPECT_EQ(sink->pairs[0].net.front(), 0.0f);
  EXPECT_TRUE(sink->pairs[1].hasMic);
  EXPECT_EQ(sink->pairs[1].net.front(), 160.0f);
  EXPECT_EQ(sink->pairs[1].mic.front(), 10000.0f);
  EXPECT_EQ(sink->pairs[1].net.size(), 160u);
  EXPECT_EQ(net->GetBufferLen(), 20);
  EXPECT_EQ(mic->GetBufferLen(), 0);
}

struct DelayCase {
  const char* name;
  int netMs, micMs;
  long delay;
  size_t aloneSends;
  size_t pairSends;
};

TEST_F(PrepareAecDataTest, AtThirtyOneMillisecondsOnlyAnEmptyMicrophoneSideSendsSurplus) {
  const DelayCase cases[] = {
      {"mic audio there: the pair only", 40, 10, 31, 0, 1},
      {"mic empty, far end twice the length", 20, 0, 31, 1, 0},
      {"mic empty, far end less than twice", 10, 0, 31, 0, 0},
  };
  // The delay stays at 31 ms while the fill levels vary. With an empty microphone side the far end
  // needs twice the 10 ms interval before a block goes out: 20 ms sends one, 10 ms sends none.
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed between cases: the first one leaves 30 ms of far end behind, which would count
    // towards the next.
    net->Clear();
    mic->Clear();
    sink->pairs.clear();
    Fill(net.Get(), c.netMs, 0.0f);
    Fill(mic.Get(), c.micMs, 0.0f);
    status.delay = c.delay;
    const int result = prep->PrepareData(10);
    size_t alone = 0, paired = 0;
    // The conditional yields one of the two variables itself, so the increment lands in the
    // matching counter.
    for (const Pair& p : sink->pairs) (p.hasMic ? paired : alone)++;
    EXPECT_EQ(alone, c.aloneSends);
    EXPECT_EQ(paired, c.pairSends);
    // Sending far-end audio alone does not count as success; the result is 0 only when a pair went
    // out.
    EXPECT_EQ(result, c.pairSends ? 0 : TNDAE_AQE_ERR_NO_PAIR);
  }
}

TEST_F(PrepareAecDataTest, MicrophoneAudioAloneIsPairedWithSilence) {
  Fill(mic.Get(), 20, 5.0f);
  EXPECT_EQ(prep->PrepareData(20), 0);
  ASSERT_EQ(sink->pairs.size(), 1u);
  const Pair& p = sink->pairs[0];
  EXPECT_EQ(p.netRate, 16000);
  // The silence matches the microphone block in length, 20 ms * 16 = 320 samples, and is marked as
  // not captured.
  EXPECT_EQ(p.net, std::vector<float>(320, 0.0f));
  EXPECT_EQ(p.netCapture, 0);
  EXPECT_EQ(p.mic.size(), 320u);
  EXPECT_EQ(p.mic.front(), 5.0f);
}

TEST_F(PrepareAecDataTest, FailingDelayQueryLeavesFarEndWaiting) {
  Fill(net.Get(), 30, 0.0f);
  status.result = 1;
  long delay = 99;
  EXPECT_EQ(prep->GetPlaybackEngineDelay(delay), TNDAE_AQE_ERR_FAILED);
  // A failed query overwrites the caller's 99 with 0, so the result code is the one sign that this
  // 0 is no real delay.
  EXPECT_EQ(delay, 0);
  EXPECT_EQ(prep->PrepareData(10), TNDAE_AQE_ERR_NO_PAIR);
  EXPECT_TRUE(sink->pairs.empty());
  EXPECT_EQ(net->GetBufferLen(), 30);
}

TEST_F(PrepareAecDataTest, StoppedOrUnbufferedOrBadLength) {
  // 25 is not a multiple of 10 ms, and such an interval gets a code of its own, distinct from
  // having nothing to pair.
  EXPECT_EQ(prep->PrepareData(25), TNDAE_AQE_ERR_INTERVAL);
  prep->Stop();
  EXPECT_EQ(prep->PrepareData(10), TNDAE_AQE_ERR_NO_PAIR);
  CCmComAutoPtr<CPrepareAECData> lone(new CPrepareAECData(BEFORE_AEC));
  lone->Start();
  EXPECT_EQ(lone->PrepareData(10), TNDAE_AQE_ERR_NO_PAIR);
  TndAeBlockRef b(MakeBlock(16000, std::vector<float>(160)));
  // Without a successor the send fails. A null microphone block is a legal argument, but a null
  // far-end block is reported as a null pointer.
  EXPECT_EQ(lone->SendToNext(b.get(), nullptr, 10), TNDAE_AQE_ERR_FAILED);
  EXPECT_EQ(lone->SendToNext(nullptr, nullptr, 10), TNDAE_AQE_ERR_NULL_POINTER);
  EXPECT_TRUE(HasLine("Assert failed: NULL != pNetDataBlock"));
}

TEST_F(PrepareAecDataTest, ZeroBlocks) {
  EXPECT_EQ(prep->CreateZeroMediaBLock(static_cast<TNDAE_SAMPLE_RATE>(16000), 25, 0), nullptr);
  EXPECT_TRUE(HasLine("Assert failed: len_ms%AQE_LOW_INTERVAL_TIMER==0"));
  TndAeBlockRef z(prep->CreateZeroMediaBLock(static_cast<TNDAE_SAMPLE_RATE>(96000), 30, 1));
  ASSERT_NE(z.get(), nullptr);
  EXPECT_EQ(z->GetCapacity(), 18000u);
  // 96000 Hz * 30 ms is 2880 samples, and at 4 bytes each that makes 11520 bytes, within the
  // capacity of 18000.
  ASSERT_EQ(z->GetLeftLength(), 11520);
  for (int i = 0; i < 11520; ++i) ASSERT_EQ(z->GetReadPtr()[i], 0) << i;
  // The format and property records, byte for byte.
  const unsigned char format[20] = {0x14, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x77, 0x01, 0, 0x00, 0xdc, 0x05, 0, 4, 0, 32, 0};
  EXPECT_EQ(std::memcmp(&z->m_WaveFormat, format, sizeof format), 0);
  const TNDAEAudioProperty* p = z->GetProperty();
  unsigned char head[52] = {};
  const unsigned char minus10000[4] = {0x00, 0x40, 0x1c, 0xc6};
  head[0] = 148;
  std::memcpy(head + 4, minus10000, 4);   // dwEnerge
  head[8] = 1;                            // bZero
  std::memcpy(head + 20, minus10000, 4);  // noise level
  std::memcpy(head + 24, minus10000, 4);  // the level after it
  head[29] = 1;                           // capture data
  head[32] = static_cast<unsigned char>(AE_FLOAT_32_TYPE);
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  // Only these offsets are compared, with flags taken as single bytes so that the bytes beside
  // them do not matter. The data type is checked by name below instead.
  for (size_t i : {0u, 4u, 8u, 12u, 16u, 20u, 24u, 28u, 29u, 36u, 40u, 44u, 48u})
    EXPECT_EQ(std::memcmp(bytes + i, head + i, i == 8 || i == 16 || i == 28 || i == 29 ? 1 : 4), 0) << i;
  EXPECT_EQ(p->dataType, AE_FLOAT_32_TYPE);
}

TEST_F(PrepareAecDataTest, StatusInterfacesAreHeldOneAtATime) {
  PlayStatus other;
  // A second interface is refused while one is held, and removal must name the one held. Setting
  // the held one again succeeds.
  EXPECT_EQ(prep->SetPlaybackStatus(&other), TNDAE_AQE_ERR_FAILED);
  EXPECT_EQ(prep->RmvPlaybackStatus(&other), TNDAE_AQE_ERR_FAILED);
  EXPECT_EQ(prep->SetPlaybackStatus(&status), 0);
  EXPECT_EQ(prep->RmvPlaybackStatus(&status), 0);
  // Removing null with nothing held is no error, so clean-up code may call this without checking
  // first.
  EXPECT_EQ(prep->RmvPlaybackStatus(nullptr), 0);
  EXPECT_EQ(prep->RmvCaptureStatus(nullptr), 0);
  long delay = 5;
  EXPECT_EQ(prep->GetPlaybackEngineDelay(delay), TNDAE_AQE_ERR_FAILED);
  // Accepted now because the removal above freed the place.
  EXPECT_EQ(prep->SetPlaybackStatus(&other), 0);
}

TEST_F(PrepareAecDataTest, Parameters) {
  void* p = nullptr;
  EXPECT_EQ(prep->GetPara(SAMPLERATE, p), 0);
  EXPECT_EQ(*static_cast<int32_t*>(p), 16000);
  p = nullptr;
  EXPECT_EQ(prep->GetPara(LEVEL, p), 0);
  // Success without a value: LEVEL is not kept here, so the caller has to check the pointer as
  // well as the code.
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(prep->SetPara(STATUS, nullptr), TNDAE_AQE_ERR_NULL_POINTER);
  int32_t rate = 8000;
  EXPECT_EQ(prep->SetPara(SAMPLERATE, &rate), 0);
  EXPECT_EQ(prep->SetPara(INFO_SNR, &rate), 0);
  prep->ParaTrace();
  EXPECT_TRUE(HasLine("m_place=4 m_sampRate=8000"));
}

}  // namespace

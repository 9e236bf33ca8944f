// The engine object over the fake sound backend, on the run loop's manual
// clock (also util's time of day, which the QoE monitor reads).
#include "audio/AudioEngine/framework/tnd_audio_engine_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioEngine/aqe/tnd_ae_aqe.h"
#include "audio/AudioEngine/capture/tnd_ae_record_channel.h"
#include "audio/AudioEngine/common/i_tnd_ae_encryptor.h"
#include "audio/AudioEngine/common/i_tnd_audio_engine_sink.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/device/tests/fake_backend.h"
#include "audio/AudioEngine/device/tnd_ae_audio_backend.h"
#include "audio/AudioEngine/framework/tnd_ae_voice_mixer.h"
#include "audio/AudioEngine/playback/tnd_ae_audio_playback.h"
#include "audio/AudioEngine/playback/tnd_ae_playback_channel.h"
#include "audio/AudioEngine/qoe/tnd_qoe_monitor.h"
#include "audio/AudioEngine/qoe/tnd_qoe_types.h"
#include "audio/codec/tnd_ae_codec_factory.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;

// Keeps the engine's error reports in order of arrival, so a test can look at the last one or
// clear the list and count what a single call adds. A null text is stored as an empty string,
// since std::string cannot be built from null.
struct ErrorSink : ITndAudioEngineSink {
  int OnErrorMessage(int code, const char* text, int channel) override {
    reports.push_back({code, text ? text : "", channel});
    return 0;
  }
  struct Report {
    int code;
    std::string text;
    int channel;
  };
  std::vector<Report> reports;
};

// Records what the QoE monitor and the engine's print operations hand over. Every operation
// answers 0, so a failure seen by a test does not come from the sink.
struct QoESink : ITndQoESink {
  int OnQoEReport(const TNDAE_QoEParams*, unsigned long value) override {
    report_values.push_back(value);
    return 0;
  }
  int PrintProberInfo(int source, int, unsigned, int, float, float, int, float, unsigned& v1, unsigned long& v2,
                      unsigned long&) override {
    prober_sources.push_back(source);
    // Fixed values that the caller must find in its own variables, which shows that the output
    // references are passed through and not copied on the way. The third output is left alone.
    v1 = 7;
    v2 = 8;
    return 0;
  }
  int PrintMaxJitterSource(unsigned value, int count, int samples) override {
    jitter.push_back({value, count, samples});
    return 0;
  }
  int PrintMaxLossSource(unsigned ssrc, int count, int samples) override {
    loss.push_back({ssrc, count, samples});
    return 0;
  }
  // Of the long argument list the first and the last are kept, as a and c, enough to see that the
  // ends of the list arrive in place.
  int PrintAvgMaxQoeStat(unsigned long v2Sum, unsigned long, unsigned long, unsigned long, int, unsigned long, int,
                         int, int, int, float, float, float, float, float, float, int samples) override {
    stats.push_back({static_cast<unsigned>(v2Sum), 0, samples});
    return 0;
  }
  struct Triple {
    unsigned a;
    int b, c;
  };
  std::vector<unsigned long> report_values;
  std::vector<int> prober_sources;
  std::vector<Triple> jitter, loss, stats;
};

// Transforms nothing; the encryptor tests compare which object a channel holds, so the address is
// what matters.
struct NullEncryptor : ITndAe_Encryptor {
  int Reserved1() override { return 0; }
  int EncryptData(const unsigned char*, int, unsigned char**, int*) override { return 0; }
  int DecryptData(const unsigned char*, int, unsigned char**, int*) override { return 0; }
  int ReleaseData(unsigned char*) override { return 0; }
};

// A microphone whose volume cannot be read: the backend has no control.
class NoMicVolumeBackend : public tndae_test::FakeBackend {
 public:
  // Takes away the input side only. A TNDVolumeControlMac for a microphone then has a side without
  // a control, and its GetVolume answers -2 instead of a level.
  platform::audio::VolumeControl* Volume(const std::string& uid, bool in) override {
    if (in) return nullptr;
    return FakeBackend::Volume(uid, in);
  }
};

// Gives each test a fresh engine over the fake backend with a manual clock, so timers fire when
// the test runs the loop and not with real time. SetUp does not call Init, which leaves the state
// before it open to tests.
class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    TndAeResetGlobalsForTesting();
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines.emplace_back(line); });
    platform::RunLoop::ResetForTesting();
    // One clock drives both the run loop and util's time of day, so a RunFor moves timers and
    // timestamps by the same amount.
    clock_.Set(std::chrono::seconds(1700000000));
    loop().SetClock(&clock_);
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock_);
    auto b = MakeBackend();
    // Ownership moves away two lines down; this plain pointer is how tests reach the fake, and it
    // is good only until TearDown takes the backend out.
    backend_ = b.get();
    TndAeSetAudioBackend(std::move(b), &loop());
    engine_ = std::make_unique<CTndAudioEngineImpl>();
    engine_->SetAudioEngineSink(&errors_);
  }
  void TearDown() override {
    // The engine goes first, while the backend, the loop and the error sink it was given still
    // exist. Left to the fixture's destructor it would outlive errors_, which is declared after it
    // and so destroyed before it.
    engine_.reset();
    // The armed failure is static and outlives the engine; a test that stops at a failed ASSERT
    // would otherwise make Init fail in the next one.
    CTndAudioEngineImpl::FailInitStepForTesting(0, 0);
    TndAeSetAudioBackend(nullptr, nullptr);
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
    TndAeResetGlobalsForTesting();
  }
  // Called from SetUp and not from a constructor, so a derived fixture's override takes effect.
  virtual std::unique_ptr<tndae_test::FakeBackend> MakeBackend() { return std::make_unique<tndae_test::FakeBackend>(); }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  bool HasLine(const std::string& part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // A 12-byte RTP header of payload type pt and a payload of n bytes.
  static std::vector<uint8_t> Packet(uint8_t pt, uint16_t seq, uint32_t ts, size_t n, uint8_t fill = 0xFF) {
    // 0x80 is RTP version 2 without padding, extension or contributing sources; the sequence
    // number and timestamp are in network byte order, so seq 0x0102 is written as 01 02. The last
    // four bytes are the SSRC, 0x12345678.
    std::vector<uint8_t> p = {0x80, pt, uint8_t(seq >> 8), uint8_t(seq), uint8_t(ts >> 24), uint8_t(ts >> 16),
                              uint8_t(ts >> 8), uint8_t(ts), 0x12, 0x34, 0x56, 0x78};
    // Only bytes past the header take the fill. The default 0xFF is silence in mu-law, which is
    // payload type 0.
    p.resize(12 + n, fill);
    return p;
  }
  // Starts from a real table entry so that the other fields are valid, then replaces the two
  // numbers from which the frame interval is worked out.
  static tagTndAECodecInst Codec(int pacsize, int plfreq) {
    tagTndAECodecInst c{};
    EnumerateTndAECodec(&c, 0);  // mu-law
    c.pacsize = pacsize;
    c.plfreq = plfreq;
    return c;
  }

  platform::ManualClock clock_;
  tndae_test::FakeBackend* backend_ = nullptr;
  std::unique_ptr<CTndAudioEngineImpl> engine_;
  ErrorSink errors_;
  std::vector<std::string> lines;
};

// Lifecycle.

TEST_F(AudioEngineTest, InitBuildsAndWiresTheComponentsOnce) {
  EXPECT_EQ(engine_->Terminate(), 0);  // constructed, not initialised
  ASSERT_EQ(engine_->Init(), 0);
  EXPECT_TRUE(engine_->IsInitialised());
  CTNDAE_AQE* aqe = engine_->GetAQE();
  ASSERT_NE(aqe, nullptr);
  EXPECT_TRUE(aqe->IsStarted());
  ASSERT_NE(engine_->GetVoiceMixer(), nullptr);
  EXPECT_EQ(engine_->GetVoiceMixer()->GetReceiver(), static_cast<IPlaybackReceiver*>(aqe));
  ASSERT_NE(engine_->GetQoEMonitor(), nullptr);
  ASSERT_NE(engine_->GetPlaybackEngine(), nullptr);
  ASSERT_NE(engine_->GetCaptureEngine(), nullptr);
  void* rate = nullptr;
  // The call hands back a pointer through rate, which starts as null; the ASSERT stops the test
  // before the next line would read through it.
  ASSERT_EQ(aqe->GetModulePara(AQE_MODULE, NET_OUT_SAMPRATE, IN_AQE, rate), 0);
  EXPECT_EQ(*static_cast<int32_t*>(rate), 16000);

  // A second Init changes nothing.
  EXPECT_EQ(engine_->Init(), 0);
  // The same address shows that the components were kept and not built a second time.
  EXPECT_EQ(engine_->GetAQE(), aqe);

  EXPECT_EQ(engine_->Terminate(), 0);
  EXPECT_FALSE(engine_->IsInitialised());
  EXPECT_EQ(engine_->GetAQE(), nullptr);
  EXPECT_EQ(engine_->GetQoEMonitor(), nullptr);
  EXPECT_EQ(engine_->GetVoiceMixer(), nullptr);
  EXPECT_EQ(engine_->Terminate(), 0);
}

// Follows slot numbers over two rounds of Init and Terminate. Playback channels use ids 0 to 9 and
// the record channel id 10, and in both rounds the numbering starts again from the lowest.
TEST_F(AudioEngineTest, InitAfterTerminateStartsWithEmptyTables) {
  // A channel made before Init is dropped by it (and not leaked).
  EXPECT_EQ(engine_->CreatePlaybackChannel(), 0);
  ASSERT_EQ(engine_->Init(), 0);
  EXPECT_EQ(engine_->GetPlaybackChannel(0), nullptr);
  EXPECT_EQ(engine_->CreatePlaybackChannel(), 0);
  EXPECT_EQ(engine_->CreatePlaybackChannel(), 1);
  EXPECT_EQ(engine_->CreateRecordChannel(0), 10);
  // Leaves a channel playing, so that Terminate has a running render to deal with; after the next
  // Init IsPlaybackStarted must be false again.
  ASSERT_EQ(engine_->StartPlayback(1), 0);
  ASSERT_EQ(engine_->Terminate(), 0);
  EXPECT_EQ(engine_->GetPlaybackChannel(0), nullptr);
  EXPECT_EQ(engine_->GetRecordChannel(), nullptr);

  ASSERT_EQ(engine_->Init(), 0);
  EXPECT_EQ(engine_->GetPlaybackChannel(1), nullptr);
  EXPECT_FALSE(engine_->IsPlaybackStarted());
  EXPECT_EQ(engine_->CreatePlaybackChannel(), 0);
  EXPECT_EQ(engine_->CreateRecordChannel(0), 10);
}

// Makes Init fail at several steps in turn and checks that nothing half built stays behind. The
// same engine goes through all rounds, so each one also starts from what the previous failure and
// recovery left.
TEST_F(AudioEngineTest, AFailedInitTearsDownAndALaterInitWorks) {
  const int steps[] = {2, 3, 7, 8, 12, 13};
  for (int step : steps) {
    // A different code per step, 20007 for step 7, so a last error left from an earlier round
    // cannot satisfy the check.
    const int code = 20000 + step;
    CTndAudioEngineImpl::FailInitStepForTesting(step, code);
    EXPECT_EQ(engine_->Init(), code) << step;
    EXPECT_EQ(engine_->GetLastError(), code) << step;
    ASSERT_FALSE(errors_.reports.empty());
    EXPECT_EQ(errors_.reports.back().code, code);
    // Init concerns no single channel, and the report says so with -1.
    EXPECT_EQ(errors_.reports.back().channel, -1);
    EXPECT_FALSE(engine_->IsInitialised()) << step;
    EXPECT_EQ(engine_->GetAQE(), nullptr) << step;
    EXPECT_EQ(engine_->GetVoiceMixer(), nullptr) << step;
    EXPECT_EQ(engine_->GetQoEMonitor(), nullptr) << step;

    // Disarms the failure; without this the Init below would stop at the same step.
    CTndAudioEngineImpl::FailInitStepForTesting(0, 0);
    ASSERT_EQ(engine_->Init(), 0) << step;
    EXPECT_TRUE(engine_->GetAQE()->IsStarted());
    EXPECT_EQ(engine_->GetLastError(), code);  // nothing resets it
    ASSERT_EQ(engine_->Terminate(), 0);
  }
  EXPECT_TRUE(HasLine("Assert failed: rv == TNDAE_SUCCESS"));
}

TEST_F(AudioEngineTest, VersionAndPerformanceInstance) {
  // Filled with x so that the byte after the copied text shows whether a terminator was written.
  char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  // The length goes in as the buffer's size and comes out as the number of bytes written: 4 is too
  // small for the five characters of 1.1.0 and comes back as 0, while 5 is just enough.
  unsigned int length = 4;
  EXPECT_EQ(engine_->GetVersion(buffer, length), 10005);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(engine_->GetLastError(), 10005);
  EXPECT_EQ(errors_.reports.back().text, "Buffer size too small");
  length = 5;
  EXPECT_EQ(engine_->GetVersion(buffer, length), 0);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::string(buffer, 6), "1.1.0x");  // no terminator written
  length = 9;
  // A null buffer gets the same code as a short one, even with a sufficient length.
  EXPECT_EQ(engine_->GetVersion(nullptr, length), 10005);

  // Never read through: it is a non-null start value, so the null found afterwards must have been
  // set by the call.
  CTndAePerform* perform = reinterpret_cast<CTndAePerform*>(buffer);
  EXPECT_EQ(engine_->GetPerformanceInst(perform), 10000);
  EXPECT_EQ(perform, nullptr);
  ITNDDeviceEnumerator* enumerator = nullptr;
  EXPECT_EQ(engine_->GetDeviceEnumeratorInst(enumerator), 0);
  EXPECT_NE(enumerator, nullptr);
}

TEST_F(AudioEngineTest, ExportsCountInstances) {
  ITndAudioEngine* engine = nullptr;
  ASSERT_EQ(CreateAudioEngineInst(&engine), 0);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(g_AEInstNum, 1);
  // The instance is deleted below while still initialised, without a Terminate before it.
  EXPECT_EQ(engine->Init(), 0);
  EXPECT_EQ(DeleteAudioEngineInst(engine), 0);
  EXPECT_EQ(g_AEInstNum, 0);
  EXPECT_EQ(DeleteAudioEngineInst(nullptr), 0);
  EXPECT_EQ(g_AEInstNum, 0);  // not below zero
  // Deleting null still lowers the count, here from 3 to 2; at 0 it stayed where it was.
  g_AEInstNum = 3;
  EXPECT_EQ(DeleteAudioEngineInst(nullptr), 0);
  EXPECT_EQ(g_AEInstNum, 2);
  SetAudioEngineTraceLevel(2);
  EXPECT_EQ(g_AETraceLevel, 2);
}

// Channels.

TEST_F(AudioEngineTest, PlaybackSlotsAreTenAndReusedLowestFirst) {
  ASSERT_EQ(engine_->Init(), 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(engine_->CreatePlaybackChannel(), i);
  // With all ten slots taken the return value is -1, not an error code; the code has to be fetched
  // with GetLastError.
  EXPECT_EQ(engine_->CreatePlaybackChannel(), -1);
  EXPECT_EQ(engine_->GetLastError(), 10009);
  EXPECT_EQ(errors_.reports.back().text, "CreatePlaybackChannel() failed");
  EXPECT_EQ(errors_.reports.back().channel, -1);
  EXPECT_EQ(engine_->DeletePlaybackChannel(3), 0);
  EXPECT_EQ(engine_->GetPlaybackChannel(3), nullptr);
  EXPECT_EQ(engine_->CreatePlaybackChannel(), 3);
  EXPECT_EQ(engine_->DeletePlaybackChannel(3), 0);
  EXPECT_EQ(engine_->DeletePlaybackChannel(3), 0);  // empty slot
  // 10 is the record channel's id and out of range for playback, hence an error, whereas an empty
  // slot within the range counts as deleted.
  EXPECT_EQ(engine_->DeletePlaybackChannel(10), 10010);
}

TEST_F(AudioEngineTest, OneRecordChannel) {
  ASSERT_EQ(engine_->Init(), 0);
  EXPECT_EQ(engine_->MaxNumOfRecordChannels(), 1);
  EXPECT_EQ(engine_->MaxNumOfPlaybackChannels(), 10);
  ASSERT_EQ(engine_->CreateRecordChannel(0x1234), 10);
  // Kept to show below that the refused second create neither replaces nor removes the existing
  // channel.
  CTndAeRecordChannel* first = engine_->GetRecordChannel();
  EXPECT_EQ(engine_->CreateRecordChannel(0), -1);
  EXPECT_EQ(engine_->GetLastError(), 10008);
  EXPECT_EQ(errors_.reports.back().text, "CreateRecordChannel() failed");
  EXPECT_EQ(engine_->GetRecordChannel(), first);
  EXPECT_EQ(first->GetSSRC(), 0x1234u);
  EXPECT_EQ(engine_->DeleteRecordChannel(9), 10010);
  EXPECT_EQ(engine_->DeleteRecordChannel(10), 0);
  EXPECT_EQ(engine_->GetRecordChannel(), nullptr);
  // Unlike deletion of an empty playback slot, pausing a record channel that does not exist is an
  // error.
  EXPECT_EQ(engine_->PauseRecordChannel(10), 10010);  // empty slot
  // EnableDropSeconds answers -1 both for a wrong id and for a missing channel, where its
  // neighbours use 10010.
  EXPECT_EQ(engine_->EnableDropSeconds(9, 2000, 1), -1);
  EXPECT_EQ(engine_->EnableDropSeconds(10, 2000, 1), -1);  // no channel
}

TEST_F(AudioEngineTest, ReceivedRtpPacketCases) {
  ASSERT_EQ(engine_->Init(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  // 172 bytes in all: the 12-byte header and 160 mu-law samples, which are 20 ms at 8 kHz.
  const auto p = Packet(0, 1, 160, 160);
  // A reportedChannel of 999 means that no report is expected; it lies far from the ids used here,
  // -1 to 10. Empty data is refused before the slot is used, an id out of range is reported under
  // that same id, and a packet for the empty slot 5 is dropped with success and no report.
  struct Case {
    int id;
    const void* data;
    unsigned length;
    int result;
    int reportedChannel;
  } cases[] = {
      {0, p.data(), 0, 10003, 0},   {0, nullptr, 172, 10003, 0}, {10, p.data(), 172, 10010, 10},
      {-1, p.data(), 172, 10010, -1}, {5, p.data(), 172, 0, 999}, {0, p.data(), 172, 0, 999},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a size of 1 means exactly one report for this call.
    errors_.reports.clear();
    EXPECT_EQ(engine_->ReceivedRTPPacket(c.id, c.data, c.length), c.result) << c.id << " " << c.length;
    if (c.reportedChannel == 999) {
      EXPECT_TRUE(errors_.reports.empty());
    } else {
      ASSERT_EQ(errors_.reports.size(), 1u);
      EXPECT_EQ(errors_.reports[0].code, c.result);
      EXPECT_EQ(errors_.reports[0].channel, c.reportedChannel);
    }
  }
  // The packet started the channel and reached its jitter buffer.
  EXPECT_EQ(engine_->GetPlaybackChannel(0)->GetState(), 1);
  EXPECT_TRUE(HasLine("Assert failed: (data && length)"));
}

TEST_F(AudioEngineTest, PlaybackStartsRenderingOnceAndMutesAfterTheLastStop) {
  ASSERT_EQ(engine_->Init(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 1);
  CTNDAE_AQE* aqe = engine_->GetAQE();
  EXPECT_FALSE(engine_->IsPlaybackStarted());
  ASSERT_EQ(engine_->StartPlayback(0), 0);
  EXPECT_TRUE(engine_->IsPlaybackStarted());
  ASSERT_FALSE(backend_->opened_outputs.empty());
  for (const std::string& uid : backend_->opened_outputs) EXPECT_EQ(uid, "speaker");  // the system default
  // The number of opens during the first start is remembered and not assumed to be one; what
  // matters is that the starts below add none.
  const size_t opened = backend_->opened_outputs.size();
  EXPECT_FALSE(aqe->GetPlaybackMuteStatus());
  ASSERT_EQ(engine_->StartPlayback(1), 0);
  EXPECT_EQ(engine_->StartPlayback(1), 0);  // started already
  EXPECT_EQ(backend_->opened_outputs.size(), opened);

  // With channel 1 still playing the sound must stay on; the mute comes when the last started
  // channel stops.
  EXPECT_EQ(engine_->StopPlayback(0), 0);
  EXPECT_FALSE(aqe->GetPlaybackMuteStatus());
  EXPECT_EQ(engine_->StopPlayback(1), 0);
  EXPECT_TRUE(aqe->GetPlaybackMuteStatus());
  EXPECT_TRUE(engine_->IsPlaybackStarted());  // rendering is not stopped
  EXPECT_EQ(engine_->StopPlayback(1), 0);     // stopped already
  EXPECT_EQ(engine_->StopPlayback(4), 0);     // empty slot
  EXPECT_EQ(engine_->StopPlayback(-3), 10010);
  // The render is still running at this point, so the restart has to lift the mute itself.
  ASSERT_EQ(engine_->StartPlayback(1), 0);
  EXPECT_FALSE(aqe->GetPlaybackMuteStatus());
}

// A sound server asks for sound as soon as a stream starts, on its own
// thread, and answers the start after that: the output's first pull runs
// while the engine waits in the unit's Start. The engine starts its
// output without holding what the pull takes (the channels the mixer
// reads), or each waits for the other.
TEST_F(AudioEngineTest, TheFirstPullOfTheOutputIsAnsweredWhileItStarts) {
  ASSERT_EQ(engine_->Init(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  std::vector<std::thread> server;
  std::atomic<int> pulls{0};
  int starts = 0, answered = 0;
  // Plays the sound server's part: each start spawns a thread that pulls 512 stereo frames, and
  // the hook does not return before that pull is done. If the engine held a lock that the pull
  // needs, the pull could finish only after the start.
  backend_->output_start = [&] {
    ++starts;
    // Taken before the thread exists, so each start waits for its own pull even when several
    // outputs are started.
    const int before = pulls.load();
    server.emplace_back([&] {
      std::vector<float> out(2 * 512);
      backend_->render(out.data(), 512);
      pulls.fetch_add(1);
    });
    // A bound only a hang reaches.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (pulls.load() == before && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    if (pulls.load() > before) ++answered;
  };
  EXPECT_EQ(engine_->StartPlayback(0), 0);
  // The threads use locals of this test, and destroying a std::thread that was not joined ends the
  // program.
  for (std::thread& t : server) t.join();
  EXPECT_GE(starts, 1);
  EXPECT_EQ(answered, starts) << "a pull waited for the start it came in";
  EXPECT_TRUE(engine_->IsPlaybackStarted());
  // The hook refers to locals by reference while the backend lives on until TearDown, so it is
  // removed before they go.
  backend_->output_start = nullptr;
}

TEST_F(AudioEngineTest, FrameIntervalFromTheFirstStartedChannel) {
  ASSERT_EQ(engine_->Init(), 0);
  EXPECT_EQ(engine_->GetFrameInterval(), 20);  // nothing started
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 1);
  // The interval is pacsize x 1000 / plfreq held between 20 and 30 ms: 480 at 16000 is 30, 960 at
  // 16000 would be 60 and becomes 30, 80 at 8000 would be 10 and becomes 20. A rate of 0 gives the
  // default 20 and must not be divided by.
  struct Case {
    int pacsize, plfreq, interval;
  } cases[] = {{480, 16000, 30}, {160, 8000, 20}, {960, 48000, 20}, {960, 16000, 30}, {80, 8000, 20}, {0, 0, 20}};
  CTndAePlaybackChannel* second = engine_->GetPlaybackChannel(1);
  // Channel 0 exists but is not started, so the search has to pass over it to reach this one.
  second->Start();
  for (const Case& c : cases) {
    // The codec type is handed back as it was, so the packet size and rate are all that changes
    // between cases.
    second->AssignCodecInst(Codec(c.pacsize, c.plfreq), *second->GetCodecType());
    EXPECT_EQ(engine_->GetFrameInterval(), c.interval) << c.pacsize << "@" << c.plfreq;
  }
  // Only the first started channel counts.
  CTndAePlaybackChannel* first = engine_->GetPlaybackChannel(0);
  // Channel 0 now stands for 20 ms and channel 1 for 30 ms. Channel 1 was started earlier, yet the
  // answer is 20: first means the lowest slot, not the earliest start. Pausing channel 0 brings
  // back the 30.
  first->AssignCodecInst(Codec(160, 8000), *first->GetCodecType());
  second->AssignCodecInst(Codec(480, 16000), *second->GetCodecType());
  first->Start();
  EXPECT_EQ(engine_->GetFrameInterval(), 20);
  first->Pause();
  EXPECT_EQ(engine_->GetFrameInterval(), 30);
}

TEST_F(AudioEngineTest, EncryptorOnlyWhileTheChannelIsNotStarted) {
  ASSERT_EQ(engine_->Init(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  ASSERT_EQ(engine_->CreateRecordChannel(0), 10);
  NullEncryptor a, b;
  EXPECT_EQ(engine_->SetEncryptor(0, &a), 0);
  engine_->GetPlaybackChannel(0)->Start();
  EXPECT_EQ(engine_->SetEncryptor(0, &b), 10021);
  // The refused call left the earlier encryptor in place.
  EXPECT_EQ(engine_->GetPlaybackChannel(0)->GetEncryptor(), &a);
  engine_->GetPlaybackChannel(0)->Pause();
  EXPECT_EQ(engine_->SetEncryptor(0, &b), 0);
  EXPECT_EQ(engine_->GetPlaybackChannel(0)->GetEncryptor(), &b);
  // Id 10 leads to the record channel through the same call.
  EXPECT_EQ(engine_->SetEncryptor(10, &a), 0);
  EXPECT_EQ(engine_->SetEncryptor(4, &a), 10010);  // empty slot, no report
  // Still 0, so neither the 10021 of the started channel nor the 10010 of the empty slot was
  // recorded; the id out of range below is.
  EXPECT_EQ(engine_->GetLastError(), 0);
  EXPECT_EQ(engine_->SetEncryptor(11, &a), 10010);
  EXPECT_EQ(engine_->GetLastError(), 10010);
}

TEST_F(AudioEngineTest, PlaybackDelayNeedsAStartedChannel) {
  ASSERT_EQ(engine_->Init(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  // A value other than 0, to show that the failing call clears the output.
  unsigned long delay = 99;
  // Started and paused again, so the channel exists and has run, but is not running when the delay
  // is asked for.
  engine_->GetPlaybackChannel(0)->Start();
  engine_->GetPlaybackChannel(0)->Pause();
  EXPECT_EQ(engine_->GetCurrentPlaybackDelay(0, delay), 10022);
  EXPECT_EQ(delay, 0u);
  EXPECT_EQ(engine_->GetCurrentPlaybackDelay(12, delay), 10010);
  EXPECT_EQ(errors_.reports.back().channel, -1);
  EXPECT_EQ(engine_->GetNumberOfCodecs(), 10);
  tagTndAECodecInst c{};
  EXPECT_EQ(engine_->GetCodec(3, c), 0);
  EXPECT_EQ(c.pltype, 101);
  // An index just past the last codec is not an error: the call succeeds and marks the entry with
  // payload type -1.
  EXPECT_EQ(engine_->GetCodec(10, c), 0);
  EXPECT_EQ(c.pltype, -1);
}

// Processing controls.

// The hold of the last packet handed to a playing channel: its wait in the
// jitter buffer (the first packet's play time is 60 ms after it came, each
// 20 ms packet ahead adds its length). The sound ahead of it counts from
// the device's last take once it took any; the wait for the play time
// from now.
TEST_F(AudioEngineTest, PlayoutHoldIsTheLastPacketsWaitFromTheDevicesLastTake) {
  // The hold is measured on the process clock, which the fixture does not replace. The local
  // struct puts the real one back however the test ends, also when an ASSERT returns early.
  platform::SetProcessClock(&clock_);
  struct Reset {
    ~Reset() { platform::ResetProcessClockForTesting(); }
  } reset;
  ASSERT_EQ(engine_->Init(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  unsigned long delay = 99;
  EXPECT_EQ(engine_->GetPlayoutHold(12, delay), 10010);
  EXPECT_EQ(delay, 0u);
  EXPECT_EQ(engine_->GetPlayoutHold(3, delay), 10010);  // no such channel
  EXPECT_EQ(engine_->GetPlayoutHold(0, delay), 10022);  // not started
  ASSERT_EQ(engine_->StartPlayback(0), 0);
  EXPECT_EQ(engine_->GetPlayoutHold(0, delay), 10022);  // nothing received
  const auto first = Packet(0, 1, 160, 160);
  ASSERT_EQ(engine_->ReceivedRTPPacket(0, first.data(), unsigned(first.size())), 0);
  ASSERT_EQ(engine_->GetPlayoutHold(0, delay), 0);
  EXPECT_EQ(delay, 60u);
  clock_.Advance(5ms);
  const auto second = Packet(0, 2, 320, 160);
  ASSERT_EQ(engine_->ReceivedRTPPacket(0, second.data(), unsigned(second.size())), 0);
  ASSERT_EQ(engine_->GetPlayoutHold(0, delay), 0);
  // 5 ms have passed, so 55 of the first packet's 60 ms remain, and its 160 samples at 8 kHz put
  // 20 ms of sound ahead of the second: 75 in all.
  EXPECT_EQ(delay, 55u + 20u);
  // The device takes a block of silence (the first is not due yet): 4 ms
  // later the first is 4 ms nearer its play time and the 20 ms ahead of
  // the second counts from the take, 4 ms ago.
  std::vector<unsigned char> block(320);
  ASSERT_GE(engine_->GetPlaybackEngine()->OnNeedData(block.data(), int(block.size())), 0);
  ASSERT_EQ(engine_->GetPlayoutHold(0, delay), 0);
  // Silence decoded ahead can add to the 75, so the measured value becomes the base for the next
  // check.
  const unsigned long taken = delay;
  EXPECT_GE(taken, 55u + 20u);  // and any silence decoded ahead
  clock_.Advance(4ms);
  ASSERT_EQ(engine_->GetPlayoutHold(0, delay), 0);
  // The 4 ms count twice, once for the nearer play time and once for the sound ahead: a base of 75
  // would give 67.
  EXPECT_EQ(delay, taken - 4 - 4);
}

TEST_F(AudioEngineTest, GettersBeforeInitLeaveTheirOutputs) {
  // Each output starts with a value of its own, so that any write by a getter would show in the
  // checks below.
  signed char flag = 7;
  TND_NSLevel level = static_cast<TND_NSLevel>(9);
  unsigned scale = 77;
  TND_ECmode mode = static_cast<TND_ECmode>(5);
  EXPECT_EQ(engine_->GetNSStatus(flag, level), 0);
  EXPECT_EQ(engine_->GetMicAGCStatus(flag, static_cast<TND_AGCMode>(1)), 0);
  EXPECT_EQ(engine_->GetSpeakerDVolumeScale(scale), 0);
  EXPECT_EQ(engine_->GetSpeakerAGCStatus(flag), 0);
  EXPECT_EQ(engine_->GetECStatus(flag, mode), 0);
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(level, 9);
  EXPECT_EQ(scale, 77u);
  EXPECT_EQ(mode, 5);
  // The getters succeed without an engine behind them, but these two calls need the AQE and the
  // monitor and are refused with 10003, which is also recorded as the last error.
  EXPECT_EQ(engine_->SetWriteDebugInfo(1), 10003);
  EXPECT_EQ(engine_->QoECtl(static_cast<TNDAE_QoE_CTL_CMD>(2), 5000), 10003);
  EXPECT_EQ(engine_->GetLastError(), 10003);
}

TEST_F(AudioEngineTest, ProcessingControlsRangesAndRoundTrips) {
  ASSERT_EQ(engine_->Init(), 0);
  struct NsCase {
    // Levels 0 to 3 are accepted; the values just outside on both sides give 10004 and one report
    // each.
    int level, result;
  } ns[] = {{0, 0}, {3, 0}, {4, 10004}, {-1, 10004}};
  for (const NsCase& c : ns) {
    errors_.reports.clear();
    EXPECT_EQ(engine_->SetNSStatus(1, static_cast<TND_NSLevel>(c.level)), c.result) << c.level;
    EXPECT_EQ(errors_.reports.size(), c.result ? 1u : 0u) << c.level;
  }
  signed char flag = 0;
  TND_NSLevel level{};
  EXPECT_EQ(engine_->GetNSStatus(flag, level), 0);
  EXPECT_EQ(flag, 1);
  // The last accepted level: the refused 4 and -1 that came after it changed nothing.
  EXPECT_EQ(level, 3);

  EXPECT_EQ(engine_->SetSpeakerDVolumeScale(300), 0);
  unsigned scale = 0;
  EXPECT_EQ(engine_->GetSpeakerDVolumeScale(scale), 0);
  EXPECT_EQ(scale, 300u);
  // 300 is the upper limit, so 301 is the first value refused.
  EXPECT_EQ(engine_->SetSpeakerDVolumeScale(301), 10004);
  EXPECT_EQ(engine_->GetLastError(), 10004);
  EXPECT_EQ(engine_->AdjustDSpeakerVolume(150), 0);
  EXPECT_EQ(engine_->GetSpeakerDVolumeScale(scale), 0);
  // AdjustDSpeakerVolume sets the same scale outright; the 150 does not add to the 300.
  EXPECT_EQ(scale, 150u);

  // Gain control: only modes 1 and 2 exist.
  for (int mode : {1, 2}) {
    // Off first and then on, so that both values are seen to arrive whatever the mode's default
    // is.
    ASSERT_EQ(engine_->SetMicAGCStatus(0, static_cast<TND_AGCMode>(mode)), 0);
    EXPECT_EQ(engine_->GetMicAGCStatus(flag, static_cast<TND_AGCMode>(mode)), 0);
    EXPECT_EQ(flag, 0) << mode;
    ASSERT_EQ(engine_->SetMicAGCStatus(1, static_cast<TND_AGCMode>(mode)), 0);
    EXPECT_EQ(engine_->GetMicAGCStatus(flag, static_cast<TND_AGCMode>(mode)), 0);
    EXPECT_EQ(flag, 1) << mode;
  }
  // Setting an unknown mode is accepted, but reading it gives 10013 and clears the flag, which
  // starts at 5 to make that visible.
  EXPECT_EQ(engine_->SetMicAGCStatus(1, static_cast<TND_AGCMode>(3)), 0);
  flag = 5;
  EXPECT_EQ(engine_->GetMicAGCStatus(flag, static_cast<TND_AGCMode>(3)), 10013);
  EXPECT_EQ(flag, 0);

  EXPECT_EQ(engine_->SetSpeakerAGCStatus(1), 0);
  EXPECT_EQ(engine_->GetSpeakerAGCStatus(flag), 0);
  EXPECT_EQ(flag, 1);

  // The noise-reduction level is mirrored to the echo canceller's mode.
  TND_ECmode mode{};
  // Mode 0 first, so that the 2 read below can only come from the noise-reduction level. Setting
  // the canceller's mode afterwards replaces it with 1: the later call wins.
  ASSERT_EQ(engine_->SetECStatus(1, static_cast<TND_ECmode>(0)), 0);
  ASSERT_EQ(engine_->SetNSStatus(1, static_cast<TND_NSLevel>(2)), 0);
  EXPECT_EQ(engine_->GetECStatus(flag, mode), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(mode, 2);
  ASSERT_EQ(engine_->SetECStatus(1, static_cast<TND_ECmode>(1)), 0);
  EXPECT_EQ(engine_->GetECStatus(flag, mode), 0);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(engine_->SetWriteDebugInfo(1), 0);
  EXPECT_TRUE(engine_->GetAQE()->GetWriteDebugInfo());
}

TEST_F(AudioEngineTest, ExternalProcessingPlaces) {
  ASSERT_EQ(engine_->Init(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  // Place 0 takes the id of an existing playback channel, so the empty slot 4 and the record id 10
  // are refused. Place 3 takes the record id and accepts it although this test creates no record
  // channel. Places 1 and 2 are tried with id 0, and 4 is no place at all, which gives 10004 and
  // not 10010.
  struct Case {
    int place, id, result;
  } cases[] = {{0, 0, 0}, {0, 4, 10010}, {0, 10, 10010}, {1, 0, 0}, {2, 0, 0}, {3, 10, 0}, {3, 5, 10010}, {4, 0, 10004}};
  for (const Case& c : cases) {
    EXPECT_EQ(engine_->SetExternalMediaProcessing(static_cast<TNDAE_ProcessingTypes>(c.place), c.id, true, nullptr),
              c.result)
        << c.place << " " << c.id;
  }
  engine_->GetPlaybackChannel(0)->Start();
  // The same rule as for the encryptor: a started channel refuses the change with 10021.
  EXPECT_EQ(engine_->SetExternalMediaProcessing(static_cast<TNDAE_ProcessingTypes>(0), 0, true, nullptr), 10021);
}

TEST_F(AudioEngineTest, DevicesMakeVolumeControls) {
  ASSERT_EQ(engine_->Init(), 0);
  EXPECT_EQ(engine_->SetPlaybackDevice(nullptr), 10003);
  EXPECT_EQ(engine_->SetRecordDevice(nullptr), 10003);
  TndAEdeviceID speaker = tndae_test::Device("speaker", 's');
  EXPECT_EQ(engine_->SetPlaybackDevice(&speaker), 0);
  EXPECT_TRUE(engine_->IsPlaybackStarted());  // also with no channel playing
  backend_->volumes[{"speaker", false}].left = 0.5f;
  TndAEdeviceID mic = tndae_test::Device("mic", 'm');
  EXPECT_EQ(engine_->SetRecordDevice(&mic), 0);
  // As a float 32768 / 65535 is about 0.50000763, a little under the exact quotient; times 65535
  // that is 32767.99999, which truncation makes 32767.
  EXPECT_EQ(engine_->AdjustMicVolume(32768), 0);
  unsigned volume = 0;
  EXPECT_EQ(engine_->GetMicVolume(volume), 0);
  EXPECT_EQ(volume, 32767u);  // 32768 / 65535 and back, truncated
}

// Runs on the same fixture with the backend swapped, so the engine itself is set up no
// differently.
class AudioEngineNoMicVolumeTest : public AudioEngineTest {
  std::unique_ptr<tndae_test::FakeBackend> MakeBackend() override { return std::make_unique<NoMicVolumeBackend>(); }
};

TEST_F(AudioEngineNoMicVolumeTest, AnUnreadableMicrophoneVolumeKeepsTheLastValue) {
  ASSERT_EQ(engine_->Init(), 0);
  TndAEdeviceID mic = tndae_test::Device("mic", 'm');
  ASSERT_EQ(engine_->SetRecordDevice(&mic), 0);
  unsigned volume = 1234;
  // The call still succeeds, and the caller's 1234 stays as it was; the control's error value does
  // not reach the output.
  EXPECT_EQ(engine_->GetMicVolume(volume), 0);
  EXPECT_EQ(volume, 1234u);
}

// The QoE monitor.

TEST_F(AudioEngineTest, ChannelsAndMixerHoldTheMonitorsSnoop) {
  ASSERT_EQ(engine_->Init(), 0);
  TndQoEMonitorProcess* qoe = engine_->GetQoEMonitor();
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  ASSERT_EQ(engine_->CreateRecordChannel(0), 10);
  EXPECT_EQ(engine_->GetPlaybackChannel(0)->GetMediaSnoop(), static_cast<TndAeMediaSnoop*>(qoe));
  EXPECT_EQ(engine_->GetRecordChannel()->GetMediaSnoop(), static_cast<TndAeMediaSnoop*>(qoe));
  // Engine, mixer and two channels.
  static_cast<TndAeMediaSnoop*>(qoe)->AddRef();
  EXPECT_EQ(static_cast<TndAeMediaSnoop*>(qoe)->Release(), 4);
  ASSERT_EQ(engine_->DeletePlaybackChannel(0), 0);
  static_cast<TndAeMediaSnoop*>(qoe)->AddRef();
  // One holder fewer: the deleted channel gave its reference back.
  EXPECT_EQ(static_cast<TndAeMediaSnoop*>(qoe)->Release(), 3);
  // Terminate drops every reference; the leak check sees the rest.
}

TEST_F(AudioEngineTest, QoEControlsMapToTheMonitorAndReportsReachTheSink) {
  ASSERT_EQ(engine_->Init(), 0);
  QoESink sink;
  // 5000 is the report period in milliseconds, and 0xBEEF is handed back unchanged with the
  // reports, so the sink can tell whose they are.
  ASSERT_EQ(engine_->SetQoESink(&sink, 5000, 0xBEEF), 0);
  TNDAE_QoE_state state{};
  unsigned long period = 0;
  EXPECT_EQ(engine_->GetQoEState(state, period), 0);
  EXPECT_EQ(period, 5000u);
  EXPECT_EQ(state, 0);
  // Command 0 changes the period and leaves the monitor stopped.
  ASSERT_EQ(engine_->QoECtl(static_cast<TNDAE_QoE_CTL_CMD>(0), 8000), 0);
  EXPECT_EQ(engine_->GetQoEState(state, period), 0);
  EXPECT_EQ(period, 8000u);
  errors_.reports.clear();
  EXPECT_EQ(engine_->QoECtl(static_cast<TNDAE_QoE_CTL_CMD>(7), 0), 10004);
  // Unlike most refusals in this file, an unknown command is answered by its return value without
  // a report to the error sink.
  EXPECT_TRUE(errors_.reports.empty());
  TNDAE_QoEParams params;
  EXPECT_EQ(engine_->GetOoEParam(params), 10004);  // not started

  // Command 2 starts the monitor, seen as state 1, and sets the period back from 8000 to 5000.
  ASSERT_EQ(engine_->QoECtl(static_cast<TNDAE_QoE_CTL_CMD>(2), 5000), 0);
  EXPECT_EQ(engine_->GetQoEState(state, period), 0);
  EXPECT_EQ(state, 1);
  // A little more than one period, enough for the first report to be due.
  loop().RunFor(5100ms);
  ASSERT_FALSE(sink.report_values.empty());
  EXPECT_EQ(sink.report_values[0], 0xBEEFu);
  EXPECT_EQ(engine_->GetOoEParam(params), 0);

  // The print operations pass through unchanged.
  unsigned v1 = 0;
  unsigned long v2 = 0, v3 = 0;
  EXPECT_EQ(engine_->PrintProberInfo(4, 1, 2, 3, 1.0f, 2.0f, 5, 3.0f, v1, v2, v3), 0);
  EXPECT_EQ(sink.prober_sources.back(), 4);
  EXPECT_EQ(v1, 7u);
  EXPECT_EQ(v2, 8u);
  EXPECT_EQ(engine_->PrintMaxJitterSource(11, 12, 13), 0);
  EXPECT_EQ(engine_->PrintMaxLossSource(21, 22, 23), 0);
  EXPECT_EQ(engine_->PrintAvgMaxQoeStat(31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33), 0);
  ASSERT_EQ(sink.jitter.size(), 1u);
  EXPECT_EQ(sink.jitter[0].a, 11u);
  EXPECT_EQ(sink.jitter[0].c, 13);
  ASSERT_EQ(sink.loss.size(), 1u);
  EXPECT_EQ(sink.loss[0].a, 21u);
  ASSERT_EQ(sink.stats.size(), 1u);
  EXPECT_EQ(sink.stats[0].a, 31u);
  EXPECT_EQ(sink.stats[0].c, 33);
  // An error raised by the monitor ends up as the engine's last error, while the call itself
  // answers 0.
  EXPECT_EQ(engine_->OnQoEError(10025, "timer"), 0);
  EXPECT_EQ(engine_->GetLastError(), 10025);

  // Command 3 stops the monitor; its state is then 2, not the 0 it had before the first start.
  ASSERT_EQ(engine_->QoECtl(static_cast<TNDAE_QoE_CTL_CMD>(3), 0), 0);
  EXPECT_EQ(engine_->GetQoEState(state, period), 0);
  EXPECT_EQ(state, 2);
  ASSERT_EQ(engine_->Terminate(), 0);
  EXPECT_EQ(engine_->QoECtl(static_cast<TNDAE_QoE_CTL_CMD>(2), 5000), 10003);
  const size_t reports = sink.report_values.size();
  // More than two periods of 5 s, so a timer that survived Terminate would have added a report.
  loop().RunFor(11s);
  EXPECT_EQ(sink.report_values.size(), reports);  // the monitor is gone
}

// The media path: packets in, the render callback pulls the mixed voice.

TEST_F(AudioEngineTest, AG711StreamComesOutOfTheRenderCallback) {
  ASSERT_EQ(engine_->Init(), 0);
  ASSERT_EQ(engine_->CreatePlaybackChannel(), 0);
  ASSERT_EQ(engine_->StartPlayback(0), 0);
  // Calling an empty std::function throws, so the test ends here if the start installed no
  // callback.
  ASSERT_TRUE(backend_->render);
  // mu-law 0x80 is close to full scale; a steady square of it is loud.
  uint16_t seq = 1;
  uint32_t ts = 0;
  double energy = 0;
  std::vector<float> out(2 * 512);
  for (int cycle = 0; cycle < 100; ++cycle) {
    // Keeps the packets ahead of the pulls. 512 frames at 48 kHz are about 85 samples at 8 kHz,
    // and the input stays four such blocks in front: cycle 0 has a target of 341 and sends the
    // packets at 0, 160 and 320, cycle 1 has a target of 426 and sends none.
    while (ts < static_cast<uint32_t>(cycle + 4) * 512 * 8000 / 48000) {
      std::vector<uint8_t> p = Packet(0, seq++, ts, 160);
      // Eight samples of one sign and eight of the other make a 500 Hz square at 8 kHz. A packet's
      // 160 samples are ten whole periods, so the wave goes on unbroken from one packet to the
      // next.
      for (size_t i = 12; i < p.size(); ++i) p[i] = ((i / 8) % 2) ? 0x80 : 0x00;
      ASSERT_EQ(engine_->ReceivedRTPPacket(0, p.data(), static_cast<unsigned>(p.size())), 0);
      ts += 160;
    }
    // The loop runs before the pull, so work posted for this cycle is done when the sound is
    // fetched.
    loop().RunFor(10ms);
    backend_->render(out.data(), 512);
    // The first half is left out, since the jitter buffer starts with silence and would lower the
    // average.
    if (cycle >= 50)
      for (float v : out) energy += double(v) * v;
  }
  // The mean square over 50 pulls of 1024 floats, 512 frames on two channels. The bound matches an
  // RMS of about 0.03, far above silence and far below the level sent.
  EXPECT_GT(energy / (50.0 * 1024), 1e-3);
}

}  // namespace

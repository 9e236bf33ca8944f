// The audio plug-in through its exports, against a host that records what
// it is told and an engine that records the RTP packets it gets: data
// requests from the index, VoIP and telephony packets played when due on
// the manual clock, speaker routing, deciphering, and the threads' life.
#include "mediachannels/audio/audio_ctrl.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mediachannels/audio/enginechannel/tests/fake_engine.h"
#include "mediachannels/audio/enginechannel/threaded_audio_engine_channel.h"
#include "mediachannels/audio/voip/voip_writer.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/playercontract/trace_front_testing.h"
#include "outside/util/cm_time_value.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/process_clock.h"

extern "C" {
void* QVXNewInstance(uintptr_t parentView);
int QVXInitCCInterface(uint32_t, void* instance, IQVXCCPSECtl* hostCtl, IQVXPlayCCSink* hostSink,
                       IQVXCCPSESink** outSink, IQVXPlayCCCtl** outCtl);
void QVXDeleteInstance(void* instance);
}

#include "mediachannels/audio/testing/audio_test_support.h"

namespace {

using namespace std::chrono_literals;
using audiotest::Bytes;

using audiotest::Hex;

Bytes Item(uint32_t time, uint32_t offset, uint8_t type = 0, const Bytes& data = {}) {
  return voipwriter::IndexItem(time, offset, type, data);
}
Bytes Items(std::initializer_list<Bytes> items) {
  Bytes out;
  for (const Bytes& i : items) out.insert(out.end(), i.begin(), i.end());
  return out;
}
// The key entry: flag, meeting key, site, conference, random length, random.
const Bytes kKeyEntry = Hex("01 11223344 00000007 00000009 0004 deadbeef");
const Bytes kWrongKeyEntry = Hex("01 55667788 00000007 00000009 0004 deadbeef");
constexpr uint8_t kKeyEvent = voipwriter::kKeyEvent;

// mu-law, 8 kHz, 8-bit mono, data of 16000 bytes.
const Bytes kWavHead = Hex("52494646 24fa0000 57415645 666d7420 10000000 0700 0100 401f0000 401f0000 0100 0800"
                           " 64617461 803e0000");

struct Host : IQVXCCPSECtl, IQVXPlayCCSink {
  struct Request {
    uint32_t id, channel, start, end, kind;
    Bytes bytes;
  };
  int RequestChannelData(uint32_t id, uint32_t channel, uint32_t start, uint32_t end, uint32_t kind, uint32_t length,
                         const unsigned char* bytes) override {
    requests.push_back({id, channel, start, end, kind, Bytes(bytes, bytes + (bytes ? length : 0))});
    return 0;
  }
  int OnPlayReady(uint32_t channel) override {
    ready.push_back(channel);
    return 0;
  }
  int SetTelephonySessionTable(uint32_t n, const void* table) override {
    const auto* b = static_cast<const uint8_t*>(table);
    telTable.assign(b, b + 20 * size_t(n));
    return 0;
  }
  int NotifyCommand(uint32_t kind, const tagQVXNotifyRecord* r) override {
    if (kind == 1 && r) notices.push_back(*r);
    return 0;
  }
  std::vector<Request> requests;
  std::vector<uint32_t> ready;
  Bytes telTable;
  std::vector<tagQVXNotifyRecord> notices;
};

class AudioCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    traces_ = std::make_unique<audiotest::TraceFile>(MC_FAKE_APP_DIR);
    clock_.Set(1700000000s);
    platform::SetProcessClock(&clock_);
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock_);
    ThreadedAudioEngineChannel::SetEngineFactoryForTesting(
        [this]() -> ITndAudioEngine* {
          engine_ = new FakeEngine;
          return engine_;
        },
        [this](ITndAudioEngine* e) {
          delete e;
          engine_ = nullptr;
        });
  }
  void TearDown() override {
    if (instance_) QVXDeleteInstance(instance_);
    stepper_.reset();
    ThreadedAudioEngineChannel::SetEngineFactoryForTesting(nullptr, nullptr);
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
    platform::ResetProcessClockForTesting();
    traces_.reset();
  }
  // A stepped plug-in instance wired to the host.
  void Make(bool stepped = true) {
    if (stepped) stepper_ = std::make_unique<platform::TickThreadStepper>(clock_);
    instance_ = QVXNewInstance(0);
    IQVXCCPSESink* sink = nullptr;
    IQVXPlayCCCtl* ctl = nullptr;
    ASSERT_EQ(QVXInitCCInterface(20, instance_, &host_, &host_, &sink, &ctl), 0);
    sink_ = sink;
    ctl_ = ctl;
    if (stepped) stepper_->RunFor(1ms);
  }
  void Record(uint32_t channel, uint32_t kind, CQVXPduObject& pdu, uint32_t sub = 0) {
    const Bytes b = QVXPduToBytes(pdu);
    EXPECT_EQ(sink_->OnDataIndication(channel, sub, kind, uint32_t(b.size()), b.data()), 1);
  }
  void Index(uint32_t channel, uint32_t fileId, const Bytes& payload) {
    CPSESendInitPDU init;
    init.Set(1, fileId, false, payload);
    Record(channel, 1001, init);
  }
  void Raw(uint32_t channel, uint32_t time, uint16_t flags, const Bytes& payload, uint32_t sub = 0) {
    CPSESendRawPDU raw;
    raw.Set(0, time, flags, payload);
    Record(channel, 1004, raw, sub);
  }
  void Users(uint32_t start, uint32_t end) {
    CPSESendUserPDU user;
    user.SetTimes(0, start, end, start, end);
    Record(20, 1003, user);
  }
  std::vector<FakeEngine::Packet> Packets() {
    std::lock_guard<std::mutex> lock(engine_->mu);
    return engine_->packets;
  }
  std::string Traces() const { return traces_->Text(); }
  static std::vector<tagReqFileInfo> Files(const Host::Request& r) {
    CRequestPSERawPDU request;
    if (r.bytes.empty() || QVXPduFromBytes(request, r.bytes.data(), r.bytes.size()) != 1) return {};
    return request.GetFiles();
  }

  platform::ManualClock clock_;
  std::unique_ptr<platform::TickThreadStepper> stepper_;
  FakeEngine* engine_ = nullptr;
  Host host_;
  void* instance_ = nullptr;
  IQVXCCPSESink* sink_ = nullptr;
  IQVXPlayCCCtl* ctl_ = nullptr;
  std::unique_ptr<audiotest::TraceFile> traces_;
};

TEST_F(AudioCtrlTest, ARequestAcrossFourDataFilesNamesEachFile) {
  Make();
  Users(0, 100000);
  for (uint32_t f = 5000; f <= 8000; f += 1000) {
    const uint32_t t = (f - 5000) * 10;  // 0, 10000, 20000, 30000
    Index(20, f, Items({Item(t, 72), Item(t + 2000, 500), Item(t + 4000, 900)}));
  }
  // The end falls in the middle entry of file 8000: it has a successor.
  EXPECT_EQ(sink_->NotifyRequestData(7, 20, 1000, 32500, 0), 1);
  ASSERT_EQ(host_.requests.size(), 1u);
  const auto files = Files(host_.requests[0]);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].fileId, 5000u);
  EXPECT_EQ(files[0].offset, 72u);
  EXPECT_EQ(files[0].length, 0u);
  EXPECT_EQ(files[1].fileId, 6000u);
  EXPECT_EQ(files[1].offset, 72u);
  EXPECT_EQ(files[2].fileId, 7000u);
  EXPECT_EQ(files[3].fileId, 8000u);
  EXPECT_EQ(files[3].offset, 72u);
  EXPECT_NE(files[3].length, 0u);  // to the end of end's entry
  EXPECT_EQ(host_.requests[0].kind, 1100u);
  EXPECT_EQ(host_.requests[0].end, 34000u);  // the time of the entry after end's
  // The end in the last entry of its file: the last file is asked for whole.
  EXPECT_EQ(sink_->NotifyRequestData(8, 20, 1000, 35000, 0), 1);
  const auto whole = Files(host_.requests[1]);
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[3].length, 0u);
}

TEST_F(AudioCtrlTest, NoDataAnEmptyOrReversedWindowAndOtherChannelsGiveEmptyRequests) {
  Make();
  Users(0, 100000);
  // No index yet: the first file id is 0.
  EXPECT_EQ(sink_->NotifyRequestData(1, 20, 0, 5000, 0), 1005);
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_TRUE(host_.requests[0].bytes.empty());
  EXPECT_TRUE(host_.ready.empty());  // no jump pending
  ctl_->HandlePlayCmd(5, 1000);  // jump
  EXPECT_EQ(sink_->NotifyRequestData(2, 20, 0, 5000, 0), 1005);
  EXPECT_EQ(host_.ready, std::vector<uint32_t>{20});
  // A reversed window: refused, and the host is told to go on.
  Index(20, 1000, Items({Item(0, 72), Item(2000, 500)}));
  EXPECT_EQ(sink_->NotifyRequestData(3, 20, 5000, 4000, 0), 1005);
  EXPECT_TRUE(host_.requests.back().bytes.empty());
  EXPECT_EQ(host_.ready.size(), 2u);
  EXPECT_EQ(sink_->NotifyRequestData(4, 21, 0, 5000, 0), 1005);
  EXPECT_EQ(host_.requests.size(), 3u);  // nothing sent for channel 21
}

TEST_F(AudioCtrlTest, VoipPlaysOnTheSpeakersChannelNeverBeforeItIsDue) {
  Make();
  Users(0, 100000);
  const voipwriter::Speaker speakers[] = {{7, true}, {9, true}};
  Raw(20, 0, 0, voipwriter::SpeakerList(speakers));
  ctl_->HandlePlayCmd(1, 1000);
  stepper_->RunFor(1ms);
  // From source 9, due 40 ms after the sync point: form 0 and form 0xA.
  Raw(20, 1040, 0x40, voipwriter::Form0(0x0005, 8000, 9, 13, Bytes(24, 0x11), Bytes(24, 0x22)));
  Raw(20, 1060, 0x40, voipwriter::FormA2(false, 0x0006, 9000, 9, 102, Bytes(28, 0x33), Bytes(28, 0x44)));
  stepper_->RunFor(38ms);
  EXPECT_TRUE(Packets().empty());
  stepper_->RunFor(2ms);
  auto got = Packets();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& p : got) EXPECT_EQ(p.channel, 1);  // slot 1 of source 9
  EXPECT_EQ(got[0].bytes, voipwriter::Rtp(13, 10, 8000 - 240, 9, Bytes(24, 0x11)));
  EXPECT_EQ(got[1].bytes, voipwriter::Rtp(13, 11, 8000, 9, Bytes(24, 0x22)));
  stepper_->RunFor(20ms);
  got = Packets();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[2].bytes, voipwriter::Rtp(13, 12, 9000, 9, Bytes(28, 0x33)));
  EXPECT_EQ(got[3].bytes, voipwriter::Rtp(13, 13, 9000 + 800, 9, Bytes(28, 0x44)));
  // A packet stamped before the play start is dropped.
  Raw(20, 900, 0x40, voipwriter::Form0(7, 100, 9, 13, Bytes(24, 0), Bytes(4, 0)));
  stepper_->RunFor(5ms);
  EXPECT_EQ(Packets().size(), 4u);
}

// The plug-in's threads run only when there is something to do: the
// controller's at the millisecond the first queued packet is due, nothing
// while paused, and the engine worker, which reads the output level every
// 100 ms while voices arrive, not once they have stopped for a second.
TEST_F(AudioCtrlTest, ThePlugInsThreadsSleepUntilAPacketIsDueAndWhilePaused) {
  Make();
  Users(0, 100000);
  const voipwriter::Speaker speakers[] = {{9, true}};
  Raw(20, 0, 0, voipwriter::SpeakerList(speakers));
  const auto packet = [&](uint32_t t) {
    Raw(20, t, 0x40, voipwriter::Form0(0x0005, 8000, 9, 13, Bytes(24, 0x11), Bytes(24, 0x22)));
  };
  ctl_->HandlePlayCmd(1, 1000);
  const platform::Duration played = clock_.Now();
  stepper_->RunFor(1ms);
  EXPECT_EQ(stepper_->NextDue(), platform::Duration::max());
  packet(1040);
  EXPECT_EQ(stepper_->NextDue(), clock_.Now());  // woken
  stepper_->RunFor(1ms);
  EXPECT_EQ(stepper_->NextDue(), played + 40ms);

  ctl_->HandlePlayCmd(2, 1002);
  stepper_->RunFor(50ms);
  EXPECT_TRUE(Packets().empty());
  EXPECT_EQ(stepper_->NextDue(), platform::Duration::max());

  ctl_->HandlePlayCmd(3, 1000);
  const platform::Duration resumed = clock_.Now();
  stepper_->RunFor(1ms);
  EXPECT_EQ(stepper_->NextDue(), resumed + 40ms);
  stepper_->RunFor(39ms);
  EXPECT_EQ(Packets().size(), 2u);
  EXPECT_LE(stepper_->NextDue(), clock_.Now() + 100ms);
  stepper_->RunFor(1200ms);
  EXPECT_EQ(stepper_->NextDue(), platform::Duration::max());
}

// The output level's readings ride on the controller's ticks: every 100
// ms while voices play, on the tick of a packet that comes within 40 ms of
// the reading's time, and for a second after the last one, through a
// pause, on the controller's thread; then everything sleeps.
TEST_F(AudioCtrlTest, TheOutputLevelIsReadOnTheControllersTicksWhileVoicesPlay) {
  Make();
  Users(0, 100000);
  const voipwriter::Speaker speakers[] = {{9, true}};
  Raw(20, 0, 0, voipwriter::SpeakerList(speakers));
  ctl_->HandlePlayCmd(1, 1000);
  stepper_->RunFor(300ms);
  {
    std::lock_guard<std::mutex> lock(engine_->mu);
    engine_->level_reads.clear();
  }
  // Ten records 40 ms apart from 1300 on, each two packets; paused after.
  for (uint32_t t = 1300; t < 1700; t += 40)
    Raw(20, t, 0x40, voipwriter::Form0(0x0005, 8000, 9, 13, Bytes(24, 0x11), Bytes(24, 0x22)));
  stepper_->RunFor(420ms);
  ctl_->HandlePlayCmd(2, 1720);
  stepper_->RunFor(1500ms);
  EXPECT_EQ(stepper_->NextDue(), platform::Duration::max());
  const auto packets = Packets();
  std::vector<FakeEngine::LevelRead> reads;
  {
    std::lock_guard<std::mutex> lock(engine_->mu);
    reads = engine_->level_reads;
  }
  ASSERT_EQ(packets.size(), 20u);
  ASSERT_GE(reads.size(), 12u);
  const platform::Duration last = packets.back().at;
  for (size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reads[i].loop, packets[0].loop);
    if (i > 0) {
      EXPECT_GE(reads[i].at - reads[i - 1].at, 100ms);
      EXPECT_LE(reads[i].at - reads[i - 1].at, 140ms);
    }
    if (reads[i].at <= last) {
      const bool onAPacket = std::any_of(packets.begin(), packets.end(),
                                         [&](const FakeEngine::Packet& p) { return p.at == reads[i].at; });
      EXPECT_TRUE(onAPacket);
    }
  }
  EXPECT_EQ(reads.front().at, packets.front().at);
  EXPECT_GE(reads.back().at, last + 1s);
  EXPECT_LT(reads.back().at, last + 1100ms);
}

// After a jump (and after a resume) the first packet each play channel
// gets starts a talkspurt: its RTP marker bit (0x80 in byte 1) is set, so
// that the engine does not time it against the packets before the jump.
// Later packets, and packets of a plain play, keep their bytes.
TEST_F(AudioCtrlTest, TheFirstPacketsAfterAJumpOrResumeStartATalkspurt) {
  Make();
  Users(0, 100000);
  Index(5, 1000, kWavHead);
  const voipwriter::Speaker speakers[] = {{7, true}, {9, true}};
  Raw(20, 0, 0, voipwriter::SpeakerList(speakers));
  const Bytes a = voipwriter::Rtp(101, 5, 48000, 7, Bytes(60, 0x11));
  const voipwriter::Frame isac[] = {{103, 16000, 8, Bytes(30, 0x22)}};
  auto feed = [&](uint32_t t) {
    Raw(20, t, 0x40, voipwriter::FormA1(a));
    Raw(20, t, 0x40, voipwriter::FormC(9, 16000, isac));
    Raw(5, t, 0, Bytes(160, 0xff));
  };
  auto markers = [&](size_t from) {
    std::vector<std::pair<int, bool>> m;
    const auto got = Packets();
    for (size_t i = from; i < got.size(); ++i) m.emplace_back(got[i].channel, (got[i].bytes[1] & 0x80) != 0);
    return m;
  };
  using Seen = std::vector<std::pair<int, bool>>;
  ctl_->HandlePlayCmd(1, 1000);
  feed(1000);
  feed(1020);
  stepper_->RunFor(25ms);
  EXPECT_EQ(markers(0), (Seen{{7, false}, {0, false}, {1, false}, {7, false}, {0, false}, {1, false}}));
  EXPECT_EQ(Packets()[1].bytes, a);

  ctl_->HandlePlayCmd(5, 50000);
  ctl_->HandlePlayCmd(3, 50000);
  feed(50000);
  feed(50020);
  stepper_->RunFor(25ms);
  EXPECT_EQ(markers(6), (Seen{{7, true}, {0, true}, {1, true}, {7, false}, {0, false}, {1, false}}));
  Bytes marked = a;
  marked[1] |= 0x80;
  EXPECT_EQ(Packets()[7].bytes, marked);

  ctl_->HandlePlayCmd(2, 50030);
  ctl_->HandlePlayCmd(3, 50030);
  feed(50040);
  stepper_->RunFor(15ms);
  EXPECT_EQ(markers(12), (Seen{{7, true}, {0, true}, {1, true}}));
}

// A pause holds the voices while the engine's clock runs on: at the resume
// each voice's playout starts afresh (stopped, then started, before its
// next packet), so the engine does not take the pause for a late stream.
TEST_F(AudioCtrlTest, AResumeStartsEachVoicesPlayoutAfresh) {
  Make();
  Users(0, 100000);
  const voipwriter::Speaker speakers[] = {{9, true}};
  Raw(20, 0, 0, voipwriter::SpeakerList(speakers));
  const voipwriter::Frame frame[] = {{103, 16000, 8, Bytes(30, 0x22)}};
  ctl_->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 1000);
  Raw(20, 1000, 0x40, voipwriter::FormC(9, 16000, frame));
  stepper_->RunFor(1ms);
  const auto got = Packets();
  ASSERT_EQ(got.size(), 1u);
  const int voice = got[0].channel;
  auto count = [&](const std::vector<int>& ids) {
    std::lock_guard<std::mutex> lock(engine_->mu);
    return std::count(ids.begin(), ids.end(), voice);
  };
  const auto stops = count(engine_->stops), starts = count(engine_->starts);

  ctl_->HandlePlayCmd(QVX_PFW_CC_CMD_PAUSE, 1010);
  stepper_->RunFor(2000ms);
  EXPECT_EQ(count(engine_->stops), stops);  // a pause alone lets what is held play out
  ctl_->HandlePlayCmd(QVX_PFW_CC_CMD_RESUME, 1010);
  Raw(20, 1010, 0x40, voipwriter::FormC(9, 16010, frame));
  stepper_->RunFor(1ms);
  ASSERT_EQ(Packets().size(), 2u);
  EXPECT_EQ(count(engine_->stops), stops + 1);
  EXPECT_EQ(count(engine_->starts), starts + 1);
}

// What the engine holds of a voice packet, and how late the packet came,
// is how far the sound heard lags behind the play time beyond the output's
// latency: told for the cameras while a heard stream reports its latency.
TEST_F(AudioCtrlTest, AVoicesHoldAndLatenessAreToldWhileAHeardStreamPlays) {
  struct Reset {
    ~Reset() {
      platform::audio::NotePlaybackLatencyUs(0);
      platform::audio::NoteVoiceHoldMs(0);
    }
  } reset;
  platform::audio::NotePlaybackLatencyUs(85000);
  Make();
  Users(0, 100000);
  const voipwriter::Speaker speakers[] = {{9, true}};
  Raw(20, 0, 0, voipwriter::SpeakerList(speakers));
  {
    std::lock_guard<std::mutex> lock(engine_->mu);
    engine_->hold_ms = 37;
  }
  const voipwriter::Frame frame[] = {{103, 16000, 8, Bytes(30, 0x22)}};
  // The play time, 1000 ms at the command, moves with the manual clock;
  // each packet is played on the tick that ends the step after it came.
  ctl_->HandlePlayCmd(1, 1000);
  Raw(20, 1000, 0x40, voipwriter::FormC(9, 16000, frame));
  stepper_->RunFor(1ms);
  ASSERT_EQ(Packets().size(), 1u);
  EXPECT_EQ(platform::audio::VoiceHoldMs(), 37u + (1001 - 1000));
  stepper_->RunFor(40ms);
  Raw(20, 1010, 0x40, voipwriter::FormC(9, 16010, frame));  // due long ago
  stepper_->RunFor(1ms);
  ASSERT_EQ(Packets().size(), 2u);
  EXPECT_EQ(platform::audio::VoiceHoldMs(), 37u + (1042 - 1010));
  // A jump drops what the engine held: until a voice of the new time is
  // held, the sound lags by the output alone.
  ctl_->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 1045);
  EXPECT_EQ(platform::audio::VoiceHoldMs(), 0u);
  ctl_->HandlePlayCmd(QVX_PFW_CC_CMD_PLAY, 1045);
  Raw(20, 1045, 0x40, voipwriter::FormC(9, 16045, frame));
  stepper_->RunFor(1ms);
  ASSERT_EQ(Packets().size(), 3u);
  EXPECT_EQ(platform::audio::VoiceHoldMs(), 37u + (1046 - 1045));
  platform::audio::NotePlaybackLatencyUs(0);  // a null output: nothing heard
  Raw(20, 1050, 0x40, voipwriter::FormC(9, 16050, frame));
  stepper_->RunFor(5ms);
  ASSERT_EQ(Packets().size(), 4u);
  EXPECT_EQ(platform::audio::VoiceHoldMs(), 0u);
}

TEST_F(AudioCtrlTest, FormZeroWithFlagsThreeReachesTheEngineAsTwo36BytePackets) {
  Make();
  ctl_->HandlePlayCmd(1, 0);
  const Bytes record = voipwriter::Form0(3, 1000, 7, 13, Bytes(24, 1), Bytes(24, 2));
  ASSERT_EQ(record.size(), 61u);
  Raw(20, 0, 0x40, record);
  stepper_->RunFor(2ms);
  const auto got = Packets();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].length, 36u);
  EXPECT_EQ(got[1].length, 36u);
  EXPECT_EQ(got[0].channel, 0);
}

TEST_F(AudioCtrlTest, WavBlocksPlayOnChannelSevenAndTheEndSendsTheSessionTable) {
  Make();
  Users(0, 100000);
  CPSESendSAInfoPDU sessions;
  sessions.Set(0, Hex("00000000 10270000 aabbccdd"));  // {0, 10000}, 4 bytes left over
  Record(5, 1008, sessions);
  Index(5, 1000, kWavHead);
  ctl_->HandlePlayCmd(1, 0);
  Raw(5, 0, 0, Bytes(160, 0xff));
  Raw(5, 20, 0, Bytes(160, 0x7f), 2006);
  stepper_->RunFor(25ms);
  const auto got = Packets();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].channel, 7);
  ASSERT_GE(got[1].bytes.size(), 12u);
  const uint32_t ssrc = (uint32_t(got[0].bytes[8]) << 24) | (got[0].bytes[9] << 16) | (got[0].bytes[10] << 8) |
                        got[0].bytes[11];
  EXPECT_EQ(got[0].bytes, voipwriter::Rtp(0, 100, 500, ssrc, Bytes(160, 0xff)));
  EXPECT_EQ(got[1].bytes, voipwriter::Rtp(0, 101, 660, ssrc, Bytes(160, 0x7f)));
  // One 20-byte entry: start, end (the session's start and the file's
  // 2000 ms of data), data length, file id, 20 ms, 160 bytes.
  EXPECT_EQ(host_.telTable, Hex("00000000 d0070000 803e0000 e8030000 1400 a000"));
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].command, 2u);
  EXPECT_EQ(host_.notices[0].param, 1u);
  EXPECT_EQ(host_.notices[0].dataLength, 20u);
}

TEST_F(AudioCtrlTest, ATelephonyRequestNamesTheWavFilesItSpans) {
  Make();
  Users(0, 100000);
  // Before any WAV file the index has nothing to offer.
  EXPECT_EQ(sink_->NotifyRequestData(1, 5, 5000, 45000, 0), 1005);
  EXPECT_NE(Traces().find("Can not getTelOffSet 5000 to 45000"), std::string::npos);
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_TRUE(host_.requests[0].bytes.empty());
  CPSESendSAInfoPDU sessions;
  sessions.Set(0, Hex("00000000 10270000 204e0000 30750000 409c0000 50c30000"));
  Record(5, 1008, sessions);
  for (uint32_t f : {1000u, 2000u, 3000u}) Index(5, f, kWavHead);
  CPSESendSyncPDU sync;
  sync.Set(0, 0);
  Record(5, 1005, sync, 2006);  // the end of the channel's data: the table is made
  ASSERT_EQ(host_.telTable.size(), 60u);
  // Each file holds 2000 ms from its session's start: 0, 20000 and 40000.
  EXPECT_EQ(sink_->NotifyRequestData(2, 5, 1000, 41000, 0), 1);
  ASSERT_EQ(host_.requests.size(), 2u);
  const auto files = Files(host_.requests[1]);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].fileId, 1000u);
  EXPECT_EQ(files[1].fileId, 2000u);
  EXPECT_EQ(files[1].offset, 44u);  // the data chunk of a middle file, whole
  EXPECT_EQ(files[1].length, 0u);
  EXPECT_EQ(files[2].fileId, 3000u);
}

TEST_F(AudioCtrlTest, SpeakerListsAssignAndFreeSlots) {
  Make();
  CAudioCtrl& ctrl = *static_cast<CAudioCtrl*>(instance_);
  const voipwriter::Speaker both[] = {{7, true}, {9, true}};
  Raw(20, 0, 0, voipwriter::SpeakerList(both));
  EXPECT_EQ(ctrl.SpeakerSlots().Get(0).sourceId, 7u);
  EXPECT_EQ(ctrl.SpeakerSlots().Get(1).sourceId, 9u);
  const voipwriter::Speaker silent[] = {{7, false}};
  Raw(20, 0, 0, voipwriter::SpeakerList(silent));
  EXPECT_FALSE(ctrl.SpeakerSlots().Get(0).inUse);
  ctl_->HandlePlayCmd(4, 0);  // stop frees every slot
  std::vector<voipwriter::Speaker> eight;
  for (uint32_t id = 1; id <= 8; ++id) eight.push_back({id, true});
  Raw(20, 0, 0, voipwriter::SpeakerList(eight));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ctrl.SpeakerSlots().Get(i).sourceId, uint32_t(i + 1));
}

TEST_F(AudioCtrlTest, VolumeAndMuteReachEveryChannel) {
  Make();
  ctl_->HandlePlayCmd(1, 0);
  stepper_->RunFor(1ms);
  EXPECT_EQ(ctl_->HandleCtlInfo(1, 255, 0, nullptr), 1);
  stepper_->RunFor(1ms);
  EXPECT_EQ(engine_->scales.back(), 102u);
  ctl_->HandlePlayCmd(7, 1);
  stepper_->RunFor(1ms);
  EXPECT_EQ(engine_->scales.back(), 0u);
  int32_t muted = 0;
  ctl_->HandleCtlInfo(4, reinterpret_cast<uintptr_t>(&muted), 0, nullptr);
  EXPECT_EQ(muted, 1);
  ctl_->HandlePlayCmd(7, 0);
  stepper_->RunFor(1ms);
  EXPECT_EQ(engine_->scales.back(), 102u);
  uint32_t volume = 0;
  ctl_->HandleCtlInfo(2, reinterpret_cast<uintptr_t>(&volume), 0, nullptr);
  EXPECT_EQ(volume, 255u);
  EXPECT_EQ(ctl_->HandleCtlInfo(9, 0, 0, nullptr), 1001);
  EXPECT_EQ(ctl_->HandlePlayCmd(9, 0), 1001);
}

// The recording's key in the index: payloads enciphered with it reach the
// engine as the clear packets; under another key nothing reaches it and
// one line tells of the stretch.
class AudioCtrlCipherTest : public AudioCtrlTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AudioCtrlCipherTest, EncipheredVoipIsDecipheredBeforeUnpacking) {
  const bool rightKey = GetParam();
  Make();
  Users(0, 100000);
  Index(20, 1000, Items({Item(0, 72, kKeyEvent, rightKey ? kKeyEntry : kWrongKeyEntry), Item(0, 72), Item(5000, 900)}));
  ASSERT_EQ(sink_->NotifyRequestData(1, 20, 0, 4000, 0), 1);
  ASSERT_TRUE(static_cast<CAudioCtrl*>(instance_)->HasDecryptor());
  // The sender's encryptor, made from the key fields as recorded.
  CNewMultMediaEncrypt sender;
  Bytes random = Hex("deadbeef");
  ASSERT_EQ(sender.InitialEx(random.data(), 4, 9, 7, 0x11223344, 0, 0x40000, nullptr, 0, 1), 0);
  ctl_->HandlePlayCmd(1, 0);
  std::vector<Bytes> clear;
  for (uint16_t s = 1; s <= 3; ++s) {
    const Bytes record = voipwriter::Form0(s, 1000u * s, 7, 13, Bytes(24, uint8_t(s)), Bytes(24, uint8_t(s + 8)));
    unsigned char* out = nullptr;
    uint32_t outLength = 0;
    Bytes copy = record;
    ASSERT_EQ(sender.MultiMediaDataEncrypt(copy.data(), uint32_t(copy.size()), out, outLength, 0), 0);
    Raw(20, 20u * s, 0x40, Bytes(out, out + outLength));
    clear.push_back(voipwriter::Rtp(13, uint16_t(2 * s), 1000u * s - 240, 7, Bytes(24, uint8_t(s))));
  }
  stepper_->RunFor(100ms);
  const auto got = Packets();
  if (rightKey) {
    ASSERT_EQ(got.size(), 6u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[2 * i].bytes, clear[i]);
  } else {
    EXPECT_TRUE(got.empty());
    const std::string t = Traces();
    size_t lines = 0;
    for (size_t at = t.find("does not decipher"); at != std::string::npos; at = t.find("does not decipher", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(static_cast<CAudioCtrl*>(instance_)->DroppedEnciphered(), 3);
  }
}
INSTANTIATE_TEST_SUITE_P(Keys, AudioCtrlCipherTest, ::testing::Bool());

// Each kind of damaged record, the smallest that has it, on the channel it
// belongs to: answered with the code the host names it by (the record and
// what is wrong), and with it every later record of that channel, which
// plays no more; the other channel the instance serves plays on. Traced
// once.
TEST_F(AudioCtrlTest, ADamagedRecordFailsItsOwnChannelOnceAndTheOtherPlaysOn) {
  const auto init = [](uint32_t file, const Bytes& payload) {
    CPSESendInitPDU pdu;
    pdu.Set(1, file, false, payload);
    return QVXPduToBytes(pdu);
  };
  const auto raw = [](uint16_t flags, const Bytes& payload) {
    CPSESendRawPDU pdu;
    pdu.Set(0, 0, flags, payload);
    return QVXPduToBytes(pdu);
  };
  Bytes cutItem = Item(0, 72);
  cutItem.pop_back();
  Bytes noChannels = kWavHead;
  noChannels[22] = 0;  // the format's channel count (after RIFF, WAVE and the fmt head)
  Bytes shortVoice = voipwriter::Form0(3, 1000, 7, 13, Bytes(24, 1), Bytes(24, 2));
  shortVoice.pop_back();
  struct Case {
    const char* name;
    uint32_t channel;
    uint32_t kind;
    Bytes record;
    int code;
    const char* text;
  } const cases[] = {
      {"index record that does not read", 20, 1001, Hex("01"), 1111, "its index record (1001) does not read"},
      {"index item past its record", 20, 1001, init(1000, cutItem), 1112,
       "an item of its index record (1001) does not fit the record"},
      {"index entry without a play time", 20, 1001, init(1000, Item(0x80000000u, 72)), 1114,
       "an entry of its index record (1001) has no play time"},
      {"WAV head of no channels", 5, 1001, init(1000, noChannels), 1120,
       "its index record (1001) holds no WAV head it plays"},
      {"user record that does not read", 20, 1003, Hex("01"), 1117, "its user record (1003) does not read"},
      {"raw record that does not read", 5, 1004, Hex("01"), 1115, "a raw record (1004) does not read"},
      {"voice packet of no form", 20, 1004, raw(0x40, Hex("50 800d8001 000003e8 00000007 0000000000000000")), 1121,
       "a voice packet (record 1004) is of no form it plays"},
      {"voice packet one byte short", 20, 1004, raw(0x40, shortVoice), 1122,
       "a voice packet (record 1004) is shorter than its lengths say"},
      {"voice frame of size code 6", 20, 1004, raw(0x40, Hex("c1 01020304 00000063 06 0d 0000a000 00")), 1123,
       "a voice frame (record 1004) has a size no frame has"},
      {"session PDU cut short", 20, 1004, raw(0, Hex("37 00000001")), 1124, "a session PDU (record 1004) is cut short"},
      {"sync record that does not read", 20, 1005, Hex("01"), 1118, "a sync record (1005) does not read"},
      {"session table that does not read", 5, 1008, Hex("01"), 1119,
       "its session table (record 1008) does not read"},
  };
  const Bytes voice = voipwriter::Form0(3, 1000, 7, 13, Bytes(24, 1), Bytes(24, 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (instance_) QVXDeleteInstance(instance_);
    instance_ = nullptr;
    stepper_.reset();
    Make();
    const std::string before = Traces();
    const uint32_t other = c.channel == 5 ? 20 : 5;
    Users(0, 100000);
    // Indexes of no items are no damage (answered 1 by Record).
    Index(20, 1000, {});
    Index(5, 1000, {});
    if (c.channel != 5 || c.kind != 1001) Index(5, 1000, kWavHead);
    ctl_->HandlePlayCmd(1, 0);
    // A voice queued before the damage goes with its channel.
    const Bytes early = c.channel == 5 ? raw(0, Bytes(160, 0x55)) : raw(0x40, voice);
    EXPECT_EQ(sink_->OnDataIndication(c.channel, 0, 1004, uint32_t(early.size()), early.data()), 1);
    EXPECT_EQ(sink_->OnDataIndication(c.channel, 0, c.kind, uint32_t(c.record.size()), c.record.data()), c.code);
    EXPECT_STREQ(QvxMediaFailureText(uint32_t(c.code)), c.text);
    // Whole records of that channel are answered the same from now on.
    const Bytes whole = c.channel == 5 ? raw(0, Bytes(160, 0xff)) : raw(0x40, voice);
    EXPECT_EQ(sink_->OnDataIndication(c.channel, 0, 1004, uint32_t(whole.size()), whole.data()), c.code);
    const Bytes theirs = other == 5 ? raw(0, Bytes(160, 0xff)) : raw(0x40, voice);
    EXPECT_EQ(sink_->OnDataIndication(other, 0, 1004, uint32_t(theirs.size()), theirs.data()), 1);
    stepper_->RunFor(25ms);
    const auto got = Packets();
    ASSERT_FALSE(got.empty()) << "the other channel plays on";
    for (const auto& p : got) EXPECT_EQ(p.channel == 7, other == 5) << p.channel;
    const std::string traced = Traces().substr(before.size());
    size_t lines = 0;
    for (size_t at = traced.find(c.text); at != std::string::npos; at = traced.find(c.text, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << traced;
    EXPECT_NE(traced.find("channel " + std::to_string(c.channel) + ": " + c.text), std::string::npos);
    EXPECT_EQ(static_cast<CAudioCtrl*>(instance_)->Failure(other), 0u);
  }
}

// Free-running: the host thread stops, jumps and deletes while the
// controller's thread plays.
TEST_F(AudioCtrlTest, StopJumpAndDeleteWhileThePlayingThreadRuns) {
  for (int round = 0; round < 20; ++round) {
    platform::ResetProcessClockForTesting();
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
    Make(false);
    ctl_->HandlePlayCmd(1, 0);
    for (int i = 0; i < 200; ++i) {
      Raw(20, 0, 0x40, voipwriter::Form0(uint16_t(i), 160u * i, 7, 13, Bytes(24, 1), Bytes(24, 2)));
      if (i % 50 == 10) ctl_->HandlePlayCmd(5, 0);
      if (i % 50 == 20) ctl_->HandlePlayCmd(1, 0);
      if (i % 50 == 30) ctl_->HandlePlayCmd(4, 0);
      if (i % 50 == 40) ctl_->HandlePlayCmd(3, 0);
    }
    QVXDeleteInstance(instance_);
    instance_ = nullptr;
    EXPECT_EQ(ThreadedAudioEngineChannel::InstanceForTesting(), nullptr);
  }
}

}  // namespace

// The video listen channel over the scripted codec bundles: its settings,
// the checks at its entry, layer shedding, frame assembly, the pacing of
// decoding and the statistics it reports.
#include "video/SvcClientEngine/vlx_video_listen_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/tests/vlx_fake_deliverer.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/SvcClientEngine/svc_encoded_block.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_engine_imp.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/common/vlx_result.h"
#include "video/rtpmonitor/vlx_rtp_monitor.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {

using namespace std::chrono_literals;
using qvx_testing::Hex;

// Must agree with the octets 00 00 12 34 in Hand and in the packets below. In decimal it is 4660,
// as the trace lines print it.
constexpr unsigned long kSsrc = 0x1234;

// Stands in for the network: it claims to have sent everything and counts the picture loss
// indications.
class CountingRtcp : public IVlxTransportSink {
 public:
  int SendRtpPacket(int, unsigned char*, int len) override { return len; }
  int SendRtcpPacket(unsigned char* data, int len, bool) override {
    // A payload-specific feedback of format 1 is a picture loss indication.
    for (int at = 0; at + 4 <= len;) {
      // The packet type is the second octet and the format the low five bits of the first. Several
      // RTCP packets may share one buffer, so the walk looks at each.
      if (data[at + 1] == 206 && (data[at] & 0x1F) == 1) ++plis;
      // The length field counts 32-bit words less one: a value of 2 means 4 * (2 + 1) = 12 octets
      // to the next packet.
      at += 4 * (((data[at + 2] << 8) | data[at + 3]) + 1);
    }
    return len;
  }
  int plis = 0;
};

// Keeps the reports of the statistics tick in the order they came.
class RecordingNotify : public IVlxVideoListenChannelNotifySink {
 public:
  int OnKeyFrameRequested(unsigned long) override {
    ++keyFrames;
    return 0;
  }
  int OnRenderBlocked(unsigned long, bool blocked) override {
    // The parameter hides the member of the same name, so this-> is needed to reach the list.
    this->blocked.push_back(blocked);
    return 0;
  }
  int OnListenStatistic(unsigned long, unsigned long kind, unsigned long value) override {
    stats.emplace_back(kind, value);
    return 0;
  }
  // Looks through the whole history, so a value counts even if later reports of that kind differ.
  bool HasStat(unsigned long kind, unsigned long value) const {
    for (auto& [k, v] : stats) {
      if (k == kind && v == value) return true;
    }
    return false;
  }
  int keyFrames = 0;
  std::vector<bool> blocked;
  std::vector<std::pair<unsigned long, unsigned long>> stats;
};

// Answers DecidePlay with whatever the test put in answer and keeps the arguments of the last
// call. The members start at -1 so that a controller that was not asked is not mistaken for one
// asked with 0.
class ScriptedSync : public IAVSyncListenController {
 public:
  int SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE, AV_SYNC_ID_TYPE, unsigned long, unsigned long) override { return 0; }
  int GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE, AV_SYNC_ID_TYPE, unsigned long, AV_SYNC_MEDIA_TYPE,
                       unsigned long&) override {
    return 0;
  }
  int DecidePlay(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id, unsigned long) override {
    ++calls;
    lastMedia = media;
    lastIdType = idType;
    lastId = id;
    return answer;
  }
  int answer = 0;
  int calls = 0;
  int lastMedia = -1, lastIdType = -1;
  unsigned long lastId = 0;
};

// Runs real channels of a real engine over the scripted decoder bundles and a manual clock. Unless
// a test moves the run loop, timers do not fire, and the test calls OnTimer itself.
class ListenChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(1000s);
    // Set before the engine exists, so that each time it takes comes from the manual clock.
    platform::SetProcessClock(&clock_);
    codecs_.Install("vlxfakecodec", "cadexdec.bundle");
    codecs_.Install("vlxfakecodec", "cadexvp.bundle");
    codecs_.Probe(codecs_.Root() + "/cadexdec.bundle");
    ASSERT_EQ(InitDecodeModule(), 0);
    ASSERT_EQ(VlxCreateEngine(&engine_), 0);
    engine_->SetRtcpTransportSink(&rtcp_);
    engine_->EnableRTCP(true);
    ASSERT_EQ(CreateVideoSampleAllocator(64, &allocator_), VLX_S_OK);
  }
  void TearDown() override {
    // SetUp can stop at a failed assertion before there is an engine.
    if (engine_ != nullptr) {
      // A result of 0 shows that no test kept a reference to the engine. Releasing it must also
      // end the channels a test left behind, which s_live checks next.
      EXPECT_EQ(engine_->Release(), 0);
    }
    EXPECT_EQ(CVlxVideoListenChannel::s_live, 0);
    // Given back after the engine, because the channels were handed this allocator.
    allocator_->Release();
    platform::RunLoop::ResetForTesting();
    // The process clock points at a member of this fixture, so it must be put back before the
    // fixture goes away.
    platform::ResetProcessClockForTesting();
  }
  // The pointer carries no reference of its own: the engine holds the channel until it is
  // destroyed or the engine released. The 7 and the 1 are the values tests pass again to
  // Initialize.
  CVlxVideoListenChannel* Make(int mode, unsigned long ssrc = kSsrc) {
    IVlxVideoListenChannel* out = nullptr;
    EXPECT_EQ(engine_->CreateVideoListenChannel(ssrc, mode, 7, 1, allocator_, &out), 0);
    return static_cast<CVlxVideoListenChannel*>(out);
  }
  // Every decode call of the fake gives a picture of this size.
  void Pictures(int width, int height) {
    codecs_.Script("info.status", 1);
    codecs_.Script("info.width", width);
    codecs_.Script("info.height", height);
  }
  // The decode calls that carried data, as "decoder.3 <octets>" lines.
  std::vector<std::string> DecodeCalls() {
    std::vector<std::string> out;
    const std::string log = codecs_.Log();
    // The trailing space keeps longer call numbers such as decoder.30 out, and each entry is cut
    // at the end of its line.
    for (size_t at = log.find("decoder.3 "); at != std::string::npos; at = log.find("decoder.3 ", at + 1)) {
      out.push_back(log.substr(at, log.find('\n', at) - at));
    }
    return out;
  }
  int Decodes() { return static_cast<int>(DecodeCalls().size()); }
  void Advance(std::chrono::milliseconds ms) { clock_.Advance(ms); }

  vlx_test::CodecFolder codecs_;
  platform::ManualClock clock_;
  IVlxEngine* engine_ = nullptr;
  IVlxVideoSampleAllocator* allocator_ = nullptr;
  CountingRtcp rtcp_;
  vlx_test::TraceLines trace_;
};

// One depacketised unit as the SVC session hands it over: the RTP header
// (90 kHz timestamp, sequence, the channel's SSRC), then a start code and
// the unit.
void Hand(CVlxVideoListenChannel* channel, uint32_t ts90, uint16_t seq, std::vector<uint8_t> unit) {
  // 0x62 is payload type 98, the channel's default for media. The header takes 12 octets and the
  // start code four, so a unit of two octets reaches the decoder as six.
  std::vector<uint8_t> bytes = {0x80, 0x62, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq),
                                static_cast<uint8_t>(ts90 >> 24), static_cast<uint8_t>(ts90 >> 16),
                                static_cast<uint8_t>(ts90 >> 8), static_cast<uint8_t>(ts90),
                                0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0x01};
  bytes.insert(bytes.end(), unit.begin(), unit.end());
  CVlxRtpPacket packet(bytes.data(), static_cast<int>(bytes.size()));
  packet.set_packet_type(0);
  // Goes past InputPacket and its buffer, so in the pump modes too the unit is handled on the
  // test's own thread before this returns.
  channel->OnRTPReceivedIndication(packet);
}

TEST_F(ListenChannelTest, SettingsAndTheirDefaults) {
  // Made without the engine and not initialised, so it shows the plain defaults and the answers
  // given while there is no decoder.
  auto* fresh = new CVlxVideoListenChannel(engine_, 9, nullptr, allocator_);
  fresh->AddRef();
  unsigned long media = 0, fec = 0;
  fresh->GetPayloadType(media, fec);
  EXPECT_EQ(media, 98u);
  EXPECT_EQ(fec, 111u);
  EXPECT_EQ(fresh->GetBlockThreshold(), 5000u);
  EXPECT_FALSE(fresh->GetP2Pmode());
  EXPECT_EQ(fresh->GetRenderFrameCount(), 0u);
  EXPECT_EQ(fresh->ThreadMode(), 2);
  // -1 is neither blocked nor running: nothing has been reported yet.
  EXPECT_EQ(fresh->BlockStatus(), -1);
  EXPECT_EQ(fresh->VideoFormat().type, VlxI420);
  EXPECT_EQ(fresh->SetPayloadType(100, 101), 0);
  fresh->GetPayloadType(media, fec);
  EXPECT_EQ(media, 100u);
  EXPECT_EQ(fec, 101u);
  // A side that is zero or negative is refused and the ratio stays 16:9.
  EXPECT_EQ(fresh->SetRenderAspectRatio(0, 9), 1);
  EXPECT_EQ(fresh->SetRenderAspectRatio(4, -3), 1);
  EXPECT_EQ(fresh->AspectNumerator(), 16);
  EXPECT_EQ(fresh->AspectDenominator(), 9);
  EXPECT_EQ(fresh->SetRenderAspectRatio(4, 3), 0);
  EXPECT_EQ(fresh->AspectNumerator(), 4);
  // The range is checked first: 2 is an invalid argument even without a decoder, while 1 is valid
  // and fails only because there is none.
  EXPECT_EQ(fresh->SetDecoderMode(2), VLX_E_INVALIDARG);
  EXPECT_EQ(fresh->SetDecoderMode(1), VLX_E_FAIL);  // no decoder yet
  EXPECT_EQ(fresh->ClearOldData(), 0);
  EXPECT_EQ(fresh->SetRenderFormat(VlxRGB24), VLX_E_POINTER);
  // The call fails without a decoder, yet the setting is remembered.
  EXPECT_EQ(fresh->SetP2Pmode(true), VLX_E_FAIL);
  EXPECT_TRUE(fresh->GetP2Pmode());
  EXPECT_EQ(fresh->AppendVideoDeliverer(nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(fresh->EnumVideoDeliverer(nullptr, nullptr), VLX_E_INVALIDARG);

  void* out = nullptr;
  EXPECT_EQ(fresh->QueryInterface(VLXIID_IVlxVideoProvider, &out), 0);
  EXPECT_EQ(out, static_cast<IVlxVideoProvider*>(fresh));
  EXPECT_EQ(fresh->QueryInterface(VLXIID_IVlxVideoListenChannel_Internal, &out), 0);
  EXPECT_EQ(out, static_cast<IVlxVideoListenChannel_Internal*>(fresh));
  EXPECT_EQ(fresh->QueryInterface(VLXIID_IVlxVideoDeliverer, &out), VLX_E_NOINTERFACE);
  // One reference from AddRef and two from the successful queries make three. The refused query
  // added none, or the count would not reach 0 here.
  EXPECT_EQ(fresh->Release(), 2);
  EXPECT_EQ(fresh->Release(), 1);
  EXPECT_EQ(fresh->Release(), 0);
}

// Only mode 0 has a decode timer. A second Initialize must answer 0 and keep the timers it finds.
TEST_F(ListenChannelTest, InitializeMakesTheTimersOfItsModeOnce) {
  struct Case {
    int mode;
    bool decodeTimer;
  } cases[] = {{0, true}, {1, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CVlxVideoListenChannel* channel = Make(c.mode);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->IsInitialized());
    EXPECT_EQ(channel->ThreadMode(), c.mode);
    ASSERT_NE(channel->StatisticsTimer(), nullptr);
    // Armed only once there is a sink to report to.
    EXPECT_FALSE(channel->StatisticsTimer()->IsScheduled());
    EXPECT_EQ(channel->DecodeTimer() != nullptr, c.decodeTimer);
    CVlxTimer* timer = channel->StatisticsTimer();
    EXPECT_EQ(channel->Initialize(7, 1, c.mode), 0);
    EXPECT_EQ(channel->StatisticsTimer(), timer);
    EXPECT_EQ(channel->SetDecoderMode(1), 0);
    EXPECT_EQ(channel->DecoderMode(), 1);
    EXPECT_EQ(channel->DecideDecodeMode(), 0);
    // Needed before the next round: for a source it already knows, the engine gives back the
    // existing channel and not one of the new mode.
    EXPECT_EQ(engine_->DestroyVideoListenChannel(kSsrc), 0);
  }
  EXPECT_EQ(codecs_.Log().find("SetOption"), std::string::npos);
}

// The second Uninitialize must be harmless, and the same object must be able to start again with
// its buffers and timers.
TEST_F(ListenChannelTest, UninitializeTwiceThenInitializeAgain) {
  CVlxVideoListenChannel* channel = Make(0);
  EXPECT_EQ(channel->Uninitialize(), 0);
  EXPECT_EQ(channel->Uninitialize(), 0);
  EXPECT_FALSE(channel->IsInitialized());
  EXPECT_EQ(channel->ReceivingBuffer(), nullptr);
  unsigned char packet[20] = {0x80, 0x62};
  EXPECT_EQ(channel->InputPacket(packet, 20, 0, 0), VLX_E_FAIL);
  EXPECT_EQ(channel->Initialize(7, 1, 0), 0);
  EXPECT_TRUE(channel->IsInitialized());
  EXPECT_NE(channel->DecodeTimer(), nullptr);
}

TEST_F(ListenChannelTest, ALateLastReleaseLeavesANewerChannelOfItsSourceAlone) {
  // The engine's own reference is gone after the destroy call, so the one taken by AddRef is the
  // last. Giving it up ends the old channel while a newer one is listed under the same source
  // number.
  CVlxVideoListenChannel* old = Make(0);
  old->AddRef();  // an owner keeps it past its destruction by the engine
  EXPECT_EQ(engine_->DestroyVideoListenChannel(kSsrc), 0);
  CVlxVideoListenChannel* fresh = Make(0);
  ASSERT_NE(fresh, old);
  EXPECT_EQ(old->Release(), 0);
  // The engine still finds the newer channel: the same object, one more
  // reference.
  IVlxVideoListenChannel* again = nullptr;
  ASSERT_EQ(engine_->CreateVideoListenChannel(kSsrc, 0, 7, 1, allocator_, &again), 0);
  EXPECT_EQ(again, static_cast<IVlxVideoListenChannel*>(fresh));
  // The reference taken by the second create call is given back, which leaves the engine's own.
  EXPECT_EQ(again->Release(), 1);
  EXPECT_EQ(CVlxVideoListenChannel::s_live, 1);
}

// A limit below 500 is raised to 500, a larger one is taken as it is, and 0 answers success but
// leaves the limit at 800.
TEST_F(ListenChannelTest, MaximumRtpBufferSize) {
  CVlxVideoListenChannel* channel = Make(2);
  EXPECT_EQ(channel->SetMaxRtpBufferSize(100), 0);
  EXPECT_EQ(channel->ReceivingBuffer()->GetMaxCount(), 500u);
  EXPECT_EQ(channel->SetMaxRtpBufferSize(800), 0);
  EXPECT_EQ(channel->ReceivingBuffer()->GetMaxCount(), 800u);
  EXPECT_EQ(channel->SetMaxRtpBufferSize(0), 0);
  EXPECT_EQ(channel->ReceivingBuffer()->GetMaxCount(), 800u);
}

TEST_F(ListenChannelTest, TheEntryRefusesWhatItCannotTake) {
  // Sequence 1, timestamp 3000, our source, then a start code and two octets of a unit: 18 octets
  // in all.
  std::vector<uint8_t> ours = Hex("80 62 00 01 | 00 00 0B B8 | 00 00 12 34 | 00 00 00 01 41 9A");
  // Differs in its source, 0x1235 or 4661, and in sequence 5, which the monitor would show as its
  // highest if it had counted the packet.
  std::vector<uint8_t> foreign = Hex("80 62 00 05 | 00 00 0B B8 | 00 00 12 35 | 00 00 00 01 41 9A");
  auto* idle = new CVlxVideoListenChannel(engine_, kSsrc, nullptr, allocator_);
  idle->AddRef();
  // Refused for want of Initialize, since the packet itself is one that is accepted below.
  EXPECT_EQ(idle->InputPacket(ours.data(), 18, 0, 0), VLX_E_FAIL);
  idle->Release();

  CVlxVideoListenChannel* channel = Make(0);
  struct Case {
    // The row with 12 octets is a bare RTP header: a packet needs at least one octet behind it.
    const char* name;
    unsigned char* data;
    int length;
    unsigned long kind;
    int result;
  } cases[] = {
      {"null", nullptr, 18, 0, VLX_E_INVALIDARG},
      {"12 octets", ours.data(), 12, 0, VLX_E_INVALIDARG},
      {"kind 2", ours.data(), 18, 2, VLX_E_INVALIDARG},
      {"foreign source", foreign.data(), 18, 0, VLX_E_FAIL},
      {"ours", ours.data(), 18, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(channel->InputPacket(c.data, c.length, channel->Now(), c.kind), c.result) << c.name;
  }
  EXPECT_TRUE(trace_.Has("InputPacket error, this channel's ssrcid=4660,received data from ssrcid=4661,len=18"));
  // Only our packet reached the monitor.
  auto* monitor = static_cast<CVlxRtpMonitor*>(channel->Monitor());
  EXPECT_EQ(monitor->HighestSequence(), 1);
  EXPECT_EQ(monitor->ExpectedPackets(), 1u);
}

// Two limits apply: 65,535 octets for a packet and 1,048,576 for a whole encoded frame. A refused
// item must not have made its buffer's blocks grow.
TEST_F(ListenChannelTest, ItemsLargerThanAPacketOrAFrameAreRefusedInPumpModes) {
  CVlxVideoListenChannel* channel = Make(1);
  std::vector<uint8_t> big(3000, 0);
  const std::vector<uint8_t> header = Hex("80 62 00 01 | 00 00 0B B8 | 00 00 12 34");
  std::copy(header.begin(), header.end(), big.begin());
  EXPECT_EQ(channel->InputPacket(big.data(), 3000, channel->Now(), 0), 0);
  EXPECT_EQ(channel->ReceivingBuffer()->GetBlockSize(), 3200u);
  auto* monitor = static_cast<CVlxRtpMonitor*>(channel->Monitor());
  const uint32_t seen = monitor->ExpectedPackets();
  big.resize(65536);
  // Gives the oversized packet sequence 2, so the monitor's count would rise if it were seen.
  big[3] = 2;
  EXPECT_EQ(channel->InputPacket(big.data(), 65536, channel->Now(), 0), VLX_E_INVALIDARG);
  EXPECT_EQ(channel->ReceivingBuffer()->GetBlockSize(), 3200u);
  EXPECT_EQ(monitor->ExpectedPackets(), seen);  // refused before the monitor
  // 65,535 octets are still a packet: the block doubles up to it.
  big.resize(65535);
  EXPECT_EQ(channel->InputPacket(big.data(), 65535, channel->Now(), 0), 0);
  // 3200 doubled five times is 102400, the first size that holds 65,535.
  EXPECT_EQ(channel->ReceivingBuffer()->GetBlockSize(), 102400u);
  std::vector<uint8_t> frame(1048577, 0);
  EXPECT_EQ(channel->InputPacket(frame.data(), 1048577, channel->Now(), 1), VLX_E_INVALIDARG);
  EXPECT_EQ(channel->PausedFrameBuffer()->GetBlockSize(), 65536u);
}

// The two bits of nal_ref_idc in the header decide. With T2 set alone a unit of 0 goes (0x01);
// with T1 as well, 1 goes too (0x21); 3 stays (0x61). The SEI header 0x06 also has 0 there but is
// kept for its type.
TEST_F(ListenChannelTest, TemporalLayerShedding) {
  struct Case {
    bool t1, t2;
    uint8_t header;
    bool kept;
  } cases[] = {
      {false, true, 0x01, false}, {false, true, 0x21, true}, {false, true, 0x61, true},
      {true, true, 0x01, false},  {true, true, 0x21, false}, {true, true, 0x61, true},
      {false, false, 0x01, true}, {true, true, 0x06, true},
  };
  CVlxVideoListenChannel* channel = Make(0);
  channel->EnableDecode(false);
  uint32_t ts = 9000;
  for (const Case& c : cases) {
    // Empties the channel, so that the frame count below is 0 or 1 through this row alone.
    channel->ForceProcessPendingData();
    ASSERT_EQ(channel->FrameCount(), 0u);
    channel->SetDropFlagsForTesting(c.t1, c.t2);
    // A new timestamp puts each unit in a frame of its own.
    Hand(channel, ts += 3000, 1, {c.header, 0x9A, 0x10});
    EXPECT_EQ(channel->FrameCount() == 1, c.kept) << std::hex << int(c.header) << " t1=" << c.t1;
  }
  // A start code alone: dropped before its header is read, shedding or not.
  channel->SetDropFlagsForTesting(false, false);
  channel->ForceProcessPendingData();
  // The packet is 16 octets, header and start code, with no unit octet behind them.
  Hand(channel, ts += 3000, 1, {});
  EXPECT_EQ(channel->FrameCount(), 0u);
}

TEST_F(ListenChannelTest, UnitsOfOneTimestampShareAFrame) {
  CVlxVideoListenChannel* channel = Make(0);
  // Sequence 11 comes before 10: the frame is found by timestamp, not by order of arrival. Each
  // unit has four octets of start code and two of its own, so the frame is 2 * 6 = 12 octets.
  Hand(channel, 90000, 11, {0x65, 0x88});
  Hand(channel, 90000, 10, {0x67, 0x42});
  EXPECT_EQ(channel->FrameCount(), 1u);
  Hand(channel, 93000, 12, {0x41, 0x9A});
  // The older frame goes at once now that a later one exists.
  EXPECT_EQ(channel->FrameCount(), 1u);
  // Both units of the first, in one access unit.
  EXPECT_EQ(DecodeCalls(), std::vector<std::string>{"decoder.3 12"});
}

// Repeats the gate's rule through the channel: the first request goes out, one after 300 ms is
// ignored but still answers 0, and one after 600 ms goes out.
TEST_F(ListenChannelTest, KeyFrameRequestsAreGatedAt500Ms) {
  CVlxVideoListenChannel* channel = Make(0);
  RecordingNotify notify;
  channel->SetNotifySink(&notify);
  EXPECT_EQ(channel->OnKeyFrameLost(), 0);
  EXPECT_EQ(rtcp_.plis, 1);
  Advance(300ms);
  EXPECT_EQ(channel->OnKeyFrameLost(), 0);
  EXPECT_EQ(rtcp_.plis, 1);
  EXPECT_TRUE(trace_.Has("KeyFrameLost(),diff(300<500),ignored"));
  Advance(300ms);
  EXPECT_EQ(channel->OnKeyFrameLost(), 0);
  EXPECT_EQ(rtcp_.plis, 2);
  // Both requests that passed the gate come before this tick, and it tells the sink about them
  // once.
  channel->OnTimer(channel->StatisticsTimer());
  EXPECT_EQ(notify.keyFrames, 1);
  EXPECT_EQ(channel->OnLTRrecoveryRequest(nullptr), VLX_E_POINTER);
  EXPECT_EQ(channel->OnLTRMarking(nullptr), VLX_E_POINTER);
}

// A frame with no later one behind it may still be missing packets, so it is held until more than
// a second has passed, or until it is forced.
TEST_F(ListenChannelTest, ALoneFrameWaits1001MsUnlessForced) {
  Pictures(320, 240);
  CVlxVideoListenChannel* channel = Make(0);
  vlx_test::FakeDeliverer deliverer;
  channel->AppendVideoDeliverer(&deliverer);
  Hand(channel, 90000, 1, {0x65, 0x88});
  EXPECT_EQ(channel->FrameCount(), 1u);
  Advance(1000ms);
  // Called by hand, because only the clock was moved and not the run loop.
  channel->OnTimer(channel->DecodeTimer());
  EXPECT_EQ(channel->FrameCount(), 1u);
  Advance(10ms);
  channel->OnTimer(channel->DecodeTimer());
  EXPECT_EQ(channel->FrameCount(), 0u);
  EXPECT_EQ(deliverer.delivered, 1);
  EXPECT_EQ(channel->GetRenderFrameCount(), 1u);
  // The RTP timestamp in milliseconds: 90000 / 90 = 1000.
  EXPECT_EQ(channel->GetCurrentRenderFrameTimeStamp(), 1000u);

  Hand(channel, 93000, 2, {0x41, 0x9A});
  EXPECT_EQ(channel->FrameCount(), 1u);
  EXPECT_EQ(channel->ForceProcessPendingData(), 0);
  EXPECT_EQ(channel->FrameCount(), 0u);
  EXPECT_EQ(deliverer.delivered, 2);
  // The deliverer is a local, while the channel lives until TearDown, so it has to be taken out
  // before the test ends.
  channel->RemoveVideoDeliverer(&deliverer);

  // A second source number, so that the engine makes a new channel. Where a pump thread does the
  // work, forcing is refused.
  CVlxVideoListenChannel* pumped = Make(1, 77);
  EXPECT_EQ(pumped->ForceProcessPendingData(), VLX_E_FAIL);
}

// In mode 0 the 15 ms decode tick runs only while a frame waits: it
// sleeps until the first frame comes, and after it has decoded the last
// one. Frames that come start it again on the 15 ms grid from the
// channel's start, so the pictures keep its cadence.
TEST_F(ListenChannelTest, TheDecodeTickSleepsWithNothingToDecodeAndWakesOnItsGrid) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  // From here running the loop moves the same clock the channel reads. It is set before the
  // channel is made, so the timer grid starts at the time noted in start.
  loop.SetClock(&clock_);
  Pictures(320, 240);
  CVlxVideoListenChannel* channel = Make(0);
  vlx_test::FakeDeliverer deliverer;
  channel->AppendVideoDeliverer(&deliverer);
  const platform::Duration start = loop.Now();
  // Runs to a time counted from the start and not by a step, so the times below are absolute.
  auto at = [&](std::chrono::milliseconds t) { loop.RunFor(start + t - loop.Now()); };
  EXPECT_FALSE(channel->DecodeTimer()->IsScheduled());
  at(100ms);
  // Two frames: the packet path decodes the older; the last one, alone,
  // waits 1001 ms for more of its packets (from 100 ms), and the first
  // tick after that, at 1110 ms on the grid, decodes it.
  Hand(channel, 90000, 1, {0x65, 0x88});
  Hand(channel, 93000, 2, {0x41, 0x9A});
  EXPECT_EQ(Decodes(), 1);
  EXPECT_EQ(channel->FrameCount(), 1u);
  EXPECT_TRUE(channel->DecodeTimer()->IsScheduled());
  // Taken at 100 ms, the frame is ripe at 1101 ms. The tick at 73 * 15 = 1095 is too early and the
  // one at 74 * 15 = 1110 takes it.
  at(1109ms);
  EXPECT_EQ(channel->FrameCount(), 1u);
  at(1110ms);
  EXPECT_EQ(channel->FrameCount(), 0u);
  EXPECT_EQ(Decodes(), 2);
  EXPECT_EQ(deliverer.delivered, 2);
  EXPECT_FALSE(channel->DecodeTimer()->IsScheduled());
  // Long enough to show that no tick starts again by itself.
  at(5000ms);
  EXPECT_FALSE(channel->DecodeTimer()->IsScheduled());
  channel->RemoveVideoDeliverer(&deliverer);
}

// While a lone frame waits its 1001 ms for more packets the decode ticks
// would find nothing: the loop has no timer due before the tick that takes
// it. A new frame brings the ticks back on their grid; the pictures come
// at the same ticks as when every one ran.
TEST_F(ListenChannelTest, TheDecodeTickSleepsThroughALoneFramesWait) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock_);
  Pictures(320, 240);
  CVlxVideoListenChannel* channel = Make(0);
  vlx_test::FakeDeliverer deliverer;
  channel->AppendVideoDeliverer(&deliverer);
  const platform::Duration start = loop.Now();
  auto at = [&](std::chrono::milliseconds t) { loop.RunFor(start + t - loop.Now()); };
  at(100ms);
  Hand(channel, 90000, 1, {0x65, 0x88});
  Hand(channel, 93000, 2, {0x41, 0x9A});
  EXPECT_EQ(Decodes(), 1);
  // Its first tick, at 105 ms, finds the lone frame (taken at 100 ms).
  at(106ms);
  // No notify sink is set, so the statistics tick sleeps as well and the decode tick is the only
  // timer the loop can name.
  EXPECT_EQ(loop.NextTimerDue(), start + 1110ms);
  // A packet of the same frame changes nothing.
  at(300ms);
  // The same timestamp with a later sequence number: the wait still runs from the frame's first
  // packet at 100 ms.
  Hand(channel, 93000, 3, {0x41, 0x9A});
  EXPECT_EQ(loop.NextTimerDue(), start + 1110ms);
  // A new frame: the packet road takes the waiting one, the ticks come on
  // the grid again until the new one is found alone.
  at(500ms);
  Hand(channel, 96000, 4, {0x41, 0x9B});
  EXPECT_EQ(Decodes(), 2);
  // 34 * 15 = 510 is the first grid point after 500 ms.
  EXPECT_EQ(loop.NextTimerDue(), start + 510ms);
  at(511ms);
  // Taken at 500 ms, the new frame is ripe at 1501, just after the tick at 1500, so it waits for
  // 1515.
  EXPECT_EQ(loop.NextTimerDue(), start + 1515ms);
  at(1514ms);
  EXPECT_EQ(Decodes(), 2);
  at(1515ms);
  EXPECT_EQ(Decodes(), 3);
  EXPECT_EQ(deliverer.delivered, 3);
  EXPECT_FALSE(channel->DecodeTimer()->IsScheduled());
  channel->RemoveVideoDeliverer(&deliverer);
}

// The 30 ms statistics tick only reports to the notify sink: without one
// it sleeps, and a sink set starts it on the 30 ms grid from the channel's
// start. A tick that finds the sink gone stops it again.
TEST_F(ListenChannelTest, TheStatisticsTickRunsOnlyWhileASinkIsSet) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock_);
  CVlxVideoListenChannel* channel = Make(0);
  const platform::Duration start = loop.Now();
  auto at = [&](std::chrono::milliseconds t) { loop.RunFor(start + t - loop.Now()); };
  CVlxTimer* timer = channel->StatisticsTimer();
  at(100ms);
  EXPECT_FALSE(timer->IsScheduled());
  RecordingNotify notify;
  channel->SetNotifySink(&notify);
  EXPECT_TRUE(timer->IsScheduled());
  EXPECT_EQ(channel->OnKeyFrameLost(), 0);  // reported at the next tick
  at(119ms);
  EXPECT_EQ(notify.keyFrames, 0);
  // 4 * 30 = 120 is the first grid point after the sink was set, not 30 ms after the call.
  at(120ms);
  EXPECT_EQ(notify.keyFrames, 1);
  at(1000ms);
  EXPECT_TRUE(timer->IsScheduled());
  // The timer is not stopped here; the tick at 34 * 30 = 1020 finds no sink and stops it.
  channel->SetNotifySink(nullptr);
  at(1020ms);
  EXPECT_FALSE(timer->IsScheduled());
  // Set again, it keeps the grid: the next tick is at 1620 ms, not 1630.
  at(1600ms);
  channel->SetNotifySink(&notify);
  // The last request was 1500 ms ago, so the key frame gate lets this one through.
  EXPECT_EQ(channel->OnKeyFrameLost(), 0);
  at(1619ms);
  EXPECT_EQ(notify.keyFrames, 1);
  at(1620ms);
  EXPECT_EQ(notify.keyFrames, 2);
}

// The answers 0 and 1 let a frame go to the decoder, 2 and 3 hold it. An answer of 3 must not be
// taken for permission just because it is not 2.
TEST_F(ListenChannelTest, SyncAnswersHoldOrLetGo) {
  Pictures(320, 240);
  CVlxVideoListenChannel* channel = Make(0);
  ScriptedSync sync;
  channel->SetAVSyncListenController(&sync, 0);
  struct Case {
    int answer;
    bool decoded;
  } cases[] = {{2, false}, {1, true}, {3, false}, {0, true}};
  uint32_t ts = 90000;
  uint16_t seq = 1;
  // Waits alone, so that the first row's packet makes it the older frame, the one the controller
  // is asked about.
  Hand(channel, ts, seq++, {0x65, 0x88});
  for (const Case& c : cases) {
    sync.answer = c.answer;
    const int before = Decodes();
    Hand(channel, ts += 3000, seq++, {0x41, 0x9A});
    EXPECT_EQ(Decodes() > before, c.decoded) << c.answer;
    if (!c.decoded) {
      // The held frame is still there for the next call.
      sync.answer = 0;
      // Lets the held frame go under an answer of 0, so that it does not carry over into the next
      // row.
      channel->ForceProcessPendingData();
    }
  }
  EXPECT_EQ(sync.lastMedia, 1);
  EXPECT_EQ(sync.lastIdType, 0);
  // The channel asks in the name of its source number.
  EXPECT_EQ(sync.lastId, kSsrc);
  EXPECT_TRUE(trace_.Has("Assert failed: (0)"));
}

TEST_F(ListenChannelTest, DecodingOffDiscardsFramesAndSkipsTheBlockCheck) {
  Pictures(320, 240);
  CVlxVideoListenChannel* channel = Make(0);
  RecordingNotify notify;
  channel->SetNotifySink(&notify);
  channel->EnableDecode(false);
  Hand(channel, 90000, 1, {0x65, 0x88});
  Hand(channel, 93000, 2, {0x41, 0x9A});
  // The older frame was thrown away when the later one came, just as it would have been decoded;
  // the later one waits as usual.
  EXPECT_EQ(channel->FrameCount(), 1u);
  EXPECT_EQ(Decodes(), 0);
  // Longer than the 5000 ms block threshold, so a check that still ran would report a block.
  Advance(6000ms);
  channel->OnTimer(channel->StatisticsTimer());
  EXPECT_TRUE(notify.blocked.empty());
  EXPECT_TRUE(trace_.Has("EnableDecode,bEnable=0"));
}

TEST_F(ListenChannelTest, BlockStatusAndPictureSize) {
  Pictures(640, 360);
  CVlxVideoListenChannel* channel = Make(0);
  RecordingNotify notify;
  channel->SetNotifySink(&notify);
  Hand(channel, 90000, 1, {0x65, 0x88});
  channel->ForceProcessPendingData();
  channel->OnTimer(channel->StatisticsTimer());
  // Running is reported too, since it is a change from the unknown state of -1.
  EXPECT_EQ(notify.blocked, std::vector<bool>{false});
  // One number holds both sides: the height in the upper 16 bits and the width in the lower.
  EXPECT_TRUE(notify.HasStat(4, 360 * 65536 + 640));
  // Exactly the threshold is not yet a block; the 10 ms added below go past it.
  Advance(5000ms);
  channel->OnTimer(channel->StatisticsTimer());
  EXPECT_EQ(notify.blocked.size(), 1u);
  Advance(10ms);
  channel->OnTimer(channel->StatisticsTimer());
  EXPECT_EQ(notify.blocked, (std::vector<bool>{false, true}));
  // Nothing has changed since the last tick, so there is no second report.
  channel->OnTimer(channel->StatisticsTimer());
  EXPECT_EQ(notify.blocked.size(), 2u);
}

TEST_F(ListenChannelTest, TrafficIsReportedOverFiveWindows) {
  CVlxVideoListenChannel* channel = Make(0);
  RecordingNotify notify;
  channel->SetNotifySink(&notify);
  std::vector<uint8_t> packet = Hex("80 62 00 01 | 00 00 0B B8 | 00 00 12 34 | 00 00 00 01 41 9A 00 00");
  packet.resize(1000);
  channel->InputPacket(packet.data(), 1000, channel->Now(), 0);
  // The same packet again, sequence number included: traffic counts the octets that arrive,
  // duplicates as well.
  channel->InputPacket(packet.data(), 1000, channel->Now(), 0);
  Advance(1000ms);
  channel->OnTimer(channel->StatisticsTimer());  // the next window started at the same time: too short
  Advance(1000ms);
  channel->OnTimer(channel->StatisticsTimer());
  // 2000 octets over 2000 ms come to 1000 a second.
  EXPECT_TRUE(notify.HasStat(0, 1000)) << notify.stats.size();
}

TEST_F(ListenChannelTest, ModeTwoReleasesOnePicturePerTick) {
  Pictures(320, 240);
  CVlxVideoListenChannel* channel = Make(2);
  vlx_test::FakeDeliverer deliverer;
  channel->AppendVideoDeliverer(&deliverer);
  // Three assembled frames: the first two are decoded as the later ones
  // come, their pictures queue.
  Hand(channel, 90000, 1, {0x65, 0x88});
  Hand(channel, 93000, 2, {0x41, 0x9A});
  Hand(channel, 96000, 3, {0x41, 0x9B});
  EXPECT_EQ(Decodes(), 2);
  // Decoding and showing are separate in this mode: the pictures wait in a queue until OnTimeout,
  // which hands out one a call.
  EXPECT_EQ(deliverer.delivered, 0);
  channel->OnTimeout(VLX_::CCmTimeValue(), nullptr);
  EXPECT_EQ(deliverer.delivered, 1);
  channel->OnTimeout(VLX_::CCmTimeValue(), nullptr);
  EXPECT_EQ(deliverer.delivered, 2);
  channel->RemoveVideoDeliverer(&deliverer);
}

TEST_F(ListenChannelTest, ModeTwoStoresWhileThePumpWaitsThenReadsFast) {
  CVlxVideoListenChannel* channel = Make(2);
  std::vector<uint8_t> packet = Hex("80 62 00 00 | 00 00 0B B8 | 00 00 12 34 | 00 00 00 01 41 9A");
  // Rewrites the sequence number in place, high octet first, so that each packet is a new one.
  auto feed = [&](uint16_t seq) {
    packet[2] = static_cast<uint8_t>(seq >> 8);
    packet[3] = static_cast<uint8_t>(seq);
    return channel->InputPacket(packet.data(), static_cast<int>(packet.size()), channel->Now(), 0);
  };
  CVlxMutex& lock = channel->BufferLockForTesting();
  // Keeps the pump thread from reading. InputPacket must still store and return while this thread
  // holds the lock.
  lock.Lock();
  uint16_t seq = 0;
  for (int i = 0; i < 40; ++i) ASSERT_EQ(feed(seq++), 0);
  EXPECT_EQ(channel->ReceivingBuffer()->GetCount(), 40u);
  EXPECT_GE(channel->ReceivingBuffer()->GetNodeCount(), 41);
  // Fills the buffer to 499, one short of its limit of 500.
  for (int i = 40; i < 499; ++i) ASSERT_EQ(feed(seq++), 0);
  EXPECT_EQ(channel->ReceivingBuffer()->GetCount(), 499u);
  EXPECT_FALSE(channel->IsFastReading());
  // Dropping is not reported to the caller; it shows in the unchanged count and in fast reading
  // being switched on.
  EXPECT_EQ(feed(seq++), 0);  // the 500th: dropped
  EXPECT_EQ(channel->ReceivingBuffer()->GetCount(), 499u);
  EXPECT_TRUE(channel->IsFastReading());
  // Lets the pump at the backlog. The loop below waits for it, because the pump runs on a thread
  // of its own and the manual clock does not drive it.
  lock.UnLock();
  // The pump discards what it reads until a packet is stored again.
  while (channel->ReceivingBuffer()->GetCount() > 0) std::this_thread::yield();
  EXPECT_TRUE(trace_.Has("DataPump_Thread_Func, fast reading"));
  EXPECT_EQ(feed(seq++), 0);
  EXPECT_FALSE(channel->IsFastReading());
}

// A frame due within 14 ms is decoded now; one due in 15 ms stays, and the 15 ms decode tick can
// take it later.
TEST_F(ListenChannelTest, SmoothPlayDecodesUpTo14MsAhead) {
  Pictures(320, 240);
  CVlxVideoListenChannel* channel = Make(0);
  channel->EnableSmoothPlay(true);
  struct Case {
    uint32_t ahead;
    bool decoded;
  } cases[] = {{14, true}, {15, false}, {0, true}};
  uint32_t ts = 90000;
  uint16_t seq = 1;
  for (const Case& c : cases) {
    Hand(channel, ts += 3000, seq++, {0x65, 0x88});
    ASSERT_NE(channel->OldestFrameForTesting(), nullptr);
    // Planted by hand, together with the flag that marks it as known, so the distance to now is
    // exactly the row's number.
    channel->OldestFrameForTesting()->m_dwPlayTime = static_cast<uint32_t>(channel->Now()) + c.ahead;
    channel->OldestFrameForTesting()->m_bPlayTimeKnown = true;
    const int before = Decodes();
    channel->ForceProcessPendingData();
    EXPECT_EQ(Decodes() > before, c.decoded) << c.ahead;
    if (!c.decoded) {
      // With smoothing off the play time no longer holds the frame back, which clears it away for
      // the next row.
      channel->EnableSmoothPlay(false);
      channel->ForceProcessPendingData();
      channel->EnableSmoothPlay(true);
    }
  }
}

// The encoded frame is decoded last but shown first: its picture goes ahead of the one already
// waiting for its turn.
TEST_F(ListenChannelTest, ModeTwoDeliversEncodedFrameInputBeforePacedPictures) {
  Pictures(320, 240);
  CVlxVideoListenChannel* channel = Make(2);
  vlx_test::FakeDeliverer deliverer;
  channel->AppendVideoDeliverer(&deliverer);
  Hand(channel, 90000, 1, {0x65, 0x88});
  Hand(channel, 93000, 2, {0x41, 0x9A});  // the first frame's picture waits, paced
  ASSERT_EQ(Decodes(), 1);
  // A whole encoded frame goes through the pump and is decoded there.
  std::vector<uint8_t> frame = Hex("00 00 00 01 65 88 84 00 11 22 33 44 55 66 77");
  // Kind 1 is a bare frame of 15 octets with no RTP header, so there is no source number to check
  // and no timestamp to read.
  ASSERT_EQ(channel->InputPacket(frame.data(), static_cast<int>(frame.size()), channel->Now(), 1), 0);
  while (Decodes() < 2) std::this_thread::yield();
  CVlxMutex& lock = channel->BufferLockForTesting();
  // Once the lock is held the pump is done with the frame. The decode call alone would not show
  // that, since it is logged before the picture is queued.
  lock.Lock();  // the pump step has ended
  EXPECT_EQ(DecodeCalls().back(), "decoder.3 15");
  channel->OnTimeout(VLX_::CCmTimeValue(), nullptr);
  EXPECT_EQ(deliverer.delivered, 1);
  EXPECT_EQ(channel->GetCurrentRenderFrameTimeStamp(), 0u);  // encoded frames carry no time
  channel->OnTimeout(VLX_::CCmTimeValue(), nullptr);
  EXPECT_EQ(deliverer.delivered, 2);
  // The picture of the first packet, 90000 / 90 = 1000 ms, kept its place in the queue.
  EXPECT_EQ(channel->GetCurrentRenderFrameTimeStamp(), 1000u);
  lock.UnLock();
  channel->RemoveVideoDeliverer(&deliverer);
}

// Follows the shedding up two levels and down one. With the pump locked out the backlog only
// grows, and its length is measured in video time, from the RTP timestamps, not in packets.
TEST_F(ListenChannelTest, ABacklogOverHalfASecondShedsALayerEachSecond) {
  CVlxVideoListenChannel* channel = Make(2);
  std::vector<uint8_t> packet = Hex("80 62 00 00 | 00 00 00 00 | 00 00 12 34 | 00 00 00 01 41 9A");
  uint16_t seq = 0;
  auto feed = [&](uint32_t ts90) {
    packet[2] = static_cast<uint8_t>(seq >> 8);
    packet[3] = static_cast<uint8_t>(seq++);
    // Writes the timestamp into octets 4 to 7, highest first. 90 ticks are one millisecond.
    for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<uint8_t>(ts90 >> (24 - 8 * i));
    channel->InputPacket(packet.data(), static_cast<int>(packet.size()), channel->Now(), 0);
  };
  CVlxMutex& lock = channel->BufferLockForTesting();
  lock.Lock();
  feed(0);
  feed(45090);  // 501 ms of video behind the oldest: the over-time clock starts
  Advance(1000ms);
  // Exactly one second over the limit is not enough; the packet 10 ms later sets T2.
  feed(45180);
  EXPECT_FALSE(channel->DropT2());
  Advance(10ms);
  feed(45270);
  EXPECT_TRUE(channel->DropT2());
  EXPECT_FALSE(channel->DropT1());
  feed(45360);
  Advance(1010ms);
  // The second level needs more than another second of backlog, and adds T1 to T2. The trace shows
  // the flags as they were before this step, 0 and 1.
  feed(45450);
  EXPECT_TRUE(channel->DropT1());
  EXPECT_TRUE(trace_.Has("Circle buffer down-grade!! old T1&T2=0&1"));
  lock.UnLock();
  // Drained, the backlog is short: one level comes back after 3 s.
  while (channel->ReceivingBuffer()->GetCount() > 0) std::this_thread::yield();
  lock.Lock();
  feed(45540);
  feed(45630);
  Advance(3010ms);
  // The packets fed since the drain span 180 ticks, 2 ms of video. After more than 3 s of that T1
  // is taken back first, while T2 stays set.
  feed(45720);
  EXPECT_FALSE(channel->DropT1());
  EXPECT_TRUE(channel->DropT2());
  lock.UnLock();
}

// A cipher that changes nothing but the length, so the octet count in the decoder's log shows
// whether a unit went through it.
class LengthCipher : public IVlxEncryptSink {
 public:
  int Encrypt(unsigned char*, int, unsigned char**, int&) override { return -1; }
  // Gives back the octets without their last one, as a padded cipher would.
  int Decrypt(unsigned char* in, int len, unsigned char** out, int& outLen) override {
    ++calls;
    *out = new unsigned char[static_cast<size_t>(len)];
    std::memcpy(*out, in, static_cast<size_t>(len));
    // One less than went in, so 40 octets come out as 39.
    outLen = len - 1;
    return 0;
  }
  // The block was made with new[] in Decrypt, so the channel has to hand it back here and not free
  // it itself.
  int FreeBlock(unsigned char* block) override {
    delete[] block;
    ++freed;
    return 0;
  }
  int calls = 0, freed = 0;
};

TEST_F(ListenChannelTest, EncryptedUnitsAboveSixteenOctetsAreDecrypted) {
  CVlxVideoListenChannel* channel = Make(0);
  LengthCipher cipher;
  channel->EnableEncrypt(true);
  channel->SetExternalEncrypt(&cipher);
  // The sizes in the names include the four octets of start code: 12 + 4 = 16 is passed on as it
  // is, and 13 + 4 = 17 is the first to be decrypted.
  struct Case {
    const char* name;
    std::vector<uint8_t> unit;  // after the start code
    int decrypts;
    const char* decoded;  // the decoder's call; null: the unit was dropped
  } cases[] = {
      {"16 octets with the start code", std::vector<uint8_t>(12, 0x41), 0, "decoder.3 16"},
      {"17 octets: nothing left after decryption", std::vector<uint8_t>(13, 0x41), 1, nullptr},
      {"40 octets", std::vector<uint8_t>(36, 0x41), 1, "decoder.3 39"},
      {"SEI", std::vector<uint8_t>(36, 0x06), 0, "decoder.3 40"},
  };
  uint32_t ts = 90000;
  uint16_t seq = 1;
  for (const Case& c : cases) {
    const int before = cipher.calls;
    const int decodes = Decodes();
    Hand(channel, ts += 3000, seq++, c.unit);
    // The unit is alone in the channel and would otherwise wait for over a second.
    channel->ForceProcessPendingData();
    EXPECT_EQ(cipher.calls - before, c.decrypts) << c.name;
    if (c.decoded == nullptr) {
      // The cipher was called but the unit did not reach the decoder. Its block must be freed all
      // the same, which the last check covers.
      EXPECT_EQ(Decodes(), decodes) << c.name;
    } else {
      EXPECT_EQ(DecodeCalls().back(), c.decoded) << c.name;
    }
  }
  // Every block the cipher gave out went back to it.
  EXPECT_EQ(cipher.freed, cipher.calls);
}

}  // namespace

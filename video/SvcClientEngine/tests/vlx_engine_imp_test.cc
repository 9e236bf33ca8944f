/*
 * Runs the engine under a hand-set clock and checks its channels, RTCP traffic, reference counts
 * and timer. The fixture installs scripted codecs, creates one engine and afterwards checks that
 * no channel is left alive; a derived fixture joins two engines so that RTCP sent by one enters
 * the other. Transports record what the engine sends, and trace lines show which check refused a
 * call. Time moves when a test passes it in or runs the loop, so intervals are exact. The clock
 * and codecs must be in place before an engine is made.
 */
#include "video/SvcClientEngine/vlx_engine_imp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_encode_controller.h"
#include "video/SvcClientEngine/vlx_main.h"
#include "video/SvcClientEngine/vlx_performance_auditor.h"
#include "video/SvcClientEngine/vlx_static_performance_controller.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/rtp_extend.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"
#include "video/common/vlx_trace_testing.h"
#include "video/rtp/vlx_rtp_packet.h"
#include "video/common/tests/vlx_trace_lines.h"

using qvx_testing::Hex;
using namespace std::chrono_literals;

namespace {

// Keeps a copy of each RTCP packet, since the data pointer is not assumed to last beyond the call.
// The lock is there for the test that sends from eight threads at once.
class RecordingTransport : public IVlxTransportSink {
 public:
  int SendRtpPacket(int, unsigned char*, int) override { return 0; }
  int SendRtcpPacket(unsigned char* data, int len, bool flag) override {
    std::lock_guard<std::mutex> lock(mu);
    sent.emplace_back(data, data + len);
    flags.push_back(flag);
    return result;
  }
  // For use while other threads may still be sending. Tests that send from their own thread read
  // the vectors directly.
  size_t Count() {
    std::lock_guard<std::mutex> lock(mu);
    return sent.size();
  }
  std::mutex mu;
  std::vector<std::vector<uint8_t>> sent;
  // Runs parallel to sent: flags[i] came with sent[i].
  std::vector<bool> flags;
  // Returned to the engine for each RTCP packet, so a test can choose a value and see whether it
  // comes back to the caller.
  int result = 0;
};

// Hands every RTCP packet to the peer engine, as a network would.
class Wire : public IVlxTransportSink {
 public:
  int SendRtpPacket(int, unsigned char*, int) override { return 0; }
  int SendRtcpPacket(unsigned char* data, int len, bool) override {
    ++packets;
    // Delivery happens inside the send call: the peer has handled the packet, and may have
    // answered it, before the sender gets its result. No lock that the answer needs may be held
    // across a send.
    return peer->InputRTCPPacket(data, len, 0);
  }
  // Not owned. It has to be set before the first RTCP packet, because it is used without a null
  // test.
  IVlxEngine* peer = nullptr;
  int packets = 0;
};

// Gives each test a new engine at a known time, with fake codecs behind its listen channels.
class VlxEngineImpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 100 s makes the clock read 100000 ms, the figure the round-trip calculation between two
    // engines relies on.
    clock_.Set(100s);
    platform::SetProcessClock(&clock_);
    // Listen channels decode through the scripted codec bundles.
    codecs_.Install("vlxfakecodec", "cadexdec.bundle");
    codecs_.Install("vlxfakecodec", "cadexvp.bundle");
    // Both bundles are installed before the probe, and the decode module is initialised before an
    // engine can make a listen channel.
    codecs_.Probe(codecs_.Root() + "/cadexdec.bundle");
    ASSERT_EQ(InitDecodeModule(), 0);
    ASSERT_EQ(VlxCreateEngine(&engine_), 0);
    // The same object as engine_, seen as its class to reach members the interface does not offer.
    // It holds no reference of its own.
    own_ = static_cast<CVlxEngineImp*>(engine_);
  }
  void TearDown() override {
    // Null when creation failed in SetUp, or when a test released the engine itself and cleared
    // the pointer.
    if (engine_ != nullptr) {
      EXPECT_EQ(engine_->Release(), 0);
    }
    // The counters are static and cover all engines, so a channel leaked anywhere in the test
    // shows up here. They can be read once the engine is gone, since releasing it ends its
    // channels.
    EXPECT_EQ(CVlxVideoListenChannel::s_live, 0);
    EXPECT_EQ(CVlxVideoSourceChannel::s_live, 0);
    // The loop and the process clock outlive the fixture while clock_ is a member of it, so both
    // are reset before clock_ is destroyed.
    platform::RunLoop::ResetForTesting();
    platform::ResetProcessClockForTesting();
  }
  // Goes through the manager, so it must not be called after DestroyMonitorManagerForTesting.
  size_t Monitors() { return static_cast<CVlxRtpMonitorManager*>(own_->GetMonitorManagerForTesting())->MonitorCount(); }
  // The returned pointer is borrowed: the channel ends with DestroyVideoSourceChannel or with the
  // engine, and callers do not release it. It is null if creation failed.
  CVlxVideoSourceChannel* Source(unsigned long ssrc, IVlxTransportSink* sink = nullptr) {
    IVlxVideoSourceChannel* out = nullptr;
    EXPECT_EQ(engine_->CreateVideoSourceChannel(ssrc, 1, sink, &out), 0);
    return static_cast<CVlxVideoSourceChannel*>(out);
  }

  vlx_test::CodecFolder codecs_;
  platform::ManualClock clock_;
  IVlxEngine* engine_ = nullptr;
  CVlxEngineImp* own_ = nullptr;
  // A member and not a local, so it is still there when TearDown releases the engine, which may
  // send goodbyes through it.
  RecordingTransport transport_;
};

TEST_F(VlxEngineImpTest, ListenChannelsComeAndGoWithTheirMonitors) {
  TraceLines trace;
  IVlxVideoListenChannel* out = nullptr;
  // A null out pointer is refused before anything is made, as the monitor count of 1 after the
  // next call confirms.
  EXPECT_EQ(engine_->CreateVideoListenChannel(5, 0, 7, 1, nullptr, nullptr), VLX_E_POINTER);
  ASSERT_EQ(engine_->CreateVideoListenChannel(5, 0, 7, 1, nullptr, &out), 0);
  auto* channel = static_cast<CVlxVideoListenChannel*>(out);
  EXPECT_EQ(channel->Ssrc(), 5u);
  EXPECT_NE(channel->Monitor(), nullptr);
  // No allocator was passed, so the channel falls back to the global one.
  EXPECT_EQ(channel->Allocator(), g_pVlxVideoSampleAllocator);
  EXPECT_EQ(Monitors(), 1u);

  // The same SSRC again: the same channel, one more reference for the caller.
  IVlxVideoListenChannel* again = nullptr;
  ASSERT_EQ(engine_->CreateVideoListenChannel(5, 0, 7, 1, nullptr, &again), 0);
  EXPECT_EQ(again, out);
  EXPECT_TRUE(trace.Has("channel existed already,dwSSRC=5,lctm=0,type=7"));
  // The count returns to 1. The pointer from the first call carries no reference to release:
  // DestroyVideoListenChannel below brings the channel to its end without a Release for it.
  EXPECT_EQ(again->Release(), 1);

  // A failed Initialize (the decoder object cannot be made) leaves nothing
  // behind.
  codecs_.Script("nullobject", 1);
  // The non-null start value shows that a failed Initialize sets out to null. A missing monitor
  // manager, tested further down, leaves out as it was.
  IVlxVideoListenChannel* failed = reinterpret_cast<IVlxVideoListenChannel*>(0x1);
  EXPECT_EQ(engine_->CreateVideoListenChannel(6, 0, 7, 1, nullptr, &failed), VLX_E_FAIL);
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(Monitors(), 1u);
  EXPECT_EQ(CVlxVideoListenChannel::s_live, 1);
  // -2147483647 is 0x80000001 printed as a signed number.
  EXPECT_TRUE(trace.Has("pListenChannel->Initialize failed,lret=-2147483647"));
  codecs_.Script("nullobject", 0);

  // An unknown SSRC is traced but counts as success here, whereas DestroyVideoSourceChannel
  // answers VLX_E_FAIL for one.
  EXPECT_EQ(engine_->DestroyVideoListenChannel(77), 0);
  EXPECT_TRUE(trace.Has("no listen channel exist,dwSSRC=77"));
  EXPECT_EQ(engine_->DestroyVideoListenChannel(5), 0);
  EXPECT_EQ(CVlxVideoListenChannel::s_live, 0);
  EXPECT_EQ(Monitors(), 0u);

  // Without a monitor manager no channel is made and out is left alone.
  own_->DestroyMonitorManagerForTesting();
  IVlxVideoListenChannel* untouched = reinterpret_cast<IVlxVideoListenChannel*>(0x2);
  EXPECT_EQ(engine_->CreateVideoListenChannel(8, 0, 7, 1, nullptr, &untouched), VLX_E_POINTER);
  EXPECT_EQ(untouched, reinterpret_cast<IVlxVideoListenChannel*>(0x2));
  EXPECT_TRUE(trace.Has("Assert failed: (m_pRtpMonitorMnanger)"));
  EXPECT_EQ(CVlxVideoListenChannel::s_live, 0);
  EXPECT_EQ(engine_->DestroyVideoListenChannel(8), 0);
}

TEST_F(VlxEngineImpTest, SourceChannelsAndTheirGoodbyes) {
  engine_->SetRtcpTransportSink(&transport_);
  RecordingTransport rtp;
  IVlxVideoSourceChannel* out = nullptr;
  // The second argument accepts 0 and 1, both used below; the values just outside that range are
  // refused.
  EXPECT_EQ(engine_->CreateVideoSourceChannel(3, 2, &rtp, &out), VLX_E_INVALIDARG);
  EXPECT_EQ(engine_->CreateVideoSourceChannel(3, -1, &rtp, &out), VLX_E_INVALIDARG);
  EXPECT_EQ(engine_->CreateVideoSourceChannel(3, 1, &rtp, nullptr), VLX_E_POINTER);
  CVlxVideoSourceChannel* channel = Source(3, &rtp);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->TransportSink(), &rtp);
  // The same SSRC again keeps its sink.
  IVlxVideoSourceChannel* again = nullptr;
  ASSERT_EQ(engine_->CreateVideoSourceChannel(3, 0, nullptr, &again), 0);
  EXPECT_EQ(again, channel);
  EXPECT_EQ(channel->TransportSink(), &rtp);
  // Gives back the reference the repeated call added. Left in place, it would keep the channel
  // alive after its destruction below and fail the live count in TearDown.
  EXPECT_EQ(again->Release(), 1);

  CVlxVideoSourceChannel::FailNextInitializeForTesting();
  // Unlike a listen channel, a source channel that fails to initialise leaves out untouched.
  // TearDown's live count confirms that the half-made channel is gone.
  IVlxVideoSourceChannel* untouched = reinterpret_cast<IVlxVideoSourceChannel*>(0x3);
  EXPECT_EQ(engine_->CreateVideoSourceChannel(4, 1, &rtp, &untouched), VLX_E_FAIL);
  EXPECT_EQ(untouched, reinterpret_cast<IVlxVideoSourceChannel*>(0x3));

  EXPECT_EQ(engine_->DestroyVideoSourceChannel(99), VLX_E_FAIL);
  // RTCP off: no goodbye.
  EXPECT_EQ(engine_->DestroyVideoSourceChannel(3), 0);
  EXPECT_TRUE(transport_.sent.empty());
  engine_->EnableRTCP(true);
  EXPECT_TRUE(engine_->IsRTCPEnabled());
  Source(0x0A0B0C0D);
  EXPECT_EQ(engine_->DestroyVideoSourceChannel(0x0A0B0C0D), 0);
  ASSERT_EQ(transport_.sent.size(), 1u);
  // 0xCB is 203, the RTCP goodbye, and the low bits of 0x81 count one source. The SSRC follows in
  // network byte order.
  EXPECT_EQ(transport_.sent[0], Hex("81 CB 00 02 | 0A 0B 0C 0D"));
  EXPECT_TRUE(transport_.flags[0]);
}

TEST_F(VlxEngineImpTest, NetworkStatisticsReachTheSourceChannelWithTheCongestionStatus) {
  CVlxVideoSourceChannel* channel = Source(3);
  struct Case {
    int loss, rtt, status;
  };
  // Loss is judged first: over 200 gives 2, over 100 gives 1. Up to 100 the round trip decides:
  // over 500 gives 2, over 150 gives 1, otherwise 0. So {150, 600} is 1 because its loss settles
  // it before the 600 is looked at, while {0, 501} is 2.
  const Case cases[] = {{150, 600, 1}, {250, 100, 2}, {100, 151, 1}, {0, 150, 0}, {0, 501, 2},
                        {0, 500, 1},   {101, 0, 1},   {200, 0, 1},   {201, 0, 2}};
  for (const auto& c : cases) {
    // Filled by position: loss, round trip, jitter and receive rate, which is how 35 and 307200
    // reappear in the report below.
    tagNetStat stat = {c.loss, c.rtt, 35, 307200};
    EXPECT_EQ(engine_->UpdateNetStat(3, stat), 0);
    EXPECT_EQ(own_->GetCongestStatus(), c.status) << c.loss << " " << c.rtt;
    // The static calculation and the status the engine stored from the same report have to agree.
    EXPECT_EQ(CVlxEngineImp::CalcCongestStatus(c.loss, c.rtt), c.status);
    const auto report = channel->UpLinkStat();
    EXPECT_EQ(report.lossRate, static_cast<uint32_t>(c.loss));
    EXPECT_EQ(report.rtt, static_cast<uint32_t>(c.rtt));
    EXPECT_EQ(report.jitter, 35u);
    EXPECT_EQ(report.recvRate, 307200u);
    EXPECT_EQ(report.rate, 0u);  // none: the send controller keeps its last
    EXPECT_EQ(report.congestion, static_cast<uint32_t>(c.status));
  }
  tagNetStat stat = {};
  // Each of the four indications needs an existing source channel; SSRC 4 has none.
  EXPECT_EQ(engine_->UpdateNetStat(4, stat), VLX_E_FAIL);
  EXPECT_EQ(engine_->KeyFrameLostIndication(4), VLX_E_FAIL);
  EXPECT_EQ(engine_->LTRRecoveryRequestIndication(4, nullptr), VLX_E_FAIL);
  EXPECT_EQ(engine_->LTRMarkingFeedbackIndication(4, nullptr), VLX_E_FAIL);
  // The channel's own result: it has no encoder yet.
  EXPECT_EQ(engine_->KeyFrameLostIndication(3), VLX_E_POINTER);
  // The request is remembered although the call failed, so the loss is not forgotten while there
  // is no encoder.
  EXPECT_TRUE(channel->KeyFrameLostPending());
}

TEST_F(VlxEngineImpTest, OneDescriptionPer5000MsForTheWholeEngine) {
  engine_->SetRtcpTransportSink(&transport_);
  // With RTCP off the call succeeds without sending and does not start the interval; otherwise the
  // step at 5000 below would be held back.
  EXPECT_EQ(own_->SendSdesPacket(5000, 7), 0);  // RTCP off
  EXPECT_TRUE(transport_.sent.empty());
  engine_->EnableRTCP(true);
  struct Step {
    unsigned long now;
    bool sent;
  };
  // The time of the last description starts at 0, so 3000 is too early and 5000 is due. The last
  // rows cross the 32-bit wrap: from 0xFFFFF000 to 0x387 is 0x1387 = 4999 ms, one short, and to
  // 0x388 it is 5000. Comparing the times directly, without the unsigned difference, would break
  // there.
  const Step steps[] = {{3000, false},      {5000, true},        {9999, false},     {10000, true},
                        {0xFFFFF000, true}, {0x00000387, false}, {0x00000388, true}};
  size_t expected = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(own_->SendSdesPacket(s.now, 7), 0);
    if (s.sent) ++expected;
    EXPECT_EQ(transport_.sent.size(), expected) << s.now;
  }
  EXPECT_EQ(transport_.sent[0].size(), 56u);
}

// Eight threads bring the same due time, so testing the interval and recording the new time must
// be one step under a lock. Done apart, several threads could pass the test and each send a
// description.
TEST_F(VlxEngineImpTest, ConcurrentFramesSendOneDescription) {
  engine_->SetRtcpTransportSink(&transport_);
  engine_->EnableRTCP(true);
  // Holds the threads back until all are started, which makes their calls overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      own_->SendSdesPacket(6000, static_cast<unsigned long>(i));
    });
  }
  go = true;
  // Joined before counting, so that no send is still under way.
  for (auto& t : threads) t.join();
  EXPECT_EQ(transport_.Count(), 1u);
}

TEST_F(VlxEngineImpTest, RtcpInAndOut) {
  TraceLines trace;
  unsigned char octet = 0;
  // Length and pointer are tested separately: a valid pointer with length 0 is refused, and so is
  // a null pointer with length 4.
  EXPECT_EQ(engine_->InputRTCPPacket(&octet, 0, 0), VLX_E_INVALIDARG);
  EXPECT_TRUE(trace.Has("Assert failed: (iLen>0)"));
  EXPECT_EQ(engine_->InputRTCPPacket(nullptr, 4, 0), VLX_E_INVALIDARG);
  // Bytes that are no RTCP: a zero length field, or a packet cut short.
  auto zero = Hex("81 C9 00 00 | 00 00 00 05");
  EXPECT_EQ(engine_->InputRTCPPacket(zero.data(), static_cast<int>(zero.size()), 0), VLX_E_INVALIDARG);
  // The length field of 8 counts 32-bit words, far more than the eight bytes handed over, so
  // parsing must stop before reading past the buffer.
  auto cut = Hex("81 C9 00 08 | 00 00 00 05");
  EXPECT_EQ(engine_->InputRTCPPacket(cut.data(), static_cast<int>(cut.size()), 0), VLX_E_INVALIDARG);
  // A PLI for source 3 reaches its channel.
  CVlxVideoSourceChannel* channel = Source(3);
  // Payload type 0xCE is 206 and the low bits of 0x81 are format 1, a picture loss indication. The
  // first SSRC is the sender, 5; the second, 3, names the source and picks the channel.
  auto pli = Hex("81 CE 00 03 | 00 00 00 05 | 00 00 00 03");
  EXPECT_EQ(engine_->InputRTCPPacket(pli.data(), static_cast<int>(pli.size()), 0), 0);
  EXPECT_TRUE(channel->KeyFrameLostPending());

  // The manager's sink before and after the transport sink.
  EXPECT_EQ(own_->SendRtcpPacket(pli.data(), static_cast<int>(pli.size()), false), VLX_E_POINTER);
  EXPECT_TRUE(trace.Has("CVlxEngineImp::SendRtcpPacket, m_pRTCPTransportSink == 0."));
  // A null sink is refused, so this call cannot be used to take a sink away.
  EXPECT_EQ(engine_->SetRtcpTransportSink(nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(engine_->GetRtcpTransportSink(), nullptr);
  engine_->SetRtcpTransportSink(&transport_);
  transport_.result = 12;
  // Whatever the transport returns, here 12, goes back unchanged, and so does the flag.
  EXPECT_EQ(own_->SendRtcpPacket(pli.data(), static_cast<int>(pli.size()), false), 12);
  EXPECT_FALSE(transport_.flags.back());
}

TEST_F(VlxEngineImpTest, ReleasingTheEngineEndsEveryChannelWithOneGoodbyePerSource) {
  engine_->SetRtcpTransportSink(&transport_);
  engine_->EnableRTCP(true);
  // Created as 2 then 1, while the goodbyes below come in ascending SSRC order. The two listen
  // channels send none.
  Source(2);
  Source(1);
  IVlxVideoListenChannel* out = nullptr;
  ASSERT_EQ(engine_->CreateVideoListenChannel(10, 0, 7, 1, nullptr, &out), 0);
  ASSERT_EQ(engine_->CreateVideoListenChannel(11, 0, 7, 1, nullptr, &out), 0);
  EXPECT_EQ(CVlxVideoSourceChannel::s_live, 2);
  EXPECT_EQ(CVlxVideoListenChannel::s_live, 2);
  EXPECT_EQ(engine_->Release(), 0);
  // Cleared so that TearDown does not release the engine a second time.
  engine_ = nullptr;
  ASSERT_EQ(transport_.sent.size(), 2u);
  EXPECT_EQ(transport_.sent[0], Hex("81 CB 00 02 | 00 00 00 01"));
  EXPECT_EQ(transport_.sent[1], Hex("81 CB 00 02 | 00 00 00 02"));
}

TEST_F(VlxEngineImpTest, IdentityVersionAndAudioChannels) {
  const char* a = engine_->GetVersion();
  const char* b = engine_->GetVersion();
  EXPECT_STREQ(a, "2.0");
  // Each call returns an array of its own, which the caller frees with delete[].
  EXPECT_NE(a, b);
  delete[] a;
  delete[] b;
  void* out = nullptr;
  ASSERT_EQ(engine_->QueryInterface(VLXIID_IVlxEngine, &out), 0);
  EXPECT_EQ(out, engine_);
  // QueryInterface added a reference, so releasing it leaves 1, the one held by the fixture.
  EXPECT_EQ(engine_->Release(), 1);
  EXPECT_EQ(engine_->QueryInterface(VLXIID_IVlxVideoListenChannel, &out), VLX_E_NOINTERFACE);
  EXPECT_EQ(engine_->QueryInterface(VLXIID_IVlxEngine, nullptr), VLX_E_POINTER);

  IVlxAudioListenChannel* listen = engine_->CreateAudioListenChannel(4);
  ASSERT_NE(listen, nullptr);
  EXPECT_EQ(static_cast<CAudioListenChannel*>(listen)->Ssrc(), 4u);
  // Audio channels are destroyed by pointer, not by SSRC, and null is accepted.
  EXPECT_EQ(engine_->DestroyAudioListenChannel(listen), 0);
  EXPECT_EQ(engine_->DestroyAudioListenChannel(nullptr), 0);
  EXPECT_EQ(engine_->DestroyAudioSourceChannel(engine_->CreateAudioSourceChannel(4)), 0);
  // The loop has not run in this test, so the tick started by making the audio channels is still
  // waiting.
  EXPECT_TRUE(own_->GetTimerForTesting()->IsScheduled());

  EXPECT_EQ(VlxCreateEngine(nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(VlxInitThreadContext(), 0);
  EXPECT_EQ(VlxUninitThreadContext(), 0);
}

// Engine A receives video from source 42, engine B sends it.
class TwoEnginesTest : public VlxEngineImpTest {
 protected:
  // The base goes first because it prepares the clock, the codecs and engine_. Each wire learns
  // its peer before an engine gets it as transport, so no packet meets a null peer.
  void SetUp() override {
    VlxEngineImpTest::SetUp();
    ASSERT_EQ(VlxCreateEngine(&peer_), 0);
    toPeer_.peer = peer_;
    toEngine_.peer = engine_;
    engine_->SetRtcpTransportSink(&toPeer_);
    peer_->SetRtcpTransportSink(&toEngine_);
  }
  void TearDown() override {
    // The peer is released first because the base checks the static live counts, which include the
    // peer's source channel.
    EXPECT_EQ(peer_->Release(), 0);
    VlxEngineImpTest::TearDown();
  }
  IVlxEngine* peer_ = nullptr;
  // Carries RTCP from engine_ to peer_; toEngine_ carries it the other way.
  Wire toPeer_;
  Wire toEngine_;
};

TEST_F(TwoEnginesTest, KeyFrameLossAndGccFeedbackCrossOver) {
  IVlxVideoListenChannel* out = nullptr;
  ASSERT_EQ(engine_->CreateVideoListenChannel(42, 0, 7, 1, nullptr, &out), 0);
  auto* listen = static_cast<CVlxVideoListenChannel*>(out);
  IVlxVideoSourceChannel* sourceOut = nullptr;
  ASSERT_EQ(peer_->CreateVideoSourceChannel(42, 1, nullptr, &sourceOut), 0);
  auto* source = static_cast<CVlxVideoSourceChannel*>(sourceOut);

  // The loss becomes a packet that crosses the wire and reaches the source channel before this
  // call returns. It passes although RTCP has not been enabled on either engine.
  EXPECT_EQ(listen->OnKeyFrameLost(), 0);
  EXPECT_TRUE(source->KeyFrameLostPending());

  // Packets with GCC elements every 50 ms; the sender stamps its own clock.
  for (int i = 0; i <= 5; ++i) {
    CVlxRtpPacket p(1300);
    p.set_payload_type(96);
    p.set_sequence_number(static_cast<unsigned short>(i));
    p.set_sync_source(42);
    p.set_payload_size(100);
    unsigned char gcc[CRtpOneByteHeaderExtend_GCC::kSize];
    CRtpOneByteHeaderExtend_GCC::Init(gcc);
    CRtpOneByteHeaderExtend_GCC::SetSequence(gcc, static_cast<unsigned short>(i));
    // The sender's stamps and the arrival times in the call below both advance by 50 ms per
    // packet, so the path shows no growing delay. The last stamp is 99900 + 250 = 100150.
    CRtpOneByteHeaderExtend_GCC::SetTimestamp(gcc, 99900 + 50ul * i);
    p.add_onebyte_extension_element(2, gcc, sizeof(gcc));
    listen->Monitor()->InputReceivedRtpData(p.get_buffer(), p.get_packet_size(), 1000 + 50ul * i);
  }
  // Six packets spanning 250 ms bring exactly one feedback, and it echoes the stamp of the last of
  // them.
  EXPECT_EQ(source->UpLinkReports(), 1);
  const tagUpLinkNetStat report = source->UpLinkStat();
  // Echoed 100150, held 0 ms, back at 100000 on the same clock: ahead, 1.
  EXPECT_EQ(report.rtt, 1u);
  EXPECT_EQ(report.rate, 0u);
}

}  // namespace

namespace {

TEST(VlxEntryPoints, FactoriesTestTheirArgumentsInOrder) {
  // An empty asserts list means the call must trace no failed assertion at all; a listed one must
  // appear alone.
  struct Case {
    const char* name;
    std::function<int32_t()> call;
    int32_t result;
    std::vector<std::string> asserts;  // in order; nothing else
  };
  IVlxEncodeController* encode = nullptr;
  IVlxPerformanceAuditor* auditor = nullptr;
  IVlxStaticPerformanceController* performance = nullptr;
  // The rows marked as made fill the pointers above through the captured references, and those
  // objects are released after the loop.
  const Case cases[] = {
      {"encode controller",
       [&] { return VlxCreateEncodeController(nullptr, 0); },
       VLX_E_INVALIDARG,
       {"(ppEncodeController)"}},
      {"encode controller, made", [&] { return VlxCreateEncodeController(&encode, 0); }, VLX_S_OK, {}},
      {"auditor",
       [&] { return VlxCreatePerformanceAuditor(nullptr); },
       VLX_E_INVALIDARG,
       {"(ppVlxPerformanceAuditor)"}},
      {"auditor, made", [&] { return VlxCreatePerformanceAuditor(&auditor); }, VLX_S_OK, {}},
      {"static controller",
       [&] { return VlxCreateStaticPerformanceController(nullptr); },
       VLX_E_INVALIDARG,
       {"(ppVlxStaticController)"}},
      {"static controller, made",
       [&] { return VlxCreateStaticPerformanceController(&performance); },
       VLX_S_OK,
       {}},
      {"engine", [&] { return VlxCreateEngine(nullptr); }, VLX_E_INVALIDARG, {"(ppEngine)"}},
  };
  for (const auto& c : cases) {
    // A new collector for each row, so the assertions of one call are not counted for the next.
    TraceLines trace;
    EXPECT_EQ(c.call(), c.result) << c.name;
    std::vector<std::string> asserts;
    for (const auto& l : trace.lines) {
      const auto at = l.find("Assert failed: ");
      // 15 is the length of the searched text including its trailing space, which leaves just the
      // condition.
      if (at != std::string::npos) asserts.push_back(l.substr(at + 15));
    }
    EXPECT_EQ(asserts, c.asserts) << c.name;
  }
  ASSERT_NE(encode, nullptr);
  EXPECT_EQ(encode->Release(), 0);
  ASSERT_NE(performance, nullptr);
  EXPECT_EQ(performance->Release(), 0);
  ASSERT_NE(auditor, nullptr);
  EXPECT_EQ(auditor->Release(), 0);

  // The audio renderer: nothing made for a null out, always 0.
  EXPECT_EQ(VlxCreateAudioRenderer(nullptr), 0);
  IVlxAudioRender* audio = nullptr;
  EXPECT_EQ(VlxCreateAudioRenderer(&audio), 0);
  EXPECT_NE(audio, nullptr);
  EXPECT_EQ(VlxDestroyAudioRenderer(audio), 0);
  EXPECT_EQ(VlxDestroyAudioRenderer(nullptr), 0);
}

// Copies each line into a string, so the text stays readable after the trace call has returned.
class CapturingSink : public IVlxTraceSink {
 public:
  int OnTrace(unsigned long, char* text, int) override {
    lines.emplace_back(text);
    return 0;
  }
  std::vector<std::string> lines;
};

TEST(VlxEntryPoints, AnExternalTraceSinkTakesTheLinesUntilRemoved) {
  CapturingSink sink;
  EXPECT_EQ(VlxSetExternalTraceSink(&sink), 0);
  // A null argument makes this call trace a single assertion line, which serves as the sample line
  // for the sink.
  VlxCreateEngine(nullptr);
  // Must come before the sink goes out of scope, since the trace would otherwise keep a pointer to
  // a dead object.
  EXPECT_EQ(VlxSetExternalTraceSink(nullptr), 0);
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_NE(sink.lines[0].find("(ppEngine)"), std::string::npos);
  TraceLines trace;
  VlxCreateEngine(nullptr);
  EXPECT_TRUE(trace.Has("(ppEngine)"));
  // Still one line: the second call went to the ordinary trace and not to the removed sink.
  EXPECT_EQ(sink.lines.size(), 1u);
}

}  // namespace

namespace {

// The engine's 30 ms tick runs only while something comes: made idle it
// schedules none; a channel made, a packet handed to one of its channels
// or an RTCP packet starts it on the 30 ms grid from the engine's start,
// and the first tick after which nothing came stops it.
TEST_F(VlxEngineImpTest, AnIdleEngineSchedulesNoTickAndWhatComesStartsItOnItsGrid) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  // Set before this engine is made, so that its grid starts on the manual clock. The fixture's own
  // engine was created earlier and is not the one measured.
  loop.SetClock(&clock_);
  IVlxEngine* engine = nullptr;
  ASSERT_EQ(VlxCreateEngine(&engine), 0);
  CVlxTimer* tick = static_cast<CVlxEngineImp*>(engine)->GetTimerForTesting();
  const platform::Duration start = loop.Now();
  // Turns a date counted from the engine's start into the time left to run. Dates have to rise
  // from call to call, as the loop cannot go back.
  auto at = [&](std::chrono::milliseconds t) { loop.RunFor(start + t - loop.Now()); };
  EXPECT_FALSE(tick->IsScheduled());
  at(1010ms);
  EXPECT_FALSE(tick->IsScheduled());

  IVlxVideoSampleAllocator* allocator = nullptr;
  ASSERT_EQ(CreateVideoSampleAllocator(8, &allocator), VLX_S_OK);
  IVlxVideoListenChannel* channel = nullptr;
  // Version 2, payload type 98, sequence number 1, timestamp 90000 and SSRC 0x2A = 42, the channel
  // made in the first row, followed by four bytes of payload.
  uint8_t rtp[] = {0x80, 0x62, 0x00, 0x01, 0x00, 0x01, 0x5F, 0x90, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x01};
  uint8_t rtcp[] = {0x80, 0xC9, 0x00, 0x01, 0x00, 0x00, 0x00, 0x2A};  // an empty receiver report
  struct Row {
    const char* what;
    std::chrono::milliseconds when;
    std::function<void()> come;
    std::chrono::milliseconds stops;  // the second grid date after it
  };
  // Grid dates are multiples of 30 ms. For 1010 they are 1020, a tick that finds the new channel,
  // and 1050, one that finds nothing new and stops. 3000 is itself on the grid, so its ticks fall
  // at 3030 and 3060. The rows must stay in order: the second uses the channel made by the first.
  const Row rows[] = {
      {"a listen channel made", 1010ms,
       [&] { ASSERT_EQ(engine->CreateVideoListenChannel(42, 0, 7, 1, allocator, &channel), 0); }, 1050ms},
      {"a packet handed to it", 2000ms, [&] { channel->InputPacket(rtp, sizeof rtp, 2000, 0); }, 2040ms},
      {"an RTCP packet", 3000ms, [&] { engine->InputRTCPPacket(rtcp, sizeof rtcp, 3000); }, 3060ms},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    at(r.when);
    EXPECT_FALSE(tick->IsScheduled());
    r.come();
    EXPECT_TRUE(tick->IsScheduled());
    // One millisecond before the stop date the tick is still scheduled, which fixes the stop to
    // the exact grid date.
    at(r.stops - 1ms);
    EXPECT_TRUE(tick->IsScheduled());
    at(r.stops);
    EXPECT_FALSE(tick->IsScheduled());
  }
  // This engine is not the fixture's, so it is released by hand. The allocator goes last, after
  // the channel that was given it.
  EXPECT_EQ(engine->DestroyVideoListenChannel(42), 0);
  EXPECT_EQ(engine->Release(), 0);
  allocator->Release();
}

}  // namespace

/*
 * Feeds hand-written RTCP packets to the client controller and checks what it tells the engine,
 * what it sends and what it traces. Incoming octets go through Input or Single and come out as
 * records in FakeEngine; outgoing packets end up in FakeTransport. The controller reaches its
 * transport through the engine, so a test can take the sink away halfway and the next send
 * notices. A manual clock standing at 100000 ms makes the round-trip times exact. Trace text is
 * checked as well, since some packets have no other effect.
 */
#include "video/SvcClientEngine/client_rtcp_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/base/process_clock.h"
#include "platform/base/testing/hex_bytes.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace_testing.h"

using qvx_testing::Hex;
using namespace std::chrono_literals;

namespace {

// Collects trace lines for as long as it lives. The capture hook holds a pointer to this object,
// so the destructor has to clear it before lines goes away; declare it ahead of the calls whose
// traces matter.
class TraceLines {
 public:
  TraceLines() {
    vlx_set_trace_capture_for_testing([this](unsigned long, std::string_view l) { lines.emplace_back(l); });
  }
  ~TraceLines() { vlx_set_trace_capture_for_testing(nullptr); }
  // Counts lines, not occurrences: a line holding the text twice adds one.
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }
  bool Has(const std::string& text) const { return Count(text) > 0; }
  std::vector<std::string> lines;
};

// Keeps a copy of the octets of each RTCP packet together with the flag passed beside it, at the
// same index in sent and flags. The answer is whatever a test put in result, which shows which
// sends pass the transport's answer on.
class FakeTransport : public IVlxTransportSink {
 public:
  int SendRtpPacket(int, unsigned char*, int) override { return 0; }
  int SendRtcpPacket(unsigned char* data, int len, bool flag) override {
    sent.emplace_back(data, data + len);
    flags.push_back(flag);
    return result;
  }
  std::vector<std::vector<uint8_t>> sent;
  std::vector<bool> flags;
  int result = 0;
};

// Records the indications the controller makes.
class FakeEngine : public IVlxEngine {
 public:
  // The counts are constant because the engine is a fixture member or a local object; reference
  // counting must not end its life.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  const char* GetVersion() override { return nullptr; }
  int SetRtcpTransportSink(IVlxTransportSink* sink) override {
    transport = sink;
    return 0;
  }
  // The controller's sends depend on this: after SetRtcpTransportSink(nullptr) they fail with
  // VLX_E_POINTER.
  IVlxTransportSink* GetRtcpTransportSink() override { return transport; }
  int SetEngineStatusSink(IVlxEngineStatusSink*) override { return 0; }
  int EnableRTCP(bool) override { return 0; }
  bool IsRTCPEnabled() override { return true; }
  int InputRTCPPacket(unsigned char*, int, unsigned long) override { return 0; }
  int CreateVideoListenChannel(unsigned long, VlxListenChannelThreadMode, VlxVideoType, VlxVideoCodecType,
                               IVlxVideoSampleAllocator*, IVlxVideoListenChannel**) override {
    return 0;
  }
  int DestroyVideoListenChannel(unsigned long) override { return 0; }
  int CreateVideoSourceChannel(unsigned long, VlxVideoCodecType, IVlxTransportSink*,
                               IVlxVideoSourceChannel**) override {
    return 0;
  }
  int DestroyVideoSourceChannel(unsigned long) override { return 0; }
  IVlxAudioListenChannel* CreateAudioListenChannel(unsigned long) override { return nullptr; }
  int DestroyAudioListenChannel(IVlxAudioListenChannel*) override { return 0; }
  IVlxAudioSourceChannel* CreateAudioSourceChannel(unsigned long) override { return nullptr; }
  int DestroyAudioSourceChannel(IVlxAudioSourceChannel*) override { return 0; }
  int UpdateNetStat(unsigned long ssrc, tagNetStat& stat) override {
    netStats.push_back({ssrc, stat});
    return 0;
  }
  int KeyFrameLostIndication(unsigned long ssrc) override {
    keyFrameLost.push_back(ssrc);
    return 0;
  }
  // The request arrives as an untyped pointer, so its fields are copied out at once as four words
  // in wire order, ready to compare with the packet's FCI.
  int LTRRecoveryRequestIndication(unsigned long ssrc, void* request) override {
    const auto* r = static_cast<LTR_Recover_Request_s*>(request);
    ltrRequests.push_back({ssrc,
                           {r->uiFeedbackType, r->uiIDRPicId, static_cast<uint32_t>(r->iLastCorrectFrameNum),
                            static_cast<uint32_t>(r->iCurrentFrameNum)}});
    return 0;
  }
  // Three words here against the four of a recovery request; that difference in size is what tells
  // the two messages apart on the wire.
  int LTRMarkingFeedbackIndication(unsigned long ssrc, void* feedback) override {
    const auto* m = static_cast<LTR_Marking_Feedback_s*>(feedback);
    ltrMarkings.push_back({ssrc, {m->uiFeedbackType, m->uiIDRPicId, static_cast<uint32_t>(m->iLTRFrameNum)}});
    return 0;
  }
  // Sum over the four kinds of indication, so one check proves that nothing beyond the expected
  // ones was raised.
  size_t Calls() const { return netStats.size() + keyFrameLost.size() + ltrRequests.size() + ltrMarkings.size(); }

  struct Stat {
    unsigned long ssrc;
    tagNetStat stat;
  };
  struct Record {
    unsigned long ssrc;
    std::vector<uint32_t> words;
  };
  IVlxTransportSink* transport = nullptr;
  std::vector<Stat> netStats;
  std::vector<unsigned long> keyFrameLost;
  std::vector<Record> ltrRequests;
  std::vector<Record> ltrMarkings;
};

class ClientRtcpControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the controller exists, so that it never sees the real clock. 100000 is 0x186A0,
    // the number the send times in the GCC cases are measured against.
    clock_.Set(100s);  // the tick clock reads 100000 ms
    platform::SetProcessClock(&clock_);
    ASSERT_EQ(VlxCreateClientRtcpController(&controller_, &engine_), 0);
    engine_.SetRtcpTransportSink(&transport_);
  }
  // The controller goes first, while the engine it was given and the manual clock are still in
  // place.
  void TearDown() override {
    controller_->Release();
    platform::ResetProcessClockForTesting();
  }
  // Takes the octets by value because the controller wants a writable buffer; the caller's vector
  // stays as it was.
  int Input(std::vector<uint8_t> bytes) {
    return controller_->InputRtcpPacket(bytes.data(), static_cast<int>(bytes.size()), 0);
  }
  // Skips the splitting of compounds and hands one packet straight to the per-packet handler, so
  // the handler's own result can be checked.
  int Single(std::vector<uint8_t> bytes) {
    return static_cast<CVlxClientRtcpController*>(controller_)
        ->OnReceivedSingleRtcpData(bytes.data(), static_cast<int>(bytes.size()));
  }

  platform::ManualClock clock_;
  FakeEngine engine_;
  FakeTransport transport_;
  IVlxClientRtcpController* controller_ = nullptr;
};

// The length fields count 32-bit words with the header included: the 32-octet RR says 8 and the
// 12-octet PLI says 3. A packet added here must follow that count or the split lands in the wrong
// place.
TEST_F(ClientRtcpControllerTest, AReportAndALossIndicationInOneCompound) {
  TraceLines trace;
  // RR from 5 with one block about 7 (fraction 64, 3 lost, jitter 12), then
  // a PLI from 5 for media 9.
  EXPECT_EQ(Input(Hex("81 C9 00 08 | 00 00 00 05 | 00 00 00 07 | 40 00 00 03 | 00 00 01 00 | 00 00 00 0C |"
                      "00 00 00 00 | 00 00 00 00 |"
                      "81 CE 00 03 | 00 00 00 05 | 00 00 00 09")),
            0);
  EXPECT_EQ(trace.Count("[RTCP] received a RTCP RR report"), 1);
  // The fraction octet 0x40 is 64 of 256, hence a loss rate of 25 percent.
  EXPECT_TRUE(trace.Has("[RTCP] received a RTCP RR report receiver_id=5,ssrc_id=7,loss_rate=25,jitter=12"));
  EXPECT_TRUE(trace.Has("[RTCP]Receive a Picture Loss Indication (PLI) Message from 5"));
  // The PLI is reported under the media SSRC 9, not under the sender 5, which appears in the trace
  // alone.
  EXPECT_EQ(engine_.keyFrameLost, (std::vector<unsigned long>{9}));
  EXPECT_EQ(engine_.Calls(), 1u);
}

TEST_F(ClientRtcpControllerTest, LtrMessagesArePassedOnAndOtherSizesRefused) {
  TraceLines trace;
  // First octet 8F is version 2 with format 15. The FCI has no type field that is checked first,
  // its size decides: 16 octets make a recovery request, 12 a marking feedback. 0x28 and 0x2A are
  // the frame numbers 40 and 42.
  Input(Hex("8F CE 00 07 | 00 00 00 05 | 00 00 00 09 | 00 00 00 01 | 00 00 00 03 | 00 00 00 28 | 00 00 00 2A"));
  Input(Hex("8F CE 00 06 | 00 00 00 05 | 00 00 00 0A | 00 00 00 04 | 00 00 00 03 | 00 00 00 07"));
  ASSERT_EQ(engine_.ltrRequests.size(), 1u);
  EXPECT_EQ(engine_.ltrRequests[0].ssrc, 9u);
  EXPECT_EQ(engine_.ltrRequests[0].words, (std::vector<uint32_t>{1, 3, 40, 42}));
  ASSERT_EQ(engine_.ltrMarkings.size(), 1u);
  EXPECT_EQ(engine_.ltrMarkings[0].ssrc, 10u);
  EXPECT_EQ(engine_.ltrMarkings[0].words, (std::vector<uint32_t>{4, 3, 7}));

  // A 20-octet FCI is neither.
  EXPECT_EQ(Single(Hex("8F CE 00 08 | 00 00 00 05 | 00 00 00 09 | z20")), VLX_E_FAIL);
  EXPECT_TRUE(trace.Has(
      "Assert failed: (fci_len == sizeof(LTR_Marking_Feedback_s) || fci_len == sizeof(LTR_Recover_Request_s))"));
  EXPECT_EQ(engine_.Calls(), 2u);
  // Another FMT is traced.
  EXPECT_EQ(Single(Hex("83 CE 00 03 | 00 00 00 05 | 00 00 00 09")), 0);
  EXPECT_TRUE(trace.Has("[RTCP]received a unexpected message, sub_type=3"));
  EXPECT_EQ(engine_.Calls(), 2u);
}

// The cases share one controller and run in order, since each accepted send time becomes the mark
// the next is compared with. A time that is equal or less than 10000 ms older is dropped; one at
// least 10000 ms older is taken as a restarted clock. In "measured", 0x182B8 is 99000, so rtt =
// 100000 - 99000 - 500 = 500; the rate is 300 * 1024 = 307200 and the loss 26 * 1000 / 256 = 101
// per mille. "Ahead of the clock" sends 100100, and the negative result becomes 1.
TEST_F(ClientRtcpControllerTest, GccFeedbackBecomesNetworkStatistics) {
  TraceLines trace;
  struct Case {
    const char* name;
    const char* fci;
    bool passed;
    int loss, rtt, jitter, rate;
  };
  // Echoed send time | hold time | delay | rate (24 bits) | fraction.
  const Case cases[] = {
      {"measured", "00 01 82 B8 | 00 00 01 F4 | 00 00 00 23 | 00 01 2C | 1A", true, 101, 500, 35, 307200},
      {"ahead of the clock", "00 01 87 04 | 00 00 00 00 | 00 00 00 00 | 00 00 00 | 00", true, 0, 1, 0, 0},
      {"1100 ms older", "00 01 82 B8 | 00 00 00 00 | 00 00 00 00 | 00 00 00 | 00", false, 0, 0, 0, 0},
      {"9999 ms older", "00 01 5F F5 | 00 00 00 00 | 00 00 00 00 | 00 00 00 | 00", false, 0, 0, 0, 0},
      {"10000 ms older: a new clock", "00 01 5F F4 | 00 00 00 00 | 00 00 00 00 | 00 00 01 | FF", true, 996, 9900, 0,
       1024},
      {"the same again", "00 01 5F F4 | 00 00 00 00 | 00 00 00 00 | 00 00 01 | FF", false, 0, 0, 0, 0},
      {"newer than that", "00 01 5F F5 | 00 00 00 00 | 00 00 00 00 | 00 00 00 | 00", true, 0, 9899, 0, 0},
  };
  // Number of statistics so far; a dropped case must leave it unchanged, a passed one raises it by
  // exactly one.
  size_t expected = 0;
  for (const auto& c : cases) {
    Input(Hex(std::string("82 CD 00 07 | 00 00 00 05 | 00 00 00 09 |") + c.fci));
    if (!c.passed) {
      EXPECT_EQ(engine_.netStats.size(), expected) << c.name;
      continue;
    }
    ASSERT_EQ(engine_.netStats.size(), ++expected) << c.name;
    const auto& s = engine_.netStats.back();
    EXPECT_EQ(s.ssrc, 9u) << c.name;
    EXPECT_EQ(s.stat.loss, c.loss) << c.name;
    EXPECT_EQ(s.stat.rtt, c.rtt) << c.name;
    EXPECT_EQ(s.stat.jitter, c.jitter) << c.name;
    EXPECT_EQ(s.stat.recvRate, c.rate) << c.name;
  }
  EXPECT_TRUE(
      trace.Has("[RTCP]received a GCCFB message from 5 to 9, rtt=500,jitter=35,recv_rate=307200bps, "
                "loss_ratio=101"));
  // The three are the cases 1100 ms older, 9999 ms older and the same again. The last shows that
  // the mark moved back to 90100: measured from 100100 it would have been 10000 ms older and
  // accepted.
  EXPECT_EQ(trace.Count("[RTCP] This GCCFB message is an older message, drop it!"), 3);

  // An FCI of another size decodes to nothing and is dropped.
  Input(Hex("82 CD 00 06 | 00 00 00 05 | 00 00 00 09 | 00 01 90 00 | 00 00 00 00 | 00 00 00 00"));
  // Its send time 0x19000 is 102400, newer than the last accepted 90101, so age can't be what
  // stopped it.
  EXPECT_EQ(engine_.netStats.size(), expected);
  // Other RTPFB formats are traced only.
  Input(Hex("81 CD 00 03 | 00 00 00 05 | 00 00 00 09"));
  EXPECT_TRUE(trace.Has("received a unexpected message, sub_type=1"));
  EXPECT_EQ(engine_.netStats.size(), expected);
}

// On a fresh controller a send time of 0 yields no statistics, although no earlier feedback exists
// to be older than.
TEST_F(ClientRtcpControllerTest, AFeedbackTimeOfZeroAtTheStartIsDropped) {
  Input(Hex("82 CD 00 07 | 00 00 00 05 | 00 00 00 09 | z16"));
  EXPECT_TRUE(engine_.netStats.empty());
}

TEST_F(ClientRtcpControllerTest, DescriptionsGoodbyesAndOtherTypesAreTraced) {
  TraceLines trace;
  // Length 0x43 is 67 words, 268 octets: 8 of header and SSRC, 2 of item type and length, 255 of
  // name, 3 zeros. The name is 254 times x and one y, so its last octet can be told from the rest.
  std::vector<uint8_t> sdes = Hex("81 CA 00 43 | 00 00 00 0B | 01 FF");
  sdes.insert(sdes.end(), 254, 'x');
  sdes.insert(sdes.end(), {'y', 0, 0, 0});
  EXPECT_EQ(Input(sdes), 0);
  EXPECT_TRUE(trace.Has("[RTCP]cname too long, truncate it, length=255"));
  EXPECT_TRUE(trace.Has("[RTCP]Received a RTCP SDES packet: " + std::string(254, 'x')));
  // The y is the 255th octet; its absence proves the cut to 254.
  EXPECT_FALSE(trace.Has("xy"));

  Input(Hex("81 CB 00 02 | 00 00 00 0B"));
  EXPECT_TRUE(trace.Has("[RTCP]Received a RTCP BYE packet, ssrc_id=11"));
  Input(Hex("80 C8 00 07 | 00 00 00 05 | z20"));
  EXPECT_TRUE(trace.Has("[RTCP]Received a unexpected RTCP packet, rtcp type=200ssrc_id=5"));
  EXPECT_EQ(engine_.Calls(), 0u);
  // A zero length field stops the split.
  EXPECT_EQ(Input(Hex("81 C9 00 00 | 00 00 00 05")), -2);
}

TEST_F(ClientRtcpControllerTest, TheFiveSends) {
  // SDES for 7 with an empty name: a 44-octet CNAME, two fill octets.
  char name[512] = {};
  // The 512 zero octets count as an empty name: nothing of the buffer shows up between
  // "user_name=" and "@ssrc_id".
  EXPECT_EQ(controller_->SendSdesPacket(7, name, 512), 0);
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0],
            Hex("81 CA 00 0E | 00 00 00 07 | 01 2C | \"user_name=@ssrc_id=7:media_type=VIDEO_CAMERA\""
                "| 00 00"));
  EXPECT_TRUE(transport_.flags[0]);

  // Stays at 77 for the remaining sends. The key frame request returns the transport's answer,
  // while BYE and the two LTR messages return 0 whatever it was.
  transport_.result = 77;
  EXPECT_EQ(controller_->RequestKeyFrame(0, 9), 77);
  EXPECT_EQ(transport_.sent[1], Hex("81 CE 00 03 | 00 00 00 00 | 00 00 00 09"));
  EXPECT_EQ(controller_->SendByePacket(7), 0);
  EXPECT_EQ(transport_.sent[2], Hex("81 CB 00 02 | 00 00 00 07"));
  CVlxFBMsgLTRRequest request;
  request.m_nFeedbackType = 1;
  request.m_nIDRPicId = 3;
  request.m_nLastCorrectFrameNum = 40;
  request.m_nCurrentFrameNum = 42;
  unsigned char* fci = nullptr;
  unsigned long len = 0;
  ASSERT_EQ(request.Encode(fci, len), 0);
  // No length goes with the pointer, so the method itself fixes how much is read: 16 octets here,
  // 12 for the marking feedback below.
  EXPECT_EQ(controller_->RequestLTRrecovery(0, 9, fci), 0);
  EXPECT_EQ(transport_.sent[3], Hex("8F CE 00 07 | 00 00 00 00 | 00 00 00 09 |"
                                    "00 00 00 01 | 00 00 00 03 | 00 00 00 28 | 00 00 00 2A"));
  CVlxFBMsgLTRMark mark;
  mark.m_nFeedbackType = 4;
  mark.m_nIDRPicId = 3;
  mark.m_nLTRFrameNum = 7;
  ASSERT_EQ(mark.Encode(fci, len), 0);
  EXPECT_EQ(controller_->LTRMarkingFeedback(0, 9, fci), 0);
  EXPECT_EQ(transport_.sent[4],
            Hex("8F CE 00 06 | 00 00 00 00 | 00 00 00 09 | 00 00 00 04 | 00 00 00 03 | 00 00 00 07"));
  for (bool f : transport_.flags) EXPECT_TRUE(f);
}

TEST_F(ClientRtcpControllerTest, LongNamesAreCutAndNothingIsSentWithoutASink) {
  TraceLines trace;
  std::string longName(300, 'n');
  // An SDES item's length is a single octet, so the CNAME stops at 255: the 10 octets of
  // "user_name=" and 245 of the 300 n. The SSRC and media type parts fall off the end.
  EXPECT_EQ(controller_->SendSdesPacket(0xFFFFFFFFul, longName.data(), static_cast<int>(longName.size())), 0);
  ASSERT_EQ(transport_.sent.size(), 1u);
  const auto& p = transport_.sent[0];
  // Octets 0 to 3 are the header, 4 to 7 the SSRC, 8 the item type, 9 its length; the text starts
  // at 10.
  EXPECT_EQ(p[9], 255);  // the item length
  EXPECT_EQ(std::string(p.begin() + 10, p.begin() + 20), "user_name=");
  EXPECT_EQ(p[10 + 254], 'n');
  // A null name is accepted and treated like an empty one.
  EXPECT_EQ(controller_->SendSdesPacket(1, nullptr, 0), 0);
  EXPECT_EQ(transport_.sent[1][9], 44);  // "user_name=@ssrc_id=1:media_type=VIDEO_CAMERA"

  EXPECT_EQ(controller_->RequestLTRrecovery(0, 9, nullptr), VLX_E_POINTER);
  EXPECT_TRUE(trace.Has("Assert failed: (sLTR_Recover_Request)"));
  EXPECT_EQ(controller_->LTRMarkingFeedback(0, 9, nullptr), VLX_E_POINTER);
  EXPECT_TRUE(trace.Has("Assert failed: (sLTR_Marking_Feedback)"));

  engine_.SetRtcpTransportSink(nullptr);
  EXPECT_EQ(controller_->RequestKeyFrame(0, 9), VLX_E_POINTER);
  EXPECT_EQ(controller_->SendByePacket(9), VLX_E_POINTER);
  EXPECT_EQ(controller_->SendSdesPacket(9, nullptr, 0), VLX_E_POINTER);
  EXPECT_TRUE(trace.Has("Assert failed: (pTransport)"));
  // Still the two SDES packets from above, so neither the null messages nor the sends without a
  // sink got through.
  EXPECT_EQ(transport_.sent.size(), 2u);

  // Without a stack nothing is read or sent.
  auto* own = static_cast<CVlxClientRtcpController*>(controller_);
  // The transport is put back right after this, so the failures that follow can come only from the
  // absent stack. Initialize then makes the same object usable again.
  own->Uninitialize();
  engine_.SetRtcpTransportSink(&transport_);
  EXPECT_EQ(controller_->SendByePacket(9), VLX_E_POINTER);
  EXPECT_EQ(Input(Hex("81 CB 00 02 | 00 00 00 0B")), VLX_E_POINTER);
  EXPECT_TRUE(trace.Has("Assert failed: (m_pRtcpStack)"));
  EXPECT_EQ(own->Initialize(), 0);
  EXPECT_EQ(controller_->SendByePacket(9), 0);
}

// Both pointers are checked, and a refused call leaves out null. A new controller starts with one
// reference, which the caller owns: AddRef gives 2, and the second Release brings it to 0.
TEST(ClientRtcpControllerCreate, ArgumentsAreChecked) {
  TraceLines trace;
  FakeEngine engine;
  IVlxClientRtcpController* out = nullptr;
  EXPECT_EQ(VlxCreateClientRtcpController(nullptr, &engine), VLX_E_INVALIDARG);
  EXPECT_TRUE(trace.Has("Assert failed: (ppController)"));
  EXPECT_EQ(VlxCreateClientRtcpController(&out, nullptr), VLX_E_INVALIDARG);
  EXPECT_TRUE(trace.Has("Assert failed: (pEngine)"));
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(VlxCreateClientRtcpController(&out, &engine), 0);
  EXPECT_EQ(out->AddRef(), 2);
  EXPECT_EQ(out->Release(), 1);
  EXPECT_EQ(out->Release(), 0);
}

}  // namespace

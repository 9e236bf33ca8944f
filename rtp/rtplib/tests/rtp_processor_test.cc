#include "rtp/rtplib/rtp_processor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rtp/rtplib/rtp_session.h"
#include "rtp/rtplib/tests/rtp_test_support.h"

namespace {

using rtp_test::Bytes;
using rtp_test::Get32;
using rtp_test::Hex;
using rtp_test::RtpPacket;

constexpr unsigned kLocal = 0x00001000;
constexpr unsigned kRemote = 0x0000ABCD;

std::string HexOf(uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, v);
  return text;
}

class RTPProcessorTest : public rtp_test::RtpTest {
 protected:
  std::unique_ptr<CRTPSession> Make(unsigned increment = 0, bool mcs = false, bool voip = false) {
    return std::make_unique<CRTPSession>(&sink, 1, kLocal, mcs, increment, voip);
  }
  void Input(CRTPSession& s, const Bytes& packet) {
    Bytes copy = packet;
    s.InputReceivedRtpData(copy.data(), static_cast<unsigned>(copy.size()), 0);
  }
  // Steps delivery until nothing more leaves.
  void Drain(CRTPSession& s) {
    size_t before;
    do {
      before = sink.received.size();
      s.GetSessionData().rtp_processor->do_process();
    } while (sink.received.size() != before);
  }
  std::vector<unsigned> DeliveredSeqs() {
    std::vector<unsigned> seqs;
    for (const auto& d : sink.received) seqs.push_back(unsigned{d.bytes[2]} << 8 | d.bytes[3]);
    return seqs;
  }

  rtp_test::RecordingSink sink;
};

TEST_F(RTPProcessorTest, LargeUnitLeavesInFragments) {
  auto session = Make();
  __session_data& data = session->GetSessionData();
  const uint16_t seq = data.next_sequence;
  const uint32_t ts = data.timestamp_base;  // no time has passed
  Bytes unit(2500);
  for (size_t i = 0; i < unit.size(); ++i) unit[i] = static_cast<uint8_t>(i);
  unsigned char ext[2] = {0xAA, 0xBB};
  ASSERT_EQ(session->AddRtpHeaderForSend(unit.data(), 2500, 0, 96, ext, 2), 0);
  ASSERT_EQ(sink.sent.size(), 3u);
  const size_t sizes[] = {1004, 1004, 492};
  size_t at = 0;
  for (size_t i = 0; i < 3; ++i) {
    const Bytes& p = sink.sent[i];
    ASSERT_EQ(p.size(), 12 + 8 + sizes[i]) << i;
    // V=2 X | PT 96 | seq | ts | SSRC | profile 0, one word | AA BB index count
    const Bytes header = Hex("90 60" + HexOf(static_cast<uint16_t>(seq + i), 4) + HexOf(ts, 8) +
                             "00001000 0000 0001 AABB" + HexOf(static_cast<uint32_t>(i), 2) + "03");
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 20), header) << i;
    EXPECT_EQ(Bytes(p.begin() + 20, p.end()),
              Bytes(unit.begin() + static_cast<long>(at), unit.begin() + static_cast<long>(at + sizes[i])));
    at += sizes[i];
  }
  EXPECT_EQ(data.next_sequence, static_cast<uint16_t>(seq + 3));
  EXPECT_EQ(data.we_sent, 1);
  _sender_info_t sent;
  ASSERT_TRUE(data.sources.get_sr(kLocal, &sent));
  EXPECT_EQ(sent.packets, 3u);
  EXPECT_EQ(sent.octets, 2500u);
}

TEST_F(RTPProcessorTest, NoExtensionWithoutTwoBytes) {
  auto session = Make();
  Bytes unit(10, 0x55);
  unsigned char ext[2] = {1, 2};
  session->AddRtpHeaderForSend(unit.data(), 10, 0, 8, nullptr, 2);
  session->AddRtpHeaderForSend(unit.data(), 10, 0, 8, ext, 1);
  session->AddRtpHeaderForSend(unit.data(), 0, 0, 8, ext, 2);  // nothing to send
  ASSERT_EQ(sink.sent.size(), 2u);
  for (const Bytes& p : sink.sent) {
    EXPECT_EQ(p[0], 0x80);
    EXPECT_EQ(p.size(), 22u);
  }
}

TEST_F(RTPProcessorTest, FixedIncrementTimestamps) {
  auto session = Make(20);
  const uint32_t base = session->GetSessionData().timestamp_base;
  Bytes unit(40, 1);
  session->AddRtpHeaderForSend(unit.data(), 40, 0, 0, nullptr, 0);
  Advance(std::chrono::seconds(3));  // the clock plays no part
  session->AddRtpHeaderForSend(unit.data(), 40, 0, 0, nullptr, 0);
  ASSERT_EQ(sink.sent.size(), 2u);
  EXPECT_EQ(Get32(sink.sent[0].data() + 4), base + 160);
  EXPECT_EQ(Get32(sink.sent[1].data() + 4), base + 320);
}

TEST_F(RTPProcessorTest, ClockTimestampsAndRestamping) {
  auto session = Make();
  __session_data& data = session->GetSessionData();
  const uint32_t base = data.timestamp_base;
  Advance(std::chrono::milliseconds(1234));
  Bytes unit(4, 1);
  session->AddRtpHeaderForSend(unit.data(), 4, 0, 0, nullptr, 0);
  EXPECT_EQ(Get32(sink.sent[0].data() + 4), base + 1234);

  // Re-stamping: the first packet's timestamp becomes the base, then
  // elapsed time rounded to 30 ms and scaled.
  session->SetTimeStampTransformFactor(90);
  CRTPPacket packet(100);
  packet.set_timestamp(0x00050007);
  packet.set_sync_source(5);
  data.rtp_processor->ProcessSendData(packet, true, false);
  EXPECT_EQ(packet.get_sync_source(), kLocal);
  EXPECT_EQ(packet.get_timestamp(), 7u + 1230 * 90);
  EXPECT_EQ(data.timestamp_base, 7);
  EXPECT_EQ(sink.sent.size(), 1u);  // not notified
}

TEST_F(RTPProcessorTest, ResynchronisationHandsTheHeldPacketOffFirst) {
  struct Ext : IRtpProcExt {
    int onDataForSending(void*, unsigned, RTPEXT_PROFILE_ID, void*, unsigned, unsigned) override {
      return -1;
    }
    void onDataReceived(RtpData& d) override { seqs.push_back(d.m_sequence); }
    std::vector<unsigned> seqs;
  } ext;
  auto session = Make();
  session->GetSessionData().rtp_processor->SetExtensionProcessor(&ext);
  for (uint16_t seq : {10, 11, 5000, 5001, 5002}) Input(*session, RtpPacket(96, seq, seq, kRemote, {1}));
  EXPECT_EQ(ext.seqs, (std::vector<unsigned>{10, 11, 5000, 5001, 5002}));
  // A lone jump is dropped.
  ext.seqs.clear();
  for (uint16_t seq : {5003, 9000, 5004}) Input(*session, RtpPacket(96, seq, seq, kRemote, {1}));
  EXPECT_EQ(ext.seqs, (std::vector<unsigned>{5003, 5004}));
}

TEST_F(RTPProcessorTest, ExtensionProcessorGetsThePacketFields) {
  struct Ext : IRtpProcExt {
    int onDataForSending(void*, unsigned, RTPEXT_PROFILE_ID, void*, unsigned, unsigned) override {
      return -1;
    }
    void onDataReceived(RtpData& d) override {
      got = d;
      ext.assign(d.m_extension, d.m_extension + d.m_ext_length);
      payload.assign(d.m_payload, d.m_payload + d.m_payload_size);
    }
    RtpData got;
    Bytes ext, payload;
  } ext;
  auto session = Make();
  session->GetSessionData().rtp_processor->SetExtensionProcessor(&ext);
  Input(*session, RtpPacket(110, 77, 0x01020304, kRemote, {9, 8, 7}, {1, 2, 3, 4}, true));
  EXPECT_EQ(ext.got.m_payload_type, 110);
  EXPECT_TRUE(ext.got.m_marker);
  EXPECT_EQ(ext.got.m_ssrc, kRemote);
  EXPECT_EQ(ext.got.m_sequence, 77);
  EXPECT_EQ(ext.got.m_timestamp, 0x01020304u);
  EXPECT_EQ(ext.ext, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(ext.payload, (Bytes{9, 8, 7}));
  Input(*session, RtpPacket(96, 78, 0, kRemote, {5}));
  EXPECT_EQ(ext.got.m_extension, nullptr);
  EXPECT_EQ(ext.got.m_ext_length, 0);
}

TEST_F(RTPProcessorTest, DeliveredFrameLayout) {
  auto session = Make();
  session->SetReady();
  // Two fragments of one frame, with the sender's extension bytes.
  Input(*session, RtpPacket(96, 300, 4000, kRemote, {0xA1, 0xA2}, {0xAA, 0xBB, 0, 2}));
  Input(*session, RtpPacket(96, 301, 4000, kRemote, {0xB1}, {0xAA, 0xBB, 1, 2}));
  Drain(*session);
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(sink.received[0].bytes,
            Hex("90 60 012C 00000FA0 0000ABCD 0000 0001 AABB0002 A1A2B1"));
  EXPECT_EQ(sink.received[0].kind, 0);
  EXPECT_EQ(sink.received[0].media_type, 1);
}

TEST_F(RTPProcessorTest, InvalidPacketOnlyCounts) {
  auto session = Make();
  session->SetReady();
  __session_data& data = session->GetSessionData();
  Bytes bad = RtpPacket(96, 1, 1, kRemote, {1});
  bad[0] = 0x40;  // version 1
  Input(*session, bad);
  Input(*session, Bytes{0x80});
  EXPECT_EQ(data.invalid_rtp, 2u);
  EXPECT_EQ(data.remote_ssrc, 0xFFFFFFFFu);
  EXPECT_FALSE(data.sources.has_source(kRemote));
  EXPECT_EQ(data.sources.get_source_count(), 1);
}

TEST_F(RTPProcessorTest, NewSenderIsFollowed) {
  auto session = Make();
  session->SetReady();
  Input(*session, RtpPacket(96, 1, 0, 0x1111, {1}));
  Input(*session, RtpPacket(96, 2, 20, 0x1111, {2}));
  Input(*session, RtpPacket(96, 50, 0, 0x2222, {3}, {}, false));
  EXPECT_EQ(session->GetSessionData().remote_ssrc, 0x2222u);
  Drain(*session);
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(Get32(sink.received[0].bytes.data() + 8), 0x2222u);
  // The old sender's frames wait until the session is gone.
  EXPECT_EQ(session->GetSessionData().rtp_processor->GetJitterBuffer().get_count(0x1111), 2);
  session->GetSessionData().rtp_processor->GetJitterBuffer().clear_buffer(0x1111);
}

TEST_F(RTPProcessorTest, CsrcsBecomeSources) {
  auto session = Make();
  Bytes p = RtpPacket(96, 1, 0, kRemote, {});
  p[0] = 0x82;
  const Bytes csrcs = Hex("00000007 00000008 EE");
  p.insert(p.end(), csrcs.begin(), csrcs.end());
  Input(*session, p);
  EXPECT_TRUE(session->GetSessionData().sources.has_source(7));
  EXPECT_TRUE(session->GetSessionData().sources.has_source(8));
  session->GetSessionData().rtp_processor->GetJitterBuffer().clear_buffer(kRemote);
}

TEST_F(RTPProcessorTest, InterarrivalJitter) {
  auto session = Make();
  struct {
    int at_ms;
    uint32_t ts;
    uint32_t jitter;  // x 16
  } steps[] = {{0, 0, 0}, {20, 20, 0}, {70, 40, 30}, {80, 60, 38}};
  int now = 0;
  uint16_t seq = 1;
  for (const auto& step : steps) {
    Advance(std::chrono::milliseconds(step.at_ms - now));
    now = step.at_ms;
    Input(*session, RtpPacket(96, seq++, step.ts, kRemote, {1}));
    uint32_t jitter = 0;
    session->GetSessionData().sources.with_source(kRemote, false,
                                                  [&](_source_t& s, bool) { jitter = s.jitter; });
    EXPECT_EQ(jitter, step.jitter) << step.at_ms;
  }
  session->GetSessionData().rtp_processor->GetJitterBuffer().clear_buffer(kRemote);
}

TEST_F(RTPProcessorTest, McsModeReportsAfterTheCount) {
  auto session = Make(0, true);
  session->SetReady();
  for (uint16_t seq = 1; seq <= 100; ++seq) Input(*session, RtpPacket(96, seq, seq, kRemote, {1}));
  EXPECT_TRUE(sink.rtcp.empty());
  Input(*session, RtpPacket(96, 101, 101, kRemote, {1}));
  ASSERT_EQ(sink.rtcp.size(), 1u);
  const Bytes& rr = sink.rtcp[0].bytes;
  EXPECT_EQ(sink.rtcp[0].type, RTCP_RR);
  EXPECT_EQ(sink.rtcp[0].local, kLocal);
  ASSERT_EQ(rr.size(), 32u);
  EXPECT_EQ(Bytes(rr.begin(), rr.begin() + 12), Hex("81 C9 0007 00001000 0000ABCD"));
  EXPECT_EQ(Get32(rr.data() + 16), 101u);  // highest sequence number
  // Nothing is buffered or delivered.
  session->GetSessionData().rtp_processor->do_process();
  EXPECT_TRUE(sink.received.empty());
  EXPECT_EQ(memutil::get_instance()->blocks_in_use(), 0);
  session->SetRTCPSendingInterval(2);
  for (uint16_t seq = 102; seq <= 104; ++seq) Input(*session, RtpPacket(96, seq, seq, kRemote, {1}));
  EXPECT_EQ(sink.rtcp.size(), 2u);
}

TEST_F(RTPProcessorTest, RtpInterval) {
  auto video = Make();
  CRTPProcessor* p = video->GetSessionData().rtp_processor;
  struct {
    double bandwidth;
    int bytes, ms;
  } cases[] = {{300000, 1000, 26}, {300000, 10, 5}, {300000, 100000, 100}, {0, 1000, 30}};
  for (const auto& c : cases) {
    video->GetSessionData().session_bandwidth = c.bandwidth;
    EXPECT_EQ(p->RTPInterval(c.bytes), c.ms) << c.bandwidth << " " << c.bytes;
  }
  CRTPSession audio(&sink, 0, kLocal + 1, false, 0, false);
  EXPECT_EQ(audio.GetSessionData().rtp_processor->RTPInterval(1000), 0);
  EXPECT_EQ(audio.GetSessionData().rtp_processor->GetType(), 0);
  EXPECT_EQ(p->GetType(), 1);
}

}  // namespace

/*
 * Drives a whole CRTPSession through its public calls and checks the effect in its session data
 * and in a recording sink. The fixture turns on manual processing, so buffered packets reach the
 * sink when a test calls do_process on the RTP processor, and time moves when a test advances the
 * clock. Most cases build packets by hand, feed them in, step the processor if delivery matters,
 * and then compare counters, source records or delivered bytes. The rest cover the exported
 * factory functions and the parsing of receiver reports.
 */
#include "rtp/rtplib/rtp_session.h"

#include <gtest/gtest.h>

#include <memory>

#include "rtp/rtplib/rtp_exports.h"
#include "rtp/rtplib/tests/rtp_test_support.h"

namespace {

using rtp_test::Bytes;
using rtp_test::Hex;
using rtp_test::RtpPacket;

// Appears as 00001000 in the handwritten reports below, which makes their report block one about
// this session.
constexpr unsigned kLocal = 0x00001000;

class RTPSessionTest : public rtp_test::RtpTest {
 protected:
  // Belongs to the fixture so that it outlives the sessions, which are locals of the test bodies
  // and keep a pointer to it.
  rtp_test::RecordingSink sink;
};

// The RTCP share is a tenth of the session bandwidth, 30000 of 300000. Reseeding with the
// fixture's seed replays the draws the constructor made, so the expected sequence and base are
// computed and not hard-coded; any extra draw added ahead of them in the constructor would break
// this.
TEST_F(RTPSessionTest, InitialValues) {
  CRTPSession s(&sink, 1, kLocal, false, 20, false);
  __session_data& d = s.GetSessionData();
  EXPECT_EQ(d.local_source->ssrc, kLocal);
  EXPECT_EQ(d.remote_ssrc, 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(d.avg_rtcp_size, -1.0);
  EXPECT_DOUBLE_EQ(d.rtcp_bandwidth, 30000);
  EXPECT_DOUBLE_EQ(d.session_bandwidth, 300000);
  EXPECT_DOUBLE_EQ(d.second_bandwidth, 500000);
  EXPECT_EQ(d.running_timestamp, d.timestamp_base);
  EXPECT_EQ(d.timestamp_increment, 20u);
  EXPECT_EQ(d.ready, 0);
  EXPECT_EQ(d.sink, &sink);
  EXPECT_NE(d.config, nullptr);
  EXPECT_NE(d.rtp_processor, nullptr);
  EXPECT_NE(d.rtcp_processor, nullptr);
  EXPECT_EQ(d.sources.get_sdes(kLocal, 1), CRTCPProcessor::kCname);
  // The two draws of the seeded generator: sequence first, then the base.
  CRTPSource::seed_for_testing(12345);
  const uint16_t seq = static_cast<uint16_t>(CRTPSource::random32());
  const uint16_t base = static_cast<uint16_t>(CRTPSource::random32());
  EXPECT_EQ(d.next_sequence, seq);
  EXPECT_EQ(d.timestamp_base, base);
}

// Packets that arrive early are held, not dropped: five passes deliver nothing, and the first pass
// after SetReady hands over the same bytes.
TEST_F(RTPSessionTest, NothingDeliveredBeforeReady) {
  CRTPSession s(&sink, 1, kLocal, false, 0, false);
  Bytes p = RtpPacket(96, 1, 0, 0xABCD, {1, 2, 3});
  s.InputReceivedRtpData(p.data(), static_cast<unsigned>(p.size()), 0);
  for (int i = 0; i < 5; ++i) s.GetSessionData().rtp_processor->do_process();
  EXPECT_TRUE(sink.received.empty());
  EXPECT_EQ(s.SetReady(), 0);
  s.GetSessionData().rtp_processor->do_process();
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(sink.received[0].bytes, p);
}

// 0xC9 is 201, a receiver report, so the RTP entry point passes it on to RTCP. The second packet
// announces 2 + 1 words, 12 bytes, but has only 8 and counts as invalid RTCP. Payload type 72 with
// the marker set would be 0xC8, the same byte as a sender report.
TEST_F(RTPSessionTest, SecondByteChoosesRtcpOrRtp) {
  CRTPSession s(&sink, 1, kLocal, false, 0, false);
  __session_data& d = s.GetSessionData();
  Bytes rr = Hex("81 C9 0007 0000ABCD 00001000 20 000005 00010064 00000030 00000000 00000000");
  s.InputReceivedRtpData(rr.data(), static_cast<unsigned>(rr.size()), 0);
  EXPECT_EQ(d.reception_reports.get_count(), 1);
  EXPECT_EQ(sink.status.size(), 1u);
  Bytes bad = Hex("80 C9 0002 0000ABCD");  // RTCP type, wrong length
  s.InputReceivedRtpData(bad.data(), static_cast<unsigned>(bad.size()), 0);
  EXPECT_EQ(d.invalid_rtcp, 1u);
  EXPECT_EQ(d.invalid_rtp, 0u);
  // 72: payload type 72 with the marker clear is RTP, and invalid as such.
  Bytes rtp = RtpPacket(72, 1, 0, 0xABCD, {1});
  ASSERT_EQ(rtp[1], 72);
  s.InputReceivedRtpData(rtp.data(), static_cast<unsigned>(rtp.size()), 0);
  EXPECT_EQ(d.invalid_rtp, 1u);
  EXPECT_EQ(d.invalid_rtcp, 1u);
}

// A nonzero last argument replaces the packet's own SSRC both in the source table and in the
// delivered header, bytes 8 to 11. The other tests pass 0, which keeps the SSRC from the packet.
TEST_F(RTPSessionTest, SsrcOverride) {
  CRTPSession s(&sink, 1, kLocal, false, 0, false);
  s.SetReady();
  Bytes p = RtpPacket(96, 1, 0, 0xABCD, {1});
  s.InputReceivedRtpData(p.data(), static_cast<unsigned>(p.size()), 0x5555);
  EXPECT_EQ(s.GetSessionData().remote_ssrc, 0x5555u);
  EXPECT_TRUE(s.GetSessionData().sources.has_source(0x5555));
  s.GetSessionData().rtp_processor->do_process();
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(rtp_test::Get32(sink.received[0].bytes.data() + 8), 0x5555u);
}

// One unit of either argument is worth 1280 in the stored figure: 100 gives 128000 and 16 gives
// 20480. The RTCP share follows the first argument at a tenth.
TEST_F(RTPSessionTest, Bandwidth) {
  CRTPSession s(&sink, 1, kLocal, false, 0, false);
  s.SetBandWidth(100, 0);
  EXPECT_DOUBLE_EQ(s.GetSessionData().session_bandwidth, 128000);
  EXPECT_DOUBLE_EQ(s.GetSessionData().rtcp_bandwidth, 12800);
  EXPECT_DOUBLE_EQ(s.GetSessionData().second_bandwidth, 0);
  s.SetBandWidth(8, 16);
  EXPECT_DOUBLE_EQ(s.GetSessionData().session_bandwidth, 10240);
  EXPECT_DOUBLE_EQ(s.GetSessionData().second_bandwidth, 20480);
}

TEST_F(RTPSessionTest, VoipModeCountsButNeitherBuffersNorDelivers) {
  CRTPSession s(&sink, 1, kLocal, false, 0, true);
  s.SetReady();
  for (uint16_t seq = 1; seq <= 5; ++seq) {
    Bytes p = RtpPacket(96, seq, seq, 0xABCD, {1});
    s.InputReceivedRtpData(p.data(), static_cast<unsigned>(p.size()), 0);
  }
  s.GetSessionData().rtp_processor->do_process();
  EXPECT_TRUE(sink.received.empty());
  // No pool block is held even though five packets came in, so nothing waits for a later pass.
  EXPECT_EQ(memutil::get_instance()->blocks_in_use(), 0);
  uint32_t received = 0;
  s.GetSessionData().sources.with_source(0xABCD, false,
                                         [&](_source_t& src, bool) { received = src.received; });
  EXPECT_EQ(received, 5u);
}

// Ten packets go out and the second report counts two lost, so the loss ratio is 2 / 10 = 0.2; the
// fraction byte 0x40 gives 64 / 256 = 0.25. Two reports are needed because lost_since_previous is
// the difference between their totals, 2 - 1.
TEST_F(RTPSessionTest, StatisticsFromTheReportAboutUs) {
  CRTPSession s(&sink, 1, kLocal, false, 0, false);
  tagRTCPStatInfo info{};
  info.jitter = 77;
  // The call returns 0 with or without a report, so the return value does not tell whether the
  // record was filled.
  EXPECT_EQ(s.GetRTCPStatInfo(&info), 0);
  EXPECT_EQ(info.jitter, 77u);  // untouched before a report
  EXPECT_EQ(s.GetRTCPStatInfo(nullptr), 0);
  Bytes unit(100, 1);
  // Each unit counts 100 * 8 bits, payload without the RTP header. The expected rate is therefore
  // 800 * 8 / 2 / 1024 = 3.125.
  for (int i = 0; i < 10; ++i) s.AddRtpHeaderForSend(unit.data(), 100, 0, 96, nullptr, 0);
  Advance(std::chrono::seconds(2));
  Bytes rr1 = Hex("81 C9 0007 0000ABCD 00001000 40 000001 00000064 00000007 00000000 00000000");
  s.InputReceivedRtcpData(rr1.data(), static_cast<unsigned>(rr1.size()));
  Bytes rr2 = Hex("81 C9 0007 0000ABCD 00001000 40 000002 00000064 00000007 00000000 00000000");
  s.InputReceivedRtcpData(rr2.data(), static_cast<unsigned>(rr2.size()));
  ASSERT_EQ(s.GetRTCPStatInfo(&info), 0);
  EXPECT_DOUBLE_EQ(info.loss_ratio, 0.2);
  EXPECT_DOUBLE_EQ(info.fraction_lost, 0.25);
  // 800 bits a packet, 8 delivered in 2 s.
  EXPECT_DOUBLE_EQ(info.delivered_rate, 800.0 * 8 / 2 / 1024);
  EXPECT_DOUBLE_EQ(info.session_bandwidth, 300000 / 1024.0);
  EXPECT_EQ(info.lost_since_previous, 1);
  EXPECT_EQ(info.cumulative_lost, 2);
  EXPECT_EQ(info.jitter, 7u);

  EXPECT_EQ(s.RemoveRtpSource(0xABCD), 0);
  EXPECT_FALSE(s.GetSessionData().sources.has_source(0xABCD));
  EXPECT_EQ(s.RemoveRtpSource(0xABCD), -1);
  // The session's own source is refused just like an unknown one and must survive.
  EXPECT_EQ(s.RemoveRtpSource(kLocal), -1);
  EXPECT_TRUE(s.GetSessionData().sources.has_source(kLocal));
}

TEST_F(RTPSessionTest, SendWithoutProcessorAndSendData) {
  CRTPSession s(&sink, 1, kLocal, false, 0, false);
  EXPECT_EQ(s.SendData(nullptr, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(s.SendData(nullptr), 0);
  CRTPProcessor* rtp = s.GetSessionData().rtp_processor;
  s.GetSessionData().rtp_processor = nullptr;
  unsigned char byte = 0;
  EXPECT_EQ(s.AddRtpHeaderForSend(&byte, 1, 0, 0, nullptr, 0), 10005);
  // Put back so that the session is torn down with the processor it was built with.
  s.GetSessionData().rtp_processor = rtp;
}

// A null result pointer makes the factory do nothing. A local SSRC of 0 ends up as a nonzero one,
// while 0x42 is kept as given.
TEST_F(RTPSessionTest, FactoryAndExports) {
  IMMRTPSession* session = nullptr;
  CreateMMRTPSession(&sink, 1, nullptr, 0, false, 0, false, 0);  // nothing
  CreateMMRTPSession(&sink, 1, &session, 0, false, 0, false, 0);
  ASSERT_NE(session, nullptr);
  EXPECT_NE(static_cast<CRTPSession*>(session)->GetLocalSsrc(), 0u);
  DestroyMMRTPSession(session);
  DestroyMMRTPSession(nullptr);
  CreateMMRTPSession(&sink, 1, &session, 0x42, false, 0, false, 2);
  EXPECT_EQ(static_cast<CRTPSession*>(session)->GetLocalSsrc(), 0x42u);
  static_cast<CRTPSession*>(session)->Destroy();
  StopRTPThreadPool();
  EXPECT_EQ(JITTER_BUFFER_SIZE, 300);
}

TEST_F(RTPSessionTest, ReceiverReportSourceId) {
  Bytes rr = Hex("81 C9 0007 0000ABCD 01020304");
  Bytes sr = Hex("81 C8 0007 0000ABCD 01020304");
  EXPECT_EQ(GetRRSourceId(rr.data()), 0x01020304u);
  EXPECT_EQ(GetRRSourceId(sr.data()), 0u);
  // The id is the SSRC of the first report block, bytes 8 to 11, so 12 is the shortest length that
  // yields it. Shorter or null input, and a sender report, give 0.
  EXPECT_EQ(CRTPSession::GetRRSourceId(rr.data(), 12), 0x01020304u);
  EXPECT_EQ(CRTPSession::GetRRSourceId(rr.data(), 11), 0u);
  EXPECT_EQ(CRTPSession::GetRRSourceId(nullptr, 12), 0u);
}

}  // namespace

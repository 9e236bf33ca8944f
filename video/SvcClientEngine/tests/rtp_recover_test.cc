/*
 * Feeds RTP packets to a CRTPRecover on a manual clock and checks what reaches a recording sink,
 * in which order and at which tick. SortRTPPacket only stores a packet under its sequence number;
 * OnTimer does the releasing, so a test has to call it before it reads the sink. Loss and delay
 * figures belong to a statistics second and are read after NextSecond has closed that second.
 * Refusals and odd cases are also checked through the captured trace lines.
 */
#include "video/SvcClientEngine/rtp_recover.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"

using namespace std::chrono_literals;
using qvx_testing::Hex;

namespace {

struct Released {
  unsigned long kind;
  unsigned long receiveTime;
  std::vector<unsigned char> data;
};

class Sink : public CRTPRecoverSink {
 public:
  void OnOutput(unsigned long kind, unsigned long receiveTime, unsigned char* data, unsigned long length) override {
    // The octets are copied, so a test can still read them after the callback has returned,
    // whatever becomes of the buffer.
    out.push_back({kind, receiveTime, std::vector<unsigned char>(data, data + length)});
  }
  std::vector<uint16_t> Sequences() const {
    std::vector<uint16_t> seqs;
    // Octets 2 and 3 hold the sequence number, high octet first: 00 0A gives 10. Two packets
    // joined into one release report just the number of the first.
    for (const Released& r : out) seqs.push_back(static_cast<uint16_t>(r.data[2] << 8 | r.data[3]));
    return seqs;
  }
  std::vector<Released> out;
};

// An RTP packet: version 2, the payload type, the sequence number, the
// timestamp, SSRC 0x11223344, then one payload octet.
std::vector<unsigned char> Packet(uint16_t seq, uint32_t ts = 0, unsigned char pt = 98, unsigned char body = 0xEE) {
  std::vector<unsigned char> p = Hex("80");
  p.push_back(pt);
  p.push_back(static_cast<unsigned char>(seq >> 8));
  p.push_back(static_cast<unsigned char>(seq));
  // Writes the timestamp high octet first: 45 becomes 00 00 00 2D. The whole packet is 13 octets,
  // 12 of header and one of payload.
  for (int shift = 24; shift >= 0; shift -= 8) p.push_back(static_cast<unsigned char>(ts >> shift));
  for (unsigned char b : Hex("11 22 33 44")) p.push_back(b);
  p.push_back(body);
  return p;
}

class RtpRecoverTest : public vlx_test::ManualTime {
 protected:
  // Made on the manual clock, which its statistics second starts from.
  void SetUp() override {
    ManualTime::SetUp();
    // 20 and 500 are the shortest and longest wait in milliseconds that a deadline may lie ahead.
    recover_ = std::make_unique<CRTPRecover>(&sink_, 20, 500);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp, so the object is gone before the manual clock is.
    recover_.reset();
    ManualTime::TearDown();
  }
  // Timestamps below 90 carry no media time, so the jitter stays as set.
  int Sort(uint16_t seq, uint32_t ts = 0, unsigned char pt = 98, VlxVideoCodecType codec = 1,
           unsigned char body = 0xEE) {
    std::vector<unsigned char> p = Packet(seq, ts, pt, body);
    // The buffer dies when this returns, while the octets are compared after a later OnTimer, so
    // the tests rely on the sorter keeping its own copy. 777 is the receive time expected back in
    // the sink.
    return rec().SortRTPPacket(ts, seq, p.data(), p.size(), 0, 777, codec);
  }
  CRTPRecover& rec() { return *recover_; }
  unsigned long Now() const { return CRTPRecover::TickNowMS(); }
  // Into the next statistics second.
  void NextSecond() {
    // The timer call after the full second is what closes the statistics. It also releases packets
    // that are due, and 1000 ms is beyond the longest wait of 500.
    Advance(1000ms);
    rec().OnTimer();
  }
  // Looks for part of a line, because some lines end in "this=" and a value that a test cannot
  // predict.
  bool Has(const std::string& text) {
    for (auto& [level, line] : trace_.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  vlx_test::TraceLines trace_;
  Sink sink_;
  std::unique_ptr<CRTPRecover> recover_;
};

TEST_F(RtpRecoverTest, PacketsInOrderAreReleasedAtTheNextTimerInOrder) {
  EXPECT_EQ(Sort(10), 1);
  EXPECT_EQ(Sort(11), 1);
  EXPECT_TRUE(sink_.out.empty());
  rec().OnTimer();
  EXPECT_EQ(Sort(12), 1);
  rec().OnTimer();
  // The clock has not moved since the first packet: a packet that carries the next expected number
  // goes out without waiting for its deadline.
  EXPECT_EQ(sink_.Sequences(), (std::vector<uint16_t>{10, 11, 12}));
  EXPECT_EQ(sink_.out[0].receiveTime, 777u);
  EXPECT_EQ(sink_.out[0].data, Packet(10));
  NextSecond();
  EXPECT_EQ(rec().GetReceivedPackets(), 3u);
  EXPECT_EQ(rec().GetLostPackets(), 0u);
  EXPECT_EQ(rec().GetRecoveredPackets(), 0u);
}

TEST_F(RtpRecoverTest, APacketThatFillsAGapTakesTheDeadlineOfTheOneAfterIt) {
  Sort(10);
  Advance(10ms);
  Sort(12);
  const unsigned long deadline12 = rec().DeadlineOf(12);
  // With t as the time of the first Sort, packet 10 is due at t + 20 and packet 12, sorted 10 ms
  // later, at t + 30. No timer has run yet, so both are still held and can be asked about.
  EXPECT_EQ(deadline12, Now() + 20);
  EXPECT_NE(rec().DeadlineOf(10), deadline12);
  Sort(11);
  EXPECT_EQ(rec().DeadlineOf(11), deadline12);
  rec().OnTimer();
  EXPECT_EQ(sink_.Sequences(), (std::vector<uint16_t>{10, 11, 12}));
  NextSecond();
  // Packet 11 came in behind 12 but before the release, so it counts as recovered and not as lost.
  EXPECT_EQ(rec().GetRecoveredPackets(), 1u);
  EXPECT_EQ(rec().GetLostPackets(), 0u);
  EXPECT_EQ(rec().GetReceivedPackets(), 3u);
}

TEST_F(RtpRecoverTest, AMissingPacketIsGivenUpAtTheDeadlineAndComesTooLateAfter) {
  Sort(10);
  // Releasing 10 makes 11 the expected number, so 12 now sits behind a gap and has to wait for its
  // deadline.
  rec().OnTimer();
  Sort(12);
  Advance(10ms);
  rec().OnTimer();
  EXPECT_EQ(sink_.Sequences(), (std::vector<uint16_t>{10}));
  Advance(10ms);  // the deadline: now + 20
  rec().OnTimer();
  EXPECT_EQ(sink_.Sequences(), (std::vector<uint16_t>{10, 12}));
  // The expected number jumps past the gap to one after the last released packet, 12 + 1. From
  // then on 11 lies behind it and is refused with 0.
  EXPECT_EQ(rec().GetExpectSeqNo(), 13);
  EXPECT_EQ(Sort(11), 0);
  EXPECT_TRUE(Has("CRTPRecover::SortRTPPacket, get seq:11 too late, expect seq is:13"));
  NextSecond();
  EXPECT_EQ(rec().GetLostPackets(), 1u);
  EXPECT_EQ(rec().GetReceivedPackets(), 1u);
  EXPECT_EQ(rec().GetTooLatePackets(), 1u);
  EXPECT_EQ(rec().GetStatisticsMaxWaitTick(), 20u);
  EXPECT_TRUE(Has("CRTPRecover::OnTimer, in previous one second, lost packets: 1, received packets: 1, max delay "
                  "tick:20ms, jitter: 0, too late packets: 1, rtp size: 0,this="));
}

TEST_F(RtpRecoverTest, DeadlinesFollowTheJitterWithinTheirBounds) {
  struct Case {
    unsigned long d;  // a transit step: the jitter becomes d / 16
    VlxVideoCodecType codec;
    unsigned long wait;
  };
  const Case cases[] = {
      {0, 1, 20},        // 0: raised to the minimum
      {1600, 1, 300},    // 100: three times
      {1600, 0, 350},    // with codec type 0 half a jitter more
      {3200, 1, 500},    // 200: capped at the maximum
  };
  for (const Case& c : cases) {
    Sink sink;
    // A new object for each case, so that the jitter starts from 0 and no earlier transit is
    // remembered.
    CRTPRecover rec(&sink, 20, 500);
    rec.UpdateJitter(Now(), 5000);
    // The first update just sets the reference transit. This one makes the transit longer by d, so
    // the jitter is d / 16: 1600 gives 100 and a wait of 300, or 350 for codec type 0; 3200 gives
    // 200, whose triple of 600 is cut to 500.
    rec.UpdateJitter(Now(), 5000 - c.d);
    ASSERT_EQ(rec.GetJitter(), c.d / 16);
    std::vector<unsigned char> p = Packet(40);
    ASSERT_EQ(rec.SortRTPPacket(0, 40, p.data(), p.size(), 0, 0, c.codec), 1);
    EXPECT_EQ(rec.IsFjardellVideo(), c.codec == 0);
    EXPECT_EQ(rec.DeadlineOf(40), Now() + c.wait) << c.d << " " << c.codec;
  }
}

TEST_F(RtpRecoverTest, JitterIsTheSmoothedTransitDifference) {
  // Transit 100, then 260: |160| / 16 = 10; then 100 again: 10 + 150/16.
  rec().UpdateJitter(1100, 1000);
  EXPECT_EQ(rec().GetJitter(), 0u);
  rec().UpdateJitter(1260, 1000);
  EXPECT_EQ(rec().GetJitter(), 10u);
  rec().UpdateJitter(1100, 1000);
  // 10 + (160 - 10) / 16 is 19.375, and the getter reports the whole part.
  EXPECT_EQ(rec().GetJitter(), 19u);
  rec().UpdateJitter(1100, 0);  // no media time: nothing
  EXPECT_EQ(rec().GetJitter(), 19u);
}

TEST_F(RtpRecoverTest, SequenceNumbersWrapInOrder) {
  Sort(65535);
  rec().OnTimer();
  // After 65535 the expected number wraps to 0. Compared as plain integers, 0 would look older
  // than 65535 and be refused as too late.
  Sort(0);
  rec().OnTimer();
  EXPECT_EQ(sink_.Sequences(), (std::vector<uint16_t>{65535, 0}));
  NextSecond();
  EXPECT_EQ(rec().GetReceivedPackets(), 2u);
  EXPECT_EQ(rec().GetLostPackets(), 0u);
}

TEST_F(RtpRecoverTest, AGapAcrossTheWrapCountsItsRealSize) {
  Sort(65534);
  rec().OnTimer();
  Sort(1);  // 65535 and 0 missing
  Advance(20ms);
  rec().OnTimer();
  EXPECT_EQ(sink_.Sequences(), (std::vector<uint16_t>{65534, 1}));
  NextSecond();
  // The gap is counted modulo 65536: from the expected 65535 to the arriving 1 there are two
  // numbers, 65535 and 0.
  EXPECT_EQ(rec().GetLostPackets(), 2u);
}

TEST_F(RtpRecoverTest, FecPacketsAreRefusedAndOthersSorted) {
  EXPECT_EQ(Sort(10, 0, 110), 0);
  EXPECT_EQ(Sort(10, 0, 111), 0);
  // The type is the low seven bits of the second octet, so the marker bit must be masked off
  // before the comparison. The neighbours 109 and 112 below fix both ends of the refused range.
  EXPECT_EQ(Sort(10, 0, 111 | 0x80), 0);  // with the marker bit
  EXPECT_EQ(rec().GetWaitCount(), 0u);
  EXPECT_EQ(Sort(10, 0, 112), 1);
  EXPECT_EQ(Sort(11, 0, 109), 1);
  unsigned char one = 0;
  // The type sits in the second octet, so one octet is too short to judge. The answer is then 0,
  // the same as for a packet that is not FEC.
  EXPECT_EQ(rec().IsFecRtpPacket(&one, 1), 0);
  EXPECT_TRUE(Has("Assert failed: (len >= 2)"));
  EXPECT_EQ(rec().IsFecRtpPacket(nullptr, 20), 0);
  EXPECT_TRUE(Has("Assert failed: (data)"));
}

TEST_F(RtpRecoverTest, APacketLikeAHeldOneIsJoinedToItOrReplacesIt) {
  EXPECT_EQ(Sort(10, 45, 98, 1, 0xA1), 1);
  EXPECT_EQ(Sort(10, 45, 98, 1, 0xA2), 1);  // same timestamp: appended
  EXPECT_TRUE(Has("CRTPRecover::SortRTPPacket, aggregation packet seq number is: 10"));
  EXPECT_EQ(Sort(11, 45, 98, 1, 0xB1), 1);
  EXPECT_EQ(Sort(11, 60, 98, 1, 0xB2), 1);  // another timestamp: replaced
  EXPECT_TRUE(Has("CRTPRecover::SortRTPPacket, impossible seq number is: 11"));
  // Four accepted packets leave two entries, since a repeated number never adds a second one.
  EXPECT_EQ(rec().GetWaitCount(), 2u);
  rec().OnTimer();
  ASSERT_EQ(sink_.out.size(), 2u);
  // Joining appends the whole second packet, its RTP header included, which makes 26 octets out of
  // two times 13.
  std::vector<unsigned char> joined = Packet(10, 45, 98, 0xA1);
  for (unsigned char b : Packet(10, 45, 98, 0xA2)) joined.push_back(b);
  EXPECT_EQ(sink_.out[0].data, joined);
  EXPECT_EQ(sink_.out[1].data, Packet(11, 60, 98, 0xB2));
}

TEST_F(RtpRecoverTest, BadInputIsRefused) {
  unsigned char b[12] = {0x80, 98};
  EXPECT_EQ(rec().SortRTPPacket(0, 1, nullptr, 12, 0, 0, 1), 0);
  EXPECT_EQ(rec().SortRTPPacket(0, 1, b, 0, 0, 0, 1), 0);
  EXPECT_TRUE(Has("Assert failed: (len > 0)"));
  EXPECT_EQ(rec().GetWaitCount(), 0u);
}

TEST_F(RtpRecoverTest, WithoutASinkPacketsStillLeaveTheList) {
  CRTPRecover rec(nullptr, 20, 500);
  EXPECT_TRUE(Has("Assert failed: pSink"));
  EXPECT_TRUE(Has("CRTPRecover::CRTPRecover, factor=0.062500,this="));
  std::vector<unsigned char> p = Packet(5);
  // The constructor logs the absent sink but leaves a working object: the packet is accepted,
  // dropped from the list at the timer, and the expected number still moves on to 5 + 1.
  EXPECT_EQ(rec.SortRTPPacket(0, 5, p.data(), p.size(), 0, 0, 1), 1);
  rec.OnTimer();
  EXPECT_EQ(rec.GetWaitCount(), 0u);
  EXPECT_EQ(rec.GetExpectSeqNo(), 6);
}

}  // namespace

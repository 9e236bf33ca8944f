/*
 * Tests the RTCP side of a session: parsing received compounds, timing and building reports, and
 * the round-trip arithmetic. Handwritten packets go in through InputReceivedRtcpData; results are
 * read from the session data and from a recording sink that keeps what the session sent or
 * reported. The tests call do_process themselves and move time with Advance, so a report goes out
 * only while a test steps the timer after SetReady. The last test joins two sessions through a
 * simulated wire.
 */
#include "rtp/rtplib/rtcp_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "rtp/rtplib/rtp_session.h"
#include "rtp/rtplib/tests/rtp_test_support.h"

namespace {

using rtp_test::Bytes;
using rtp_test::Get32;
using rtp_test::Hex;
using rtp_test::RtpPacket;

constexpr unsigned kLocal = 0x00001000;

// Receiver report from 0000ABCD with one block about the local SSRC:
// fraction 32/256, 5 lost, highest 0x10064, jitter 0x30, no LSR/DLSR.
const char* const kRr =
    "81 C9 0007 0000ABCD  00001000 20 000005 00010064 00000030 00000000 00000000";
// 16 bytes: an RTCP length field counts 32-bit words less one, so 3 means four words.
const char* const kApp = "80 CC 0003 0000ABCD 4E414D45 01020304";
// CNAME "alice@h1" of 0000ABCD.
const char* const kSdes = "81 CA 0004 0000ABCD 01 08 616C696365406831 0000";

class RTCPProcessorTest : public rtp_test::RtpTest {
 protected:
  void SetUp() override {
    RtpTest::SetUp();
    // The session is given the sink's address, so it must be gone before the sink; TearDown resets
    // it first. data and rtcp point into the session and are valid only until then.
    session = std::make_unique<CRTPSession>(&sink, 1, kLocal, false, 0, false);
    data = &session->GetSessionData();
    rtcp = data->rtcp_processor;
  }
  void TearDown() override {
    session.reset();
    RtpTest::TearDown();
  }
  // Steps the timer at most 100 times, until a report went out.
  void StepUntilReport(std::chrono::milliseconds step) {
    // A first interval is at most about 0.25 s, so 100 steps of 10 ms are enough for one report;
    // the bound keeps a silent session from looping forever.
    for (int i = 0; i < 100 && sink.rtcp.empty(); ++i) {
      Advance(step);
      rtcp->do_process();
    }
  }
  void Receive(const Bytes& compound) {
    // The input call takes a writable pointer, so the caller's constant bytes are copied first.
    Bytes copy = compound;
    session->InputReceivedRtcpData(copy.data(), static_cast<unsigned>(copy.size()));
  }

  rtp_test::RecordingSink sink;
  std::unique_ptr<CRTPSession> session;
  __session_data* data = nullptr;
  CRTCPProcessor* rtcp = nullptr;
};

TEST_F(RTCPProcessorTest, CompoundOfReportApplicationAndDescription) {
  Receive(Hex(std::string(kRr) + kApp + kSdes));
  EXPECT_EQ(data->invalid_rtcp, 0u);
  EXPECT_EQ(data->sources.get_sdes(0xABCD, 1), "alice@h1");
  _rtcp_rr_t block;
  ASSERT_TRUE(data->reception_reports.get_reportee_first_rr(kLocal, &block, nullptr, nullptr));
  EXPECT_EQ(block.fraction, 32);
  EXPECT_EQ(block.cumulative_lost(), 5u);
  EXPECT_EQ(block.last_seq, 0x10064u);
  EXPECT_EQ(block.jitter, 0x30u);
  // One network status for the block about us, from its reporter.
  ASSERT_EQ(sink.status.size(), 1u);
  EXPECT_EQ(sink.status[0].reporter, 0xABCDu);
  EXPECT_DOUBLE_EQ(sink.status[0].info.fraction_lost, 0.125);
  EXPECT_DOUBLE_EQ(sink.status[0].info.jitter, 48);
  EXPECT_EQ(sink.status[0].info.rtt_ms, 0);  // no sender report reflected
  // 32 + 16 + 20 bytes of RTCP plus 28 for the IPv4 and UDP headers. The first compound sets the
  // average outright, without smoothing.
  EXPECT_DOUBLE_EQ(data->avg_rtcp_size, 68 + 28);
}

TEST_F(RTCPProcessorTest, ByeWithReasonIsSkippedByItsLength) {
  // BYE of 0000ABCD, reason "leave"; then a description of 0000BEEF.
  Receive(Hex("81 CB 0003 0000ABCD 05 6C65617665 0000"
              "81 CA 0003 0000BEEF 01 03 626F62 000000"));
  // Found only if the parser stepped over all 16 bytes of the BYE: header, SSRC, length byte, five
  // letters and two of padding.
  EXPECT_EQ(data->sources.get_sdes(0xBEEF, 1), "bob");
  bool bye = false;
  // create is false, so the flag can be seen only if the BYE itself left a record in the store.
  data->sources.with_source(0xABCD, false, [&](_source_t& s, bool) { bye = s.bye != 0; });
  EXPECT_TRUE(bye);
}

TEST_F(RTCPProcessorTest, OnlyBlocksAboutUsAreReported) {
  // Sender report of 0000ABCD with a block about us and one about 0000BEEF.
  Receive(Hex("82 C8 0012 0000ABCD 83AA7EE4 80000000 00000010 00000005 00000100"
              "00001000 10 000001 00000009 00000002 00000000 00000000"
              "0000BEEF 40 000002 00000009 00000002 00000000 00000000"));
  ASSERT_EQ(sink.status.size(), 1u);
  EXPECT_EQ(sink.status[0].reporter, 0xABCDu);
  EXPECT_DOUBLE_EQ(sink.status[0].info.fraction_lost, 16 / 256.0);
  _sender_info_t sr;
  ASSERT_TRUE(data->sources.get_sr(0xABCD, &sr));
  EXPECT_EQ(sr.ntp_sec, 0x83AA7EE4u);
  EXPECT_EQ(sr.ntp_frac, 0x80000000u);
  EXPECT_EQ(sr.rtp_ts, 0x10u);
  EXPECT_EQ(sr.packets, 5u);
  EXPECT_EQ(sr.octets, 0x100u);
  EXPECT_EQ(data->senders, 1);
  // The subject of a block gets a record too, although nothing was received from it.
  EXPECT_TRUE(data->sources.has_source(0xBEEF));
}

TEST_F(RTCPProcessorTest, McsModeReportsEveryBlock) {
  // The fourth argument turns the mode on; the block about 0000BEEF, left out in the test above,
  // is now reported as well.
  CRTPSession mcs(&sink, 1, kLocal, true, 0, false);
  Bytes compound = Hex("82 C9 000D 0000ABCD"
                       "00001000 10 000001 00000009 00000002 00000000 00000000"
                       "0000BEEF 40 000002 00000009 00000002 00000000 00000000");
  mcs.InputReceivedRtcpData(compound.data(), static_cast<unsigned>(compound.size()));
  EXPECT_EQ(sink.status.size(), 2u);
}

TEST_F(RTCPProcessorTest, InvalidAndTruncatedCompounds) {
  // The header claims 32 bytes and only 12 are there.
  Receive(Hex("81 C9 0007 0000ABCD 00001000"));  // length overruns
  Receive(Hex("81 CD 0001 0000ABCD"));           // type 205
  EXPECT_EQ(data->invalid_rtcp, 2u);
  // The average is negative until a compound is accepted; refused ones must not touch it.
  EXPECT_LT(data->avg_rtcp_size, 0);
  // An empty datagram is ignored, not counted as invalid.
  Receive(Bytes{});
  EXPECT_EQ(data->invalid_rtcp, 2u);
  // Counts beyond the packet's length read only what is there.
  Receive(Hex("9F C9 0001 0000ABCD  8F CB 0001 00000001"));
  EXPECT_EQ(data->invalid_rtcp, 2u);
  EXPECT_TRUE(sink.status.empty());
}

TEST_F(RTCPProcessorTest, AverageSizeAfterASeventyTwoByteCompound) {
  // Sender report with one block (52 bytes) and a description (20).
  const Bytes compound =
      Hex(std::string("81 C8 000C 0000ABCD 83AA7EE4 00000000 00000010 00000005 00000100"
                      "00000077 00 000000 00000009 00000002 00000000 00000000") +
          kSdes);
  ASSERT_EQ(compound.size(), 72u);
  Receive(compound);
  // 72 + 28 = 100. A second compound of the same size leaves a weighted average where it was.
  EXPECT_DOUBLE_EQ(data->avg_rtcp_size, 100);
  Receive(compound);
  EXPECT_DOUBLE_EQ(data->avg_rtcp_size, 100);
  Receive(Hex(kApp));  // 16 + 28
  // A new size weighs one sixteenth: 2.75 + 93.75 = 96.5.
  EXPECT_DOUBLE_EQ(data->avg_rtcp_size, 0.0625 * 44 + 0.9375 * 100);
}

TEST_F(RTCPProcessorTest, IntervalBounds) {
  data->avg_rtcp_size = 100;
  double lo = 1e9, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    const double t = rtcp->rtcp_interval();
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  // Before the first report the base is 0.2 s, drawn between half and one and a half times that
  // and divided by e - 1.5: about 0.082 to 0.246 s. After it the base is 10 s, giving about 4.10
  // to 12.31 s.
  EXPECT_GE(lo, 0.2 * 0.5 / 1.21828);
  EXPECT_LE(hi, 0.2 * 1.5 / 1.21828);
  data->report_started = 1;
  lo = 1e9;
  hi = 0;
  for (int i = 0; i < 2000; ++i) {
    const double t = rtcp->rtcp_interval();
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  EXPECT_GE(lo, 10 * 0.5 / 1.21828);
  EXPECT_LE(hi, 10 * 1.5 / 1.21828);
  // Slightly over one percent of evenly spread draws fall beyond each of these marks, so 2000
  // draws practically always reach both.
  EXPECT_LT(lo, 4.2);  // the draws spread over the range
  EXPECT_GT(hi, 12.2);
  // The RTCP share shrinks towards a nineteenth of the session bandwidth.
  EXPECT_NEAR(data->rtcp_bandwidth, 300000 / 19.0, 1e-6);
}

TEST_F(RTCPProcessorTest, IntervalsRepeatWithTheSeed) {
  std::vector<double> first;
  CRTPSource::seed_for_testing(7);
  for (int i = 0; i < 5; ++i) first.push_back(rtcp->rtcp_interval());
  CRTPSource::seed_for_testing(7);
  // Reseeding replays the same draws, so the comparison can be exact.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rtcp->rtcp_interval(), first[static_cast<size_t>(i)]);
}

TEST_F(RTCPProcessorTest, ZeroBandwidthFallsBackToTheMinimum) {
  // With a bandwidth of 0 there is nothing to divide the packet size by; the result must still lie
  // in the usual 4.1 to 12.3 s.
  session->SetBandWidth(0, 0);
  data->report_started = 1;
  data->avg_rtcp_size = 100;
  const double t = rtcp->rtcp_interval();
  EXPECT_GE(t, 10 * 0.5 / 1.21828);
  EXPECT_LE(t, 10 * 1.5 / 1.21828);
}

TEST_F(RTCPProcessorTest, FortySourcesInOneCompound) {
  for (unsigned ssrc = 1; ssrc <= 40; ++ssrc) {
    data->sources.with_source(ssrc, true, [](_source_t& s, bool) {
      CRTPSource::init_seq(&s, 1);
      CRTPSource::update_seq(&s, 1);
      s.reportable = 1;
    });
  }
  // Matches the number of reportable sources, as each block written counts it down by one.
  data->senders = 40;
  data->remote_ssrc = 40;
  session->SetReady();
  StepUntilReport(std::chrono::milliseconds(10));
  ASSERT_EQ(sink.rtcp.size(), 1u);
  const Bytes& c = sink.rtcp[0].bytes;
  // One report holds at most 31 blocks, so 40 sources take two: 752 + 224 = 976 bytes.
  ASSERT_EQ(c.size(), 8u + 24 * 31 + 8 + 24 * 9);
  EXPECT_EQ(c[0], 0x80 + 31);
  EXPECT_EQ(c[1], 201);
  const size_t second = 8 + 24 * 31;
  // The second report starts with count 9 and length 0x37, that is 56 words or 224 bytes. Its
  // first block is about SSRC 0x20, the 32nd source, so it goes on where the first report ended.
  EXPECT_EQ(Bytes(c.begin() + static_cast<long>(second), c.begin() + static_cast<long>(second) + 12),
            Hex("89 C9 0037 00001000 00000020"));
  EXPECT_EQ(data->senders, 0);
  EXPECT_EQ(data->report_started, 1);
}

TEST_F(RTCPProcessorTest, CompoundStopsBelowTheBufferSize) {
  for (unsigned ssrc = 1; ssrc <= 60; ++ssrc) {
    data->sources.with_source(ssrc, true, [](_source_t& s, bool) { s.reportable = 1; });
  }
  data->senders = 60;
  data->remote_ssrc = 1;
  session->SetReady();
  StepUntilReport(std::chrono::milliseconds(10));
  ASSERT_EQ(sink.rtcp.size(), 1u);
  // 31 blocks, then the 10 that keep the compound under 1024 bytes.
  EXPECT_EQ(sink.rtcp[0].bytes.size(), 8u + 24 * 31 + 8 + 24 * 10);
  // The 41 blocks alone would have left 19.
  EXPECT_EQ(data->senders, 0);  // reset after the report
}

TEST_F(RTCPProcessorTest, SendersCountAheadOfTheSourcesStillReports) {
  // A source counted as a sender went away without counting down.
  data->sources.with_source(7, true, [](_source_t& s, bool) { s.reportable = 1; });
  // Only one source can give a block, so the count never reaches 0 by blocks alone; the report
  // must still end and go out.
  data->senders = 5;
  data->remote_ssrc = 7;
  session->SetReady();
  StepUntilReport(std::chrono::milliseconds(10));
  ASSERT_EQ(sink.rtcp.size(), 1u);
  EXPECT_EQ(sink.rtcp[0].bytes.size(), 8u + 24);
}

TEST_F(RTCPProcessorTest, SilentSessionSendsNothing) {
  session->SetReady();
  // 30 s, well beyond the longest interval, with nothing sent and nothing received.
  for (int i = 0; i < 300; ++i) {
    Advance(std::chrono::milliseconds(100));
    rtcp->do_process();
  }
  EXPECT_TRUE(sink.rtcp.empty());
}

TEST_F(RTCPProcessorTest, NothingBeforeReady) {
  // Having sent media is reason enough for a report, so only the missing SetReady holds it back
  // for these 10 s.
  data->we_sent = 1;
  for (int i = 0; i < 100; ++i) {
    Advance(std::chrono::milliseconds(100));
    rtcp->do_process();
  }
  EXPECT_TRUE(sink.rtcp.empty());
  session->SetReady();
  StepUntilReport(std::chrono::milliseconds(100));
  ASSERT_EQ(sink.rtcp.size(), 1u);
  EXPECT_EQ(sink.rtcp[0].type, RTCP_SR);
  // A sender report without blocks: 8 bytes of header and SSRC and 20 of sender information.
  EXPECT_EQ(sink.rtcp[0].bytes.size(), 28u);
}

TEST_F(RTCPProcessorTest, ModifySRNtpTime) {
  Bytes sr = Hex("80 C8 0006 11111111 22222222 33333333 44444444 00000001 00000002");
  // One byte short of the end of the NTP timestamp, which fills bytes 8 to 15; 16 bytes are the
  // least that is accepted.
  Bytes shortSr(sr.begin(), sr.begin() + 15);
  const Bytes shortCopy = shortSr;
  EXPECT_EQ(session->ModifyReceivedSRNtpTime(shortSr.data(), 15), 0);
  EXPECT_EQ(shortSr, shortCopy);
  EXPECT_EQ(session->ModifyReceivedSRNtpTime(nullptr, 28), 0);
  EXPECT_EQ(session->ModifyReceivedSRNtpTime(sr.data(), 0), 0);
  Bytes rr = Hex(kRr);
  const Bytes rrCopy = rr;
  EXPECT_EQ(session->ModifyReceivedSRNtpTime(rr.data(), static_cast<unsigned>(rr.size())), 0);
  EXPECT_EQ(rr, rrCopy);
  ASSERT_EQ(session->ModifyReceivedSRNtpTime(sr.data(), 16), 1);
  // The fraction is compared exactly, so the clock must stand still between the call and this
  // read.
  const _time_t now = _time_t::now();
  EXPECT_EQ(Get32(sr.data() + 4), kLocal);
  // 2208988800 is the number of seconds from 1900, where NTP time starts, to 1970.
  EXPECT_EQ(Get32(sr.data() + 8), now.getsecond() + 2208988800u);
  EXPECT_EQ(Get32(sr.data() + 12), now.getfraction());
  // The RTP timestamp behind the NTP time keeps its value.
  EXPECT_EQ(Get32(sr.data() + 16), 0x44444444u);
}

TEST_F(RTCPProcessorTest, ApplicationPacketLayout) {
  const unsigned char payload[5] = {1, 2, 3, 4, 5};
  const unsigned char name[4] = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(rtcp->SendAppRtcpPacket(payload, 5, name, 3), 1);
  ASSERT_EQ(sink.rtcp.size(), 1u);
  EXPECT_EQ(sink.rtcp[0].type, RTCP_APP);
  // The subtype 3 sits in the low bits of the first byte. 12 + 5 bytes are padded with zeros to
  // 20, five words, hence length 4.
  EXPECT_EQ(sink.rtcp[0].bytes, Hex("83 CC 0004 00001000 41424344 0102030405 000000"));
  EXPECT_EQ(rtcp->SendAppRtcpPacket(nullptr, 5, name, 3), 0);
  std::vector<unsigned char> big(1010);
  // 12 + 1010 is padded to 1024, and sending wants less than that. ProcessAPP itself may fill the
  // whole buffer: 1009 bytes also pad to 1024 and pass, while 1013 would need 1028.
  EXPECT_EQ(rtcp->SendAppRtcpPacket(big.data(), 1010, name, 0), 0);  // 1024 bytes
  unsigned char buffer[1024];
  EXPECT_EQ(rtcp->ProcessAPP(buffer, 1, big.data(), 1009, name, 0), 1024);
  EXPECT_EQ(rtcp->ProcessAPP(buffer, 1, big.data(), 1013, name, 0), 0);
  // Still the one packet from the start: refused calls and plain building send nothing.
  EXPECT_EQ(sink.rtcp.size(), 1u);
}

TEST_F(RTCPProcessorTest, DescriptionLayout) {
  unsigned char buffer[1024] = {};
  const int n = rtcp->ProcessSDES(buffer, kLocal);
  const std::string cname = CRTCPProcessor::kCname;
  // The item is followed by zeros up to a word boundary, so the size depends on the name's length
  // but stays a multiple of 4.
  ASSERT_EQ(n % 4, 0);
  EXPECT_EQ(buffer[0], 0x81);
  EXPECT_EQ(buffer[1], 202);
  EXPECT_EQ((buffer[2] << 8 | buffer[3]), n / 4 - 1);
  EXPECT_EQ(Get32(buffer + 4), kLocal);
  EXPECT_EQ(buffer[8], 1);
  EXPECT_EQ(buffer[9], cname.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 10), cname.size()), cname);
  EXPECT_EQ(buffer[10 + cname.size()], 0);
  // Our own parser reads it back.
  CRTPSession other(&sink, 1, 0x77, false, 0, false);
  other.InputReceivedRtcpData(buffer, static_cast<unsigned>(n));
  EXPECT_EQ(other.GetSessionData().sources.get_sdes(kLocal, 1), cname);
}

TEST_F(RTCPProcessorTest, RoundTripArithmetic) {
  // 1.5 s from LSR to now, 0.25 s held by the reporter.
  const _time_t now = _time_t::now();
  // LSR is the middle 32 bits of an NTP time: the low 16 bits of the seconds and the high 16 of
  // the fraction.
  const uint32_t sec = (now.getsecond() + 2208988800u) & 0xFFFF;
  // 4294 approximates 2^32 / 10^6 and is cut down, so even 999999 microseconds stay within 32
  // bits.
  const uint32_t frac = (now.getusecond() * 4294u) >> 16;
  const uint32_t nowMid = sec << 16 | frac;
  const uint32_t lsr = nowMid - (3u << 15);  // 1.5 s in 16.16
  // 1 << 14 is 0.25 s in units of 1/65536 s, so 1500 - 250 = 1250 ms remain.
  const unsigned rtt = rtcp->GetRoundTripDelay(lsr, 1u << 14);
  EXPECT_NEAR(rtt, 1250, 2);
  // An LSR of 0 means the reporter has had no sender report yet, so there is no round trip to
  // compute.
  EXPECT_EQ(rtcp->GetRoundTripDelay(0, 0), 0u);
  EXPECT_EQ(rtcp->GetRoundTripDelay(lsr, 0x20000), 0u);  // held longer than the delay
  // Times are seconds in 16.16. 0x0001C000 is 1.75 s and 0x00024000 is 2.25 s: the fraction 0x4000
  // is below 0xC000, so the subtraction must borrow a second.
  struct {
    uint32_t from, to, ms;
  } cases[] = {{0x00010000, 0x00018000, 499},   // half a second
               {0x0001C000, 0x00024000, 499},   // across a second, with a borrow
               {0x00020000, 0x00010000, 0},      // not later
               {0x00010000, 0x00030000, 2000}};
  for (const auto& c : cases) {
    EXPECT_NEAR(CRTCPProcessor::GetLastTimeDelay(c.from, c.to), c.ms, 1) << std::hex << c.from;
  }
}

// Two sessions wired back to back through queues with 20 ms each way.
TEST_F(RTCPProcessorTest, BackToBackSessionsReportARoundTrip) {
  rtp_test::RecordingSink sinkA, sinkB;
  CRTPSession a(&sinkA, 1, 0xA, false, 0, false);
  CRTPSession b(&sinkB, 1, 0xB, false, 0, false);
  a.SetReady();
  b.SetReady();
  struct Pending {
    long long due_ms;
    Bytes bytes;
    CRTPSession* to;
    bool rtcp;
  };
  // Each entry is due 20 ms after it is queued, so the queue is ordered by due time and looking at
  // its front is enough.
  std::deque<Pending> wire;
  size_t sentA = 0, rtcpA = 0, rtcpB = 0;
  Bytes unit(200, 0x11);
  // After the first report an interval can last about 12.3 s; 30 s leave B time to report again
  // once it has heard A's sender report, and that answer time to travel back.
  for (long long t = 0; t <= 30000; t += 10) {
    if (t % 40 == 0) a.AddRtpHeaderForSend(unit.data(), 200, 0, 96, nullptr, 0);
    a.GetSessionData().rtcp_processor->do_process();
    b.GetSessionData().rtcp_processor->do_process();
    // The sinks keep everything, so these counters mark what is already on the wire.
    for (; sentA < sinkA.sent.size(); ++sentA) wire.push_back({t + 20, sinkA.sent[sentA], &b, false});
    for (; rtcpA < sinkA.rtcp.size(); ++rtcpA) wire.push_back({t + 20, sinkA.rtcp[rtcpA].bytes, &b, true});
    for (; rtcpB < sinkB.rtcp.size(); ++rtcpB) wire.push_back({t + 20, sinkB.rtcp[rtcpB].bytes, &a, true});
    Advance(std::chrono::milliseconds(10));
    // The clock has just moved to t + 10, so whatever is due by then is delivered before the next
    // step.
    while (!wire.empty() && wire.front().due_ms <= t + 10) {
      Pending p = wire.front();
      wire.pop_front();
      if (p.rtcp) {
        p.to->InputReceivedRtcpData(p.bytes.data(), static_cast<unsigned>(p.bytes.size()));
      } else {
        p.to->InputReceivedRtpData(p.bytes.data(), static_cast<unsigned>(p.bytes.size()), 0);
      }
    }
    b.GetSessionData().rtp_processor->do_process();
  }
  ASSERT_FALSE(sinkA.rtcp.empty());
  ASSERT_FALSE(sinkB.rtcp.empty());
  // A sends media: sender reports without blocks (B sends none).
  const Bytes& sr = sinkA.rtcp[0].bytes;
  EXPECT_EQ(sinkA.rtcp[0].type, RTCP_SR);
  ASSERT_EQ(sr.size(), 28u);
  EXPECT_EQ(Bytes(sr.begin(), sr.begin() + 8), Hex("80 C8 0006 0000000A"));
  // B only receives: receiver reports with one block about A.
  const Bytes& rr = sinkB.rtcp.back().bytes;
  EXPECT_EQ(sinkB.rtcp.back().type, RTCP_RR);
  ASSERT_EQ(rr.size(), 32u);
  EXPECT_EQ(Bytes(rr.begin(), rr.begin() + 12), Hex("81 C9 0007 0000000B 0000000A"));
  // Eight bytes of report header and sixteen into the block.
  EXPECT_NE(Get32(rr.data() + 24), 0u);  // LSR of A's report
  bool sawRtt = false;
  for (const auto& s : sinkA.status) {
    EXPECT_EQ(s.reporter, 0xBu);
    // Reports from before B knew a sender report carry 0 and are passed over.
    if (s.info.rtt_ms != 0) {
      // 20 ms each way; the time B held the report is subtracted, however long its interval was.
      EXPECT_NEAR(s.info.rtt_ms, 40, 2);
      sawRtt = true;
    }
  }
  EXPECT_TRUE(sawRtt);
  EXPECT_TRUE(sinkB.status.empty());  // A's reports hold no block about B
  tagRTCPStatInfo info{};
  a.GetRTCPStatInfo(&info);
  EXPECT_EQ(info.cumulative_lost, 0);
  EXPECT_GT(info.delivered_rate, 0);
}

}  // namespace

/*
 * Tests the per-source bookkeeping beneath a session, without any session or thread. Sequence
 * tracking is checked on bare records; the source table is checked for creation, SDES texts,
 * report building, timeouts and the CSRC rotation; the reception report table is checked for what
 * it remembers between reports. The report tests mark sources as reportable, count them in a
 * sender counter, and let each report consume both the flag and the count. Times come from the
 * fixture's manual clock or are passed in, so delays and timeouts are exact.
 */
#include "rtp/rtplib/rtp_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "rtp/rtplib/rtp_reception_report_db.h"
#include "rtp/rtplib/rtp_src_db.h"
#include "rtp/rtplib/tests/rtp_test_support.h"

namespace {

using rtp_test::Bytes;
using rtp_test::Get32;
using rtp_test::Hex;

class RTPSourceTest : public rtp_test::RtpTest {};

// A forward step of 2899 is accepted and one of 3100 is refused, but the refused one leaves 3201
// in bad_seq; if 3201 then arrives, the record restarts there with received back at 1. From 65535
// to 2 is a step of 3 across the wrap, so cycles grows by 65536. Late and duplicate packets count
// as received without moving max_seq.
TEST_F(RTPSourceTest, UpdateSeqCases) {
  struct Step {
    uint16_t seq;
    int valid;
  };
  struct Case {
    const char* name;
    uint16_t first;  // init_seq
    std::vector<Step> steps;
    uint16_t max_seq;
    // bad_seq rests at 65537, which no 16-bit sequence number can equal, so an ordinary packet is
    // never taken for a restart.
    uint32_t cycles, bad_seq, base_seq, received;
  } cases[] = {
      {"in order", 10, {{10, 1}, {11, 1}, {12, 1}}, 12, 0, 65537, 10, 3},
      {"wrap", 65535, {{65535, 1}, {2, 1}}, 2, 65536, 65537, 65535, 2},
      {"jump", 100, {{100, 1}, {3200, 0}}, 100, 0, 3201, 100, 1},
      {"jump then restart", 100, {{100, 1}, {3200, 0}, {3201, 1}}, 3201, 0, 65537, 3201, 1},
      {"late", 100, {{100, 1}, {60, 1}}, 100, 0, 65537, 100, 2},
      {"duplicate", 100, {{100, 1}, {100, 1}}, 100, 0, 65537, 100, 2},
      {"small gap", 100, {{100, 1}, {2999, 1}}, 2999, 0, 65537, 100, 2},
  };
  for (const Case& c : cases) {
    _source_t* s = nullptr;
    ASSERT_EQ(CRTPSource::create(7, &s, false), 0);
    // Starting the record at the first number makes the first step a repeat of max_seq, which is
    // valid and raises received to 1.
    ASSERT_EQ(CRTPSource::init_seq(s, c.first), 0);
    for (const Step& step : c.steps) {
      EXPECT_EQ(CRTPSource::update_seq(s, step.seq), step.valid) << c.name << " seq " << step.seq;
    }
    EXPECT_EQ(s->max_seq, c.max_seq) << c.name;
    EXPECT_EQ(s->cycles, c.cycles) << c.name;
    EXPECT_EQ(s->bad_seq, c.bad_seq) << c.name;
    EXPECT_EQ(s->base_seq, c.base_seq) << c.name;
    EXPECT_EQ(s->received, c.received) << c.name;
    CRTPSource::destroy(s);
  }
}

// With max_seq at 9, packet 10 is in order but only lowers the probation count. Packet 11 ends it
// and starts the record afresh, so base_seq is 11 and not 10.
TEST_F(RTPSourceTest, ProbationNeedsTwoInOrder) {
  _source_t* s = nullptr;
  ASSERT_EQ(CRTPSource::create(7, &s, true), 0);
  EXPECT_EQ(s->probation, -1);
  s->probation = 2;
  s->max_seq = 9;
  EXPECT_EQ(CRTPSource::update_seq(s, 10), 0);
  EXPECT_EQ(CRTPSource::update_seq(s, 11), 1);
  EXPECT_EQ(s->base_seq, 11u);
  CRTPSource::destroy(s);
}

TEST_F(RTPSourceTest, InvalidRecordsAreRefused) {
  EXPECT_EQ(CRTPSource::create(1, nullptr, false), -10);
  EXPECT_EQ(CRTPSource::destroy(nullptr), -10);
  EXPECT_EQ(CRTPSource::init_seq(nullptr, 1), -30);
  // The null record gives 0, the same result as a refused packet, whereas init_seq reports -30 for
  // a null or invalid record.
  EXPECT_EQ(CRTPSource::update_seq(nullptr, 1), 0);
  _source_t dead;
  dead.valid = 0;
  EXPECT_EQ(CRTPSource::init_seq(&dead, 1), -30);
  EXPECT_EQ(CRTPSource::get_sr(&dead), nullptr);
}

// Item types 1 to 8 are stored and 0 and 9 are refused, as is an SSRC with no record. Reading an
// item that was not stored gives an empty string, not an error.
TEST_F(RTPSourceTest, SdesTypes) {
  CRTPSrcDB db;
  db.create_source(5, false, false);
  EXPECT_EQ(db.set_sdes(5, 1, "alice@host", 10), 1);
  EXPECT_EQ(db.set_sdes(5, 1, "bob@host", 8), 1);  // replaces
  EXPECT_EQ(db.set_sdes(5, 8, "x", 1), 1);
  EXPECT_EQ(db.set_sdes(5, 9, "nine", 4), 0);
  EXPECT_EQ(db.set_sdes(5, 0, "zero", 4), 0);
  EXPECT_EQ(db.set_sdes(6, 1, "unknown", 7), 0);
  EXPECT_EQ(db.get_sdes(5, 1), "bob@host");
  EXPECT_EQ(db.get_sdes(5, 8), "x");
  EXPECT_EQ(db.get_sdes(5, 9), "");
  EXPECT_EQ(db.get_sdes(5, 2), "");
}

// Callers may hold pointers to a record, so asking again for a known SSRC must return the same one
// with its counters intact.
TEST_F(RTPSourceTest, CreateSourceOfAKnownSsrcKeepsTheRecord) {
  CRTPSrcDB db;
  _source_t* local = db.create_source(100, false, true);
  _source_t* other = db.create_source(200, false, false);
  ASSERT_NE(local, nullptr);
  other->received = 42;
  EXPECT_EQ(db.create_source(200, false, true), other);
  EXPECT_EQ(other->received, 42u);
  EXPECT_EQ(db.get_local_ssrc(), 100u);  // the local flag is not applied again
  EXPECT_EQ(db.get_source_count(), 2);
  EXPECT_EQ(db.delete_source(100), -1);  // the local source stays
  EXPECT_EQ(db.delete_source(200), 0);
  EXPECT_EQ(db.delete_source(200), -1);
  EXPECT_FALSE(db.has_source(200));
}

// Reportable remote sources, ssrc 1..n; the local one is 1000.
void AddReportable(CRTPSrcDB& db, int n, std::atomic<int32_t>* senders) {
  // A second call on the same table gets the existing record back, which lets a test make sources
  // reportable again after a report has used them up.
  db.create_source(1000, false, true);
  for (int i = 1; i <= n; ++i) {
    db.with_source(static_cast<unsigned>(i), true, [](_source_t& s, bool) {
      CRTPSource::init_seq(&s, 1);
      CRTPSource::update_seq(&s, 1);
      s.reportable = 1;
    });
    // The counter has to match the number of remote sources flagged, since report building lowers
    // it by one for each block written.
    ++*senders;
  }
  // The local source is flagged as well to show that it gets no block: the tests expect blocks for
  // the remote sources alone.
  db.with_source(1000, false, [](_source_t& s, bool) { s.reportable = 1; });
}

// The count in the first byte has five bits, so one report holds at most 31 blocks. Writing a
// block clears that source's flag, and the second call therefore goes on at source 32. With
// nothing left to report, the 8-byte header is still written.
TEST_F(RTPSourceTest, FortySourcesGiveThirtyOneBlocksThenNine) {
  CRTPSrcDB db;
  std::atomic<int32_t> senders = 0;
  AddReportable(db, 40, &senders);
  unsigned char buffer[1024] = {};
  EXPECT_EQ(db.ProcessRR(buffer, &senders, 1000), 8 + 24 * 31);
  EXPECT_EQ(buffer[0], 0x80 + 31);
  EXPECT_EQ(Get32(buffer + 8), 1u);
  EXPECT_EQ(Get32(buffer + 8 + 24 * 30), 31u);
  EXPECT_EQ(senders, 9);
  EXPECT_EQ(db.ProcessRR(buffer, &senders, 1000), 8 + 24 * 9);
  EXPECT_EQ(Get32(buffer + 8), 32u);
  EXPECT_EQ(senders, 0);
  EXPECT_EQ(db.ProcessRR(buffer, &senders, 1000), 8);  // nothing left
}

TEST_F(RTPSourceTest, ReportBlockBytes) {
  CRTPSrcDB db;
  db.create_source(1000, false, true);
  // Packets 10..13 with 11 lost, jitter 160 (10 after / 16), a sender
  // report received half a second ago.
  db.with_source(0x0A0B0C0D, true, [](_source_t& s, bool) {
    CRTPSource::init_seq(&s, 10);
    // Expected are 13 - 10 + 1 = 4 packets and 3 arrived: one lost, and a fraction of 1 * 256 / 4
    // = 64, or 0x40.
    for (uint16_t seq : {10, 12, 13}) CRTPSource::update_seq(&s, seq);
    s.reportable = 1;
    s.jitter = 160;
    // LSR is the middle of the NTP time: the low half of the seconds, 2345, followed by the high
    // half of the fraction, ABCD.
    s.sr.ntp_sec = 0x00012345;
    s.sr.ntp_frac = 0xABCD1234;
    s.sr_time = _time_t::now();
  });
  // DLSR counts in 1/65536 s, so half a second is 32768, or 0x8000.
  Advance(std::chrono::milliseconds(500));
  std::atomic<int32_t> senders = 1;
  unsigned char blocks[24] = {};
  ASSERT_EQ(db.ProcessRRBlocks(blocks, &senders), 1);
  // ssrc | fraction 64 (1 of 4) | lost 1 | highest 13 | jitter 10 | LSR | DLSR 0.5 s
  EXPECT_EQ(Bytes(blocks, blocks + 24),
            Hex("0A0B0C0D 40 000001 0000000D 0000000A 2345ABCD 00008000"));
  EXPECT_EQ(senders, 0);
  // Nothing new since: fraction 0, and no block for a source that is not
  // reportable.
  senders = 1;
  // The first report cleared the flag, so it must be set again. No packet is expected since then,
  // and that interval must give a fraction of 0, not a division by zero.
  db.with_source(0x0A0B0C0D, false, [](_source_t& s, bool) { s.reportable = 1; });
  ASSERT_EQ(db.ProcessRRBlocks(blocks, &senders), 1);
  EXPECT_EQ(blocks[4], 0);
  EXPECT_EQ(blocks[7], 1);  // still one lost in all
  senders = 1;
  EXPECT_EQ(db.ProcessRRBlocks(blocks, &senders), 0);
}

// Packets 500 to 599 give 100 expected and 100 received, so both the fraction and the 24-bit loss
// stay zero.
TEST_F(RTPSourceTest, FractionZeroWithoutLoss) {
  CRTPSrcDB db;
  db.create_source(1000, false, true);
  db.with_source(9, true, [](_source_t& s, bool) {
    CRTPSource::init_seq(&s, 500);
    for (uint16_t seq = 500; seq < 600; ++seq) CRTPSource::update_seq(&s, seq);
    s.reportable = 1;
  });
  std::atomic<int32_t> senders = 1;
  unsigned char blocks[24] = {};
  ASSERT_EQ(db.ProcessRRBlocks(blocks, &senders), 1);
  EXPECT_EQ(blocks[4], 0);
  EXPECT_EQ(Bytes(blocks + 5, blocks + 8), Hex("000000"));
}

TEST_F(RTPSourceTest, SenderAndReceiverReportLayouts) {
  CRTPSrcDB db;
  std::atomic<int32_t> senders = 0;
  AddReportable(db, 2, &senders);
  unsigned char sr[1024] = {};
  const _time_t now(100, 500000);
  // The octet count 0x5566 is passed before the packet count 0x77, but the report carries them the
  // other way round. The length field is (28 + 48) / 4 - 1 = 18.
  ASSERT_EQ(db.ProcessSR(sr, &senders, 1000, 0x11223344, now, 0x5566, 0x77), 28 + 24 * 2);
  // V=2 RC=2 | 200 | length 18 | SSRC | NTP 100 + 2208988800, 0.5 | RTP | packets | octets
  EXPECT_EQ(Bytes(sr, sr + 28),
            Hex("82 C8 0012 000003E8 83AA7EE4 80000000 11223344 00000077 00005566"));
  EXPECT_EQ(Get32(sr + 28), 1u);
  EXPECT_EQ(Get32(sr + 52), 2u);

  // The sender report used up both flags, so source 1 has to be made reportable again for the
  // receiver report.
  AddReportable(db, 1, &senders);
  unsigned char rr[1024] = {};
  ASSERT_EQ(db.ProcessRR(rr, &senders, 1000), 8 + 24);
  EXPECT_EQ(Bytes(rr, rr + 8), Hex("81 C9 0007 000003E8"));
  EXPECT_EQ(Get32(rr + 8), 1u);
}

TEST_F(RTPSourceTest, TimeoutPass) {
  CRTPSrcDB db;
  db.create_source(1000, false, true);
  std::atomic<int32_t> senders = 0;
  for (unsigned ssrc : {1u, 2u, 3u}) {
    db.with_source(ssrc, true, [](_source_t& s, bool) { s.reportable = 1; });
    ++senders;
  }
  db.with_source(3, false, [](_source_t& s, bool) { s.bye = 1; });
  // Update takes the interval in microseconds, then the remote and the local SSRC, both of which
  // are spared however long they stay silent.
  const double interval = 1000000;  // 1 s
  Advance(std::chrono::milliseconds(2500));
  db.Update(interval, 2, 1000, &senders);
  // 3 left with its BYE; 1 lost its flag (silent > 2 T); 2 is the remote.
  EXPECT_FALSE(db.has_source(3));
  EXPECT_TRUE(db.has_source(1));
  EXPECT_EQ(senders, 2);
  // Source 1 has now been silent for 2.5 + 3 = 5.5 s, past five intervals; the remote source is
  // just as silent but stays.
  Advance(std::chrono::milliseconds(3000));
  db.Update(interval, 2, 1000, &senders);
  EXPECT_FALSE(db.has_source(1));  // silent > 5 T
  EXPECT_TRUE(db.has_source(2));
  EXPECT_TRUE(db.has_source(1000));
}

// The rotation runs in ascending order, not in order of insertion, and starts over after the
// largest. An empty table gives 0. A result of 1 from del_csrc does not prove that the count went
// down.
TEST_F(RTPSourceTest, CsrcRoundRobin) {
  CRTPSrcDB db;
  EXPECT_EQ(db.next_need_send_sdes(), 0u);
  EXPECT_EQ(db.add_csrc(30), 1);
  EXPECT_EQ(db.add_csrc(10), 1);
  EXPECT_EQ(db.add_csrc(20), 1);
  EXPECT_EQ(db.next_need_send_sdes(), 10u);
  EXPECT_EQ(db.next_need_send_sdes(), 20u);
  EXPECT_EQ(db.next_need_send_sdes(), 30u);
  EXPECT_EQ(db.next_need_send_sdes(), 10u);
  EXPECT_EQ(db.del_csrc(99), 0);
  EXPECT_EQ(db.del_csrc(20), 1);
  EXPECT_EQ(db.del_csrc(20), 1);  // no longer counted: the count stays
  EXPECT_EQ(db.get_csrc_count(), 2);
}

TEST_F(RTPSourceTest, RandomIsRepeatableAndNonZero) {
  CRTPSource::seed_for_testing(99);
  std::vector<unsigned> first;
  for (int i = 0; i < 20; ++i) first.push_back(CRTPSource::random32());
  CRTPSource::seed_for_testing(99);
  for (int i = 0; i < 20; ++i) {
    const unsigned r = CRTPSource::random32();
    EXPECT_EQ(r, first[static_cast<size_t>(i)]);
    EXPECT_NE(r, 0u);
    // The range is 1 to 2^31 - 1, so the top bit of a drawn value is never set.
    EXPECT_LE(r, 2147483647u);
  }
}

// Reports are kept per pair of reporter and reportee. A second report from 7 about 1 replaces the
// first but keeps its loss, 3, as the previous one, and the receipt times 10 s and 12 s give
// 2000000 microseconds elapsed.
TEST(RTPReceptionReportDBTest, KeepsThePreviousLossPerReporter) {
  CRTPReceptionReportDB db;
  const auto block = [](uint32_t ssrc, uint32_t lost) {
    Bytes b = Hex("00000000 10 000000 00000064 00000005 00000000 00000000");
    // Only the outer two SSRC bytes are patched, enough for the small ids used here. The loss
    // fills all three of its bytes, and 0x010203 would expose a wrong byte order.
    b[0] = static_cast<uint8_t>(ssrc >> 24);
    b[3] = static_cast<uint8_t>(ssrc);
    b[5] = static_cast<uint8_t>(lost >> 16);
    b[6] = static_cast<uint8_t>(lost >> 8);
    b[7] = static_cast<uint8_t>(lost);
    return _rtcp_rr_t::parse(b.data());
  };
  const _time_t t1(10, 0), t2(12, 0);
  db.insert_rr(7, block(1, 3), t1);
  db.insert_rr(8, block(1, 9), t1);
  db.insert_rr(7, block(1, 0x010203), t2);
  _rtcp_rr_t got;
  uint32_t previous = 0;
  _time_t receipt;
  ASSERT_TRUE(db.get_reportee_first_rr(1, &got, &previous, &receipt));
  EXPECT_EQ(got.cumulative_lost(), 0x010203u);  // reporter 7 comes first
  EXPECT_EQ(got.fraction, 0x10);
  EXPECT_EQ(got.last_seq, 100u);
  EXPECT_EQ(got.jitter, 5u);
  EXPECT_EQ(previous, 3u);
  EXPECT_EQ(receipt, t2);
  double elapsed = 0;
  ASSERT_TRUE(db.get_rr(7, 1, &got, &previous, &elapsed));
  EXPECT_EQ(elapsed, 2000000.0);
  // The last two result pointers may be null when the caller wants only the report.
  EXPECT_FALSE(db.get_reportee_first_rr(2, &got, nullptr, nullptr));

  EXPECT_EQ(db.remove_reporter_rr(7), 0);  // (7, 1): 1 is the latest reportee
  EXPECT_EQ(db.remove_reporter_rr(7), -1);
  // With reporter 7 gone, the lookup falls through to the report from 8, whose loss is 9.
  ASSERT_TRUE(db.get_reportee_first_rr(1, &got, nullptr, nullptr));
  EXPECT_EQ(got.cumulative_lost(), 9u);
  db.remove_rr(8);
  EXPECT_EQ(db.get_count(), 0);
}

}  // namespace

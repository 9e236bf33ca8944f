/*
 * Feeds hand-built RTP packets to receive sessions and compares return codes, sink calls,
 * statistics and trace lines with fixed expectations. The table-driven test makes a new sink and
 * session per row, plays the row's steps in order, counts the sink calls and then lets the row's
 * check question the live session. The other tests cover settings, sequence number starts,
 * wrap-aware comparison, destruction and the shared model cache. Random seeding and the model
 * cache are process-wide, so the tests that measure them reset them first.
 */
#include "video/rtp/mm_rtp_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "video/rtp/mm_rtp_session_svc.h"
#include "video/rtp/rs_fec.h"
#include "video/rtp/tests/mm_rtp_session_test_util.h"
#include "video/rtp/tests/vlx_rtp_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The receive state a test may look into.
class OpenSession : public CMMRTPSession4SVC {
 public:
  using CMMRTPSession4SVC::CMMRTPSession4SVC;
  size_t Media() const { return m_mediaList.size(); }
  size_t Stamps() const { return m_tsList.size(); }
  // Puts a packet straight into one of the lists without passing InputReceivedData, so no
  // statistics change and no hand-over is tried. The list entry owns the packet. updateFECListInfo
  // is called as well so that the time stamp is known to the session, which Stamps() then shows.
  void Hold(PacketList& list, uint16_t seq, unsigned int ts) {
    Bytes wire = RtpPacket(111, seq, ts, Bytes(20, 0x5A));
    list[seq] = std::make_unique<CVlxRtpPacket>(wire.data(), static_cast<int>(wire.size()));
    updateFECListInfo(ts, seq);
  }
  void HoldFec(uint16_t seq, unsigned int ts) { Hold(m_fecList, seq, ts); }
  void HoldRecovered(uint16_t seq, unsigned int ts) { Hold(m_recoverList, seq, ts); }
};

// One input: bytes (nullopt for null data) or a forced hand-over, at a time.
struct Step {
  // With nullopt and no force, the session gets a null pointer together with a length of 40.
  std::optional<Bytes> bytes;
  unsigned long now = 1000;
  // Has no default, and rows are filled by position, so each row must spell out bytes, now and
  // want in this order.
  int want;
  // Takes precedence over bytes. A step such as {nullopt, 1000, 1, 777u} calls ForceHandover(777)
  // and never reads its bytes or now.
  std::optional<uint32_t> force = std::nullopt;  // ForceHandover of this time stamp instead
};

// One row of the table. svc picks the session class, sink_calls is the total after the last step,
// and check may be nullptr when return codes and the total say enough.
struct ListCase {
  const char* name;
  bool svc;
  std::vector<Step> steps;
  size_t sink_calls;
  std::function<void(CMMRTPSessionBase&, const RecordingSink&)> check;
};

class SessionReceiveLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(SessionReceiveLists, Behave) {
  const ListCase& c = GetParam();
  // Declared before the session, so it is destroyed after it and the session's sink pointer stays
  // valid to the end.
  RecordingSink sink;
  // The two branches give different pointer types; the SVC pointer converts to the base pointer,
  // and the steps below then run through the base interface for both classes.
  std::unique_ptr<CMMRTPSessionBase> session =
      c.svc ? std::make_unique<CMMRTPSession4SVC>(&sink, 5) : std::make_unique<CMMRTPSessionBase>(&sink, 5);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    int got;
    if (s.force) {
      got = session->ForceHandover(*s.force);
    } else if (s.bytes) {
      // The table row is const. The copy gives the call a writable buffer, and whatever happens to
      // it can't leak into another step that uses the same packet, as DuplicateIsFreed does with
      // kMedia200.
      Bytes copy = *s.bytes;
      got = session->InputReceivedData(copy.data(), static_cast<int>(copy.size()), s.now);
    } else {
      got = session->InputReceivedData(nullptr, 40, s.now);
    }
    // A mismatch is recorded with its step index but does not stop the run, so later steps still
    // show their results.
    EXPECT_EQ(got, s.want) << "step " << i;
  }
  // Counted before check runs, because a check may feed more packets itself, as the purge case
  // does.
  EXPECT_EQ(sink.calls.size(), c.sink_calls);
  if (c.check) c.check(*session, sink);
}

// 12 header bytes plus 188 payload bytes make the 200 bytes that the statistics below expect.
const Bytes kMedia200 = RtpPacket(98, 100, 3000, Bytes(188, 0x41));

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionReceiveLists,
    ::testing::Values(
        ListCase{"HandedOverAtOnceAsItself", false, {{kMedia200, 1000, 0}}, 1,
                 [](CMMRTPSessionBase& s, const RecordingSink& sink) {
                   // Compares addresses: the sink is given the very object held in the media list,
                   // not a copy, and the packet is still in the list after its hand-over.
                   EXPECT_EQ(sink.calls[0].object, s.getMediaPacketBySeq(100));
                   EXPECT_EQ(sink.calls[0].kind, 0);
                   EXPECT_EQ(sink.calls[0].payload, Bytes(188, 0x41));
                   const auto& st = s.GetStatistics();
                   EXPECT_EQ(st.received, 1u);
                   EXPECT_EQ(st.receivedMedia, 1u);
                   EXPECT_EQ(st.validMedia, 1u);
                   // Received bytes include the RTP header, delivered bytes are the payload alone:
                   // 200 - 12 = 188.
                   EXPECT_EQ(st.receivedBytes, 200u);
                   EXPECT_EQ(st.deliveredBytes, 188u);
                   EXPECT_EQ(st.validMediaBytes, 1300u);
                 }},
        ListCase{"DuplicateIsFreed", false, {{kMedia200, 1000, 0}, {kMedia200, 1001, 0}}, 1,
                 [](CMMRTPSessionBase& s, const RecordingSink&) {
                   // Both arrivals count as received media, but the second is not valid media and
                   // causes no second sink call. It still returns 0, so the return code doesn't
                   // reveal a duplicate.
                   EXPECT_EQ(s.GetStatistics().received, 2u);
                   EXPECT_EQ(s.GetStatistics().receivedMedia, 2u);
                   EXPECT_EQ(s.GetStatistics().validMedia, 1u);
                 }},
        ListCase{"UnknownPayloadType", false, {{RtpPacket(97, 1, 3000, {0x41}), 1000, 1}}, 0,
                 [](CMMRTPSessionBase& s, const RecordingSink&) {
                   // Type 97 is neither the default media type 98 nor the FEC type 111, so the
                   // packet is answered with 1 and not stored.
                   EXPECT_EQ(s.getMediaPacketBySeq(1), nullptr);
                 }},
        ListCase{"ShortInputs", false,
                 {{Bytes(kMedia200.begin(), kMedia200.begin() + 10), 1000, -1},
                  {Bytes(kMedia200.begin(), kMedia200.begin() + 11), 1000, -1}},
                 0,
                 [](CMMRTPSessionBase& s, const RecordingSink&) {
                   // 10 and 11 bytes are both below the 12 of a fixed RTP header. Such input fails
                   // with -1 yet counts as received; it just never becomes media.
                   EXPECT_EQ(s.GetStatistics().received, 2u);
                   EXPECT_EQ(s.GetStatistics().receivedMedia, 0u);
                 }},
        ListCase{"NullDataIsStillCounted", false, {{std::nullopt, 1234, -1}, {std::nullopt, 1500, -1}}, 0,
                 [](CMMRTPSessionBase& s, const RecordingSink&) {
                   EXPECT_EQ(s.GetStatistics().received, 2u);
                   // Two refused inputs of stated length 40 still add up to 80 bytes.
                   EXPECT_EQ(s.GetStatistics().receivedBytes, 80u);
                   // Refused input moves the clock too: the first arrival fixes the first receive
                   // time, and each later one moves the last receive time.
                   EXPECT_EQ(s.GetFirstReceiveTime(), 1234u);
                   EXPECT_EQ(s.GetLastReceiveTime(), 1500u);
                 }},
        ListCase{"PurgedAfterMoreThan5000ms", false,
                 {{RtpPacket(98, 1, 3000, {0x41}), 1000, 0}, {RtpPacket(98, 2, 6000, {0x41}), 6000, 0}}, 2,
                 [](CMMRTPSessionBase& s, const RecordingSink&) {
                   EXPECT_NE(s.getMediaPacketBySeq(1), nullptr);  // age 5000 stays
                   Bytes third = RtpPacket(98, 3, 9000, {0x41});
                   // At 6001 packet 1 is 5001 ms old and goes, while packet 2 is 1 ms old and
                   // stays. At 6000 the age was exactly 5000, which is not yet over the limit.
                   s.InputReceivedData(third.data(), static_cast<int>(third.size()), 6001);
                   EXPECT_EQ(s.getMediaPacketBySeq(1), nullptr);
                   EXPECT_NE(s.getMediaPacketBySeq(2), nullptr);
                   EXPECT_EQ(s.ForceHandover(3000), 1);  // its entry went too
                 }},
        ListCase{"FecPacketAlonePurgesNothing", false,
                 {{RtpPacket(98, 1, 3000, {0x41}), 1000, 0}, {RtpPacket(111, 9, 3000, Bytes(20, 0)), 7000, 0}}, 1,
                 [](CMMRTPSessionBase& s, const RecordingSink&) {
                   // The media packet is 6000 ms old when the FEC packet arrives, over the limit,
                   // but the arrival of FEC does not start a purge.
                   EXPECT_NE(s.getMediaPacketBySeq(1), nullptr);
                   EXPECT_EQ(s.GetStatistics().receivedFec, 1u);
                   EXPECT_EQ(s.GetStatistics().validFec, 1u);
                 }},
        // Unknown time stamp; all delivered; one incomplete unit, twice.
        ListCase{"ForceHandoverAnswers", true,
                 {{std::nullopt, 1000, 1, 777u},
                  {RtpPacket(98, 1, 3000, {0x41, 0x01}), 1000, 0},
                  {std::nullopt, 1000, 1, 3000u},
                  {RtpPacket(98, 2, 6000, {0x7C, 0x85, 0x01}), 1000, 0},
                  {std::nullopt, 1000, 0, 6000u},
                  {std::nullopt, 1000, 1, 6000u}},
                 2, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused setter returns -1, writes one warning and leaves the earlier value in force; the
// getters are asked again after the refusals to prove it.
TEST(SessionObject, FreshSettingsAndRefusedChanges) {
  CMMRTPSessionBase s(nullptr, 1);
  EXPECT_EQ(s.GetMediaPayloadType(), 98u);
  EXPECT_EQ(s.GetFecPayloadType(), 111u);
  EXPECT_EQ(s.GetFecType(), 1u);
  RtpTraceLines trace;
  EXPECT_EQ(s.SetPayloadType(100, 100), -1);
  EXPECT_EQ(s.SetFecType(2), -1);
  EXPECT_EQ(s.GetMediaPayloadType(), 98u);
  EXPECT_EQ(s.GetFecType(), 1u);
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{
                "VLX Warning: [VlxRtp]: CMMRTPSessionBase::SetPayloadType invalid parameter: payloadType is same as "
                "fecPayloadType, payloadType = 100",
                "VLX Warning: [VlxRtp]: CMMRTPSessionBase::SetFecType invalid parameter: unknown fecType, fecType = "
                "2"}));
  // Two differing types are accepted, even 97, which a session with default settings treats as
  // unknown.
  EXPECT_EQ(s.SetPayloadType(96, 97), 0);
  EXPECT_EQ(s.GetFecPayloadType(), 97u);
  EXPECT_EQ(s.SetFecType(0), 0);
}

TEST(SessionObject, SequenceCountersAreDrawnOnTheSessionsOwnSeeding) {
  // Seeding happens once per process, so both seedings are put back to their unseeded state;
  // otherwise an earlier test would decide what is seen here.
  CMMRTPSessionBase::ResetRandomForTesting();
  vlx_rtp_reset_random_for_testing();
  CMMRTPSessionBase a(nullptr, 1), b(nullptr, 2);
  // Four draws of one generator: the counters are not all alike.
  EXPECT_FALSE(a.GetMediaSequence() == a.GetFecSequence() && a.GetFecSequence() == b.GetMediaSequence() &&
               b.GetMediaSequence() == b.GetFecSequence());
  // Creating two sessions has left the library function's count of seedings at zero.
  EXPECT_EQ(vlx_rtp_random_seeds_for_testing(), 0);  // the library function's seeding is apart
}

TEST(SessionObject, ASeedGivenMakesTheSameSequenceStartsOnEveryRun) {
  const auto starts = [](unsigned int seed) {
    // The resets must come before the seed is given, or they would drop it again.
    CMMRTPSessionBase::ResetRandomForTesting();
    vlx_rtp_reset_random_for_testing();
    vlx_rtp_seed_random(seed);
    // The declarators are initialised left to right, so a draws its numbers before b. The vector
    // below lists media before FEC for each session, the same order in which expected is drawn.
    CMMRTPSessionBase a(nullptr, 1), b(nullptr, 2);
    return std::vector<uint16_t>{a.GetMediaSequence(), a.GetFecSequence(), b.GetMediaSequence(),
                                 b.GetFecSequence()};
  };
  // What the system's generator gives from the seed, drawn the sessions' way.
  std::srand(7);
  std::vector<uint16_t> expected;
  for (int i = 0; i < 4; ++i) {
    int v;
    // Zero is redrawn, but the test looks at the whole int, before the cut to 16 bits. A draw of
    // 65536 would pass the loop and still be stored as 0.
    do {
      v = std::rand();
    } while (v == 0);
    expected.push_back(static_cast<uint16_t>(v));
  }
  // Asked twice to show that a second run after a reset starts from the seed again instead of
  // continuing the sequence.
  EXPECT_EQ(starts(7), expected);
  EXPECT_EQ(starts(7), expected);
  EXPECT_NE(starts(8), expected);
  // Neither seeding draws on the time afterwards, the library function's
  // included.
  EXPECT_EQ(vlx_rtp_random_seeds_for_testing(), 1);
  // Drops the seed so that later tests in this process do not inherit it.
  CMMRTPSessionBase::ResetRandomForTesting();
  vlx_rtp_reset_random_for_testing();
}

TEST(SessionObject, XorFecInputIsTraced) {
  CMMRTPSessionBase s(nullptr, 1);
  // Type 0 is accepted as a setting, but an FEC packet that then arrives is answered with an error
  // line, while the call itself returns 0.
  ASSERT_EQ(s.SetFecType(0), 0);
  RtpTraceLines trace;
  Bytes fec = RtpPacket(111, 9, 3000, Bytes(12, 0));
  EXPECT_EQ(s.InputReceivedData(fec.data(), static_cast<int>(fec.size()), 10), 0);
  // The message is compared character by character, spelling and double spaces included, so an
  // edit of the text has to be made in both places.
  EXPECT_EQ(trace.lines, (std::vector<std::string>{
                             "VLX Error: [VlxRtp]: CMMRTPSessionBase::InputReceivedData payload type is FEC, but "
                             "memomy alligned according to DATA. pHeader->ph_pt = 111,  m_fecPayloadType  = 111"}));
}

// The rows follow one rule: the result is 1 when a - b, taken modulo the number range, lies
// between 1 and half the range, and -1 above that. For 0 and 65535 the 16-bit difference is 1,
// giving 1, but as time stamps the difference is far over half, giving -1. At exactly half the
// range both orders give 1, so swapping the arguments does not always flip the sign.
TEST(SessionObject, ComparisonsAreWrapAware) {
  struct Case {
    unsigned a, b;
    int seq, ts;
  } cases[] = {
      {7, 7, 0, 0},
      {0, 65535, 1, -1},
      {65535, 0, -1, 1},
      {1, 0x8002, 1, -1},
      {0x8002, 1, -1, 1},
      {0, 0x8000, 1, -1},
      {0x8000, 0, 1, 1},
      {0, 0xFFFFFFFF, 1, 1},
      {0x80000000, 0, 0, 1},  // equal in their low 16 bits
      {0, 0x80000000, 0, 1},
      {0x80000001, 0, 1, -1},
  };
  for (const Case& c : cases) {
    // The same pair serves both comparisons: sequence numbers are cut to their low 16 bits, time
    // stamps keep all 32.
    EXPECT_EQ(CMMRTPSessionBase::compareSeq(static_cast<unsigned short>(c.a), static_cast<unsigned short>(c.b)),
              c.seq)
        << c.a << " vs " << c.b;
    EXPECT_EQ(CMMRTPSessionBase::compareTS(c.a, c.b), c.ts) << c.a << " vs " << c.b;
  }
  CMMRTPSessionBase s(nullptr, 1);
  EXPECT_TRUE(s.updateReceivedTS(10));
  EXPECT_FALSE(s.updateReceivedTS(5));
  EXPECT_FALSE(s.updateReceivedTS(10));
  // 0x80000009 - 10 is 0x7FFFFFFF, just under half the range, so the stamp counts as newer. An
  // older or equal stamp is answered with false.
  EXPECT_TRUE(s.updateReceivedTS(0x80000009));
}

TEST(SessionObject, StatisticsLines) {
  {
    // A session that received nothing writes no statistics line when it is destroyed.
    RtpTraceLines trace;
    { CMMRTPSessionBase unused(nullptr, 9); }
    EXPECT_TRUE(trace.lines.empty());
  }
  // The line is written as the session is destroyed, so the trace has to be set up outside the
  // session's scope and is read after it closes.
  RtpTraceLines trace;
  {
    RecordingSink sink;
    CMMRTPSessionBase s(&sink, 9);
    Bytes a = RtpPacket(98, 1, 3000, Bytes(10, 1));
    s.InputReceivedData(a.data(), static_cast<int>(a.size()), 1000);
    Bytes f = RtpPacket(111, 1, 3000, Bytes(10, 1));
    s.InputReceivedData(f.data(), static_cast<int>(f.size()), 1250);
  }
  // Each packet is 12 + 10 = 22 bytes, 44 together; 1250 - 1000 gives the 250 ms. Only the media
  // payload counts as delivered, hence 10 and not 20.
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{
                "VLX Info: [VlxRtp]: CMMRTPSessionBase::displayStatisticInfo SourceID = 9, ReceivedTime = 250 ms, "
                "ReceivedPacketNumber = 2, ReceivedPacketBytes = 44, ReceivedMediaPacketNumber = 1, "
                "ReceivedValidMediaPacketNumber = 1, ReceivedFECPacketNumber = 1, ReceivedValidFECPacketNumber = 1, "
                "RecoveredMediaPacketNumber = 0, DeliveredDataBytes = 10"}));
}

// Keeps a number and no packet pointers, so it can still be read after the session has freed its
// packets.
class CountingSink : public IVlxRTPSessionSink {
 public:
  void OnRTPReceivedIndication(CVlxRtpPacket&) override { ++calls; }
  int calls = 0;
};

TEST(SessionObject, DestructionFreesEveryListWithoutTheSink) {
  CountingSink sink;
  {
    OpenSession s(&sink, 3);
    // An unfinished fragment run and a lone single unit without its start.
    Bytes f1 = RtpPacket(98, 10, 3000, {0x7C, 0x85, 0x01});
    // 0x85 in the second payload byte carries the start bit of a fragmented H.264 unit; 0x45 in
    // the next packet carries the end bit. Sequence number 11 between them is missing, so the unit
    // can't be handed over.
    s.InputReceivedData(f1.data(), static_cast<int>(f1.size()), 1000);
    Bytes f3 = RtpPacket(98, 12, 3000, {0x7C, 0x45, 0x03});
    s.InputReceivedData(f3.data(), static_cast<int>(f3.size()), 1000);
    s.HoldFec(40, 3000);
    // Number 11 would fill the gap, but it is placed directly in the list, so nothing tries to
    // complete the unit.
    s.HoldRecovered(11, 3000);
    EXPECT_EQ(s.Media(), 2u);
    // All four packets carry time stamp 3000 and therefore share one entry.
    EXPECT_EQ(s.Stamps(), 1u);
    EXPECT_EQ(sink.calls, 0);
  }
  EXPECT_EQ(sink.calls, 0);  // leaks show under the leak checker
}

TEST(SessionObject, SessionsShareTheModelCache) {
  // Starts from an empty cache, so the counts below belong to these two sessions.
  rs_reset_for_testing();
  auto a = std::make_unique<CMMRTPSession4SVC>(nullptr, 1);
  rs_param_* m = GetRsModel(10, 12);
  auto b = std::make_unique<CMMRTPSession4SVC>(nullptr, 2);
  EXPECT_EQ(GetRsModel(10, 12), m);
  // One session remains, so the cache is kept. The model goes with the last session, after which m
  // must not be used.
  a.reset();
  EXPECT_EQ(rs_cached_models_for_testing(), 1);
  b.reset();
  EXPECT_EQ(rs_cached_models_for_testing(), 0);
}

}  // namespace

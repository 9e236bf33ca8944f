/*
 * Feeds hand-built RTP packets to a receiving session and checks what reaches a recording sink:
 * which NAL units, in what order, and whether marked complete (kind 0) or cut short (kind 1).
 * Packets enter through In, and a unit comes out as soon as its last packet is there, or later
 * when ForceHandover is called with its timestamp. Fragments of one unit therefore share a
 * timestamp and have consecutive sequence numbers. A seeded shuffle then mixes all three packet
 * forms, and a last test covers creating and destroying sessions through the factory functions.
 */
#include "video/rtp/mm_rtp_session_svc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "platform/base/testing/hex_bytes.h"
#include "video/rtp/rs_fec.h"
#include "video/rtp/tests/mm_rtp_session_test_util.h"
#include "video/rtp/tests/vlx_rtp_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvx_testing::Hex;

class SvcSessionTest : public ::testing::Test {
 protected:
  // The copy dies on return, so the session cannot keep using this pointer while it waits for
  // further fragments.
  int In(const Bytes& b, unsigned long now = 1000) {
    Bytes copy = b;
    return session.InputReceivedData(copy.data(), static_cast<int>(copy.size()), now);
  }
  // Must stay above session: members are built in declaration order and destroyed in reverse, so
  // the sink outlives the session that holds its address.
  RecordingSink sink;
  CMMRTPSession4SVC session{&sink, 0x11223344};
};

// FU-A fragments of NAL type 5 behind indicator 7C: S, middle, E.
Bytes Fragment(uint16_t seq, uint8_t fu_header, size_t n, uint8_t fill) {
  return RtpPacket(98, seq, 3000, Cat({0x7C, fu_header}, Bytes(n, fill)));
}

TEST_F(SvcSessionTest, SingleNalUnitGetsAStartCode) {
  // The marker bit is clear (62, not E2), yet the unit is delivered at once: completeness of a
  // single unit does not depend on the marker.
  const Bytes wire = Hex("80 62 00 0A | 00 00 0B B8 | 11 22 33 44 | 65 88 84");
  ASSERT_EQ(In(wire), 0);
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].header, Hex("80 62 00 0A | 00 00 0B B8 | 11 22 33 44"));
  EXPECT_EQ(sink.calls[0].payload, Hex("00 00 00 01 65 88 84"));
  EXPECT_EQ(sink.calls[0].kind, 0);
}

TEST_F(SvcSessionTest, HeaderExtensionTravelsWithTheUnit) {
  // 90 sets the extension bit. The extension is four octets of BE DE and length, then one 32-bit
  // word, so the header is 12 + 4 + 4 = 20 octets and the unit starts at 41.
  const Bytes wire = Hex("90 62 00 0A | 00 00 0B B8 | 11 22 33 44 | BE DE 00 01 | 12 0F 0E 00 | 41 9A");
  ASSERT_EQ(In(wire), 0);
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].header, Hex("90 62 00 0A | 00 00 0B B8 | 11 22 33 44 | BE DE 00 01 | 12 0F 0E 00"));
  EXPECT_EQ(sink.calls[0].payload, Hex("00 00 00 01 41 9A"));
}

TEST_F(SvcSessionTest, StapAGivesOneCallPerUnit) {
  ASSERT_EQ(In(Hex("80 62 00 0B | 00 00 0B B8 | 11 22 33 44 | 78 00 02 67 42 00 03 68 CE 3C")), 0);
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[0].payload, Hex("00 00 00 01 67 42"));
  EXPECT_EQ(sink.calls[1].payload, Hex("00 00 00 01 68 CE 3C"));
  for (const SinkCall& c : sink.calls) {
    EXPECT_EQ(c.kind, 0);
    EXPECT_EQ(c.seq, 0x0B);
  }
}

TEST_F(SvcSessionTest, StapAUnitLongerThanWhatIsLeftIsCut) {
  RtpTraceLines trace;
  ASSERT_EQ(In(Hex("80 62 00 0B | 00 00 0B B8 | 11 22 33 44 | 78 00 02 67 42 00 05 68 CE 3C")), 0);
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[0].kind, 0);
  EXPECT_EQ(sink.calls[1].payload, Hex("00 00 00 01 68 CE 3C"));
  EXPECT_EQ(sink.calls[1].kind, 1);
  EXPECT_EQ(trace.lines, (std::vector<std::string>{
                             "VLX Warning: [VlxRtp]: CMMRTPSession4SVC::splitAUPacketEx payload size is smaller "
                             "than unit size, Seq = 11, unitCount = 2, unitSize = 5, payloadSize = 3"}));
}

TEST_F(SvcSessionTest, HeaderOnlyStapAIsHandedOverEmptyWhenForced) {
  ASSERT_EQ(In(Hex("80 62 00 0B | 00 00 0B B8 | 11 22 33 44 | 78")), 0);
  EXPECT_TRUE(sink.calls.empty());
  // 0 means that a unit was found for the timestamp, even an empty one, and 1 that nothing was
  // left to hand over. The second call shows that the first used the packet up.
  EXPECT_EQ(session.ForceHandover(3000), 0);
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_TRUE(sink.calls[0].payload.empty());
  EXPECT_EQ(sink.calls[0].kind, 0);
  EXPECT_EQ(session.ForceHandover(3000), 1);
}

TEST_F(SvcSessionTest, ForcedStapAIsSizedFromItsUnits) {
  // Three units of size 0 need 12 octets of start codes in a 7-octet
  // payload; one cut unit follows.
  Bytes wire = Hex("80 62 00 0B | 00 00 0B B8 | 11 22 33 44 | 78 00 00 00 00 00 00 00 04 AA BB");
  CVlxRtpPacket packet(wire.data(), static_cast<int>(wire.size()));
  // This path joins all units into one sink call, where InputReceivedData makes one call per unit.
  // The 11 payload octets grow to 4 * 4 + 2 = 18, so an output buffer sized from the payload would
  // be too short.
  session.splitAUPacket(&packet);
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].payload, Hex("00 00 00 01 | 00 00 00 01 | 00 00 00 01 | 00 00 00 01 AA BB"));
  EXPECT_EQ(sink.calls[0].kind, 1);
}

TEST_F(SvcSessionTest, FragmentsCompleteOnTheLastMissingOne) {
  ASSERT_EQ(In(Fragment(20, 0x85, 100, 0xA1)), 0);
  ASSERT_EQ(In(Fragment(22, 0x45, 50, 0xA3)), 0);
  EXPECT_TRUE(sink.calls.empty());
  ASSERT_EQ(In(Fragment(21, 0x05, 100, 0xA2)), 0);
  ASSERT_EQ(sink.calls.size(), 1u);
  // The NAL header is rebuilt from two octets: the top bits 60 of indicator 7C and type 5 from the
  // FU header give 65. It appears once, before the pieces in sequence order and not in arrival
  // order.
  const Bytes want = Cat(Cat(Cat(Hex("00 00 00 01 65"), Bytes(100, 0xA1)), Bytes(100, 0xA2)), Bytes(50, 0xA3));
  EXPECT_EQ(sink.calls[0].payload, want);
  EXPECT_EQ(sink.calls[0].kind, 0);
  EXPECT_EQ(sink.calls[0].seq, 20);
  EXPECT_EQ(session.ForceHandover(3000), 1);  // already delivered
}

TEST_F(SvcSessionTest, LostEndFragmentIsForcedOutIncomplete) {
  In(Fragment(20, 0x85, 100, 0xA1));
  In(Fragment(21, 0x05, 100, 0xA2));
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(session.ForceHandover(3000), 0);
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].payload, Cat(Cat(Hex("00 00 00 01 65"), Bytes(100, 0xA1)), Bytes(100, 0xA2)));
  EXPECT_EQ(sink.calls[0].kind, 1);
  EXPECT_EQ(session.ForceHandover(3000), 1);
}

TEST_F(SvcSessionTest, LostStartFragmentLeavesNoUnit) {
  In(Fragment(21, 0x05, 100, 0xA2));
  In(Fragment(22, 0x45, 50, 0xA3));
  // Without the start fragment even a forced hand-over finds no unit, whereas a missing end still
  // gives a cut one.
  EXPECT_EQ(session.ForceHandover(3000), 1);
  EXPECT_TRUE(sink.calls.empty());
}

TEST_F(SvcSessionTest, ShortMiddleFragmentAddsNothing) {
  In(Fragment(20, 0x85, 10, 0xA1));
  // The packet fills number 21, so the run from 20 to 22 has no gap and the unit counts as
  // complete.
  In(RtpPacket(98, 21, 3000, {0x7C}));  // no FU header
  In(Fragment(22, 0x45, 5, 0xA3));
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].payload, Cat(Cat(Hex("00 00 00 01 65"), Bytes(10, 0xA1)), Bytes(5, 0xA3)));
  EXPECT_EQ(sink.calls[0].kind, 0);
}

TEST_F(SvcSessionTest, PacketsWithoutAUnitHandNothingOver) {
  RtpTraceLines trace;
  // Input returns 0 for each of these packets, so the return value does not tell whether a unit
  // came out. Just the unknown type 25 is logged.
  EXPECT_EQ(In(RtpPacket(98, 30, 4000, {})), 0);         // no payload octet
  EXPECT_EQ(In(RtpPacket(98, 31, 4000, {0x7C})), 0);     // FU-A without FU header
  EXPECT_EQ(In(RtpPacket(98, 32, 4000, {0x7C, 0x05})), 0);  // a middle fragment alone
  EXPECT_EQ(In(RtpPacket(98, 40, 5000, {0x19, 0x00})), 0);  // STAP-B
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_FALSE(session.isStartSeq(30));
  EXPECT_FALSE(session.isEndSeq(30));
  EXPECT_FALSE(session.isStartSeq(31));
  EXPECT_EQ(session.ForceHandover(4000), 1);
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{"VLX Warning: [VlxRtp]: CMMRTPSession4SVC::dealPacket payload type is unknown, "
                                      "type = 25"}));
}

TEST_F(SvcSessionTest, StartFragmentWithoutBytesIsNotHandedOver) {
  RtpTraceLines trace;
  In(RtpPacket(98, 50, 6000, {0x7C, 0xC5}));  // S and E, nothing after the FU header
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"VLX Warning: [VlxRtp]: CMMRTPSession4SVC::deliveFUPacket "
                                                   "Payload size less than header size"}));
  // A forced hand-over counts the unit though it gives nothing, so it is
  // never marked delivered.
  EXPECT_EQ(session.ForceHandover(6000), 0);
  EXPECT_EQ(session.ForceHandover(6000), 0);
  EXPECT_TRUE(sink.calls.empty());
}

// A stream of single, STAP-A and FU-A units, shuffled: each NAL unit comes
// out once, complete, when the last packet of its unit arrives.
TEST_F(SvcSessionTest, ShuffledStreamDeliversEachUnitOnceInCompletionOrder) {
  // The seed fixes the generator, but std::shuffle may order differently between standard
  // libraries. The expected order is therefore worked out from the shuffled packets and not
  // written down.
  std::mt19937 rng(135);
  struct Sent {
    Bytes wire;
    int unit;
  };
  std::vector<Sent> packets;
  std::vector<std::vector<Bytes>> nals;  // per unit, what the sink must see
  // Units 0 to 2 take 1 + 1 + 4 numbers, up to 65535, so unit 3 starts at 0.
  uint16_t seq = 65530;                  // wraps during the stream
  for (int u = 0; u < 60; ++u) {
    const uint32_t ts = 90u * 33u * static_cast<uint32_t>(u);
    const uint8_t fill = static_cast<uint8_t>(u);
    std::vector<Bytes> out;
    switch (u % 3) {
      case 0: {
        const Bytes nal = Cat({0x41}, Bytes(5 + u % 7, fill));
        packets.push_back({RtpPacket(98, seq++, ts, nal), u});
        out.push_back(Cat(Hex("00 00 00 01"), nal));
        break;
      }
      case 1: {
        const Bytes a = Cat({0x67}, Bytes(3, fill)), b = Cat({0x68}, Bytes(2, fill));
        Bytes payload = {0x78, 0x00, static_cast<uint8_t>(a.size())};
        payload = Cat(Cat(payload, a), {0x00, static_cast<uint8_t>(b.size())});
        payload = Cat(payload, b);
        packets.push_back({RtpPacket(98, seq++, ts, payload), u});
        out.push_back(Cat(Hex("00 00 00 01"), a));
        out.push_back(Cat(Hex("00 00 00 01"), b));
        break;
      }
      default: {
        // Gives 2 to 5 fragments, so none is both start and end. With four, the FU headers are 85,
        // 05, 05 and 45.
        const int n = 2 + u % 4;
        Bytes nal = {0x65};
        for (int f = 0; f < n; ++f) {
          const uint8_t fu = static_cast<uint8_t>(0x05 | (f == 0 ? 0x80 : 0) | (f == n - 1 ? 0x40 : 0));
          const Bytes piece(7, static_cast<uint8_t>(fill + f));
          packets.push_back({RtpPacket(98, seq++, ts, Cat({0x7C, fu}, piece)), u});
          nal = Cat(nal, piece);
        }
        out.push_back(Cat(Hex("00 00 00 01"), nal));
      }
    }
    nals.push_back(out);
  }
  std::shuffle(packets.begin(), packets.end(), rng);
  // Where each unit's last packet arrives.
  std::map<int, size_t> completes_at;
  // Later packets overwrite earlier entries, which leaves the index of the last arrival for each
  // unit.
  for (size_t i = 0; i < packets.size(); ++i) completes_at[packets[i].unit] = i;
  std::vector<std::pair<size_t, int>> order;
  for (auto [unit, at] : completes_at) order.push_back({at, unit});
  std::sort(order.begin(), order.end());
  std::vector<Bytes> want;
  for (auto [at, unit] : order)
    for (const Bytes& nal : nals[unit]) want.push_back(nal);

  for (size_t i = 0; i < packets.size(); ++i) ASSERT_EQ(In(packets[i].wire, 1000 + i), 0);
  std::vector<Bytes> got;
  for (const SinkCall& c : sink.calls) {
    EXPECT_EQ(c.kind, 0);
    got.push_back(c.payload);
  }
  EXPECT_EQ(got, want);
}

TEST(SvcSessionFactory, BuildsKindTwoOnly) {
  RecordingSink sink;
  IVlxRTPSession* session = nullptr;
  CreateVlxRTPSession(&session, &sink, 7, 2);
  ASSERT_NE(session, nullptr);
  EXPECT_NE(dynamic_cast<CMMRTPSession4SVC*>(session), nullptr);
  DestroyVlxRTPSession(session);
  for (int kind : {1, 3}) {
    RtpTraceLines trace;
    // A non-null start value, never dereferenced, shows that the factory itself writes null for a
    // kind it does not support.
    IVlxRTPSession* other = reinterpret_cast<IVlxRTPSession*>(&sink);
    CreateVlxRTPSession(&other, &sink, 7, kind);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"VLX Warning: [VlxRtp]: CreateVlxRTPSession rtp version isn't "
                                                     "support, version = " +
                                                     std::to_string(kind)}));
  }
  DestroyVlxRTPSession(nullptr);
}

}  // namespace

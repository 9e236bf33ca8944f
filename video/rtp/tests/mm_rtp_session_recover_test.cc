// FEC recovery on the receive side: XOR and Reed-Solomon rebuilds, what
// keeps or drops an FEC packet, rebuilt packets that must not be kept, and
// whole streams sent by the send half, shuffled, duplicated and cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/rtp/mm_rtp_session_svc.h"
#include "video/rtp/rtp_fec_packet.h"
#include "video/rtp/tests/mm_rtp_session_test_util.h"
#include "video/rtp/tests/vlx_rtp_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvx_testing::Hex;

constexpr unsigned int kSsrc = 0x11223344;  // RtpPacket's

class RecvSession : public CMMRTPSession4SVC {
 public:
  RecvSession(IVlxRTPSessionSink* sink, unsigned long fecType) : CMMRTPSession4SVC(sink, kSsrc) { SetFecType(fecType); }
  size_t Fecs() const { return m_fecList.size(); }
  bool HasMedia(uint16_t seq) const { return m_mediaList.count(seq) != 0; }
  int Feed(const Bytes& b, unsigned long now = 1000) {
    Bytes copy = b;
    return InputReceivedData(copy.data(), static_cast<int>(copy.size()), now);
  }
};

class SendSession : public CMMRTPSession4SVC {
 public:
  explicit SendSession(unsigned long fecType) : CMMRTPSession4SVC(nullptr, kSsrc) { SetFecType(fecType); }
  void SetFecCounter(uint16_t seq) { m_fecSeq = seq; }
};

Bytes Wire(const CVlxRtpPacket& p) { return Bytes(p.get_buffer(), p.get_buffer() + p.get_packet_size()); }

// A single NAL unit packet with its own bytes.
Bytes Media(uint16_t seq, uint32_t ts = 3000, size_t n = 30) {
  return RtpPacket(98, seq, ts, Cat({0x41}, Filled(n, static_cast<uint8_t>(seq))), true);
}

PacketArray Packets(const std::vector<Bytes>& wires) {
  PacketArray a(static_cast<int>(wires.size()), 1300);
  for (size_t i = 0; i < wires.size(); ++i) {
    Bytes w = wires[i];
    a[static_cast<int>(i)].from_buffer(w.data(), static_cast<int>(w.size()));
  }
  return a;
}

Bytes XorFec(const std::vector<Bytes>& protectedPackets, uint16_t fecSeq = 500) {
  SendSession s(0);
  s.SetFecCounter(fecSeq);
  PacketArray group = Packets(protectedPackets);
  CRTPFECPacket fec(1400);
  const unsigned int mask = (1u << protectedPackets.size()) - 1;
  EXPECT_EQ(s.CreateXorFecPackets(group.data(), group.size(), mask, &fec), 0);
  return Wire(fec);
}

std::vector<Bytes> RsFec(const std::vector<Bytes>& group, int m, uint16_t fecSeq = 700) {
  SendSession s(1);
  s.SetFecCounter(fecSeq);
  PacketArray media = Packets(group);
  PacketArray fecs(m, 1400);
  EXPECT_EQ(s.CreateRsFecPackets(media.data(), media.size(), fecs.data(), m), 0);
  std::vector<Bytes> out;
  for (int i = 0; i < m; ++i) out.push_back(Wire(fecs[i]));
  return out;
}

// The NAL unit the sink gets for a packet: start code and payload.
Bytes Unit(const Bytes& wire) { return Cat({0, 0, 0, 1}, Bytes(wire.begin() + 12, wire.end())); }

std::map<uint16_t, Bytes> Units(const RecordingSink& sink) {
  std::map<uint16_t, Bytes> out;
  for (const SinkCall& c : sink.calls) {
    EXPECT_EQ(c.kind, 0);
    EXPECT_TRUE(out.emplace(c.seq, c.payload).second) << "handed over twice: " << c.seq;
  }
  return out;
}

size_t Count(const RtpTraceLines& trace, const std::string& part) {
  return static_cast<size_t>(std::count_if(trace.lines.begin(), trace.lines.end(),
                                           [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST(SessionRecoverXor, RebuildsTheOneMissingPacketOnArrival) {
  RecordingSink sink;
  RecvSession s(&sink, 0);
  std::vector<Bytes> group;
  for (uint16_t q = 100; q <= 104; ++q) group.push_back(Media(q));
  for (int i : {0, 1, 3, 4}) ASSERT_EQ(s.Feed(group[i]), 0);
  RtpTraceLines trace;
  ASSERT_EQ(s.Feed(XorFec(group)), 0);
  ASSERT_EQ(sink.calls.size(), 5u);
  EXPECT_EQ(sink.calls.back().seq, 102);
  EXPECT_EQ(sink.calls.back().payload, Unit(group[2]));
  EXPECT_EQ(s.Fecs(), 0u);
  EXPECT_EQ(s.GetStatistics().recoveredMedia, 1u);
  EXPECT_EQ(Count(trace,
                  "CMMRTPSessionBase::recoverPacketWithXORFEC recoveredSeq = 102, recoveredTS = 3000, "
                  "sourceID = 287454020"),
            1u);
  ASSERT_EQ(s.Feed(group[2]), 0);  // the real one is a duplicate now
  EXPECT_EQ(sink.calls.size(), 5u);
}

TEST(SessionRecoverXor, KeptUntilALatePacketLeavesOneMissing) {
  RecordingSink sink;
  RecvSession s(&sink, 0);
  std::vector<Bytes> group;
  for (uint16_t q = 100; q <= 104; ++q) group.push_back(Media(q));
  for (int i : {0, 1, 4}) s.Feed(group[i]);
  s.Feed(XorFec(group));
  EXPECT_EQ(s.Fecs(), 1u);
  EXPECT_FALSE(s.HasMedia(102));
  s.Feed(group[3]);
  EXPECT_EQ(s.Fecs(), 0u);
  EXPECT_EQ(Units(sink)[102], Unit(group[2]));
}

TEST(SessionRecoverXor, ChainedRebuilds) {
  RecordingSink sink;
  RecvSession s(&sink, 0);
  const Bytes p1 = Media(1), p2 = Media(2), p3 = Media(3);
  s.Feed(XorFec({p2, p3}, 600));  // B: two missing
  EXPECT_EQ(s.Fecs(), 1u);
  s.Feed(p1);
  s.Feed(XorFec({p1, p2}, 601));  // A rebuilds 2, and then B rebuilds 3
  EXPECT_EQ(s.Fecs(), 0u);
  auto units = Units(sink);
  EXPECT_EQ(units.size(), 3u);
  EXPECT_EQ(units[2], Unit(p2));
  EXPECT_EQ(units[3], Unit(p3));
  EXPECT_EQ(s.GetStatistics().recoveredMedia, 2u);
}

TEST(SessionRecoverXor, RebuildsCsrcsAndExtension) {
  RecordingSink sink;
  RecvSession s(&sink, 0);
  // CC 2, X set, payload type 98, a one-octet-element extension of one word.
  const Bytes rich =
      Hex("92 62 00 0A | 00 00 0B B8 | 11 22 33 44 | 00 00 00 01 | 00 00 00 02 |"
          "BE DE 00 01 | 10 AB 00 00 | 41 01 02 03 04 05");
  // The present packet has a CSRC of its own, so the count must be undone.
  const Bytes plain = Cat(Hex("81 62 00 0B | 00 00 0B B8 | 11 22 33 44 | 00 00 00 09 | 41"), Filled(40, 9));
  ASSERT_EQ(s.Feed(plain), 0);
  s.Feed(XorFec({rich, plain}));
  ASSERT_TRUE(s.HasMedia(10));
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[1].header, Bytes(rich.begin(), rich.begin() + 28));
  EXPECT_EQ(sink.calls[1].payload, Cat({0, 0, 0, 1}, Bytes(rich.begin() + 28, rich.end())));
}

// An XOR packet over consecutive packets from the first one on, laid out
// field by field, not by the send half.
Bytes HandXorFec(const std::vector<Bytes>& ps, uint16_t fecSeq) {
  uint8_t bits = 0, marker = 0, pt = 0;
  uint16_t length = 0;
  uint32_t ts = 0, latest = 0;
  size_t longest = 0;
  const auto get32 = [](const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
  };
  for (const Bytes& q : ps) {
    bits ^= q[0] & 0x3F;
    marker ^= q[1] & 0x80;
    pt ^= q[1] & 0x7F;
    length ^= uint16_t(q.size() - 12);
    ts ^= get32(q, 4);
    latest = std::max(latest, get32(q, 4));
    longest = std::max(longest, q.size() - 12);
  }
  const uint32_t mask = ((1u << ps.size()) - 1) << (24 - ps.size());
  Bytes f = {uint8_t(0x80 | bits), uint8_t(marker | 111), uint8_t(fecSeq >> 8), uint8_t(fecSeq),
             uint8_t(latest >> 24), uint8_t(latest >> 16), uint8_t(latest >> 8), uint8_t(latest),
             0x11, 0x22, 0x33, 0x44, ps[0][2], ps[0][3], uint8_t(length >> 8), uint8_t(length),
             pt, uint8_t(mask >> 16), uint8_t(mask >> 8), uint8_t(mask),
             uint8_t(ts >> 24), uint8_t(ts >> 16), uint8_t(ts >> 8), uint8_t(ts)};
  Bytes parity(longest, 0);
  for (const Bytes& q : ps)
    for (size_t k = 12; k < q.size(); ++k) parity[k - 12] ^= q[k];
  return Cat(f, parity);
}

// The marker bit is rebuilt from the recovery bit like any other: a marked
// packet between unmarked ones, and an unmarked one beside a marked one,
// come back as they were sent, whichever of the three is lost.
TEST(SessionRecoverXor, RebuildsTheMarkerBitOfTheLostPacket) {
  const std::vector<Bytes> group = {
      RtpPacket(98, 30, 3000, Cat({0x41}, Filled(20, 1)), false),
      RtpPacket(98, 31, 3000, Cat({0x41}, Filled(33, 2)), true),
      RtpPacket(98, 32, 6000, Cat({0x41}, Filled(9, 3)), false),
  };
  const Bytes fec = HandXorFec(group, 800);
  EXPECT_EQ(XorFec(group, 800), fec) << "the send half lays the packet out as written";
  for (size_t lost = 0; lost < group.size(); ++lost) {
    SCOPED_TRACE("lost " + std::to_string(lost));
    RecordingSink sink;
    RecvSession s(&sink, 0);
    for (size_t i = 0; i < group.size(); ++i)
      if (i != lost) ASSERT_EQ(s.Feed(group[i]), 0);
    ASSERT_EQ(s.Feed(fec), 0);
    ASSERT_EQ(sink.calls.size(), 3u);
    const SinkCall& rebuilt = sink.calls.back();
    EXPECT_EQ(rebuilt.seq, 30 + lost);
    EXPECT_EQ(rebuilt.header, Bytes(group[lost].begin(), group[lost].begin() + 12));
    EXPECT_EQ(rebuilt.payload, Unit(group[lost]));
  }
}

// One XOR packet over the single packet 50, with one field changed so that
// the rebuild would not be a packet.
struct BadRebuild {
  const char* name;
  int offset;  // into the FEC packet
  uint8_t value;
};

class SessionRecoverXorBad : public ::testing::TestWithParam<BadRebuild> {};

TEST_P(SessionRecoverXorBad, IsDropped) {
  RecordingSink sink;
  RecvSession s(&sink, 0);
  Bytes fec = XorFec({Media(50, 3000, 10)});
  fec[GetParam().offset] = GetParam().value;
  RtpTraceLines trace;
  EXPECT_EQ(s.Feed(fec), 0);
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_FALSE(s.HasMedia(50));
  EXPECT_EQ(s.Fecs(), 0u);  // it did its work, though for nothing
  EXPECT_EQ(s.GetStatistics().recoveredMedia, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionRecoverXorBad,
    ::testing::Values(BadRebuild{"LengthPastTheBuffer", 15, 0xFF},    // length recovery low octet
                      BadRebuild{"ExtensionPastTheLength", 0, 0x90},  // X set: BE DE would be read from payload
                      BadRebuild{"CsrcsPastTheLength", 0, 0x8F}, BadRebuild{"ReservedPayloadType", 16, 72}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionRecoverXor, ShortFecPacketsAreDroppedUnread) {
  for (unsigned long type : {0ul, 1ul}) {
    RecvSession s(nullptr, type);
    const size_t header = type == 0 ? 24 : 20;
    EXPECT_EQ(s.Feed(RtpPacket(111, 9, 3000, Bytes(header - 13, 0xFF))), -1) << type;
    EXPECT_EQ(s.Feed(RtpPacket(111, 9, 3000, Bytes(header - 12, 0))), 0) << type;
    EXPECT_EQ(s.Fecs(), 0u);
  }
}

TEST(SessionRecoverXor, FecListIsBounded) {
  RecvSession s(nullptr, 0);
  // Each packet protects two packets that never come.
  for (int i = 0; i < 513; ++i) {
    Bytes fec = XorFec({Media(static_cast<uint16_t>(2 * i)), Media(static_cast<uint16_t>(2 * i + 1))},
                       static_cast<uint16_t>(10000 + i));
    s.Feed(fec);
  }
  EXPECT_EQ(s.Fecs(), CMMRTPSessionBase::kMaxFecList);
}

TEST(SessionRecoverRs, TwoLostBothParityReceived) {
  RecordingSink sink;
  RecvSession s(&sink, 1);
  std::vector<Bytes> group = {Media(20, 3000, 300), Media(21, 3000, 900), Media(22, 3000, 40), Media(23, 3000, 700)};
  std::vector<Bytes> fec = RsFec(group, 2);
  s.Feed(group[0]);
  s.Feed(group[3]);
  s.Feed(fec[1]);
  EXPECT_EQ(s.Fecs(), 1u);
  RtpTraceLines trace;
  s.Feed(fec[0]);
  EXPECT_EQ(s.Fecs(), 0u);
  auto units = Units(sink);
  EXPECT_EQ(units[21], Unit(group[1]));
  EXPECT_EQ(units[22], Unit(group[2]));
  EXPECT_EQ(Count(trace, "recoverPacketWithRSFEC recoveredSeq"), 2u);
}

TEST(SessionRecoverRs, ThreeLostThenOneLate) {
  RecordingSink sink;
  RecvSession s(&sink, 1);
  std::vector<Bytes> group = {Media(65534, 9, 100), Media(65535, 9, 50), Media(0, 9, 70), Media(1, 9, 10)};
  std::vector<Bytes> fec = RsFec(group, 2);
  s.Feed(group[2]);
  s.Feed(fec[0]);
  s.Feed(fec[1]);
  EXPECT_EQ(s.Fecs(), 2u);
  s.Feed(group[0]);
  auto units = Units(sink);
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[65535], Unit(group[1]));
  EXPECT_EQ(units[1], Unit(group[3]));
  EXPECT_EQ(s.Fecs(), 0u);  // one used, the other found nothing missing
}

// An RS packet with its header set by hand: SN base, index, count, mask.
Bytes RsHeader(uint16_t seq, uint16_t base, uint8_t index, uint8_t m, uint8_t k, const Bytes& parity) {
  return RtpPacket(111, seq, 3000,
                   Cat({static_cast<uint8_t>(base >> 8), static_cast<uint8_t>(base), 0, 0, index, m, k, 0}, parity));
}

TEST(SessionRecoverRs, GroupSizes) {
  RecvSession s(nullptr, 1);
  RtpTraceLines trace;
  s.Feed(RsHeader(900, 0, 0, 2, 255, Bytes(42, 0)));
  EXPECT_EQ(s.Fecs(), 0u);
  EXPECT_EQ(Count(trace, "recoverPacketWithRSFEC total number of packet and fec is over 256."), 1u);

  // 254 media packets, one of them missing, and the first parity packet:
  // 254 present, but no model for (254, 256).
  for (int i = 1; i < 254; ++i) s.Feed(Media(static_cast<uint16_t>(1000 + i), 3000, 17));
  s.Feed(RsHeader(901, 1000, 0, 2, 254, Bytes(30, 0)));
  EXPECT_EQ(s.Fecs(), 1u);
  EXPECT_EQ(Count(trace, "recoverPacketWithRSFEC get rs model failed, k = 254, n = 256"), 1u);
}

TEST(SessionRecoverRs, ShortParityPayload) {
  RecordingSink sink;
  RecvSession s(&sink, 1);
  s.Feed(Media(30, 3000, 100));
  Bytes fec = RsHeader(800, 30, 0, 1, 2, Bytes(100, 0));  // 100 < the 113 octets of packet 30
  RtpTraceLines trace;
  s.Feed(fec);
  EXPECT_EQ(Count(trace,
                  "fec payoad size is dubitable, fecPayloadSize = 100, maxPacketLen = 113, "
                  "maxFecPayloadLen = 100"),
            1u);
  EXPECT_EQ(s.Fecs(), 0u);
  EXPECT_EQ(sink.calls.size(), 1u);
}

TEST(SessionRecoverRs, BadDecodedLengthBuildsNoPacket) {
  // With k = 1 the parity is the packet itself and its length the recover
  // length, so the decoded length is whatever that field says.
  for (uint16_t length : {uint16_t{5}, uint16_t{60}}) {
    RecordingSink sink;
    RecvSession s(&sink, 1);
    Bytes fec = RsFec({Media(40, 3000, 30)}, 1)[0];
    fec[14] = static_cast<uint8_t>(length >> 8);
    fec[15] = static_cast<uint8_t>(length);
    RtpTraceLines trace;
    s.Feed(fec);
    EXPECT_TRUE(sink.calls.empty()) << length;
    EXPECT_EQ(Count(trace,
                    "recover seq number is differ with request, fecSeq = 700, fecIndex = 0, fecBaseSeq = "
                    "700, fecNum = 1, packetBaseSeq = 40, packetNum = 1"),
              1u)
        << length;
  }
}

// A stream of pictures as the packer sends it: picture 0 is SPS and PPS in
// one STAP-A packet and a 2,500-octet IDR unit in FU-A fragments, the
// others one P slice each. Every group of k media packets gets FEC.
struct Stream {
  std::vector<Bytes> nals;
  std::vector<std::vector<Bytes>> groups;  // media packets, then FEC packets
  std::vector<int> mediaInGroup;
};

Stream Build(unsigned long fecType, int k, int m) {
  SendSession s(fecType);
  Stream st;
  std::vector<Bytes> media;
  auto take = [&](CVlxRtpPacket& p) { media.push_back(Wire(p)); };
  Bytes sps = Cat({0x67}, Filled(9, 1)), pps = Cat({0x68}, Filled(3, 2));
  Bytes idr = Cat({0x65}, Filled(2499, 3));
  st.nals = {sps, pps, idr};
  CVlxRtpPacket p(1400);
  int lengths[] = {static_cast<int>(sps.size()), static_cast<int>(pps.size())};
  unsigned char* both[] = {sps.data(), pps.data()};
  EXPECT_EQ(s.CreateStapaPacket(0, 2, lengths, both, &p), 0);
  take(p);
  PacketArray fu(3, 1400);
  EXPECT_EQ(s.CreateFuaPackets(0, 2500, idr.data(), 3, fu.data()), 0);
  for (int i = 0; i < 3; ++i) take(fu[i]);
  for (int pic = 1; pic <= 17; ++pic) {
    Bytes slice = Cat({0x41}, Filled(static_cast<size_t>(200 + 61 * pic), static_cast<uint8_t>(pic)));
    st.nals.push_back(slice);
    EXPECT_EQ(s.CreateSinglePacket(3000u * pic, static_cast<int>(slice.size()), slice.data(), &p), 0);
    take(p);
  }
  for (size_t at = 0; at < media.size(); at += static_cast<size_t>(k)) {
    std::vector<Bytes> group(media.begin() + static_cast<long>(at),
                             media.begin() + static_cast<long>(std::min(media.size(), at + k)));
    PacketArray g = Packets(group);
    const int n = static_cast<int>(group.size());
    st.mediaInGroup.push_back(n);
    if (fecType == 1) {
      PacketArray fecs(m, 1400);
      EXPECT_EQ(s.CreateRsFecPackets(g.data(), n, fecs.data(), m), 0);
      for (int i = 0; i < m; ++i) group.push_back(Wire(fecs[i]));
    } else {
      CRTPFECPacket fec(1400);
      EXPECT_EQ(s.CreateXorFecPackets(g.data(), n, (1u << n) - 1, &fec), 0);
      group.push_back(Wire(fec));
    }
    st.groups.push_back(group);
  }
  return st;
}

void RoundTrip(unsigned long fecType, int k, int m, unsigned seed) {
  Stream st = Build(fecType, k, m);
  std::mt19937 rng(seed);
  std::vector<Bytes> wire;
  for (size_t g = 0; g < st.groups.size(); ++g) {
    std::vector<Bytes> group = st.groups[g];
    // Drop up to m of the group's media packets; the FEC packets all come.
    std::vector<size_t> order(static_cast<size_t>(st.mediaInGroup[g]));
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    const size_t drop = std::min<size_t>(order.size() - 1, rng() % (m + 1));
    std::vector<bool> dropped(group.size(), false);
    for (size_t i = 0; i < drop; ++i) dropped[order[i]] = true;
    for (size_t i = 0; i < group.size(); ++i)
      if (!dropped[i]) wire.push_back(group[i]);
  }
  for (size_t i = 0, n = wire.size(); i < n; i += 4) wire.push_back(wire[i]);  // duplicates
  std::shuffle(wire.begin(), wire.end(), rng);

  RecordingSink sink;
  RecvSession s(&sink, fecType);
  for (const Bytes& b : wire) ASSERT_GE(s.Feed(b), 0);
  std::vector<Bytes> got;
  for (const SinkCall& c : sink.calls) {
    EXPECT_EQ(c.kind, 0);
    got.push_back(c.payload);
  }
  std::vector<Bytes> want;
  for (const Bytes& n : st.nals) want.push_back(Cat({0, 0, 0, 1}, n));
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want) << "seed " << seed;
}

TEST(SessionRoundTrip, ReedSolomonUpToMLostPerGroup) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) RoundTrip(1, 5, 2, seed);
}

TEST(SessionRoundTrip, XorOneLostPerGroup) {
  for (unsigned seed : {5u, 6u, 7u}) RoundTrip(0, 4, 1, seed);
}

}  // namespace

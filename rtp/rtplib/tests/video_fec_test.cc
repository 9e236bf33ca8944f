/*
 * Sends frames through one CRtpSessionFec, feeds the packets to a second one with some lost, late
 * or damaged, and compares what comes out with what went in. Send() returns only the packets its
 * own call added to the out sink; Receive() hands over one packet, and finished frames land in the
 * in sink with kind 0 when whole and 1 when forced out incomplete. Both sessions keep state
 * between calls, so frame indexes in a test must follow one another. The FecRecordsTest group
 * works on the packet records directly, without a session.
 */
#include "rtp/rtplib/video_fec.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rtp/rtplib/rtp_session_fec.h"
#include "rtp/rtplib/tests/rtp_test_support.h"

namespace {

using rtp_test::Bytes;
using rtp_test::Hex;

constexpr unsigned kSender = 0x00050001;

std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
// Installed for all four trace functions, so Logged() can search every captured line; text beyond
// 1023 characters is cut.
int Capture(const char*, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Lines().push_back(text);
  return 0;
}
bool Logged(const std::string& part) {
  for (const std::string& l : Lines()) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

// One frame to send: its NAL units.
struct Frame {
  std::vector<Bytes> units;
  uint8_t index;
  int32_t fec_type = 0;
  Bytes joined() const {
    Bytes all;
    for (const Bytes& u : units) all.insert(all.end(), u.begin(), u.end());
    return all;
  }
};

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The seed shifts the byte pattern, so units swapped or mixed up in a rebuilt frame show in the
// comparison. n must be at least 1 because the first byte is written unconditionally.
Bytes Unit(size_t n, uint8_t seed) {
  Bytes b(n);
  b[0] = 0x41;
  for (size_t i = 1; i < n; ++i) b[i] = static_cast<uint8_t>(seed * 31 + i);
  return b;
}

class VideoFecTest : public rtp_test::RtpTest {
 protected:
  void SetUp() override {
    RtpTest::SetUp();
    Lines().clear();
    CCmT120Trace::instance()->set_functions_for_testing(&Capture, &Capture, &Capture, &Capture);
    sender = std::make_unique<CRtpSessionFec>(&out, 1, 0x1000, false, 0, false);
    receiver = std::make_unique<CRtpSessionFec>(&in, 1, 0x2000, false, 0, false);
    receiver->SetReady();
  }
  void TearDown() override {
    // The sessions go first, while the sinks they point to and the trace hooks are still in place.
    sender.reset();
    receiver.reset();
    CCmT120Trace::instance()->set_functions_for_testing(nullptr, nullptr, nullptr, nullptr);
    RtpTest::TearDown();
  }
  // Sends a frame; answers the packets it made.
  std::vector<Bytes> Send(const Frame& f, uint8_t sliceCount = 0, unsigned timestamp = 0) {
    Bytes data = f.joined();
    std::vector<uint32_t> lengths;
    for (const Bytes& u : f.units) lengths.push_back(static_cast<uint32_t>(u.size()));
    SliceInformation info;
    info.data = data.data();
    info.nal_count = static_cast<uint32_t>(f.units.size());
    info.nal_lengths = lengths.data();
    info.fec_type = f.fec_type;
    // 0 stands for one slice per unit; parameter sets pass 1 because their two units travel as a
    // single slice.
    info.slice_count = sliceCount != 0 ? sliceCount : static_cast<uint8_t>(f.units.size());
    info.frame_index = f.index;
    info.nri = 3;
    info.nal_type = 1;
    // The sender fills the last two bytes with the packet's index and the packet count: three
    // fragments carry 00 03, 01 03 and 02 03.
    unsigned char ext[4] = {0x45, 0x03, 0, 0};
    const size_t before = out.sent.size();
    sender->PackData(info, kSender, 96, ext, 4, timestamp);
    return std::vector<Bytes>(out.sent.begin() + static_cast<long>(before), out.sent.end());
  }
  void Receive(const Bytes& packet) {
    Bytes copy = packet;
    receiver->InputReceivedRtpData(copy.data(), static_cast<unsigned>(copy.size()), 0);
  }
  static uint16_t Seq(const Bytes& p) { return static_cast<uint16_t>(p[2] << 8 | p[3]); }
  static uint32_t Ts(const Bytes& p) { return rtp_test::Get32(p.data() + 4); }
  static bool IsFec(const Bytes& p) { return (p[1] & 0x7F) == 110; }
  // Delivered frames start with 12 bytes of RTP header, 4 of extension header and 4 of extension
  // data, hence 20. Sent data packets have 4 more info bytes, hence the 24 in the size checks.
  Bytes Payload(size_t i) const {
    const Bytes& b = in.received.at(i).bytes;
    return Bytes(b.begin() + 20, b.end());
  }

  rtp_test::PlcRecordingSink out, in;
  std::unique_ptr<CRtpSessionFec> sender, receiver;
};

TEST_F(VideoFecTest, PacketLayouts) {
  Frame f{{Hex("65 01 02 03 04")}, 0, 32};
  const std::vector<Bytes> sent = Send(f);
  ASSERT_EQ(sent.size(), 2u);  // the data packet and a repeat of it
  const Bytes& data = sent[0];
  // V=2 X | PT 96 | seq | ts | SSRC | profile 0, one word | info 0-3 | info 4-7 | NAL
  ASSERT_EQ(data.size(), 12u + 8 + 4 + 5);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 2), Hex("90 60"));
  EXPECT_EQ(Bytes(data.begin() + 8, data.end()),
            Hex("00050001 0000 0001 45 03 00 01  01 00 D3 00  6501020304"));
  const Bytes& fec = sent[1];
  ASSERT_EQ(fec.size(), 12u + 8 + 13);
  EXPECT_EQ(Bytes(fec.begin(), fec.begin() + 2), Hex("80 6E"));
  EXPECT_EQ(Seq(fec), Seq(data));  // the last data packet's number
  EXPECT_EQ(Ts(fec), Ts(data));
  // SN base | length recovery 13 | PT 96 | mask: the base | protected data
  const Bytes header = {data[2], data[3], 0x00, 0x0D, 0x60, 0x80, 0x00, 0x00};
  EXPECT_EQ(Bytes(fec.begin() + 12, fec.begin() + 20), header);
  EXPECT_EQ(Bytes(fec.begin() + 20, fec.end()), Hex("45030001 0100D300 6501020304"));
  // The priorities follow the nal_type 1 and NRI 3 that Send() sets, not the unit's own first
  // byte: 0x65 is type 5, which would give 13 and 12.
  EXPECT_EQ(out.priorities, (std::vector<unsigned char>{11, 10}));
}

// Type 32 pairs neighbours, and an odd count adds a pair of the first and last packet: five
// packets give (0,4), (0,1), (2,3). Type 64 chains the neighbours and closes the ring, so with
// five packets each one is covered twice. A lone packet under type 32 is simply repeated, and type
// 0 adds no FEC. The unit sizes 1148 and 1149 straddle the limit at which a unit is split.
TEST_F(VideoFecTest, SenderCases) {
  struct Case {
    const char* name;
    std::vector<size_t> units;
    int32_t fec_type;
    std::vector<size_t> nal_bytes;            // per data packet
    std::vector<std::vector<int>> protects;   // per FEC packet: data positions
  } cases[] = {
      {"1148 bytes", {1148}, 0, {1148}, {}},
      {"1149 bytes", {1149}, 0, {576, 573}, {}},
      {"64, n = 2", {10, 10}, 64, {10, 10}, {{0}, {0, 1}}},
      {"64, n = 5", {10, 10, 10, 10, 10}, 64, {10, 10, 10, 10, 10},
       {{0, 4}, {0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"32, n = 5", {10, 10, 10, 10, 10}, 32, {10, 10, 10, 10, 10}, {{0, 4}, {0, 1}, {2, 3}}},
      {"32, n = 4", {10, 10, 10, 10}, 32, {10, 10, 10, 10}, {{0, 1}, {2, 3}}},
      {"32, n = 1", {10}, 32, {10}, {{0}}},
      {"32, fragments", {1149, 10}, 32, {576, 573, 10}, {{0, 2}, {0, 1}}},
  };
  // Runs on across the cases because they share one sender, which refuses a frame whose index
  // skips ahead.
  uint8_t index = 0;
  for (const Case& c : cases) {
    Frame f{{}, index++, c.fec_type};
    for (size_t i = 0; i < c.units.size(); ++i) f.units.push_back(Unit(c.units[i], static_cast<uint8_t>(i)));
    const std::vector<Bytes> sent = Send(f);
    std::vector<Bytes> data, fec;
    for (const Bytes& p : sent) (IsFec(p) ? fec : data).push_back(p);
    ASSERT_EQ(data.size(), c.nal_bytes.size()) << c.name;
    for (size_t i = 0; i < data.size(); ++i) {
      EXPECT_EQ(data[i].size(), 24 + c.nal_bytes[i]) << c.name << " packet " << i;
    }
    ASSERT_EQ(fec.size(), c.protects.size()) << c.name;
    const uint16_t first = Seq(data[0]);
    for (size_t k = 0; k < fec.size(); ++k) {
      const Bytes& p = fec[k];
      std::vector<int> got;
      const uint16_t base = static_cast<uint16_t>(p[12] << 8 | p[13]);
      // The top bit of the 24 stands for the base number itself. For the pair (0,4) bits 23 and 19
      // are set, mask 0x880000, which reads back as positions 0 and 4. The cast to 16 bits keeps
      // the positions right when sequence numbers wrap.
      const uint32_t mask = uint32_t{p[17]} << 16 | uint32_t{p[18]} << 8 | p[19];
      for (int i = 0; i < 24; ++i) {
        if ((mask >> (23 - i)) & 1) got.push_back(static_cast<uint16_t>(base + i - first));
      }
      EXPECT_EQ(got, c.protects[k]) << c.name << " FEC " << k;
      EXPECT_EQ(Seq(p), Seq(data.back())) << c.name;
    }
  }
}

TEST_F(VideoFecTest, FragmentNumbering) {
  Frame f{{Unit(3000, 1)}, 0, 0};
  const std::vector<Bytes> sent = Send(f);
  ASSERT_EQ(sent.size(), 3u);
  // 3000 / 3 = 1000: index, count and packetisation 28 (NRI 3).
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i][18], i);
    EXPECT_EQ(sent[i][19], 3);
    EXPECT_EQ(sent[i][22], 0xDC);
    EXPECT_EQ(sent[i].size(), 24u + 1000);
  }
}

TEST_F(VideoFecTest, SenderTimestamps) {
  // The same object that Send() drives, so the direct calls further down see the state the sent
  // frames left behind.
  CVideoFec* fec = sender->GetExtension()->fec();
  const uint32_t start = fec->send_timestamp();
  Frame params{{Hex("6742001F"), Hex("68CE3C80")}, 255, 0};
  std::vector<Bytes> sent = Send(params, 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Ts(sent[0]), start);
  EXPECT_EQ(Bytes(sent[0].begin() + 16, sent[0].end()),
            Hex("45030001 01FFD800 6742001F 68CE3C80"));
  EXPECT_EQ(out.priorities.back(), 13);
  // The clock moves by 5 for each picture, although Send() passes 0 as the timestamp. The
  // parameter sets used start without moving it, so the first picture carries start too.
  const uint32_t expected[] = {start, start + 5, start + 10, start + 15};
  for (uint8_t i = 0; i < 4; ++i) {
    sent = Send(Frame{{Unit(20, i)}, i, 0});
    EXPECT_EQ(Ts(sent[0]), expected[i]) << int{i};
  }
  // Index 7 after 3 is refused and changes nothing.
  Bytes data = Unit(20, 9);
  uint32_t length = 20;
  SliceInformation info;
  info.data = data.data();
  info.nal_count = 1;
  info.nal_lengths = &length;
  info.frame_index = 7;
  FecProfile profile;
  EXPECT_EQ(fec->onDataForSending(&info, sizeof info, RTPEXT_PROFILE_FEC, &profile, sizeof profile, 0),
            10008);
  EXPECT_EQ(fec->send_timestamp(), start + 15);
  EXPECT_EQ(fec->previous_frame_index(), 3);
  // Index 4 is next in order, so this refusal is not about the index.
  info.nal_count = 0;
  info.frame_index = 4;
  EXPECT_EQ(fec->onDataForSending(&info, sizeof info, RTPEXT_PROFILE_FEC, &profile, sizeof profile, 0),
            10008);
  EXPECT_EQ(fec->onDataForSending(&info, sizeof info, RTPEXT_PROFILE_ID(2), &profile, sizeof profile, 0),
            10008);
}

// Parameter sets and types 5 and 7 get 13 whatever their NRI; type 1 depends on it. For types 5
// and 1 with NRI 3 the FEC packet ranks one below its data: 12 under 13, 10 under 11. Combinations
// outside the known ones fall to 0.
TEST_F(VideoFecTest, PrioritiesTable) {
  struct {
    bool fec, sets;
    int type, nri;
    unsigned char priority;
  } cases[] = {{false, true, 1, 0, 13}, {false, false, 5, 0, 13}, {false, false, 7, 2, 13},
               {false, false, 1, 3, 11}, {false, false, 1, 0, 9},  {false, false, 1, 2, 0},
               {false, false, 6, 3, 0},  {true, false, 5, 3, 12},  {true, false, 1, 3, 10},
               {true, false, 1, 2, 0},   {true, false, 5, 1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(CVideoFec::genPacketPriority(c.fec, c.sets, c.type, c.nri), c.priority)
        << c.fec << c.sets << c.type << c.nri;
  }
}

// The units differ in length on purpose: a lost packet must come back with its own size, whether
// it was the longer or the shorter of its pair.
TEST_F(VideoFecTest, OneLossInEveryPairIsRepaired) {
  std::vector<Frame> frames;
  for (uint8_t i = 0; i < 5; ++i) {
    Frame f{{Unit(1500, i), Unit(30, i), Unit(200, i), Unit(7, i), Unit(90, i)}, i, 32};
    frames.push_back(f);
  }
  for (const Frame& f : frames) {
    const std::vector<Bytes> sent = Send(f);
    // Data positions 0..5 (the first unit in two fragments); pairs (0,1),
    // (2,3), (4,5): lose the second of each pair.
    int position = 0;
    // Only data packets advance position, so 1, 3 and 5 are lost while each FEC packet arrives.
    for (const Bytes& p : sent) {
      if (!IsFec(p) && (position++ % 2) == 1) continue;
      Receive(p);
    }
  }
  // The last frame waits for the next one to start.
  ASSERT_EQ(in.received.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(in.received[i].kind, 0) << i;
    EXPECT_EQ(Payload(i), frames[i].joined()) << i;
  }
  Send(Frame{{Unit(10, 9)}, 5, 0});
  Receive(out.sent.back());
  ASSERT_EQ(in.received.size(), 6u);  // frame 4, then the new one, whole at once
  EXPECT_EQ(Payload(4), frames[4].joined());
  EXPECT_EQ(Payload(5), Unit(10, 9));
  unsigned char nri = 0;
  int index = 0;
  bool integrated = false;
  // Frames are 5 apart in timestamp, so this asks about frame 4, one before the newest.
  EXPECT_EQ(receiver->GetFrameInfo(Ts(out.sent.back()) - 5, nri, index, integrated), 1);
  EXPECT_EQ(index, 4);
  EXPECT_TRUE(integrated);
  EXPECT_EQ(nri, 3);
}

// Three incomplete frames can be held at once; a packet with a fourth timestamp pushes out the
// oldest with what it has. Frame 0 therefore leaves with its first unit only, and frames 1 and 2
// stay until completed.
TEST_F(VideoFecTest, FourthTimestampForcesTheOldestOut) {
  std::vector<std::vector<Bytes>> sent;
  for (uint8_t i = 0; i < 4; ++i) sent.push_back(Send(Frame{{Unit(20, i), Unit(20, i)}, i, 0}));
  for (uint8_t i = 0; i < 3; ++i) Receive(sent[i][0]);  // each misses its second packet
  EXPECT_TRUE(in.received.empty());
  Receive(sent[3][0]);
  ASSERT_EQ(in.received.size(), 1u);
  EXPECT_EQ(in.received[0].kind, 1);
  EXPECT_EQ(Payload(0), Unit(20, 0));
  // Its late packet is dropped with the line.
  Receive(sent[0][1]);
  EXPECT_EQ(in.received.size(), 1u);
  EXPECT_TRUE(Logged("has been force delivered, drop the pack!"));
  // A complete frame waits behind an incomplete older one, then leaves
  // after it.
  Receive(sent[2][1]);
  EXPECT_EQ(in.received.size(), 1u);
  Receive(sent[1][1]);
  // The three are frame 0, forced earlier, then 1 and 2 in order. Frame 3 still lacks its second
  // packet.
  ASSERT_EQ(in.received.size(), 3u);
  EXPECT_EQ(in.received[1].kind, 0);
  EXPECT_EQ(in.received[2].kind, 0);
  Receive(sent[1][0]);  // the frame has left whole
  EXPECT_TRUE(Logged("has integrated, drop the redundant pack!"));
  EXPECT_LE(receiver->GetExtension()->fec()->made_frames(), 3u);
}

// Both frames share one timestamp, so the receiver cannot tell them apart by that alone. The
// parameter sets must come out first even though a picture packet arrived before them, since a
// decoder needs them to read the picture.
TEST_F(VideoFecTest, ParameterSetsLeaveFirst) {
  const std::vector<Bytes> params = Send(Frame{{Hex("6742001F"), Hex("68CE")}, 255, 0}, 1);
  const std::vector<Bytes> picture = Send(Frame{{Unit(20, 1), Unit(20, 2)}, 0, 0});
  ASSERT_EQ(Ts(params[0]), Ts(picture[0]));
  Receive(picture[0]);
  Receive(params[0]);
  Receive(picture[1]);
  ASSERT_EQ(in.received.size(), 2u);
  EXPECT_EQ(Payload(0), Hex("6742001F 68CE"));
  EXPECT_EQ(Payload(1), Unit(20, 1) + Unit(20, 2));
}

// The early FEC packet has to be kept until data turns up. It holds the XOR of both units, so once
// the first arrives the second follows from the two.
TEST_F(VideoFecTest, FecBeforeItsFrameWaitsAndJoins) {
  const std::vector<Bytes> sent = Send(Frame{{Unit(40, 1), Unit(40, 2)}, 0, 64});
  ASSERT_EQ(sent.size(), 4u);  // 2 data, a repeat of the first, a pair
  Receive(sent[3]);            // the pair's FEC first
  Receive(sent[0]);            // then the first; the second is lost
  ASSERT_EQ(in.received.size(), 1u);
  EXPECT_EQ(in.received[0].kind, 0);
  EXPECT_EQ(Payload(0), Unit(40, 1) + Unit(40, 2));
}

// Within a slice only the fragments before the first gap are usable: fragment 2 arrived but is
// left out. The other slice is whole and is kept, so the frame is 1000 + 50 bytes.
TEST_F(VideoFecTest, IncompleteSliceGivesItsLeadingRun) {
  std::vector<std::vector<Bytes>> sent;
  sent.push_back(Send(Frame{{Unit(3000, 1), Unit(50, 2)}, 0, 0}));
  for (uint8_t i = 1; i < 4; ++i) sent.push_back(Send(Frame{{Unit(10, i)}, i, 0}));
  Receive(sent[0][0]);
  Receive(sent[0][2]);  // fragment 1 of 3 lost
  Receive(sent[0][3]);
  // These whole frames wait behind frame 0; the third brings the fourth timestamp, which forces it
  // out.
  for (size_t i = 1; i < 4; ++i) Receive(sent[i][0]);
  ASSERT_GE(in.received.size(), 1u);
  EXPECT_EQ(in.received[0].kind, 1);
  const Bytes unit = Unit(3000, 1);
  EXPECT_EQ(Payload(0), Bytes(unit.begin(), unit.begin() + 1000) + Unit(50, 2));
}

TEST_F(VideoFecTest, MalformedPacketsAreDropped) {
  const std::vector<Bytes> sent = Send(Frame{{Unit(40, 1), Unit(40, 2)}, 0, 32});
  ASSERT_EQ(sent.size(), 3u);
  // 15 payload bytes are one short of the minimum: 8 of FEC header plus the 8 protected extension
  // and info bytes.
  Bytes shortFec(sent[2].begin(), sent[2].begin() + 12 + 15);  // header and 7 protected bytes
  Receive(shortFec);
  Bytes wildFec = sent[2];
  wildFec[14] = 0xFF;  // length recovery far beyond the protected data
  wildFec[15] = 0xF0;
  Receive(sent[0]);
  Receive(wildFec);
  EXPECT_TRUE(in.received.empty());  // nothing rebuilt from it
  // Carries the number of the missing second packet, so filing it would wrongly fill the gap and
  // the frame would not come out as kind 1.
  Bytes tiny = rtp_test::RtpPacket(96, static_cast<uint16_t>(Seq(sent[0]) + 1), Ts(sent[0]),
                                   kSender, {1, 2}, {0x45, 3, 0, 1});
  Receive(tiny);  // fewer than 4 payload bytes
  // A pack 250 numbers after the frame's first cannot be filed: the frame
  // leaves as it is.
  Bytes far = sent[1];
  const uint16_t seq = static_cast<uint16_t>(Seq(sent[0]) + 250);
  far[2] = static_cast<uint8_t>(seq >> 8);
  far[3] = static_cast<uint8_t>(seq);
  Receive(far);
  ASSERT_EQ(in.received.size(), 1u);
  EXPECT_EQ(in.received[0].kind, 1);
  EXPECT_EQ(Payload(0), Unit(40, 1));
}

TEST(FecRecordsTest, RecoveryOfTheShorterAndTheLonger) {
  // Two packets of 6 and 9 payload bytes: the FEC carries the XOR over 10
  // bytes (4 extension + 6) and then the 3 extra bytes of the longer.
  const Bytes extA = Hex("11223344"), payA = Hex("A0A1A2A3A4A5");
  const Bytes extB = Hex("55667788"), payB = Hex("B0B1B2B3B4B5B6B7B8");
  Bytes prot;
  // The shorter packet counts as zeros past its end, so the last three bytes are those of payB
  // unchanged.
  for (size_t k = 0; k < 13; ++k) {
    const uint8_t a = k < 4 ? extA[k] : k < 10 ? payA[k - 4] : 0;
    const uint8_t b = k < 4 ? extB[k] : payB[k - 4];
    prot.push_back(a ^ b);
  }
  Bytes payload = Hex("0010 0006 00 C00000");  // SN base 16, length (10 ^ 13) = 6 (sic: XOR)
  // 10 ^ 13 is 7. XOR with the length at hand gives the other: 7 ^ 10 = 13 and 7 ^ 13 = 10, which
  // is how recover() learns the size of the missing packet.
  payload[3] = static_cast<uint8_t>(10 ^ 13);
  payload.insert(payload.end(), prot.begin(), prot.end());
  RtpData d;
  d.m_payload_type = 110;
  d.m_payload = payload.data();
  d.m_payload_size = static_cast<uint32_t>(payload.size());
  FecPack fec;
  ASSERT_TRUE(fec.fromRtpData(d));
  EXPECT_EQ(fec.m_sn_base, 16);
  EXPECT_EQ(fec.m_mask, 0xC00000u);

  // Run in both directions, so the rebuilt packet is once longer and once shorter than the one at
  // hand.
  struct {
    Bytes ext, pay, wantExt, wantPay;
  } cases[] = {{extA, payA, extB, payB}, {extB, payB, extA, payA}};
  for (auto& c : cases) {
    DataPack have;
    have.m_extension = c.ext.data();
    have.m_ext_length = 4;
    have.m_payload = c.pay.data();
    have.m_payload_size = static_cast<uint32_t>(c.pay.size());
    DataPack got;
    ASSERT_TRUE(fec.recover(have, got));
    EXPECT_EQ(Bytes(got.m_extension, got.m_extension + 4), c.wantExt);
    EXPECT_EQ(Bytes(got.m_payload, got.m_payload + got.m_payload_size), c.wantPay);
  }
  // A length recovery that names more than was protected is refused.
  payload[2] = 0x40;
  FecPack bad;
  ASSERT_TRUE(bad.fromRtpData(d));
  DataPack have, got;
  have.m_extension = const_cast<uint8_t*>(extA.data());
  have.m_ext_length = 4;
  have.m_payload = const_cast<uint8_t*>(payA.data());
  have.m_payload_size = 6;
  EXPECT_FALSE(bad.recover(have, got));
  EXPECT_FALSE(bad.recoverFromSelf(got));
  d.m_payload_size = 15;  // shorter than header and info
  EXPECT_FALSE(bad.fromRtpData(d));
}

// The eight info bytes are split over the extension data and the first four payload bytes. In 0xC5
// the top two bits are flags and the 5 gives 5 x 16 = 80; in 0x43 the 3 gives 48. In 0x21 the high
// half is the slice index, the low half the slice count.
TEST(FecRecordsTest, InfoFieldsAndPacketOfAPack) {
  // SPS, QVX, width 5 x 16 | IDR, height 3 x 16 | index 2 | count 3 |
  // slice 2 of 1 | frame 7 | NRI 3, fragment | 0
  const Bytes ext = Hex("C5 43 02 03"), payload = Hex("21 07 DC 00 AABBCC");
  RtpData d;
  d.m_extension = const_cast<uint8_t*>(ext.data());
  d.m_ext_length = 4;
  d.m_payload = const_cast<uint8_t*>(payload.data());
  d.m_payload_size = static_cast<uint32_t>(payload.size());
  d.m_sequence = 9;
  d.m_timestamp = 70;
  d.m_ssrc = 0x0102;
  DataPack pack;
  ASSERT_TRUE(pack.fromRtpData(d));
  EXPECT_EQ(Bytes(pack.m_info.m_buf, pack.m_info.m_buf + 8), Hex("C5430203 2107DC00"));
  EXPECT_EQ(pack.describe("p"),
            "p [frameIdx=7, sliceCnt=1, sliceIdx=2, packCnt=3, packIdx=2, \nts=70, seq=9, "
            "\nSPS FLAG=1, QVX FLAG=1, IMAGE WIDTH=80, LARGE VIDEO FLAG=0, IDR FLAG=1, "
            "IMAGE HEIGH=48]");
  CRTPPacket packet(100);
  // Only the extension half of the info goes out again; the other four bytes are taken off,
  // leaving AABBCC as payload.
  pack.packToRtp(packet);
  EXPECT_EQ(Bytes(packet.get_buffer(), packet.get_buffer() + packet.get_packet_size()),
            Hex("90 00 0009 00000046 00000102 0000 0001 C5430203 AABBCC"));
  d.m_payload_size = 3;
  DataPack shortPack;
  EXPECT_FALSE(shortPack.fromRtpData(d));
}

// Negative indexes count from the end, so -1 and 199 are the same slot, and 199 is then refused as
// taken. Valid indexes run from -199 to 199; -200 is out of range rather than slot 0. Refused puts
// leave count() at 1.
TEST(FecRecordsTest, PackArraySlots) {
  CRecycleArray<DataPack, 200> packs;
  DataPack a, b, c;
  a.m_sequence = 1;
  b.m_sequence = 2;
  c.m_sequence = 3;
  packs.put(-1, a);
  EXPECT_TRUE(packs.exist(199));
  EXPECT_THROW(packs.put(199, b), e_overwrite);
  EXPECT_THROW(packs.put(200, c), std::out_of_range);
  EXPECT_THROW(packs.put(-200, c), std::out_of_range);
  EXPECT_THROW(packs.exist(200), std::out_of_range);
  EXPECT_THROW(packs.at(5), e_uninitialized);
  EXPECT_EQ(packs.at(-1).m_sequence, 1);
  EXPECT_EQ(packs.count(), 1);
  EXPECT_STREQ(e_nullpointer().what(), "null pointer!");
  EXPECT_STREQ(e_uninitialized().what(), "space uninitialized!");
  EXPECT_STREQ(e_overwrite().what(), "space already in use!");
}

}  // namespace

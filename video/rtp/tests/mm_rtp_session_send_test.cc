// The send half: media headers, single NAL unit, STAP-A and FU-A packets,
// and XOR and Reed-Solomon FEC packets, against hand-written bytes.
#include <gtest/gtest.h>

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

constexpr unsigned int kSsrc = 0x11223344;

// A session whose counters a test may set.
class SendSession : public CMMRTPSession4SVC {
 public:
  // Type 1 enables CreateRsFecPackets and type 0 CreateXorFecPackets; the call for the other type
  // returns -2, so the XOR tests pass 0.
  explicit SendSession(unsigned long fecType = 1) : CMMRTPSession4SVC(nullptr, kSsrc) { SetFecType(fecType); }
  // The next packet of each kind takes the number set, so a test that compares whole packets must
  // call this before creating them.
  void SetCounters(uint16_t media, uint16_t fec) {
    m_mediaSeq = media;
    m_fecSeq = fec;
  }
};

Bytes Wire(const CVlxRtpPacket& p) { return Bytes(p.get_buffer(), p.get_buffer() + p.get_packet_size()); }
Bytes Payload(const CVlxRtpPacket& p) { return Bytes(p.get_payload_ptr(), p.get_payload_ptr() + p.get_payload_size()); }

CVlxRtpPacket FromHex(const char* hex) {
  Bytes b = Hex(hex);
  return CVlxRtpPacket(b.data(), static_cast<int>(b.size()));
}

TEST(SessionSend, SinglePacketBytesAndCounters) {
  SendSession s;
  s.SetCounters(0xFFFF, 0x0500);
  unsigned char nal[] = {0x65, 0xAA, 0xBB};
  CVlxRtpPacket a(100), b(100);
  ASSERT_EQ(s.CreateSinglePacket(0x01020304, 3, nal, &a), 0);
  ASSERT_EQ(s.CreateSinglePacket(0x01020305, 3, nal, &b), 0);
  // 80 is RTP version 2 without padding, extension or CSRC entries. E2 is the marker bit 80 plus
  // payload type 98 (62 hex), as a packet holding a whole NAL unit carries the marker.
  EXPECT_EQ(Wire(a), Hex("80 E2 FF FF | 01 02 03 04 | 11 22 33 44 | 65 AA BB"));
  EXPECT_EQ(b.get_sequence_number(), 0);  // wraps
  EXPECT_EQ(s.GetFecSequence(), 0x0500);  // media packets leave it alone
  EXPECT_EQ(s.GetStatistics().createdMedia, 2u);
}

TEST(SessionSend, PayloadTypesDefaultAndRefusedChange) {
  SendSession s(0);
  EXPECT_EQ(s.SetPayloadType(100, 100), -1);
  unsigned char nal[] = {0x41, 0x01};
  CVlxRtpPacket media(100);
  ASSERT_EQ(s.CreateSinglePacket(0, 2, nal, &media), 0);
  CRTPFECPacket fec(100);
  ASSERT_EQ(s.CreateXorFecPackets(&media, 1, 1, &fec), 0);
  EXPECT_EQ(media.get_payload_type(), 98u);
  EXPECT_EQ(fec.get_payload_type(), 111u);
}

TEST(SessionSend, FuaFragments) {
  SendSession s;
  Bytes nal = Filled(2500, 0x65);
  CVlxRtpPacket packets[3] = {CVlxRtpPacket(1300), CVlxRtpPacket(1300), CVlxRtpPacket(1300)};
  ASSERT_EQ(s.CreateFuaPackets(9000, 2500, nal.data(), 3, packets), 0);
  // Each size is the FU indicator and FU header plus a piece of the unit. The 2499 octets after
  // the NAL header split as 833 + 834 + 832, so the cuts fall at offsets 834 and 1668 and the
  // pieces are not equal.
  const int sizes[] = {2 + 833, 2 + 834, 2 + 832};
  const uint8_t headers[] = {0x85, 0x05, 0x45};
  size_t offset = 1;  // the NAL header octet travels in the FU octets
  for (int i = 0; i < 3; ++i) {
    Bytes p = Payload(packets[i]);
    ASSERT_EQ(static_cast<int>(p.size()), sizes[i]) << i;
    // The indicator keeps the top three bits of 65, which are 60, and puts type 28 (1C hex) in the
    // low five: 60 + 1C = 7C.
    EXPECT_EQ(p[0], 0x7C);
    EXPECT_EQ(p[1], headers[i]);
    EXPECT_EQ(packets[i].get_marker_flag(), i == 2);
    EXPECT_EQ(Bytes(p.begin() + 2, p.end()), Bytes(nal.begin() + offset, nal.begin() + offset + p.size() - 2));
    offset += p.size() - 2;
    EXPECT_EQ(packets[i].get_sequence_number(), static_cast<uint16_t>(packets[0].get_sequence_number() + i));
  }
  EXPECT_EQ(offset, nal.size());
}

TEST(SessionSend, FuaOfOnePacketIsASingleUnit) {
  SendSession s;
  s.SetCounters(7, 0);
  unsigned char nal[] = {0x61, 0x10, 0x20};
  CVlxRtpPacket p(100);
  ASSERT_EQ(s.CreateFuaPackets(5, 3, nal, 1, &p), 0);
  EXPECT_EQ(Wire(p), Hex("80 E2 00 07 | 00 00 00 05 | 11 22 33 44 | 61 10 20"));
}

TEST(SessionSend, StapaPacket) {
  SendSession s;
  Bytes sei = Filled(20, 0x06), sps = Filled(8, 0x67), pps = Filled(4, 0x68);
  int lengths[] = {20, 8, 4};
  unsigned char* nals[] = {sei.data(), sps.data(), pps.data()};
  CVlxRtpPacket p(100);
  ASSERT_EQ(s.CreateStapaPacket(0, 3, lengths, nals, &p), 0);
  // One STAP-A octet, then each unit behind a two-octet size: 1 + (2 + 20) + (2 + 8) + (2 + 4) =
  // 39.
  EXPECT_EQ(p.get_payload_size(), 39);
  EXPECT_EQ(p.get_payload_ptr()[0], 0x78);
  EXPECT_TRUE(p.get_marker_flag());

  s.SetCounters(0x0102, 0);
  unsigned char a[] = {0x06, 0x11}, b[] = {0x67, 0x22, 0x33};
  int two[] = {2, 3};
  unsigned char* small[] = {a, b};
  ASSERT_EQ(s.CreateStapaPacket(0x10, 2, two, small, &p), 0);
  EXPECT_EQ(Wire(p), Hex("80 E2 01 02 | 00 00 00 10 | 11 22 33 44 | 78 | 00 02 06 11 | 00 03 67 22 33"));
}

TEST(SessionSend, RefusedArgumentsAndCapacity) {
  SendSession s;
  unsigned char nal[40] = {0x65};
  int len = 40;
  unsigned char* nals[] = {nal};
  // A capacity of 30 leaves 18 octets after the RTP header, too few for the 40-octet unit or for
  // the 43 octets it takes inside a STAP-A.
  CVlxRtpPacket small(30), p(100);
  RtpTraceLines trace;
  // The initialisers make the calls, and braces evaluate them in order. The first logged line
  // therefore belongs to the null NAL and the last to the negative count, so a new case at either
  // end changes the checks below.
  struct Case {
    const char* name;
    int rv;
  } cases[] = {
      {"null nal", s.CreateSinglePacket(0, 2, nullptr, &p)},
      {"null packet", s.CreateSinglePacket(0, 2, nal, nullptr)},
      {"single past capacity", s.CreateSinglePacket(0, 40, nal, &small)},
      {"stapa past capacity", s.CreateStapaPacket(0, 1, &len, nals, &small)},
      {"stapa null lengths", s.CreateStapaPacket(0, 1, nullptr, nals, &p)},
      {"fua past capacity", s.CreateFuaPackets(0, 40, nal, 1, &small)},
      {"fua count 0", s.CreateFuaPackets(0, 40, nal, 0, &p)},
      {"header null", s.setPacketHeader(0, nullptr)},
      {"negative count", s.setPacketPayload(1, -1, 2, nal, &p)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rv, -1) << c.name;
  EXPECT_EQ(small.get_packet_size(), 12);  // the header went in, the payload did not
  ASSERT_GE(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0].rfind(
                "VLX Error: [VlxRtp]: CMMRTPSessionBase::CreateSinglePacket invalid parameter: nal_buf = ", 0),
            0u);
  EXPECT_EQ(trace.lines.back(),
            "VLX Warning: [VlxRtp]: CMMRTPSession4SVC::setPacketPayload payload count is samller zero, count = -1");

  // The packet would need 12 + 43 = 55 of the 100 octets in p, so lack of room is not why the base
  // class refuses.
  CMMRTPSessionBase base(nullptr, 1);
  EXPECT_EQ(base.CreateStapaPacket(0, 1, &len, nals, &p), -1);
  EXPECT_EQ(trace.lines.back(), "VLX Warning: [VlxRtp]: CMMRTPSessionBase::CreateStapaPacket ret = -1, nal_index = 1");
}

TEST(SessionSend, XorFecBytes) {
  SendSession s(0);
  s.SetCounters(0, 0x0500);
  CVlxRtpPacket group[2] = {FromHex("80 E2 00 64 | 00 00 03 E8 | 11 22 33 44 | 01 02"),
                            FromHex("80 62 00 65 | 00 00 03 EB | 11 22 33 44 | 10 20 30")};
  CRTPFECPacket fec(100);
  ASSERT_EQ(s.CreateXorFecPackets(group, 2, 0b11, &fec), 0);
  // After the RTP header come the base number 100, the payload sizes 2 ^ 3 = 1, the payload types
  // 62 ^ 62 = 0, the packet mask and the timestamps 3E8 ^ 3EB = 3. The shorter payload counts as
  // zero past its end: 01 ^ 10 = 11, 02 ^ 20 = 22, 00 ^ 30 = 30.
  EXPECT_EQ(Wire(fec), Hex("80 EF 05 00 | 00 00 03 EB | 11 22 33 44 |"
                           "00 64 | 00 01 | 00 | C0 00 00 | 00 00 00 03 |"
                           "11 22 30"));
  EXPECT_EQ(s.GetStatistics().createdFec, 1u);
}

TEST(SessionSend, XorFecMaskAndSlopOver) {
  SendSession s(0);
  CVlxRtpPacket group[5] = {CVlxRtpPacket(100), CVlxRtpPacket(100), CVlxRtpPacket(100), CVlxRtpPacket(100),
                            CVlxRtpPacket(100)};
  unsigned char nal[] = {0x41, 0x01};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(s.CreateSinglePacket(0, 2, nal, &group[i]), 0);
    group[i].set_sequence_number(static_cast<uint16_t>(100 + i));
  }
  CRTPFECPacket fec(100);
  ASSERT_EQ(s.CreateXorFecPackets(group, 5, 0b10101, &fec), 0);
  EXPECT_EQ(fec.get_fec_sequence_number_base(), 100);
  // The argument counts from the low bit, bit i picking group[i], while the mask on the wire
  // counts from the top: a packet d after the base sets bit 23 - d. Packets 100, 102 and 104 thus
  // give bits 23, 21 and 19.
  EXPECT_EQ(fec.get_fec_mask(), (1u << 23) | (1u << 21) | (1u << 19));

  // A distance of 30 lies outside the 24 mask bits, which reach 0 to 23. The packet is left out of
  // the mask and logged, yet the call still returns 0.
  group[1].set_sequence_number(130);
  group[1].set_payload_size(10);
  RtpTraceLines trace;
  ASSERT_EQ(s.CreateXorFecPackets(group, 2, 0b11, &fec), 0);
  EXPECT_EQ(fec.get_fec_mask(), 1u << 23);
  EXPECT_EQ(fec.get_payload_size(), 10 + 12);  // the left-out packet still sized the parity
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"VLX Warning: [VlxRtp]: CMMRTPSessionBase::CreateXorFecPackets "
                                                   "sequence number slop over, baseSeq = 100, packetSeq = 130"}));
}

TEST(SessionSend, FecOfTheWrongTypeOrNothingSelected) {
  SendSession rs(1), xorSession(0);
  CVlxRtpPacket media = FromHex("80 62 00 64 | 00 00 03 E8 | 11 22 33 44 | 01 02");
  CRTPFECPacket fec(100);
  fec.set_payload_size(5);
  CVlxRtpPacket rsFec(100);
  // -2 reports a session set to the other FEC type, and -1 an empty selection or a packet without
  // enough room.
  EXPECT_EQ(rs.CreateXorFecPackets(&media, 1, 1, &fec), -2);
  EXPECT_EQ(xorSession.CreateRsFecPackets(&media, 1, &rsFec, 1), -2);
  EXPECT_EQ(xorSession.CreateXorFecPackets(&media, 1, 0, &fec), -1);
  CRTPFECPacket tooSmall(20);
  EXPECT_EQ(xorSession.CreateXorFecPackets(&media, 1, 1, &tooSmall), -1);
  EXPECT_EQ(fec.get_packet_size(), 17);  // untouched
  EXPECT_EQ(rs.GetStatistics().createdFec + xorSession.GetStatistics().createdFec, 0u);
}

TEST(SessionSend, RsFecBytes) {
  SendSession s(1);
  s.SetCounters(0, 0x0700);
  CVlxRtpPacket group[2] = {FromHex("80 62 00 0A | 00 00 00 64 | 11 22 33 44 | 41"),
                            FromHex("80 E2 00 0B | 00 00 00 C8 | 11 22 33 44 | 41 99")};
  CVlxRtpPacketForEncRsFEC fec;
  // The parity covers the RTP headers too, unlike XOR FEC. Its own header holds base number 10,
  // the size parity 0B, index 0, one FEC packet and two media packets. In the second parity octet
  // 3 * 62 = A6 and 2 * E2 = D9 add by XOR to 7F. The shorter packet counts as zero past its end,
  // so the last octet is 2 * 99 = 2F.
  ASSERT_EQ(s.CreateRsFecPackets(group, 2, &fec, 1), 0);
  // Parity row (3, 2): 3a + 2b over GF(2^8), and the same over the sizes 13
  // and 14.
  EXPECT_EQ(Wire(fec), Hex("80 6F 07 00 | 00 00 00 C8 | 11 22 33 44 |"
                           "00 0A | 00 0B | 00 | 01 | 02 | 00 |"
                           "80 7F 00 08 | 00 00 00 21 | 11 22 33 44 | 41 2F"));
}

TEST(SessionSend, RsFecGroup) {
  SendSession s(1);
  const int sizes[] = {300, 1000, 800, 1200};
  CVlxRtpPacket group[4] = {CVlxRtpPacket(1300), CVlxRtpPacket(1300), CVlxRtpPacket(1300), CVlxRtpPacket(1300)};
  for (int i = 0; i < 4; ++i) {
    Bytes nal = Filled(static_cast<size_t>(sizes[i] - 12), static_cast<uint8_t>(0x41 + i));
    ASSERT_EQ(s.CreateSinglePacket(3000, sizes[i] - 12, nal.data(), &group[i]), 0);
  }
  CVlxRtpPacketForEncRsFEC fecs[2];
  ASSERT_EQ(s.CreateRsFecPackets(group, 4, fecs, 2), 0);
  for (int i = 0; i < 2; ++i) {
    const unsigned char* h = fecs[i].get_payload_ptr();
    // An 8-octet FEC header plus the longest media packet with its RTP header: 8 + 1200.
    EXPECT_EQ(fecs[i].get_payload_size(), 1208);
    EXPECT_EQ((Bytes{h[4], h[5], h[6]}), (Bytes{static_cast<uint8_t>(i), 2, 4})) << i;
    EXPECT_EQ(fecs[i].get_sequence_number(), static_cast<uint16_t>(fecs[0].get_sequence_number() + i));
  }

  // Opens a gap after the second packet. The numbers in a group must be consecutive, as the FEC
  // header carries just the first number and a count.
  const uint16_t first = group[0].get_sequence_number();
  group[2].set_sequence_number(static_cast<uint16_t>(first + 3));
  group[3].set_sequence_number(static_cast<uint16_t>(first + 4));
  EXPECT_EQ(s.CreateRsFecPackets(group, 4, fecs, 2), -1);  // 10, 11, 13, 14

  PacketArray many(254, 100);
  for (int i = 0; i < 254; ++i) {
    many[i].set_payload_size(1);
    many[i].set_sequence_number(static_cast<uint16_t>(i));
  }
  CVlxRtpPacket small[2] = {CVlxRtpPacket(100), CVlxRtpPacket(100)};
  // 254 + 2 = 256 exceeds the 255 symbols of a Reed-Solomon code over GF(2^8). The result is 1 and
  // not -1, so a caller must compare with 0 instead of looking for a negative value.
  EXPECT_EQ(s.CreateRsFecPackets(many.data(), 254, small, 2), 1);  // no model for 256
  EXPECT_EQ(s.CreateRsFecPackets(many.data(), 254, small, 3), -1);
  EXPECT_EQ(s.CreateRsFecPackets(group, 2, small, 2), -1);  // room for 20 + 1000 octets is missing
}

}  // namespace

/*
 * Checks that the XOR and RS FEC packet classes read and write their header fields at fixed places
 * in the wire bytes. Each layout test reads a known packet, then builds the same packet with the
 * setters and compares all bytes. Both kinds carry their FEC header at the start of the RTP
 * payload, 12 bytes for XOR and 8 for RS, with the parity data behind it. The last test works on
 * the RS coder directly.
 */
#include "video/rtp/rtp_fec_packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/rtp/rs_fec.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvx_testing::Hex;

// Takes the bytes in use, header plus payload, not the whole capacity of the buffer.
Bytes Of(const CVlxRtpPacket& p) { return Bytes(p.get_buffer(), p.get_buffer() + p.get_packet_size()); }

// The mask bit of sequence number sn for a group starting at base.
unsigned int MaskBit(unsigned short base, unsigned short sn) {
  // The cast brings the difference back to 16 bits after integer promotion: from base 65534,
  // number 0 is 2 steps on and gets bit 21. sn must lie within 23 steps of base, or the shift
  // count would be negative.
  return 1u << (23 - static_cast<unsigned short>(sn - base));
}

// The first protected number is the base of the group; the others follow it and may run past 65535
// to 0.
struct XorCase {
  const char* name;
  std::vector<unsigned short> protected_sns;
  const char* wire;
};

class RtpXorFecLayout : public ::testing::TestWithParam<XorCase> {};

TEST_P(RtpXorFecLayout, ReadsAndWritesTheFields) {
  const XorCase& c = GetParam();
  Bytes wire = Hex(c.wire);
  CRTPFECPacket in(wire.data(), static_cast<int>(wire.size()));
  EXPECT_EQ(in.get_header_size(), 12);
  EXPECT_EQ(in.get_payload_size(), static_cast<int>(wire.size()) - 12);
  EXPECT_EQ(in.get_fec_sequence_number_base(), c.protected_sns[0]);
  unsigned int mask = 0;
  // The mask is worked out from the sequence numbers, apart from the wire text, so the two check
  // each other.
  for (unsigned short sn : c.protected_sns) mask |= MaskBit(c.protected_sns[0], sn);
  EXPECT_EQ(in.get_fec_mask(), mask);
  EXPECT_EQ(in.get_fec_recover_length(), 0x001E);
  EXPECT_FALSE(in.get_fec_extension_flag());
  EXPECT_EQ(in.get_fec_recover_payload_type(), 96);
  EXPECT_EQ(in.get_fec_recover_timestamp(), 0x00000FA0u);
  EXPECT_TRUE(in.get_fec_recover_marker_flag());
  EXPECT_TRUE(in.validate());

  CRTPFECPacket out(1300);
  out.set_marker_flag(true);
  out.set_payload_type(111);
  out.set_sequence_number(5);
  out.set_timestamp(3000);
  out.set_sync_source(0x11223344);
  // The 12-byte FEC header plus two bytes of parity data.
  out.set_payload_size(12 + 2);
  out.set_fec_sequence_number_base(c.protected_sns[0]);
  out.set_fec_recover_length(0x001E);
  out.set_fec_recover_payload_type(96);
  out.set_fec_mask(mask);
  out.set_fec_recover_timestamp(0x00000FA0);
  std::memcpy(out.get_payload_ptr() + 12, "\x5A\xA5", 2);
  // A whole-packet comparison, so bytes that no getter above reads are covered too.
  EXPECT_EQ(Of(out), wire);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtpXorFecLayout,
    ::testing::Values(
        // Bits 23, 22 and 18.
        XorCase{"Plain", {1000, 1001, 1005},
                "80 EF 00 05 | 00 00 0B B8 | 11 22 33 44 | 03 E8 | 00 1E | 60 | C4 00 00 | 00 00 0F A0 | 5A A5"},
        // Across the wrap: bits 23 to 20.
        XorCase{"Wrapping", {65534, 65535, 0, 1},
                "80 EF 00 05 | 00 00 0B B8 | 11 22 33 44 | FF FE | 00 1E | 60 | F0 00 00 | 00 00 0F A0 | 5A A5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtpXorFec, RecoveryBitsDoNotMoveTheFecHeader) {
  // X and CC recovery set: still a 12-byte header.
  Bytes wire = Hex("93 EF 00 05 | 00 00 0B B8 | 11 22 33 44 | 03 E8 | 00 04 | E0 | 80 00 00 | 00 00 00 01 | 01 02 03 04");
  CRTPFECPacket p(wire.data(), static_cast<int>(wire.size()));
  // The first byte, 0x93, has the extension bit and a source count of 3. In an XOR FEC packet
  // these are recovery values for the media, so they must not lengthen its own header.
  EXPECT_EQ(p.get_payload_ptr(), p.get_buffer() + 12);
  EXPECT_EQ(p.get_payload_size(), static_cast<int>(wire.size()) - 12);
  // For the same reason the ordinary accessors report no sources and no extension.
  EXPECT_EQ(p.get_contrib_source(0), 0u);
  unsigned char out[8];
  int len = 8;
  EXPECT_FALSE(p.get_extension(0xBEDE, out, &len));
  EXPECT_TRUE(p.get_fec_recover_extension_flag());
  EXPECT_EQ(p.get_fec_recover_contrib_src_count(), 3);
  EXPECT_EQ(p.get_fec_sequence_number_base(), 1000);
  EXPECT_TRUE(p.get_fec_extension_flag());
  // The byte is 0xE0: the top bit is the extension flag, the lower seven bits are 0x60.
  EXPECT_EQ(p.get_fec_recover_payload_type(), 0x60);
  EXPECT_TRUE(p.validate());
  // What a plain packet makes of the same bytes.
  CVlxRtpPacket plain(wire.data(), static_cast<int>(wire.size()));
  // A plain packet skips three sources and reads 0x0304 as an extension length in 32-bit words.
  // That makes 3116 bytes, although the packet has 28.
  EXPECT_EQ(plain.get_header_size(), 12 + 12 + 4 + 4 * 0x0304);
  // The copy keeps the fixed header.
  CRTPFECPacket copy(p);
  EXPECT_EQ(copy.get_payload_size(), static_cast<int>(wire.size()) - 12);
  // The copy has a buffer of 1300 bytes, whatever the size of the packet it came from.
  EXPECT_EQ(copy.get_buffer_size(), 1300);
  // Setting an extension or a source has no effect on this class; the bytes stay as they were.
  p.set_extension(0xBEDE, out, 4);
  p.set_contrib_source(0, 7);
  EXPECT_EQ(Of(p), wire);
}

TEST(RtpXorFec, SettersKeepTheirNeighbours) {
  CRTPFECPacket p(1300);
  p.set_payload_size(12);
  p.set_fec_extension_flag(true);
  p.set_fec_recover_payload_type(0x55);
  p.set_fec_mask(0xFFFFFF);
  EXPECT_TRUE(p.get_fec_extension_flag());
  EXPECT_EQ(p.get_fec_recover_payload_type(), 0x55);
  p.set_fec_mask(0x000001);
  // Flag and payload type share one byte, 0x80 | 0x55 = 0xD5, with the mask in the three bytes
  // after it. Setting one must keep the others.
  EXPECT_EQ(p.get_payload_ptr()[4], 0xD5);
  p.set_fec_recover_payload_type(0x7F);
  EXPECT_EQ(p.get_payload_ptr()[4], 0xFF);
  // Clearing all seven type bits must leave the flag above them set.
  p.set_fec_recover_payload_type(0);
  EXPECT_TRUE(p.get_fec_extension_flag());
  EXPECT_EQ(p.get_fec_mask(), 1u);
}

TEST(RtpRsFec, HeadersOfAGroupOfFiveWithTwoParity) {
  // (RS index, RS count, RS mask) = (0, 2, 5) and (1, 2, 5), one SN base.
  const char* wires[2] = {
      "80 6F 00 09 | 00 00 0B B8 | 11 22 33 44 | 01 F4 | 12 34 | 00 02 05 00 | 0A 0B",
      "80 6F 00 0A | 00 00 0B B8 | 11 22 33 44 | 01 F4 | 56 78 | 01 02 05 00 | 0C 0D",
  };
  const unsigned short lengths[2] = {0x1234, 0x5678};
  for (int i = 0; i < 2; ++i) {
    Bytes wire = Hex(wires[i]);
    CRTPRSPacket in(wire.data(), static_cast<int>(wire.size()));
    EXPECT_EQ(in.get_rs_sequence_number_base(), 500);
    EXPECT_EQ(in.get_rs_recover_length(), lengths[i]);
    EXPECT_EQ(in.get_rs_index(), i);
    EXPECT_EQ(in.get_rs_count(), 2);
    EXPECT_EQ(in.get_rs_mask(), 5);
    EXPECT_EQ(in.get_payload_size(), 10);

    CRTPRSPacket out(1300);
    // 12 RTP bytes and 8 RS header bytes come before the parity data, which therefore starts on a
    // 16-byte boundary.
    EXPECT_EQ((reinterpret_cast<uintptr_t>(out.get_buffer()) + 20) % 16, 0u);
    out.set_payload_type(111);
    out.set_sequence_number(static_cast<unsigned short>(9 + i));
    out.set_timestamp(3000);
    out.set_sync_source(0x11223344);
    // The 8-byte RS header plus two bytes of parity data.
    out.set_payload_size(10);
    out.set_rs_sequence_number_base(500);
    out.set_rs_recover_length(lengths[i]);
    out.set_rs_index(static_cast<unsigned char>(i));
    out.set_rs_count(2);
    out.set_rs_mask(5);
    std::memcpy(out.get_payload_ptr() + 8, wire.data() + 20, 2);
    EXPECT_EQ(Of(out), wire);
    CRTPRSPacket copy(out);
    EXPECT_EQ(Of(copy), wire);
  }
}

TEST(RtpRsFec, SingleMediaPacketIsRepeated) {
  // k = 1: every parity row is (1), so parity data and recover length are
  // the media packet's own.
  Bytes media = Hex("80 60 00 01 00 00 00 02 00 00 00 03 | 01 02 03 04 05");
  rs_param_* model = CRsFec::CreateRsModel(1, 3);
  ASSERT_NE(model, nullptr);
  // The length, 12 + 5 = 17, is split into high and low byte so that it can be coded like any
  // other string, here of two bytes.
  unsigned char len_bytes[2] = {0x00, static_cast<unsigned char>(media.size())};
  unsigned char* data[1] = {media.data()};
  unsigned char* hi_lo[1] = {len_bytes};
  unsigned char p0[32], p1[32], l0[2], l1[2];
  unsigned char* parity[2] = {p0, p1};
  unsigned char* lens[2] = {l0, l1};
  ASSERT_EQ(CRsFec::Encode(model, data, static_cast<int>(media.size()), parity), 0);
  // A second pass with the same model protects the length, giving each parity packet its own
  // recover length.
  ASSERT_EQ(CRsFec::Encode(model, hi_lo, 2, lens), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Bytes(parity[i], parity[i] + media.size()), media);
    // Joins the two bytes again, high byte first: 0 · 256 + 17.
    EXPECT_EQ(lens[i][0] * 256 + lens[i][1], static_cast<int>(media.size()));
  }
  CRsFec::DeleteRsModel(model);
}

}  // namespace

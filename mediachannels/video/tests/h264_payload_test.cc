// Camera packets' H.264 payloads written by hand from the packetisation's
// layouts (single units, STAP-A's 16-bit unit sizes, FU-A's indicator and
// FU header) and parameter sets whose fields were Exp-Golomb coded by hand.
#include "mediachannels/video/h264_payload.h"

#include <gtest/gtest.h>

#include "outside/playercontract/qvx_cc_interface.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using qvx_testing::Hex;

// The damage the tests expect, 0 meaning a whole payload. kType is a unit type not accepted,
// alone, inside a STAP-A or named by an FU header; kFragment and kAggregate are faults of the FU-A
// and STAP-A wrapping; kSet is an SPS, subset SPS or PPS cut short or with a field out of range.
constexpr uint32_t kType = QVX_MEDIA_FAIL_NAL_TYPE;
constexpr uint32_t kFragment = QVX_MEDIA_FAIL_NAL_FRAGMENT;
constexpr uint32_t kAggregate = QVX_MEDIA_FAIL_NAL_AGGREGATE;
constexpr uint32_t kSet = QVX_MEDIA_FAIL_PARAMETER_SET;

// Limits are tried from both sides: SPS id 31 and PPS id 255 pass, 32 and 256 do not. A unit
// inside a sound STAP-A reports its own damage, so a cut SPS there gives kSet, not kAggregate.
TEST(H264Payload, EachKindOfDamageIsToldFromAWholePayload) {
  struct Case {
    const char* name;
    // The low five bits of the first byte are the unit type: 0x78 & 0x1F is 24, a STAP-A, so "78
    // 0005 6742c01eda" reads as header, size 5, five bytes of SPS. Spaces only group the digits.
    const char* hex;
    uint32_t damage;
  } const cases[] = {
      {"empty: no unit", "", 0},
      {"IDR slice", "65 88 84 00", 0},
      {"scalable slice (20)", "74 80 00 00 88", 0},
      {"type 0", "00 11", kType},
      {"STAP-B (25)", "19 00 02 41 9a", kType},
      {"MTAP16 (26)", "1a 00", kType},
      {"FU-B (29)", "1d 85 00 01 aa", kType},
      {"type 31", "1f", kType},
      // Baseline (66), sps id 0, log2_max_frame_num_minus4 0, POC type 2.
      {"STAP-A of SPS and PPS", "78 0005 6742c01eda 0004 68ce3c80", 0},
      {"STAP-A, a size past its end", "78 0009 6742c01eda", kAggregate},
      {"STAP-A, a size one byte past its end", "78 0006 6742c01eda", kAggregate},
      {"STAP-A, its second size one byte past its end", "78 0005 6742c01eda 0005 68ce3c80", kAggregate},
      {"STAP-A, a size of 0", "78 0000 0002 419a", kAggregate},
      {"STAP-A of no unit", "78", kAggregate},
      {"STAP-A, a byte left over", "78 0002 419a 00", kAggregate},
      {"STAP-A holding an FU-A", "78 0002 7c85", kType},
      {"STAP-A holding a damaged SPS", "78 0002 6742", kSet},
      {"FU-A start", "7c 85 b8 00", 0},
      {"FU-A end", "7c 45 aa", 0},
      {"FU-A, its indicator alone", "7c", kFragment},
      {"FU-A without a byte of its unit", "7c 85", kFragment},
      {"FU-A marking both ends", "7c c5 aa", kFragment},
      {"FU-A of a STAP-A", "7c 98 aa", kType},
      {"FU-A of type 0", "7c 80 aa", kType},
      {"SPS cut after its profile", "67 42", kSet},
      {"SPS cut before its id", "67 42c01e", kSet},
      {"SPS id 31", "67 42c01e 0418", 0},
      {"SPS id 32", "67 42c01e 0438", kSet},
      {"SPS log2_max_frame_num_minus4 13", "67 42c01e 8e80", kSet},
      {"SPS POC type 3", "67 42c01e c8", kSet},
      // High (100): chroma format 1, bit depths 0, no bypass, no scaling lists.
      {"High SPS", "67 64001f acc0", 0},
      {"High SPS, chroma format 4", "67 64001f 94", kSet},
      {"subset SPS, scalable baseline (83)", "6f 53001f acc0", 0},
      {"subset SPS cut short", "6f 53", kSet},
      // 00 00 03: the 03 is no data.
      {"SPS with an emulation prevention byte", "67 420000 03 f8", 0},
      {"PPS id 255", "68 008040", 0},
      {"PPS id 256", "68 0080c0", kSet},
      {"PPS naming SPS 32", "68 8210", kSet},
      {"PPS of no bits", "68", kSet},
  };
  for (const Case& c : cases) {
    // The empty case has size 0, so the size must be checked before the header byte is read.
    const auto bytes = Hex(c.hex);
    EXPECT_EQ(H264PayloadDamage(bytes.data(), bytes.size()), c.damage) << c.name;
  }
}

TEST(H264Payload, EncipheredUnitsKeepTheirParameterSetsUnread) {
  // An SPS with id 32, a PPS with id 256 and a STAP-A around a cut SPS: damaged only in fields
  // that enciphering would hide, so the last argument alone decides the result.
  for (const char* hex : {"67 42c01e 0438", "68 0080c0", "78 0002 6742"}) {
    const auto bytes = Hex(hex);
    EXPECT_EQ(H264PayloadDamage(bytes.data(), bytes.size(), false), 0u) << hex;
    EXPECT_EQ(H264PayloadDamage(bytes.data(), bytes.size(), true), kSet) << hex;
  }
  // Unit sizes and types are still checked when parameter sets are not read: the two-byte unit in
  // this STAP-A has type 0.
  const auto type0 = Hex("78 0002 0011");
  EXPECT_EQ(H264PayloadDamage(type0.data(), type0.size(), false), kType);
}

TEST(H264Payload, ThePayloadFollowsSourcesAndExtensionAndStopsAtThePadding) {
  // V=2, padding, extension, one source; extension of one word; two bytes of
  // payload, then two of padding (the last says 2).
  const auto packet = Hex("b1 62 0001 00000000 0000000a 0000000b bede 0001 11223344 65 88 00 02");
  const uint8_t* payload = nullptr;
  size_t n = 0;
  // 12 bytes of fixed header, 4 for the source, 4 of extension header and 4 of its one word put
  // the payload at 24; 28 in all, less 24 and 2 of padding, leaves 2.
  RtpPayloadOf(packet.data(), packet.size(), &payload, &n);
  ASSERT_EQ(n, 2u);
  // The result points into the packet itself, so it is valid only as long as the packet's bytes
  // are.
  EXPECT_EQ(payload, packet.data() + 24);
  EXPECT_EQ(payload[0], 0x65);
}

}  // namespace

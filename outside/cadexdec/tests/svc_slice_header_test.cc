// Headers written out bit by bit from the H.264 syntax, then packed.
#include "outside/cadexdec/svc_slice_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"

namespace {

using cadex::SvcHeaderReader;
using cadex::SvcSliceHeader;
using qvx_testing::Hex;

// Baseline, level 3.0, id 0: ue 0 | log2_max_frame_num-4 ue 0 | poc type
// ue 0 | log2_max_poc_lsb-4 ue 2 | max refs ue 1 | no gaps | width-1 ue 19
// | height-1 ue 14 | frame_mbs_only | direct_8x8 | no crop | no vui | stop
const char* kSps = "67 | 42 C0 1E | ED 02 83 F2";
// id 0 on sps 0, CAVLC, no slice groups, one reference each way, no
// weights, qp deltas 0, deblocking control, stop.
const char* kPps = "68 | CE 3C 80";
// first_mb 0 | I (7) | pps 0 | frame_num 0000 | idr_pic_id ue 3 | poc lsb
// 000000 | no_output 0 | long_term_reference 1 | stop
const char* kIdr = "65 | 88 81 00 60";
// ref_idc 2 | first_mb 0 | P (5) | pps 0 | frame_num 0011 | poc lsb 000110
// | no override | no list change | adaptive 1 | op 6 (ue 6), idx ue 2 |
// op 0 | stop
const char* kP = "41 | 9A 63 13 BC";

std::vector<uint8_t> Unit(const char* hex) { return Hex(hex); }

// A unit from its header byte and its payload bits written out as 0s and
// 1s (other characters only separate fields), padded with zeros.
std::vector<uint8_t> UnitOfBits(uint8_t header, const std::string& bits) {
  std::vector<uint8_t> out{header};
  int n = 0;
  for (const char c : bits) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= uint8_t(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

// High profile sequences with a scaling list, whose deltas are signed
// Exp-Golomb: a delta of -8 (se code 16) takes the next scale to 0 and ends
// the list, so the fields after it are read from the right bits; deltas
// outside -128..127 (se codes 255 and 258: +128 and -129) refuse the set.
TEST(SvcHeaderReaderTest, HighProfileScalingListDeltasAreSigned) {
  // profile 100 | constraints 0 | level 30 | id ue 0 | chroma ue 1 | depths
  // ue 0, ue 0 | no bypass | matrix present
  const std::string head = "01100100 00000000 00011110 1 010 1 1 0 1 ";
  // log2_max_frame_num-4 ue 2 | poc type ue 0 | log2_max_poc_lsb-4 ue 2 |
  // max refs ue 1 | no gaps | width-1 ue 19 | height-1 ue 14 |
  // frame_mbs_only | direct_8x8 | no crop | no vui | stop
  const std::string tail = " 011 1 011 010 0 000010100 0001111 1 1 0 0 1";
  const struct {
    const char* name;
    std::string lists;  // the eight present flags with their deltas
    bool kept;
  } cases[] = {
      {"4x4 list ended by -8", "1 000010001 0 0 0 0 0 0 0", true},
      {"8x8 list ended by -8", "0 0 0 0 0 0 1 000010001 0", true},
      // Sixty-four deltas of 0 (se code 0): the whole 8x8 list is read.
      {"8x8 list of 64 deltas", "0 0 0 0 0 0 0 1 " + std::string(64, '1'), true},
      {"delta +128", "1 00000000100000000 0 0 0 0 0 0 0", false},
      {"delta -129", "1 00000000100000011 0 0 0 0 0 0 0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SvcHeaderReader reader;
    SvcSliceHeader slice;
    EXPECT_FALSE(reader.ReadNal(UnitOfBits(0x67, head + c.lists + tail), slice));
    if (!c.kept) {
      EXPECT_EQ(reader.Sps(0), nullptr);
      continue;
    }
    const cadex::SvcSps* sps = reader.Sps(0);
    ASSERT_NE(sps, nullptr);
    EXPECT_EQ(sps->profile_idc, 100u);
    EXPECT_EQ(sps->chroma_format_idc, 1u);
    EXPECT_EQ(sps->log2_max_frame_num, 6u);
    EXPECT_EQ(sps->log2_max_poc_lsb, 6u);
    EXPECT_EQ(sps->width_mbs, 20u);
    EXPECT_EQ(sps->height_map_units, 15u);
    EXPECT_TRUE(sps->frame_mbs_only);
  }
}

TEST(SvcHeaderReaderTest, IdrAndLongTermMarkings) {
  SvcHeaderReader reader;
  SvcSliceHeader slice;
  EXPECT_FALSE(reader.ReadNal(Unit(kSps), slice));
  EXPECT_FALSE(reader.ReadNal(Unit(kPps), slice));
  ASSERT_NE(reader.Sps(0), nullptr);
  EXPECT_EQ(reader.Sps(0)->log2_max_frame_num, 4u);
  EXPECT_EQ(reader.Sps(0)->log2_max_poc_lsb, 6u);
  EXPECT_EQ(reader.Sps(0)->width_mbs, 20u);
  EXPECT_EQ(reader.Sps(0)->height_map_units, 15u);

  ASSERT_TRUE(reader.ReadNal(Unit(kIdr), slice));
  EXPECT_TRUE(slice.idr);
  EXPECT_EQ(slice.slice_type, 2u);
  EXPECT_EQ(slice.frame_num, 0u);
  EXPECT_EQ(slice.idr_pic_id, 3u);
  EXPECT_TRUE(slice.long_term_reference);
  EXPECT_FALSE(slice.marks_long_term);

  ASSERT_TRUE(reader.ReadNal(Unit(kP), slice));
  EXPECT_FALSE(slice.idr);
  EXPECT_EQ(slice.nal.nal_ref_idc, 2u);
  EXPECT_EQ(slice.slice_type, 0u);
  EXPECT_EQ(slice.frame_num, 3u);
  EXPECT_TRUE(slice.adaptive_marking);
  EXPECT_TRUE(slice.marks_long_term);
  EXPECT_EQ(slice.long_term_frame_idx, 2u);
  EXPECT_FALSE(slice.uses_long_term);

  // frame_num 0100 | poc lsb 001000 | no override | list change: op 2
  // (ue 2), long_term_pic_num ue 0, op 3 | sliding window | stop
  ASSERT_TRUE(reader.ReadNal(Unit("41 | 9A 84 2E 44"), slice));
  EXPECT_EQ(slice.frame_num, 4u);
  EXPECT_TRUE(slice.uses_long_term);
}

TEST(SvcHeaderReaderTest, ScalableSliceOnItsSubsetSequence) {
  SvcHeaderReader reader;
  SvcSliceHeader slice;
  reader.ReadNal(Unit(kSps), slice);
  reader.ReadNal(Unit(kPps), slice);
  // Scalable baseline (83), id 1: ue 1 | chroma 4:2:0 ue 1 | depths ue 0,
  // ue 0 | no bypass | no scaling | frame_num bits ue 0 | poc type ue 2 |
  // refs ue 1 | no gaps | width-1 ue 39 | height-1 ue 22 | frame_mbs_only
  reader.ReadNal(Unit("6F | 53 00 1E | 4B 2D 01 40 5F 20"), slice);
  // pps 1 on sps 1, otherwise as pps 0
  reader.ReadNal(Unit("68 | 48 E3 C8"), slice);
  // NAL 20, ref_idc 3 | extension: svc, not IDR, priority 0 | inter-layer
  // prediction, dependency 1, quality 0 | temporal 2, output, reserved 11
  // slice: first_mb 0 | P (5) | pps 1 | frame_num 0010 | no override | no
  // list change | sliding window | stop
  ASSERT_TRUE(reader.ReadNal(Unit("74 | 80 10 47 | 99 10 80"), slice));
  EXPECT_TRUE(slice.nal.has_svc_extension);
  EXPECT_EQ(slice.nal.dependency_id, 1u);
  EXPECT_EQ(slice.nal.quality_id, 0u);
  EXPECT_EQ(slice.nal.temporal_id, 2u);
  EXPECT_EQ(slice.frame_num, 2u);
  EXPECT_FALSE(slice.idr);
  EXPECT_FALSE(slice.adaptive_marking);
  EXPECT_EQ(reader.Sps(0)->width_mbs, 20u) << "the subset sequence is kept apart";
}

// v as Exp-Golomb bits.
std::string UeBits(uint32_t v) {
  const uint64_t code = uint64_t{v} + 1;
  int width = 0;
  while ((code >> width) > 1) ++width;
  std::string bits(size_t(width), '0');
  for (int i = width; i >= 0; --i) bits += ((code >> i) & 1) != 0 ? '1' : '0';
  return bits;
}

// The unit as it goes on the wire: 03 after two zero bytes that a byte of
// 00 to 03 follows, the header byte left as it is.
std::vector<uint8_t> Escaped(const std::vector<uint8_t>& unit) {
  std::vector<uint8_t> out(unit.begin(), unit.begin() + 1);
  int zeros = 0;
  for (size_t i = 1; i < unit.size(); ++i) {
    if (zeros >= 2 && unit[i] <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(unit[i]);
    zeros = unit[i] == 0 ? zeros + 1 : 0;
  }
  return out;
}

// Slices whose first_mb runs of zero bits put emulation-prevention bytes
// in the header, one after another or before the fields that follow: the
// fields read are those of the unescaped bits.
TEST(SvcHeaderReaderTest, EscapedSliceHeaders) {
  // P (5) | pps 0 | frame_num 0011 | poc lsb 000110 | no override | no
  // list change | adaptive 1 | op 6 (ue 6), idx ue 2 | op 0 | stop
  const std::string rest = " 00110 1 0011 000110 0 0 1 00111 011 1 1";
  // The payload's first bytes, unescaped.
  const uint32_t firstMbs[] = {
      (1u << 16) - 1,                   // 00 00 80: no escape
      (1u << 23) - 1,                   // 00 00 01 00 00 00
      (1u << 23),                       // 00 00 01 00 00 02
      (1u << 23) - 1 + 3,               // 00 00 01 00 00 06
      (1u << 24),                       // 00 00 00 80 00 00 9A
      (1u << 30) + 7,                   // 00 00 00 02 00 00 00 41
      (1u << 22) - 1 + (1u << 21),      // 00 00 03 00 00 01: a 03 that is data
      (1u << 30) - 1 + (1u << 29) + 7,  // 00 00 00 03: a 03 just after an escape
  };
  SvcHeaderReader reader;
  SvcSliceHeader slice;
  reader.ReadNal(Unit(kSps), slice);
  reader.ReadNal(Unit(kPps), slice);
  for (const uint32_t firstMb : firstMbs) {
    SCOPED_TRACE(firstMb);
    const std::vector<uint8_t> plain = UnitOfBits(0x41, UeBits(firstMb) + rest);
    const std::vector<uint8_t> unit = Escaped(plain);
    if (firstMb != (1u << 16) - 1) {
      ASSERT_GT(unit.size(), plain.size()) << "the case holds an escape";
    }
    slice = SvcSliceHeader{};
    ASSERT_TRUE(reader.ReadNal(unit, slice));
    EXPECT_EQ(slice.first_mb, firstMb);
    EXPECT_EQ(slice.slice_type, 0u);
    EXPECT_EQ(slice.frame_num, 3u);
    EXPECT_TRUE(slice.marks_long_term);
    EXPECT_EQ(slice.long_term_frame_idx, 2u);
  }
  // An escape that ends the unit leaves nothing to read.
  std::vector<uint8_t> cut = Escaped(UnitOfBits(0x41, UeBits((1u << 23) - 1)));
  cut.resize(4);
  ASSERT_EQ(cut, Hex("41 00 00 03"));
  EXPECT_FALSE(reader.ReadNal(cut, slice));
}

TEST(SvcHeaderReaderTest, EmulationPreventionAndRefusals) {
  struct Refusal {
    const char* name;
    const char* unit;
  };
  const Refusal refusals[] = {
      {"a slice on an unknown picture set (pps ue 1)", "65 | 88 40 40 18"},
      {"a slice cut before its marking", "65 | 88 81"},
      {"a forbidden bit", "E5 | 88 81 00 60"},
      {"a scalable unit without its extension", "74 80"},
      {"a slice type above 9", "65 | 05 50"},
      {"an empty unit", ""},
  };
  SvcHeaderReader reader;
  SvcSliceHeader slice;
  reader.ReadNal(Unit(kSps), slice);
  reader.ReadNal(Unit(kPps), slice);
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    slice.frame_num = 99;
    EXPECT_FALSE(reader.ReadNal(Unit(r.unit), slice));
    EXPECT_EQ(slice.frame_num, 99u) << "a refused unit leaves the slice as it was";
  }
  // High profile, id 0 | chroma ue 1 | depths ue 0, ue 0 | no bypass |
  // scaling matrix, list 0 present, delta_scale se 200: out of its range
  // (a run of such deltas overflowed the scale arithmetic).
  SvcHeaderReader fresh;
  fresh.ReadNal(Unit("67 | 64 00 1E | AD 80 64 3C"), slice);
  EXPECT_EQ(fresh.Sps(0), nullptr);
  // A cut sequence set does not replace the one it would have.
  reader.ReadNal(Unit("67 | 42 C0 1E | ED"), slice);
  ASSERT_NE(reader.Sps(0), nullptr);
  EXPECT_EQ(reader.Sps(0)->width_mbs, 20u);
}

}  // namespace

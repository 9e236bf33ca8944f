/*
 * Parses H.264 and SVC NAL units just far enough to reach the header fields. ReadNal reads the NAL
 * header, then either stores a parameter set in a map by id or reads a slice header. Slices depend
 * on those maps: the slice's PPS id leads to an SPS, and the two decide which fields follow and
 * how wide they are, so sets must be fed before the slices that name them. Each parser fills a
 * local struct and copies it out only on success, so a failed parse leaves stored sets and the
 * caller's struct as they were.
 */
#include "outside/cadexdec/svc_slice_header.h"

namespace cadex {

namespace {

// Bits of one payload as it stands in the unit, most significant first:
// each emulation-prevention byte (00 00 03) is passed over as it comes,
// so no unescaped copy of the whole payload is made for the few header
// bytes read. A read past the end sets a sticky error and gives 0, so a
// record is checked once at its end.
class BitReader {
 public:
  // Only the span is held, so the bytes must outlive the reader.
  explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // n is at most 32; 0 reads nothing and gives 0, which Ue needs for its one-bit code. If the
  // payload ends midway, the bits already read stay in the result, so check Failed() before using
  // it.
  uint32_t U(unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 1) | Bit();
    return v;
  }
  bool Flag() { return Bit() != 0; }
  // Exp-Golomb; more than 31 leading zeros cannot be a 32-bit value.
  uint32_t Ue() {
    unsigned zeros = 0;
    // Bit() gives 0 past the end too, so failed_ has to end the loop.
    while (!failed_ && Bit() == 0) {
      if (++zeros > 31) {
        failed_ = true;
        return 0;
      }
    }
    if (failed_) return 0;
    // The loop has already taken the 1 bit: 00101 gives zeros = 2, then U(2) = 1, so 4 - 1 + 1 =
    // 4. With 31 zeros the most is 2^32 - 2, so callers can add 1 without wrapping.
    const uint64_t v = (uint64_t{1} << zeros) - 1 + U(zeros);
    return static_cast<uint32_t>(v);
  }
  // Odd codes are positive, even ones zero or negative: 1, 2, 3, 4 give 1, -1, 2, -2.
  int32_t Se() {
    const uint32_t k = Ue();
    return (k & 1) != 0 ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
  }
  bool Failed() const { return failed_; }
  void Fail() { failed_ = true; }

 private:
  uint32_t Bit() {
    if (failed_) return 0;
    if (bit_ == 0) {
      // Clearing zeros_ protects later data: in 00 00 03 00 03 the first 03 is dropped, the next
      // 00 counts as one, and the last 03 is read as payload. The end is tested after the skip,
      // since the dropped byte may be the last.
      if (byte_ < bytes_.size() && zeros_ >= 2 && bytes_[byte_] == 3) {
        ++byte_;
        zeros_ = 0;
      }
      if (byte_ >= bytes_.size()) {
        failed_ = true;
        return 0;
      }
    }
    const uint8_t b = bytes_[byte_];
    const uint32_t bit = (b >> (7 - bit_)) & 1;
    if (++bit_ == 8) {
      bit_ = 0;
      ++byte_;
      zeros_ = b == 0 ? zeros_ + 1 : 0;
    }
    return bit;
  }

  std::span<const uint8_t> bytes_;
  size_t byte_ = 0;
  unsigned bit_ = 0;
  int zeros_ = 0;  // zero bytes just before byte_, of the unescaped payload
  bool failed_ = false;
};

// Profiles whose SPS has chroma format, bit depths and scaling lists after its id. A wrong answer
// makes ReadSps take the later fields from the wrong bits.
bool HasChromaInfo(uint32_t profile) {
  switch (profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
      return true;
    default:
      return false;
  }
}

// The values are dropped, but only following the deltas shows where the list ends. Once next is 0
// no more are coded: a first delta of -8 gives (8 - 8 + 256) % 256 = 0, and the list takes one
// code.
void SkipScalingList(BitReader& r, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && !r.Failed(); ++j) {
    if (next != 0) {
      const int32_t delta = r.Se();
      // delta_scale is -128..127; anything else is a damaged set.
      if (delta < -128 || delta > 127) {
        r.Fail();
        return;
      }
      next = (last + delta + 256) % 256;
    }
    last = next == 0 ? last : next;
  }
}

// Enough for every list a slice can name; a longer loop is a damaged unit.
constexpr int kMaxLoop = 64;

// True when the modification names a long-term picture (operation 2).
bool ReadRefPicListModification(BitReader& r) {
  bool longTerm = false;
  if (!r.Flag()) return false;
  // The extra turn leaves room for the closing 3 after kMaxLoop operations.
  for (int i = 0; i <= kMaxLoop; ++i) {
    const uint32_t idc = r.Ue();
    if (r.Failed() || idc == 3) return longTerm;
    if (idc > 5) break;
    if (idc == 2) longTerm = true;
    r.Ue();  // abs_diff_pic_num_minus1, long_term_pic_num or abs_diff_view_idx_minus1
  }
  r.Fail();
  return false;
}

// l0 and l1 must be the counts in force for this slice, after any override, or the marking that
// follows is read from the wrong bits.
void SkipPredWeightTable(BitReader& r, uint32_t chromaArrayType, uint32_t l0, uint32_t l1, bool b) {
  r.Ue();
  if (chromaArrayType != 0) r.Ue();
  for (int list = 0; list < (b ? 2 : 1); ++list) {
    const uint32_t n = list == 0 ? l0 : l1;
    for (uint32_t i = 0; i < n && !r.Failed(); ++i) {
      if (r.Flag()) {
        r.Se();
        r.Se();
      }
      if (chromaArrayType != 0 && r.Flag()) {
        for (int j = 0; j < 4; ++j) r.Se();
      }
    }
  }
}

void ReadMarking(BitReader& r, bool idr, SvcSliceHeader& s) {
  if (idr) {
    r.Flag();  // no_output_of_prior_pics_flag
    s.long_term_reference = r.Flag();
    return;
  }
  s.adaptive_marking = r.Flag();
  if (!s.adaptive_marking) return;
  for (int i = 0; i <= kMaxLoop; ++i) {
    const uint32_t op = r.Ue();
    if (r.Failed() || op == 0) return;
    switch (op) {
      case 1:
      case 2:
      case 4:
        r.Ue();
        break;
      case 3:
        r.Ue();
        r.Ue();
        break;
      case 5:
        break;
      case 6:
        // Operation 6 marks the current picture; operation 3 concerns an earlier one and is only
        // passed over.
        s.marks_long_term = true;
        s.long_term_frame_idx = r.Ue();
        break;
      default:
        r.Fail();
        return;
    }
  }
  r.Fail();
}

}  // namespace

// The first byte splits into a forbidden top bit, two bits of nal_ref_idc and five of type: 0x67
// gives 3 and 7.
bool SvcHeaderReader::ReadNalHeader(std::span<const uint8_t> nal, SvcNalHeader& h) {
  if (nal.empty() || (nal[0] & 0x80) != 0) return false;
  SvcNalHeader out;
  out.nal_ref_idc = static_cast<uint8_t>((nal[0] >> 5) & 3);
  out.nal_unit_type = static_cast<uint8_t>(nal[0] & 0x1F);
  if (out.nal_unit_type == 14 || out.nal_unit_type == 20) {
    if (nal.size() < 4) return false;
    out.has_svc_extension = (nal[1] & 0x80) != 0;
    if (!out.has_svc_extension) return false;  // the multiview form
    out.idr_flag = (nal[1] & 0x40) != 0;
    out.priority_id = nal[1] & 0x3F;
    out.no_inter_layer_pred = (nal[2] & 0x80) != 0;
    // For example, 0x90 in this byte means no inter-layer prediction, dependency 1, quality 0.
    out.dependency_id = (nal[2] >> 4) & 7;
    out.quality_id = nal[2] & 0x0F;
    out.temporal_id = (nal[3] >> 5) & 7;
  }
  h = out;
  return true;
}

// Looks among the plain sets only, not the subset ones. The pointer leads into the map, so a later
// set with the same id changes what it shows.
const SvcSps* SvcHeaderReader::Sps(uint32_t id) const {
  auto it = sps_.find(id);
  return it == sps_.end() ? nullptr : &it->second;
}

const SvcPps* SvcHeaderReader::Pps(uint32_t id) const {
  auto it = pps_.find(id);
  return it == pps_.end() ? nullptr : &it->second;
}

// True only when slice was filled; a stored parameter set, another unit type and a damaged unit
// all give false.
bool SvcHeaderReader::ReadNal(std::span<const uint8_t> nal, SvcSliceHeader& slice) {
  SvcNalHeader h;
  if (!ReadNalHeader(nal, h)) return false;
  const size_t headerBytes = h.has_svc_extension ? 4 : 1;
  const std::span<const uint8_t> payload = nal.subspan(headerBytes);
  switch (h.nal_unit_type) {
    // Parameter sets are kept; they are no slice.
    case 7:
      ReadSps(payload, sps_);
      return false;
    case 15:
      // Kept apart because a subset set may share its id with a plain one and must not replace it.
      ReadSps(payload, subset_sps_);
      return false;
    case 8:
      ReadPps(payload);
      return false;
    case 1:
    case 5:
    case 20:
      return ReadSlice(h, payload, slice);
    default:
      return false;
  }
}

bool SvcHeaderReader::ReadSps(std::span<const uint8_t> payload, std::map<uint32_t, SvcSps>& into) {
  BitReader r(payload);
  SvcSps s;
  s.profile_idc = r.U(8);
  r.U(8);  // constraint flags
  r.U(8);  // level_idc
  const uint32_t id = r.Ue();
  if (id > 31) return false;
  if (HasChromaInfo(s.profile_idc)) {
    s.chroma_format_idc = r.Ue();
    if (s.chroma_format_idc > 3) return false;
    if (s.chroma_format_idc == 3) s.separate_colour_plane = r.Flag();
    r.Ue();    // bit_depth_luma_minus8
    r.Ue();    // bit_depth_chroma_minus8
    r.Flag();  // qpprime_y_zero_transform_bypass_flag
    if (r.Flag()) {
      // The first six lists are 4x4 with 16 entries, the rest 8x8 with 64.
      const int lists = s.chroma_format_idc != 3 ? 8 : 12;
      for (int i = 0; i < lists && !r.Failed(); ++i) {
        if (r.Flag()) SkipScalingList(r, i < 6 ? 16 : 64);
      }
    }
  }
  const uint32_t frameNumBits = r.Ue();
  // Keeps the width of frame_num within 4 to 16 bits; a code of 0 means 4 bits, so frame_num wraps
  // at 16.
  if (frameNumBits > 12) return false;
  s.log2_max_frame_num = frameNumBits + 4;
  s.pic_order_cnt_type = r.Ue();
  if (s.pic_order_cnt_type == 0) {
    const uint32_t lsbBits = r.Ue();
    if (lsbBits > 12) return false;
    s.log2_max_poc_lsb = lsbBits + 4;
  } else if (s.pic_order_cnt_type == 1) {
    s.delta_pic_order_always_zero = r.Flag();
    r.Se();
    r.Se();
    const uint32_t cycle = r.Ue();
    if (cycle > 255) return false;
    for (uint32_t i = 0; i < cycle && !r.Failed(); ++i) r.Se();
  } else if (s.pic_order_cnt_type != 2) {
    return false;
  }
  r.Ue();    // max_num_ref_frames
  r.Flag();  // gaps_in_frame_num_value_allowed_flag
  s.width_mbs = r.Ue() + 1;
  s.height_map_units = r.Ue() + 1;
  s.frame_mbs_only = r.Flag();
  if (r.Failed()) return false;
  into[id] = s;
  return true;
}

// The SPS named here need not have arrived yet; ReadSlice looks it up by id.
bool SvcHeaderReader::ReadPps(std::span<const uint8_t> payload) {
  BitReader r(payload);
  SvcPps p;
  const uint32_t id = r.Ue();
  p.sps_id = r.Ue();
  if (id > 255 || p.sps_id > 31) return false;
  r.Flag();  // entropy_coding_mode_flag
  p.bottom_field_pic_order_in_frame_present = r.Flag();
  if (r.Ue() != 0) return false;  // slice groups
  p.num_ref_idx_l0_default = r.Ue() + 1;
  p.num_ref_idx_l1_default = r.Ue() + 1;
  // This limit also bounds the loops of SkipPredWeightTable when a slice keeps the defaults.
  if (p.num_ref_idx_l0_default > 32 || p.num_ref_idx_l1_default > 32) return false;
  p.weighted_pred = r.Flag();
  p.weighted_bipred_idc = r.U(2);
  r.Se();    // pic_init_qp_minus26
  r.Se();    // pic_init_qs_minus26
  r.Se();    // chroma_qp_index_offset
  r.Flag();  // deblocking_filter_control_present_flag
  r.Flag();  // constrained_intra_pred_flag
  p.redundant_pic_cnt_present = r.Flag();
  if (r.Failed()) return false;
  pps_[id] = p;
  return true;
}

bool SvcHeaderReader::ReadSlice(const SvcNalHeader& nal, std::span<const uint8_t> payload, SvcSliceHeader& slice) {
  BitReader r(payload);
  SvcSliceHeader s;
  s.nal = nal;
  s.idr = nal.nal_unit_type == 5 || (nal.nal_unit_type == 20 && nal.idr_flag);
  s.first_mb = r.Ue();
  const uint32_t type = r.Ue();
  if (type > 9) return false;
  s.slice_type = type % 5;
  s.pps_id = r.Ue();
  // Checked before the lookup, since a failed read gives id 0, which may be a real set.
  if (r.Failed()) return false;
  const SvcPps* pps = Pps(s.pps_id);
  if (pps == nullptr) return false;
  const SvcSps* sps = nullptr;
  // An enhancement slice prefers the subset set and falls back to the plain one with the same id.
  if (nal.nal_unit_type == 20) {
    auto it = subset_sps_.find(pps->sps_id);
    if (it != subset_sps_.end()) sps = &it->second;
  }
  if (sps == nullptr) sps = Sps(pps->sps_id);
  if (sps == nullptr) return false;

  if (sps->separate_colour_plane) r.U(2);
  s.frame_num = r.U(sps->log2_max_frame_num);
  if (!sps->frame_mbs_only) {
    s.field_pic = r.Flag();
    if (s.field_pic) r.Flag();
  }
  if (s.idr) s.idr_pic_id = r.Ue();
  if (sps->pic_order_cnt_type == 0) {
    r.U(sps->log2_max_poc_lsb);
    if (pps->bottom_field_pic_order_in_frame_present && !s.field_pic) r.Se();
  }
  if (sps->pic_order_cnt_type == 1 && !sps->delta_pic_order_always_zero) {
    r.Se();
    if (pps->bottom_field_pic_order_in_frame_present && !s.field_pic) r.Se();
  }
  if (pps->redundant_pic_cnt_present) r.Ue();

  // Enhancement slices of a higher quality level carry no more of this.
  const bool quality0 = nal.nal_unit_type != 20 || nal.quality_id == 0;
  if (quality0) {
    const bool p = s.slice_type == 0 || s.slice_type == 3;
    const bool b = s.slice_type == 1;
    uint32_t l0 = pps->num_ref_idx_l0_default;
    uint32_t l1 = pps->num_ref_idx_l1_default;
    if (b) r.Flag();  // direct_spatial_mv_pred_flag
    if (p || b) {
      if (r.Flag()) {
        l0 = r.Ue() + 1;
        if (b) l1 = r.Ue() + 1;
        if (l0 > 32 || l1 > 32) return false;
      }
    }
    if (s.slice_type != 2 && s.slice_type != 4) {
      s.uses_long_term = ReadRefPicListModification(r);
      // List 1 has its own modification, which must be read even when list 0 already named a
      // long-term picture.
      if (b && ReadRefPicListModification(r)) s.uses_long_term = true;
    }
    // Only weighted_bipred_idc 1 sends a table; 2 derives the weights without one.
    if ((pps->weighted_pred && p) || (pps->weighted_bipred_idc == 1 && b)) {
      bool own = true;
      // When the flag is set the weights come from the base layer and no table follows.
      if (nal.nal_unit_type == 20 && !nal.no_inter_layer_pred) own = !r.Flag();  // base_pred_weight_table_flag
      if (own) {
        const uint32_t chromaArrayType = sps->separate_colour_plane ? 0 : sps->chroma_format_idc;
        SkipPredWeightTable(r, chromaArrayType, l0, l1, b);
      }
    }
    // Only reference pictures carry marking, and reading it needs every field before it passed
    // over exactly.
    if (nal.nal_ref_idc != 0) ReadMarking(r, s.idr, s);
  }
  if (r.Failed()) return false;
  slice = s;
  return true;
}

}  // namespace cadex

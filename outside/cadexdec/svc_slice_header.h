// Our own reader of the H.264 (and SVC) headers the decoder bundle needs
// beside the decoder itself: sequence and picture parameter sets, the SVC
// extension of NAL units 14 and 20, and slice headers up to idr_pic_id and
// the reference picture marking. It answers the frame number, the IDR
// picture id and any long-term marking of each picture.
//
// Every read is bounded by the unit's bytes (after removing emulation
// prevention); a unit that ends early, or names a parameter set that was
// not seen, is refused whole and leaves the reader's state as it was.
// Slice groups (a baseline-only feature no encoder here makes) are
// refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

namespace cadex {

struct SvcNalHeader {
  uint8_t nal_ref_idc = 0;
  uint8_t nal_unit_type = 0;
  // NAL units 14 and 20 only.
  bool has_svc_extension = false;
  bool idr_flag = false;
  uint8_t priority_id = 0;
  uint8_t dependency_id = 0;
  uint8_t quality_id = 0;
  uint8_t temporal_id = 0;
  bool no_inter_layer_pred = false;
};

struct SvcSps {
  uint32_t profile_idc = 0;
  uint32_t chroma_format_idc = 1;
  bool separate_colour_plane = false;
  uint32_t log2_max_frame_num = 4;
  uint32_t pic_order_cnt_type = 0;
  uint32_t log2_max_poc_lsb = 4;
  bool delta_pic_order_always_zero = false;
  bool frame_mbs_only = true;
  uint32_t width_mbs = 0;
  uint32_t height_map_units = 0;
};

struct SvcPps {
  uint32_t sps_id = 0;
  bool bottom_field_pic_order_in_frame_present = false;
  uint32_t num_ref_idx_l0_default = 1;
  uint32_t num_ref_idx_l1_default = 1;
  bool weighted_pred = false;
  uint32_t weighted_bipred_idc = 0;
  bool redundant_pic_cnt_present = false;
};

struct SvcSliceHeader {
  SvcNalHeader nal;
  bool idr = false;
  uint32_t first_mb = 0;
  uint32_t slice_type = 0;  // 0..4 (P, B, I, SP, SI), the +5 forms folded
  uint32_t pps_id = 0;
  uint32_t frame_num = 0;
  bool field_pic = false;
  uint32_t idr_pic_id = 0;
  // Reference marking.
  bool long_term_reference = false;  // an IDR kept as long-term
  bool marks_long_term = false;      // operation 6: this picture becomes long-term
  uint32_t long_term_frame_idx = 0;
  bool adaptive_marking = false;
  // The reference lists name a long-term picture.
  bool uses_long_term = false;
};

class SvcHeaderReader {
 public:
  // One NAL unit without its start code. Parameter sets are kept; slices
  // fill slice. False for a unit it refuses or that is no slice; true for
  // a slice header read whole.
  bool ReadNal(std::span<const uint8_t> nal, SvcSliceHeader& slice);

  // The NAL header alone (1 byte, 4 with the SVC extension).
  static bool ReadNalHeader(std::span<const uint8_t> nal, SvcNalHeader& header);

  const SvcSps* Sps(uint32_t id) const;
  const SvcPps* Pps(uint32_t id) const;

 private:
  // Each reads the payload as it stands in the unit, escaped.
  bool ReadSps(std::span<const uint8_t> payload, std::map<uint32_t, SvcSps>& into);
  bool ReadPps(std::span<const uint8_t> payload);
  bool ReadSlice(const SvcNalHeader& nal, std::span<const uint8_t> payload, SvcSliceHeader& slice);

  std::map<uint32_t, SvcSps> sps_;
  std::map<uint32_t, SvcSps> subset_sps_;  // NAL 15, for the enhancement layers' slices
  std::map<uint32_t, SvcPps> pps_;
};

}  // namespace cadex

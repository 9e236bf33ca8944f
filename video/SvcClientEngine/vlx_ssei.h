// The scalability information SEI message (SEI payload type 24) of an
// H.264 SVC stream: recognises it in an SEI NAL unit, removes the
// emulation-prevention octets and decodes it into one fixed-capacity
// record, allocated once and overwritten member by member by each parse
// (layers beyond a shorter message keep their values). One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

constexpr int kSseiMaxLayers = 8 * 5 * 8;

struct SSEIMessage {
  uint8_t m_temporal_id_nesting_flag;
  uint8_t m_priority_layer_info_present_flag;
  uint8_t m_priority_id_setting_flag;
  uint32_t m_num_layers_minus1;

  uint32_t m_layer_id[kSseiMaxLayers];
  uint32_t m_priority_id[kSseiMaxLayers];
  uint8_t m_discardable_flag[kSseiMaxLayers];
  uint32_t m_dependency_id[kSseiMaxLayers];
  uint32_t m_quality_id[kSseiMaxLayers];
  uint32_t m_temporal_id[kSseiMaxLayers];
  uint8_t m_sub_pic_layer_flag[kSseiMaxLayers];
  uint8_t m_sub_region_layer_flag[kSseiMaxLayers];
  uint8_t m_iroi_division_info_present_flag[kSseiMaxLayers];
  uint8_t m_profile_level_info_present_flag[kSseiMaxLayers];
  uint8_t m_bitrate_info_present_flag[kSseiMaxLayers];
  uint8_t m_frm_rate_info_present_flag[kSseiMaxLayers];
  uint8_t m_frm_size_info_present_flag[kSseiMaxLayers];
  uint8_t m_layer_dependency_info_present_flag[kSseiMaxLayers];
  uint8_t m_parameter_sets_info_present_flag[kSseiMaxLayers];
  uint8_t m_bitstream_restriction_info_present_flag[kSseiMaxLayers];
  uint8_t m_exact_inter_layer_pred_flag[kSseiMaxLayers];
  uint8_t m_exact_sample_value_match_flag[kSseiMaxLayers];
  uint8_t m_layer_conversion_flag[kSseiMaxLayers];
  uint8_t m_layer_output_flag[kSseiMaxLayers];
  uint32_t m_layer_profile_level_idc[kSseiMaxLayers];
  uint32_t m_avg_bitrate[kSseiMaxLayers];
  uint32_t m_max_bitrate_layer[kSseiMaxLayers];
  uint32_t m_max_bitrate_layer_representation[kSseiMaxLayers];
  uint32_t m_max_bitrate_calc_window[kSseiMaxLayers];
  uint32_t m_constant_frm_rate_idc[kSseiMaxLayers];
  uint32_t m_avg_frm_rate[kSseiMaxLayers];
  uint32_t m_frm_width_in_mbs_minus1[kSseiMaxLayers];
  uint32_t m_frm_height_in_mbs_minus1[kSseiMaxLayers];
  uint32_t m_base_region_layer_id[kSseiMaxLayers];
  uint8_t m_dynamic_rect_flag[kSseiMaxLayers];
  uint32_t m_horizontal_offset[kSseiMaxLayers];
  uint32_t m_vertical_offset[kSseiMaxLayers];
  uint32_t m_region_width[kSseiMaxLayers];
  uint32_t m_region_height[kSseiMaxLayers];
  uint32_t m_roi_id[kSseiMaxLayers];
  uint8_t m_iroi_grid_flag[kSseiMaxLayers];
  uint32_t m_grid_width_in_mbs_minus1[kSseiMaxLayers];
  uint32_t m_grid_height_in_mbs_minus1[kSseiMaxLayers];
  uint32_t m_num_rois_minus1[kSseiMaxLayers];
  // Each holds num_rois_minus1 + 1 entries once the layer's list was read.
  std::vector<uint32_t> m_first_mb_in_roi[kSseiMaxLayers];
  std::vector<uint32_t> m_roi_width_in_mbs_minus1[kSseiMaxLayers];
  std::vector<uint32_t> m_roi_height_in_mbs_minus1[kSseiMaxLayers];
  uint32_t m_num_directly_dependent_layers[kSseiMaxLayers];
  uint32_t m_directly_dependent_layer_id_delta_minus1[kSseiMaxLayers][kSseiMaxLayers];
  uint32_t m_layer_dependency_info_src_layer_id_delta[kSseiMaxLayers];
  uint32_t m_num_seq_parameter_set_minus1[kSseiMaxLayers];
  uint32_t m_seq_parameter_set_id_delta[kSseiMaxLayers][32];
  uint32_t m_num_subset_seq_parameter_set_minus1[kSseiMaxLayers];
  uint32_t m_subset_seq_parameter_set_id_delta[kSseiMaxLayers][32];
  uint32_t m_num_pic_parameter_set_minus1[kSseiMaxLayers];
  uint32_t m_pic_parameter_set_id_delta[kSseiMaxLayers][256];
  uint32_t m_parameter_sets_info_src_layer_id_delta[kSseiMaxLayers];
  uint8_t m_motion_vectors_over_pic_boundaries_flag[kSseiMaxLayers];
  uint32_t m_max_bytes_per_pic_denom[kSseiMaxLayers];
  uint32_t m_max_bits_per_mb_denom[kSseiMaxLayers];
  uint32_t m_log2_max_mv_length_horizontal[kSseiMaxLayers];
  uint32_t m_log2_max_mv_length_vertical[kSseiMaxLayers];
  uint32_t m_max_num_reorder_frames[kSseiMaxLayers];
  uint32_t m_max_dec_frame_buffering[kSseiMaxLayers];
  uint32_t m_conversion_type_idc[kSseiMaxLayers];
  uint8_t m_rewriting_info_flag[kSseiMaxLayers][2];
  uint32_t m_rewriting_profile_level_idc[kSseiMaxLayers][2];
  uint32_t m_rewriting_avg_bitrate[kSseiMaxLayers][2];
  uint32_t m_rewriting_max_bitrate[kSseiMaxLayers][2];

  uint32_t m_pr_num_dId_minus1;
  uint32_t m_pr_dependency_id[8];
  uint32_t m_pr_num_minus1[8];
  uint32_t m_pr_id[8][64];
  uint32_t m_pr_profile_level_idc[8][64];
  uint32_t m_pr_avg_bitrate[8][64];
  uint32_t m_pr_max_bitrate[8][64];
  uint8_t m_priority_id_setting_uri[20];
};

// The bit reader's state during one parse.
struct StreamInfoParam {
  int32_t BitstreamLength;  // end of the readable payload, octets from the buffer start
  int32_t BitOffset;        // read position in bits from the buffer start
  unsigned char* Data;
  int32_t StartOffset;
  int32_t DataLength;
  int32_t RbspLength;
};

class CVlxSSEI {
 public:
  static constexpr int kMaxNalLength = 2000;

  CVlxSSEI();
  ~CVlxSSEI();
  CVlxSSEI(const CVlxSSEI&) = delete;
  CVlxSSEI& operator=(const CVlxSSEI&) = delete;

  // True for an SEI unit whose first message has payload type 24; pos is
  // then the index after the payload type octets.
  bool CheckIfSSEIMessage(unsigned char* nal, int len, int& pos);
  // 0, or 1 on any failure (the members read so far stay).
  int ParseSSEIMessage(unsigned char* nal, int len, int pos);
  // Null until a unit was parsed.
  SSEIMessage* GetSSEIMessage() { return m_bParsed ? m_pSSEIMessage.get() : nullptr; }
  unsigned char* GetSSEIBuffer() { return m_pBuffer.get(); }

  static int GetRBSP(StreamInfoParam* s);
  static int GetBits(char* data, int bitOffset, unsigned int* out, int limitBits, int n);
  static int ReadFLC(StreamInfoParam* s, unsigned int* out, int n);
  static int ReadFlag(StreamInfoParam* s, bool* out);
  static int GetVLCSymbol(char* data, int bitOffset, unsigned int* out, int byteLimit);
  static int ReadVLC(StreamInfoParam* s, unsigned int* out);
  // 0; 1 when the message ran out; 0x80000001 for a count over its
  // capacity; 0x80000002 for a bad source layer.
  int ReadSSEI(StreamInfoParam* s);

 private:
  int ReadLayer(StreamInfoParam* s, int i);

  std::unique_ptr<SSEIMessage> m_pSSEIMessage;
  std::unique_ptr<unsigned char[]> m_pBuffer;
  int32_t m_nBufferLen = 0;
  bool m_bParsed = false;
};

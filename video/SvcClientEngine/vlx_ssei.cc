/*
 * Decodes the scalability SEI message of a NAL unit into one record owned by the object.
 * CheckIfSSEIMessage yields the position after the payload type, which ParseSSEIMessage takes as
 * its start. Parsing works on a private copy: GetRBSP strips it in place, then ReadSSEI walks the
 * bits and calls ReadLayer for each layer in rising order. The bit readers share a
 * StreamInfoParam, whose BitOffset advances only on a successful read. A layer may copy lists from
 * another layer's entry, so what the record already holds matters during a parse.
 */
#include "video/SvcClientEngine/vlx_ssei.h"

#include <cstring>
#include <new>

#include "video/common/svc_nal.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxSSEI";
constexpr int kSseiPayloadType = 24;
constexpr int kNalSei = 6;

}  // namespace

// The parentheses zero the whole record, so a count copied from a layer never decoded is 0 and not
// garbage. The record is large (the dependency table alone takes 320 * 320 * 4 = 409600 octets),
// so keep it off the stack.
CVlxSSEI::CVlxSSEI() : m_pSSEIMessage(new SSEIMessage()) {}

CVlxSSEI::~CVlxSSEI() = default;

bool CVlxSSEI::CheckIfSSEIMessage(unsigned char* nal, int len, int& pos) {
  if (nal == nullptr || len < 2) {
    VLX_ASSERT_TRACE(kModule, "(buf && len >1)");
    return false;
  }
  if (CSvcNAL::GetNALType(nal) != kNalSei) return false;
  int type = 0;
  int i = 1;
  // The type is a run of 0xFF octets plus one last octet, all summed: FF 05 gives 260, while 24 is
  // the single octet 0x18.
  while (i < len) {
    const unsigned char b = nal[i++];
    type += b;
    if (b != 0xFF) break;
  }
  // The payload size must follow the type.
  if (i >= len) return false;
  if (type != kSseiPayloadType) return false;
  // Written only on success. It points at the payload size octets, which ParseSSEIMessage skips
  // itself.
  pos = i;
  return true;
}

int CVlxSSEI::ParseSSEIMessage(unsigned char* nal, int len, int pos) {
  if (len > kMaxNalLength) {
    VLX_ASSERT_TRACE(kModule, "(len<=2000)");
    return 1;
  }
  if (nal == nullptr || len < 1 || pos < 0 || pos >= len) return 1;
  // A large enough buffer is reused. DataLength below is the capacity, not len, so the whole
  // buffer must be cleared or the tail of a longer earlier unit would be read as payload.
  if (m_pBuffer != nullptr && m_nBufferLen >= len) {
    std::memset(m_pBuffer.get(), 0, static_cast<size_t>(m_nBufferLen) + 1);
  } else {
    // One zero octet past the capacity: a read may look 7 bits beyond the end.
    m_pBuffer.reset(new (std::nothrow) unsigned char[static_cast<size_t>(len) + 1]());
    m_nBufferLen = m_pBuffer != nullptr ? len : 0;
    if (m_pBuffer == nullptr) return 1;
  }
  std::memcpy(m_pBuffer.get(), nal, static_cast<size_t>(len));
  // Set before decoding, so GetSSEIMessage hands out the record even if ReadSSEI then fails part
  // way.
  m_bParsed = true;

  // The payload size is coded like the type; it is stepped over and its value is not used.
  int i = pos;
  while (i < len && m_pBuffer[i] == 0xFF) ++i;
  ++i;  // the last payload size octet
  StreamInfoParam s{};
  s.Data = m_pBuffer.get();
  s.DataLength = m_nBufferLen;
  // If 0xFF octets run to the end of the unit, i ends at len + 1, hence the clamp.
  s.StartOffset = i <= s.DataLength ? i : s.DataLength;
  s.BitOffset = 8 * s.StartOffset;
  // GetRBSP returns the end of the payload counted from the buffer start, not its length, which
  // matches how BitOffset is counted. It needs StartOffset and DataLength set first.
  s.BitstreamLength = GetRBSP(&s);
  const int ret = ReadSSEI(&s);
  if (ret != VLX_S_OK) {
    VLX_ERROR_TRACE("CVlxPriorityGenerator::ParseSSEIMessage fail, in ReadSSEI,this=" << static_cast<const void*>(this));
    return 1;
  }
  return 0;
}

// Removes each 03 that follows two zero octets: 00 00 03 01 becomes 00 00 01. Working in place is
// possible because out never passes i. Octets from the returned end onwards keep their old values.
int CVlxSSEI::GetRBSP(StreamInfoParam* s) {
  unsigned char* d = s->Data;
  int out = s->StartOffset;
  int zeros = 0;
  for (int i = s->StartOffset; i < s->DataLength; ++i) {
    if (zeros >= 2 && d[i] == 0x03) {
      if (i == s->DataLength - 1) break;
      // Counting starts afresh after a dropped octet, so in 00 00 03 00 00 03 both 03 octets go.
      zeros = 0;
      continue;
    }
    zeros = d[i] == 0 ? zeros + 1 : 0;
    d[out++] = d[i];
  }
  s->RbspLength = out - s->StartOffset;
  return out;
}

// Reads n bits, most significant first, and returns n, or -1 with out untouched when the range is
// bad or passes limitBits. In the octet 0xB4 (10110100), offset 2 and n = 3 give 110, which is 6.
// The sum is taken in 64 bits so that a large offset cannot overflow.
int CVlxSSEI::GetBits(char* data, int bitOffset, unsigned int* out, int limitBits, int n) {
  if (n < 0 || n > 32 || bitOffset < 0 || static_cast<long long>(bitOffset) + n > limitBits) return -1;
  const auto* b = reinterpret_cast<const unsigned char*>(data);
  unsigned int v = 0;
  for (int k = 0; k < n; ++k) {
    const int at = bitOffset + k;
    v = (v << 1) | ((b[at >> 3] >> (7 - (at & 7))) & 1u);
  }
  *out = v;
  return n;
}

int CVlxSSEI::ReadFLC(StreamInfoParam* s, unsigned int* out, int n) {
  // Allows up to 7 bits past the payload end. With BitstreamLength 10 the limit is 87, so the last
  // readable bit is 86, in octet 10; at full capacity that is the spare zero octet.
  const int limit = 8 * s->BitstreamLength + 7;
  if (GetBits(reinterpret_cast<char*>(s->Data), s->BitOffset, out, limit, n) < 0) return -1;
  s->BitOffset += n;
  return 1;
}

int CVlxSSEI::ReadFlag(StreamInfoParam* s, bool* out) {
  unsigned int v = 0;
  if (ReadFLC(s, &v, 1) < 0) return -1;
  *out = v != 0;
  return 1;
}

// Decodes an unsigned Exp-Golomb code and returns its length in bits, or -1. It counts the zeros
// before the first 1, then reads as many bits after it. For 00101 there are 2 zeros and the suffix
// is 01, so the value is 3 + 1 = 4 and the length 5.
int CVlxSSEI::GetVLCSymbol(char* data, int bitOffset, unsigned int* out, int byteLimit) {
  const auto* b = reinterpret_cast<const unsigned char*>(data);
  int at = bitOffset;
  int zeros = 0;
  // The octet at byteLimit is still inside the buffer (its spare zero).
  while ((at >> 3) <= byteLimit && ((b[at >> 3] >> (7 - (at & 7))) & 1u) == 0) {
    ++zeros;
    ++at;
  }
  // Refuses a zero run that reached the limit, a suffix that could pass byteLimit, and more than
  // 31 zeros. The suffix size is rounded up to octets to cover the worst position of the 1 within
  // its octet.
  if ((at >> 3) > byteLimit || (at >> 3) + ((zeros + 7) >> 3) > byteLimit || zeros > 31) return -1;
  unsigned int info = 0;
  for (int k = 1; k <= zeros; ++k) {
    const int p = at + k;
    info = (info << 1) | ((b[p >> 3] >> (7 - (p & 7))) & 1u);
  }
  *out = static_cast<unsigned int>((1ull << zeros) - 1 + info);
  return 2 * zeros + 1;
}

int CVlxSSEI::ReadVLC(StreamInfoParam* s, unsigned int* out) {
  const int used = GetVLCSymbol(reinterpret_cast<char*>(s->Data), s->BitOffset, out, s->BitstreamLength);
  if (used < 0) return -1;
  s->BitOffset += used;
  return 1;
}

namespace {

// Field readers that store straight into the record's members.
struct Reader {
  // In the methods below the target is assigned only after a successful read, so a member keeps
  // its earlier value when the bits run out.
  StreamInfoParam* s;
  bool u(uint32_t& v, int n) {
    unsigned int x = 0;
    if (CVlxSSEI::ReadFLC(s, &x, n) < 0) return false;
    v = x;
    return true;
  }
  bool f(uint8_t& v) {
    bool x = false;
    if (CVlxSSEI::ReadFlag(s, &x) < 0) return false;
    v = x ? 1 : 0;
    return true;
  }
  bool ue(uint32_t& v) {
    unsigned int x = 0;
    if (CVlxSSEI::ReadVLC(s, &x) < 0) return false;
    v = x;
    return true;
  }
  // 24 bits, read as 16 then 8.
  bool u24(uint32_t& v) {
    uint32_t hi = 0, lo = 0;
    if (!u(hi, 16) || !u(lo, 8)) return false;
    v = (hi << 8) | lo;
    return true;
  }
};

// ReadLayer and ReadSSEI tell these apart, but ParseSSEIMessage turns each of them into 1.
constexpr int kRanOut = 1;
constexpr int kTooMany = VLX_E_FAIL;
constexpr int kBadSource = VLX_E_CREATE;

}  // namespace

// Leaves the enclosing function at the first failed read. The do/while makes it a single
// statement, so it can be the body of an unbraced if or for.
#define SSEI_READ(expr) \
  do {                  \
    if (!(expr)) return kRanOut; \
  } while (0)

// The fields carry no tags or lengths, so the order and widths of these reads are the format
// itself: one read added, removed or moved shifts everything after it. i must be below
// kSseiMaxLayers, which ReadSSEI ensures.
int CVlxSSEI::ReadLayer(StreamInfoParam* s, int i) {
  SSEIMessage& m = *m_pSSEIMessage;
  Reader r{s};
  SSEI_READ(r.ue(m.m_layer_id[i]));
  SSEI_READ(r.u(m.m_priority_id[i], 6));
  SSEI_READ(r.f(m.m_discardable_flag[i]));
  SSEI_READ(r.u(m.m_dependency_id[i], 3));
  SSEI_READ(r.u(m.m_quality_id[i], 4));
  SSEI_READ(r.u(m.m_temporal_id[i], 3));
  SSEI_READ(r.f(m.m_sub_pic_layer_flag[i]));
  SSEI_READ(r.f(m.m_sub_region_layer_flag[i]));
  SSEI_READ(r.f(m.m_iroi_division_info_present_flag[i]));
  SSEI_READ(r.f(m.m_profile_level_info_present_flag[i]));
  SSEI_READ(r.f(m.m_bitrate_info_present_flag[i]));
  SSEI_READ(r.f(m.m_frm_rate_info_present_flag[i]));
  SSEI_READ(r.f(m.m_frm_size_info_present_flag[i]));
  SSEI_READ(r.f(m.m_layer_dependency_info_present_flag[i]));
  SSEI_READ(r.f(m.m_parameter_sets_info_present_flag[i]));
  SSEI_READ(r.f(m.m_bitstream_restriction_info_present_flag[i]));
  SSEI_READ(r.f(m.m_exact_inter_layer_pred_flag[i]));
  // Present only under this condition. As with the other optional fields below, the member is not
  // cleared when absent and may hold an earlier parse's value, so test the flags before using it.
  if (m.m_sub_pic_layer_flag[i] || m.m_iroi_division_info_present_flag[i])
    SSEI_READ(r.f(m.m_exact_sample_value_match_flag[i]));
  SSEI_READ(r.f(m.m_layer_conversion_flag[i]));
  SSEI_READ(r.f(m.m_layer_output_flag[i]));
  if (m.m_profile_level_info_present_flag[i]) SSEI_READ(r.u24(m.m_layer_profile_level_idc[i]));
  if (m.m_bitrate_info_present_flag[i]) {
    SSEI_READ(r.u(m.m_avg_bitrate[i], 16));
    SSEI_READ(r.u(m.m_max_bitrate_layer[i], 16));
    SSEI_READ(r.u(m.m_max_bitrate_layer_representation[i], 16));
    SSEI_READ(r.u(m.m_max_bitrate_calc_window[i], 16));
  }
  if (m.m_frm_rate_info_present_flag[i]) {
    SSEI_READ(r.u(m.m_constant_frm_rate_idc[i], 2));
    SSEI_READ(r.u(m.m_avg_frm_rate[i], 16));
  }
  // The frame size is also in the stream when only the IROI division flag is set.
  if (m.m_frm_size_info_present_flag[i] || m.m_iroi_division_info_present_flag[i]) {
    SSEI_READ(r.ue(m.m_frm_width_in_mbs_minus1[i]));
    SSEI_READ(r.ue(m.m_frm_height_in_mbs_minus1[i]));
  }
  if (m.m_sub_region_layer_flag[i]) {
    SSEI_READ(r.ue(m.m_base_region_layer_id[i]));
    SSEI_READ(r.f(m.m_dynamic_rect_flag[i]));
    // A dynamic rectangle has no coordinates in the stream, so the four members keep their old
    // values.
    if (!m.m_dynamic_rect_flag[i]) {
      SSEI_READ(r.u(m.m_horizontal_offset[i], 16));
      SSEI_READ(r.u(m.m_vertical_offset[i], 16));
      SSEI_READ(r.u(m.m_region_width[i], 16));
      SSEI_READ(r.u(m.m_region_height[i], 16));
    }
  }
  if (m.m_sub_pic_layer_flag[i]) SSEI_READ(r.ue(m.m_roi_id[i]));
  if (m.m_iroi_division_info_present_flag[i]) {
    SSEI_READ(r.f(m.m_iroi_grid_flag[i]));
    if (m.m_iroi_grid_flag[i]) {
      SSEI_READ(r.ue(m.m_grid_width_in_mbs_minus1[i]));
      SSEI_READ(r.ue(m.m_grid_height_in_mbs_minus1[i]));
    } else {
      SSEI_READ(r.ue(m.m_num_rois_minus1[i]));
      // Checked before the vectors are sized, so a count from the stream can ask for at most 320
      // entries in each.
      if (m.m_num_rois_minus1[i] >= static_cast<uint32_t>(kSseiMaxLayers)) {
        VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_num_rois_minus1[i]<(8 * 5 * 8))");
        return kTooMany;
      }
      const size_t n = m.m_num_rois_minus1[i] + 1;
      // All three lists get their full length first; if the message runs out inside the loop, the
      // unread entries are 0.
      m.m_first_mb_in_roi[i].assign(n, 0);
      m.m_roi_width_in_mbs_minus1[i].assign(n, 0);
      m.m_roi_height_in_mbs_minus1[i].assign(n, 0);
      for (size_t j = 0; j < n; ++j) {
        SSEI_READ(r.ue(m.m_first_mb_in_roi[i][j]));
        SSEI_READ(r.ue(m.m_roi_width_in_mbs_minus1[i][j]));
        SSEI_READ(r.ue(m.m_roi_height_in_mbs_minus1[i][j]));
      }
    }
  }
  if (m.m_layer_dependency_info_present_flag[i]) {
    SSEI_READ(r.ue(m.m_num_directly_dependent_layers[i]));
    // This count is not a minus1 value, so 320 itself is allowed and exactly fills the row.
    if (m.m_num_directly_dependent_layers[i] > static_cast<uint32_t>(kSseiMaxLayers)) {
      VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_num_directly_dependent_layers[i]<=(8 * 5 * 8))");
      return kTooMany;
    }
    for (uint32_t j = 0; j < m.m_num_directly_dependent_layers[i]; ++j)
      SSEI_READ(r.ue(m.m_directly_dependent_layer_id_delta_minus1[i][j]));
  } else {
    SSEI_READ(r.ue(m.m_layer_dependency_info_src_layer_id_delta[i]));
    // Without a list of its own the layer copies one: layer id 5 with delta 2 uses entry 3. The id
    // serves directly as an array index. Signed 64-bit arithmetic makes a delta above the id
    // negative, and so refused, instead of wrapping to a huge index.
    const int64_t rl = static_cast<int64_t>(m.m_layer_id[i]) - m.m_layer_dependency_info_src_layer_id_delta[i];
    if (rl < 0 || rl >= kSseiMaxLayers) {
      VLX_ASSERT_TRACE(kModule, "(rl<(8 * 5 * 8))");
      return kBadSource;
    }
    const uint32_t count = m.m_num_directly_dependent_layers[rl];
    // Counts are stored before they are tested, so a parse that failed on the test leaves an
    // oversized one in the record. This check keeps such a value out of the memcpy length.
    if (count > static_cast<uint32_t>(kSseiMaxLayers)) {
      VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_num_directly_dependent_layers[i]<=(8 * 5 * 8))");
      return kTooMany;
    }
    m.m_num_directly_dependent_layers[i] = count;
    // memcpy must not be given overlapping ranges, so a layer that names itself keeps its list as
    // it is.
    if (rl != i)
      std::memcpy(m.m_directly_dependent_layer_id_delta_minus1[i], m.m_directly_dependent_layer_id_delta_minus1[rl],
                  sizeof(uint32_t) * count);
  }
  if (m.m_parameter_sets_info_present_flag[i]) {
    SSEI_READ(r.ue(m.m_num_seq_parameter_set_minus1[i]));
    // The value is the count less one: 0 still reads one entry and 31 fills the row of 32. The
    // other two lists follow the same rule, with 256 as the size of the last.
    if (m.m_num_seq_parameter_set_minus1[i] >= 32) {
      VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_num_seq_parameter_set_minus1[i]<32)");
      return kTooMany;
    }
    for (uint32_t j = 0; j <= m.m_num_seq_parameter_set_minus1[i]; ++j)
      SSEI_READ(r.ue(m.m_seq_parameter_set_id_delta[i][j]));
    SSEI_READ(r.ue(m.m_num_subset_seq_parameter_set_minus1[i]));
    if (m.m_num_subset_seq_parameter_set_minus1[i] >= 32) {
      VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_num_subset_seq_parameter_set_minus1[i]<32)");
      return kTooMany;
    }
    for (uint32_t j = 0; j <= m.m_num_subset_seq_parameter_set_minus1[i]; ++j)
      SSEI_READ(r.ue(m.m_subset_seq_parameter_set_id_delta[i][j]));
    SSEI_READ(r.ue(m.m_num_pic_parameter_set_minus1[i]));
    if (m.m_num_pic_parameter_set_minus1[i] >= 256) {
      VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_num_pic_parameter_set_minus1[i]<256)");
      return kTooMany;
    }
    for (uint32_t j = 0; j <= m.m_num_pic_parameter_set_minus1[i]; ++j)
      SSEI_READ(r.ue(m.m_pic_parameter_set_id_delta[i][j]));
  } else {
    SSEI_READ(r.ue(m.m_parameter_sets_info_src_layer_id_delta[i]));
    // Found the same way as the dependency source above, with a delta of its own.
    const int64_t rl = static_cast<int64_t>(m.m_layer_id[i]) - m.m_parameter_sets_info_src_layer_id_delta[i];
    if (rl < 0 || rl >= kSseiMaxLayers) {
      VLX_ASSERT_TRACE(kModule, "(rl<(8 * 5 * 8))");
      return kBadSource;
    }
    // All three counts are checked as local copies before layer i is written, so a refused source
    // leaves the counts of layer i unchanged.
    const uint32_t sps = m.m_num_seq_parameter_set_minus1[rl];
    const uint32_t subset = m.m_num_subset_seq_parameter_set_minus1[rl];
    const uint32_t pps = m.m_num_pic_parameter_set_minus1[rl];
    if (sps >= 32) {
      VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_num_seq_parameter_set_minus1[i]<32)");
      return kTooMany;
    }
    if (subset >= 32) {
      VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_num_subset_seq_parameter_set_minus1[i]<32)");
      return kTooMany;
    }
    if (pps > 255) return kBadSource;
    m.m_num_seq_parameter_set_minus1[i] = sps;
    m.m_num_subset_seq_parameter_set_minus1[i] = subset;
    m.m_num_pic_parameter_set_minus1[i] = pps;
    if (rl != i) {
      // The + 1 turns each minus1 count into the number of entries to copy.
      std::memcpy(m.m_seq_parameter_set_id_delta[i], m.m_seq_parameter_set_id_delta[rl], sizeof(uint32_t) * (sps + 1));
      std::memcpy(m.m_subset_seq_parameter_set_id_delta[i], m.m_subset_seq_parameter_set_id_delta[rl],
                  sizeof(uint32_t) * (subset + 1));
      std::memcpy(m.m_pic_parameter_set_id_delta[i], m.m_pic_parameter_set_id_delta[rl], sizeof(uint32_t) * (pps + 1));
    }
  }
  if (m.m_bitstream_restriction_info_present_flag[i]) {
    SSEI_READ(r.f(m.m_motion_vectors_over_pic_boundaries_flag[i]));
    SSEI_READ(r.ue(m.m_max_bytes_per_pic_denom[i]));
    SSEI_READ(r.ue(m.m_max_bits_per_mb_denom[i]));
    SSEI_READ(r.ue(m.m_log2_max_mv_length_horizontal[i]));
    SSEI_READ(r.ue(m.m_log2_max_mv_length_vertical[i]));
    SSEI_READ(r.ue(m.m_max_num_reorder_frames[i]));
    SSEI_READ(r.ue(m.m_max_dec_frame_buffering[i]));
  }
  if (m.m_layer_conversion_flag[i]) {
    SSEI_READ(r.ue(m.m_conversion_type_idc[i]));
    // Both entries always have a flag in the stream; the profile and bitrates follow only when it
    // is set.
    for (int j = 0; j < 2; ++j) {
      SSEI_READ(r.f(m.m_rewriting_info_flag[i][j]));
      if (m.m_rewriting_info_flag[i][j]) {
        SSEI_READ(r.u24(m.m_rewriting_profile_level_idc[i][j]));
        SSEI_READ(r.u(m.m_rewriting_avg_bitrate[i][j], 16));
        SSEI_READ(r.u(m.m_rewriting_max_bitrate[i][j], 16));
      }
    }
  }
  return VLX_S_OK;
}

// Reads the message header, the layers, and then two optional tables. It stops at the first error,
// and what was stored up to that point stays in the record.
int CVlxSSEI::ReadSSEI(StreamInfoParam* s) {
  SSEIMessage& m = *m_pSSEIMessage;
  Reader r{s};
  SSEI_READ(r.f(m.m_temporal_id_nesting_flag));
  SSEI_READ(r.f(m.m_priority_layer_info_present_flag));
  SSEI_READ(r.f(m.m_priority_id_setting_flag));
  SSEI_READ(r.ue(m.m_num_layers_minus1));
  // ReadLayer indexes the arrays with i unchecked, so this bound must come before the loop.
  if (m.m_num_layers_minus1 >= static_cast<uint32_t>(kSseiMaxLayers)) {
    VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_num_layers_minus1<(8 * 5 * 8))");
    return kTooMany;
  }
  // Rising order lets a layer copy from an earlier one already decoded from this message.
  for (int i = 0; i <= static_cast<int>(m.m_num_layers_minus1); ++i) {
    const int ret = ReadLayer(s, i);
    if (ret != VLX_S_OK) return ret;
  }
  if (m.m_priority_layer_info_present_flag) {
    SSEI_READ(r.ue(m.m_pr_num_dId_minus1));
    // This bound and the one of 64 below match the [8][64] tables and must hold before they are
    // indexed.
    if (m.m_pr_num_dId_minus1 >= 8) {
      VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_pr_num_dId_minus1<8)");
      return kTooMany;
    }
    for (uint32_t i = 0; i <= m.m_pr_num_dId_minus1; ++i) {
      SSEI_READ(r.u(m.m_pr_dependency_id[i], 3));
      SSEI_READ(r.ue(m.m_pr_num_minus1[i]));
      if (m.m_pr_num_minus1[i] >= 64) {
        VLX_ASSERT_TRACE(kModule, "(m_pSSEIMessage->m_pr_num_minus1[i] < 64)");
        return kTooMany;
      }
      for (uint32_t j = 0; j <= m.m_pr_num_minus1[i]; ++j) {
        SSEI_READ(r.ue(m.m_pr_id[i][j]));
        SSEI_READ(r.u24(m.m_pr_profile_level_idc[i][j]));
        SSEI_READ(r.u(m.m_pr_avg_bitrate[i][j], 16));
        SSEI_READ(r.u(m.m_pr_max_bitrate[i][j], 16));
      }
    }
  }
  if (m.m_priority_id_setting_flag) {
    int idx = 0;
    for (;; ++idx) {
      // The URI ends with a zero octet that counts towards the 20, so 19 characters fit. With a
      // non-zero 20th octet the next turn fails, and the stored array has no terminator.
      if (idx >= 20) {
        VLX_ASSERT_TRACE(kModule, "(PriorityIdSettingUriIdx<20)");
        return kTooMany;
      }
      uint32_t b = 0;
      SSEI_READ(r.u(b, 8));
      m.m_priority_id_setting_uri[idx] = static_cast<uint8_t>(b);
      if (b == 0) break;
    }
  }
  return VLX_S_OK;
}

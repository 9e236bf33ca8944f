#include "mediachannels/video/h264_payload.h"

#include <vector>

#include "outside/playercontract/qvx_cc_interface.h"

namespace {

constexpr int kStapA = 24;
constexpr int kFuA = 28;
constexpr int kSps = 7;
constexpr int kPps = 8;
constexpr int kSubsetSps = 15;

bool SingleUnitType(int t) { return t >= 1 && t <= 23; }

// Exp-Golomb reads over the unit's RBSP (emulation prevention bytes out).
class BitReader {
 public:
  BitReader(const uint8_t* p, size_t n) {
    int zeros = 0;
    for (size_t i = 0; i < n; ++i) {
      if (zeros >= 2 && p[i] == 3) {
        zeros = 0;
        continue;
      }
      zeros = p[i] == 0 ? zeros + 1 : 0;
      rbsp_.push_back(p[i]);
    }
  }
  bool Bit(uint32_t* v) {
    if (at_ >= rbsp_.size() * 8) return false;
    *v = (rbsp_[at_ / 8] >> (7 - at_ % 8)) & 1;
    ++at_;
    return true;
  }
  bool Bits(int n, uint32_t* v) {
    *v = 0;
    for (int i = 0; i < n; ++i) {
      uint32_t b = 0;
      if (!Bit(&b)) return false;
      *v = (*v << 1) | b;
    }
    return true;
  }
  bool Ue(uint32_t* v) {
    int zeros = 0;
    for (uint32_t b = 0;; ++zeros) {
      if (!Bit(&b)) return false;
      if (b == 1) break;
      if (zeros == 31) return false;
    }
    uint32_t rest = 0;
    if (!Bits(zeros, &rest)) return false;
    *v = static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + rest);
    return true;
  }
  bool UeAtMost(uint32_t most) {
    uint32_t v = 0;
    return Ue(&v) && v <= most;
  }

 private:
  std::vector<uint8_t> rbsp_;
  size_t at_ = 0;
};

// The profiles whose sequence parameter sets carry the chroma format.
bool ChromaProfile(uint32_t profile) {
  for (uint32_t p : {100u, 110u, 122u, 244u, 44u, 83u, 86u, 118u, 128u, 138u, 139u, 134u, 135u}) {
    if (profile == p) return true;
  }
  return false;
}

// The unit without its one-byte header: the fields up to the picture
// order count type, where their ranges are fixed.
bool SequenceSetReads(const uint8_t* p, size_t n) {
  BitReader r(p, n);
  uint32_t profile = 0, ignored = 0;
  if (!r.Bits(8, &profile) || !r.Bits(16, &ignored)) return false;  // constraints and level
  if (!r.UeAtMost(31)) return false;                                 // seq_parameter_set_id
  if (ChromaProfile(profile)) {
    uint32_t chroma = 0, scaling = 0;
    if (!r.Ue(&chroma) || chroma > 3) return false;
    if (chroma == 3 && !r.Bit(&ignored)) return false;  // separate colour planes
    if (!r.UeAtMost(6) || !r.UeAtMost(6) || !r.Bit(&ignored)) return false;  // bit depths, transform bypass
    if (!r.Bit(&scaling)) return false;
    if (scaling != 0) return true;  // the scaling lists follow: not read here
  }
  return r.UeAtMost(12) && r.UeAtMost(2);  // log2_max_frame_num_minus4, pic_order_cnt_type
}

bool PictureSetReads(const uint8_t* p, size_t n) {
  BitReader r(p, n);
  return r.UeAtMost(255) && r.UeAtMost(31);  // its id, its sequence set's
}

// One whole NAL unit (header first) of a single-unit packet or an
// aggregation.
uint32_t UnitDamage(const uint8_t* unit, size_t n, bool clear) {
  const int t = unit[0] & 0x1F;
  if (!SingleUnitType(t)) return QVX_MEDIA_FAIL_NAL_TYPE;
  if (!clear) return 0;
  if ((t == kSps || t == kSubsetSps) && !SequenceSetReads(unit + 1, n - 1)) return QVX_MEDIA_FAIL_PARAMETER_SET;
  if (t == kPps && !PictureSetReads(unit + 1, n - 1)) return QVX_MEDIA_FAIL_PARAMETER_SET;
  return 0;
}

}  // namespace

uint32_t H264PayloadDamage(const uint8_t* payload, size_t length, bool clear_units) {
  if (payload == nullptr || length == 0) return 0;
  const int t = payload[0] & 0x1F;
  if (SingleUnitType(t)) return UnitDamage(payload, length, clear_units);
  if (t == kStapA) {
    size_t at = 1;
    if (at == length) return QVX_MEDIA_FAIL_NAL_AGGREGATE;  // no unit
    while (at < length) {
      if (length - at < 2) return QVX_MEDIA_FAIL_NAL_AGGREGATE;
      const size_t size = (size_t{payload[at]} << 8) | payload[at + 1];
      at += 2;
      if (size == 0 || size > length - at) return QVX_MEDIA_FAIL_NAL_AGGREGATE;
      if (const uint32_t damage = UnitDamage(payload + at, size, clear_units); damage != 0) return damage;
      at += size;
    }
    return 0;
  }
  if (t == kFuA) {
    // The indicator, the FU header and at least one byte of the unit.
    if (length < 3) return QVX_MEDIA_FAIL_NAL_FRAGMENT;
    const uint8_t header = payload[1];
    if ((header & 0xC0) == 0xC0) return QVX_MEDIA_FAIL_NAL_FRAGMENT;  // a unit in one fragment is sent whole
    if (!SingleUnitType(header & 0x1F)) return QVX_MEDIA_FAIL_NAL_TYPE;
    return 0;
  }
  return QVX_MEDIA_FAIL_NAL_TYPE;
}

void RtpPayloadOf(const uint8_t* p, size_t length, const uint8_t** payload, size_t* payload_length) {
  size_t head = 12 + 4u * (p[0] & 0x0F);
  if ((p[0] & 0x10) != 0) head += 4 + 4u * ((size_t{p[head + 2]} << 8) | p[head + 3]);
  size_t end = length;
  if ((p[0] & 0x20) != 0) end -= p[length - 1];
  *payload = p + head;
  *payload_length = end - head;
}

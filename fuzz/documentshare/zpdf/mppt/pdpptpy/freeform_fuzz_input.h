// The freeform fuzz input, read by the target and written by its seed
// tool: a flag byte (bit 0 outer effect shadow, bit 1 inner effect shadow,
// bit 2 3-D effect, bit 3 no fill), then entries of five bytes: the
// segment type (a signed byte) and the point, two little-endian int16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"

namespace pdpptpyfuzz {

constexpr size_t kMaxEntries = 2048;

struct FreeformInput {
  uint8_t flags = 0;
  std::vector<int32_t> types;
  std::vector<tagPOINT> points;
};

inline bool DecodeFreeform(const uint8_t* d, size_t size, FreeformInput& in) {
  if (size < 1) return false;
  in.flags = d[0];
  for (size_t off = 1; size - off >= 5 && in.types.size() < kMaxEntries; off += 5) {
    in.types.push_back(static_cast<int8_t>(d[off]));
    in.points.push_back({static_cast<int16_t>(uint16_t{d[off + 1]} | uint16_t{d[off + 2]} << 8),
                         static_cast<int16_t>(uint16_t{d[off + 3]} | uint16_t{d[off + 4]} << 8)});
  }
  return true;
}

class FreeformWriter {
 public:
  explicit FreeformWriter(uint8_t flags) { bytes_.push_back(flags); }
  FreeformWriter& Entry(int8_t type, int16_t x = 0, int16_t y = 0) {
    bytes_.push_back(static_cast<uint8_t>(type));
    for (int16_t v : {x, y}) {
      bytes_.push_back(static_cast<uint8_t>(uint16_t(v)));
      bytes_.push_back(static_cast<uint8_t>(uint16_t(v) >> 8));
    }
    return *this;
  }
  // A sub-path: header, flags, a move-to and the vertices, end marker.
  FreeformWriter& Sub(int8_t stroked, int8_t filled, std::initializer_list<std::pair<int8_t, tagPOINT>> body) {
    Entry(7).Entry(stroked).Entry(0).Entry(filled);
    for (const auto& [type, p] : body) Entry(type, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    return Entry(8);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pdpptpyfuzz

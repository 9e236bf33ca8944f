// The round-shape and arrow fuzz input, read by the target and written by
// its seed tool: the member (a byte, taken modulo the member count), a flag
// byte (bit 0 flipH, bit 1 flipV, bit 2 3-D effect, bit 3 no fill, bit 4
// no line, bit 5 preset shadow, bit 6 rotated), the frame's width and
// height (little-endian int16), the adjust count (a byte) and up to eight
// values of four bytes each (little-endian IEEE floats, finite ones kept
// within +/-1e3). Members without
// adjust values take their rectangles, corners and thickness from the same
// bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pdpptpyfuzz {

constexpr size_t kMaxAdjust = 8;

struct ShapeInput {
  uint8_t member = 0, flags = 0, count = 0;
  int16_t cx = 0, cy = 0;
  // Always kMaxAdjust values (missing ones 0); count is what the document
  // claims and may be larger than the values given.
  float adjust[kMaxAdjust] = {};
  uint32_t Word(size_t i) const {
    uint32_t w;
    std::memcpy(&w, &adjust[i % kMaxAdjust], sizeof w);
    return w;
  }
  int16_t Half(size_t i) const { return static_cast<int16_t>(Word(i / 2) >> (16 * (i % 2))); }
  // Corners, thickness and frames up to 2^20: beyond that the recording
  // backend's one record per flattened point, not the painter, runs out of
  // memory.
  uint32_t Extent(size_t i) const { return Word(i) & 0xFFFFF; }
};

inline bool DecodeShape(const uint8_t* d, size_t size, ShapeInput& in) {
  if (size < 7) return false;
  in.member = d[0];
  in.flags = d[1];
  in.cx = static_cast<int16_t>(uint16_t{d[2]} | uint16_t{d[3]} << 8);
  in.cy = static_cast<int16_t>(uint16_t{d[4]} | uint16_t{d[5]} << 8);
  in.count = d[6];
  for (size_t i = 0; i < kMaxAdjust && 7 + 4 * i + 4 <= size; ++i) {
    const uint32_t w = uint32_t{d[7 + 4 * i]} | uint32_t{d[8 + 4 * i]} << 8 | uint32_t{d[9 + 4 * i]} << 16 |
                       uint32_t{d[10 + 4 * i]} << 24;
    std::memcpy(&in.adjust[i], &w, sizeof w);
    // Finite values are kept within +/-1e3 (far outside every fraction and
    // angle range); NaN and the infinities pass as they are. Larger values
    // give outlines near 2^31 units whose million flattened points exhaust
    // the recording backend, which keeps one record per point.
    if (std::isfinite(in.adjust[i])) in.adjust[i] = std::clamp(in.adjust[i], -1e3f, 1e3f);
  }
  return true;
}

class ShapeWriter {
 public:
  ShapeWriter(uint8_t member, uint8_t flags, int16_t cx, int16_t cy, uint8_t count) {
    bytes_ = {member, flags, uint8_t(uint16_t(cx)), uint8_t(uint16_t(cx) >> 8), uint8_t(uint16_t(cy)),
              uint8_t(uint16_t(cy) >> 8), count};
  }
  ShapeWriter& Value(float v) {
    uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return *this;
  }
  // Two int16 halves packed into one value's four bytes.
  ShapeWriter& Halves(int16_t low, int16_t high) {
    const uint32_t w = uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16;
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pdpptpyfuzz

// The custom-dash fuzz input, read by the target and written by its seed
// tool: a flag byte (bit 0 closed), the start and end arrowhead kind,
// centring flag and size (one signed byte each), five little-endian int32
// dash values (first count, first length, second count, second length,
// gap), then points of two little-endian int16 each, x then y. Points are
// kept to 12 bits so one input stays a few thousand dash pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"

namespace pdpptlnfuzz {

constexpr size_t kHeader = 1 + 6 + 5 * 4;
constexpr size_t kPoint = 4;
constexpr size_t kMaxPoints = 32;

struct Input {
  bool closed = false;
  int8_t arrows[6] = {};
  int32_t dash[5] = {};
  std::vector<tagPOINT> points;
};

inline int32_t Int(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

inline int32_t Coord(const uint8_t* p) {
  const int16_t v = static_cast<int16_t>(uint16_t{p[0]} | uint16_t{p[1]} << 8);
  return v / 16;
}

inline bool Decode(const uint8_t* data, size_t size, Input& in) {
  if (size < kHeader) return false;
  in.closed = (data[0] & 1) != 0;
  for (int i = 0; i < 6; ++i) in.arrows[i] = static_cast<int8_t>(data[1 + i]);
  for (int i = 0; i < 5; ++i) in.dash[i] = Int(data + 7 + 4 * i);
  for (size_t off = kHeader; size - off >= kPoint && in.points.size() < kMaxPoints; off += kPoint)
    in.points.push_back({Coord(data + off), Coord(data + off + 2)});
  return true;
}

class Writer {
 public:
  Writer(bool closed, std::vector<int8_t> arrows, std::vector<int32_t> dash) {
    bytes_.push_back(closed ? 1 : 0);
    for (int8_t a : arrows) bytes_.push_back(static_cast<uint8_t>(a));
    for (int32_t v : dash)
      for (int s = 0; s < 32; s += 8) bytes_.push_back(static_cast<uint8_t>(uint32_t(v) >> s));
  }
  // Coordinates as the target reads them (x 16 on the wire).
  Writer& Point(int16_t x, int16_t y) {
    for (int16_t v : {int16_t(x * 16), int16_t(y * 16)}) {
      bytes_.push_back(static_cast<uint8_t>(uint16_t(v)));
      bytes_.push_back(static_cast<uint8_t>(uint16_t(v) >> 8));
    }
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pdpptlnfuzz

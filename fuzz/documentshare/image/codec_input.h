// Input layout of the bitmap codec fuzz target, shared with its seed tool.
// Byte 0 picks the road; then, little-endian:
//   kStored:  u16 width, u16 height, u8 bit count, u8 method, u16 palette
//             length, the palette, then the body (the rest).
//   kRle8, kRle4: u16 width, u16 height, then the run-length data.
//   kJpeg:    the JPEG stream.
// Sides are taken modulo kMaxSide + 1, so every run stays small.
#pragma once

#include <cstdint>
#include <vector>

namespace codec_fuzz {

enum Road : uint8_t { kStored = 0, kRle8 = 1, kRle4 = 2, kJpeg = 3, kRoads = 4 };
constexpr uint32_t kMaxSide = 511;

inline void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

}  // namespace codec_fuzz

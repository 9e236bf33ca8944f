// One entry-effect fuzz input, little-endian: code (16 bits), the group's
// display box x, y, width, height (signed 16 bits each), the shape count
// its record claims, the items it holds (taken modulo 9), the paragraphs of
// a text build (modulo 5; 0: the whole group builds), page width and
// height in twips (16 bits each) and the generator's seed (32 bits).
// Shorter inputs are padded with zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace animatefuzz {

struct Input {
  uint16_t code = 0;
  int16_t x = 0, y = 0, w = 0, h = 0;
  uint8_t claimed = 0, held = 0, paragraphs = 0;
  uint16_t pageWidth = 0, pageHeight = 0;
  uint32_t seed = 0;
};

constexpr size_t kSize = 21;

inline Input Decode(const uint8_t* data, size_t size) {
  uint8_t b[kSize] = {};
  for (size_t i = 0; i < size && i < kSize; ++i) b[i] = data[i];
  auto u16 = [&b](size_t i) { return static_cast<uint16_t>(b[i] | b[i + 1] << 8); };
  Input in;
  in.code = u16(0);
  in.x = static_cast<int16_t>(u16(2));
  in.y = static_cast<int16_t>(u16(4));
  in.w = static_cast<int16_t>(u16(6));
  in.h = static_cast<int16_t>(u16(8));
  in.claimed = b[10];
  in.held = static_cast<uint8_t>(b[11] % 9);
  in.paragraphs = static_cast<uint8_t>(b[12] % 5);
  in.pageWidth = u16(13);
  in.pageHeight = u16(15);
  in.seed = static_cast<uint32_t>(b[17] | b[18] << 8 | b[19] << 16 | static_cast<uint32_t>(b[20]) << 24);
  return in;
}

inline std::vector<uint8_t> Encode(const Input& in) {
  auto lo = [](int v) { return static_cast<uint8_t>(v & 0xFF); };
  auto hi = [](int v) { return static_cast<uint8_t>((v >> 8) & 0xFF); };
  return {lo(in.code),      hi(in.code),      lo(in.x),          hi(in.x),          lo(in.y),
          hi(in.y),         lo(in.w),         hi(in.w),          lo(in.h),          hi(in.h),
          in.claimed,       in.held,          in.paragraphs,     lo(in.pageWidth),  hi(in.pageWidth),
          lo(in.pageHeight), hi(in.pageHeight), static_cast<uint8_t>(in.seed), static_cast<uint8_t>(in.seed >> 8),
          static_cast<uint8_t>(in.seed >> 16), static_cast<uint8_t>(in.seed >> 24)};
}

}  // namespace animatefuzz

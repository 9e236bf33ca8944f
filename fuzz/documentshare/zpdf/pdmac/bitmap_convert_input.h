// Input of the bitmap-conversion fuzz target: width u16, height u16, bits
// per pixel, compression, data length u32 (all little-endian), table size
// u16, the table's bytes, then the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline uint32_t GetLe(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

constexpr size_t kBitmapInputHead = 12;

// Helpers shared by the image sources: saturating conversions, byte
// clamping and little-endian fields.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace img {

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
inline int64_t Trunc64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}
inline int32_t Trunc32(double v) {
  const int64_t t = Trunc64(v);
  if (t > INT32_MAX) return INT32_MAX;
  if (t < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(t);
}
inline uint8_t Low8(double v) { return static_cast<uint8_t>(static_cast<uint64_t>(Trunc64(v))); }
inline uint8_t Clamp255(int64_t v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v); }

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// malloc for a size computed in 64 bits; null for 0, for sizes of 2^31
// bytes or more and when malloc fails.
inline void* Alloc(uint64_t size) {
  if (size == 0 || size >= (uint64_t(1) << 31)) return nullptr;
  return std::malloc(static_cast<size_t>(size));
}
// calloc: large blocks come as fresh zero pages, with no clearing pass.
inline void* Alloc0(uint64_t size) {
  if (size == 0 || size >= (uint64_t(1) << 31)) return nullptr;
  return std::calloc(1, static_cast<size_t>(size));
}

}  // namespace img

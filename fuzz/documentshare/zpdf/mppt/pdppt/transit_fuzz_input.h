// One slide-transition fuzz input: code (16 bits, little-endian), speed,
// page width and height in pixels (16 bits each, taken modulo 4097) and
// the generator's seed (32 bits). Shorter inputs are padded with zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace transitfuzz {

struct Input {
  uint16_t code = 0;
  uint8_t speed = 0;
  uint16_t width = 0, height = 0;  // 0..4096 after decoding
  uint32_t seed = 0;
};

constexpr size_t kSize = 11;

inline Input Decode(const uint8_t* data, size_t size) {
  uint8_t b[kSize] = {};
  for (size_t i = 0; i < size && i < kSize; ++i) b[i] = data[i];
  Input in;
  in.code = static_cast<uint16_t>(b[0] | b[1] << 8);
  in.speed = b[2];
  in.width = static_cast<uint16_t>((b[3] | b[4] << 8) % 4097);
  in.height = static_cast<uint16_t>((b[5] | b[6] << 8) % 4097);
  in.seed = static_cast<uint32_t>(b[7] | b[8] << 8 | b[9] << 16 | static_cast<uint32_t>(b[10]) << 24);
  return in;
}

inline std::vector<uint8_t> Encode(const Input& in) {
  return {static_cast<uint8_t>(in.code), static_cast<uint8_t>(in.code >> 8), in.speed,
          static_cast<uint8_t>(in.width), static_cast<uint8_t>(in.width >> 8),
          static_cast<uint8_t>(in.height), static_cast<uint8_t>(in.height >> 8),
          static_cast<uint8_t>(in.seed), static_cast<uint8_t>(in.seed >> 8),
          static_cast<uint8_t>(in.seed >> 16), static_cast<uint8_t>(in.seed >> 24)};
}

}  // namespace transitfuzz

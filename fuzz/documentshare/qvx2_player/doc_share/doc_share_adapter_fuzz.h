// The framing of the playback adapter's fuzz input, shared with its seed
// writer: steps of u8 operation, u8 argument, u16 length (little-endian)
// and that many bytes.
//   0..5   a record on channel 6 of kind kAdapterFuzzKinds[op]
//   6..11  the same on channel 99
//   12     play command (argument), play time = length
//   13     data request for [argument * 100, length]
//   14/15  the live code asks for block (argument), normally or first
//   16/17  an embedded object blocks / unblocks
// A record's sub id is 2002 when the argument is odd.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kAdapterFuzzKinds[6] = {1001, 1003, 1004, 1005, 1006, 1010};

inline void AdapterFuzzStep(std::vector<uint8_t>& out, uint8_t op, uint8_t arg, const std::vector<uint8_t>& bytes,
                            uint16_t length = 0) {
  const uint16_t n = bytes.empty() ? length : static_cast<uint16_t>(bytes.size());
  out.push_back(op);
  out.push_back(arg);
  out.push_back(static_cast<uint8_t>(n));
  out.push_back(static_cast<uint8_t>(n >> 8));
  if (!bytes.empty()) out.insert(out.end(), bytes.begin(), bytes.end());
}

// The listen-channel fuzz target's input, shared with its seed writer:
// records of one op octet, then a 16-bit clock step in ms (big-endian).
//   op & 3 == 0: a packet follows: length (16), then that many octets; the
//                SSRC field is set to the channel's;
//   op & 3 == 1: the 15 ms decode timer;
//   op & 3 == 2: the 30 ms statistics timer;
//   op & 3 == 3: ForceProcessPendingData.
#pragma once

#include <cstdint>
#include <vector>

namespace listen_channel_fuzz {

constexpr uint32_t kSsrc = 0x1234;

inline void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

inline void AddPacket(std::vector<uint8_t>& out, uint16_t step, const std::vector<uint8_t>& packet) {
  out.push_back(0);
  Put16(out, step);
  Put16(out, static_cast<uint16_t>(packet.size()));
  out.insert(out.end(), packet.begin(), packet.begin() + (packet.size() & 0xFFFF));
}

inline void AddOp(std::vector<uint8_t>& out, uint8_t op, uint16_t step) {
  out.push_back(op);
  Put16(out, step);
}

}  // namespace listen_channel_fuzz

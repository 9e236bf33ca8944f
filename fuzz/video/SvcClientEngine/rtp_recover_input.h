// The wait-list fuzz target's input, shared with its seed writer: records
// of one op octet, then a 16-bit clock step in ms (big-endian).
//   even op: a packet follows: sequence (16), RTP timestamp (32), codec
//            type (8), length (8) and that many octets of packet;
//   odd op:  a timer tick.
#pragma once

#include <cstdint>
#include <vector>

namespace rtp_recover_fuzz {

inline void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v >> 16));
  Put16(out, static_cast<uint16_t>(v));
}

inline void AddPacket(std::vector<uint8_t>& out, uint16_t step, uint16_t seq, uint32_t ts, uint8_t codec,
                      const std::vector<uint8_t>& packet) {
  out.push_back(0);
  Put16(out, step);
  Put16(out, seq);
  Put32(out, ts);
  out.push_back(codec);
  out.push_back(static_cast<uint8_t>(packet.size()));
  out.insert(out.end(), packet.begin(), packet.begin() + (packet.size() & 0xFF));
}

inline void AddTimer(std::vector<uint8_t>& out, uint16_t step) {
  out.push_back(1);
  Put16(out, step);
}

}  // namespace rtp_recover_fuzz

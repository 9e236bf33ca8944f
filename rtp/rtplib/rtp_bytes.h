// Big-endian 32-bit fields of the library's wire formats.
#pragma once

#include <cstdint>

namespace rtp_bytes {

inline uint32_t Get32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

inline void Put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// The first four bytes of an RTCP packet and its SSRC.
inline void PutRtcpHeader(unsigned char* p, int count, int type, unsigned int words,
                          uint32_t ssrc) {
  p[0] = static_cast<unsigned char>(0x80 + count);
  p[1] = static_cast<unsigned char>(type);
  p[2] = static_cast<unsigned char>(words >> 8);
  p[3] = static_cast<unsigned char>(words);
  Put32(p + 4, ssrc);
}

}  // namespace rtp_bytes

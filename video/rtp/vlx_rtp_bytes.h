// Big-endian field loads and stores through vlx_swap, for the library's
// packet classes.
#pragma once

#include <cstring>

#include "video/rtp/vlx_rtp_util.h"

namespace vlx_rtp_bytes {

inline unsigned short Load16(const unsigned char* p) {
  unsigned short v;
  std::memcpy(&v, p, 2);
  return vlx_net_to_host_short(v);
}
inline unsigned int Load32(const unsigned char* p) {
  unsigned int v;
  std::memcpy(&v, p, 4);
  return vlx_net_to_host_long(v);
}
inline void Store16(unsigned char* p, unsigned short v) {
  v = vlx_host_to_net_short(v);
  std::memcpy(p, &v, 2);
}
inline void Store32(unsigned char* p, unsigned int v) {
  v = vlx_host_to_net_long(v);
  std::memcpy(p, &v, 4);
}

}  // namespace vlx_rtp_bytes

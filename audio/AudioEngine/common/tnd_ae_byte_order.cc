/*
 * Reverses byte runs in place and swaps 16-bit and 32-bit values; the to-host and to-network
 * directions perform the same swap, so 0x01020304 becomes 0x04030201 either way.
 */
#include "audio/AudioEngine/common/tnd_ae_byte_order.h"

#include <algorithm>

void swap_streaming(void* data, int length) {
  if (data == nullptr || length < 2) return;
  auto* p = static_cast<unsigned char*>(data);
  std::reverse(p, p + length);
}

uint32_t net_to_host_long_streaming(uint32_t v) { return __builtin_bswap32(v); }
uint32_t host_to_net_long_streaming(uint32_t v) { return __builtin_bswap32(v); }
uint16_t net_to_host_short_streaming(uint16_t v) { return __builtin_bswap16(v); }
uint16_t host_to_net_short_streaming(uint16_t v) { return __builtin_bswap16(v); }

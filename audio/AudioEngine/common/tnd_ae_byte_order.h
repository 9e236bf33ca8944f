// Byte-order functions exported by the engine library. The host is
// little-endian, so each one swaps unconditionally.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

extern "C" {
// Reverses length bytes in place; nothing for a null pointer or length < 2.
QVX_EXPORT void swap_streaming(void* data, int length);
QVX_EXPORT uint32_t net_to_host_long_streaming(uint32_t v);
QVX_EXPORT uint32_t host_to_net_long_streaming(uint32_t v);
QVX_EXPORT uint16_t net_to_host_short_streaming(uint16_t v);
QVX_EXPORT uint16_t host_to_net_short_streaming(uint16_t v);
}

// The pixel-map fuzz target's input: a direction octet (even: map to RGB,
// odd: RGB to map), then little-endian 16-bit rowBytes, map height, map
// width, and the output length (to RGB) or picture width (to a map), then
// the picture height (to a map; ignored the other way), then the bytes:
// the map's pixels, or the RGB picture.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kVlxPixMapInputHeader = 11;

inline uint16_t VlxPixMapInputWord(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

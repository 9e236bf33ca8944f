// A colour: red, green, blue and alpha from 0 to 1, not premultiplied.
#pragma once

#include <cstdint>

namespace platform::gfx {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;

  // From 16-bit channels, as the system's colour records carry them.
  static Color FromRgb16(uint16_t r, uint16_t g, uint16_t b) {
    return {r / 65535.0, g / 65535.0, b / 65535.0, 1};
  }
  static Color FromRgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform::gfx

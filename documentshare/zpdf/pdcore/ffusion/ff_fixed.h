// Fixed-point and alignment helpers shared by the space's measuring and
// drawing (internal to ffusion).
#pragma once

#include <algorithm>
#include <cstdint>

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"

namespace ffusion {

inline int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// 16.16 to whole pixels, halves up.
inline int32_t Pixel(int64_t v) { return Clamp32((v + 32768) >> 16); }

inline int32_t RoundAway(double v) { return Clamp32(static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5)); }

// 0 left, 1 middle, 2 right; -1 without a horizontal flag.
inline int HorizontalOf(uint32_t align) {
  return (align & kFFAlignLeft) ? 0 : (align & kFFAlignCenter) ? 1 : (align & kFFAlignRight) ? 2 : -1;
}

// 0 top, 1 baseline, 2 bottom; -1 without a vertical flag.
inline int VerticalOf(uint32_t align) {
  return (align & kFFAlignTop) ? 0 : (align & kFFAlignBaseline) ? 1 : (align & kFFAlignBottom) ? 2 : -1;
}

}  // namespace ffusion

// Input of the drawing-front fuzz target, little-endian:
//   op (0 path, 1 region, 2 clip, 3 pattern, 4 bitmap transfer, 5 text)
//   kind or mode, mode byte, raster operation
//   pen: style, width i16, line ends; brush: style, hatch, flags (bit 0 an
//   inline colour, bit 1 no pen, bit 2 no brush, bit 3 no region, bit 5
//   scaled text, bit 6 advances)
//   four i16 values (extents or origin and size), count u16
//   then count points (i32 x, y) and count point types for paths, count
//   rectangles (4 x i32) for regions; for bitmap transfers the bitmap in the
//   bitmap-conversion input form (bitmap_convert_input.h); for text, the
//   four values are height, width, escapement and zooms, then count
//   characters (u16) and count advances (i16). The text op reads position
//   from the kind and pen-width bytes, the style from the pen style and the
//   alignment from the line-end byte; no brush draws in the embedded face.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/documentshare/zpdf/pdmac/bitmap_convert_input.h"

constexpr size_t kDrawInputHead = 20;

enum : uint8_t {
  kDrawInline = 1,
  kDrawNoPen = 2,
  kDrawNoBrush = 4,
  kDrawNoRegion = 8,
  kDrawScaled = 0x20,
  kDrawAdvances = 0x40,
};

// Input of the drawing-front fuzz target, little-endian:
//   op (0 path, 1 region, 2 clip, 3 pattern, 4 bitmap transfer)
//   kind or mode, mode byte, raster operation
//   pen: style, width i16, line ends; brush: style, hatch, flags (bit 0 an
//   inline colour, bit 1 no pen, bit 2 no brush, bit 3 no region)
//   four i16 values (extents or origin and size), count u16
//   then count points (i32 x, y) and count point types for paths, count
//   rectangles (4 x i32) for regions; for bitmap transfers the bitmap in the
//   bitmap-conversion input form (bitmap_convert_input.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/documentshare/zpdf/pdmac/bitmap_convert_input.h"

constexpr size_t kDrawInputHead = 20;

enum : uint8_t { kDrawInline = 1, kDrawNoPen = 2, kDrawNoBrush = 4, kDrawNoRegion = 8 };

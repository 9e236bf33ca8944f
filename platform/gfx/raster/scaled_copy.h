// Nearest-neighbour scaled copies between 32-bit bitmaps with a raster
// operation, for the drawing layers that copy with transfer modes.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gfx/raster/bitmap32.h"
#include "platform/gfx/raster/region.h"

namespace platform::gfx::raster {

// Maps source_rect of source onto dest_rect of dest, each destination pixel
// taking the source pixel its centre falls on, and combines them with the
// three-operand code (the pattern reads as zeros). Only pixels inside dest,
// inside clip (when given) and mapping inside source are touched. With
// transparent, source pixels of that colour (0xRRGGBB) leave the destination.
void ScaledCopy(Bitmap32& dest, const IntRect& dest_rect, const Bitmap32& source, const IntRect& source_rect,
                uint8_t rop3, const Region* clip = nullptr, std::optional<uint32_t> transparent = std::nullopt);

}  // namespace platform::gfx::raster

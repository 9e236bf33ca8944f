// Scaled copies that keep thin strokes: each destination pixel is the
// average of the source area it covers (a box filter), so a one-pixel line
// drawn at 0.6 of its size still shows as a lighter line instead of coming
// and going with the sampling phase.
#pragma once

#include "platform/gfx/raster/bitmap32.h"
#include "platform/gfx/raster/region.h"

namespace platform::gfx::raster {

// Maps source_rect of source onto dest_rect of dest, averaging over the
// part of source_rect each destination pixel covers. Only pixels inside
// dest are written; source_rect is cut to the source. Source and
// destination must differ.
void AreaScaledCopy(Bitmap32& dest, const IntRect& dest_rect, const Bitmap32& source, const IntRect& source_rect);

}  // namespace platform::gfx::raster

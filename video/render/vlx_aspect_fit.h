// Where a picture of width x height goes in a view's bounds: with mode 1
// it keeps its aspect ratio, centred between bars, unless the two ratios
// differ by 0.01 or less; any other mode (and a picture without a size)
// fills the bounds. Whole pixels, as the viewport takes them.
#pragma once

#include "platform/gfx/rect.h"

platform::gfx::Rect VlxAspectFitRect(const platform::gfx::Rect& bounds, int width, int height,
                                     int mode);

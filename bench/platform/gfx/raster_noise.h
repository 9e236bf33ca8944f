// Raster bitmaps of pseudo-random pixels for the raster benchmarks.
#pragma once

#include <cstdint>

#include "platform/gfx/raster/bitmap32.h"

namespace platform::gfx {

inline raster::Bitmap32 Noise(int w, int h, uint32_t seed) {
  raster::Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      b.Set(x, y, seed >> 8);
    }
  return b;
}

}  // namespace platform::gfx

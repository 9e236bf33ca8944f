// Device-independent bitmap rows to and from raster bitmaps: rows padded to
// 4 bytes, bottom row first unless the height is negative; 1, 2, 4 and 8
// bits index a palette (0xRRGGBB), 16 bits are little-endian x555 words,
// 24 bits B, G, R and 32 bits B, G, R, X.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gfx/raster/bitmap32.h"

namespace platform::gfx::raster {

// Bytes per row; 0 for a width or depth that gives none.
uint64_t DibStride(int width, int bits);

// Nothing when the rows are shorter than the size says, the depth is not
// one of the above, or an indexed depth comes without a palette entry for
// every index. Height < 0: rows top first.
std::optional<Bitmap32> DibToBitmap(std::span<const uint8_t> rows, int width, int height, int bits,
                                    std::span<const uint32_t> palette = {});
// Rows at 16, 24 or 32 bits (empty for another depth), bottom row first
// unless top_down.
std::vector<uint8_t> BitmapToDib(const Bitmap32& bitmap, int bits, bool top_down = false);

}  // namespace platform::gfx::raster

// One-bit masks over a bitmap context's pixels: the pixels under the set
// bits become transparent (what drawing a picture through an image mask
// leaves out). Bits are in the system's layout: most significant bit
// leftmost, rows row_bytes apart from the top. Composited with pixman.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::gfx {

class BitmapContext;

// Clears the pixels of `bitmap` under the set bits of a width x height
// mask whose top-left lands on image pixel (x, y), rows counted from the
// top of the image. The parts of the mask outside the bitmap are left out.
// False, changing nothing, when the rows are too short for the width or
// bits holds fewer than height rows.
bool ClearUnderMask(BitmapContext& bitmap, std::span<const uint8_t> bits, int width, int height, size_t row_bytes,
                    int x, int y);

}  // namespace platform::gfx

// Pixel operations on an off-screen bitmap context: clearing an area, and
// 1-bit masks whose set bits make the pixels under them transparent (what
// drawing a picture through an image mask leaves out). Mask bits are in
// the system's layout: most significant bit leftmost, rows row_bytes apart
// from the top. Coordinates are image pixels from the top left.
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
// Makes the pixels of the rectangle (clipped to the bitmap) transparent.
void ClearArea(BitmapContext& bitmap, int x, int y, int width, int height);

// invert: the clear bits hide instead. rows_up: the mask's first row lands
// on image row y + height - 1 and the later ones go up, as drawing with y
// up (a bitmap whose origin is at the bottom left) lays them.
bool ClearUnderMask(BitmapContext& bitmap, std::span<const uint8_t> bits, int width, int height, size_t row_bytes,
                    int x, int y, bool invert = false, bool rows_up = false);

// Draws `source` over `target` with its top-left pixel at target user
// point (x, y), within the user rectangle [x0, x1) x [y0, y1), except
// where a width x height mask whose top-left lands on user point (mx, my)
// hides it (its set bits; clear ones with invert): in one pass what clearing
// the source under the mask and drawing it over the target clipped to the
// rectangle gives, byte for byte. False, drawing nothing, when the target
// would not draw so exactly: its user space must be its device pixels
// moved by whole pixels, y down, with normal blend at full alpha, no
// shadow and a clip of whole-pixel rectangles; or when the mask's rows are
// too short.
bool CompositeWhereMaskShows(BitmapContext& target, const BitmapContext& source, int x, int y, int x0, int y0,
                             int x1, int y1, std::span<const uint8_t> bits, int width, int height,
                             size_t row_bytes, int mx, int my, bool invert = false);

}  // namespace platform::gfx

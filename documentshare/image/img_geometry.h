// Geometric operations on image records and plain 32-bit pixel buffers:
// flips, preparation of a picture, nearest-neighbour zoom, rotation with
// a background colour, horizontal skew and clipping; zoom and rotation of
// 1-bit masks. Results and ownership as for the image effects.
#pragma once

#include <cstdint>

#include "documentshare/image/img_effect.h"

// Mask rows: the bits padded to 16 bits, then 16 more bytes.
inline uint64_t MaskRowBytes(uint64_t width) { return (width + 15) / 16 * 2 + 16; }

// Plain buffers of width x 4 bytes per row. The zoom writes bytes 3, 2, 1
// from source bytes 0, 1, 2 (blue, green, red in, the record layout out).
int8_t Zoom32BitBitmap(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t newWidth,
                       uint32_t newHeight, uint8_t** out);
int8_t Rotate32BitBitmap(uint32_t width, uint32_t height, const uint8_t* pixels, float degrees,
                         uint32_t* outWidth, uint32_t* outHeight, uint8_t** out, uint32_t background);

extern "C" {

int8_t InvertImage(const tagPDImage* image, tagPDImage** out);
int8_t ReverseImage(const tagPDImage* image, tagPDImage** out);
// Negative height: top-down rows, turned; negative width: mirrored. 1 or 0.
int8_t PreProcessImage(int32_t width, int32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                       const uint8_t* rows, tagPDImage** out);
int8_t ZoomImage(const tagPDImage* image, tagPDImage** out, uint32_t newWidth, uint32_t newHeight);
// Any bit count to pixels in the record layout; 32-bit input is blue, green,
// red, unused.
int8_t ZoomBitmap(uint32_t width, uint32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                  const uint8_t* rows, uint32_t newWidth, uint32_t newHeight, uint8_t** out);
int8_t RotateImage(const tagPDImage* image, tagPDImage** out, double angle, uint32_t background);
int8_t RotateBitmap(uint32_t width, uint32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                    const uint8_t* rows, float degrees, uint32_t* outWidth, uint32_t* outHeight, uint8_t** out,
                    uint32_t background);
int8_t SkewImageX(const tagPDImage* image, tagPDImage** out, float factor, uint32_t background);
// Margins that leave nothing of the image: -3. No positive margin: 1, no record.
int8_t ClipImage(const tagPDImage* image, tagPDImage** out, int32_t left, int32_t top, int32_t right,
                 int32_t bottom);
int8_t ZoomMonoBitmap(uint32_t width, uint32_t height, const uint8_t* mask, uint32_t newWidth, uint32_t newHeight,
                      uint8_t** out);
int8_t RotateMonoBitmap(uint32_t width, uint32_t height, const uint8_t* mask, float degrees, uint32_t* outWidth,
                        uint32_t* outHeight, uint8_t** out, uint8_t fill);

}  // extern "C"

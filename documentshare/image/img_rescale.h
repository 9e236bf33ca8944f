// Filtered rescaling: a working image of 4-byte pixels (byte 0 no colour,
// then red, green, blue) scaled by a separable box, triangle or Mitchell
// filter in two passes, with 20-bit fixed-point weights.
#pragma once

#include <cstdint>

struct tagImage {
  uint32_t width;
  uint32_t height;
  uint8_t* data;  // malloc'd, owned by the record
  int32_t rowBytes;  // width x 4, no padding
  int32_t size;      // rowBytes x height
};

struct tagScaleColorRGB {
  uint8_t red, green, blue;
};

struct tagContributionInfo {
  int32_t pixel;
  int32_t weight;  // 1.0 = 1048576
};

// Widths of 2^27 pixels or more, and images of 2^31 bytes or more, are refused.
constexpr uint32_t kMaxImageWidth = (uint32_t(1) << 27) - 1;

extern "C" {

// Filter type (low byte): 0 box, 1 triangle, anything else Mitchell. Byte
// 0 of the new pixels is 0. Null for a side of 0, too large a size or no
// memory.
tagImage* ZoomImageCore(const tagImage* source, uint32_t width, uint32_t height, int type);
// The source's record with a new size and new, zeroed data.
tagImage* CloneImage(const tagImage* source, uint32_t width, uint32_t height);
void DestroyImage(tagImage** image);

double Box(double x);
double Triangle(double x);
double Mitchell(double x);

// Bitmaps of 1, 4 or 8 bits with a colour table, 16-bit 5-5-5 words or
// 4-byte pixels (24 or 32) to new 4-byte pixels (out bit count 24, no out
// colour table). Filter types above 2 become triangle. 0 success, 2 failure.
uint8_t SizeImage(uint32_t width, uint32_t height, uint16_t bitCount, const tagScaleColorRGB* table,
                  const uint8_t* rows, uint32_t newWidth, uint32_t newHeight, int type, uint16_t* outBitCount,
                  tagScaleColorRGB** outTable, uint8_t** outRows);
uint8_t ScaleImage(uint32_t width, uint32_t height, uint16_t bitCount, const tagScaleColorRGB* table,
                   const uint8_t* rows, double xScale, double yScale, int type, uint32_t* outWidth,
                   uint32_t* outHeight, uint16_t* outBitCount, tagScaleColorRGB** outTable, uint8_t** outRows);

}  // extern "C"

namespace img {
// Tests only: false runs the plain loops instead of the vector paths (the
// results are the same byte for byte).
void SetRescaleVectorPathsForTesting(bool on);
}  // namespace img

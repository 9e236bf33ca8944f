// The Windows device-independent bitmap header (the published 40-byte
// layout, little-endian) and its colour-table entry, as stored pictures
// and drawing records carry them.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tagBITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // positive: rows bottom-up
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 4 JPEG, 5 PNG
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};

struct tagRGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};

struct tagBITMAPINFO {
  tagBITMAPINFOHEADER bmiHeader;
  tagRGBQUAD bmiColors[1];
};
#pragma pack(pop)

static_assert(sizeof(tagBITMAPINFOHEADER) == 40);
static_assert(offsetof(tagBITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(tagBITMAPINFO, bmiColors) == 40);

enum : uint32_t { kBI_RGB = 0, kBI_RLE8 = 1, kBI_RLE4 = 2, kBI_BITFIELDS = 3, kBI_JPEG = 4, kBI_PNG = 5 };

// Bytes of one row padded to 4 bytes, in 64 bits; 0 for a negative width.
inline uint64_t DibRowBytes(int64_t width, unsigned bitCount) {
  if (width <= 0) return 0;
  return (uint64_t(width) * bitCount + 31) / 32 * 4;
}

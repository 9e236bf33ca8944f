// Pixel maps in the old toolbox's layout, and the engine library's two
// converters between them and packed RGB24 pictures (R first, rows padded
// to four bytes). Pixel maps hold 32-bit pixels; rowBytes carries the
// pixel-map flag 0x8000 above the row length.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

namespace vlxqd {

struct Rect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
};

constexpr uint16_t kPixMapFlag = 0x8000;
constexpr uint16_t kRowBytesMask = 0x3FFF;
constexpr uint32_t kRGBAPixelFormat = 0x52474241;  // 'RGBA'

struct PixMap {
  char* baseAddr = nullptr;
  uint16_t rowBytes = 0;
  Rect bounds;
  int16_t pmVersion = 0;
  int16_t packType = 0;
  int32_t packSize = 0;
  int32_t hRes = 0, vRes = 0;  // 16.16
  int16_t pixelType = 0;
  int16_t pixelSize = 0;
  int16_t cmpCount = 0;
  int16_t cmpSize = 0;
  uint32_t pixelFormat = 0;
  void* pmTable = nullptr;
  void* pmExt = nullptr;
};

}  // namespace vlxqd

// Bytes of one packed RGB24 row of width pixels.
constexpr int VlxRgb24RowBytes(int width) { return ((width * 24 + 31) / 32) * 4; }

extern "C" {
// A pixel map of A, R, G, B pixels into rgb (length bytes there). 0, or -1
// for nothing to read or write, sizes that are not positive, source rows
// shorter than their pixels, or too small a buffer (nothing written then).
// length is not changed.
QVX_EXPORT int ConvertPixMaptoRGB(vlxqd::PixMap* pixMap, unsigned char* rgb, int& length);
// A width x height picture of length bytes into the pixel map's memory as
// R, G, B, 0 pixels; the map becomes an 'RGBA' map of that size. 0, or -1
// for nothing to read or write, sizes that are not positive or wider than
// a row length can say, too few input bytes, or a map too small to hold
// the picture (the map is left as it was then).
QVX_EXPORT int ConvertRGBtoPixMap(unsigned char* rgb, int length, int width, int height,
                                  vlxqd::PixMap* pixMap);
}

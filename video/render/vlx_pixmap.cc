/*
 * Copies pixels between a PixMap with four bytes per pixel and packed RGB rows, one function for
 * each direction. Both check pointers, sides and buffer sizes before writing anything, so a result
 * of -1 leaves the destination as it was.
 */
#include "video/render/vlx_pixmap.h"

#include <cstdlib>
#include <cstring>

int ConvertPixMaptoRGB(vlxqd::PixMap* pixMap, unsigned char* rgb, int& length) {
  if (pixMap == nullptr || rgb == nullptr || length == 0 || pixMap->baseAddr == nullptr) return -1;
  // Bounds with swapped edges are accepted: top 480 and bottom 0 give height 480, and rows are
  // still read in memory order.
  const int width = std::abs(pixMap->bounds.right - pixMap->bounds.left);
  const int height = std::abs(pixMap->bounds.bottom - pixMap->bounds.top);
  if (width <= 0 || height <= 0) return -1;
  // The high bits of rowBytes hold flags and must be masked off before it serves as a length.
  const int source_row = pixMap->rowBytes & vlxqd::kRowBytesMask;
  if (source_row < 4 * width) return -1;  // the rows would be read past their end
  const int row = VlxRgb24RowBytes(width);
  if (int64_t(length) < int64_t(height) * row) return -1;
  // Also zeroes any bytes of a row beyond 3 * width, which the loop does not write.
  std::memset(rgb, 0, size_t(height) * size_t(row));
  const auto* source = reinterpret_cast<const unsigned char*>(pixMap->baseAddr);
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = source + size_t(y) * size_t(source_row);
    unsigned char* out = rgb + size_t(y) * size_t(row);
    for (int x = 0; x < width; ++x) {
      // Byte 0 of each source pixel is skipped; bytes 1 to 3 become the RGB triple.
      out[3 * x] = in[4 * x + 1];
      out[3 * x + 1] = in[4 * x + 2];
      out[3 * x + 2] = in[4 * x + 3];
    }
  }
  return 0;
}

int ConvertRGBtoPixMap(unsigned char* rgb, int length, int width, int height, vlxqd::PixMap* pixMap) {
  if (pixMap == nullptr || rgb == nullptr || length == 0 || pixMap->baseAddr == nullptr) return -1;
  // Sides the bounds and the 14-bit row length can hold.
  if (width <= 0 || height <= 0 || width > vlxqd::kRowBytesMask / 4 || height > 0x7FFF) return -1;
  const int row = VlxRgb24RowBytes(width);
  if (int64_t(length) < int64_t(height) * row) return -1;
  // The map's old bounds and row length tell how much storage it has, so this must come before
  // they are overwritten. A map of 100 rows of 400 bytes has room for 40000, exactly enough for
  // 200 x 50 pixels.
  const int64_t room = int64_t(std::abs(pixMap->bounds.bottom - pixMap->bounds.top)) *
                       (pixMap->rowBytes & vlxqd::kRowBytesMask);
  if (room < int64_t(width) * 4 * height) return -1;
  pixMap->pixelFormat = vlxqd::kRGBAPixelFormat;
  pixMap->rowBytes = uint16_t(width * 4) | vlxqd::kPixMapFlag;
  pixMap->bounds = {0, 0, int16_t(height), int16_t(width)};
  auto* out = reinterpret_cast<unsigned char*>(pixMap->baseAddr);
  // The loop writes bytes 0 to 2 of each pixel, so byte 3 keeps this zero.
  std::memset(out, 0, size_t(width) * 4 * size_t(height));
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = rgb + size_t(y) * size_t(row);
    unsigned char* px = out + size_t(y) * size_t(width) * 4;
    for (int x = 0; x < width; ++x) {
      px[4 * x] = in[3 * x];
      px[4 * x + 1] = in[3 * x + 1];
      px[4 * x + 2] = in[3 * x + 2];
    }
  }
  return 0;
}

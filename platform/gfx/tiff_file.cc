/*
 * Checks the input, writes the picture row by row to a temporary file through libtiff, and renames
 * that over the target once every row was accepted.
 */
#include "platform/gfx/tiff_file.h"

#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform::gfx {

bool WriteRgbTiffFile(const std::string& path, const uint8_t* rgb, int width, int height, size_t bytes_per_row) {
  if (!rgb || width <= 0 || height <= 0 || bytes_per_row < size_t(width) * 3 || path.empty()) return false;
  std::string tmp = path + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  // mkstemp creates the file and so reserves the name; the descriptor is closed because libtiff
  // opens the file by name.
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  close(fd);
  TIFF* tif = TIFFOpen(name.data(), "w");
  bool ok = tif != nullptr;
  if (ok) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    // Holds the pixels of one row without its padding, in a mutable buffer as TIFFWriteScanline
    // takes.
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; ok && y < height; ++y) {
      const uint8_t* src = rgb + size_t(y) * bytes_per_row;
      row.assign(src, src + row.size());
      ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    // Closing writes out what libtiff still holds, so it has to come before the rename.
    TIFFClose(tif);
  }
  if (ok) ok = std::rename(name.data(), path.c_str()) == 0;
  if (!ok) std::remove(name.data());
  return ok;
}

}  // namespace platform::gfx

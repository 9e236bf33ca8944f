// Pictures written as TIFF files through libtiff: 8-bit RGB, one strip per
// row, no compression. The file is written under a temporary name beside
// the target and renamed over it, so a reader never sees half a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::gfx {

// rgb: height rows of width R,G,B triples, bytes_per_row apart, top row
// first. False (and no file) when the size is empty, the rows are too
// short or the file cannot be written.
bool WriteRgbTiffFile(const std::string& path, const uint8_t* rgb, int width, int height, size_t bytes_per_row);

}  // namespace platform::gfx

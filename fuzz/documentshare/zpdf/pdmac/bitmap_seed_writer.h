// One bitmap in the bitmap-conversion input form (bitmap_convert_input.h):
// made-up rows and palette at the given depth, written raw (quality 0) or
// compressed by our own bitmap writer. Empty when the writer refuses.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/image/img_codec.h"
#include "fuzz/documentshare/zpdf/pdmac/bitmap_convert_input.h"

inline std::vector<uint8_t> BitmapSeed(int width, int height, uint16_t bits, int quality) {
  const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
  std::vector<uint8_t> rows(stride * height);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 37 + bits);
  std::vector<uint8_t> palette;
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits) * 3; ++i) palette.push_back(static_cast<uint8_t>(i));
  }
  uint8_t method = 0;
  uint16_t outBits = 0;
  uint8_t *pal = nullptr, *body = nullptr;
  uint32_t palLength = 0, bodyLength = 0;
  auto write = quality == 0 ? NoCompressBitmap : CompressBitmap;
  if (write(width, height, bits, palette.data(), uint32_t(palette.size()), rows.data(),
            uint32_t(rows.size()), quality, &method, &outBits, &pal, &palLength, &body,
            &bodyLength) != 0) {
    return {};
  }
  std::vector<uint8_t> out;
  PutLe(out, static_cast<uint32_t>(width), 2);
  PutLe(out, static_cast<uint32_t>(height), 2);
  out.push_back(static_cast<uint8_t>(outBits));
  out.push_back(method);
  PutLe(out, bodyLength, 4);
  PutLe(out, palLength, 2);
  out.insert(out.end(), pal, pal + palLength);
  out.insert(out.end(), body, body + bodyLength);
  std::free(pal);
  std::free(body);
  return out;
}

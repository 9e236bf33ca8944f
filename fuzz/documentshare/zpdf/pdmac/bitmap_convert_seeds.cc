// Writes the bitmap-conversion seeds with our own bitmap writer (raw and
// compressed bodies at every depth).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "documentshare/image/img_codec.h"
#include "fuzz/documentshare/zpdf/pdmac/bitmap_convert_input.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const int width = 5, height = 3;
  int n = 0;
  for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
    const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    std::vector<uint8_t> rows(stride * height);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 37 + bits);
    std::vector<uint8_t> palette;
    if (bits <= 8)
      for (int i = 0; i < (1 << bits) * 3; ++i) palette.push_back(static_cast<uint8_t>(i));
    for (int quality : {0, 1}) {
      uint8_t method = 0;
      uint16_t outBits = 0;
      uint8_t *pal = nullptr, *body = nullptr;
      uint32_t palLength = 0, bodyLength = 0;
      auto write = quality == 0 ? NoCompressBitmap : CompressBitmap;
      if (write(width, height, bits, palette.data(), uint32_t(palette.size()), rows.data(),
                uint32_t(rows.size()), quality, &method, &outBits, &pal, &palLength, &body,
                &bodyLength) != 0)
        continue;
      std::vector<uint8_t> out;
      PutLe(out, width, 2);
      PutLe(out, height, 2);
      out.push_back(static_cast<uint8_t>(outBits));
      out.push_back(method);
      PutLe(out, bodyLength, 4);
      PutLe(out, palLength, 2);
      out.insert(out.end(), pal, pal + palLength);
      out.insert(out.end(), body, body + bodyLength);
      std::free(pal);
      std::free(body);
      const std::string path = dir + "/seed" + std::to_string(n++);
      if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
      }
    }
  }
  return 0;
}

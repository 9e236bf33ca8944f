// Writes the bitmap-conversion seeds with our own bitmap writer (raw and
// compressed bodies at every depth).
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/documentshare/zpdf/pdmac/bitmap_seed_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  int n = 0;
  for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
    for (int quality : {0, 1}) {
      const std::vector<uint8_t> out = BitmapSeed(5, 3, bits, quality);
      if (out.empty()) continue;
      const std::string path = dir + "/seed" + std::to_string(n++);
      if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
      }
    }
  }
  return 0;
}

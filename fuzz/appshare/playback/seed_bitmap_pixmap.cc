// Seeds for the bitmap-to-pixel-map target: each depth, with and without
// a palette, bottom-up and top-down, odd and even widths, in the target's
// layout (width, height, depth index, then the row bytes).
#include <string>
#include <vector>

#include "fuzz/seed_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int n = 0;
  const int sizes[][2] = {{1, 1}, {7, 3}, {16, -2}, {33, 5}};
  for (uint8_t depth = 0; depth < 8; ++depth) {
    for (const auto& s : sizes) {
      for (uint8_t palette = 0; palette < 2; ++palette) {
        std::vector<uint8_t> b = {uint8_t(int8_t(s[0])), uint8_t(int8_t(s[1])), depth};
        // Byte 3 is the first row byte too: its low bit asks for the palette.
        for (int i = 0; i < 24; ++i) b.push_back(uint8_t(i * 37 + 11));
        b[3] = uint8_t((b[3] & ~1u) | palette);
        if (!fuzzseeds::WriteSeed(argv[1], n++, b)) return 1;
      }
    }
  }
  return 0;
}

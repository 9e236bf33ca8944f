// Seeds for the bitmap-to-pixel-map target: each depth, with and without
// a palette, bottom-up and top-down, odd and even widths, in the target's
// layout (width, height, depth index, then the row bytes).
#include <cstdio>
#include <string>
#include <vector>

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
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 1;
        const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
        if (std::fclose(f) != 0 || !ok) return 1;
      }
    }
  }
  return 0;
}

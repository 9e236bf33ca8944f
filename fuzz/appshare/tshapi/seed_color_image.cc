// Writes the seed corpus of fuzz_color_image: small pictures at each depth
// (odd widths, so rows carry padding), with their palettes.
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int depths[] = {4, 8, 16, 24, 32};
  int n = 0;
  for (int d = 0; d < 5; ++d) {
    for (int side : {1, 3, 7}) {
      const int bpp = depths[d];
      std::vector<unsigned char> b = {(unsigned char)side, (unsigned char)(side + 1), (unsigned char)d};
      if (bpp <= 8)
        for (int i = 0; i < (1 << bpp) * 3; ++i) b.push_back((unsigned char)(i * 7));
      const int stride = (side * bpp + 31) / 32 * 4;
      for (int i = 0; i < stride * (side + 1); ++i) b.push_back((unsigned char)(i * 29 + d));
      const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
      FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) return 1;
      const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
      if (std::fclose(f) != 0 || !ok) return 1;
    }
  }
  return 0;
}

// Seeds for the mask generator target: every filter type with a few
// subtypes, sizes that fall on and between the cell and strip sizes,
// entering and leaving, and progress steps across the whole range, in the
// target's layout (type, subtype, width, height, flags, progress bytes).
#include <string>
#include <vector>

#include "fuzz/seed_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int n = 0;
  const uint16_t sizes[][2] = {{16, 16}, {37, 23}, {400, 300}, {1, 0}};
  const uint8_t subtypes[] = {0, 1, 5, 17};
  for (uint8_t type = 0; type < 20; ++type) {
    for (size_t k = 0; k < 4; ++k) {
      const uint16_t w = sizes[k][0], h = sizes[k][1];
      const uint8_t flags = uint8_t(k * 3 + type);
      std::vector<uint8_t> b = {type, subtypes[k], uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), flags};
      for (uint8_t p : {0, 42, 85, 128, 170, 212, 255}) b.push_back(p);
      if (!fuzzseeds::WriteSeed(argv[1], n++, b)) return 1;
    }
  }
  return 0;
}

// Seeds for the shape entry fuzz target: each entry with a solid, hatch,
// stop-list and picture fill, a patterned and an extended line, a shadow
// and a 3-D record; written into the folder given as the argument.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/documentshare/zpdf/mppt/pdppt/ppt_fuzz_input.h"

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  bool ok = true;
  int n = 0;
  const uint8_t fills[] = {1, 7, 13, 14, 6, 12};
  for (uint8_t entry = 0; entry < 5; ++entry) {
    for (uint8_t fillType : fills) {
      pptfuzz::Input in;
      in.entry = entry;
      in.present = 0xFF;
      in.version = fillType == 6 ? 99 : 100;
      in.fillType = fillType;
      in.fillPayload[1] = fillType == 13 ? 23 : 0x40;
      in.fillPayload[8] = 30;
      in.fillPayload[51] = 1;
      in.stopCount = fillType == 13 ? 3 : 0;
      in.line[0] = fillType == 7 ? 2 : 1;  // patterned or solid
      in.line[1] = 2;
      in.line[2] = fillType == 14 ? 6 : 1;
      in.line[3] = 45;
      in.line[5] = 21;
      in.line[12] = 1;
      in.arrows[1] = 150;
      in.dash[5] = 30;
      in.shadow[0] = 3;
      in.shadow[7] = 45;
      in.threeD[0] = 1;
      in.shapeType = entry == 4 ? 2 : 5;
      in.rotation = 900;
      in.position[0] = -3000;
      in.size[0] = -1500;
      in.adjustCount = 2;
      in.adjust[0] = 5000000;
      in.matrix[0] = 30;
      in.matrix[5] = 15;
      in.points = {0, 0, 150, 0, 150, 300};
      in.types = {0, 1, 1};
      in.picture[11] = 0x13;
      in.picture[14] = 1;
      in.picture[23] = fillType == 6 ? 0 : 8;
      ok &= Save(dir + "/seed" + std::to_string(n++), pptfuzz::Encode(in));
    }
  }
  return ok ? 0 : 1;
}

// Writes the seed corpus of h264_decode_fuzz: streams from OpenH264's
// encoder (one layer, and two spatial over two temporal layers), as access
// units behind their two-byte lengths, whole, with a unit lost, with the key
// frame lost, and with a forced key frame after a loss; each under a few
// output layouts.
#include <cstdio>
#include <string>
#include <vector>

#include "outside/cadexdec/tests/openh264_test_encoder.h"

namespace {

using Units = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> Frame(int w, int h, int i) {
  std::vector<uint8_t> f(size_t(w) * h * 3 / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f[size_t(y) * w + x] = uint8_t(40 + (x + 2 * y + 3 * i) % 160);
  for (size_t k = size_t(w) * h; k < f.size(); ++k) f[k] = uint8_t(110 + k % 40);
  return f;
}

bool Encode(cadex_testing::TestEncoder& encoder, int w, int h, int frames, int intraAt, Units& out) {
  if (!encoder.ok()) return false;
  for (int i = 0; i < frames; ++i) {
    std::vector<uint8_t> f = Frame(w, h, i);
    SFrameBSInfo info;
    if (!encoder.Encode(f, i * 33, info, i == intraAt)) return false;
    std::vector<uint8_t> unit = cadex_testing::AccessUnit(info);
    if (!unit.empty()) out.push_back(unit);
  }
  return true;
}

int g_n = 0;

bool Write(const char* dir, uint8_t head, const Units& units, size_t skip = size_t(-1)) {
  std::vector<uint8_t> b = {head};
  for (size_t i = 0; i < units.size(); ++i) {
    if (i == skip || units[i].size() > 0xFFFF) continue;
    b.push_back(uint8_t(units[i].size() >> 8));
    b.push_back(uint8_t(units[i].size()));
    b.insert(b.end(), units[i].begin(), units[i].end());
  }
  const std::string path = std::string(dir) + "/seed" + std::to_string(g_n++);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Units plain, layered;
  {
    cadex_testing::TestEncoder encoder(64, 48, 300000, 30);
    if (!Encode(encoder, 64, 48, 6, 4, plain)) return 1;
  }
  {
    cadex_testing::TestEncoder encoder(96, 64, 400000);
    if (!Encode(encoder, 96, 64, 4, -1, layered)) return 1;
  }
  if (plain.size() < 3 || layered.empty()) return 1;
  // Layout in the low nibble, codec type in the high one.
  for (uint8_t head : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x02), uint8_t(0x15), uint8_t(0x26)}) {
    if (!Write(argv[1], head, plain) || !Write(argv[1], head, layered)) return 1;
  }
  if (!Write(argv[1], 0x00, plain, 2) || !Write(argv[1], 0x00, plain, 0) || !Write(argv[1], 0x00, layered, 1))
    return 1;
  return 0;
}

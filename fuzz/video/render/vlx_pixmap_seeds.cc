// Writes the pixel-map fuzz target's seeds with the converters themselves:
// a few pictures turned into maps (then read back as map inputs) and the
// same pictures as RGB inputs.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/video/render/vlx_pixmap_input.h"
#include "video/render/vlx_pixmap.h"

namespace {

// Low octet first, as VlxPixMapInputWord reads it: 300 becomes 0x2C, 0x01. Only the low 16 bits of
// v are kept.
void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const int sizes[][2] = {{1, 1}, {3, 1}, {10, 2}, {7, 5}};
  int n = 0;
  for (const auto& s : sizes) {
    const int width = s[0], height = s[1];
    std::vector<unsigned char> rgb(size_t(VlxRgb24RowBytes(width)) * height);
    // The cast wraps at 256, so the bytes run 11, 48, 85 and so on, and byte 7 is 270 - 256 = 14.
    // Neighbouring bytes differ, unlike in a flat picture.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (unsigned char)(i * 37 + 11);
    // Four bytes a pixel and no row padding, which must agree with rowBytes below: 10 by 2 takes
    // 40 * 2 = 80 bytes.
    std::vector<unsigned char> pixels(size_t(width) * 4 * height);
    vlxqd::PixMap map;
    map.baseAddr = reinterpret_cast<char*>(pixels.data());
    map.rowBytes = uint16_t(width * 4);
    map.bounds = {0, 0, int16_t(height), int16_t(width)};
    // A refused picture is skipped before n moves on, so the file numbers stay without gaps.
    if (ConvertRGBtoPixMap(rgb.data(), int(rgb.size()), width, height, &map) != 0) continue;

    // The odd first octet selects RGB to map. The map's size goes height first, the picture's
    // width first; both are the same here.
    std::vector<uint8_t> to_map = {1};
    Put16(to_map, map.rowBytes);
    Put16(to_map, height);
    Put16(to_map, width);
    Put16(to_map, width);
    Put16(to_map, height);
    to_map.insert(to_map.end(), rgb.begin(), rgb.end());
    Save(dir + "/to_map" + std::to_string(n), to_map);

    // The even first octet selects map to RGB. The fourth word is now the output length, and the
    // last is ignored but still needed to fill the 11-octet header.
    std::vector<uint8_t> to_rgb = {0};
    Put16(to_rgb, map.rowBytes);
    Put16(to_rgb, map.bounds.bottom);
    Put16(to_rgb, map.bounds.right);
    Put16(to_rgb, int(rgb.size()));
    Put16(to_rgb, 0);
    to_rgb.insert(to_rgb.end(), pixels.begin(), pixels.end());
    Save(dir + "/to_rgb" + std::to_string(n), to_rgb);
    ++n;
  }
  return 0;
}

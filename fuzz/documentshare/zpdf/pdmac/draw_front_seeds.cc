// Writes the drawing-front seeds: a path of each kind, a region, a clip, a
// pattern, bitmap transfers of raw and compressed bodies written by our
// own bitmap writer, and text runs in the embedded and a missing face.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/documentshare/zpdf/pdmac/bitmap_seed_writer.h"
#include "fuzz/documentshare/zpdf/pdmac/draw_front_input.h"

namespace {

std::vector<uint8_t> Head(uint8_t op, uint8_t kind, uint8_t mode, uint8_t rop, uint8_t penStyle,
                          uint8_t brush, uint8_t flags, uint16_t count) {
  std::vector<uint8_t> out{op, kind, mode, rop, penStyle};
  PutLe(out, 3, 2);  // pen width
  out.push_back(0x21);
  out.push_back(brush);
  out.push_back(flags);
  for (int v : {2, 3, 12, 9}) PutLe(out, static_cast<uint32_t>(v), 2);
  PutLe(out, count, 2);
  return out;
}

void Write(const std::string& dir, int& n, const std::vector<uint8_t>& bytes) {
  const std::string path = dir + "/seed" + std::to_string(n++);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  int n = 0;
  const int32_t points[4][2] = {{2, 3}, {20, 3}, {20, 15}, {2, 15}};
  for (uint8_t kind = 1; kind <= 15; ++kind) {
    auto s = Head(0, kind, 0x31, 13, 0, 0, kind % 2 ? kDrawInline : 0, 4);
    for (const auto& p : points) {
      PutLe(s, static_cast<uint32_t>(p[0]), 4);
      PutLe(s, static_cast<uint32_t>(p[1]), 4);
    }
    for (uint8_t t : {6, 2, 4, 3}) s.push_back(t);
    Write(dir, n, s);
  }
  for (uint8_t op : {1, 2}) {
    auto s = Head(op, 0, 0, 13, 0, 0x20, 0, 2);
    for (int32_t v : {1, 1, 10, 10, 5, 5, 20, 25}) PutLe(s, static_cast<uint32_t>(v), 4);
    Write(dir, n, s);
  }
  Write(dir, n, Head(3, 0, 0, 0xF0, 0, 0x32, 0, 0));
  for (uint16_t bits : {1, 8, 24, 32}) {
    for (int quality : {0, 1}) {
      const std::vector<uint8_t> bitmap = BitmapSeed(3, 2, bits, quality);
      if (bitmap.empty()) continue;
      for (uint8_t rop : {0xCC, 0xEE, 0x88, 0xB8}) {
        auto s = Head(4, 0, 0, rop, 0, 0, 0, 0);
        s.insert(s.end(), bitmap.begin(), bitmap.end());
        Write(dir, n, s);
      }
    }
  }
  // Text: 20 high at zoom 1, left and baseline, "AB" with advances 12.
  for (uint8_t flags : {uint8_t{kDrawNoBrush}, uint8_t{kDrawNoBrush | kDrawScaled | kDrawAdvances}, uint8_t{0}}) {
    auto s = Head(5, 4, 0, 0, 0, 0, flags, 2);
    s[7] = 0x12;
    const uint16_t values[4] = {20, 0, 0, 0x3030};
    for (int i = 0; i < 4; ++i) {
      s[10 + 2 * i] = static_cast<uint8_t>(values[i] & 0xFF);
      s[11 + 2 * i] = static_cast<uint8_t>(values[i] >> 8);
    }
    for (uint32_t v : {0x41u, 0x42u, 12u, 12u}) PutLe(s, v, 2);
    Write(dir, n, s);
  }
  return 0;
}

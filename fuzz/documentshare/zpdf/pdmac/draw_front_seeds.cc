// Writes the drawing-front seeds: a path of each kind, a region, a clip, a
// pattern and bitmap transfers of raw and compressed bodies written by our
// own bitmap writer.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "documentshare/image/img_codec.h"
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
  const int width = 3, height = 2;
  for (uint16_t bits : {1, 8, 24, 32}) {
    const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    std::vector<uint8_t> rows(stride * height);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 53);
    std::vector<uint8_t> palette;
    if (bits <= 8) {
      for (int i = 0; i < (1 << bits) * 3; ++i) palette.push_back(static_cast<uint8_t>(i * 7));
    }
    for (int quality : {0, 1}) {
      uint8_t method = 0;
      uint16_t outBits = 0;
      uint8_t *pal = nullptr, *body = nullptr;
      uint32_t palLength = 0, bodyLength = 0;
      auto write = quality == 0 ? NoCompressBitmap : CompressBitmap;
      if (write(width, height, bits, palette.data(), uint32_t(palette.size()), rows.data(),
                uint32_t(rows.size()), quality, &method, &outBits, &pal, &palLength, &body,
                &bodyLength) != 0) {
        continue;
      }
      for (uint8_t rop : {0xCC, 0xEE, 0x88, 0xB8}) {
        auto s = Head(4, 0, 0, rop, 0, 0, 0, 0);
        PutLe(s, width, 2);
        PutLe(s, height, 2);
        s.push_back(static_cast<uint8_t>(outBits));
        s.push_back(method);
        PutLe(s, bodyLength, 4);
        PutLe(s, palLength, 2);
        s.insert(s.end(), pal, pal + palLength);
        s.insert(s.end(), body, body + bodyLength);
        Write(dir, n, s);
      }
      std::free(pal);
      std::free(body);
    }
  }
  return 0;
}

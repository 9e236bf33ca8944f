// Writes one seed corpus for the DLC fuzz targets: streams with lossless,
// xpeg, zip and stored sections, and lossless sections behind their size
// (which the stream decoder skips as too short or of another length).
#include <cstdio>
#include <string>
#include <vector>

#include "appshare/dlc/dlc.h"
#include "appshare/dlc/tests/dlc_test_streams.h"

namespace {

int g_n = 0;

bool Write(const char* dir, const std::vector<uint8_t>& b) {
  const std::string path = std::string(dir) + "/seed" + std::to_string(g_n++);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(b.data(), 1, b.size(), f);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DLCInitialize();
  struct Size {
    uint32_t w, h;
  } sizes[] = {{1, 1}, {3, 5}, {17, 9}, {40, 33}};
  for (const Size& s : sizes) {
    std::vector<uint32_t> text(size_t(s.w) * s.h), photo(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const uint32_t x = uint32_t(i % s.w), y = uint32_t(i / s.w);
      text[i] = x > s.w / 2 && y > s.h / 2 ? 0x000001 : (x + y) % 4 == 0 ? 0x000000 : y % 3 ? 0xFFFFFF : 0x316AC5;
      photo[i] = (x * 13 & 0xFF) << 16 | (y * 7 & 0xFF) << 8 | 0x40;
    }
    const dlctest::Bytes lossless = dlctest::LosslessSection(s.w, s.h, text.data(), 0x000001);
    const dlctest::Bytes lossy = dlctest::XpegSection(s.w, s.h, photo.data());
    std::vector<uint8_t> rows(DLCRowBytes(s.w, 24) * s.h);
    Convert32BitsTo24BitsColor(rows.data(), reinterpret_cast<const uint8_t*>(text.data()), s.w, s.h);
    uint32_t zlen = 0;
    uint8_t* z = DLCZipCompress(rows.data(), uint32_t(rows.size()), &zlen);
    const dlctest::Bytes zip = z ? dlctest::Bytes(z, z + zlen) : dlctest::Bytes{};
    DLCFree(z);
    const dlctest::Section sections[] = {{10, lossless}, {1, lossy}, {2, zip}, {0, rows}};
    for (uint8_t bits : {uint8_t(24), uint8_t(32)}) {
      if (!Write(argv[1], dlctest::Stream(s.w, s.h, 0x000001, {10, lossless}, {1, lossy}, bits))) return 1;
      for (const dlctest::Section& one : sections)
        if (!one.data.empty() && !Write(argv[1], dlctest::Stream(s.w, s.h, 0x000001, one, {}, bits))) return 1;
    }
    std::vector<uint8_t> sized = {uint8_t(s.w), uint8_t(s.w >> 8), uint8_t(s.h), uint8_t(s.h >> 8)};
    sized.insert(sized.end(), lossless.begin(), lossless.end());
    if (!Write(argv[1], sized)) return 1;
  }
  // A damaged lossless section on a 3 x 65475 picture whose one colour the
  // tree repeated where the pair list had ruled it out: each pixel used to
  // walk a full pair list without reading input.
  const dlctest::Bytes damaged = {0x00, 0x01, 0xf7, 0xc7, 0xdc, 0x09, 0xfc, 0x0a, 0x94, 0xd3, 0x8f, 0xae, 0x26, 0x93, 0xfe,
                                  0x3c, 0x86, 0x97, 0x75, 0x1f, 0xdb, 0x80, 0xf6, 0xea, 0x53, 0x7a, 0x7a, 0x47, 0xed, 0x09};
  if (!Write(argv[1], dlctest::Stream(3, 65475, 0x000001, {10, damaged}, {}))) return 1;
  return 0;
}

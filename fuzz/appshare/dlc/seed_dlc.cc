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
  return 0;
}

// Writes one seed corpus for the xpeg fuzz targets: xpeg streams with
// several table shapes, JFIF-mode files, and hollow-table forms behind
// their two size bytes, all made by our own coders.
#include <cstdio>
#include <string>
#include <vector>

#include "appshare/dlc/xpeg.h"
#include "appshare/dlc/xpeght.h"

namespace {

int g_n = 0;

bool Write(const char* dir, const uint8_t* data, size_t size) {
  const std::string path = std::string(dir) + "/seed" + std::to_string(g_n++);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(data, 1, size, f);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  struct Size {
    int w, h;
  } sizes[] = {{1, 1}, {17, 9}, {40, 33}, {64, 64}};
  for (const Size& s : sizes) {
    std::vector<uint8_t> px(size_t(s.w) * size_t(s.h) * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 29 + i / 7);
    const size_t blocks = size_t((s.w + 7) / 8) * size_t((s.h + 7) / 8);
    for (int shape = 0; shape < 3; ++shape) {
      std::vector<uint8_t> table(blocks);
      for (size_t i = 0; i < blocks; ++i)
        table[i] = uint8_t(shape == 0 ? 0 : shape == 1 ? (i % 3 == 0) : (i < blocks / 2));
      tagXpegSetting set{};
      set.width = s.w;
      set.height = s.h;
      set.bitCount = 24;
      set.quality = 50 + 20 * shape;
      set.stride = s.w * 4;
      set.hollowTable = table.data();
      uint32_t len = 0;
      const uint8_t* out = DLCXpegCompress(&set, px.data(), &len);
      if (!out || !Write(argv[1], out, len)) return 1;
      // The table alone: width and height in blocks, then the form.
      XpeghtWork work;
      int flen = 0;
      const uint8_t* form = xpeght_encode(work, table.data(), s.w, s.h, &flen);
      std::vector<uint8_t> seed = {uint8_t((s.w + 7) / 8 - 1), uint8_t((s.h + 7) / 8 - 1)};
      seed.insert(seed.end(), form, form + flen);
      if (!Write(argv[1], seed.data(), seed.size())) return 1;
    }
    tagXpegSetting set{};
    set.width = s.w;
    set.height = s.h;
    set.quality = 75;
    set.stride = s.w * 4;
    uint32_t len = 0;
    const uint8_t* out = DLCJpegCompress(&set, px.data(), &len);
    if (!out || !Write(argv[1], out, len)) return 1;
  }
  return 0;
}

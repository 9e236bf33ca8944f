// Writes the seed corpus of fuzz_jpeg_bitmap: small pictures at each depth,
// compressed by our own coder, behind the depth and side bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_image_engines.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  InitJpegEngine();
  int n = 0;
  for (int side : {1, 8, 17}) {
    const uint32_t stride = TSDibStride(side, 24);
    std::vector<uint8_t> dib(size_t(stride) * side);
    for (size_t i = 0; i < dib.size(); ++i) dib[i] = uint8_t(i * 37);
    uint32_t size = 0;
    void* jpeg = JpegCompressBitmap(dib.data(), side, side, 24, nullptr, 75, &size);
    if (!jpeg) return 1;
    for (uint8_t depth = 0; depth < 3; ++depth) {
      const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
      FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) return 1;
      const uint8_t head[3] = {depth, uint8_t(side - 1), uint8_t(side - 1)};
      std::fwrite(head, 1, 3, f);
      std::fwrite(jpeg, 1, size, f);
      std::fclose(f);
    }
    TShFreeMem(jpeg);
  }
  return 0;
}

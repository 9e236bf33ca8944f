// A share bitmap from arbitrary cache bytes into a pixel map: a header of
// width, height (signed) and depth, a palette and the rows, sized as the
// cache would size them. Every pixel of the result must be readable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "appshare/playback/ts_converters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int16_t w = int16_t(int8_t(data[0]));
  const int16_t h = int16_t(int8_t(data[1]));
  static const int kDepths[8] = {1, 2, 4, 8, 16, 24, 32, 12};
  const int bits = kDepths[data[2] & 7];
  const TSColor first{}, second{};
  const int64_t stride = ((int64_t(std::abs(int(w))) * bits + 31) / 32) * 4;
  const size_t rows = size_t(stride) * size_t(std::abs(int(h)));
  std::vector<TSColorRGB> palette(256);
  std::vector<uint8_t> pixels(rows);
  for (size_t i = 0; i < rows; ++i) pixels[i] = data[3 + i % (size - 3)];
  CTSBitmap2PixMap pm;
  if (!pm.Convert(w, h, bits, (data[3] & 1) ? palette.data() : nullptr, pixels.data(), &first, &second)) return 0;
  const PixMap* m = pm.GetPixMap();
  volatile uint32_t sink = 0;
  for (int y = 0; y < m->bounds.bottom; ++y)
    for (int x = 0; x < m->bounds.right; ++x) sink = sink + PixMapPixel(*m, x, y);
  return 0;
}

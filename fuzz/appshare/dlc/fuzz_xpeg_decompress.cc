// An xpeg stream from arbitrary bytes: it either fails or gives a buffer
// of 4 x width x height bytes that can be read to its end.
#include <cstddef>
#include <cstdint>

#include "appshare/dlc/xpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || size < 5) return 0;
  // Keep pictures small enough to decode quickly.
  const uint32_t w = uint32_t(data[1]) << 8 | data[2], h = uint32_t(data[3]) << 8 | data[4];
  if (uint64_t(w) * h > (1u << 20)) return 0;
  g_cpu = int(size & 1) * kCpuSse2;
  uint32_t out = 0;
  uint8_t* px = DLCXpegDecompress(data, uint32_t(size), &out);
  if (px) {
    volatile uint8_t sink = 0;
    for (uint32_t i = 0; i < out; i += 4) sink = uint8_t(sink + px[i]);
    DLCXpegMemFree(px);
  }
  return 0;
}

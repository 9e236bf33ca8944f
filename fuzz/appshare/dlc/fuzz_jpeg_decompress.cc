// A JFIF-mode file from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "appshare/dlc/xpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // Skip pictures too large to decode quickly: SOF0 with a big size.
  for (size_t i = 0; i + 8 < size; ++i)
    if (data[i] == 0xFF && data[i + 1] == 0xC0) {
      const uint32_t h = uint32_t(data[i + 5]) << 8 | data[i + 6];
      const uint32_t w = uint32_t(data[i + 7]) << 8 | data[i + 8];
      if (uint64_t(w) * h > (1u << 20)) return 0;
    }
  uint32_t out = 0;
  int32_t w = 0, h = 0;
  uint8_t* px = DLCJpegDecompress(data, uint32_t(size), &out, &w, &h);
  if (px) {
    volatile uint8_t sink = 0;
    for (uint32_t i = 0; i < out; i += 4) sink = uint8_t(sink + px[i]);
    DLCXpegMemFree(px);
  }
  return 0;
}

// A DLC stream from arbitrary bytes, decoded as the dispatcher does for a
// cached bitmap of the stream's own size: it either fails or gives rows
// that can be read to their end.
#include <cstddef>
#include <cstdint>

#include "appshare/dlc/dlc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int started = DLCInitialize();
  (void)started;
  if (size < 18 || size > (1u << 20)) return 0;
  const uint32_t w = uint32_t(data[8] | data[9] << 8), h = uint32_t(data[10] | data[11] << 8);
  if (uint64_t(w) * h > (1u << 18)) return 0;
  const int bits = size & 1 ? 32 : 24;
  const uint64_t capacity = DLCRowBytes(w, uint64_t(bits)) * h;
  volatile uint8_t sink = 0;
  if (uint8_t* px = DLCDecompress(data, uint32_t(size), uint32_t(capacity), 1, 1, w, h, bits)) {
    for (uint64_t i = 0; i < capacity; i += 3) sink = uint8_t(sink + px[i]);
    DLCFree(px);
  }
  if (uint8_t* px = DLCDecompress2(data, uint32_t(size), uint32_t(capacity), 1, 1)) {
    for (uint64_t i = 0; i < 4 * uint64_t(w) * h; i += 4) sink = uint8_t(sink + px[i]);
    DLCFree(px);
  }
  return 0;
}

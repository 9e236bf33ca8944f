// The DLC encoder's front end over arbitrary sizes and pixels: modes 11 and
// 12 either fail or write a stream that the decoder reads back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "appshare/dlc/dlc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > (1u << 16)) return 0;
  const int mode = data[0] & 1 ? 12 : 11;
  const int lossless = data[0] >> 1 & 1 ? 0 : 1, lossy = data[0] >> 2 & 1 ? 0 : 1;
  const uint32_t w = 1 + data[1] % 96, h = 1 + data[2] % 64;
  const int quality = 1 + data[3] % 99;
  const uint32_t keep = data[4] & 1 ? uint32_t(data[5]) << 16 | 0x8040 : 0;
  // Pixels from the rest, repeated; values with few colours are common on screens.
  std::vector<uint32_t> px(size_t(w) * h);
  const uint8_t* rest = data + 6;
  const size_t n = size - 6;
  for (size_t i = 0; i < px.size(); ++i) {
    uint32_t v = 0;
    if (n) std::memcpy(&v, rest + (4 * i) % (n >= 4 ? n - 3 : 1), n >= 4 ? 4 : 1);
    px[i] = data[0] & 8 ? v & 0x00C0C0C0 : v;
  }
  tagDLCImageInfo image{0, w, h, 4 * w, keep, reinterpret_cast<const uint8_t*>(px.data())};
  tagDLCColorInfo colour{0, 0, 0, 0, 32, nullptr};
  uint8_t bits = 0;
  uint32_t length = 0;
  uint8_t* stream = DLCCompressEx(mode, &image, &colour, quality, lossless, lossy, &bits, &length);
  if (!stream) return 0;
  if (lossy) {
    const uint64_t capacity = DLCRowBytes(w, 24) * h + length;
    uint8_t* back = DLCDecompress(stream, length, uint32_t(capacity), 1, 1, w, h);
    if (!back) __builtin_trap();  // our own stream must decode
    DLCFree(back);
  }
  DLCFree(stream);
  return 0;
}

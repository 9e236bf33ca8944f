// A cached JPEG bitmap from arbitrary bytes: the first byte picks the depth,
// the next two the cached bitmap's side; what comes back must be readable
// to its last row.
#include <cstddef>
#include <cstdint>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_image_engines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const int kDepths[4] = {16, 24, 32, 8};
  const int bits = kDepths[data[0] & 3];
  const int width = 1 + data[1] % 64, height = 1 + data[2] % 64;
  InitJpegEngine();
  void* dib = JpegDecompressBitmap(data + 3, uint32_t(size - 3), bits, width, height);
  if (dib) {
    const auto* bytes = static_cast<const uint8_t*>(dib);
    volatile uint8_t sink = 0;
    const uint64_t n = uint64_t(TSDibStride(width, bits)) * uint64_t(height);
    for (uint64_t i = 0; i < n; ++i) sink = uint8_t(sink + bytes[i]);
    TShFreeMem(dib);
  }
  return 0;
}

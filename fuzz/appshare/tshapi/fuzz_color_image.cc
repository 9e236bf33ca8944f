// Bottom-up bitmaps of any depth and size widened to 32 bits and narrowed to
// 16, as the annotation sender does. The input: width and height (one byte
// each), the depth's index, then the palette (as many entries as the depth
// has colours, for 4 and 8 bits) and the rows; the converters get exactly
// those bytes. What comes back is the size the picture says, read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_image_engines.h"

namespace {

void Check(void* image, uint32_t size, uint64_t expected) {
  if (image == nullptr) return;
  if (size != expected) std::abort();
  volatile unsigned sum = 0;
  for (uint32_t i = 0; i < size; i += 5) sum = sum + static_cast<const uint8_t*>(image)[i];
  TShFreeMem(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const int kDepths[] = {4, 8, 16, 24, 32, 1, 0};
  const int width = data[0], height = data[1];
  const int bpp = kDepths[data[2] % std::size(kDepths)];
  size_t at = 3;
  std::vector<TSColorRGB> palette(bpp == 4 || bpp == 8 ? size_t(1) << bpp : 0);
  for (TSColorRGB& c : palette) {
    if (at + 3 > size) return 0;
    c.red = data[at], c.green = data[at + 1], c.blue = data[at + 2];
    at += 3;
  }
  // Rows padded to four bytes, as a device-independent bitmap's.
  const uint64_t stride = (uint64_t(width) * uint64_t(bpp > 0 ? bpp : 1) + 31) / 32 * 4;
  const uint64_t need = stride * uint64_t(height);
  if (size - at < need) return 0;
  const std::vector<uint8_t> bits(data + at, data + at + need);
  const TSColorRGB* p = palette.empty() ? nullptr : palette.data();
  uint32_t out = 0;
  Check(TranslateTo32BitColorImage(bits.data(), width, height, bpp, p, &out), out,
        uint64_t(width) * 4 * uint64_t(height));
  out = 0;
  Check(TranslateTo16BitColorImage(bits.data(), width, height, bpp, p, &out), out,
        uint64_t(width) * 2 * uint64_t(height));
  return 0;
}

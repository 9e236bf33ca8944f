// Every mask generator over fuzzed subtype, mask size, progress and
// direction flags, on a buffer of exactly height + 2 rows: nothing may be
// written outside it. A few steps in a row exercise the random order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "documentshare/zpdf/pdcore/pdanim/pd_mask_generators.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  const uint16_t type = data[0] % 20, subtype = data[1] % 32;
  // Sides up to 400 x 300 keep a run fast while still crossing every
  // size rule (cells, squares, strips).
  const uint16_t w = static_cast<uint16_t>((data[2] | data[3] << 8) % 401);
  const uint16_t h = static_cast<uint16_t>((data[4] | data[5] << 8) % 301);
  const uint8_t flags = data[6];
  const PDMaskGenerator gen = pdmask::ForFilterType(type);
  if (gen == nullptr) return 0;
  const uint32_t rowBytes = ((w + 15u) / 16u) * 2u;
  const size_t bytes = size_t{rowBytes} * (h + 2u);
  std::unique_ptr<uint8_t[]> bits(new uint8_t[bytes == 0 ? 1 : bytes]);
  CPDRandomOrder order;
  order.Seed(flags);
  tagPDMaskArgs args;
  args.subtype = subtype;
  args.exitEffect = (flags & 1) != 0 ? ((flags & 2) != 0 ? 1 : 0) : -1;
  args.transitionIn = (flags & 4) != 0 ? 1 : 0;
  args.order = &order;
  // Each further byte is one step's progress, -0.25 to 1.25.
  for (size_t i = 7; i < size && i < 7 + 16; ++i) {
    const float p = -0.25f + static_cast<float>(data[i]) / 170.0f;
    std::memset(bits.get(), 0, bytes);
    gen(args, w, h, bits.get(), rowBytes, p);
  }
  return 0;
}

// A hollow-table form from arbitrary bytes: two bytes give the table's
// width and height in blocks, the rest is the form. The table is exactly
// B bytes on the heap, so a write past it is caught.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "appshare/dlc/xpeght.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  const int cols = 1 + data[0], rows = 1 + data[1] % 64;
  auto table = std::make_unique<uint8_t[]>(size_t(cols) * size_t(rows));
  XpeghtWork work;
  if (xpeght_decode(work, data + 2, size - 2, cols * 8, rows * 8, table.get()) == 1) {
    for (size_t i = 0; i < size_t(cols) * size_t(rows); ++i)
      if (table[i] > 1) __builtin_trap();
  }
  return 0;
}

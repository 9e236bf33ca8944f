// The font resource reader over arbitrary bytes, held in a block of exactly
// their size so that any read past them is caught; the header search too.
#include <cstdint>
#include <cstring>
#include <memory>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  CPfr pfr;
  uint32_t total = 0;
  pfr.ReadContent(copy.get(), size, total);
  CPfr finder;
  finder.AtAnywhere(copy.get(), size);
  finder.AtEnd(copy.get(), size);
  return 0;
}

// The compound reader over arbitrary bytes (held in a block of exactly
// their size), its writes and extracts, and the bytes taken as an extract
// stream merged into the containers of a known run.
#include <cstdint>
#include <cstring>
#include <memory>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_compound.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  {
    CCompoundPfr compound;
    if (compound.Read(copy.get(), size) == kPfrOk) {
      CEnhanceBuf extracts(1024, 4096);
      uint32_t n = 0;
      if (compound.ExtractChars(extracts, nullptr, n) == kPfrOk) {
        uint32_t merged = 0;
        // Extracts merged back into the fonts they came from must be taken.
        if (compound.MergeExtractData(extracts.GetBuffer(), extracts.GetCount(), merged) != kPfrOk) __builtin_trap();
        if (merged + 5u * compound.GetCount() != n) __builtin_trap();
      }
      CEnhanceBuf out(1024, 4096);
      compound.Write(out, nullptr, 0, n);
    }
  }
  static const pfr_test::Bytes run = pfr_test::Cat({pfr_test::Pfr0V2(), pfr_test::Pfr1()});
  CCompoundPfr known;
  if (known.Read(run.data(), run.size()) != kPfrOk) __builtin_trap();
  uint32_t merged = 0;
  if (known.MergeExtractData(copy.get(), size, merged) == kPfrOk) {
    CEnhanceBuf out(1024, 4096);
    uint32_t n = 0;
    known.Write(out, nullptr, 0, n);
  }
  return 0;
}

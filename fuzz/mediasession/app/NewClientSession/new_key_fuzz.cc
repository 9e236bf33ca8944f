// The key block of a bind answer: two length-prefixed strings, taken whole
// or not at all.
#include <cstdint>
#include <cstdlib>

#include "mediasession/app/NewClientSession/MmDataTransport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const CCmString block(reinterpret_cast<const char*>(data), size);
  CCmString first, second;
  if (_NEWCS_::MmSplitNewKey(block, first, second)) {
    if (first.size() + second.size() + 4 != size) std::abort();
    if (block.compare(2, first.size(), first) != 0) std::abort();
  } else if (!first.empty() || !second.empty()) {
    std::abort();
  }
  return 0;
}

// A received SEI unit through the scalability SEI recogniser and parser:
// either answer is fine, but every read stays inside the copy, and a
// successful parse leaves a layer count the record can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/SvcClientEngine/vlx_ssei.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CVlxSSEI* ssei = new CVlxSSEI();  // one record, as a generator keeps it
  std::vector<unsigned char> unit(data, data + size);
  const int len = static_cast<int>(unit.size());
  int pos = -1;
  if (ssei->CheckIfSSEIMessage(unit.empty() ? nullptr : unit.data(), len, pos)) {
    if (pos < 1 || pos >= len) std::abort();
    if (ssei->ParseSSEIMessage(unit.data(), len, pos) == 0 &&
        ssei->GetSSEIMessage()->m_num_layers_minus1 >= static_cast<uint32_t>(kSseiMaxLayers))
      std::abort();
  }
  return 0;
}

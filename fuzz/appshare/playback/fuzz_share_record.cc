// AsHandleData over arbitrary share records, with and without a companion
// buffer: the first byte says how many of the following bytes (up to 32)
// form the companion buffer; the rest is the record. One controller lives
// across inputs, as in playback; the caches are cleared after each.
#include <algorithm>
#include <cstdint>

#include "appshare/playback/as_playback_exports.h"
#include "appshare/playback/as_shadow_surface.h"
#include "appshare/util/as_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = KQNewInstance(nullptr) == 1;
  if (!started || size < 1) return 0;
  const size_t companionLength = std::min<size_t>(data[0] % 33, size - 1);
  const uint8_t* companion = companionLength ? data + 1 : nullptr;
  const uint8_t* record = data + 1 + companionLength;
  const size_t recordLength = size - 1 - companionLength;
  uint8_t changed = 0;
  AsHandleData(record, uint32_t(recordLength), companion, uint32_t(companionLength), &changed);
  if (changed > 2) __builtin_trap();
  AsQvx2Clear();
  // The saved desktop areas, memory surfaces and trace lines go too: what
  // an input leaves allocated makes the fuzzer scan the whole heap for
  // leaks after it.
  SharePlayBackX_Close();
  SharePlayBackX_Init();
  AsTakeTracesForTesting();
  return 0;
}

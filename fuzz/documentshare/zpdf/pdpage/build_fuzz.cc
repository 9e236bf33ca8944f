// Runs of received animation commands, keys, timer ticks, mouse events and
// automatic playing on a page of classic builds: nothing may crash, and the
// build state stays inside the page's lists after every step.
#include <cstdlib>

#include "fuzz/documentshare/zpdf/pdpage/build_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  pdbuildfuzz::Prepare();
  pdbuildfuzz::Scene scene(data[0]);
  // At most 256 steps a run, so one input stays quick.
  for (size_t at = 1; at + 4 <= size && at < 1 + 4 * 256; at += 4) {
    scene.Run({data[at], data[at + 1], data[at + 2], data[at + 3]});
    if (!scene.Consistent()) std::abort();
  }
  return 0;
}

// A cached zip bitmap from arbitrary bytes: the first two bytes give the
// expected size; what comes back must be that many bytes, all written.
#include <cstddef>
#include <cstdint>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_image_engines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t expected = uint32_t(data[0] | (data[1] << 8));
  InitZipEngine();
  void* out = ZipDecompress(data + 2, uint32_t(size - 2), expected);
  if (out) {
    // Checked against the bytes under MemorySanitizer; read under the others.
    volatile uint32_t sum = CalcCheckSum(static_cast<const uint8_t*>(out), expected);
    (void)sum;
    TShFreeMem(out);
  }
  return 0;
}

// Component manifests from the service: the ini reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gpc/common/gpc_utils.h"

// Gives the ini reader the same bytes twice, once with room for a value and once with a buffer
// that holds only a terminator.
extern const char kGpcTraceModule[] = "GPCPlugin";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!f) return 0;
  char out[64];
  KQReadIni(f, "Files", "name", out, sizeof out);
  // The first read moved the stream, so the second needs it back at the start.
  rewind(f);
  char one[1];
  KQReadIni(f, "general", "version", one, sizeof one);
  fclose(f);
  return 0;
}

// Callback tokens from outside: the first 4 bytes are the site, conference
// and user ids' seed, the rest is the token text. Verify answers 0 or
// 30000001 and reads nothing beyond the text.
#include <cstdint>
#include <vector>

#include "mediasession/common/Mediaconfticket/MediaCBTokenFormat.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  set_external_trace_mask(-1);
  CMediaCBTokenFormat t;
  t.UpdateSharedKey({{5, "fuzz-key-5"}, {70000, "fuzz-key-70000"}});
  std::vector<unsigned char> text(data + 1, data + size);
  text.push_back(0);
  const std::uint32_t user = data[0];
  const int rv = t.Verify(text.data(), static_cast<std::uint32_t>(size - 1), 12, 3400, user);
  if (rv != 0 && rv != 30000001) __builtin_trap();
  return 0;
}

// The embedding page's URL as the browser's stream delivers it.
#include <cstddef>
#include <cstdint>

#include "gpc/plugin/gpc_window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  CGpcWindow window(nullptr);
  window.SetParameter("GpcErrorPageUrl", "https://brantel.com/error?");
  window.OnHostPageData(data, static_cast<int32_t>(size));
  return 0;
}

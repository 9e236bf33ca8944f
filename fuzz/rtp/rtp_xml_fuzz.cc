// XML text from outside: tag values are found inside the text and copied
// only when they fit the caller's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rtp/platform/rtp_util_functions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8192) return 0;
  // The first byte is the limit, the rest the text; tags come from the text.
  const int maxLen = data[0] % 64;
  const std::string xml(reinterpret_cast<const char*>(data + 1), size - 1);
  char fallback[] = "fallback";
  for (const char* tag : {"a", "Value", "port", ""}) {
    char out[64];
    char* got = get_string_from_XML(xml.c_str(), tag, maxLen, out, fallback);
    if (got != out && got != fallback) abort();
    if (got == out && std::strlen(out) > static_cast<size_t>(maxLen)) abort();
    (void)get_uint32_from_XML(xml.c_str(), tag, 7);
    (void)get_double_from_XML(xml.c_str(), tag, 0.5);
    (void)xml_get_int16(xml.c_str(), tag, 3);
  }
  return 0;
}

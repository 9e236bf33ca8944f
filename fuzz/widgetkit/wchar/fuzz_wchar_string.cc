// Wide strings from arbitrary bytes: each 4 bytes a character, cut at the
// first zero or at 1,023 characters; what decodes must encode back to the
// same characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "widgetkit/wchar/ns_string_wchar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, 0);
  std::memcpy(text.data(), data, size / sizeof(wchar_t) * sizeof(wchar_t));
  const auto utf8 = wchar::stringWithWCHAR(text.data());
  if (!utf8) return 0;
  const auto back = wchar::toWCHAR(*utf8);
  if (!back) std::abort();
  size_t n = 0;
  while (n < 1023 && text[n] != 0) ++n;
  if (back->size() != n || std::memcmp(back->data(), text.data(), n * sizeof(wchar_t)) != 0) std::abort();
  return 0;
}

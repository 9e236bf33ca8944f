// What reaches the print-to-PDF listener from outside: the first byte
// picks the page counter (even) or the TCP table reader (odd), the rest is
// the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "documentshare/pdui/pd_print_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // An exact-size copy, so a read past the end is caught.
  const size_t n = size - 1;
  std::unique_ptr<uint8_t[]> rest(new uint8_t[n ? n : 1]);
  for (size_t i = 0; i < n; ++i) rest[i] = data[1 + i];
  if (data[0] % 2 == 0) {
    if (PDCountPdfPages({rest.get(), n}) < 0) std::abort();
  } else {
    const std::string_view text(reinterpret_cast<const char*>(rest.get()), n);
    (void)PDTcpSocketOwner(text, {0x7F000001, 0xD431}, {0x7F000001, 9120});
    (void)PDTcpSocketOwner(text, {0x7F000001, 9120}, {0, 0});
  }
  return 0;
}

// Base64 text from outside: both alphabets, stray characters, padding.
#include <cstdint>
#include <vector>

#include "recdecode/arm/qvxarm/tndcrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int len = static_cast<int>(size);
  const auto* text = reinterpret_cast<const char*>(data);
  std::vector<uint8_t> out(static_cast<size_t>(base64_calc_decode_buf_size(len)) + 1);
  base64_decode(text, len, out.data(), static_cast<int>(out.size()));
  // One byte short of what it needs must be refused, not overrun.
  if (out.size() > 1) base64_decode(text, len, out.data(), static_cast<int>(out.size()) - 2);
  return 0;
}

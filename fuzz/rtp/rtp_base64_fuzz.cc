// Base64 text from outside: decoding stays inside both buffers, refuses what
// does not fit, and whatever decodes encodes back within its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rtp/platform/rtp_util_functions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  // The first byte picks how short the output buffer falls.
  const size_t shortBy = data[0] % 5;
  std::vector<char> text(data + 1, data + size);
  const int len = static_cast<int>(text.size());
  const int full = 3 * (len / 4);
  const int capacity = full > static_cast<int>(shortBy) ? full - static_cast<int>(shortBy) : 0;
  std::vector<unsigned char> out(static_cast<size_t>(capacity) + 1);
  const int n = xbase64_decode(text.data(), len, out.data(), capacity);
  if (n < 0 || n > capacity) abort();

  std::vector<char> again(static_cast<size_t>(xbase64_calc_encode_buf_size(out.data(), n)));
  const int m = xbase64_encode(out.data(), n, again.data(), static_cast<int>(again.size()));
  if (n > 0 && m != 4 * ((n + 2) / 3)) abort();
  if (m > 0 && xbase64_encode(out.data(), n, again.data(), m - 1) != 0) abort();
  return 0;
}

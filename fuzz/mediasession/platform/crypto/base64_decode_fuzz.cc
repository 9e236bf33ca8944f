// Base64 text from outside: decoding answers 0 or 30000008, writes at most
// three bytes per group of four and its bytes encode back to text that
// decodes to them again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mediasession/platform/crypto/cm_base64.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  set_external_trace_mask(-1);
  std::vector<unsigned char> in(data, data + size);
  in.push_back(0);
  unsigned char* out = nullptr;
  unsigned int n = 0;
  const CmResult rv = ICmCrypto::Base64(in.data(), static_cast<unsigned int>(size), 0, out, n);
  if (rv != 0) {
    if (rv != 30000008 || size % 4 == 0) __builtin_trap();
    return 0;
  }
  if (n > size / 4 * 3) __builtin_trap();
  std::vector<unsigned char> bytes(out, out + n);
  bytes.push_back(0);
  ICmCrypto::Free(out);
  unsigned char* text = nullptr;
  unsigned int textLen = 0;
  if (ICmCrypto::Base64(bytes.data(), n, 1, text, textLen) != 0) __builtin_trap();
  unsigned char* back = nullptr;
  unsigned int backLen = 0;
  if (ICmCrypto::Base64(text, textLen, 0, back, backLen) != 0) __builtin_trap();
  if (backLen != n || (n && std::memcmp(back, bytes.data(), n) != 0)) __builtin_trap();
  ICmCrypto::Free(text);
  ICmCrypto::Free(back);
  return 0;
}

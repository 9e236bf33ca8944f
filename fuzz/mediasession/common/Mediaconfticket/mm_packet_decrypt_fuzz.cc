// Recorded media packets from outside: a first byte picks stream or block
// mode and the key length, the next two give the clear prefix, the rest is
// the packet. Whatever comes, the decryptor answers from its own cache,
// keeps the clear prefix as it came and never hands out more bytes than
// the packet had.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 65536) return 0;
  set_external_trace_mask(-1);
  const signed char stream = data[0] & 1;
  static const std::uint32_t kKeyLens[] = {16, 24, 32, 16};
  const std::uint32_t key_len = kKeyLens[(data[0] >> 1) & 3];
  const std::uint32_t clear = static_cast<std::uint32_t>(data[1]) << 8 | data[2];
  unsigned char key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(0x30 + i);
  unsigned char iv[16] = {};
  CNewMultMediaEncrypt e;
  // A small start, so the caches must grow.
  if (e.InitialForE2E(key, key_len, stream, 8, (data[0] & 8) ? iv : nullptr, 16) != 0) abort();
  const unsigned char* packet = data + 3;
  const std::uint32_t len = static_cast<std::uint32_t>(size - 3);
  unsigned char* out = nullptr;
  std::uint32_t out_len = 0xFFFFFFFFu;
  const int rv = e.MultiMediaDataDecrypt(const_cast<unsigned char*>(packet), len, out, out_len, clear);
  if (rv != 0) {
    if (out_len != 0xFFFFFFFFu) abort();
    return 0;
  }
  if (out == nullptr || out_len > len) abort();
  if (stream && out_len != len) abort();
  const std::uint32_t kept = clear < len ? clear : len;
  if (kept && std::memcmp(out, packet, kept) != 0) abort();
  return 0;
}

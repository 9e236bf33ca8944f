// Wrapped session keys from outside: the first byte picks the exchange
// (even PKCS #7, odd RSA), the rest is the message. A refusal hands out no
// buffer; an acceptance hands out a key of at least one byte.
#include <cstdint>
#include <vector>

#include "fuzz/mediasession/platform/crypto/fuzz_credentials.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static CCmCrypto* crypto = [] {
    set_external_trace_mask(-1);
    const credfuzz::Credentials c = credfuzz::Make();
    auto* p = static_cast<CCmCrypto*>(CreateCrypto());
    p->AddReference();
    if (p->Init(c.ca_cert.c_str(), c.cert.c_str(), c.key.c_str(), credfuzz::kPassword) != 0) __builtin_trap();
    return p;
  }();
  crypto->SetMode((data[0] & 1) ? ICmCrypto::KeyExchange_RSA : ICmCrypto::KeyExchange_PKCS7);
  std::vector<unsigned char> in(data + 1, data + size);
  in.reserve(1);
  unsigned char* key = nullptr;
  int key_len = -1;
  const CmResult rv = crypto->DecryptSessionKey(in.data(), static_cast<int>(in.size()), key, key_len);
  if (rv == 0 ? (key == nullptr || key_len <= 0) : key != nullptr) __builtin_trap();
  ICmCrypto::Free(key);
  return 0;
}

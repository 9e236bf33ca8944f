// PEM texts from outside through the text loaders: a certificate, or a key
// under a password. Either loads or is refused with null.
#include <cstdint>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "mediasession/platform/crypto/cm_crypto.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  set_external_trace_mask(-1);
  const std::string text(reinterpret_cast<const char*>(data), size);
  X509_free(CCmCrypto::load_cert_mem(text.c_str()));
  EVP_PKEY_free(CCmCrypto::load_key_mem(text.c_str(), "fuzz-pw"));
  return 0;
}

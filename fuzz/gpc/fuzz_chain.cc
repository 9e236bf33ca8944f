// Certificate chain texts from the page: Base64 DER certificates split at
// "|", each parsed, the signer's name and key read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gpc/common/verify/certificate_util.h"

extern const char kGpcTraceModule[] = "GPCPlugin";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  GpcCert signer;
  std::vector<GpcCert> intermediates;
  if (GpcParseCertificateChain(text, &signer, &intermediates)) {
    CommonNameOfCert(signer.get());
    GpcKey key = RSAFromCertification(signer.get());
    verifyDataWithSSL(key.get(), "cafe", std::vector<uint8_t>(data, data + (size < 256 ? size : 256)));
  }
  return 0;
}

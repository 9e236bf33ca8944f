// Digests, Base64, and the RSA key and signature checks of the companion's
// downloads. Digests are lower-case hexadecimal, as manifests write them.
// A key comes only from a certificate chain that leads to a trusted anchor
// and whose signer may sign code and is named as the maker's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/tndrerror/tndr_error.h"
#include "platform/base/export.h"

QVX_EXPORT extern const char* const kTNDRSecurityErrorDomain;

// Error codes of kTNDRSecurityErrorDomain.
enum : long {
  kTNDRSecurityBadCertificateText = 1,  // not a chain of Base64 DER certificates
  kTNDRSecurityUntrusted = 2,           // the chain does not lead to a trusted anchor
  kTNDRSecuritySignerRefused = 3,       // the signer may not sign code or is not the maker
  kTNDRSecurityNoKey = 4,               // the signer's certificate holds no RSA key
  kTNDRSecurityBadSignature = 5,
};

struct TNDRRSAKey;

class QVX_EXPORT TNDRSecurity {
 public:
  // method "sha1" or "sha256"; empty for any other method.
  static std::string hash(const std::vector<std::uint8_t>& data, const std::string& method);
  static std::string sha256Hash(const std::vector<std::uint8_t>& data);
  // Standard alphabet, padded to a multiple of four, nothing else in the
  // text (no line breaks) and no stray bits; nothing otherwise, and for
  // an empty text.
  static std::optional<std::vector<std::uint8_t>> base64Decode(const std::string& text);

  // From a chain text ("|"-separated Base64 DER certificates, the signer
  // last) the signer's RSA public key; false with the reason otherwise,
  // *key then staying null.
  static bool getRSA(TNDRRSAKey** key, const std::string& encodedCertStr, TNDRError* error);
  static void freeRSA(TNDRRSAKey** key);
  // True only for a PKCS #1 v1.5 signature whose DigestInfo carries the
  // signed bytes themselves (the digest text) as its digest.
  static bool verifySignature(const std::vector<std::uint8_t>& signature, const std::vector<std::uint8_t>& signedBytes,
                              TNDRRSAKey* key, TNDRError* error);
};

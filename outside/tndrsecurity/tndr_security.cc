/*
 * Computes digests, decodes Base64, and checks component signatures with a key taken from a
 * certificate chain. getRSA gives out a key only after the chain has parsed, is trusted and names
 * an accepted signer; verifySignature then uses that key, and freeRSA ends its life. Failed checks
 * store a code and text through SetError, while success leaves the caller's error as it was.
 */
#include "outside/tndrsecurity/tndr_security.h"

#include <openssl/evp.h>

#include <array>

#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/crypto_wrapper.h"

// The trace module of the package checks compiled in here.
extern const char kGpcTraceModule[] = "TNDRSecurity";

const char* const kTNDRSecurityErrorDomain = "com.brantel.tndrsecurity.ErrorDomain";

// The header only declares this type, so callers hold a bare pointer and must give it back through
// freeRSA.
struct TNDRRSAKey {
  GpcKey key;
};

namespace {

// High half of the byte first: 0xBA gives "ba". The case matters, because verifySignature is given
// this text as bytes and "BA" would be different signed data.
std::string Hex(const unsigned char* p, unsigned int n) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2u);
  for (unsigned int i = 0; i < n; ++i) {
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  return out;
}

// EVP_Digest sets n to the real length, 20 for SHA-1 and 32 for SHA-256, so the text has 40 or 64
// characters. A failed digest gives an empty string.
std::string Digest(const EVP_MD* md, const std::vector<std::uint8_t>& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), out, &n, md, nullptr) != 1) return {};
  return Hex(out, n);
}

void SetError(TNDRError* error, long code, const char* text) {
  if (error == nullptr) return;
  error->domain = kTNDRSecurityErrorDomain;
  error->code = code;
  error->localizedDescription = text;
  error->underlying.reset();
}

// '=' gives -1 like any foreign character, so real padding has to be handled before this is
// called.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string TNDRSecurity::hash(const std::vector<std::uint8_t>& data, const std::string& method) {
  if (method == "sha1") return Digest(EVP_sha1(), data);
  if (method == "sha256") return Digest(EVP_sha256(), data);
  return {};
}

std::string TNDRSecurity::sha256Hash(const std::vector<std::uint8_t>& data) { return Digest(EVP_sha256(), data); }

std::optional<std::vector<std::uint8_t>> TNDRSecurity::base64Decode(const std::string& text) {
  const std::size_t n = text.size();
  // Leaves at least four characters, so the look at text[n - 2] below stays in range.
  if (n == 0 || n % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  if (text[n - 1] == '=') pad = text[n - 2] == '=' ? 2 : 1;
  std::vector<std::uint8_t> out;
  out.reserve(n / 4 * 3);
  for (std::size_t i = 0; i < n; i += 4) {
    const bool last = i + 4 == n;
    std::array<int, 4> v{};
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Only the places already counted as padding are skipped, as zero bits. In "T===" pad is 2,
      // so the '=' at k = 1 still reaches Sextet and is refused.
      if (last && k >= 4 - pad) {
        v[k] = 0;
        continue;
      }
      v[k] = Sextet(c);
      if (v[k] < 0) return std::nullopt;  // '=' inside, or a byte outside the alphabet
    }
    // "TWFu" gives 19, 22, 5 and 46, which join to 0x4D616E, the bytes 4D 61 6E.
    const std::uint32_t word = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                               (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
    out.push_back(static_cast<std::uint8_t>(word >> 16));
    if (!last || pad < 2) out.push_back(static_cast<std::uint8_t>(word >> 8));
    if (!last || pad < 1) out.push_back(static_cast<std::uint8_t>(word));
    // The bits the padding stands for must be zero: one text, one value.
    if (last && pad == 2 && (word & 0xFFFF) != 0) return std::nullopt;
    // "TWE=" joins to 0x4D6100 and passes; "TWF=" joins to 0x4D6140 and is refused, though its
    // first two bytes are the same.
    if (last && pad == 1 && (word & 0xFF) != 0) return std::nullopt;
  }
  return out;
}

// The checks run in a fixed order and the first to fail decides the code. A null key pointer
// returns false without touching error.
bool TNDRSecurity::getRSA(TNDRRSAKey** key, const std::string& encodedCertStr, TNDRError* error) {
  if (key == nullptr) return false;
  *key = nullptr;
  GpcCert signer;
  std::vector<GpcCert> intermediates;
  if (!GpcParseCertificateChain(encodedCertStr, &signer, &intermediates) || !signer) {
    SetError(error, kTNDRSecurityBadCertificateText, "The certificate text is not a chain of certificates.");
    return false;
  }
  // Borrowed pointers: intermediates keeps ownership and must outlive the trust check.
  std::vector<x509_st*> untrusted;
  for (const GpcCert& c : intermediates) untrusted.push_back(c.get());
  if (!TrustCertification(signer.get(), untrusted)) {
    SetError(error, kTNDRSecurityUntrusted, "The certificate is not trusted.");
    return false;
  }
  CryptoWrapper& crypto = CryptoWrapper::sharedInstance();
  const std::optional<std::string> name = CommonNameOfCert(signer.get());
  // AllowsCodeSigning can be unset; that refuses the signer instead of skipping the check. A
  // certificate without a common name is refused too.
  if (!crypto.AllowsCodeSigning || !crypto.AllowsCodeSigning(signer.get()) || !name ||
      !GpcIsAcceptedSignerName(*name)) {
    SetError(error, kTNDRSecuritySignerRefused, "The certificate's owner may not sign components.");
    return false;
  }
  GpcKey pub = RSAFromCertification(signer.get());
  if (!pub || EVP_PKEY_get_base_id(pub.get()) != EVP_PKEY_RSA) {
    SetError(error, kTNDRSecurityNoKey, "The certificate holds no RSA key.");
    return false;
  }
  *key = new TNDRRSAKey{std::move(pub)};
  return true;
}

void TNDRSecurity::freeRSA(TNDRRSAKey** key) {
  if (key == nullptr) return;
  delete *key;
  *key = nullptr;
}

bool TNDRSecurity::verifySignature(const std::vector<std::uint8_t>& signature,
                                   const std::vector<std::uint8_t>& signedBytes, TNDRRSAKey* key, TNDRError* error) {
  // The null tests come first because the call after them uses the key. The key stays the
  // caller's.
  if (key == nullptr || !key->key || signature.empty() ||
      !verifyDataWithSSL(key->key.get(), std::string(signedBytes.begin(), signedBytes.end()), signature)) {
    SetError(error, kTNDRSecurityBadSignature, "The signature does not match.");
    return false;
  }
  return true;
}

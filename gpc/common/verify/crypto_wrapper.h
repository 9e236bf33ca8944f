// The process's holder of the crypto functions that digests, Base64 and
// package checks use. Each is a pointer that may be empty: with a function
// missing, every operation that needs it fails as for bad input, so a
// package that cannot be checked is never taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct x509_st;
struct evp_pkey_st;

class CryptoWrapper {
 public:
  // Digest streams: 0 SHA-1, 1 SHA-256. Begin answers an opaque state.
  void* (*DigestBegin)(int kind) = nullptr;
  bool (*DigestUpdate)(void* state, const uint8_t* data, size_t len) = nullptr;
  // Writes 20 or 32 bytes and frees the state (also on failure).
  bool (*DigestEnd)(void* state, uint8_t* out) = nullptr;
  bool (*Base64Decode)(const char* text, size_t len, std::vector<uint8_t>& out) = nullptr;
  x509_st* (*d2i_X509)(const uint8_t* der, size_t len) = nullptr;
  void (*X509_free)(x509_st* cert) = nullptr;
  bool (*CommonName)(x509_st* cert, std::string& out) = nullptr;
  bool (*AllowsCodeSigning)(x509_st* cert) = nullptr;
  evp_pkey_st* (*X509_get_pubkey)(x509_st* cert) = nullptr;
  void (*EVP_PKEY_free)(evp_pkey_st* key) = nullptr;
  int (*VerifyChain)(x509_st* leaf, const std::vector<x509_st*>& untrusted, bool use_system,
                     const std::string& extra_anchor_file, bool allow_expired) = nullptr;
  int (*ExpiredError)() = nullptr;
  bool (*RecoverBlock)(evp_pkey_st* key, const uint8_t* sig, size_t len, std::vector<uint8_t>& block) = nullptr;
  bool (*SignBlock)(evp_pkey_st* key, const uint8_t* block, size_t len, std::vector<uint8_t>& sig) = nullptr;
  evp_pkey_st* (*PEM_read_RSAPrivateKey)(const char* pem, size_t len) = nullptr;

  static CryptoWrapper& sharedInstance();
  static void destorySharedInstance();
  // The next sharedInstance binds nothing, as on a system without the
  // crypto library; false restores the binding.
  static void SetLibraryMissingForTesting(bool missing);

 private:
  void init();
};

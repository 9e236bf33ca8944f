// Certificates made at test time: a root CA written as an anchor file, an
// intermediate, and signers with a chosen name, key usage and validity.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

struct TestCertOptions {
  std::string common_name = "Brantel Tandor Inc.";
  const char* extended_key_usage = "codeSigning";  // null: none
  long not_before_days = -1;
  long not_after_days = 30;
  bool ca = false;
};

class TestCa {
 public:
  TestCa();  // root and intermediate
  ~TestCa();
  // A certificate issued by issuer (null: self-signed) with key.
  X509* Issue(const TestCertOptions& options, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key);
  // Base64 of the DER.
  static std::string Base64(X509* cert);
  static std::string Base64(const std::vector<unsigned char>& bytes);
  // Writes the PEM of the root (the anchor) or a private key to path.
  void WriteRootPem(const std::string& path) const;
  static void WriteKeyPem(EVP_PKEY* key, const std::string& path);
  // An RSA signature (PKCS #1 v1.5) made with the OpenSSL API itself.
  static std::vector<unsigned char> SignDigestInfo(EVP_PKEY* key, const std::vector<unsigned char>& block);

  EVP_PKEY* root_key;
  EVP_PKEY* intermediate_key;
  EVP_PKEY* signer_key;
  X509* root;
  X509* intermediate;
};

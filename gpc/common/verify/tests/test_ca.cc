#include "gpc/common/verify/tests/test_ca.h"

#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace {

EVP_PKEY* NewKey() {
  EVP_PKEY* key = EVP_RSA_gen(1024);
  if (!key) throw std::runtime_error("key");
  return key;
}

void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

}  // namespace

TestCa::TestCa() {
  root_key = NewKey();
  intermediate_key = NewKey();
  signer_key = NewKey();
  TestCertOptions root_options;
  root_options.common_name = "Test Root";
  root_options.ca = true;
  root_options.extended_key_usage = nullptr;
  root = Issue(root_options, root_key, nullptr, root_key);
  TestCertOptions mid = root_options;
  mid.common_name = "Test Intermediate";
  intermediate = Issue(mid, intermediate_key, root, root_key);
}

TestCa::~TestCa() {
  X509_free(root);
  X509_free(intermediate);
  EVP_PKEY_free(root_key);
  EVP_PKEY_free(intermediate_key);
  EVP_PKEY_free(signer_key);
}

X509* TestCa::Issue(const TestCertOptions& o, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key) {
  static long serial = 1;
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert), o.not_before_days * 86400L);
  X509_gmtime_adj(X509_getm_notAfter(cert), o.not_after_days * 86400L);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Test"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(o.common_name.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  if (o.ca) {
    AddExt(cert, issuer, NID_basic_constraints, "critical,CA:TRUE");
    AddExt(cert, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExt(cert, issuer, NID_basic_constraints, "CA:FALSE");
    AddExt(cert, issuer, NID_key_usage, "digitalSignature");
  }
  AddExt(cert, issuer, NID_subject_key_identifier, "hash");
  if (issuer) AddExt(cert, issuer, NID_authority_key_identifier, "keyid:always");
  if (o.extended_key_usage) AddExt(cert, issuer, NID_ext_key_usage, o.extended_key_usage);
  if (!X509_sign(cert, issuer_key, EVP_sha256())) throw std::runtime_error("sign");
  return cert;
}

std::string TestCa::Base64(const std::vector<unsigned char>& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string TestCa::Base64(X509* cert) {
  unsigned char* der = nullptr;
  int n = i2d_X509(cert, &der);
  std::vector<unsigned char> bytes(der, der + n);
  OPENSSL_free(der);
  return Base64(bytes);
}

void TestCa::WriteRootPem(const std::string& path) const {
  FILE* f = fopen(path.c_str(), "w");
  PEM_write_X509(f, root);
  fclose(f);
}

void TestCa::WriteKeyPem(EVP_PKEY* key, const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  fclose(f);
}

std::vector<unsigned char> TestCa::SignDigestInfo(EVP_PKEY* key, const std::vector<unsigned char>& block) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  size_t n = 0;
  EVP_PKEY_sign_init(ctx);
  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
  EVP_PKEY_sign(ctx, nullptr, &n, block.data(), block.size());
  std::vector<unsigned char> sig(n);
  EVP_PKEY_sign(ctx, sig.data(), &n, block.data(), block.size());
  sig.resize(n);
  EVP_PKEY_CTX_free(ctx);
  return sig;
}

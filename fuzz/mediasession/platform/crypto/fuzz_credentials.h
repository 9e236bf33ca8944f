// Throwaway credentials for the key-exchange fuzz targets and their seeds:
// a self-signed CA and a client certificate it issued, with the client key
// under kPassword. Made afresh in every process; nothing is kept.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <string>

#include "mediasession/platform/crypto/cm_crypto.h"

namespace credfuzz {

constexpr const char* kPassword = "fuzz-pw";

struct Credentials {
  std::string ca_cert, cert, key;
};

template <typename Write>
std::string Pem(Write write) {
  // The memory BIO owns the bytes that p points at and they carry no terminator, so they are
  // copied out by length before BIO_free.
  BIO* b = BIO_new(BIO_s_mem());
  write(b);
  char* p = nullptr;
  const long n = BIO_get_mem_data(b, &p);
  std::string s(p, static_cast<size_t>(n));
  BIO_free(b);
  return s;
}

// Leaves the certificate without issuer or signature, which Make adds; the caller owns the result.
inline X509* NewCert(EVP_PKEY* subject_key, const char* cn, long serial) {
  X509* x = X509_new();
  // X.509 versions count from zero, so 2 means v3, the version that allows extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  // Starting a minute back keeps a certificate valid at once, even if the clock is read slightly
  // behind.
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  // The certificate takes its own reference, so the caller still frees subject_key.
  X509_set_pubkey(x, subject_key);
  return x;
}

inline Credentials Make() {
  EVP_PKEY* ca_key = EVP_RSA_gen(1024);
  EVP_PKEY* key = EVP_RSA_gen(1024);
  X509* ca = NewCert(ca_key, "Fuzz CA", 1);
  // Issuer equal to subject makes this the self-signed root.
  X509_set_issuer_name(ca, X509_get_subject_name(ca));
  CCmCrypto::add_ext(ca, NID_basic_constraints, const_cast<char*>("critical,CA:TRUE"));
  CCmCrypto::add_ext(ca, NID_key_usage, const_cast<char*>("critical,keyCertSign"));
  // The signature covers the extensions and issuer, so both must be set before it.
  X509_sign(ca, ca_key, EVP_sha256());
  X509* x = NewCert(key, "fuzz client", 2);
  X509_set_issuer_name(x, X509_get_subject_name(ca));
  // Signed with ca_key, not its own key, so it chains to ca.
  X509_sign(x, ca_key, EVP_sha256());
  Credentials c;
  c.ca_cert = Pem([&](BIO* b) { PEM_write_bio_X509(b, ca); });
  c.cert = Pem([&](BIO* b) { PEM_write_bio_X509(b, x); });
  c.key = Pem([&](BIO* b) {
    // The key is encrypted under kPassword, so loading c.key needs that same password.
    PEM_write_bio_PrivateKey(b, key, EVP_des_ede3_cbc(), reinterpret_cast<const unsigned char*>(kPassword),
                             static_cast<int>(std::strlen(kPassword)), nullptr, nullptr);
  });
  X509_free(x);
  X509_free(ca);
  EVP_PKEY_free(key);
  EVP_PKEY_free(ca_key);
  return c;
}

}  // namespace credfuzz

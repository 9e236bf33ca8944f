// Writes chain texts for the chain fuzz target: one self-signed certificate,
// and an issuer with its signer, as the page would carry them.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// i2d_X509 allocates the buffer because der starts as null, hence the OPENSSL_free. The extra
// character is for the terminating zero EVP_EncodeBlock writes: 100 bytes need 136 characters plus
// 1, and the resize cuts it off again.
std::string Base64(X509* cert) {
  unsigned char* der = nullptr;
  int n = i2d_X509(cert, &der);
  std::string out(4 * ((static_cast<size_t>(n) + 2) / 3) + 1, '\0');
  int m = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), der, n);
  OPENSSL_free(der);
  out.resize(static_cast<size_t>(m));
  return out;
}

// Without an issuer the certificate names itself as issuer, and the caller passes its own key to
// sign with. The subject must be set before it is copied as issuer, and signing comes last because
// the signature covers the other fields. The caller frees the result.
X509* Make(const char* cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key) {
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509_sign(cert, issuer_key, EVP_sha256());
  return cert;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  EVP_PKEY* a = EVP_RSA_gen(1024);
  EVP_PKEY* b = EVP_RSA_gen(1024);
  X509* root = Make("Seed Root", a, nullptr, a);
  X509* signer = Make("Brantel Tandor Inc.", b, root, a);
  std::ofstream(dir + "/self") << Base64(root);
  // The issuer comes first, then the certificate it signed, with a bar between them.
  std::ofstream(dir + "/chain") << Base64(root) << "|" << Base64(signer);
  X509_free(root);
  X509_free(signer);
  EVP_PKEY_free(a);
  EVP_PKEY_free(b);
  return 0;
}

// Certificates, private keys, certificate requests, RSA-OAEP and signed and
// enveloped PKCS #7 messages over OpenSSL. Objects are OpenSSL's own,
// passed as their opaque types and freed with the functions here. Texts
// are PEM; every PEM output is returned whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct x509_st;
struct evp_pkey_st;
struct X509_req_st;
struct x509_store_ctx_st;
struct stack_st;

namespace evpwrap {

void FreeCert(x509_st* cert);
void FreeKey(evp_pkey_st* key);
void FreeRequest(X509_req_st* req);

// Writes text to an OpenSSL BIO (the error sink); a null bio is ignored.
void SinkPuts(void* bio, const std::string& text);

// PEM password callback over a password text: copies at most `size` bytes
// of it and answers the count; no password answers 0.
int PasswordCallback(char* buf, int size, int rwflag, const char* password);

// PEM text readers; null when the text does not hold one.
x509_st* ReadCertPem(const char* pem, std::size_t len);
evp_pkey_st* ReadKeyPem(const char* pem, std::size_t len, const char* password);

// File readers. kNoBio: no file BIO could be made; kOpen: the file does not
// open for reading; kUnreadable: it holds no certificate or key.
enum class FileRead { kOk, kNoBio, kOpen, kUnreadable };
FileRead ReadCertFile(const char* file, x509_st** out);
FileRead ReadKeyFile(const char* file, const char* password, evp_pkey_st** out);

// RSA key generation; progress gets (p, n) as key generation reports them.
using KeygenProgress = void (*)(int p, int n, void* arg);
evp_pkey_st* GenerateRsaKey(int bits, unsigned long exponent, KeygenProgress progress);

// A new, empty certificate request; FillRequest sets its public key, its
// subject C=UN, CN=common_name and signs it with SHA-256.
X509_req_st* NewRequest();
bool FillRequest(X509_req_st* req, evp_pkey_st* key, const char* common_name);

// One X509v3 extension by NID and configuration value onto a certificate
// (itself as issuer and subject) or onto a list of request extensions.
bool AddCertExtension(x509_st* cert, int nid, const char* value);
bool AddRequestExtension(stack_st* list, int nid, const char* value);

// The private key under DES-EDE3-CBC with `password`; the request; the
// certificate. Empty when writing fails.
std::string KeyPem(evp_pkey_st* key, const char* password);
std::string RequestPem(X509_req_st* req);
std::string CertPem(x509_st* cert);

// Issues a leaf certificate for a PEM request, signed with SHA-256 by
// ca_key, valid for 365 days from now, issuer the CA's subject.
enum class Issue {
  kOk,
  kUnreadableRequest,
  kNoPublicKey,
  kBadPublicKey,
  kVerifyError,
  kSignatureMismatch,
  kNoCaCert,
  kNoCaKey,
  kExtension,
  kSign,
  kWrite,
};
Issue IssueCert(const char* req_pem, std::size_t len, x509_st* ca_cert, evp_pkey_st* ca_key, unsigned int serial,
                std::string& cert_pem);

// RSA-OAEP (SHA-1) with the certificate's public key or a private key.
// kNotRsa: the key is not an RSA key.
enum class Rsa { kOk, kNotRsa, kFailed };
Rsa RsaOaepEncrypt(x509_st* cert, const std::uint8_t* in, std::size_t len, std::vector<std::uint8_t>& out);
Rsa RsaOaepDecrypt(evp_pkey_st* key, const std::uint8_t* in, std::size_t len, std::vector<std::uint8_t>& out);
// The same with PKCS #1 v1.5 padding, with the key's public half (encrypt)
// or its private half (decrypt).
Rsa RsaPkcs1Encrypt(evp_pkey_st* key, const std::uint8_t* in, std::size_t len, std::vector<std::uint8_t>& out);
Rsa RsaPkcs1Decrypt(evp_pkey_st* key, const std::uint8_t* in, std::size_t len, std::vector<std::uint8_t>& out);

// A signed and enveloped PKCS #7 message in PEM: content enciphered with
// AES-128-CBC for the recipient, signed with SHA-1 by signer_key with the
// contentType attribute, the signer's certificate included. On failure
// `failed` names the step.
enum class SealStep {
  kOk,
  kNoCipher,
  kNoRecipients,
  kNew,
  kAddSignature,
  kSetCipher,
  kAddRecipient,
  kDataInit,
  kDataFinal,
  kNoBio,
  kWrite,
};
SealStep Pkcs7Seal(x509_st* signer_cert, evp_pkey_st* signer_key, x509_st* recipient, const std::uint8_t* data,
                   std::size_t len, std::string& pem);

// Opens such a message for the holder of key and cert, reading the whole
// content, and verifies every signer against a store holding only `ca`,
// whose verification reports go to verify_cb.
using VerifyCallback = int (*)(int ok, x509_store_ctx_st* ctx);
enum class OpenStep { kOk, kNoBio, kReadPem, kStore, kDataDecode, kNoContent, kNoSigners, kVerify };
OpenStep Pkcs7Open(const std::uint8_t* pem, std::size_t len, x509_st* ca, evp_pkey_st* key, x509_st* cert,
                   VerifyCallback verify_cb, std::vector<std::uint8_t>& data);

// The verification callback's report to the sink: on a failure the error
// number and text (CERT_CHAIN_TOO_LONG past depth 5), then the issuer line
// or the validity time for the errors that concern them. Answers ok.
int ReportVerify(int ok, x509_store_ctx_st* ctx, void* sink);

}  // namespace evpwrap

namespace evpwrap {

// A certificate from DER bytes; null when they hold none (or trail bytes).
x509_st* ReadCertDer(const std::uint8_t* der, std::size_t len);
// The subject's common name (UTF-8); false when it has none.
bool CertCommonName(x509_st* cert, std::string& out);
// The certificate's RSA public key; null for any other key.
evp_pkey_st* CertRsaPublicKey(x509_st* cert);
// True when the certificate may sign code: an extended key usage that
// names code signing, or none at all.
bool CertAllowsCodeSigning(x509_st* cert);

// Chain verification against the system's anchors (when use_system) and
// the anchors of extra_anchor_file (PEM, when not empty); the untrusted
// certificates only build the chain. allow_expired skips the time checks.
// 0 when the chain verifies, else the verifier's error number.
int VerifyCertChain(x509_st* leaf, const std::vector<x509_st*>& untrusted, bool use_system,
                    const std::string& extra_anchor_file, bool allow_expired);
// The verifier's error number for an expired certificate.
int CertExpiredError();

// PKCS #1 v1.5 with the block given as it is (the caller's DigestInfo):
// signing with a private key, and recovering the block from a signature
// with the public key. False when the key or the padding does not fit.
bool RsaPkcs1SignBlock(evp_pkey_st* key, const std::uint8_t* block, std::size_t len, std::vector<std::uint8_t>& sig);
bool RsaPkcs1RecoverBlock(evp_pkey_st* key, const std::uint8_t* sig, std::size_t len,
                          std::vector<std::uint8_t>& block);

}  // namespace evpwrap

/*
 * Does the OpenSSL work under the crypto classes: reading and writing PEM and DER, making keys and
 * requests, issuing certificates, RSA operations, PKCS #7 messages and chain verification. Smart
 * pointers own the temporaries, while certificates, keys and requests that are returned belong to
 * the caller, who releases them with the Free functions. Failure comes back as null, false, an
 * empty text or an enum value naming the step. The PEM, issuing and PKCS #7 functions leave
 * OpenSSL's error queue for the caller to print, whereas VerifyCertChain and the two block
 * functions empty it. Steps that set up a certificate or message run in a fixed order, with
 * signing last.
 */
#include "mediasession/platform/crypto/evp/evp_pki.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace evpwrap {
namespace {

// Takes the free function as a template argument, so the deleter holds no state. unique_ptr does
// not call it for null.
template <typename T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
// Frees the whole chain and not just its top: PKCS7_dataInit and PKCS7_dataDecode return several
// BIOs linked together.
void FreeBio(BIO* b) { BIO_free_all(b); }
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, FreeBio>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ReqPtr = std::unique_ptr<X509_REQ, Deleter<X509_REQ, X509_REQ_free>>;
using KeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using P7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// Fits PasswordCallback to OpenSSL's callback type, with the user pointer being the password text
// itself. The readers pass this even when there is no password, because OpenSSL's default callback
// would then prompt on the terminal.
int PemPassword(char* buf, int size, int rwflag, void* u) {
  return PasswordCallback(buf, size, rwflag, static_cast<const char*>(u));
}

BioPtr MemReader(const void* data, std::size_t len) {
  // BIO_new_mem_buf takes an int and reads a negative length as "use strlen", so a longer buffer
  // is refused before the cast. The BIO reads the caller's bytes in place, and they must outlive
  // it.
  if (!data || len > INT_MAX) return nullptr;
  return BioPtr(BIO_new_mem_buf(data, static_cast<int>(len)));
}

std::string MemText(BIO* bio) {
  char* p = nullptr;
  // p points into the BIO's own buffer, so the text has to be copied before the BIO is freed.
  const long n = BIO_get_mem_data(bio, &p);
  return (n > 0 && p) ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

template <typename Write>
std::string PemOf(Write write) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // The writer must follow OpenSSL's convention of returning 1 for success. An empty result is the
  // failure sign that IssueCert, for one, tests for.
  if (!bio || write(bio.get()) != 1) return {};
  return MemText(bio.get());
}

// Lives on GenerateRsaKey's stack and is reached through the context's untyped app data.
struct KeygenArg {
  KeygenProgress progress;
};

int KeygenCallback(EVP_PKEY_CTX* ctx) {
  auto* arg = static_cast<KeygenArg*>(EVP_PKEY_CTX_get_app_data(ctx));
  // Values 0 and 1 of the keygen info become the first two arguments of the progress function.
  if (arg && arg->progress)
    arg->progress(EVP_PKEY_CTX_get_keygen_info(ctx, 0), EVP_PKEY_CTX_get_keygen_info(ctx, 1), nullptr);
  // A return of 0 would cancel the key generation.
  return 1;
}

}  // namespace

void FreeCert(x509_st* cert) { X509_free(cert); }
void FreeKey(evp_pkey_st* key) { EVP_PKEY_free(key); }
void FreeRequest(X509_req_st* req) { X509_REQ_free(req); }

// A null sink makes this a no-op, so callers can report before a sink exists.
void SinkPuts(void* bio, const std::string& text) {
  if (bio && !text.empty()) BIO_write(static_cast<BIO*>(bio), text.data(), static_cast<int>(text.size()));
}

// Copies at most size bytes, adds no terminating zero and returns the number copied: for "secret"
// with a size of 4 it copies "secr" and returns 4. Without a password or a usable buffer it
// returns 0.
int PasswordCallback(char* buf, int size, int, const char* password) {
  if (!password || !buf || size <= 0) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(size), std::strlen(password));
  std::memcpy(buf, password, n);
  return static_cast<int>(n);
}

// Reads the first certificate in the text; the AUX reader also takes OpenSSL's trusted-certificate
// form. The caller owns the result.
x509_st* ReadCertPem(const char* pem, std::size_t len) {
  BioPtr bio = MemReader(pem, len);
  return bio ? PEM_read_bio_X509_AUX(bio.get(), nullptr, PemPassword, nullptr) : nullptr;
}

evp_pkey_st* ReadKeyPem(const char* pem, std::size_t len, const char* password) {
  BioPtr bio = MemReader(pem, len);
  // The const_cast serves OpenSSL's untyped user pointer; PemPassword just reads from it.
  return bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, PemPassword, const_cast<char*>(password)) : nullptr;
}

namespace {

FileRead OpenFile(const char* file, BioPtr& bio) {
  bio.reset(BIO_new(BIO_s_file()));
  if (!bio) return FileRead::kNoBio;
  // BIO_read_filename opens the file at once, so a missing or forbidden file shows up here as
  // kOpen and not later as kUnreadable.
  if (!file || BIO_read_filename(bio.get(), file) <= 0) return FileRead::kOpen;
  return FileRead::kOk;
}

}  // namespace

FileRead ReadCertFile(const char* file, x509_st** out) {
  *out = nullptr;
  BioPtr bio;
  if (FileRead r = OpenFile(file, bio); r != FileRead::kOk) return r;
  *out = PEM_read_bio_X509_AUX(bio.get(), nullptr, PemPassword, nullptr);
  // kUnreadable means the file opened but the PEM reader got no certificate from it.
  return *out ? FileRead::kOk : FileRead::kUnreadable;
}

FileRead ReadKeyFile(const char* file, const char* password, evp_pkey_st** out) {
  *out = nullptr;
  BioPtr bio;
  if (FileRead r = OpenFile(file, bio); r != FileRead::kOk) return r;
  *out = PEM_read_bio_PrivateKey(bio.get(), nullptr, PemPassword, const_cast<char*>(password));
  return *out ? FileRead::kOk : FileRead::kUnreadable;
}

evp_pkey_st* GenerateRsaKey(int bits, unsigned long exponent, KeygenProgress progress) {
  KeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  BnPtr e(BN_new());
  // The size and exponent can be set only after EVP_PKEY_keygen_init has put the context into key
  // generation. The set1 call copies the exponent, so e still frees its own.
  if (!ctx || !e || BN_set_word(e.get(), exponent) != 1 || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 ||
      EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) != 1)
    return nullptr;
  // A local is enough, because the callback runs just while EVP_PKEY_keygen is running below.
  KeygenArg arg{progress};
  EVP_PKEY_CTX_set_app_data(ctx.get(), &arg);
  EVP_PKEY_CTX_set_cb(ctx.get(), KeygenCallback);
  EVP_PKEY* key = nullptr;
  if (EVP_PKEY_keygen(ctx.get(), &key) != 1) return nullptr;
  return key;
}

X509_req_st* NewRequest() { return X509_REQ_new(); }

bool FillRequest(X509_req_st* req, evp_pkey_st* key, const char* common_name) {
  if (!req || !key || !common_name) return false;
  // Points into the request, so entries added to it land in the request directly and it must not
  // be freed.
  X509_NAME* name = X509_REQ_get_subject_name(req);
  // The signature covers the version, key and subject, so signing stands last in the chain.
  // Version 0 is how PKCS #10 encodes its version 1. The -1, -1, 0 arguments mean a
  // zero-terminated value, appended as a new component. X509_REQ_sign returns the signature's
  // size, hence the test for more than 0.
  return X509_REQ_set_version(req, 0) == 1 && X509_REQ_set_pubkey(req, key) == 1 &&
         X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("UN"), -1, -1, 0) ==
             1 &&
         X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1,
                                    -1, 0) == 1 &&
         X509_REQ_sign(req, key, EVP_sha256()) > 0;
}

bool AddCertExtension(x509_st* cert, int nid, const char* value) {
  if (!cert || !value) return false;
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate serves as both issuer and subject. The value "hash" for a subject key
  // identifier is computed from the subject's public key, so that key must be set before this is
  // called.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ex = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ex) return false;
  const bool added = X509_add_ext(cert, ex, -1) == 1;
  // X509_add_ext stores a copy, so the extension is freed whether or not it was added.
  X509_EXTENSION_free(ex);
  return added;
}

bool AddRequestExtension(stack_st* list, int nid, const char* value) {
  if (!list || !value) return false;
  // There is no context here, so a value that has to be worked out from a certificate or request,
  // such as "hash", cannot be built.
  X509_EXTENSION* ex = X509V3_EXT_conf_nid(nullptr, nullptr, nid, value);
  if (!ex) return false;
  // A successful push hands the extension to the list, which is why it is freed on failure alone,
  // unlike in AddCertExtension.
  if (sk_X509_EXTENSION_push(reinterpret_cast<STACK_OF(X509_EXTENSION)*>(list), ex) <= 0) {
    X509_EXTENSION_free(ex);
    return false;
  }
  return true;
}

std::string KeyPem(evp_pkey_st* key, const char* password) {
  if (!key || !password) return {};
  // The password is passed directly with its length, so OpenSSL needs no callback to encrypt the
  // key.
  return PemOf([&](BIO* b) {
    return PEM_write_bio_PrivateKey(b, key, EVP_des_ede3_cbc(), reinterpret_cast<const unsigned char*>(password),
                                    static_cast<int>(std::strlen(password)), nullptr, nullptr);
  });
}

std::string RequestPem(X509_req_st* req) {
  return req ? PemOf([&](BIO* b) { return PEM_write_bio_X509_REQ(b, req); }) : std::string();
}

std::string CertPem(x509_st* cert) {
  return cert ? PemOf([&](BIO* b) { return PEM_write_bio_X509(b, cert); }) : std::string();
}

Issue IssueCert(const char* req_pem, std::size_t len, x509_st* ca_cert, evp_pkey_st* ca_key, unsigned int serial,
                std::string& cert_pem) {
  BioPtr bio = MemReader(req_pem, len);
  ReqPtr req(bio ? PEM_read_bio_X509_REQ(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!req) return Issue::kUnreadableRequest;
  // Tells a request without a key structure from one whose key cannot be decoded, which the next
  // test catches.
  if (!X509_REQ_get_X509_PUBKEY(req.get())) return Issue::kNoPublicKey;
  // Borrowed from the request, so it is not freed and is valid as long as req.
  EVP_PKEY* pkey = X509_REQ_get0_pubkey(req.get());
  if (!pkey) return Issue::kBadPublicKey;
  // Checking the request with its own key shows that the requester holds the matching private key.
  // A negative result is an error in checking, 0 a signature that does not match.
  const int verified = X509_REQ_verify(req.get(), pkey);
  if (verified < 0) return Issue::kVerifyError;
  if (verified == 0) return Issue::kSignatureMismatch;

  CertPtr x(X509_new());
  X509_NAME* subject = X509_REQ_get_subject_name(req.get());
  // Version 2 encodes X.509 v3, which extensions require. Validity runs from now for 31536000
  // seconds, that is 365 * 24 * 3600, or 365 days. The subject stands in as issuer until the CA's
  // name replaces it below.
  if (!x || X509_set_version(x.get(), 2) != 1 || X509_set_issuer_name(x.get(), subject) != 1 ||
      X509_set_subject_name(x.get(), subject) != 1 || !X509_gmtime_adj(X509_getm_notBefore(x.get()), 0) ||
      !X509_gmtime_adj(X509_getm_notAfter(x.get()), 31536000L) || X509_set_pubkey(x.get(), pkey) != 1)
    return Issue::kSign;
  // The CA checks come after the signature check on purpose of the result: CreateCert takes
  // kNoCaCert and kNoCaKey to mean that the request's signature was good.
  if (!ca_cert) return Issue::kNoCaCert;
  // Issuer and serial together identify a certificate, and PKCS #7 finds its recipient by them, so
  // the caller must supply a serial this CA has not used.
  if (X509_set_issuer_name(x.get(), X509_get_subject_name(ca_cert)) != 1 ||
      ASN1_INTEGER_set(X509_get_serialNumber(x.get()), static_cast<long>(serial)) != 1)
    return Issue::kSign;
  if (!ca_key) return Issue::kNoCaKey;

  // Issued certificates are leaves: they may not sign others.
  static const struct {
    // The value is in OpenSSL's configuration syntax, where a leading "critical," sets the
    // critical flag.
    int nid;
    const char* value;
  } kExtensions[] = {
      {NID_basic_constraints, "critical,CA:FALSE"},
      {NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment,keyAgreement"},
      {NID_subject_key_identifier, "hash"},
      // One extension with the four types: current verifiers refuse a
      // certificate that repeats an extension.
      {NID_netscape_cert_type, "client,server,email,objsign"},
  };
  for (const auto& e : kExtensions)
    if (!AddCertExtension(x.get(), e.nid, e.value)) return Issue::kExtension;
  // Signs last, since any change to the certificate afterwards would make the signature invalid.
  if (X509_sign(x.get(), ca_key, EVP_sha256()) <= 0) return Issue::kSign;
  // The first write to cert_pem, so the failures above leave the caller's text alone.
  cert_pem = CertPem(x.get());
  return cert_pem.empty() ? Issue::kWrite : Issue::kOk;
}

namespace {

Rsa RsaCrypt(EVP_PKEY* key, bool encrypt, int padding, const std::uint8_t* in, std::size_t len,
             std::vector<std::uint8_t>& out) {
  // A null key counts as not RSA, which covers a certificate whose public key could not be read.
  if (!key || !EVP_PKEY_is_a(key, "RSA")) return Rsa::kNotRsa;
  if (!in && len != 0) return Rsa::kFailed;
  KeyCtxPtr ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx || (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), padding) != 1)
    return Rsa::kFailed;
  // Gives OpenSSL a valid address to read from when the input is null with length 0.
  static const std::uint8_t kEmpty = 0;
  const std::uint8_t* src = in ? in : &kEmpty;
  // The modulus size bounds the output in both directions, and the call then sets n to the real
  // length. With a 1536-bit key, 16 bytes encrypt to 192; decrypting them starts with a 192-byte
  // buffer that shrinks to 16.
  std::size_t n = static_cast<std::size_t>(EVP_PKEY_get_size(key));
  out.assign(n, 0);
  const int rv = encrypt ? EVP_PKEY_encrypt(ctx.get(), out.data(), &n, src, len)
                         : EVP_PKEY_decrypt(ctx.get(), out.data(), &n, src, len);
  // A result of zero bytes counts as failure as well, so an empty plaintext does not come back as
  // kOk.
  if (rv != 1 || n == 0) {
    out.clear();
    return Rsa::kFailed;
  }
  out.resize(n);
  return Rsa::kOk;
}

}  // namespace

// OAEP with OpenSSL's default SHA-1 takes up 42 bytes of the modulus, so a 1536-bit key holds at
// most 192 - 42 = 150 bytes; longer input gives kFailed.
Rsa RsaOaepEncrypt(x509_st* cert, const std::uint8_t* in, std::size_t len, std::vector<std::uint8_t>& out) {
  return RsaCrypt(cert ? X509_get0_pubkey(cert) : nullptr, true, RSA_PKCS1_OAEP_PADDING, in, len, out);
}

Rsa RsaOaepDecrypt(evp_pkey_st* key, const std::uint8_t* in, std::size_t len, std::vector<std::uint8_t>& out) {
  return RsaCrypt(key, false, RSA_PKCS1_OAEP_PADDING, in, len, out);
}

// This padding takes at least 11 bytes, so a 1536-bit key holds at most 192 - 11 = 181.
Rsa RsaPkcs1Encrypt(evp_pkey_st* key, const std::uint8_t* in, std::size_t len, std::vector<std::uint8_t>& out) {
  return RsaCrypt(key, true, RSA_PKCS1_PADDING, in, len, out);
}

Rsa RsaPkcs1Decrypt(evp_pkey_st* key, const std::uint8_t* in, std::size_t len, std::vector<std::uint8_t>& out) {
  return RsaCrypt(key, false, RSA_PKCS1_PADDING, in, len, out);
}

SealStep Pkcs7Seal(x509_st* signer_cert, evp_pkey_st* signer_key, x509_st* recipient, const std::uint8_t* data,
                   std::size_t len, std::string& pem) {
  const EVP_CIPHER* cipher = EVP_get_cipherbyname("aes-128-cbc");
  if (!cipher) return SealStep::kNoCipher;
  // Other unusable arguments, such as a missing signer or too long a text, share the kNoRecipients
  // result.
  if (!recipient || !signer_cert || !signer_key || (!data && len != 0) || len > INT_MAX) return SealStep::kNoRecipients;
  P7Ptr p7(PKCS7_new());
  // The type comes first because signers, cipher and recipients are stored in the structure that
  // it creates.
  if (!p7 || PKCS7_set_type(p7.get(), NID_pkcs7_signedAndEnveloped) != 1) return SealStep::kNew;
  PKCS7_SIGNER_INFO* si = PKCS7_add_signature(p7.get(), signer_cert, signer_key, EVP_sha1());
  if (!si) return SealStep::kAddSignature;
  // Once a signer has a signed attribute, PKCS7_dataFinal adds the message digest as another and
  // signs the attributes, not the content directly. The signer's certificate is embedded so that
  // the receiver can verify without having it beforehand.
  if (PKCS7_add_signed_attribute(si, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_nid2obj(NID_pkcs7_data)) != 1 ||
      PKCS7_add_certificate(p7.get(), signer_cert) != 1)
    return SealStep::kAddSignature;
  if (PKCS7_set_cipher(p7.get(), cipher) != 1) return SealStep::kSetCipher;
  if (!PKCS7_add_recipient(p7.get(), recipient)) return SealStep::kAddRecipient;
  // Creates the random content key and encrypts it for the recipients, so the cipher and the
  // recipient must already be set.
  BioPtr body(PKCS7_dataInit(p7.get(), nullptr));
  if (!body) return SealStep::kDataInit;
  // The flush pushes out the last padded cipher block, and PKCS7_dataFinal then stores the
  // ciphertext and signs. A 16-byte session key pads to 32 bytes under AES-CBC, and its second
  // block would be missing without the flush.
  if ((len != 0 && BIO_write(body.get(), data, static_cast<int>(len)) != static_cast<int>(len)) ||
      BIO_flush(body.get()) != 1 || PKCS7_dataFinal(p7.get(), body.get()) != 1)
    return SealStep::kDataFinal;
  BioPtr out(BIO_new(BIO_s_mem()));
  if (!out) return SealStep::kNoBio;
  if (PEM_write_bio_PKCS7(out.get(), p7.get()) != 1) return SealStep::kWrite;
  pem = MemText(out.get());
  return pem.empty() ? SealStep::kWrite : SealStep::kOk;
}

OpenStep Pkcs7Open(const std::uint8_t* pem, std::size_t len, x509_st* ca, evp_pkey_st* key, x509_st* cert,
                   VerifyCallback verify_cb, std::vector<std::uint8_t>& data) {
  data.clear();
  BioPtr in = MemReader(pem, len);
  if (!in) return OpenStep::kNoBio;
  P7Ptr p7(PEM_read_bio_PKCS7(in.get(), nullptr, nullptr, nullptr));
  if (!p7) return OpenStep::kReadPem;
  StorePtr store(X509_STORE_new());
  // The store holds this one CA certificate and no system anchors. It takes its own reference, so
  // the caller still owns ca.
  if (!store || !ca || X509_STORE_add_cert(store.get(), ca) != 1) return OpenStep::kStore;
  X509_STORE_set_verify_cb(store.get(), verify_cb);
  // Drops earlier errors so that what the caller prints on failure comes from the steps below.
  ERR_clear_error();
  // A session key must have travelled enciphered: a merely signed message
  // is not one of ours.
  const int type = OBJ_obj2nid(p7->type);
  if (type != NID_pkcs7_signedAndEnveloped) return OpenStep::kDataDecode;
  // cert selects the recipient entry by issuer and serial, and key decrypts the content key held
  // there.
  BioPtr body(PKCS7_dataDecode(p7.get(), key, nullptr, cert));
  if (!body) return OpenStep::kDataDecode;
  std::uint8_t chunk[4096];
  // The content must be read to the end before verification: the digests that PKCS7_dataVerify
  // compares are computed as the bytes pass through body.
  for (;;) {
    const int n = BIO_read(body.get(), chunk, sizeof chunk);
    if (n <= 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  if (data.empty()) return OpenStep::kNoContent;
  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
  if (!signers || sk_PKCS7_SIGNER_INFO_num(signers) <= 0) {
    // Content already decrypted is discarded on failure, here and below, so the caller never
    // receives unverified bytes.
    data.clear();
    return OpenStep::kNoSigners;
  }
  ERR_clear_error();
  StoreCtxPtr ctx(X509_STORE_CTX_new());
  // Every signer has to verify; a single failure rejects the message. A context that could not be
  // created ends as kVerify too.
  for (int i = 0; i < sk_PKCS7_SIGNER_INFO_num(signers); ++i) {
    if (!ctx ||
        PKCS7_dataVerify(store.get(), ctx.get(), body.get(), p7.get(), sk_PKCS7_SIGNER_INFO_value(signers, i)) <= 0) {
      data.clear();
      return OpenStep::kVerify;
    }
  }
  return OpenStep::kOk;
}

namespace {

void PrintTime(BIO* out, const char* label, const ASN1_TIME* t) {
  BIO_puts(out, label);
  ASN1_TIME_print(out, t);
  BIO_puts(out, "\n");
}

}  // namespace

int ReportVerify(int ok, x509_store_ctx_st* ctx, void* sink) {
  BIO* out = static_cast<BIO*>(sink);
  X509* cert = X509_STORE_CTX_get_current_cert(ctx);
  const int err = X509_STORE_CTX_get_error(ctx);
  const int depth = X509_STORE_CTX_get_error_depth(ctx);
  if (!ok && out) {
    // Beyond depth 5 just the printed reason changes. An expired certificate at depth 6 is
    // reported as a too long chain, yet the switch below still uses err and prints its notAfter
    // date; the verdict stays ok as given.
    const int shown = depth > 5 ? X509_V_ERR_CERT_CHAIN_TOO_LONG : err;
    BIO_printf(out, "verify error:num=%d:%s\n", shown, X509_verify_cert_error_string(shown));
  }
  if (!out || !cert) return ok;
  switch (err) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT: {
      char issuer[256] = {};
      // X509_NAME_oneline cuts a longer name to fit the buffer, terminating zero included.
      X509_NAME_oneline(X509_get_issuer_name(cert), issuer, sizeof issuer);
      BIO_printf(out, "issuer= %s\n", issuer);
      break;
    }
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD: PrintTime(out, "notBefore=", X509_get0_notBefore(cert)); break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD: PrintTime(out, "notAfter=", X509_get0_notAfter(cert)); break;
    default: break;
  }
  return ok;
}

}  // namespace evpwrap

namespace evpwrap {

x509_st* ReadCertDer(const std::uint8_t* der, std::size_t len) {
  // The upper limit is 16777216 bytes, which also keeps the cast to long in range.
  if (!der || len == 0 || len > (1u << 24)) return nullptr;
  const unsigned char* p = der;
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(len));
  // d2i_X509 moves p past what it parsed. If 900 bytes of certificate arrive in a 904-byte buffer,
  // p stops 4 bytes short of the end and the input is refused.
  if (cert && p != der + len) {
    X509_free(cert);
    return nullptr;
  }
  return cert;
}

bool CertCommonName(x509_st* cert, std::string& out) {
  out.clear();
  if (!cert) return false;
  X509_NAME* name = X509_get_subject_name(cert);
  // Searching from -1 finds the first common name; later ones are ignored.
  int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (at < 0) return false;
  ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
  unsigned char* utf8 = nullptr;
  // OpenSSL allocates the converted text, so it is released with OPENSSL_free. The length is used
  // as given, since the name may contain zero bytes.
  int n = ASN1_STRING_to_UTF8(&utf8, data);
  if (n < 0) return false;
  out.assign(reinterpret_cast<char*>(utf8), static_cast<size_t>(n));
  OPENSSL_free(utf8);
  return true;
}

evp_pkey_st* CertRsaPublicKey(x509_st* cert) {
  if (!cert) return nullptr;
  // Takes a reference of its own, unlike the X509_get0_pubkey in RsaOaepEncrypt, so the caller
  // must release the key with FreeKey.
  EVP_PKEY* key = X509_get_pubkey(cert);
  if (key && EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return key;
}

bool CertAllowsCodeSigning(x509_st* cert) {
  if (!cert) return false;
  uint32_t flags = X509_get_extension_flags(cert);
  if (flags & EXFLAG_INVALID) return false;
  // A certificate without an extended key usage is not restricted and passes; one that has the
  // extension must list code signing in it.
  if (!(flags & EXFLAG_XKUSAGE)) return true;
  return (X509_get_extended_key_usage(cert) & XKU_CODE_SIGN) != 0;
}

// Lets a caller compare VerifyCertChain's result without including OpenSSL's headers.
int CertExpiredError() { return X509_V_ERR_CERT_HAS_EXPIRED; }

// Returns 0 for a verified chain, otherwise an X509_V_ERR code; a failure in the setup gives
// X509_V_ERR_UNSPECIFIED.
int VerifyCertChain(x509_st* leaf, const std::vector<x509_st*>& untrusted, bool use_system,
                    const std::string& extra_anchor_file, bool allow_expired) {
  if (!leaf) return X509_V_ERR_UNSPECIFIED;
  X509_STORE* store = X509_STORE_new();
  STACK_OF(X509)* chain = sk_X509_new_null();
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  int result = X509_V_ERR_UNSPECIFIED;
  // After the first failed step ready stays false and the remaining steps are skipped, down to the
  // shared cleanup.
  bool ready = store && chain && ctx;
  if (ready && use_system) ready = X509_STORE_set_default_paths(store) == 1;
  if (ready && !extra_anchor_file.empty())
    ready = X509_STORE_load_file(store, extra_anchor_file.c_str()) == 1;
  // These certificates help to build the chain but are not anchors; trust comes from the store.
  // Null entries are passed over.
  for (x509_st* c : untrusted)
    if (ready && c) ready = sk_X509_push(chain, c) > 0;
  if (ready && X509_STORE_CTX_init(ctx, store, leaf, chain) == 1) {
    // Set after X509_STORE_CTX_init, which prepares the context's parameters afresh.
    if (allow_expired) X509_STORE_CTX_set_flags(ctx, X509_V_FLAG_NO_CHECK_TIME);
    result = X509_verify_cert(ctx) == 1 ? 0 : X509_STORE_CTX_get_error(ctx);
  }
  ERR_clear_error();
  // The context refers to the store and the chain, so it goes first. sk_X509_free releases the
  // stack alone, and the certificates stay the caller's.
  X509_STORE_CTX_free(ctx);
  sk_X509_free(chain);
  X509_STORE_free(store);
  return result;
}

bool RsaPkcs1SignBlock(evp_pkey_st* key, const std::uint8_t* block, std::size_t len, std::vector<std::uint8_t>& sig) {
  sig.clear();
  if (!key || !block) return false;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  size_t n = 0;
  // No digest is set, so the block is padded and signed as it stands, and the caller must supply
  // any digest encoding itself. The call with a null output just asks for the size.
  bool ok = ctx && EVP_PKEY_sign_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
            EVP_PKEY_sign(ctx, nullptr, &n, block, len) == 1;
  if (ok) {
    sig.resize(n);
    ok = EVP_PKEY_sign(ctx, sig.data(), &n, block, len) == 1;
    // Trims to the length actually written, or empties the vector when signing failed.
    sig.resize(ok ? n : 0);
  }
  EVP_PKEY_CTX_free(ctx);
  ERR_clear_error();
  return ok;
}

// The reverse of RsaPkcs1SignBlock: removes the padding with the public key and returns the block.
// Success means the padding was well formed; the caller still has to compare the block with the
// one it expects.
bool RsaPkcs1RecoverBlock(evp_pkey_st* key, const std::uint8_t* sig, std::size_t len,
                          std::vector<std::uint8_t>& block) {
  block.clear();
  if (!key || !sig || len == 0) return false;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  size_t n = 0;
  bool ok = ctx && EVP_PKEY_verify_recover_init(ctx) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
            EVP_PKEY_verify_recover(ctx, nullptr, &n, sig, len) == 1;
  if (ok) {
    // The size query gives an upper bound, 192 for a 1536-bit key, and the second call sets n to
    // the block's real length.
    block.resize(n);
    ok = EVP_PKEY_verify_recover(ctx, block.data(), &n, sig, len) == 1;
    block.resize(ok ? n : 0);
  }
  EVP_PKEY_CTX_free(ctx);
  ERR_clear_error();
  return ok;
}

}  // namespace evpwrap

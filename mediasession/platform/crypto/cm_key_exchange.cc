/*
 * Wraps a session key for the holder of a certificate and unwraps one with the instance's own
 * private key. The CCmCrypto entry points check their pointers and pass the instance's
 * key-exchange type to the handler, which switches to the RSA or the PKCS #7 pair. RSA needs just
 * the recipient's certificate to encrypt, while PKCS #7 also signs with the client's credentials
 * and verifies against the CA certificate. Results gather in a local container and reach the
 * caller through HandOut, so a failed call leaves the output variables alone. Both ends must be
 * set to the same type, because the handler does not inspect the message.
 */
#include "mediasession/platform/crypto/cm_key_exchange.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "mediasession/platform/crypto/cm_crypto_buffers.h"
#include "mediasession/platform/crypto/evp/evp_pki.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"

namespace {

// Releases a certificate through FreeCert when its unique_ptr goes out of scope, which is what
// lets the functions below return early, macros included, without cleaning up.
struct CertFree {
  void operator()(x509_st* c) const { evpwrap::FreeCert(c); }
};
struct KeyFree {
  void operator()(evp_pkey_st* k) const { evpwrap::FreeKey(k); }
};
using Cert = std::unique_ptr<x509_st, CertFree>;
using Key = std::unique_ptr<evp_pkey_st, KeyFree>;

// Text for the error sink, then OpenSSL's errors.
void ToSink(const char* text) {
  // Has to run before the entry point's ClearErrors, or OpenSSL's reasons are gone. The text must
  // not be null, since it becomes a std::string.
  evpwrap::SinkPuts(CCmCrypto::GetBioError(), text);
  evpwrap::PrintErrors(CCmCrypto::GetBioError());
}

// Hands `bytes` to the caller in a buffer of their own.
CmResult HandOut(const std::vector<unsigned char>& bytes, unsigned char*& out, int& out_len) {
  // CmNewCopy gives a non-null buffer even for zero bytes, so null here can only mean that memory
  // ran out.
  unsigned char* p = CmNewCopy(bytes.data(), bytes.size());
  if (!p) return CM_RESULT_OUT_OF_MEMORY;
  // Assigned after the copy has succeeded, so the caller never sees a new pointer with an old
  // length.
  out = p;
  // The buffer has no terminating zero, not even when it holds the PEM text of a PKCS #7 message,
  // so the caller must go by this length.
  out_len = static_cast<int>(bytes.size());
  return CM_RESULT_OK;
}

}  // namespace

// ---- instance entry points ---------------------------------------------------------

CmResult CCmCrypto::EncryptSessionKey(unsigned char* lpKey, int iKeyLen, const char* strRecvCert,
                                      unsigned char*& lpEKey, int& iEKeyLength) {
  MS_ASSERT_PTR_RETURN(lpKey, CM_RESULT_NULL_POINTER);
  MS_ASSERT_PTR_RETURN(strRecvCert, CM_RESULT_NULL_POINTER);
  MS_INFO_TRACE("CCmCrypto::EncryptSessionKey,"
                << " iKeyLen=" << iKeyLen << " strRecvCert=" << strRecvCert);
  // The length is not checked here; each scheme refuses a negative one itself. The instance goes
  // along because PKCS #7 signs with its client certificate and key.
  const CmResult rv = CCmKeyExchangehandler::EncryptSessionKey(static_cast<unsigned short>(m_keyExchangeType), this,
                                                               lpKey, iKeyLen, strRecvCert, lpEKey, iEKeyLength);
  // Comes after the handler so that the schemes can still print OpenSSL's errors to the sink.
  evpwrap::ClearErrors();
  return rv;
}

CmResult CCmCrypto::DecryptSessionKey(unsigned char* lpEKey, int iEKeyLength, unsigned char*& lpKey, int& iKeyLength) {
  // The message is the one pointer to check, as the private key and password come from the
  // instance.
  MS_ASSERT_PTR_RETURN(lpEKey, CM_RESULT_NULL_POINTER);
  MS_INFO_TRACE("CCmCrypto::DecryptSessionKey, iEKeyLength=" << iEKeyLength);
  const CmResult rv = CCmKeyExchangehandler::DecryptSessionKey(static_cast<unsigned short>(m_keyExchangeType), this,
                                                               lpEKey, iEKeyLength, lpKey, iKeyLength);
  evpwrap::ClearErrors();
  return rv;
}

// ---- dispatch ----------------------------------------------------------------------

CmResult CCmKeyExchangehandler::EncryptSessionKey(unsigned short nType, CCmCrypto* crypto, unsigned char* lpKey,
                                                  int iKeyLen, const char* strRecvCert, unsigned char*& lpEKey,
                                                  int& iEKeyLength) {
  // An unknown type is the one failure reported as CM_RESULT_INVALID_ARGUMENT; the schemes return
  // CM_RESULT_FAILURE, or CM_RESULT_OUT_OF_MEMORY from HandOut.
  switch (nType) {
    case ICmCrypto::KeyExchange_PKCS7:
      return CCmKeyExchange_PKCS7::EncryptSessionKey(crypto, lpKey, iKeyLen, strRecvCert, lpEKey, iEKeyLength);
    case ICmCrypto::KeyExchange_RSA:
      return CCmKeyExchange_RSA::EncryptSessionKey(crypto, lpKey, iKeyLen, strRecvCert, lpEKey, iEKeyLength);
    default:
      MS_ERROR_TRACE("CCmKeyExchangehandler::EncryptSessionKey, unknown type, nType=" << nType);
      return CM_RESULT_INVALID_ARGUMENT;
  }
}

CmResult CCmKeyExchangehandler::DecryptSessionKey(unsigned short nType, CCmCrypto* crypto, unsigned char* lpEKey,
                                                  int iEKeyLength, unsigned char*& lpKey, int& iKeyLength) {
  // Goes by the instance's setting alone: a PKCS #7 message given to an instance set to RSA is
  // treated as RSA ciphertext and fails there.
  switch (nType) {
    case ICmCrypto::KeyExchange_PKCS7:
      return CCmKeyExchange_PKCS7::DecryptSessionKey(crypto, lpEKey, iEKeyLength, lpKey, iKeyLength);
    case ICmCrypto::KeyExchange_RSA:
      return CCmKeyExchange_RSA::DecryptSessionKey(crypto, lpEKey, iEKeyLength, lpKey, iKeyLength);
    default:
      MS_ERROR_TRACE("CCmKeyExchangehandler::DecryptSessionKey, unknown type, nType=" << nType);
      return CM_RESULT_INVALID_ARGUMENT;
  }
}

// ---- RSA ------------------------------------------------------------------------------

CmResult CCmKeyExchange_RSA::EncryptSessionKey(CCmCrypto*, unsigned char* lpKey, int iKeyLen, const char* strRecvCert,
                                               unsigned char*& lpEKey, int& iEKeyLength) {
  // The certificate text must be non-null for strlen; CCmCrypto::EncryptSessionKey checks that.
  // The instance parameter is unused, so a sender needs no credentials of its own for this scheme.
  Cert cert(evpwrap::ReadCertPem(strRecvCert, std::strlen(strRecvCert)));
  if (!cert) {
    MS_ERROR_TRACE("CCmKeyExchange_RSA::EncryptSessionKey, unable to load certificate");
    ToSink("unable to load certificate\n");
    return CM_RESULT_FAILURE;
  }
  std::vector<unsigned char> out;
  // A negative length is turned into a failure before the cast, since -1 as a size_t would be an
  // enormous length.
  const evpwrap::Rsa rv = iKeyLen < 0
                              ? evpwrap::Rsa::kFailed
                              : evpwrap::RsaOaepEncrypt(cert.get(), lpKey, static_cast<std::size_t>(iKeyLen), out);
  // RsaCrypt returns this before it starts any OpenSSL cipher operation, so there is a trace line
  // but nothing for the sink.
  if (rv == evpwrap::Rsa::kNotRsa) {
    MS_ERROR_TRACE("CCmKeyExchange_RSA::EncryptSessionKey, no RSA public key in the certificate");
    return CM_RESULT_FAILURE;
  }
  if (rv != evpwrap::Rsa::kOk) {
    ToSink("RSA operation error\n");
    return CM_RESULT_FAILURE;
  }
  return HandOut(out, lpEKey, iEKeyLength);
}

CmResult CCmKeyExchange_RSA::DecryptSessionKey(CCmCrypto* crypto, unsigned char* lpEKey, int iEKeyLength,
                                               unsigned char*& lpKey, int& iKeyLength) {
  if (crypto->GetClientPriKey().empty()) {
    MS_ERROR_TRACE("CCmKeyExchange_RSA::DecryptSessionKey, client private key is not available ");
    return CM_RESULT_FAILURE;
  }
  const std::string& pem = crypto->GetClientPriKey();
  // Calls ReadKeyPem directly and not load_key_mem, which would write its own refusal and so
  // report the same failure twice.
  Key key(evpwrap::ReadKeyPem(pem.c_str(), pem.size(), crypto->GetClientPasswd().c_str()));
  if (!key) {
    MS_ERROR_TRACE("CCmKeyExchange_RSA::DecryptSessionKey, unable to load key");
    ToSink("unable to load key\n");
    return CM_RESULT_FAILURE;
  }
  std::vector<unsigned char> out;
  // The sign test stands first so that the cast is evaluated just for a length of zero or more.
  if (iEKeyLength < 0 ||
      evpwrap::RsaOaepDecrypt(key.get(), lpEKey, static_cast<std::size_t>(iEKeyLength), out) != evpwrap::Rsa::kOk) {
    ToSink("RSA operation error\n");
    return CM_RESULT_FAILURE;
  }
  return HandOut(out, lpKey, iKeyLength);
}

// ---- PKCS #7 -------------------------------------------------------------------------

CmResult CCmKeyExchange_PKCS7::EncryptSessionKey(CCmCrypto* crypto, unsigned char* lpKey, int iKeyLen,
                                                 const char* strRecvCert, unsigned char*& lpEKey, int& iEKeyLength) {
// Returns from the enclosing function. The argument is streamed, so it may itself contain <<, as
// the key-length call does, and the do-while makes each use a single statement after an if.
#define P7_ENC_FAIL(what)                                                \
  do {                                                                   \
    MS_ERROR_TRACE("CCmKeyExchange_PKCS7::EncryptSessionKey, " << what); \
    return CM_RESULT_FAILURE;                                            \
  } while (0)
  // Signing needs the sender's certificate and key. Testing for them before any parsing gives a
  // missing credential its own trace line, apart from one that does not load.
  if (crypto->GetClientCert().empty()) P7_ENC_FAIL("client certificate is not available ");
  if (crypto->GetClientPriKey().empty()) P7_ENC_FAIL("client private key is not available ");
  if (iKeyLen < 0) P7_ENC_FAIL("invalid key length, iKeyLen=" << iKeyLen);
  // load_cert_mem and load_key_mem report a parse failure to the sink themselves, so the macro
  // adds just the trace line.
  Cert recipient(CCmCrypto::load_cert_mem(strRecvCert));
  if (!recipient) P7_ENC_FAIL("load recipient cert fail");
  Key signer_key(CCmCrypto::load_key_mem(crypto->GetClientPriKey().c_str(), crypto->GetClientPasswd().c_str()));
  if (!signer_key) P7_ENC_FAIL("load key fail");
  Cert signer(CCmCrypto::load_cert_mem(crypto->GetClientCert().c_str()));
  if (!signer) P7_ENC_FAIL("load cert fail");

  std::string pem;
  // Every case but kOk returns through the macro. A value added to SealStep needs a case here too,
  // or control would go on to HandOut with an empty text.
  switch (evpwrap::Pkcs7Seal(signer.get(), signer_key.get(), recipient.get(), lpKey, static_cast<std::size_t>(iKeyLen),
                             pem)) {
    case evpwrap::SealStep::kOk: break;
    case evpwrap::SealStep::kNoCipher: ToSink("No cipher selected\n"); P7_ENC_FAIL("no cipher selected");
    case evpwrap::SealStep::kNoRecipients: ToSink("No recipients\n"); P7_ENC_FAIL("no recipients");
    case evpwrap::SealStep::kNew: P7_ENC_FAIL("PKCS7_set_type fail");
    case evpwrap::SealStep::kAddSignature: P7_ENC_FAIL("PKCS7_add_signature fail");
    case evpwrap::SealStep::kSetCipher: P7_ENC_FAIL("PKCS7_set_cipher fail");
    case evpwrap::SealStep::kAddRecipient: P7_ENC_FAIL("PKCS7_add_recipient fail");
    case evpwrap::SealStep::kDataInit: P7_ENC_FAIL("PKCS7_dataInit fail");
    case evpwrap::SealStep::kDataFinal: P7_ENC_FAIL("PKCS7_dataFinal fail");
    case evpwrap::SealStep::kNoBio: P7_ENC_FAIL("create BIO fail");
    case evpwrap::SealStep::kWrite: P7_ENC_FAIL("BIO_read() fail, iEKeyLength=0");
  }
#undef P7_ENC_FAIL
  return HandOut(std::vector<unsigned char>(pem.begin(), pem.end()), lpEKey, iEKeyLength);
}

CmResult CCmKeyExchange_PKCS7::DecryptSessionKey(CCmCrypto* crypto, unsigned char* lpEKey, int iEKeyLength,
                                                 unsigned char*& lpKey, int& iKeyLength) {
// The sink text may be null, and the test keeps a null away from ToSink. OpenSSL's errors are then
// not printed here either.
#define P7_DEC_FAIL(what, sink)                                          \
  do {                                                                   \
    MS_ERROR_TRACE("CCmKeyExchange_PKCS7::DecryptSessionKey, " << what); \
    if (sink) ToSink(sink);                                              \
    return CM_RESULT_FAILURE;                                            \
  } while (0)
  // Marks a failure that has no sink text.
  const char* none = nullptr;
  if (crypto->GetClientCert().empty()) P7_DEC_FAIL("client certificate is not available ", none);
  if (crypto->GetClientPriKey().empty()) P7_DEC_FAIL("client private key is not available ", none);
  // The second Init form accepts a missing CA certificate, so this can happen on an initialised
  // instance; without it no signer could be verified.
  if (!crypto->GetCaCert()) P7_DEC_FAIL("CA certificate is not available ", "CA certificate is not loaded\n");
  // The client's certificate picks out the recipient entry in the message that the client's key
  // can open, so the two have to belong together.
  Cert cert(CCmCrypto::load_cert_mem(crypto->GetClientCert().c_str()));
  if (!cert) P7_DEC_FAIL("load_cert_mem() failed", "load_cert_mem() failed!\n");
  Key key(CCmCrypto::load_key_mem(crypto->GetClientPriKey().c_str(), crypto->GetClientPasswd().c_str()));
  if (!key) P7_DEC_FAIL("load_key_mem() failed", "load_key_mem() failed!\n");
  // Stops a negative length before the cast below, under the same wording as a failed memory BIO.
  if (iEKeyLength < 0) P7_DEC_FAIL("BIO_new() failed", "BIO_new() failed!\n");

  std::vector<unsigned char> content;
  // The CA certificate is borrowed from the instance, while key and cert stay owned by this
  // function. verify_callback writes certificate problems to the shared sink during the call.
  switch (evpwrap::Pkcs7Open(lpEKey, static_cast<std::size_t>(iEKeyLength), crypto->GetCaCert(), key.get(), cert.get(),
                             CCmCrypto::verify_callback, content)) {
    case evpwrap::OpenStep::kOk: break;
    case evpwrap::OpenStep::kNoBio: P7_DEC_FAIL("BIO_new() failed", "BIO_new() failed!\n");
    case evpwrap::OpenStep::kReadPem: P7_DEC_FAIL("PEM_read_bio_PKCS7() failed", "PEM_read_bio_PKCS7() failed!\n");
    case evpwrap::OpenStep::kStore: P7_DEC_FAIL("X509_STORE_new() failed", "X509_STORE_new() failed!\n");
    case evpwrap::OpenStep::kDataDecode:
      P7_DEC_FAIL("PKCS7_dataDecode() failed", "problems decoding PKCS7_dataDecode() failed.\n");
    case evpwrap::OpenStep::kNoContent: P7_DEC_FAIL("BIO_read() failed, iKeyLength=0", none);
    case evpwrap::OpenStep::kNoSigners:
      std::fputs("there are no signatures on this data\n", stderr);
      P7_DEC_FAIL("there are no signatures on this data", none);
    // No text of its own for the sink: where the certificate chain was at fault, verify_callback
    // has already written the reason there.
    case evpwrap::OpenStep::kVerify: P7_DEC_FAIL("PKCS7_dataVerify() failed", none);
  }
#undef P7_DEC_FAIL
  // Reached after Pkcs7Open has verified the signers, so the content of a message that failed
  // verification is not handed out.
  return HandOut(content, lpKey, iKeyLength);
}

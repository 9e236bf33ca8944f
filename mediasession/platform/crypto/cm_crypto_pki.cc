// A crypto instance's credentials: the two Init forms, key pairs with their
// requests, issued certificates, private-key checks and the PEM loaders.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "mediasession/platform/crypto/cm_crypto_buffers.h"
#include "mediasession/platform/crypto/evp/evp_pki.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"

namespace {

// An error line, the same reason to the sink and OpenSSL's errors after it.
void Refuse(const std::string& line, const std::string& sink_text) {
  // The trace line goes out first and needs no sink, so the refusal is traced even where
  // GetBioError has no sink to offer.
  MS_ERROR_TRACE(line.c_str());
  evpwrap::SinkPuts(CCmCrypto::GetBioError(), sink_text);
  evpwrap::PrintErrors(CCmCrypto::GetBioError());
}

// A file loader's refusal: its error line, the sink text, OpenSSL's errors.
struct LoaderRefusal {
  // Prefix of the trace line with its own comma and space, as in "CCmCrypto::load_cert, "; the
  // sink text goes out without it.
  const char* who;
  // Borrowed from the loader's caller and not released here; SinkPuts skips a null one.
  bio_st* sink;
  void operator()(const std::string& line, const std::string& sink_text) const {
    MS_ERROR_TRACE(who << line.c_str());
    evpwrap::SinkPuts(sink, sink_text);
    evpwrap::PrintErrors(sink);
  }
  // The file BIO or the opening failed; nothing for a file that read.
  void OpenFailure(evpwrap::FileRead r, const std::string& what, const char* file) const {
    // kOk and kUnreadable match neither test, so a loader words kUnreadable itself and passes any
    // other result here without checking it first.
    if (r == evpwrap::FileRead::kNoBio) (*this)("create BIO fail", "Create BIO fail\n");
    if (r == evpwrap::FileRead::kOpen)
      (*this)("error opening " + what + " " + file, "Error opening " + what + " " + file + "\n");
  }
};

}  // namespace

// Covers an instance that still holds its CA pair. After Destroy both pointers are null, which
// X509_free and EVP_PKEY_free ignore.
CCmCrypto::~CCmCrypto() {
  evpwrap::FreeCert(m_caCert);
  evpwrap::FreeKey(m_caKey);
}

// Creates the shared sink for its first holder and counts one holder per successful call. When
// creation fails the count is unchanged, so a caller that gets false must not call
// ReleaseBioError.
bool CCmCrypto::AcquireBioError() {
  if (!s_pBioError) {
    s_pBioError = CCmBioErrorTrace::Create();
    if (!s_pBioError) return false;
  }
  ++s_dwBioErrorRef;
  return true;
}

// Undoes one AcquireBioError. With two initialised instances the count is 2: the first release
// leaves 1 and the sink in place, the second reaches 0, destroys the sink and nulls the pointer so
// that a later acquire creates a new one. The zero check makes an unmatched call harmless to the
// count.
void CCmCrypto::ReleaseBioError() {
  if (s_dwBioErrorRef == 0) return;
  if (--s_dwBioErrorRef == 0) {
    CCmBioErrorTrace::Destory(s_pBioError);
    s_pBioError = nullptr;
  }
}

// The issuing side's form: it loads the CA certificate and the CA private key from PEM files, and
// that key is what CreateCert signs with.
CmResult CCmCrypto::Init(const char* cafile, const char* cakeyfile, const char* passwd) {
  if (m_initialized) {
    MS_ERROR_TRACE("CCmCrypto::Init, already initialized");
    return CM_RESULT_ALREADY_INITIALIZED;
  }
  MS_ASSERT_PTR_RETURN(cafile, CM_RESULT_NULL_POINTER);
  MS_ASSERT_PTR_RETURN(cakeyfile, CM_RESULT_NULL_POINTER);
  MS_ASSERT_PTR_RETURN(passwd, CM_RESULT_NULL_POINTER);
  MS_INFO_TRACE("CCmCrypto::Init,"
                << " cafile=" << cafile << " cakeyfile=" << cakeyfile);
  // The sink has to exist before the loaders run, because both are given s_pBioError to write
  // their refusals to.
  if (!AcquireBioError()) {
    MS_ERROR_TRACE("CCmCrypto::Init, create s_pBioError fail");
    return CM_RESULT_FAILURE;
  }
  // A failed Init leaves nothing behind, so a later one starts afresh and
  // the sink's count stays that of the initialised instances.
  CmResult rv = CM_RESULT_OK;
  m_caCert = load_cert(s_pBioError, cafile, FORMAT_PEM, nullptr, "CA Certificate");
  if (!m_caCert) {
    MS_ERROR_TRACE("CCmCrypto::Init, load ca certificate fail");
    rv = CM_RESULT_FAILURE;
  } else if (!(m_caKey = load_key(s_pBioError, cakeyfile, FORMAT_PEM, 0, passwd, nullptr, "Private key"))) {
    MS_ERROR_TRACE("CCmCrypto::Init, load ca private key fail");
    rv = CM_RESULT_FAILURE;
  }
  if (rv != CM_RESULT_OK) {
    // The key is the last thing loaded, so a failed Init never has a key to free, at most the
    // certificate. The pointer is nulled to keep the destructor or a second Init from meeting a
    // freed certificate.
    evpwrap::FreeCert(m_caCert);
    m_caCert = nullptr;
    ReleaseBioError();
  } else {
    m_initialized = true;
  }
  // Errors left queued in OpenSSL would be printed by a later PrintErrors as if they belonged to
  // that later failure.
  evpwrap::ClearErrors();
  return rv;
}

// The client's form, in which every argument may be null. Only the CA certificate is parsed here;
// the client's certificate, key and password are kept as text and parsed at each session-key
// exchange, so a bad client PEM shows up there and not in Init. It loads no CA key, which
// CreateCert needs.
CmResult CCmCrypto::Init(const char* cacert, const char* clientCert, const char* clientPrivKey,
                         const char* clientPasswd) {
  if (m_initialized) {
    MS_ERROR_TRACE("CCmCrypto::Init, already initialized");
    return CM_RESULT_ALREADY_INITIALIZED;
  }
  if (!AcquireBioError()) {
    MS_ERROR_TRACE("CCmCrypto::Init, create s_pBioError fail");
    return CM_RESULT_FAILURE;
  }
  // Without a CA certificate the RSA exchange still works, while PKCS #7 decryption refuses
  // because it has nothing to verify signers against.
  if (cacert) {
    MS_INFO_TRACE("CCmCrypto::Init, loading CA Certificate, cacert=" << cacert);
    m_caCert = load_cert_mem(cacert);
    if (!m_caCert) {
      MS_ERROR_TRACE("CCmCrypto::Init, load CA Certificate fail");
      // Gives back the count taken above, so the count stays that of the initialised instances.
      ReleaseBioError();
      evpwrap::ClearErrors();
      return CM_RESULT_FAILURE;
    }
  }
  if (clientCert) {
    MS_INFO_TRACE("CCmCrypto::Init, clientCert=" << clientCert);
    m_clientCert = clientCert;
  }
  if (clientPrivKey) m_clientPriKey = clientPrivKey;
  if (clientPasswd) m_clientPasswd = clientPasswd;
  m_initialized = true;
  evpwrap::ClearErrors();
  return CM_RESULT_OK;
}

void CCmCrypto::Destroy() {
  if (!m_initialized) {
    MS_ERROR_TRACE("CCmCrypto::Destroy, crypto has not initialized yet");
    return;
  }
  // An initialised instance holds one count itself, so zero here means the count is out of step;
  // the instance then stays as it is.
  if (s_dwBioErrorRef == 0) {
    MsAssertFailed(__FILE__, __LINE__, "s_dwBioErrorRef>0");
  } else {
    ReleaseBioError();
    evpwrap::FreeCert(m_caCert);
    evpwrap::FreeKey(m_caKey);
    // Nulled so that the destructor does not free the pair a second time and Init can be called
    // again.
    m_caCert = nullptr;
    m_caKey = nullptr;
    m_initialized = false;
  }
  evpwrap::ClearErrors();
}

// ---- loaders and callbacks ----------------------------------------------------

x509_st* CCmCrypto::load_cert(bio_st* err, const char* file, int format, engine_st*, const char* what) {
  // A std::string must not be built from a null pointer, so a null description becomes empty text.
  const std::string w = what ? what : "";
  LoaderRefusal refuse{"CCmCrypto::load_cert, ", err};
  if (!file) {
    refuse("no keyfile specified", "no keyfile specified\n");
    return nullptr;
  }
  if (format != FORMAT_PEM) {
    refuse("bad input format specified for " + w, "bad input format specified for " + w + "\n");
    return nullptr;
  }
  x509_st* cert = nullptr;
  const evpwrap::FileRead r = evpwrap::ReadCertFile(file, &cert);
  // Here the file opened but gave no certificate. ReadCertFile nulls its output first, so cert is
  // non-null just for kOk, and OpenFailure stays silent then.
  if (r == evpwrap::FileRead::kUnreadable)
    refuse("unable to load certificate", "unable to load certificate\n");
  else
    refuse.OpenFailure(r, w, file);
  return cert;
}

// Follows the course of load_cert, with the password handed on to the PEM reader. The unnamed int
// and engine parameters have no effect. The caller owns the returned key.
evp_pkey_st* CCmCrypto::load_key(bio_st* err, const char* file, int format, int, const char* pass, engine_st*,
                                 const char* what) {
  const std::string w = what ? what : "";
  LoaderRefusal refuse{"CCmCrypto::load_key, ", err};
  if (!file) {
    refuse("no keyfile specified", "no keyfile specified\n");
    return nullptr;
  }
  if (format != FORMAT_PEM) {
    refuse("bad input format specified for key file", "bad input format specified for key file\n");
    return nullptr;
  }
  evp_pkey_st* key = nullptr;
  const evpwrap::FileRead r = evpwrap::ReadKeyFile(file, pass, &key);
  if (r == evpwrap::FileRead::kUnreadable)
    refuse("unable to load " + w, "unable to load " + w + "\n");
  else
    refuse.OpenFailure(r, w, file);
  return key;
}

// A null text returns null without a report; text that does not parse is reported to the shared
// sink. The caller frees the result with FreeCert.
x509_st* CCmCrypto::load_cert_mem(const char* pem) {
  if (!pem) return nullptr;
  x509_st* cert = evpwrap::ReadCertPem(pem, std::strlen(pem));
  if (!cert) Refuse("CCmCrypto::load_cert_mem, unable to load certificate", "unable to load certificate\n");
  return cert;
}

evp_pkey_st* CCmCrypto::load_key_mem(const char* pem, const char* pass) {
  if (!pem) return nullptr;
  evp_pkey_st* key = evpwrap::ReadKeyPem(pem, std::strlen(pem), pass);
  if (!key) Refuse("CCmCrypto::load_key_mem, unable to load key", "unable to load key\n");
  return key;
}

// Without data the password is null, which PasswordCallback answers with length 0.
int CCmCrypto::password_callback(char* buf, int size, int rwflag, pw_cb_data* data) {
  return evpwrap::PasswordCallback(buf, size, rwflag, data ? data->password : nullptr);
}

// Prints one character of progress to stderr: 0 gives a dot, 3 ends the line, and a value outside
// 0 to 3 gives B. CreateReqPrivatePair passes it to GenerateRsaKey, which reaches it through
// KeygenCallback.
void CCmCrypto::callback(int p, int, void*) {
  const char c = p == 0 ? '.' : p == 1 ? '+' : p == 2 ? '*' : p == 3 ? '\n' : 'B';
  std::fputc(c, stderr);
}

// The three unnamed numbers are ignored, so the 1536, 0 and 365 passed by CreateReqPrivatePair
// change nothing here; the key's size was settled when it was generated.
int CCmCrypto::mkreq(X509_req_st* req, evp_pkey_st* key, int, int, int, const char* cn) {
  return evpwrap::FillRequest(req, key, cn) ? 1 : 0;
}

int CCmCrypto::add_ext(x509_st* cert, int nid, char* value) {
  return evpwrap::AddCertExtension(cert, nid, value) ? 1 : 0;
}

int CCmCrypto::add_ext_req(stack_st* list, int nid, char* value) {
  return evpwrap::AddRequestExtension(list, nid, value) ? 1 : 0;
}

// OpenSSL calls this with no user pointer, so it finds its sink through the shared static. It
// returns ok unchanged and therefore never overturns a verdict.
int CCmCrypto::verify_callback(int ok, x509_store_ctx_st* ctx) { return evpwrap::ReportVerify(ok, ctx, s_pBioError); }

// ---- requests and certificates ----------------------------------------------------

CmResult CCmCrypto::CreateReqPrivatePair(const char* username, const char* passwd, char*& req, char*& key) {
  MS_ASSERT_PTR_RETURN(username, CM_RESULT_NULL_POINTER);
  MS_ASSERT_PTR_RETURN(passwd, CM_RESULT_NULL_POINTER);
  CmResult rv = CM_RESULT_FAILURE;
  evp_pkey_st* pkey = evpwrap::GenerateRsaKey(1536, 65537, callback);
  // No request is made without a key, which lets the branches below tell a failed generation from
  // a failed request.
  X509_req_st* request = pkey ? evpwrap::NewRequest() : nullptr;
  if (!pkey) {
    Refuse("CCmCrypto::CreateReqPrivatePair, key generation fail", "RSA key generation failed\n");
  } else if (!request || !mkreq(request, pkey, 1536, 0, 365, username)) {
    Refuse("CCmCrypto::CreateReqPrivatePair, mkreq fail", "making the certificate request failed\n");
  } else {
    char* key_text = CmNewText(evpwrap::KeyPem(pkey, passwd));
    char* req_text = CmNewText(evpwrap::RequestPem(request));
    // The two outputs are set together or not at all: if one buffer is missing the other is given
    // back, and the caller's req and key keep their old values.
    if (key_text && req_text) {
      key = key_text;
      req = req_text;
      rv = CM_RESULT_OK;
    } else {
      ICmCrypto::Free(key_text);
      ICmCrypto::Free(req_text);
      Refuse("CCmCrypto::CreateReqPrivatePair, PEM write fail", "writing the PEM text failed\n");
    }
  }
  // Reached from every branch above; a null request or key is ignored by OpenSSL's free functions.
  evpwrap::FreeRequest(request);
  evpwrap::FreeKey(pkey);
  evpwrap::ClearErrors();
  return rv;
}

CmResult CCmCrypto::CreateCert(const char* certReq, unsigned int serial, char*& cert) {
  MS_ASSERT_PTR_RETURN(certReq, CM_RESULT_NULL_POINTER);
  std::string pem;
  const evpwrap::Issue issued = evpwrap::IssueCert(certReq, std::strlen(certReq), m_caCert, m_caKey, serial, pem);
  // Stays null for kOk alone and so doubles as the success test below.
  const char* why = nullptr;
  switch (issued) {
    case evpwrap::Issue::kOk: break;
    case evpwrap::Issue::kUnreadableRequest: why = "unable to load certificate request\n"; break;
    case evpwrap::Issue::kNoPublicKey:
      why = "The certificate request appears to corrupted\nIt does not contain a public key\n";
      break;
    case evpwrap::Issue::kBadPublicKey: why = "error unpacking public key\n"; break;
    case evpwrap::Issue::kVerifyError: why = "Signature verification error\n"; break;
    case evpwrap::Issue::kSignatureMismatch: why = "Signature did not match the certificate request\n"; break;
    case evpwrap::Issue::kNoCaCert: why = "CA certificate is not available\n"; break;
    case evpwrap::Issue::kNoCaKey: why = "The CA key has not been loaded\n"; break;
    case evpwrap::Issue::kExtension: why = "adding a certificate extension failed\n"; break;
    case evpwrap::Issue::kSign: why = "signing the certificate failed\n"; break;
    case evpwrap::Issue::kWrite: why = "writing the certificate failed\n"; break;
  }
  bio_st* sink = s_pBioError;
  // Relies on the order in which Issue declares its values: those after kSignatureMismatch mean
  // the request had already passed its signature check. Keep that order when adding one.
  if (issued > evpwrap::Issue::kSignatureMismatch) evpwrap::SinkPuts(sink, "Signature ok\n");
  CmResult rv = CM_RESULT_FAILURE;
  if (why) {
    evpwrap::SinkPuts(sink, why);
    evpwrap::PrintErrors(sink);
  } else if (char* text = CmNewText(pem)) {
    cert = text;
    rv = CM_RESULT_OK;
  }
  evpwrap::ClearErrors();
  return rv;
}

// Tests whether the key text parses with this password, then frees the key at once; it is not
// matched against a certificate. A null argument gives 0 as well. The password matters just for an
// encrypted key, since OpenSSL does not ask for one otherwise.
signed char CCmCrypto::VefityPrivateKey(const char* strPriKey, const char* strPasswd) {
  MS_ASSERT_PTR_RETURN(strPriKey, 0);
  MS_ASSERT_PTR_RETURN(strPasswd, 0);
  evp_pkey_st* key = evpwrap::ReadKeyPem(strPriKey, std::strlen(strPriKey), strPasswd);
  const bool ok = key != nullptr;
  evpwrap::FreeKey(key);
  if (!ok) {
    evpwrap::SinkPuts(s_pBioError, "verifyPrivKey failed!\n");
    evpwrap::PrintErrors(s_pBioError);
  }
  evpwrap::ClearErrors();
  return ok ? 1 : 0;
}

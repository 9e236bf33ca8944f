#include "gpc/common/verify/crypto_wrapper.h"

#include <memory>

#include "mediasession/platform/crypto/evp/evp_pki.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"

namespace {

std::unique_ptr<CryptoWrapper>& Shared() {
  static std::unique_ptr<CryptoWrapper> instance;
  return instance;
}
bool g_missing = false;

void* Begin(int kind) {
  auto* s = new evpwrap::DigestStream();
  if (!s->Init(kind == 0 ? evpwrap::Digest::kSha1 : evpwrap::Digest::kSha256)) {
    delete s;
    return nullptr;
  }
  return s;
}
bool Update(void* state, const uint8_t* data, size_t len) {
  return state && static_cast<evpwrap::DigestStream*>(state)->Update(data, len);
}
bool End(void* state, uint8_t* out) {
  auto* s = static_cast<evpwrap::DigestStream*>(state);
  bool ok = s && s->Final(out);
  delete s;
  return ok;
}
evp_pkey_st* ReadPrivateKey(const char* pem, size_t len) { return evpwrap::ReadKeyPem(pem, len, nullptr); }

}  // namespace

void CryptoWrapper::init() {
  if (g_missing) return;
  DigestBegin = &Begin;
  DigestUpdate = &Update;
  DigestEnd = &End;
  Base64Decode = &evpwrap::Base64Decode;
  d2i_X509 = &evpwrap::ReadCertDer;
  X509_free = &evpwrap::FreeCert;
  CommonName = &evpwrap::CertCommonName;
  AllowsCodeSigning = &evpwrap::CertAllowsCodeSigning;
  X509_get_pubkey = &evpwrap::CertRsaPublicKey;
  EVP_PKEY_free = &evpwrap::FreeKey;
  VerifyChain = &evpwrap::VerifyCertChain;
  ExpiredError = &evpwrap::CertExpiredError;
  RecoverBlock = &evpwrap::RsaPkcs1RecoverBlock;
  SignBlock = &evpwrap::RsaPkcs1SignBlock;
  PEM_read_RSAPrivateKey = &ReadPrivateKey;
}

CryptoWrapper& CryptoWrapper::sharedInstance() {
  auto& instance = Shared();
  if (!instance) {
    instance.reset(new CryptoWrapper());
    instance->init();
  }
  return *instance;
}

void CryptoWrapper::destorySharedInstance() { Shared().reset(); }

void CryptoWrapper::SetLibraryMissingForTesting(bool missing) {
  g_missing = missing;
  destorySharedInstance();
}

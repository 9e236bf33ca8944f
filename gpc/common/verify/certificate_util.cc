#include "gpc/common/verify/certificate_util.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>

#include "gpc/common/gpc_trace.h"
#include "gpc/common/verify/crypto_wrapper.h"
#include "gpc/common/verify/file_digest.h"
#include "platform/base/file_io.h"
#include "platform/net/tls_stream.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

namespace {

std::vector<std::string> DefaultSuffixes() { return {".brantel.com", "Brantel Tandor Inc."}; }

CryptoWrapper& Crypto() { return CryptoWrapper::sharedInstance(); }

void AppendLength(std::vector<uint8_t>& out, size_t n) {
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
  } else if (n < 0x100) {
    out.push_back(0x81);
    out.push_back(static_cast<uint8_t>(n));
  } else {
    out.push_back(0x82);
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
  }
}

}  // namespace

void GpcCertFree::operator()(x509_st* cert) const {
  if (cert && Crypto().X509_free) Crypto().X509_free(cert);
}
void GpcKeyFree::operator()(evp_pkey_st* key) const {
  if (key && Crypto().EVP_PKEY_free) Crypto().EVP_PKEY_free(key);
}

GpcTrustSettings& GpcTrustSettingsShared() {
  static GpcTrustSettings settings;
  return settings;
}

std::vector<std::string>& kAcceptedSignerNameSuffixes() {
  static std::vector<std::string> suffixes = DefaultSuffixes();
  return suffixes;
}

void ResetGpcVerificationForTesting() {
  GpcTrustSettingsShared() = GpcTrustSettings{};
  kAcceptedSignerNameSuffixes() = DefaultSuffixes();
  CryptoWrapper::SetLibraryMissingForTesting(false);
}

GpcCert SecFromData(const std::vector<uint8_t>& der) {
  if (der.empty() || !Crypto().d2i_X509) return nullptr;
  return GpcCert(Crypto().d2i_X509(der.data(), der.size()));
}

GpcCert SecFromFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, 1u << 20, bytes)) return nullptr;
  return SecFromData(bytes);
}

std::optional<std::string> CommonNameOfCert(x509_st* cert) {
  std::string name;
  if (!cert || !Crypto().CommonName || !Crypto().CommonName(cert, name)) return std::nullopt;
  return name;
}

GpcKey RSAFromCertification(x509_st* cert) {
  if (!cert || !Crypto().X509_get_pubkey) return nullptr;
  return GpcKey(Crypto().X509_get_pubkey(cert));
}

namespace {

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return n > 0 && data ? std::string(data, size_t(n)) : std::string();
}

std::string NameText(const X509_NAME* name) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253);
  std::string text = BioText(bio);
  BIO_free(bio);
  return text;
}

std::string TimeText(const ASN1_TIME* t) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  if (t) ASN1_TIME_print(bio, t);
  std::string text = BioText(bio);
  BIO_free(bio);
  return text;
}

std::string Sha256Fingerprint(const X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (X509_digest(cert, EVP_sha256(), md, &len) != 1) return {};
  std::string text;
  char hex[4];
  for (unsigned int i = 0; i < len; ++i) {
    std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : ":%02X", md[i]);
    text += hex;
  }
  return text;
}

}  // namespace

GpcTrustPanelText GpcTrustPanelTextOf(x509_st* signer, int verify_status) {
  GpcTrustPanelText t;
  if (!signer) return t;
  t.subject = NameText(X509_get_subject_name(signer));
  t.issuer = NameText(X509_get_issuer_name(signer));
  t.not_before = TimeText(X509_get0_notBefore(signer));
  t.not_after = TimeText(X509_get0_notAfter(signer));
  t.sha256 = Sha256Fingerprint(signer);
  t.reason = verify_status != 0 ? X509_verify_cert_error_string(verify_status) : "";
  return t;
}

bool displayPanelForTrust(x509_st* signer, int verify_status) {
  // Without a display nobody can confirm: the answer is the default one.
  if (!signer || !platform::ui::WindowSystem::HasDisplay() || !platform::ui::WindowSystem::UseGtk()) {
    MacInfoTrace("displayPanelForTrust, no display: not trusted");
    return false;
  }
  const GpcTrustPanelText t = GpcTrustPanelTextOf(signer, verify_status);
  platform::ui::AlertSpec spec;
  spec.title = "Certificate Not Trusted";
  spec.message = "The certificate that signed this package is not trusted: " + t.reason +
                 ".\n\nSubject: " + t.subject + "\nIssuer: " + t.issuer + "\nValid from: " + t.not_before +
                 "\nValid until: " + t.not_after + "\nSHA-256 fingerprint: " + t.sha256 +
                 "\n\nInstall it only if you trust its signer.";
  // The first button is the default one.
  spec.buttons = {"Cancel", "Continue"};
  const platform::ui::AlertAnswer answer = platform::ui::RunAlert(spec);
  MacInfoTrace("displayPanelForTrust, answer: %i", answer.button);
  return answer.button == 2;
}

bool TrustCertification(x509_st* signer, const std::vector<x509_st*>& intermediates) {
  CryptoWrapper& c = Crypto();
  if (!signer || !c.VerifyChain || !c.ExpiredError) return false;
  const GpcTrustSettings& s = GpcTrustSettingsShared();
  const std::string anchor =
      s.extra_anchor_file.empty() ? platform::net::ExtraCodeSigningAnchorFile() : s.extra_anchor_file;
  int status = c.VerifyChain(signer, intermediates, s.use_system_anchors, anchor, false);
  MacInfoTrace("EvaluateCert, SecTrustEvaluate result: %i", status);
  if (status == 0) return true;
  if (status == c.ExpiredError()) {
    status = c.VerifyChain(signer, intermediates, s.use_system_anchors, anchor, true);
    MacInfoTrace("EvaluateCert, SecTrustEvaluate result: %i", status);
    if (status == 0) return true;
  }
  return displayPanelForTrust(signer, status);
}

std::vector<uint8_t> GpcDigestInfoOf(const std::string& data) {
  static const uint8_t kAlgorithm[] = {0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1D, 0x05, 0x00};
  std::vector<uint8_t> octets = {0x04};
  AppendLength(octets, data.size());
  octets.insert(octets.end(), data.begin(), data.end());
  std::vector<uint8_t> out = {0x30};
  AppendLength(out, sizeof kAlgorithm + octets.size());
  out.insert(out.end(), kAlgorithm, kAlgorithm + sizeof kAlgorithm);
  out.insert(out.end(), octets.begin(), octets.end());
  return out;
}

bool verifyDataWithSSL(evp_pkey_st* key, const std::string& data, const std::vector<uint8_t>& signature) {
  if (!key || !Crypto().RecoverBlock) return false;
  std::vector<uint8_t> block;
  if (!Crypto().RecoverBlock(key, signature.data(), signature.size(), block) || block != GpcDigestInfoOf(data)) {
    MacErrorTrace("verifyDataWithSSL, RSA_verify failed!");
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> SignDataWithSSL(const std::string& key_path, const std::string& data) {
  CryptoWrapper& c = Crypto();
  if (!c.PEM_read_RSAPrivateKey || !c.SignBlock) return std::nullopt;
  std::string pem;
  if (!platform::ReadFile(key_path, 2045, pem)) return std::nullopt;
  GpcKey key(c.PEM_read_RSAPrivateKey(pem.data(), pem.size()));
  if (!key) return std::nullopt;
  std::vector<uint8_t> block = GpcDigestInfoOf(data), sig;
  if (!c.SignBlock(key.get(), block.data(), block.size(), sig)) {
    MacErrorTrace("SignDataWithSSL RSA_sign return failed!");
    return std::nullopt;
  }
  return sig;
}

bool GpcIsAcceptedSignerName(const std::string& common_name) {
  for (const std::string& suffix : kAcceptedSignerNameSuffixes()) {
    if (suffix.empty()) continue;
    if (suffix[0] == '.') {
      if (common_name.size() > suffix.size() && common_name.ends_with(suffix)) return true;
    } else if (common_name == suffix) {
      return true;
    }
  }
  return false;
}

bool GpcParseCertificateChain(const std::string& text, GpcCert* signer, std::vector<GpcCert>* intermediates) {
  std::vector<GpcCert> certs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    std::vector<uint8_t> der = base64Decode(text.substr(start, end - start));
    GpcCert cert = SecFromData(der);
    if (!cert) return false;
    certs.push_back(std::move(cert));
    start = end + 1;
  }
  if (certs.empty()) return false;
  *signer = std::move(certs.back());
  certs.pop_back();
  *intermediates = std::move(certs);
  return true;
}

bool GpcVerifySignedDigest(const std::string& digest_text, const std::string& certification,
                           const std::string& signature_base64) {
  GpcCert signer;
  std::vector<GpcCert> intermediates;
  if (!GpcParseCertificateChain(certification, &signer, &intermediates)) return false;
  std::vector<x509_st*> untrusted;
  for (const GpcCert& c : intermediates) untrusted.push_back(c.get());
  if (!TrustCertification(signer.get(), untrusted)) return false;
  if (!Crypto().AllowsCodeSigning || !Crypto().AllowsCodeSigning(signer.get())) return false;
  std::optional<std::string> name = CommonNameOfCert(signer.get());
  if (!name || !GpcIsAcceptedSignerName(*name)) return false;
  GpcKey key = RSAFromCertification(signer.get());
  std::vector<uint8_t> signature = base64Decode(signature_base64);
  return !signature.empty() && verifyDataWithSSL(key.get(), digest_text, signature);
}

// Certificates, trust and RSA signatures for code the plug-in and its
// extension install. A signed package carries its digest text, a chain of
// Base64 DER certificates separated by "|" (the signer last) and the
// Base64 signature; it is taken only when the chain leads to a trusted
// anchor, the signer may sign code and is named as the maker's, and the
// signature holds over the digest text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct x509_st;
struct evp_pkey_st;

struct GpcCertFree {
  void operator()(x509_st* cert) const;
};
struct GpcKeyFree {
  void operator()(evp_pkey_st* key) const;
};
using GpcCert = std::unique_ptr<x509_st, GpcCertFree>;
using GpcKey = std::unique_ptr<evp_pkey_st, GpcKeyFree>;

// Where trust comes from: the system's anchors and one more anchor file
// (PEM) a deployment may name; tests name their own CA here. Without one,
// the process's code-signing anchor of platform/net counts.
struct GpcTrustSettings {
  bool use_system_anchors = true;
  std::string extra_anchor_file;
};
GpcTrustSettings& GpcTrustSettingsShared();

// Signer names that are accepted: an entry that begins with "." is a domain
// the common name must end with; any other entry (the maker's
// organisation) must be the whole common name.
std::vector<std::string>& kAcceptedSignerNameSuffixes();
void ResetGpcVerificationForTesting();

GpcCert SecFromData(const std::vector<uint8_t>& der);
GpcCert SecFromFile(const std::string& path);
std::optional<std::string> CommonNameOfCert(x509_st* cert);
GpcKey RSAFromCertification(x509_st* cert);

// What the trust panel says of a signer the anchors do not vouch for.
struct GpcTrustPanelText {
  std::string subject, issuer, not_before, not_after, sha256, reason;
};
GpcTrustPanelText GpcTrustPanelTextOf(x509_st* signer, int verify_status);
// Asks the user, in a modal dialog with the certificate and why it is not
// trusted, whether to take it anyway; "Cancel" is the default button and,
// without a display, the only answer. True only on an explicit confirm.
bool displayPanelForTrust(x509_st* signer, int verify_status);
// Trusted when the chain verifies, or when it fails only for an expired
// certificate and verifies with the time checks off.
bool TrustCertification(x509_st* signer, const std::vector<x509_st*>& intermediates);

// The DigestInfo a signature of data carries: algorithm 1.3.14.3.2.29 with
// a null parameter, and data itself as the digest octets.
std::vector<uint8_t> GpcDigestInfoOf(const std::string& data);
bool verifyDataWithSSL(evp_pkey_st* key, const std::string& data, const std::vector<uint8_t>& signature);
std::optional<std::vector<uint8_t>> SignDataWithSSL(const std::string& key_path, const std::string& data);

bool GpcIsAcceptedSignerName(const std::string& common_name);

// Splits a chain text; false when any part is not a Base64 DER certificate.
bool GpcParseCertificateChain(const std::string& text, GpcCert* signer, std::vector<GpcCert>* intermediates);

// The whole check of a signed digest text.
bool GpcVerifySignedDigest(const std::string& digest_text, const std::string& certification,
                           const std::string& signature_base64);

// TLS client streams over libssl, on a connected socket the caller owns
// and polls. The peer's certificate is always checked against the system's
// trust store plus one configurable extra anchor, and against the host
// name (or IP address) the caller meant to reach; there is no way to turn
// the check off. A refused certificate can be accepted for one host, which
// pins its SHA-256 fingerprint for that host for the life of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::net {

// Why a handshake failed.
enum : std::uint32_t {
  kCertExpired = 12037,
  kCertNameMismatch = 12038,
  kCertUnknownIssuer = 12045,
  kCertRevocationUnknown = 12057,
  kCertInvalid = 12169,
  kCertRevoked = 12170,
  kTlsHandshakeFailed = 31000007,  // not the certificate: the protocol or the connection
};

// A PEM file of one more trust anchor (empty: none). Tests point it at
// their own CA.
void SetExtraTrustAnchorFile(const std::string& path);
// A PEM file of one more anchor for code-signing chains (packages and
// manifests), kept apart from the TLS anchors; empty: none. One setting per
// process, so the checks inside every loaded bundle see it.
void SetExtraCodeSigningAnchorFile(const std::string& path);
std::string ExtraCodeSigningAnchorFile();

struct CertificateInfo {
  std::string host;     // what was being reached
  std::string subject;  // one-line form of the subject name
  std::string sha256;   // fingerprint, lower-case hex without separators
  std::string pem;      // the certificate itself
  std::string key;      // what SetActionForCert takes for this host and certificate
};

// The certificate most recently refused with this code; false when none.
bool GetCertificate(std::uint32_t code, CertificateInfo& out);
// accept: that certificate is trusted for that host from now on; refuse
// forgets an acceptance. Keys that were never handed out change nothing.
void SetActionForCert(const std::string& key, bool accept);
// Tests: no extra anchor, no refused certificates, no acceptances.
void ResetTrustForTesting();

class TlsStream {
 public:
  enum class Io { kDone, kWantRead, kWantWrite, kClosed, kFailed };

  // Null when libssl cannot make a session.
  static std::unique_ptr<TlsStream> Client(int fd, const std::string& host);
  ~TlsStream();
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // Call again on the readiness it asks for until kDone or kFailed.
  Io Handshake();
  // After kFailed: one of the codes above.
  std::uint32_t Failure() const { return failure_; }
  // kDone with got > 0, or what the stream waits for; kClosed at the peer's end.
  Io Read(std::uint8_t* buf, std::size_t n, std::size_t& got);
  Io Write(const std::uint8_t* buf, std::size_t n, std::size_t& put);
  // Bytes libssl has decrypted and not yet handed out.
  bool HasPending() const;

  struct Impl;

 private:
  explicit TlsStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::uint32_t failure_ = 0;
};

}  // namespace platform::net

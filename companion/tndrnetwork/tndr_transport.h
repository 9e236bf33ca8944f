// What an operation fetches through: one GET whose answer arrives in
// pieces on the main run loop. The default transport is libcurl's
// (platform/net); tests put a scripted one in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "companion/tndrnetwork/tndr_error.h"
#include "platform/base/export.h"

struct TNDRTransportRequest {
  std::string url;
  double timeoutInterval = 0;  // seconds; 0: none
  std::string userAgent;       // empty: none sent
  // A leaf certificate (lower-case hex SHA-256) the user accepted for the
  // URL's host and port; empty: none.
  std::string acceptLeafSha256;
};

// The server's certificate as the trust panel shows it and the trust cache
// keys it.
struct TNDRServerCertificate {
  std::string host;
  long port = 0;
  std::string subject;
  std::string sha256;  // lower-case hex
  std::string pem;
};

class TNDRTransportClient {
 public:
  // Once, before any data. hasStatus false: the answer carried no status.
  virtual void OnResponse(bool hasStatus, long status) = 0;
  virtual void OnData(const std::uint8_t* data, std::size_t n) = 0;
  virtual void OnFinished() = 0;
  // The platform's own failure (no network, time-out, host not found...).
  virtual void OnFailure(const TNDRError& error) = 0;
  // The certificate was refused; trustResult 5 is recoverable, 6 is not.
  // certificateKnown false: the refused certificate could not be read.
  virtual void OnTrustFailure(int trustResult, bool certificateKnown, const TNDRServerCertificate& cert) = 0;

 protected:
  virtual ~TNDRTransportClient() = default;
};

class TNDRTransportConnection {
 public:
  virtual ~TNDRTransportConnection() = default;
  // Nothing more reaches the client after this; safe from inside any of
  // the client's callbacks.
  virtual void Cancel() = 0;
};

class TNDRTransport {
 public:
  virtual ~TNDRTransport() = default;
  // Null when no connection can be made for the request. The client is
  // borrowed until the connection is cancelled or has ended.
  virtual std::unique_ptr<TNDRTransportConnection> Start(const TNDRTransportRequest& request,
                                                         TNDRTransportClient* client) = 0;
};

// The transport new operations use; null restores libcurl's.
QVX_EXPORT TNDRTransport& TNDRCurrentTransport();
QVX_EXPORT void TNDRSetTransport(TNDRTransport* transport);

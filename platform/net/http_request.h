// HTTP(S) requests over libcurl's multi interface, driven by the run loop
// of the thread that starts them: curl's sockets are sources of that loop
// and its time-outs are timers on it. Every callback runs on that thread.
// HTTPS uses the same certificate check as the TLS streams; a refusal ends
// the request with the certificate's code (see tls_stream.h).
//
// Proxies: the environment's (http_proxy, https_proxy, no_proxy) unless
// one is set here; credentials are sent to the proxy only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/tls_stream.h"

namespace platform::net {

// Results besides the certificate codes.
enum : std::uint32_t {
  kHttpFailed = 31000010,             // no answer: refused, reset, time-out, bad response
  kHttpCancelled = 31000011,
  kProxyAuthRefused = 31000019,       // the proxy refused the credentials
  kProxyTunnelRefused = 31000020,     // the proxy refused the tunnel
  kHttpTooLarge = 31000021,           // the body passed the request's limit
};

// Empty: the environment decides.
void SetProxy(const std::string& proxyUrl);
void SetProxyCredentials(const std::string& user, const std::string& password);
void ResetProxyForTesting();

// The HTTP proxy a connection of our own to a URL's host goes through, as
// the requests here choose it: the proxy set above, else the environment's
// (https_proxy or http_proxy by the URL's scheme, then all_proxy), unless
// no_proxy names the host ("*": every host). Only plain HTTP
// proxies are used. The authorization is the whole Proxy-Authorization
// value ("Basic ...") for the credentials set above or in the proxy's URL.
struct ProxyRoute {
  std::string host;
  std::uint16_t port = 0;
  std::string authorization;
};
// False: straight to the host.
bool ProxyForUrl(const std::string& url, ProxyRoute& out);
// Tests, before the run loop is reset: closes this thread's connections.
// No request of the thread may be left.
void ResetHttpForTesting();

// What a GET may ask for besides its headers.
struct HttpGetOptions {
  double timeoutSeconds = 0;  // the whole request; 0: no limit
  std::string userAgent;      // empty: none sent
  bool noCache = false;       // asks every cache on the way for a fresh answer
  bool followRedirects = false;  // to https only, at most maxRedirects
  long maxRedirects = 10;
  // One leaf certificate (lower-case hex SHA-256) taken for this request
  // although its chain is refused; only on the host and port of the URL.
  std::string acceptLeafSha256;
  // The most body bytes taken, announced or received; 0: no limit.
  std::uint64_t maxBodyBytes = 0;
};

// How a result reads as a trust evaluation: 4 trusted (no certificate
// refusal), 5 a refusal the user may overrule (unknown issuer or
// self-signed, expired, host mismatch), 6 any other certificate refusal.
int TrustResultOf(std::uint32_t result);
bool IsCertificateCode(std::uint32_t result);

class HttpRequest {
 public:
  class Sink {
   public:
    // The status line's code, once, before any body.
    virtual void OnStatus(long status) { (void)status; }
    // The body in the order it arrives, in pieces of any size.
    virtual void OnBody(const std::uint8_t* data, std::size_t n) = 0;
    // Last: 0 when an answer came (whatever its status), else a code. An
    // answer whose Content-Length does not parse, or whose lengths differ,
    // is no answer (kHttpFailed).
    virtual void OnDone(std::uint32_t result, long status) = 0;

   protected:
    virtual ~Sink() = default;
  };

  // Null when the request cannot be made. The sink is borrowed and must
  // outlive the request.
  // headers: whole "Name: value" lines without their line end.
  static std::unique_ptr<HttpRequest> Get(const std::string& url, Sink* sink,
                                          const std::vector<std::string>& headers = {});
  static std::unique_ptr<HttpRequest> Get(const std::string& url, Sink* sink, const HttpGetOptions& options,
                                          const std::vector<std::string>& headers = {});
  // The body is sent as it is appended, until FinishBody.
  static std::unique_ptr<HttpRequest> Post(const std::string& url, const std::string& contentType, Sink* sink,
                                           const std::vector<std::string>& headers = {});
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  void AppendBody(const std::uint8_t* data, std::size_t n);
  void FinishBody();
  // Ends the request; nothing more reaches the sink.
  void Cancel();
  bool IsDone() const;
  // After a certificate refusal: the refused leaf (host and port of the
  // connection, subject, fingerprint, PEM; key empty). False when none.
  bool RefusedCertificate(CertificateInfo& out) const;
  // The host and port the URL names (the scheme's port when it names none).
  const std::string& Host() const;
  long Port() const;

  struct Impl;

 private:
  explicit HttpRequest(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net

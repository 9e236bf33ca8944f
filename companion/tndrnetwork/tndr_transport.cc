/*
 * Carries a request over the platform's HTTP client and turns its results into client callbacks.
 * Start makes a Pipe, which receives the HTTP events and forwards them, and wraps it in a
 * connection whose cancelling or destruction drops the pipe. A dropped pipe forwards nothing more,
 * though it may live on until its request can be destroyed. Tests or other callers can put a
 * different transport in place of this one.
 */
#include "companion/tndrnetwork/tndr_transport.h"

#include <atomic>

#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"

namespace {

using platform::net::HttpRequest;

std::string Describe(std::uint32_t code) {
  switch (code) {
    case platform::net::kHttpCancelled:
      return "The request was cancelled.";
    case platform::net::kProxyAuthRefused:
      return "The proxy refused the credentials.";
    case platform::net::kProxyTunnelRefused:
      return "The proxy refused the connection.";
    case platform::net::kTlsHandshakeFailed:
      return "A secure connection to the server could not be made.";
    default:
      return "The request failed: the server could not be reached, did not answer in time or answered badly.";
  }
}

// Outlives the connection object while libcurl may still call into it.
struct Pipe : HttpRequest::Sink, std::enable_shared_from_this<Pipe> {
  TNDRTransportClient* client = nullptr;
  std::unique_ptr<HttpRequest> request;
  bool dropped = false;
  int inCurl = 0;  // inside a libcurl callback: the request must not go now

  void OnStatus(long status) override {
    if (dropped) return;
    // The client may drop the connection, and with it the last outside reference to this pipe,
    // before the call returns.
    auto keep = shared_from_this();
    ++inCurl;
    client->OnResponse(status != 0, status);
    --inCurl;
  }
  void OnBody(const std::uint8_t* data, std::size_t n) override {
    if (dropped) return;
    auto keep = shared_from_this();
    ++inCurl;
    client->OnData(data, n);
    --inCurl;
  }
  void OnDone(std::uint32_t result, long) override {
    if (dropped) return;
    auto keep = shared_from_this();
    TNDRTransportClient* c = client;
    if (result == 0) {
      c->OnFinished();
    } else if (platform::net::IsCertificateCode(result)) {
      platform::net::CertificateInfo info;
      TNDRServerCertificate cert;
      // What is known of the certificate is copied out before the client is called, because the
      // client may respond by dropping the request.
      const bool known = request && request->RefusedCertificate(info);
      if (request) {
        cert.host = request->Host();
        cert.port = request->Port();
      }
      cert.subject = info.subject;
      cert.sha256 = info.sha256;
      cert.pem = info.pem;
      c->OnTrustFailure(platform::net::TrustResultOf(result), known, cert);
    } else {
      TNDRError e;
      e.domain = kTNDRPlatformNetErrorDomain;
      e.code = static_cast<long>(result);
      e.localizedDescription = Describe(result);
      c->OnFailure(e);
    }
  }
  // Can run more than once, since the connection's destructor cancels again: by then there is no
  // request left, or a second reset is posted that does nothing.
  void Drop() {
    dropped = true;
    if (!request) return;
    if (inCurl == 0) {
      request.reset();
      return;
    }
    // Inside libcurl's own write callback the transfer cannot be taken off
    // its multi handle: that happens as soon as the callback has returned.
    auto self = shared_from_this();
    // The captured reference keeps the pipe, which the request uses as its sink, until the task
    // has run.
    platform::RunLoop::Current().PostTask([self] { self->request.reset(); });
  }
};

class CurlConnection : public TNDRTransportConnection {
 public:
  explicit CurlConnection(std::shared_ptr<Pipe> pipe) : pipe_(std::move(pipe)) {}
  ~CurlConnection() override { Cancel(); }
  void Cancel() override { pipe_->Drop(); }

 private:
  std::shared_ptr<Pipe> pipe_;
};

class CurlTransport : public TNDRTransport {
 public:
  std::unique_ptr<TNDRTransportConnection> Start(const TNDRTransportRequest& request,
                                                 TNDRTransportClient* client) override {
    auto pipe = std::make_shared<Pipe>();
    // Set before the request is made, so the client is in place for the first callback.
    pipe->client = client;
    platform::net::HttpGetOptions options;
    options.timeoutSeconds = request.timeoutInterval;
    options.userAgent = request.userAgent;
    options.noCache = true;  // every fetch asks for a fresh answer
    options.followRedirects = true;
    options.acceptLeafSha256 = request.acceptLeafSha256;
    pipe->request = HttpRequest::Get(request.url, pipe.get(), options);
    // Null tells the caller that no request was made; the operation turns it into an error.
    if (!pipe->request) return nullptr;
    return std::make_unique<CurlConnection>(std::move(pipe));
  }
};

std::atomic<TNDRTransport*> g_transport{nullptr};

}  // namespace

TNDRTransport& TNDRCurrentTransport() {
  static CurlTransport curl;
  // A null pointer selects the built-in transport. One that was set is not owned here and must
  // live as long as it is in use.
  TNDRTransport* t = g_transport.load();
  return t != nullptr ? *t : curl;
}

void TNDRSetTransport(TNDRTransport* transport) { g_transport.store(transport); }

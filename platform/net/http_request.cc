#include "platform/net/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/net/http_answer_length.h"
#include "platform/net/tls_stream.h"
#include "platform/net/tls_verify.h"

namespace platform::net {

namespace {

// The host (without IPv6 brackets) and port of an http(s) URL.
bool HostAndPort(const char* url, std::string& host, long& port) {
  CURLU* parsed = curl_url();
  char* h = nullptr;
  char* p = nullptr;
  bool ok = false;
  if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &h, 0) == CURLUE_OK && h != nullptr &&
      curl_url_get(parsed, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK && p != nullptr) {
    host = h;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    port = std::strtol(p, nullptr, 10);
    ok = !host.empty();
  }
  curl_free(h);
  curl_free(p);
  curl_url_cleanup(parsed);
  return ok;
}

std::mutex g_proxyMu;
std::string g_proxy;
std::string g_proxyUser;
std::string g_proxyPassword;

// One multi handle per thread, on that thread's loop.
class Driver {
 public:
  static Driver& Current() {
    if (Slot() == nullptr) Slot() = new Driver();
    return *Slot();
  }
  // Left to the end of the thread on purpose: the thread's run loop may be
  // gone before a thread-exit destructor would run.
  static Driver*& Slot() {
    thread_local Driver* driver = nullptr;
    return driver;
  }

  void Add(CURL* easy, HttpRequest::Impl* impl) {
    m_owners[easy] = impl;
    curl_multi_add_handle(m_multi, easy);
    Kick();
  }
  void Remove(CURL* easy) {
    m_owners.erase(easy);
    curl_multi_remove_handle(m_multi, easy);
  }
  ~Driver() {
    for (auto& [fd, id] : m_sources) m_loop->RemoveFdSource(id);
    if (m_timer) m_loop->CancelTimer(m_timer);
    if (m_kick) m_loop->CancelTimer(m_kick);
    curl_multi_cleanup(m_multi);
  }

  void Kick() {
    if (m_kick == 0)
      m_kick = m_loop->AddTimer(Duration::zero(), Duration::zero(), [this] {
        m_kick = 0;
        Action(CURL_SOCKET_TIMEOUT, 0);
      });
  }

 private:
  Driver() : m_loop(&RunLoop::Current()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Driver::OnSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Driver::OnTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
  }
  static int OnSocket(CURL*, curl_socket_t s, int what, void* self, void*) {
    auto* d = static_cast<Driver*>(self);
    auto it = d->m_sources.find(s);
    if (what == CURL_POLL_REMOVE) {
      if (it != d->m_sources.end()) {
        d->m_loop->RemoveFdSource(it->second);
        d->m_sources.erase(it);
      }
      return 0;
    }
    int events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= RunLoop::kReadable;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= RunLoop::kWritable;
    if (it != d->m_sources.end()) {
      d->m_loop->SetFdSourceEvents(it->second, events);
    } else {
      d->m_sources[s] = d->m_loop->AddFdSource(s, events, [d, s](int revents) {
        int mask = 0;
        if (revents & RunLoop::kReadable) mask |= CURL_CSELECT_IN;
        if (revents & RunLoop::kWritable) mask |= CURL_CSELECT_OUT;
        if (revents & RunLoop::kError) mask |= CURL_CSELECT_ERR;
        d->Action(s, mask);
      });
    }
    return 0;
  }

  static int OnTimer(CURLM*, long ms, void* self) {
    auto* d = static_cast<Driver*>(self);
    if (d->m_timer) d->m_loop->CancelTimer(d->m_timer);
    d->m_timer = 0;
    if (ms >= 0)
      d->m_timer = d->m_loop->AddTimer(std::chrono::milliseconds(ms), Duration::zero(), [d] {
        d->m_timer = 0;
        d->Action(CURL_SOCKET_TIMEOUT, 0);
      });
    return 0;
  }

  void Action(curl_socket_t s, int mask);

  RunLoop* m_loop;
  CURLM* m_multi = nullptr;
  std::map<curl_socket_t, RunLoop::SourceId> m_sources;
  RunLoop::TimerId m_timer = 0;
  RunLoop::TimerId m_kick = 0;
  std::map<CURL*, HttpRequest::Impl*> m_owners;
};

}  // namespace

struct HttpRequest::Impl {
  CURL* easy = nullptr;
  HttpRequest::Sink* sink = nullptr;
  Driver* driver = nullptr;
  curl_slist* headers = nullptr;
  VerifyState verify;
  std::string urlHost;
  long urlPort = 0;
  std::string pinnedLeaf;
  bool statusSent = false;
  bool done = false;
  bool posting = false;
  bool bodyFinished = false;
  bool paused = false;
  std::vector<std::uint8_t> body;  // of a POST, not yet handed to curl
  std::uint64_t maxBody = 0;       // 0: no limit
  std::uint64_t received = 0;      // body bytes of the answer
  bool tooLarge = false;
  bool badLength = false;
  HttpAnswerLength answerLength;  // of the answer being read

  ~Impl() {
    if (easy) {
      if (driver) driver->Remove(easy);
      curl_easy_cleanup(easy);
    }
    if (headers) curl_slist_free_all(headers);
  }

  long Status() const {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  void SendStatus() {
    if (statusSent) return;
    statusSent = true;
    sink->OnStatus(Status());
  }

  static size_t OnHeader(char* data, size_t size, size_t n, void* self) {
    auto* impl = static_cast<Impl*>(self);
    const size_t len = size * n;
    switch (impl->answerLength.Take({data, len})) {
      case HttpAnswerLength::Line::kBadLength:
        impl->badLength = true;
        return 0;
      case HttpAnswerLength::Line::kLength:
        if (impl->maxBody != 0 && impl->answerLength.value() > impl->maxBody && impl->Status() / 100 == 2) {
          impl->tooLarge = true;
          return 0;
        }
        return len;
      default:
        return len;
    }
  }

  static size_t OnWrite(char* data, size_t size, size_t n, void* self) {
    auto* impl = static_cast<Impl*>(self);
    if (impl->done) return 0;
    impl->received += size * n;
    if (impl->maxBody != 0 && impl->received > impl->maxBody) {
      impl->tooLarge = true;
      return 0;
    }
    impl->SendStatus();
    impl->sink->OnBody(reinterpret_cast<const std::uint8_t*>(data), size * n);
    return size * n;
  }

  static size_t OnRead(char* buf, size_t size, size_t n, void* self) {
    auto* impl = static_cast<Impl*>(self);
    const size_t room = size * n;
    if (impl->body.empty()) {
      if (impl->bodyFinished) return 0;
      impl->paused = true;
      return CURL_READFUNC_PAUSE;
    }
    const size_t k = std::min(room, impl->body.size());
    std::copy(impl->body.begin(), impl->body.begin() + static_cast<std::ptrdiff_t>(k), buf);
    impl->body.erase(impl->body.begin(), impl->body.begin() + static_cast<std::ptrdiff_t>(k));
    return k;
  }

  static CURLcode OnSslContext(CURL* easy, void* ctx, void* self) {
    auto* impl = static_cast<Impl*>(self);
    // After a redirect the connection may be to another host: check it
    // against that one, and take the one accepted leaf only where it was
    // accepted.
    std::string host;
    long port = 0;
    char* effective = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr &&
        HostAndPort(effective, host, port))
      impl->verify.host = host;
    else
      port = impl->urlPort;
    impl->verify.acceptLeaf =
        impl->verify.host == impl->urlHost && port == impl->urlPort ? impl->pinnedLeaf : std::string();
    return PrepareClientContext(static_cast<SSL_CTX*>(ctx), &impl->verify) ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
  }

  void Finish(CURLcode code) {
    if (done) return;
    done = true;
    std::uint32_t result = 0;
    const long status = Status();
    if (code != CURLE_OK) {
      result = kHttpFailed;
      if (tooLarge) result = kHttpTooLarge;
      if (verify.certFailure != 0) result = verify.certFailure;
      long proxyCode = 0;
      curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &proxyCode);
      if (proxyCode == 407) result = kProxyAuthRefused;
      else if (proxyCode != 0 && proxyCode != 200) result = kProxyTunnelRefused;
    } else {
      SendStatus();
    }
    sink->OnDone(result, status);
  }
};

void Driver::Action(curl_socket_t s, int mask) {
  int running = 0;
  curl_multi_socket_action(m_multi, s, mask, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = m_owners.find(msg->easy_handle);
    if (it == m_owners.end()) continue;
    HttpRequest::Impl* impl = it->second;
    const CURLcode code = msg->data.result;
    // The sink may delete the request from OnDone.
    impl->Finish(code);
  }
}

namespace {

std::unique_ptr<HttpRequest::Impl> Make(const std::string& url, HttpRequest::Sink* sink) {
  if (sink == nullptr) return nullptr;
  auto impl = std::make_unique<HttpRequest::Impl>();
  impl->sink = sink;
  impl->easy = curl_easy_init();
  if (impl->easy == nullptr) return nullptr;
  CURL* e = impl->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpRequest::Impl::OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, impl.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpRequest::Impl::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, impl.get());
  curl_easy_setopt(e, CURLOPT_PRIVATE, impl.get());
  // The one certificate check, in the TLS context: curl's own would stop
  // a per-host acceptance. Without the hook curl checks by itself.
  if (HostAndPort(url.c_str(), impl->urlHost, impl->urlPort)) impl->verify.host = impl->urlHost;
  if (curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &HttpRequest::Impl::OnSslContext) == CURLE_OK &&
      curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, impl.get()) == CURLE_OK && !impl->verify.host.empty()) {
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);
  } else {
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  }
  {
    std::lock_guard<std::mutex> lock(g_proxyMu);
    if (!g_proxy.empty()) curl_easy_setopt(e, CURLOPT_PROXY, g_proxy.c_str());
    if (!g_proxyUser.empty()) {
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, g_proxyUser.c_str());
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, g_proxyPassword.c_str());
    }
  }
  return impl;
}

}  // namespace

void SetProxy(const std::string& proxyUrl) {
  std::lock_guard<std::mutex> lock(g_proxyMu);
  g_proxy = proxyUrl;
}

void SetProxyCredentials(const std::string& user, const std::string& password) {
  std::lock_guard<std::mutex> lock(g_proxyMu);
  g_proxyUser = user;
  g_proxyPassword = password;
}

void ResetHttpForTesting() {
  delete Driver::Slot();
  Driver::Slot() = nullptr;
}

namespace {

std::string Env(const char* lower, const char* upper) {
  const char* v = std::getenv(lower);
  if ((v == nullptr || *v == '\0') && upper != nullptr) v = std::getenv(upper);
  return v != nullptr ? std::string(v) : std::string();
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// no_proxy: "*", or names and domains separated by commas (and blanks).
bool GoesDirect(const std::string& host, const std::string& list) {
  const std::string h = LowerAscii(host);
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(at, end - at);
    const std::size_t b = entry.find_first_not_of(" \t");
    const std::size_t e = entry.find_last_not_of(" \t");
    entry = b == std::string::npos ? std::string() : LowerAscii(entry.substr(b, e - b + 1));
    if (entry == "*") return true;
    if (!entry.empty() && entry.front() == '.') entry.erase(0, 1);
    if (!entry.empty() && (h == entry || (h.size() > entry.size() && h.compare(h.size() - entry.size(), entry.size(), entry) == 0 &&
                                           h[h.size() - entry.size() - 1] == '.')))
      return true;
    at = end + 1;
  }
  return false;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Base64(const std::string& in) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(in[i]) << 16 | static_cast<unsigned char>(in[i + 1]) << 8 |
                       static_cast<unsigned char>(in[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += kAlphabet[(v >> k) & 63];
  }
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

bool ProxyForUrl(const std::string& url, ProxyRoute& out) {
  out = ProxyRoute{};
  std::string host;
  long port = 0;
  if (!HostAndPort(url.c_str(), host, port)) return false;
  const bool tls = LowerAscii(url.substr(0, 8)) == "https://";
  std::string proxy, user, password;
  {
    std::lock_guard<std::mutex> lock(g_proxyMu);
    proxy = g_proxy;
    user = g_proxyUser;
    password = g_proxyPassword;
  }
  if (GoesDirect(host, Env("no_proxy", "NO_PROXY"))) return false;
  if (proxy.empty()) {
    // curl reads http_proxy in lower case only.
    proxy = tls ? Env("https_proxy", "HTTPS_PROXY") : Env("http_proxy", nullptr);
    if (proxy.empty()) proxy = Env("all_proxy", "ALL_PROXY");
  }
  if (proxy.empty()) return false;
  std::string rest = proxy;
  const std::size_t scheme = rest.find("://");
  if (scheme != std::string::npos) {
    if (LowerAscii(rest.substr(0, scheme)) != "http") return false;
    rest = rest.substr(scheme + 3);
  }
  rest = rest.substr(0, rest.find('/'));
  const std::size_t at = rest.rfind('@');
  if (at != std::string::npos) {
    const std::string info = rest.substr(0, at);
    rest = rest.substr(at + 1);
    if (user.empty()) {
      const std::size_t colon = info.find(':');
      user = Unescape(info.substr(0, colon));
      password = colon == std::string::npos ? std::string() : Unescape(info.substr(colon + 1));
    }
  }
  long proxyPort = 1080;  // curl's default for a proxy without a port
  std::string proxyHost = rest;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    proxyHost = rest.substr(1, close - 1);
    if (close + 1 < rest.size() && rest[close + 1] == ':') proxyPort = std::strtol(rest.c_str() + close + 2, nullptr, 10);
  } else if (const std::size_t colon = rest.rfind(':'); colon != std::string::npos) {
    proxyHost = rest.substr(0, colon);
    proxyPort = std::strtol(rest.c_str() + colon + 1, nullptr, 10);
  }
  if (proxyHost.empty() || proxyPort <= 0 || proxyPort > 65535) return false;
  out.host = proxyHost;
  out.port = static_cast<std::uint16_t>(proxyPort);
  if (!user.empty()) out.authorization = "Basic " + Base64(user + ":" + password);
  return true;
}

void ResetProxyForTesting() {
  std::lock_guard<std::mutex> lock(g_proxyMu);
  g_proxy.clear();
  g_proxyUser.clear();
  g_proxyPassword.clear();
}

HttpRequest::HttpRequest(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpRequest::~HttpRequest() = default;

namespace {

// False for a line that would end early or hold another.
bool AddHeaders(HttpRequest::Impl& impl, const std::vector<std::string>& headers) {
  for (const std::string& h : headers) {
    if (h.find_first_of(std::string("\r\n\0", 3)) != std::string::npos || h.find(':') == std::string::npos) return false;
    impl.headers = curl_slist_append(impl.headers, h.c_str());
  }
  return true;
}

}  // namespace

std::unique_ptr<HttpRequest> HttpRequest::Get(const std::string& url, Sink* sink,
                                              const std::vector<std::string>& headers) {
  auto impl = Make(url, sink);
  if (!impl || !AddHeaders(*impl, headers)) return nullptr;
  curl_easy_setopt(impl->easy, CURLOPT_HTTPGET, 1L);
  if (impl->headers) curl_easy_setopt(impl->easy, CURLOPT_HTTPHEADER, impl->headers);
  impl->driver = &Driver::Current();
  impl->driver->Add(impl->easy, impl.get());
  return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(impl)));
}

std::unique_ptr<HttpRequest> HttpRequest::Get(const std::string& url, Sink* sink, const HttpGetOptions& options,
                                              const std::vector<std::string>& headers) {
  auto impl = Make(url, sink);
  if (!impl || !AddHeaders(*impl, headers)) return nullptr;
  CURL* e = impl->easy;
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  if (options.timeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutSeconds * 1000.0 + 0.5));
  if (!options.userAgent.empty()) {
    if (options.userAgent.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return nullptr;
    curl_easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
  }
  if (options.noCache) {
    impl->headers = curl_slist_append(impl->headers, "Cache-Control: no-cache");
    impl->headers = curl_slist_append(impl->headers, "Pragma: no-cache");
  }
  if (options.followRedirects) {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
  }
  impl->pinnedLeaf = options.acceptLeafSha256;
  impl->maxBody = options.maxBodyBytes;
  if (impl->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, impl->headers);
  impl->driver = &Driver::Current();
  impl->driver->Add(impl->easy, impl.get());
  return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(impl)));
}

std::unique_ptr<HttpRequest> HttpRequest::Post(const std::string& url, const std::string& contentType, Sink* sink,
                                               const std::vector<std::string>& headers) {
  auto impl = Make(url, sink);
  if (!impl || !AddHeaders(*impl, headers)) return nullptr;
  impl->posting = true;
  curl_easy_setopt(impl->easy, CURLOPT_POST, 1L);
  curl_easy_setopt(impl->easy, CURLOPT_READFUNCTION, &HttpRequest::Impl::OnRead);
  curl_easy_setopt(impl->easy, CURLOPT_READDATA, impl.get());
  // A body of unknown length goes out chunked.
  impl->headers = curl_slist_append(impl->headers, "Transfer-Encoding: chunked");
  impl->headers = curl_slist_append(impl->headers, "Expect:");
  if (!contentType.empty()) impl->headers = curl_slist_append(impl->headers, ("Content-Type: " + contentType).c_str());
  curl_easy_setopt(impl->easy, CURLOPT_HTTPHEADER, impl->headers);
  impl->driver = &Driver::Current();
  impl->driver->Add(impl->easy, impl.get());
  return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(impl)));
}

void HttpRequest::AppendBody(const std::uint8_t* data, std::size_t n) {
  if (!impl_->posting || impl_->bodyFinished || impl_->done || n == 0) return;
  impl_->body.insert(impl_->body.end(), data, data + n);
  if (impl_->paused) {
    impl_->paused = false;
    curl_easy_pause(impl_->easy, CURLPAUSE_CONT);
    impl_->driver->Kick();
  }
}

void HttpRequest::FinishBody() {
  if (!impl_->posting || impl_->bodyFinished) return;
  impl_->bodyFinished = true;
  if (impl_->paused) {
    impl_->paused = false;
    curl_easy_pause(impl_->easy, CURLPAUSE_CONT);
    impl_->driver->Kick();
  }
}

void HttpRequest::Cancel() {
  if (impl_->done) return;
  impl_->done = true;
  if (impl_->driver) impl_->driver->Remove(impl_->easy);
  impl_->driver = nullptr;
}

bool HttpRequest::IsDone() const { return impl_->done; }

bool HttpRequest::RefusedCertificate(CertificateInfo& out) const {
  if (impl_->verify.certFailure == 0 || impl_->verify.refusedSha256.empty()) return false;
  out = CertificateInfo{impl_->verify.host, impl_->verify.refusedSubject, impl_->verify.refusedSha256,
                        impl_->verify.refusedPem, std::string()};
  return true;
}

const std::string& HttpRequest::Host() const { return impl_->urlHost; }
long HttpRequest::Port() const { return impl_->urlPort; }

bool IsCertificateCode(std::uint32_t result) {
  switch (result) {
    case kCertExpired:
    case kCertNameMismatch:
    case kCertUnknownIssuer:
    case kCertRevocationUnknown:
    case kCertInvalid:
    case kCertRevoked:
      return true;
    default:
      return false;
  }
}

int TrustResultOf(std::uint32_t result) {
  switch (result) {
    case kCertExpired:
    case kCertNameMismatch:
    case kCertUnknownIssuer:
      return 5;
    default:
      return IsCertificateCode(result) ? 6 : 4;
  }
}

}  // namespace platform::net

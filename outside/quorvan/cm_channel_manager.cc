#include "outside/quorvan/cm_channel_manager.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "outside/quorvan/cm_proxy.h"
#include "outside/util/cm_ensure_single_thread.h"
#include "outside/util/cm_error.h"
#include "outside/util/cm_message_block.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/net/tls_stream.h"

namespace {

bool IsCertificateCode(std::uint32_t code) {
  return code == 12037 || code == 12038 || code == 12045 || code == 12057 || code == 12169 || code == 12170;
}

bool FitsOnOneLine(const CCmString& s) { return s.find_first_of(std::string("\r\n\0", 3)) == CCmString::npos; }

class HttpChannel final : public ICmChannelHttpClient, public platform::net::HttpRequest::Sink {
 public:
  explicit HttpChannel(CCmString url) : m_url(std::move(url)) {}
  ~HttpChannel() override {
    if (m_request) m_request->Cancel();
    if (m_timer) platform::RunLoop::Current().CancelTimer(m_timer);
  }

  std::uint32_t AddReference() override {
    m_est.EnsureSingleThread();
    return ++m_count;
  }
  std::uint32_t ReleaseReference() override {
    m_est.EnsureSingleThread();
    const std::uint32_t left = --m_count;
    if (left == 0) delete this;
    return left;
  }

  CmResult SetRequestMethod(const CCmString& aMethod) override {
    if (aMethod != "GET" && aMethod != "POST") return 30000001;
    m_method = aMethod;
    return 0;
  }
  CmResult SetRequestHeader(const CCmString& aName, const CCmString& aValue) override {
    if (aName.empty() || !FitsOnOneLine(aName) || !FitsOnOneLine(aValue) || aName.find(':') != CCmString::npos)
      return 30000001;
    m_headers.emplace_back(aName, aValue);
    return 0;
  }
  CmResult GetResponseStatus(long& aStatus) override {
    aStatus = m_status;
    return 0;
  }

  CmResult AsyncOpen(ICmChannelSink* aSink) override {
    if (aSink == nullptr || m_request) return 30000001;
    m_sink = aSink;
    std::vector<std::string> headers;
    for (const auto& [name, value] : m_headers) headers.push_back(name + ": " + value);
    if (m_method == "POST") {
      m_request = platform::net::HttpRequest::Post(m_url, "application/octet-stream", this, headers);
      if (!m_request) return 30000001;
      m_timer = platform::RunLoop::Current().AddTimer(platform::Duration::zero(), platform::Duration::zero(), [this] {
        m_timer = 0;
        Hold hold(this);
        if (m_sink) m_sink->OnConnect(0, this, -1);
      });
      return 0;
    }
    m_request = platform::net::HttpRequest::Get(m_url, this, headers);
    return m_request ? 0 : 30000001;
  }

  CmResult OpenWithSink(ICmTransportSink*) override { return 30000001; }

  CmResult SendData(CCmMessageBlock& aData, void*) override {
    if (!m_request || m_method != "POST" || m_request->IsDone()) return 30000001;
    for (const CCmMessageBlock* b = &aData; b != nullptr; b = b->GetNext())
      m_request->AppendBody(b->m_pReadPtr, b->GetTopLevelLength());
    return 0;
  }

  CmResult GetOption(std::uint32_t aCommand, void* aArg) override {
    if (aArg == nullptr) return 30000005;
    if (aCommand == CM_OPT_CHANNEL_HTTP_STATUS) {
      *static_cast<long*>(aArg) = m_status;
      return 0;
    }
    return 30000001;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }

  CmResult Disconnect(CmResult) override {
    // A POST's body ends here; its answer still comes.
    if (m_request && m_method == "POST" && !m_request->IsDone()) {
      m_request->FinishBody();
      return 0;
    }
    m_sink = nullptr;
    if (m_request) m_request->Cancel();
    return 0;
  }

  // The network layer's side.
  void OnStatus(long status) override {
    m_status = status;
    if (m_method == "POST") return;  // up already
    Hold hold(this);
    if (m_sink) m_sink->OnConnect(0, this, -1);
  }
  void OnBody(const std::uint8_t* data, std::size_t n) override {
    if (m_sink == nullptr || n == 0) return;
    Hold hold(this);
    CCmMessageBlock block(data, static_cast<std::uint32_t>(n));
    m_sink->OnReceive(block, this, nullptr);
  }
  void OnDone(std::uint32_t result, long status) override {
    Hold hold(this);
    ICmChannelSink* sink = m_sink;
    m_sink = nullptr;
    if (sink == nullptr) return;
    if (result == 0) {
      m_status = status;
      sink->OnDisconnect(0, this);
    } else if (m_status == 0 && m_method != "POST") {
      sink->OnConnect(result, this, IsCertificateCode(result) ? static_cast<long>(result) : -1);
    } else {
      sink->OnDisconnect(result, this);
    }
  }

 private:
  // Keeps the channel while a sink that may release it is called.
  struct Hold {
    explicit Hold(HttpChannel* c) : c(c) { c->AddReference(); }
    ~Hold() { c->ReleaseReference(); }
    HttpChannel* c;
  };

  CCmEnsureSingleThread m_est;
  std::uint32_t m_count = 0;
  std::string m_url;
  CCmString m_method = "GET";
  std::vector<std::pair<CCmString, CCmString>> m_headers;
  ICmChannelSink* m_sink = nullptr;
  std::unique_ptr<platform::net::HttpRequest> m_request;
  long m_status = 0;
  platform::RunLoop::TimerId m_timer = 0;
};

std::mutex g_proxyMu;
std::set<std::string> g_gatewayHosts;

}  // namespace

CCmHttpUrl* CCmHttpUrl::Parse(const CCmString& aText) {
  std::string t = aText;
  std::string scheme;
  std::uint16_t port = 0;
  if (t.rfind("https://", 0) == 0) {
    scheme = "https";
    port = 443;
  } else if (t.rfind("http://", 0) == 0) {
    scheme = "http";
    port = 80;
  } else {
    return nullptr;
  }
  if (!FitsOnOneLine(aText) || t.find(' ') != std::string::npos) return nullptr;
  std::string rest = t.substr(scheme.size() + 3);
  const std::size_t slash = rest.find_first_of("/?");
  std::string hostport = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  if (!path.empty() && path[0] == '?') path = "/" + path;
  if (hostport.find('@') != std::string::npos) return nullptr;  // no credentials in a URL
  std::string host = hostport;
  const std::size_t close = hostport.rfind(']');
  const std::size_t colon = hostport.rfind(':');
  if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
    host = hostport.substr(0, colon);
    const std::string digits = hostport.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return nullptr;
    const unsigned long p = std::stoul(digits);
    if (p == 0 || p > 0xFFFF) return nullptr;
    port = static_cast<std::uint16_t>(p);
  }
  if (host.empty()) return nullptr;
  auto* url = new CCmHttpUrl();
  url->m_scheme = scheme;
  url->m_host = host;
  url->m_port = port;
  url->m_path = path;
  url->AddReference();
  return url;
}

std::uint32_t CCmHttpUrl::ReleaseReference() {
  const std::uint32_t left = --m_count;
  if (left == 0) delete this;
  return left;
}

CCmString CCmHttpUrl::ToText() const {
  return m_scheme + "://" + m_host + ":" + std::to_string(m_port) + m_path;
}

CCmChannelManager* CCmChannelManager::Instance() {
  static CCmChannelManager manager;
  return &manager;
}

CmResult CCmChannelManager::CreateUrl(CCmHttpUrl*& aUrl, const CCmString& aText) {
  aUrl = CCmHttpUrl::Parse(aText);
  return aUrl != nullptr ? 0 : 30000001;
}

CmResult CCmChannelManager::CreateChannelHttpClient(ICmChannelHttpClient*& aChannel, CCmHttpUrl* aUrl, std::uint32_t) {
  aChannel = nullptr;
  if (aUrl == nullptr) return 30000005;
  auto* channel = new HttpChannel(aUrl->ToText());
  channel->AddReference();
  aChannel = channel;
  return 0;
}

int InitProxy(int) { return CM_OK; }

int RegisterProxyNotifaction(void*) { return CM_OK; }

int SetProxyUsernameAndPassword(const CCmString& aUser, const CCmString& aPassword) {
  platform::net::SetProxyCredentials(aUser, aPassword);
  return CM_OK;
}

int SetProxyList(const CCmString&, const CCmString& aProxies) {
  const std::size_t end = aProxies.find_first_of(";, ");
  platform::net::SetProxy(aProxies.substr(0, end));
  return CM_OK;
}

int SetSPAHostFlag(const CCmString& aHost, int aFlag) {
  std::lock_guard<std::mutex> lock(g_proxyMu);
  if (aFlag)
    g_gatewayHosts.insert(aHost);
  else
    g_gatewayHosts.erase(aHost);
  return CM_OK;
}

bool IsAuthDialogPopup() { return false; }

/*
 * Runs one HTTP request per channel over an asynchronous connector and transport, and keeps the
 * URL and proxy settings such requests use. A caller parses a URL, creates a channel for it, sets
 * method and headers, then calls AsyncOpen. The connect result arrives in OnConnectIndication, the
 * head leaves then or with the first SendData, and answer bytes pass through the response reader
 * to the data sink. Failures and the normal end meet in Fail, which closes the connection before
 * telling a sink. Channels and URLs are reference counted, and a channel's count must be used from
 * one thread.
 */
#include "outside/quorvan/cm_channel_manager.h"

#include <strings.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "outside/quorvan/cm_http_response_reader.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_ensure_single_thread.h"
#include "outside/util/cm_error.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_time_value.h"
#include "platform/net/http_request.h"

namespace {

// Picks the connect failures whose code OnConnectIndication repeats as the last argument of
// OnConnect; other failures pass -1 there.
bool IsCertificateCode(std::uint32_t code) {
  return code == 12037 || code == 12038 || code == 12045 || code == 12057 || code == 12169 || code == 12170;
}

// The explicit length 3 keeps the NUL in the search set; built from the bare literal, the set
// would stop before it. Text that passes cannot end a request line or header line early.
bool FitsOnOneLine(const CCmString& s) { return s.find_first_of(std::string("\r\n\0", 3)) == CCmString::npos; }

// The request as it goes out: the request line, Host (unless the caller
// set one), the caller's headers in order, and the framing of a POST body.
bool HasHeader(const std::vector<std::pair<CCmString, CCmString>>& aHeaders, const char* aName) {
  for (const auto& [name, value] : aHeaders)
    if (strcasecmp(name.c_str(), aName) == 0) return true;
  return false;
}

// A POST whose caller gave its own Content-length streams its body as it
// is, unframed. A caller's Accept replaces ours.
bool CallerFramed(const CCmString& aMethod, const std::vector<std::pair<CCmString, CCmString>>& aHeaders) {
  return aMethod == "POST" && HasHeader(aHeaders, "Content-length");
}

// Through a proxy, plain HTTP names the whole URL and carries the proxy's
// credentials (aProxyAuth non-null).
std::string RequestHead(const CCmString& aMethod, const CCmHttpUrl& aUrl,
                        const std::vector<std::pair<CCmString, CCmString>>& aHeaders, bool aCallerFramed = false,
                        const std::string* aProxyAuth = nullptr) {
  std::string target = aUrl.GetPath();
  if (aProxyAuth != nullptr) {
    const std::string host = aUrl.GetHost().find(':') != std::string::npos && aUrl.GetHost().front() != '['
                                 ? "[" + aUrl.GetHost() + "]"
                                 : std::string(aUrl.GetHost());
    target = "http://" + host + ":" + std::to_string(aUrl.GetPort()) + target;
  }
  std::string head = aMethod + " " + target + " HTTP/1.1\r\n";
  // A non-null but empty aProxyAuth still selects the whole-URL form above; it just sends no
  // credentials.
  if (aProxyAuth != nullptr && !aProxyAuth->empty()) head += "Proxy-Authorization: " + *aProxyAuth + "\r\n";
  bool hasHost = false;
  for (const auto& [name, value] : aHeaders)
    if (strcasecmp(name.c_str(), "Host") == 0) hasHost = true;
  if (!hasHost) {
    // The port is named unless it is the scheme's own: https on 443 gives "Host: h", https on 8443
    // gives "Host: h:8443".
    const bool defaultPort = (aUrl.GetScheme() == "https" && aUrl.GetPort() == 443) ||
                             (aUrl.GetScheme() == "http" && aUrl.GetPort() == 80);
    head += "Host: " + aUrl.GetHost();
    if (!defaultPort) head += ":" + std::to_string(aUrl.GetPort());
    head += "\r\n";
  }
  for (const auto& [name, value] : aHeaders) head += name + ": " + value + "\r\n";
  // The caller's Content-length already went out with the headers above, so neither chunked
  // framing nor a Connection line is added.
  if (aCallerFramed) {
    if (!HasHeader(aHeaders, "Accept")) head += "Accept: */*\r\n";
    head += "\r\n";
    return head;
  }
  if (!HasHeader(aHeaders, "Accept")) head += "Accept: */*\r\n";
  head += "Connection: close\r\n";
  // Chunked framing lets SendData pass blocks on as they come, without knowing the body's total
  // length when the head leaves.
  if (aMethod == "POST") head += "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n";
  head += "\r\n";
  return head;
}

// The size line of a chunk, in hexadecimal: 26 bytes give "1a" and a line end. A 64-bit size needs
// at most 16 digits, 2 line-end characters and the NUL, so 24 characters are enough.
std::string ChunkHead(std::size_t aLen) {
  char text[24];
  std::snprintf(text, sizeof text, "%zx\r\n", aLen);
  return text;
}

std::mutex g_factoryMu;
CCmChannelManager::ConnectorFactory g_testFactory;

// Returns a copy taken under the lock, so the factory itself runs with the lock released and may
// be replaced meanwhile.
CCmChannelManager::ConnectorFactory TestFactory() {
  std::lock_guard<std::mutex> lock(g_factoryMu);
  return g_testFactory;
}

// One request and its answer. The channel is the connector's sink and the transport's sink at
// once, and translates both into calls on the caller's sinks. It lives on the heap and deletes
// itself when its count falls to zero.
class HttpChannel final : public ICmChannelHttpClient, public ICmAcceptorConnectorSink, public ICmTransportSink {
 public:
  // The URL is shared, not copied: the head is built when it is sent, so a change to the URL's
  // host before then shows in the request.
  HttpChannel(CCmHttpUrl* url, bool aHeadMayWait) : m_url(url), m_headMayWait(aHeadMayWait) { m_url->AddReference(); }
  ~HttpChannel() override {
    Close();
    m_url->ReleaseReference();
  }

  std::uint32_t AddReference() override {
    m_est.EnsureSingleThread();
    return ++m_count;
  }
  std::uint32_t ReleaseReference() override {
    m_est.EnsureSingleThread();
    const std::uint32_t left = --m_count;
    // Nothing may touch the channel after this; the remaining count is returned from a local
    // variable for that reason.
    if (left == 0) delete this;
    return left;
  }

  CmResult SetRequestMethod(const CCmString& aMethod) override {
    if (aMethod != "GET" && aMethod != "POST") return 30000001;
    m_method = aMethod;
    // An explicit choice, even of the default GET, makes a channel that could wait send its head
    // as soon as it connects.
    m_methodChosen = true;
    return 0;
  }
  // Refusing colons in the name and line breaks in either part keeps one call to one header line.
  // Repeated names are kept and sent in the order given.
  CmResult SetRequestHeader(const CCmString& aName, const CCmString& aValue) override {
    if (aName.empty() || !FitsOnOneLine(aName) || !FitsOnOneLine(aValue) || aName.find(':') != CCmString::npos)
      return 30000001;
    m_headers.emplace_back(aName, aValue);
    return 0;
  }
  CmResult GetResponseStatus(long& aStatus) override {
    aStatus = m_reader.GetStatus();
    return 0;
  }

  // Starts the connection; the result comes through OnConnect. A second call after a successful
  // start is refused, since m_opened is never reset, but a call that failed here leaves it false.
  CmResult AsyncOpen(ICmChannelSink* aSink) override {
    if (aSink == nullptr || m_opened) return 30000001;
    const bool tls = m_url->GetScheme() == "https";
    std::string host = m_url->GetHost();
    // The address wants a bare IPv6 host, while the URL text for the proxy lookup wants brackets:
    // "[::1]" becomes "::1" here and is bracketed again below.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // The network layer's proxy, as its own requests take it: HTTPS
    // through the proxy's tunnel, plain HTTP as requests to the proxy.
    platform::net::ProxyRoute proxy;
    const std::string named = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const bool viaProxy = platform::net::ProxyForUrl(
        std::string(m_url->GetScheme()) + "://" + named + ":" + std::to_string(m_url->GetPort()) + "/", proxy);
    // A test factory replaces just the connector. The proxy route found above still decides the
    // peer address and, for plain HTTP, the form of the head.
    if (const CCmChannelManager::ConnectorFactory factory = TestFactory())
      m_connector = factory(tls ? CM_TRANSPORT_KIND_TLS : CM_TRANSPORT_KIND_TCP);
    else if (viaProxy && tls)
      m_connector =
          CreateSocketConnectorThroughProxy(0x8, CM_TRANSPORT_KIND_TLS, host, m_url->GetPort(), proxy.authorization);
    else
      m_connector = CreateSocketConnector(tls ? 0x8 : 0x1, tls ? CM_TRANSPORT_KIND_TLS : CM_TRANSPORT_KIND_TCP);
    if (m_connector == nullptr) return 30000001;
    m_connector->AddReference();
    // Its presence, even when the text is empty, tells RequestHead to write the request for a
    // proxy. HTTPS leaves it null because its head travels inside the tunnel.
    if (viaProxy && !tls) m_proxyAuth = std::make_unique<std::string>(proxy.authorization);
    CCmInetAddr peer;
    if (peer.Set(viaProxy ? proxy.host.c_str() : host.c_str(), viaProxy ? proxy.port : m_url->GetPort()) != 0) {
      Close();
      return 30000001;
    }
    // The state and sinks are set before AsycConnect so that a result delivered during that call
    // already finds them.
    m_opened = true;
    m_sink = aSink;
    m_dataSink = aSink;
    CCmTimeValue timeout(kConnectTimeoutSeconds, 0);
    m_connector->AsycConnect(this, peer, &timeout, nullptr);
    return 0;
  }

  // Once connected, answer bytes and the end go to another sink; the
  // connect result has gone to the channel sink already.
  CmResult OpenWithSink(ICmTransportSink* aSink) override {
    if (!m_up || m_transport == nullptr) return 30000001;
    m_dataSink = aSink;
    return 0;
  }

  // A head that waited leaves with the first block. A GET has no body. A
  // POST sends each block as one chunk of its body, or as it is when the
  // caller framed the body.
  CmResult SendData(CCmMessageBlock& aData, void*) override {
    if (m_transport == nullptr || m_bodyEnded) return 30000001;
    if (!m_headSent) {
      // Framing is settled once, together with the head, because later blocks and Disconnect must
      // follow what the head announced.
      m_rawBody = CallerFramed(m_method, m_headers);
      m_headSent = true;
      const CmResult r = Write(RequestHead(m_method, *m_url, m_headers, m_rawBody, m_proxyAuth.get()));
      if (r != 0) return r;
    }
    if (m_method != "POST") return 0;
    const std::string bytes = aData.FlattenChained();
    if (bytes.empty()) return 0;  // an empty chunk would end the body
    if (m_rawBody) return Write(bytes);
    // The block "hello" goes out as "5", a line end, "hello" and a line end.
    return Write(ChunkHead(bytes.size()) + bytes + "\r\n");
  }

  CmResult GetOption(std::uint32_t aCommand, void* aArg) override {
    if (aArg == nullptr) return 30000005;
    switch (aCommand) {
      case CM_OPT_CHANNEL_HTTP_STATUS:
        *static_cast<long*>(aArg) = m_reader.GetStatus();
        return 0;
      // Addresses exist only on a live transport, so these fail before the connection is up and
      // after it closes.
      case CM_OPT_TRANSPORT_LOCAL_ADDR:
      case CM_OPT_TRANSPORT_PEER_ADDR:
        return m_transport != nullptr ? m_transport->GetOption(aCommand, aArg) : 30000001;
      // Answered from the URL's scheme, so it works before any connection exists.
      case CM_OPT_TRANSPORT_TRAN_TYPE:
        *static_cast<std::uint32_t*>(aArg) =
            m_url->GetScheme() == "https" ? CM_TRANSPORT_KIND_TLS : CM_TRANSPORT_KIND_TCP;
        return 0;
      default:
        return m_stored.Get(aCommand, aArg);
    }
  }
  // The value is stored here and not passed to the transport. One stored under a command that
  // GetOption answers itself is not read back.
  CmResult SetOption(std::uint32_t aCommand, void* aArg) override { return m_stored.Set(aCommand, aArg); }

  CmResult Disconnect(CmResult) override {
    // A POST's body ends here; its answer still comes.
    if (m_transport != nullptr && m_method == "POST" && !m_bodyEnded && m_headSent && !m_rawBody) {
      // For a chunked POST the first call just sends the zero-length chunk that ends the body and
      // keeps the sinks. A second call finds m_bodyEnded set and closes the channel.
      m_bodyEnded = true;
      Write("0\r\n\r\n");
      return 0;
    }
    // The sinks are cleared first so that nothing raised while closing reaches a caller that has
    // asked to be left alone.
    m_sink = nullptr;
    m_dataSink = nullptr;
    Close();
    return 0;
  }

  // The connector's side.
  void OnConnectIndication(CmResult aReason, ICmTransport* aTrpt, ICmAcceptorConnectorId*) override {
    Hold hold(this);
    if (m_connector != nullptr) {
      // The attempt is over, so the connector is released here without the CancelConnect that
      // Close would make.
      m_connector->ReleaseReference();
      m_connector = nullptr;
    }
    if (aReason != 0 || aTrpt == nullptr) {
      ICmChannelSink* sink = m_sink;
      m_sink = nullptr;
      const CmResult reason = aReason != 0 ? aReason : CM_ERROR_NETWORK_CONNECT_ERROR;
      if (sink != nullptr) sink->OnConnect(reason, this, IsCertificateCode(reason) ? static_cast<long>(reason) : -1);
      return;
    }
    m_transport = aTrpt;
    m_transport->AddReference();
    if (m_transport->OpenWithSink(this) != 0) {
      Fail(CM_ERROR_NETWORK_SOCKET_CLOSE);
      return;
    }
    // A channel of kind 0 or 4 whose method is not chosen yet sends its head
    // with its first block; else the head goes first, so a POST chunk sent
    // from OnConnect follows it.
    if (!m_headMayWait || m_methodChosen) {
      m_headSent = true;
      // A failed Write has already gone through Fail, which reported it as the connect result
      // because m_up is still false; calling OnConnect again would report twice.
      if (Write(RequestHead(m_method, *m_url, m_headers, false, m_proxyAuth.get())) != 0) return;
    }
    // Set after the head, so that a failed head counts as a connect failure, and before OnConnect,
    // so that the sink can call OpenWithSink from inside it.
    m_up = true;
    if (m_sink != nullptr) m_sink->OnConnect(0, this, -1);
  }

  // The connection's side.
  void OnReceive(CCmMessageBlock& aData, ICmTransport*, void*) override {
    Hold hold(this);
    const std::string bytes = aData.FlattenChained();
    std::string body;
    const auto state = m_reader.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), body);
    // Body bytes are delivered before the state is acted on, so the last piece of an answer
    // arrives ahead of its OnDisconnect.
    if (!body.empty() && m_dataSink != nullptr) {
      CCmMessageBlock block(reinterpret_cast<const std::uint8_t*>(body.data()), static_cast<std::uint32_t>(body.size()));
      m_dataSink->OnReceive(block, this, nullptr);
    }
    if (m_transport == nullptr) return;  // closed from the sink
    if (state == CCmHttpResponseReader::State::kDone)
      Fail(0);
    else if (state == CCmHttpResponseReader::State::kFailed)
      Fail(CM_ERROR_HTTP_BAD_RESPONSE);
  }
  // The framework's queue drained; nothing for a request's sink.
  void OnSend(ICmTransport*, void*) override {}
  void OnDisconnect(CmResult aReason, ICmTransport*) override {
    Hold hold(this);
    // The reader decides whether what arrived before the close is a whole answer. If it is not, a
    // status already seen means a broken response; with no status the transport's own reason is
    // passed on.
    const bool answered = m_reader.Finish() == CCmHttpResponseReader::State::kDone;
    Fail(answered ? 0 : (m_reader.GetStatus() != 0 ? CM_ERROR_HTTP_BAD_RESPONSE : aReason));
  }

 private:
  static constexpr long kConnectTimeoutSeconds = 30;

  // Keeps the channel while a sink that may release it is called.
  struct Hold {
    // Declared first in a callback, it is destroyed last, so the channel outlives the other
    // locals. Its release may delete the channel, so no member may be used afterwards.
    explicit Hold(HttpChannel* c) : c(c) { c->AddReference(); }
    ~Hold() { c->ReleaseReference(); }
    HttpChannel* c;
  };

  // Needs a transport. On failure it ends the request through Fail, whose sink may release the
  // channel; a caller without its own Hold must then return without touching members.
  CmResult Write(const std::string& aBytes) {
    CCmMessageBlock block(reinterpret_cast<const std::uint8_t*>(aBytes.data()), static_cast<std::uint32_t>(aBytes.size()));
    const CmResult r = m_transport->SendData(block, nullptr);
    if (r != 0) {
      Hold hold(this);
      Fail(r);
    }
    return r;
  }

  // The request is over: 0 with a whole answer, else why not. Before the
  // channel was reported up, a failure is its connect result.
  void Fail(CmResult aReason) {
    // Taking both sinks and clearing them first means the end is reported at most once: a nested
    // or later Fail finds null and stays silent. Closing before the callback lets the sink see a
    // channel that is already shut.
    ICmChannelSink* sink = m_sink;
    ICmTransportSink* dataSink = m_dataSink;
    m_sink = nullptr;
    m_dataSink = nullptr;
    Close();
    if (m_up) {
      if (dataSink != nullptr) dataSink->OnDisconnect(aReason, this);
    } else if (sink != nullptr) {
      // Zero would tell the sink it is connected, so an end without an error that comes before
      // m_up is turned into a close error.
      sink->OnConnect(aReason != 0 ? aReason : CM_ERROR_NETWORK_SOCKET_CLOSE, this, -1);
    }
  }

  // Each pointer is cleared before its object is called, so a re-entrant Close finds null and
  // releases nothing twice. It calls no sink itself, which lets the destructor use it.
  void Close() {
    if (m_connector != nullptr) {
      ICmConnector* c = m_connector;
      m_connector = nullptr;
      c->CancelConnect(0);
      c->ReleaseReference();
    }
    if (m_transport != nullptr) {
      ICmTransport* t = m_transport;
      m_transport = nullptr;
      t->Disconnect(0);
      t->ReleaseReference();
    }
  }

  CCmEnsureSingleThread m_est;
  std::uint32_t m_count = 0;
  CCmHttpUrl* m_url;
  CCmString m_method = "GET";
  std::vector<std::pair<CCmString, CCmString>> m_headers;
  ICmChannelSink* m_sink = nullptr;
  ICmTransportSink* m_dataSink = nullptr;  // the channel sink unless OpenWithSink moved it
  ICmConnector* m_connector = nullptr;
  ICmTransport* m_transport = nullptr;
  CCmHttpResponseReader m_reader;
  CmStoredTransportOptions m_stored;
  bool m_opened = false;
  // Never reset, even after closing: it decides whether Fail reports through OnConnect or
  // OnDisconnect.
  bool m_up = false;
  bool m_bodyEnded = false;
  bool m_headMayWait;
  bool m_methodChosen = false;
  bool m_headSent = false;
  bool m_rawBody = false;
  std::unique_ptr<std::string> m_proxyAuth;  // plain HTTP through a proxy
};

std::mutex g_proxyMu;
std::map<std::string, std::size_t> g_gatewayHosts;  // host, marks

}  // namespace

// Returns null for text it does not accept, else a URL holding one reference that the caller must
// release. The scheme must be lower-case http or https.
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
  // The last colon starts a port unless it lies inside brackets: "[::1]:8080" has port 8080, while
  // "[::1]" keeps the scheme's default.
  if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
    host = hostport.substr(0, colon);
    const std::string digits = hostport.substr(colon + 1);
    // At most five digits reach std::stoul, so it cannot throw or overflow; 65536 gets that far
    // and is refused by the range check.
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

void CCmHttpUrl::SetNameAndPort(const CCmString& aHost) {
  std::string host = aHost;
  const std::size_t close = host.rfind(']');
  const std::size_t colon = host.rfind(':');
  // "host:port" (or "[v6]:port") also moves the port; a bare v6 text is a host.
  if (colon != std::string::npos && (close == std::string::npos ? host.find(':') == colon : colon > close)) {
    const std::string digits = host.substr(colon + 1);
    // An unusable port leaves the old one in place, yet the host still moves: "h:99999" sets host
    // "h" and keeps the port.
    if (!digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos) {
      const unsigned long p = std::stoul(digits);
      if (p != 0 && p <= 0xFFFF) m_port = static_cast<std::uint16_t>(p);
    }
    host = host.substr(0, colon);
  }
  // These characters would change where the host ends in a URL or request, so such a name leaves
  // the current host as it was, without an error.
  if (host.empty() || !FitsOnOneLine(host) || host.find_first_of(" /?#@") != std::string::npos) return;
  m_host = host;
}

CCmChannelManager* CCmChannelManager::Instance() {
  static CCmChannelManager manager;
  return &manager;
}

// aUrl is overwritten without releasing what it held. On success the caller owns one reference; on
// failure it is null.
CmResult CCmChannelManager::CreateUrl(CCmHttpUrl*& aUrl, const CCmString& aText) {
  aUrl = CCmHttpUrl::Parse(aText);
  return aUrl != nullptr ? 0 : 30000001;
}

CmResult CCmChannelManager::CreateChannelHttpClient(ICmChannelHttpClient*& aChannel, CCmHttpUrl* aUrl,
                                                    std::uint32_t aFlag) {
  aChannel = nullptr;
  if (aUrl == nullptr) return 30000005;
  if (aFlag != 0 && aFlag != 2 && aFlag != 4) return 30000001;
  // Kinds 0 and 4 may hold the head back until the first block; kind 2 sends it on connecting.
  auto* channel = new HttpChannel(aUrl, aFlag == 0 || aFlag == 4);
  // The count starts at zero, so this first reference is the caller's to release.
  channel->AddReference();
  aChannel = channel;
  return 0;
}

// Takes effect for channels opened afterwards, as AsyncOpen asks for the factory; an empty one
// brings back the real connectors.
void CCmChannelManager::SetConnectorFactoryForTesting(ConnectorFactory aFactory) {
  std::lock_guard<std::mutex> lock(g_factoryMu);
  g_testFactory = std::move(aFactory);
}

int InitProxy(int) { return CM_OK; }

int RegisterProxyNotifaction(void*) { return CM_OK; }

int SetProxyUsernameAndPassword(const CCmString& aUser, const CCmString& aPassword) {
  platform::net::SetProxyCredentials(aUser, aPassword);
  return CM_OK;
}

int SetProxyList(const CCmString&, const CCmString& aProxies) {
  // Just the first entry is used: "a:80;b:81" sets "a:80". Without a separator the whole text is
  // taken.
  const std::size_t end = aProxies.find_first_of(";, ");
  platform::net::SetProxy(aProxies.substr(0, end));
  return CM_OK;
}

// Marks are counted, so a host marked twice stays until it is cleared twice. Clearing an unknown
// host does nothing, and an entry is erased at zero so that the map holds marked hosts only.
int SetSPAHostFlag(const CCmString& aHost, int aFlag) {
  std::lock_guard<std::mutex> lock(g_proxyMu);
  if (aFlag) {
    ++g_gatewayHosts[aHost];
  } else if (auto it = g_gatewayHosts.find(aHost); it != g_gatewayHosts.end() && --it->second == 0) {
    g_gatewayHosts.erase(it);
  }
  return CM_OK;
}

std::size_t SPAHostCountForTesting() {
  std::lock_guard<std::mutex> lock(g_proxyMu);
  return g_gatewayHosts.size();
}

// Marks a host at most once per object, however often it is called, so that Clear gives back
// exactly the marks this object added and leaves those of others.
void CCmSPAHostFlags::Flag(const CCmString& aHost) {
  for (const CCmString& h : m_hosts)
    if (h == aHost) return;
  m_hosts.push_back(aHost);
  SetSPAHostFlag(aHost, 1);
}

void CCmSPAHostFlags::Clear() {
  for (const CCmString& h : m_hosts) SetSPAHostFlag(h, 0);
  m_hosts.clear();
}

bool IsAuthDialogPopup() { return false; }

/*
 * Opens UDP, TCP and TLS connections on a run loop and then moves bytes over them. A connector
 * takes one attempt through address lookup, connect, an optional proxy tunnel and an optional TLS
 * handshake; an attempt that is not stopped ends in Finish, which hands the sink a transport or an
 * error. The transport reads and writes that socket from loop callbacks once OpenWithSink has
 * given it a sink. Both objects start with a count of zero and add and release a reference around
 * sink calls, so the caller must hold its own reference first, or that release destroys them.
 */
#include "outside/quorvan/cm_socket_connector.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "outside/quorvan/cm_data_check.h"
#include "outside/util/cm_ensure_single_thread.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_string.h"
#include "outside/util/cm_time_value.h"
#include "platform/base/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/net/tls_stream.h"

namespace {

// The largest datagram, and the read size of a stream.
constexpr std::size_t kReadSize = 65536;

// Guards g_redirects, which tests may fill on one thread while connectors look up on another.
std::mutex g_redirectMu;
std::map<std::pair<std::string, std::uint16_t>, std::pair<std::string, std::uint16_t>> g_redirects;

// A counted object of one thread.
class SingleThreadCount {
 public:
  // The count starts at 0, so the first Add gives 1 and the matching Release gives 0. A Release
  // without an Add before it would wrap to 4294967295 and not count as the last.
  std::uint32_t Add() {
    m_est.EnsureSingleThread();
    return ++m_count;
  }
  // True when this release was the last.
  bool Release(std::uint32_t& left) {
    m_est.EnsureSingleThread();
    left = --m_count;
    return left == 0;
  }

 private:
  CCmEnsureSingleThread m_est;
  std::uint32_t m_count = 0;
};

// The old status flags are read first so that adding O_NONBLOCK keeps them. FD_CLOEXEC keeps the
// socket from leaking into programs the process starts.
void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// One connected socket and its outgoing queue. m_fd is -1 once it is closed, and the methods test
// that before they touch the socket, since a sink callback may close it in the middle of a call.
class SocketTransport final : public ICmTransport {
 public:
  // The loop is that of the constructing thread, and the socket's events are handled there.
  SocketTransport(int fd, std::uint32_t kind) : m_fd(fd), m_kind(kind), m_loop(&platform::RunLoop::Current()) {
    SetNonBlocking(fd);
  }
  ~SocketTransport() override { Close(); }

  std::uint32_t AddReference() override { return m_count.Add(); }
  std::uint32_t ReleaseReference() override {
    std::uint32_t left = 0;
    if (m_count.Release(left)) delete this;
    return left;
  }

  // Everything goes through this TLS session, which has done its handshake.
  void SetTls(std::unique_ptr<platform::net::TlsStream> tls) { m_tls = std::move(tls); }

  // Bytes that go out before anything the caller sends.
  void QueueFirst(const std::string& bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }

  // Calling this again replaces the sink and keeps the one loop source. Bytes queued earlier, such
  // as a gateway header, make WantedEvents ask for writability, so they go out on the first
  // writable event.
  CmResult OpenWithSink(ICmTransportSink* aSink) override {
    if (m_fd < 0) return CM_ERROR_NETWORK_SOCKET_CLOSE;
    m_sink = aSink;
    if (m_source == 0)
      m_source = m_loop->AddFdSource(m_fd, WantedEvents(), [this](int revents) { OnReady(revents); });
    else
      m_loop->SetFdSourceEvents(m_source, WantedEvents());
    return 0;
  }

  CmResult SendData(CCmMessageBlock& aData, void*) override {
    if (m_fd < 0) return CM_ERROR_NETWORK_SOCKET_CLOSE;
    const std::uint8_t* bytes = aData.m_pReadPtr;
    std::size_t len = aData.GetTopLevelLength();
    // A datagram bypasses m_out: it must leave whole and by itself, while the queue joins
    // everything into one run of bytes.
    if (m_kind == CM_TRANSPORT_KIND_UDP) {
      if (m_check.IsOn()) {
        m_sealed.clear();
        m_check.AppendDatagram(bytes, len, m_sealed);
        bytes = m_sealed.data();
        len = m_sealed.size();
      }
      // On a connected UDP socket ECONNREFUSED reports an ICMP error caused by an earlier
      // datagram, so it does not count as a broken connection.
      if (::send(m_fd, bytes, len, MSG_NOSIGNAL) < 0 && errno != ECONNREFUSED) return CM_ERROR_NETWORK_SOCKET_CLOSE;
      return 0;
    }
    if (m_check.IsOn()) {
      // Refused before anything is queued, so an oversized message leaves no partial frame in the
      // stream.
      if (len > CCmDataCheck::kMaxFramePayload) return 30000001;
      m_check.AppendFrame(bytes, len, m_out);
    } else {
      m_out.insert(m_out.end(), bytes, bytes + len);
    }
    // Tries the socket at once instead of waiting for a writable event. What the kernel does not
    // take stays in m_out, and the call still returns 0; a failure inside Flush shows as m_fd
    // being -1.
    Flush();
    return m_fd < 0 ? CM_ERROR_NETWORK_SOCKET_CLOSE : 0;
  }

  CmResult GetOption(std::uint32_t aCommand, void* aArg) override {
    if (aArg == nullptr) return 30000005;
    switch (aCommand) {
      case CM_OPT_TRANSPORT_LOCAL_ADDR:
      case CM_OPT_TRANSPORT_PEER_ADDR: {
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        // getpeername and getsockname have the same signature, so one code path serves both
        // commands.
        auto* name = aCommand == CM_OPT_TRANSPORT_PEER_ADDR ? &getpeername : &getsockname;
        if (m_fd < 0 || name(m_fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 30000001;
        auto* out = static_cast<CCmInetAddr*>(aArg);
        std::uint16_t port = 0;
        char text[INET6_ADDRSTRLEN] = {};
        if (ss.ss_family == AF_INET) {
          const auto* in = reinterpret_cast<const sockaddr_in*>(&ss);
          inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
          port = ntohs(in->sin_port);
        } else {
          const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&ss);
          inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
          port = ntohs(in6->sin6_port);
        }
        *out = CCmInetAddr(text, port);
        return 0;
      }
      case CM_OPT_TRANSPORT_TCP_KEEPALIVE:
        *static_cast<signed char*>(aArg) = IsAlive() ? 1 : 0;
        return 0;
      case CM_OPT_TRANSPORT_TRAN_TYPE:
        *static_cast<std::uint32_t*>(aArg) = m_kind;
        return 0;
      default:
        return m_stored.Get(aCommand, aArg);
    }
  }

  CmResult SetOption(std::uint32_t aCommand, void* aArg) override {
    switch (aCommand) {
      // The reader is reset on a real change of state only. Switching on a check that is already
      // on keeps a frame that has arrived in part; dropping it would lose the frame boundaries.
      case CM_OPT_TRANSPORT_DATA_CHECK:
        if (aArg == nullptr) return 30000005;
        // A stream is checked from the next byte on.
        if (*static_cast<bool*>(aArg) != m_check.IsOn()) m_checkReader.Reset();
        m_check.SetOn(*static_cast<bool*>(aArg));
        return 0;
      case CM_OPT_TRANSPORT_DATA_CHECK_KEY:
      case CM_OPT_TRANSPORT_DATA_CHECK_KEY2:
        if (aArg == nullptr) return 30000005;
        m_check.SetKey(aCommand == CM_OPT_TRANSPORT_DATA_CHECK_KEY ? 1 : 2, *static_cast<CCmString*>(aArg));
        return 0;
      default:
        return m_stored.Set(aCommand, aArg);
    }
  }

  // The sink is cleared before closing, so a transport its owner disconnects makes no OnDisconnect
  // call.
  CmResult Disconnect(CmResult) override {
    m_sink = nullptr;
    Close();
    return 0;
  }

 private:
  // Without a sink nothing is read and incoming data waits in the kernel. Writability is asked for
  // only while bytes are queued, as an idle socket is nearly always writable and would keep waking
  // the loop.
  int WantedEvents() const {
    int events = m_sink != nullptr ? platform::RunLoop::kReadable : 0;
    if (!m_out.empty()) events |= platform::RunLoop::kWritable;
    return events;
  }

  // A poll that does not wait, asking for the peer's hang-up; poll reports errors unasked. A
  // result of 0 means none of these is pending. UDP has no connection to lose, so an open socket
  // is enough.
  bool IsAlive() const {
    if (m_fd < 0) return false;
    if (m_kind == CM_TRANSPORT_KIND_UDP) return true;
    pollfd p{m_fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 0;
  }

  // May be called repeatedly. The source goes before the descriptor is closed, because the system
  // may give the same number to the next socket opened.
  void Close() {
    if (m_source != 0) m_loop->RemoveFdSource(m_source);
    m_source = 0;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_out.clear();
  }

  // Sends from the front of the queue until it is empty or the socket is full. With 10 bytes
  // queued and 4 taken, 6 stay and are tried again; on EAGAIN they wait, m_blocked is set, and a
  // later writable event comes back here. When they are gone the sink gets one OnSend.
  void Flush() {
    while (!m_out.empty()) {
      if (m_tls) {
        std::size_t put = 0;
        const auto io = m_tls->Write(m_out.data(), m_out.size(), put);
        if (io == platform::net::TlsStream::Io::kDone) {
          m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(put));
          continue;
        }
        if (io == platform::net::TlsStream::Io::kWantRead || io == platform::net::TlsStream::Io::kWantWrite) {
          m_blocked = true;
          break;
        }
        Lost();
        return;
      }
      const ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL);
      if (n > 0) {
        m_out.erase(m_out.begin(), m_out.begin() + n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        m_blocked = true;
        break;
      }
      if (n < 0 && errno == EINTR) continue;
      Lost();
      return;
    }
    if (m_source != 0) m_loop->SetFdSourceEvents(m_source, WantedEvents());
    // Send-ready only after the socket held data back: a send that went
    // out at once gets no call (the sink may send again from it).
    if (m_blocked && m_out.empty()) {
      // Cleared before the call: the sink may send from OnSend and block again, and clearing
      // afterwards would wipe that new mark and lose the next OnSend.
      m_blocked = false;
      if (m_sink != nullptr) m_sink->OnSend(this, nullptr);
    }
  }

  // The sink is taken out first, so it hears of the loss once, and it finds the socket already
  // closed when it does.
  void Lost() {
    ICmTransportSink* sink = m_sink;
    m_sink = nullptr;
    Close();
    if (sink != nullptr) sink->OnDisconnect(CM_ERROR_NETWORK_SOCKET_CLOSE, this);
  }

  void OnReady(int revents) {
    AddReference();  // the sink may release us from its callback
    // Writing comes first and may lose the connection, hence the fresh m_fd test before reading.
    // An error that arrives with readability is left to Read, so data received before the break
    // still reaches the sink.
    if ((revents & platform::RunLoop::kWritable) && m_fd >= 0) Flush();
    if ((revents & platform::RunLoop::kReadable) && m_fd >= 0 && m_sink != nullptr) Read();
    else if ((revents & platform::RunLoop::kError) && m_fd >= 0 && m_kind != CM_TRANSPORT_KIND_UDP) Lost();
    ReleaseReference();
  }

  void Read() {
    // One buffer for the connection's life: a read per message must not
    // allocate and clear 64 KiB.
    if (m_readBuf.empty()) m_readBuf.resize(kReadSize);
    std::vector<std::uint8_t>& buf = m_readBuf;
    if (m_tls) {
      // Everything libssl can decrypt now: nothing may wait in its buffer
      // for a readiness that will not come.
      while (m_fd >= 0 && m_sink != nullptr) {
        std::size_t got = 0;
        const auto io = m_tls->Read(buf.data(), buf.size(), got);
        if (io == platform::net::TlsStream::Io::kDone) {
          Deliver(buf.data(), got);
          continue;
        }
        if (io == platform::net::TlsStream::Io::kWantRead || io == platform::net::TlsStream::Io::kWantWrite) return;
        Lost();
        return;
      }
      return;
    }
    // One read per event for a plain socket; whatever remains in the kernel makes it readable
    // again.
    const ssize_t n = ::recv(m_fd, buf.data(), buf.size(), 0);
    if (n > 0) {
      Deliver(buf.data(), static_cast<std::size_t>(n));
      return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // A UDP peer without a listener answers with an ICMP error: the
    // connection stays, as datagrams may yet be answered.
    if (n < 0 && m_kind == CM_TRANSPORT_KIND_UDP) return;
    Lost();
  }

  // What was read, to the sink: as it came, or checked, without its tags
  // and, on a stream, as the frames that were sent.
  void Deliver(const std::uint8_t* data, std::size_t n) {
    if (!m_check.IsOn()) {
      CCmMessageBlock block(data, static_cast<std::uint32_t>(n));
      m_sink->OnReceive(block, this, nullptr);
      return;
    }
    if (m_kind == CM_TRANSPORT_KIND_UDP) {
      // The tag follows the payload, so a datagram shorter than a tag cannot be checked. It is
      // dropped, as is one that fails Verify, and the connection stays.
      if (n < CCmDataCheck::kTagSize) return;
      const std::size_t payload = n - CCmDataCheck::kTagSize;
      if (!m_check.Verify(data, payload, data + payload)) return;
      CCmMessageBlock block(data, static_cast<std::uint32_t>(payload));
      m_sink->OnReceive(block, this, nullptr);
      return;
    }
    // One read may hold several frames or part of one; the reader keeps the part for the next
    // call. The callback returns false once the sink has closed or left the transport, which ends
    // the feeding.
    const auto result = m_checkReader.Feed(m_check, data, n, [this](const std::uint8_t* p, std::size_t len) {
      CCmMessageBlock block(p, static_cast<std::uint32_t>(len));
      m_sink->OnReceive(block, this, nullptr);
      return m_fd >= 0 && m_sink != nullptr;
    });
    // Unlike a bad datagram, a bad frame ends the connection: nothing after it shows where the
    // next frame begins.
    if (result == CCmDataCheckReader::Result::kBroken && m_fd >= 0) Lost();
  }

  SingleThreadCount m_count;
  int m_fd;
  std::uint32_t m_kind;
  CmStoredTransportOptions m_stored;
  platform::RunLoop* m_loop;
  platform::RunLoop::SourceId m_source = 0;
  ICmTransportSink* m_sink = nullptr;
  // Stream bytes not yet taken by the socket, already framed if the check was on when they were
  // queued.
  std::vector<std::uint8_t> m_out;
  bool m_blocked = false;  // data waited for the socket
  std::vector<std::uint8_t> m_readBuf;
  std::unique_ptr<platform::net::TlsStream> m_tls;
  CCmDataCheck m_check;
  CCmDataCheckReader m_checkReader;
  // Scratch space for a checked datagram, kept as a member so that its memory is reused between
  // sends.
  std::vector<std::uint8_t> m_sealed;
};

// One connection attempt at a time, run on the loop of the thread that calls AsycConnect. It owns
// the socket until Finish passes it to a transport.
class SocketConnector final : public ICmConnector {
 public:
  SocketConnector(std::uint32_t type, std::uint32_t kind) : m_type(type), m_kind(kind) {}
  // Through an HTTP proxy: the peer given to AsycConnect is the proxy,
  // which is asked for a tunnel to host:port before anything else.
  void SetTunnel(const std::string& host, std::uint16_t port, const std::string& authorization) {
    m_tunnelHost = host;
    m_tunnelPort = port;
    m_tunnelAuth = authorization;
  }
  ~SocketConnector() override { Stop(); }

  std::uint32_t AddReference() override { return m_count.Add(); }
  std::uint32_t ReleaseReference() override {
    std::uint32_t left = 0;
    if (m_count.Release(left)) delete this;
    return left;
  }
  bool IsConnector() override { return true; }

  void AsycConnect(ICmAcceptorConnectorSink* aSink, const CCmInetAddr& aAddrPeer, CCmTimeValue* aTimeout,
                   CCmInetAddr*) override {
    // A new call abandons the attempt before it, including its timer and any name still being
    // resolved.
    Stop();
    m_sink = aSink;
    m_loop = &platform::RunLoop::Current();
    m_header = aAddrPeer.HasHttpHeader() ? std::string(aAddrPeer.GetHttpHeader()) : std::string();
    // The certificate must be the one of the host that was meant, also
    // when a test redirects the connection.
    m_host = aAddrPeer.GetHostName().empty() ? std::string(aAddrPeer.GetIpDisplayName())
                                             : std::string(aAddrPeer.GetHostName());
    if (!m_tunnelHost.empty()) m_host = m_tunnelHost;
    m_tunnelState = m_tunnelHost.empty() ? kNoTunnel : kTunnelToAsk;
    std::string host = aAddrPeer.GetIpDisplayName();
    std::uint16_t port = aAddrPeer.GetPort();
    {
      // The address text is looked up first, then the host name. The lookup is one step: a
      // redirect's target is not looked up again.
      std::lock_guard<std::mutex> lock(g_redirectMu);
      auto it = g_redirects.find({host, port});
      if (it == g_redirects.end() && !aAddrPeer.GetHostName().empty())
        it = g_redirects.find({aAddrPeer.GetHostName(), port});
      if (it != g_redirects.end()) {
        host = it->second.first;
        port = it->second.second;
      }
    }
    // The timer runs from here to Finish, so it covers resolving, connecting, the tunnel and the
    // handshake together. A null or zero time-out sets no limit.
    if (aTimeout != nullptr && aTimeout->GetTotalInUsec() > 0)
      m_timer = m_loop->AddTimer(std::chrono::microseconds(aTimeout->GetTotalInUsec()), platform::Duration::zero(),
                                 [this] {
                                   m_timer = 0;
                                   Finish(CM_ERROR_NETWORK_CONNECT_TIMEOUT);
                                 });
    sockaddr_storage ss{};
    socklen_t len = 0;
    // AI_NUMERICHOST accepts literal addresses and fails for names without asking a resolver, so
    // this call does not hold up the loop.
    if (Lookup(host, port, AI_NUMERICHOST, ss, len)) {
      ConnectTo(ss, len);
      return;
    }
    // A name: resolved on a thread of its own, so the loop never waits
    // for the resolver.
    auto token = std::make_shared<bool>(true);
    m_resolving = token;
    platform::RunLoop* loop = m_loop;
    const int socktype = m_kind == CM_TRANSPORT_KIND_UDP ? SOCK_DGRAM : SOCK_STREAM;
    try {
      std::thread([token, loop, host, port, socktype, this] {
        sockaddr_storage found{};
        socklen_t foundLen = 0;
        const bool ok = LookupAs(host, port, 0, socktype, found, foundLen);
        loop->PostTask([token, ok, found, foundLen, this] {
          if (!*token) return;  // cancelled or destroyed meanwhile
          m_resolving.reset();
          if (!ok) {
            Finish(CM_ERROR_NETWORK_DNS_FAILURE);
            return;
          }
          ConnectTo(found, foundLen);
        });
      }).detach();
    } catch (const std::system_error&) {
      // No thread could be started, so no answer will come; the failure is reported from the loop
      // instead.
      m_resolving.reset();
      Later(CM_ERROR_NETWORK_DNS_FAILURE);
    }
  }

  void CancelConnect(CmResult) override {
    m_sink = nullptr;
    Stop();
  }

 private:
  static bool LookupAs(const std::string& host, std::uint16_t port, int flags, int socktype, sockaddr_storage& ss,
                       socklen_t& len) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socktype;
    hints.ai_flags = flags;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    // Only the first address found is used; the others are not tried if it fails to connect.
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || res == nullptr) return false;
    std::memcpy(&ss, res->ai_addr, res->ai_addrlen);
    len = res->ai_addrlen;
    freeaddrinfo(res);
    return true;
  }
  bool Lookup(const std::string& host, std::uint16_t port, int flags, sockaddr_storage& ss, socklen_t& len) const {
    return LookupAs(host, port, flags, m_kind == CM_TRANSPORT_KIND_UDP ? SOCK_DGRAM : SOCK_STREAM, ss, len);
  }

  void ConnectTo(const sockaddr_storage& ss, socklen_t len) {
    const bool udp = m_kind == CM_TRANSPORT_KIND_UDP;
    m_fd = ::socket(ss.ss_family, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (m_fd < 0) {
      Later(CM_ERROR_NETWORK_CONNECT_ERROR);
      return;
    }
    SetNonBlocking(m_fd);
    if (!udp) {
      // Media and session messages are small and must not wait for ACKs.
      const int one = 1;
      setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    const int rc = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&ss), len);
    // EINPROGRESS is the normal start of a non-blocking TCP connect. On other errors the socket
    // stays open until Finish calls Stop.
    if (rc != 0 && errno != EINPROGRESS) {
      Later(CM_ERROR_NETWORK_CONNECT_ERROR);
      return;
    }
    // Connecting a UDP socket merely sets its peer and completes at once. With a tunnel or TLS
    // still to do, even an immediate connect waits for the writable event, which drives those
    // steps.
    if (rc == 0 && !UsesTls() && m_tunnelState == kNoTunnel) {
      Later(0);
      return;
    }
    m_source = m_loop->AddFdSource(m_fd, platform::RunLoop::kWritable, [this](int) { OnWritable(); });
  }

  // The indication never comes from inside AsycConnect.
  void Later(CmResult reason) {
    m_later = m_loop->AddTimer(platform::Duration::zero(), platform::Duration::zero(), [this, reason] {
      m_later = 0;
      Finish(reason);
    });
  }

  bool UsesTls() const {
    // For a gateway the lowest bit of the type turns TLS off: type 2 (binary 10) uses TLS, type 3
    // (binary 11) does not.
    return m_kind == CM_TRANSPORT_KIND_TLS || (m_kind == CM_TRANSPORT_KIND_GATEWAY && !(m_type & 0x1));
  }

  // Runs for each event on the socket, readable ones too, and picks the step by state: a handshake
  // under way, an awaited proxy answer, or else the outcome of the connect.
  void OnWritable() {
    if (m_tls) {
      Shake();
      return;
    }
    if (m_tunnelState == kTunnelAsked) {
      ReadTunnelAnswer();
      return;
    }
    int err = 0;
    socklen_t len = sizeof err;
    // Writability alone does not mean success, since a failed connect also makes the socket
    // writable. SO_ERROR tells them apart.
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err != 0) {
      Finish(CM_ERROR_NETWORK_CONNECT_ERROR);
      return;
    }
    if (m_tunnelState == kTunnelToAsk) {
      AskForTunnel();
      return;
    }
    AfterTunnel();
  }

  void AskForTunnel() {
    // A colon marks an IPv6 address, which needs brackets to set off the port: ::1 with port 443
    // becomes [::1]:443.
    std::string target = m_tunnelHost.find(':') != std::string::npos ? "[" + m_tunnelHost + "]" : m_tunnelHost;
    target += ":" + std::to_string(m_tunnelPort);
    std::string ask = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!m_tunnelAuth.empty()) ask += "Proxy-Authorization: " + m_tunnelAuth + "\r\n";
    ask += "\r\n";
    // A fresh connection takes a few hundred bytes at once.
    if (::send(m_fd, ask.data(), ask.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ask.size())) {
      Finish(CM_ERROR_NETWORK_CONNECT_ERROR);
      return;
    }
    m_tunnelState = kTunnelAsked;
    m_loop->SetFdSourceEvents(m_source, platform::RunLoop::kReadable);
  }

  // The proxy's answer head, and not a byte past it: what follows is the
  // server's.
  void ReadTunnelAnswer() {
    char buf[kMaxTunnelAnswer];
    // MSG_PEEK leaves the bytes in the socket until the whole head is there, so an incomplete
    // answer needs no buffer of its own.
    const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_PEEK);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
      Finish(CM_ERROR_NETWORK_CONNECT_ERROR);
      return;
    }
    const std::string seen(buf, static_cast<std::size_t>(n));
    const std::size_t end = seen.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (seen.size() >= sizeof buf) Finish(platform::net::kProxyTunnelRefused);
      return;
    }
    // For "HTTP/1.1 200 OK" and its blank line, end is 15 and take is 19; a byte at offset 19
    // stays for TLS or the transport. The status is the three characters from offset 9.
    const std::size_t take = end + 4;
    if (::recv(m_fd, buf, take, 0) != static_cast<ssize_t>(take)) {
      Finish(CM_ERROR_NETWORK_CONNECT_ERROR);
      return;
    }
    // "HTTP/1.x 200 ..."
    const std::string status = seen.size() > 12 && seen.compare(0, 7, "HTTP/1.") == 0 && seen[8] == ' ' &&
                                       (seen[12] == ' ' || seen[12] == '\r')
                                   ? seen.substr(9, 3)
                                   : std::string();
    if (status != "200") {
      Finish(status == "407" ? platform::net::kProxyAuthRefused : platform::net::kProxyTunnelRefused);
      return;
    }
    m_tunnelState = kNoTunnel;
    AfterTunnel();
  }

  void AfterTunnel() {
    if (!UsesTls()) {
      Finish(0);
      return;
    }
    m_tls = platform::net::TlsStream::Client(m_fd, m_host);
    if (!m_tls) {
      Finish(platform::net::kTlsHandshakeFailed);
      return;
    }
    Shake();
  }

  // Called again for each event until the handshake is done or fails. The source is switched to
  // the direction TLS waits for, since the wrong one could stall it or wake it for nothing.
  void Shake() {
    switch (m_tls->Handshake()) {
      case platform::net::TlsStream::Io::kDone:
        Finish(0);
        return;
      case platform::net::TlsStream::Io::kWantRead:
        m_loop->SetFdSourceEvents(m_source, platform::RunLoop::kReadable);
        return;
      case platform::net::TlsStream::Io::kWantWrite:
        m_loop->SetFdSourceEvents(m_source, platform::RunLoop::kWritable);
        return;
      default:
        Finish(m_tls->Failure());
        return;
    }
  }

  void Finish(CmResult reason) {
    ICmAcceptorConnectorSink* sink = m_sink;
    m_sink = nullptr;
    SocketTransport* transport = nullptr;
    if (reason == 0 && m_fd >= 0) {
      transport = new SocketTransport(m_fd, m_kind);
      // Ownership moves to the transport; without this Stop would close the socket it has just
      // been given.
      m_fd = -1;
      if (m_tls) transport->SetTls(std::move(m_tls));
      // Queued as raw bytes, ahead of what the sink sends and outside any data check turned on
      // later.
      if (!m_header.empty()) transport->QueueFirst(m_header);
      transport->AddReference();
    }
    Stop();
    if (reason == 0 && transport == nullptr) reason = CM_ERROR_NETWORK_CONNECT_ERROR;
    AddReference();  // the sink may drop us from its callback
    if (sink != nullptr) sink->OnConnectIndication(reason, transport, this);
    // Drops the reference held during the callback. A sink that keeps the transport must have
    // added its own; otherwise this closes the connection.
    if (transport != nullptr) transport->ReleaseReference();
    ReleaseReference();
  }

  // Releases everything the attempt holds and may be called at any stage, also before the first
  // connect, when m_loop is null. The TLS session goes before the descriptor it works on.
  void Stop() {
    if (m_loop != nullptr) {
      if (m_source != 0) m_loop->RemoveFdSource(m_source);
      if (m_timer != 0) m_loop->CancelTimer(m_timer);
      if (m_later != 0) m_loop->CancelTimer(m_later);
    }
    if (m_resolving) *m_resolving = false;
    m_resolving.reset();
    m_source = 0;
    m_timer = 0;
    m_later = 0;
    m_tls.reset();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

  SingleThreadCount m_count;
  std::uint32_t m_type;
  std::uint32_t m_kind;
  ICmAcceptorConnectorSink* m_sink = nullptr;
  platform::RunLoop* m_loop = nullptr;
  platform::RunLoop::SourceId m_source = 0;
  platform::RunLoop::TimerId m_timer = 0;
  // A zero-delay timer that carries a result found inside AsycConnect out to the loop.
  platform::RunLoop::TimerId m_later = 0;
  // Set while a name is being resolved; false once the answer is unwanted.
  std::shared_ptr<bool> m_resolving;
  int m_fd = -1;
  std::string m_header;
  std::string m_host;
  std::unique_ptr<platform::net::TlsStream> m_tls;
  static constexpr std::size_t kMaxTunnelAnswer = 16 * 1024;
  // Without a proxy the state stays kNoTunnel. With one it goes from kTunnelToAsk to kTunnelAsked,
  // and back to kNoTunnel after a 200.
  enum TunnelState { kNoTunnel, kTunnelToAsk, kTunnelAsked };
  std::string m_tunnelHost;
  std::uint16_t m_tunnelPort = 0;
  std::string m_tunnelAuth;
  TunnelState m_tunnelState = kNoTunnel;
};

}  // namespace

ICmConnector* CreateSocketConnector(std::uint32_t aType, std::uint32_t aKind) {
  switch (aKind) {
    case CM_TRANSPORT_KIND_UDP:
    case CM_TRANSPORT_KIND_TCP:
    case CM_TRANSPORT_KIND_TLS:
    case CM_TRANSPORT_KIND_GATEWAY:
      return new SocketConnector(aType, aKind);
    default:
      return nullptr;
  }
}

ICmConnector* CreateSocketConnectorThroughProxy(std::uint32_t aType, std::uint32_t aKind, const std::string& aHost,
                                               std::uint16_t aPort, const std::string& aAuthorization) {
  if (aKind != CM_TRANSPORT_KIND_TCP && aKind != CM_TRANSPORT_KIND_TLS) return nullptr;
  // Both texts are pasted into the CONNECT request, where a line break would start a new header.
  // The host may not hold a space either, but the authorization may, as in "Basic abc". The
  // lengths 4 and 3 are given because a C string would end at the NUL and leave it out of the set.
  if (aHost.empty() || aHost.find_first_of(std::string(" \r\n\0", 4)) != std::string::npos ||
      aAuthorization.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
    return nullptr;
  auto* c = new SocketConnector(aType, aKind);
  c->SetTunnel(aHost, aPort, aAuthorization);
  return c;
}

ICmTransport* CreateSocketTransportForFd(int aFd, std::uint32_t aKind) {
  if (aFd < 0) return nullptr;
  return new SocketTransport(aFd, aKind);
}

void SetSocketRedirectForTesting(const char* aHost, std::uint16_t aPort, const char* aToHost, std::uint16_t aToPort) {
  if (aHost == nullptr || aToHost == nullptr) return;
  std::lock_guard<std::mutex> lock(g_redirectMu);
  // Setting the same host and port again replaces the earlier target.
  g_redirects[{aHost, aPort}] = {aToHost, aToPort};
}

void ResetSocketRedirectsForTesting() {
  std::lock_guard<std::mutex> lock(g_redirectMu);
  g_redirects.clear();
}

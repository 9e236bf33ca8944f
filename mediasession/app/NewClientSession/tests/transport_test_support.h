// Loopback servers for transport tests, on the test thread's run loop: a
// UDP and a TCP listener on free loopback ports whose connections answer
// STUN checks (a stunlib operator in answer mode with the client's ICE
// strings swapped), or stay silent, or hold their answers until released.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "mediasession/app/NewClientSession/MmStunBindOperator.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_message_block.h"
#include "platform/base/run_loop.h"

namespace transport_testing {

// The client's strings; the responder uses them the other way round.
inline const char* kPwd = "client-pwd";
inline const char* kUfrag = "cu";
inline const char* kPeerPwd = "server-pwd";
inline const char* kPeerUfrag = "su";

enum class Answer { kAnswer, kSilent, kHold };

// One server-side connection: answers (or keeps) what arrives.
class StunPeer final : public ICmTransportSink {
 public:
  StunPeer(ICmTransport* t, bool udp, Answer answer) : m_op(STUN_BIND_MODE_ANSWER), m_answer(answer) {
    m_t = t;
    m_op.Initialize(kPeerPwd, kPeerUfrag, kPwd, kUfrag, udp ? 1 : 0);
    m_t->OpenWithSink(this);
  }
  ~StunPeer() override {
    if (m_t) m_t->Disconnect(0);
  }
  void OnReceive(CCmMessageBlock& data, ICmTransport*, void*) override {
    ++received;
    receivedAt.push_back(platform::RunLoop::Current().Now());
    bytes.insert(bytes.end(), data.m_pReadPtr, data.m_pWritePtr);
    if (m_answer == Answer::kSilent) return;
    held.emplace_back(data.m_pReadPtr, data.m_pWritePtr);
    if (m_answer == Answer::kAnswer) Release();
  }
  void OnSend(ICmTransport*, void*) override {}
  void OnDisconnect(CmResult, ICmTransport*) override {
    closed = true;
    m_t = nullptr;
  }
  // Answers everything held.
  void Release() {
    m_answer = Answer::kAnswer;
    for (auto& h : held) {
      CCmMessageBlock block(h.data(), static_cast<std::uint32_t>(h.size()));
      if (m_t) m_op.ProcessStunMessage(block, m_t.Get());
    }
    held.clear();
  }

  int received = 0;
  std::vector<platform::Duration> receivedAt;
  std::vector<std::uint8_t> bytes;
  std::vector<std::vector<std::uint8_t>> held;
  bool closed = false;

 private:
  CCmComAutoPtr<ICmTransport> m_t;
  CMmStunBindOperator m_op;
  Answer m_answer;
};

inline std::uint16_t PortOf(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

inline int BindLoopback(int type) {
  const int fd = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return fd;
}

// UDP: the first datagram's sender becomes the one peer.
class UdpServer {
 public:
  explicit UdpServer(Answer answer) : m_answer(answer) {
    m_fd = BindLoopback(SOCK_DGRAM);
    port = PortOf(m_fd);
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) { First(); });
  }
  ~UdpServer() {
    if (m_src) platform::RunLoop::Current().RemoveFdSource(m_src);
    peer.reset();
    if (m_fd >= 0) ::close(m_fd);
  }
  std::uint16_t port = 0;
  std::unique_ptr<StunPeer> peer;

 private:
  void First() {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    std::uint8_t buf[2048];
    const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, MSG_PEEK, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return;
    ::connect(m_fd, reinterpret_cast<sockaddr*>(&from), len);
    platform::RunLoop::Current().RemoveFdSource(m_src);
    m_src = 0;
    ICmTransport* t = CreateSocketTransportForFd(m_fd, CM_TRANSPORT_KIND_UDP);
    m_fd = -1;
    peer = std::make_unique<StunPeer>(t, true, m_answer);
  }
  Answer m_answer;
  int m_fd = -1;
  platform::RunLoop::SourceId m_src = 0;
};

// TCP: every accepted connection gets a peer.
class TcpServer {
 public:
  explicit TcpServer(Answer answer) : m_answer(answer) {
    m_fd = BindLoopback(SOCK_STREAM);
    ::listen(m_fd, 8);
    port = PortOf(m_fd);
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) { Accept(); });
  }
  ~TcpServer() {
    platform::RunLoop::Current().RemoveFdSource(m_src);
    peers.clear();
    ::close(m_fd);
  }
  std::uint16_t port = 0;
  std::vector<std::unique_ptr<StunPeer>> peers;

 private:
  void Accept() {
    const int c = ::accept(m_fd, nullptr, nullptr);
    if (c < 0) return;
    const int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    peers.push_back(std::make_unique<StunPeer>(CreateSocketTransportForFd(c, CM_TRANSPORT_KIND_TCP), false, m_answer));
  }
  Answer m_answer;
  int m_fd;
  platform::RunLoop::SourceId m_src;
};

// A port that refuses: bound, never listened on.
class RefusingPort {
 public:
  RefusingPort() : m_fd(BindLoopback(SOCK_STREAM)), port(PortOf(m_fd)) {}
  ~RefusingPort() { ::close(m_fd); }

 private:
  int m_fd;

 public:
  std::uint16_t port;
};

// Runs what is ready until pred holds (loopback delivery needs no time).
template <class Pred>
bool PumpUntil(Pred pred, int rounds = 2000) {
  for (int i = 0; i < rounds; ++i) {
    if (pred()) return true;
    platform::RunLoop::Current().RunUntilIdle();
  }
  return pred();
}

}  // namespace transport_testing

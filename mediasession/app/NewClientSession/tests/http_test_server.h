// A plain HTTP listener on a loopback port for tests of the controller
// request, on the test thread's run loop.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/testing/loopback_listener.h"

namespace transport_testing {

// A plain HTTP listener on a loopback port: each connection's request is
// kept and answered once it is complete, or the connection is closed.
class HttpServer {
 public:
  using Reply = std::function<std::string(std::size_t connection, const std::string& request)>;
  HttpServer() {
    m_fd = qvx_testing::ListenOnLoopback(&port, SOCK_NONBLOCK);
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) { Accept(); });
  }
  ~HttpServer() {
    for (auto& c : m_conns) Close(*c);
    platform::RunLoop::Current().RemoveFdSource(m_src);
    ::close(m_fd);
  }
  std::uint16_t port = 0;
  std::vector<std::string> requests;
  Reply reply;  // empty answer: the connection is closed unanswered

 private:
  struct Conn {
    int fd = -1;
    platform::RunLoop::SourceId src = 0;
    std::string read;
    std::size_t index = 0;
  };
  void Close(Conn& c) {
    if (c.src) platform::RunLoop::Current().RemoveFdSource(c.src);
    c.src = 0;
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
  }
  void Accept() {
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
    if (fd < 0) return;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_conns.push_back(std::make_unique<Conn>());
    Conn* c = m_conns.back().get();
    c->fd = fd;
    c->index = m_conns.size() - 1;
    c->src = platform::RunLoop::Current().AddFdSource(fd, platform::RunLoop::kReadable, [this, c](int) { Step(*c); });
  }
  void Step(Conn& c) {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(c.fd, buf, sizeof buf)) > 0) c.read.append(buf, static_cast<std::size_t>(n));
    if (n == 0) {
      Close(c);
      return;
    }
    if (c.read.size() < 4 || c.read.compare(c.read.size() - 4, 4, "\r\n\r\n") != 0) return;
    requests.push_back(c.read);
    const std::string out = reply ? reply(c.index, c.read) : std::string();
    if (out.empty()) {
      Close(c);
      return;
    }
    (void)::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL);
    Close(c);
  }
  int m_fd = -1;
  platform::RunLoop::SourceId m_src = 0;
  std::vector<std::unique_ptr<Conn>> m_conns;
};

}  // namespace transport_testing

// SilentServer: a TCP server of the test's own on 127.0.0.1 that accepts
// every connection on the current thread's run loop and never sends a
// byte, as a web server that hangs would. Connections stay open until the
// object goes; the peer closing one is seen.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/testing/loopback_listener.h"

namespace qvx_testing {

class SilentServer {
 public:
  SilentServer() {
    listener_ = ListenOnLoopback(&port_, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (listener_ < 0) return;
    source_ = platform::RunLoop::Current().AddFdSource(listener_, platform::RunLoop::kReadable, [this](int) {
      for (int fd; (fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        Connection c{fd, 0};
        connections_.push_back(c);
        const size_t i = connections_.size() - 1;
        connections_[i].source =
            platform::RunLoop::Current().AddFdSource(fd, platform::RunLoop::kReadable, [this, i](int) { Drain(i); });
      }
    });
  }
  ~SilentServer() {
    auto& loop = platform::RunLoop::Current();
    for (const Connection& c : connections_) {
      if (c.source != 0) loop.RemoveFdSource(c.source);
      if (c.fd >= 0) ::close(c.fd);
    }
    if (source_ != 0) loop.RemoveFdSource(source_);
    if (listener_ >= 0) ::close(listener_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // 0 when no socket could be had.
  std::uint16_t port() const { return port_; }
  int accepted() const { return int(connections_.size()); }
  // Connections the client has closed.
  int closed() const {
    int n = 0;
    for (const Connection& c : connections_) n += c.fd < 0 ? 1 : 0;
    return n;
  }

 private:
  struct Connection {
    int fd;
    platform::RunLoop::SourceId source;
  };
  // What the client asks is read and ignored; its end of file closes ours.
  void Drain(size_t i) {
    Connection& c = connections_[i];
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
      if (n > 0) continue;
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      platform::RunLoop::Current().RemoveFdSource(c.source);
      ::close(c.fd);
      c = Connection{-1, 0};
      return;
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  platform::RunLoop::SourceId source_ = 0;
  std::vector<Connection> connections_;
};

}  // namespace qvx_testing

// A plain HTTP server for tests on a free loopback port, on the current
// thread's run loop: it takes one connection at a time and records what it
// sends; once reply, shown what was read so far, answers something, it
// sends that and closes the connection.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/base/testing/loopback_listener.h"

namespace qvx_testing {

class ScriptedHttpServer {
 public:
  using Reply = std::function<std::string(const std::string& readSoFar)>;
  ScriptedHttpServer() {
    m_fd = qvx_testing::ListenOnLoopback(&port, SOCK_NONBLOCK);
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) { Accept(); });
  }
  ~ScriptedHttpServer() {
    CloseConn();
    platform::RunLoop::Current().RemoveFdSource(m_src);
    ::close(m_fd);
  }
  std::uint16_t port = 0;
  std::string read;
  Reply reply;

 private:
  void CloseConn() {
    if (m_connSrc) platform::RunLoop::Current().RemoveFdSource(m_connSrc);
    m_connSrc = 0;
    if (m_conn >= 0) ::close(m_conn);
    m_conn = -1;
  }
  void Accept() {
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
    if (fd < 0) return;
    CloseConn();
    m_conn = fd;
    m_connSrc = platform::RunLoop::Current().AddFdSource(fd, platform::RunLoop::kReadable, [this](int) { Step(); });
  }
  void Step() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(m_conn, buf, sizeof buf)) > 0) read.append(buf, static_cast<std::size_t>(n));
    const std::string out = reply ? reply(read) : std::string();
    if (!out.empty()) {
      (void)::send(m_conn, out.data(), out.size(), MSG_NOSIGNAL);
      CloseConn();
      return;
    }
    if (n == 0) CloseConn();
  }
  int m_fd = -1;
  int m_conn = -1;
  platform::RunLoop::SourceId m_src = 0, m_connSrc = 0;
};

}  // namespace qvx_testing

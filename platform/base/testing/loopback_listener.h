// A listening TCP socket on a free loopback port, for test servers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace qvx_testing {

// The socket (extra socket() flags such as SOCK_NONBLOCK in flags), with
// the port the kernel picked in *port; -1 (and *port 0) when there is none.
inline int ListenOnLoopback(std::uint16_t* port, int flags = 0, int backlog = 8) {
  *port = 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM | flags, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

}  // namespace qvx_testing

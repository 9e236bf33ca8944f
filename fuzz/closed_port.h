// A bound loopback port nobody listens on: the fuzz targets aim their
// network requests at it, so each is refused at once and nothing asks a
// name server or leaves the machine.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace fuzzhosts {

inline std::uint16_t ClosedLoopbackPort() {
  static const std::uint16_t port = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      __builtin_trap();
    return ntohs(a.sin_port);  // the socket stays open with the process
  }();
  return port;
}

}  // namespace fuzzhosts

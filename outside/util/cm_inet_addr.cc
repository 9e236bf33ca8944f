#include "outside/util/cm_inet_addr.h"

#include <arpa/inet.h>

#include <cstring>

CCmInetAddr::CCmInetAddr() {
  std::memset(&m_SockAddr, 0, sizeof m_SockAddr);
  std::memset(&m_SockAddr6, 0, sizeof m_SockAddr6);
  m_SockAddr.sin_family = AF_INET;
  m_SockAddr6.sin6_family = AF_INET6;
}

CCmInetAddr::CCmInetAddr(const char* aIp, std::uint16_t aPort) : CCmInetAddr() {
  if (aIp == nullptr) return;
  if (inet_pton(AF_INET, aIp, &m_SockAddr.sin_addr) == 1) {
    m_SockAddr.sin_port = htons(aPort);
  } else if (inet_pton(AF_INET6, aIp, &m_SockAddr6.sin6_addr) == 1) {
    m_SockAddr6.sin6_port = htons(aPort);
    m_dwFamily = AF_INET6;
  }
}

CCmInetAddr::CCmInetAddr(const CCmInetAddr& aRight) : CCmInetAddr() {
  if (&aRight != this) *this = aRight;
}

CCmInetAddr& CCmInetAddr::operator=(const CCmInetAddr& aRight) {
  if (&aRight == this) return *this;
  m_dwFamily = aRight.m_dwFamily;
  if (m_dwFamily == AF_INET)
    std::memcpy(&m_SockAddr, &aRight.m_SockAddr, sizeof m_SockAddr);
  else
    std::memcpy(&m_SockAddr6, &aRight.m_SockAddr6, sizeof m_SockAddr6);
  m_wReserved = aRight.m_wReserved;
  // As a C string: up to its first zero byte.
  m_strHostName = aRight.m_strHostName.c_str();
  m_strUserData = aRight.m_strUserData;
  m_bLock = aRight.m_bLock;
  m_bResolved = aRight.m_bResolved;
  return *this;
}

std::uint16_t CCmInetAddr::GetPort() const {
  return ntohs(IsIpv4() ? m_SockAddr.sin_port : m_SockAddr6.sin6_port);
}

/*
 * Parses, copies and prints internet addresses that are either numeric or a host name still to be
 * resolved. Text passes through the numeric constructor first; what it can't parse is kept as a
 * name with its port on the IPv4 side, until SetResolved fills in a socket address. The family
 * field selects which of the two socket addresses is read or copied, so it must change together
 * with them.
 */
#include "outside/util/cm_inet_addr.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "outside/util/cm_error.h"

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
    m_bResolved = 1;
  } else if (inet_pton(AF_INET6, aIp, &m_SockAddr6.sin6_addr) == 1) {
    m_SockAddr6.sin6_port = htons(aPort);
    m_dwFamily = AF_INET6;
    m_bResolved = 1;
  }
}

int CCmInetAddr::Set(const char* aHost, std::uint16_t aPort, bool) {
  if (aHost == nullptr || *aHost == '\0') return CM_ERROR_FAILURE;
  CCmInetAddr fresh(aHost, aPort);
  if (!fresh.IsResolved()) {
    // A name: the port goes with the IPv4 side until it is resolved.
    fresh.m_SockAddr.sin_port = htons(aPort);
    fresh.m_strHostName = aHost;
  }
  // The assignment below overwrites the header fields too, so they are carried into the new value
  // first; user data is not and ends up empty.
  fresh.m_strHttpHeader = m_strHttpHeader;
  fresh.m_bHttpHeader = m_bHttpHeader;
  *this = fresh;
  return CM_OK;
}

int CCmInetAddr::Set(const char* aHostAndPort) {
  if (aHostAndPort == nullptr) return CM_ERROR_FAILURE;
  const std::string text(aHostAndPort);
  const std::size_t colon = text.rfind(':');
  // One to five characters must follow the last colon, which also keeps the sum below from
  // overflowing: "h:65535" has its colon at 1 and size 7, and passes; a sixth digit fails.
  if (colon == std::string::npos || colon + 1 == text.size() || colon + 6 < text.size()) return CM_ERROR_FAILURE;
  unsigned long port = 0;
  for (std::size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return CM_ERROR_FAILURE;
    port = port * 10 + static_cast<unsigned long>(text[i] - '0');
  }
  if (port > 0xFFFF) return CM_ERROR_FAILURE;
  std::string host = text.substr(0, colon);
  // Brackets are stripped because inet_pton doesn't accept them: "[::1]:80" leaves "::1". An empty
  // host is refused by the Set called next.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return Set(host.c_str(), static_cast<std::uint16_t>(port));
}

CCmString CCmInetAddr::GetIpDisplayName() const {
  if (!IsResolved()) return m_strHostName;
  char buf[INET6_ADDRSTRLEN] = {};
  if (IsIpv4())
    inet_ntop(AF_INET, &m_SockAddr.sin_addr, buf, sizeof buf);
  else
    inet_ntop(AF_INET6, &m_SockAddr6.sin6_addr, buf, sizeof buf);
  return CCmString(buf);
}

void CCmInetAddr::SetResolved(const sockaddr* aAddr) {
  if (aAddr == nullptr) return;
  // Read before the copy overwrites the port and the family changes. A name set with port 443
  // holds it on the IPv4 side; when it resolves to IPv6, that 443 is written to sin6_port.
  const std::uint16_t port = GetPort();
  if (aAddr->sa_family == AF_INET) {
    std::memcpy(&m_SockAddr, aAddr, sizeof m_SockAddr);
    m_SockAddr.sin_port = htons(port);
    m_dwFamily = AF_INET;
  } else if (aAddr->sa_family == AF_INET6) {
    std::memcpy(&m_SockAddr6, aAddr, sizeof m_SockAddr6);
    m_SockAddr6.sin6_port = htons(port);
    m_dwFamily = AF_INET6;
  } else {
    return;
  }
  m_bResolved = 1;
}

// Delegates to the default constructor because assignment fills just one socket address; the other
// would otherwise stay uninitialised.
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
  m_strHttpHeader = aRight.m_strHttpHeader;
  m_bHttpHeader = aRight.m_bHttpHeader;
  return *this;
}

std::uint16_t CCmInetAddr::GetPort() const {
  return ntohs(IsIpv4() ? m_SockAddr.sin_port : m_SockAddr6.sin6_port);
}

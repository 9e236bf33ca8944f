// An internet address value: an IPv4 and an IPv6 socket address side by
// side, of which the family says which one is meant. Copying copies the
// family and only that family's socket address; the other one keeps its
// bytes.
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "outside/util/cm_string.h"
#include "platform/base/export.h"

class QVX_EXPORT CCmInetAddr {
 public:
  // Empty: both socket addresses zero, family IPv4.
  CCmInetAddr();
  // A numeric IPv4 or IPv6 address and a port; empty when the text is
  // neither.
  CCmInetAddr(const char* aIp, std::uint16_t aPort);
  CCmInetAddr(const CCmInetAddr& aRight);
  CCmInetAddr& operator=(const CCmInetAddr& aRight);

  // AF_INET for IPv4, AF_INET6 otherwise.
  std::uint32_t GetType() const { return m_dwFamily; }
  bool IsIpv4() const { return m_dwFamily == AF_INET; }
  const sockaddr_in& GetIpv4SockAddr() const { return m_SockAddr; }
  const sockaddr_in6& GetIpv6SockAddr() const { return m_SockAddr6; }
  std::uint16_t GetPort() const;
  const CCmString& GetHostName() const { return m_strHostName; }
  void SetHostName(const char* aName) { m_strHostName = aName ? aName : ""; }

 private:
  sockaddr_in m_SockAddr;
  sockaddr_in6 m_SockAddr6;
  std::uint16_t m_wReserved = 0;
  std::uint32_t m_dwFamily = AF_INET;
  CCmString m_strHostName;
  CCmString m_strUserData;
  std::uint8_t m_bLock = 0;
  std::uint8_t m_bResolved = 0;
};

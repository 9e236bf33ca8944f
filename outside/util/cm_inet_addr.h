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

  // A numeric address, or a host name kept for the connector to resolve
  // (the address then stays empty). The flag is kept for callers and not
  // used. CM_OK, or CM_ERROR_FAILURE for a null or empty host.
  int Set(const char* aHost, std::uint16_t aPort, bool aUnused = true);
  // "host:port", "[v6]:port" or "v6:port" with the port after the last
  // colon; CM_ERROR_FAILURE when no port follows.
  int Set(const char* aHostAndPort);
  // The numeric address as text; the host name while it is unresolved.
  CCmString GetIpDisplayName() const;
  bool IsResolved() const { return m_bResolved != 0; }
  // Copies the numeric part of a resolved address, keeping the port and
  // everything else.
  void SetResolved(const sockaddr* aAddr);

  // The text a gateway connection sends first, with its flag.
  void SetHttpHeader(const CCmString& aText) {
    m_strHttpHeader = aText;
    m_bHttpHeader = 1;
  }
  const CCmString& GetHttpHeader() const { return m_strHttpHeader; }
  bool HasHttpHeader() const { return m_bHttpHeader != 0; }

 private:
  sockaddr_in m_SockAddr;
  sockaddr_in6 m_SockAddr6;
  std::uint16_t m_wReserved = 0;
  std::uint32_t m_dwFamily = AF_INET;
  CCmString m_strHostName;
  CCmString m_strUserData;
  std::uint8_t m_bLock = 0;
  std::uint8_t m_bResolved = 0;
  CCmString m_strHttpHeader;
  std::uint8_t m_bHttpHeader = 0;
};

#include "outside/util/cm_inet_addr.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

namespace {

TEST(CmInetAddr, EmptyValueIsIpv4WithZeroAddresses) {
  CCmInetAddr a;
  EXPECT_EQ(a.GetType(), static_cast<std::uint32_t>(AF_INET));
  EXPECT_EQ(a.GetIpv4SockAddr().sin_addr.s_addr, 0u);
  EXPECT_EQ(a.GetPort(), 0);
  EXPECT_TRUE(a.GetHostName().empty());
  CCmInetAddr bad("not an address", 80);
  EXPECT_TRUE(bad.IsIpv4());
  EXPECT_EQ(bad.GetPort(), 0);
}

// Copying takes only the socket address of the source's family: an IPv4
// value assigned over an IPv6 one keeps the old IPv6 bytes underneath.
TEST(CmInetAddr, Ipv4OverIpv6KeepsTheIpv6Bytes) {
  CCmInetAddr v6("2001:db8::7", 5004);
  v6.SetHostName("media.example");
  ASSERT_FALSE(v6.IsIpv4());
  const sockaddr_in6 before = v6.GetIpv6SockAddr();

  const CCmInetAddr v4("192.0.2.9", 8080);
  v6 = v4;
  EXPECT_TRUE(v6.IsIpv4());
  EXPECT_EQ(v6.GetPort(), 8080);
  EXPECT_EQ(v6.GetIpv4SockAddr().sin_addr.s_addr, inet_addr("192.0.2.9"));
  EXPECT_EQ(std::memcmp(&v6.GetIpv6SockAddr(), &before, sizeof before), 0);
  EXPECT_TRUE(v6.GetHostName().empty());

  // And back: the IPv6 address arrives, the IPv4 one stays.
  CCmInetAddr other("2001:db8::1", 1);
  other = v6;  // IPv4 now, other keeps its IPv6 bytes
  const sockaddr_in6 other6 = other.GetIpv6SockAddr();
  CCmInetAddr fresh("2001:db8::1", 1);
  EXPECT_EQ(std::memcmp(&other6, &fresh.GetIpv6SockAddr(), sizeof other6), 0);
}

TEST(CmInetAddr, CopyStartsEmptyAndCutsTheHostNameAtItsZero) {
  CCmInetAddr src("2001:db8::2", 443);
  src.SetHostName("host");
  CCmInetAddr copy(src);
  EXPECT_FALSE(copy.IsIpv4());
  EXPECT_EQ(copy.GetPort(), 443);
  EXPECT_EQ(copy.GetIpv4SockAddr().sin_addr.s_addr, 0u);  // from the empty start
  EXPECT_EQ(copy.GetHostName(), "host");

  CCmInetAddr self("192.0.2.1", 1);
  CCmInetAddr& alias = self;
  self = alias;
  EXPECT_EQ(self.GetPort(), 1);
}

}  // namespace

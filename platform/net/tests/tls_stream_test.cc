#include "platform/net/tls_stream.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/base/run_loop.h"
#include "platform/net/testing/test_pki.h"

namespace {

using platform::net::TlsStream;

class TlsStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
  }
  void TearDown() override {
    if (fd >= 0) ::close(fd);
    platform::net::ResetTrustForTesting();
    platform::RunLoop::ResetForTesting();
  }

  // The handshake's outcome: 0, or the failure code.
  std::uint32_t Connect(net_testing::TlsServer& server, const std::string& host) {
    if (fd >= 0) ::close(fd);
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    stream = TlsStream::Client(fd, host);
    for (int i = 0; i < 5000; ++i) {
      platform::RunLoop::Current().RunUntilIdle();
      const TlsStream::Io io = stream->Handshake();
      if (io == TlsStream::Io::kDone) return 0;
      if (io == TlsStream::Io::kFailed) return stream->Failure();
    }
    return 1;
  }

  net_testing::TestPki pki;
  int fd = -1;
  std::unique_ptr<TlsStream> stream;
};

TEST_F(TlsStreamTest, BadCertificatesGiveTheirCodes) {
  struct Case {
    const char* name;
    const net_testing::KeyPair& kp;
    const char* host;
    std::uint32_t want;
  };
  const auto cnOnly = net_testing::Make("localhost", pki.ca.get(), -3600, 86400, nullptr, false);
  const Case cases[] = {
      {"valid by name", *pki.valid, "localhost", 0},
      {"name only in the common name", *cnOnly, "localhost", platform::net::kCertNameMismatch},
      {"valid by address", *pki.valid, "127.0.0.1", 0},
      {"expired", *pki.expired, "localhost", platform::net::kCertExpired},
      {"wrong host", *pki.wrongHost, "localhost", platform::net::kCertNameMismatch},
      {"wrong address", *pki.wrongHost, "127.0.0.1", platform::net::kCertNameMismatch},
      {"unknown issuer", *pki.unknownIssuer, "localhost", platform::net::kCertUnknownIssuer},
      {"valid but not for this name", *pki.valid, "example.org", platform::net::kCertNameMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_testing::TlsServer server(c.kp);
    EXPECT_EQ(Connect(server, c.host), c.want);
  }
}

TEST_F(TlsStreamTest, WithoutTheExtraAnchorTheTestCaIsUnknown) {
  platform::net::SetExtraTrustAnchorFile("");
  net_testing::TlsServer server(*pki.valid);
  EXPECT_EQ(Connect(server, "localhost"), platform::net::kCertUnknownIssuer);
}

TEST_F(TlsStreamTest, AnAcceptancePinsThatCertificateForThatHostOnly) {
  net_testing::TlsServer issuer(*pki.unknownIssuer);
  ASSERT_EQ(Connect(issuer, "localhost"), platform::net::kCertUnknownIssuer);
  platform::net::CertificateInfo info;
  ASSERT_TRUE(platform::net::GetCertificate(platform::net::kCertUnknownIssuer, info));
  EXPECT_EQ(info.host, "localhost");
  EXPECT_NE(info.subject.find("CN=localhost"), std::string::npos);
  EXPECT_EQ(info.sha256.size(), 64u);
  platform::net::SetActionForCert(info.key, true);
  EXPECT_EQ(Connect(issuer, "localhost"), 0u);
  // Another host with the same certificate is not covered.
  EXPECT_EQ(Connect(issuer, "127.0.0.1"), platform::net::kCertUnknownIssuer);
  // Nor another untrusted certificate for the same host.
  net_testing::TlsServer expired(*pki.expired);
  EXPECT_EQ(Connect(expired, "localhost"), platform::net::kCertExpired);
  // A key nobody was offered changes nothing.
  platform::net::CertificateInfo exp;
  ASSERT_TRUE(platform::net::GetCertificate(platform::net::kCertExpired, exp));
  platform::net::SetActionForCert("localhost " + std::string(64, '0'), true);
  EXPECT_EQ(Connect(expired, "localhost"), platform::net::kCertExpired);
  // Taking the acceptance back refuses it again.
  platform::net::SetActionForCert(info.key, false);
  EXPECT_EQ(Connect(issuer, "localhost"), platform::net::kCertUnknownIssuer);
}

TEST_F(TlsStreamTest, BytesGoBothWaysAfterTheHandshake) {
  net_testing::TlsServer server(*pki.valid);
  server.reply = [](const std::string& got) { return got == "ping" ? std::string("pong") : std::string(); };
  ASSERT_EQ(Connect(server, "localhost"), 0u);
  std::size_t put = 0;
  ASSERT_EQ(stream->Write(reinterpret_cast<const std::uint8_t*>("ping"), 4, put), TlsStream::Io::kDone);
  std::string got;
  for (int i = 0; i < 5000 && got.size() < 4; ++i) {
    platform::RunLoop::Current().RunUntilIdle();
    std::uint8_t buf[16];
    std::size_t n = 0;
    const auto io = stream->Read(buf, sizeof buf, n);
    if (io == TlsStream::Io::kDone) got.append(reinterpret_cast<char*>(buf), n);
  }
  EXPECT_EQ(got, "pong");
  ASSERT_EQ(server.conns.size(), 1u);
  EXPECT_EQ(server.read(), "ping");
}

}  // namespace

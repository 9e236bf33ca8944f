/*
 * Runs TLS handshakes over loopback against a test server to check how a refused certificate
 * becomes a text that, handed back through SetActionForCert, decides the outcome of later
 * handshakes. Each handshake uses a fresh client connection and is reduced to a number, which the
 * test compares before and after each decision. Trust settings, the run loop and the util state
 * outlive a single test, so the fixture resets them.
 */
#include "outside/util/cm_certificate.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

class CertificateCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
  }
  void TearDown() override {
    platform::net::ResetTrustForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // 0 or the refusal's code.
  std::uint32_t Handshake(const net_testing::TlsServer& server) {
    // Non-blocking, so connect may return before the connection exists; the loop below keeps
    // retrying until the handshake settles.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    auto tls = platform::net::TlsStream::Client(fd, "localhost");
    // 1 stands for undecided: any other value ends the loop, and 5000 passes without an outcome
    // return 1, which equals neither 0 nor 12045.
    std::uint32_t result = 1;
    for (int i = 0; i < 5000 && result == 1; ++i) {
      platform::RunLoop::Current().RunUntilIdle();
      const auto io = tls->Handshake();
      if (io == platform::net::TlsStream::Io::kDone) result = 0;
      if (io == platform::net::TlsStream::Io::kFailed) result = tls->Failure();
    }
    // The stream is destroyed while its descriptor is still open.
    tls.reset();
    ::close(fd);
    return result;
  }
  net_testing::TestPki pki;
};

TEST_F(CertificateCalls, TheTextOfARefusalIsTheKeyThatTrustsIt) {
  net_testing::TlsServer server(*pki.unknownIssuer);
  EXPECT_EQ(GetCertificate(12045), nullptr);
  ASSERT_EQ(Handshake(server), 12045u);
  const char* text = GetCertificate(12045);
  ASSERT_NE(text, nullptr);
  // Copied, so that later handshakes and calls cannot change the text handed back below.
  const std::string kept = text;
  EXPECT_EQ(kept.find("Host: localhost\nSubject: "), 0u);
  EXPECT_NE(kept.find("CN=localhost"), std::string::npos);
  EXPECT_NE(kept.find("\nSHA-256: "), std::string::npos);
  EXPECT_NE(kept.find("\n-----BEGIN CERTIFICATE-----\n"), std::string::npos);
  EXPECT_EQ(GetCertificate(12037), nullptr);
  // Without a SHA-256 line the text is refused with a non-zero result.
  EXPECT_NE(SetActionForCert("Host: localhost\nSubject: x\n", 2), 0);
  // A fingerprint nobody was shown trusts nothing.
  EXPECT_EQ(SetActionForCert("Host: localhost\nSHA-256: " + std::string(64, 'a') + "\n", 2), 0);
  EXPECT_EQ(Handshake(server), 12045u);
  // Action 2 lets the same server through; action 1 afterwards brings the refusal back.
  ASSERT_EQ(SetActionForCert(kept, 2), 0);
  EXPECT_EQ(Handshake(server), 0u);
  ASSERT_EQ(SetActionForCert(kept, 1), 0);
  EXPECT_EQ(Handshake(server), 12045u);
}

TEST(ServerType, IsKeptAndReset) {
  util_reset_for_testing();
  EXPECT_EQ(GetServerType(), 0);
  SetServerType(1);
  EXPECT_EQ(GetServerType(), 1);
  util_reset_for_testing();
  EXPECT_EQ(GetServerType(), 0);
}

}  // namespace

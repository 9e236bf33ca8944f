// Requests through libcurl against loopback TLS servers of our own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "companion/tndrnetwork/tndr_network.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/pump.h"
#include "platform/net/http_request.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

// Two separate flags, so that an empty body is still a completion and a test can tell a failure
// from no answer at all.
struct Outcome {
  std::vector<std::uint8_t> body;
  TNDRError error;
  bool completed = false;
  bool failed = false;
  bool Done() const { return completed || failed; }
};

using qvx_testing::Pump;

// Returns nothing until the blank line that ends the request headers has arrived, so a request
// read in pieces is not answered early. For the body "body" it announces a length of 4.
std::string Answer(const std::string& got, const std::string& body) {
  if (got.find("\r\n\r\n") == std::string::npos) return {};
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class TndrTlsTest : public ::testing::Test {
 protected:
  // Trust is reset before the test CA is added, so the reset cannot take the new anchor away. The
  // empty proxy setting and no_proxy, which libcurl reads from the environment, keep loopback
  // requests from going through a proxy of the machine. Without a scripted transport, the requests
  // really go out.
  void SetUp() override {
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
    platform::net::SetProxy("");
    setenv("no_proxy", "*", 1);
    TNDRSetTransport(nullptr);
    TNDRNetworkCommon::sharedInstance().resetForTesting();
    TNDRNetworkCommon::sharedInstance().setTrustPrompt(
        [this](const TNDRProtectionSpace& s, const TNDRServerCertificate& c) {
          spaces.push_back(s);
          certs.push_back(c);
          return answer;
        });
  }
  // Pending requests are dropped and the loop is run first, while the trust and proxy settings
  // they may use are still in place. Only then are the settings undone.
  void TearDown() override {
    TNDRNetwork::sharedInstance().resetForTesting();
    platform::RunLoop::Current().RunUntilIdle();
    TNDRNetworkCommon::sharedInstance().resetForTesting();
    platform::net::ResetHttpForTesting();
    platform::net::ResetProxyForTesting();
    platform::net::ResetTrustForTesting();
    platform::RunLoop::ResetForTesting();
  }
  Outcome Fetch(const std::string& url) {
    Outcome o;
    TNDRNetwork::sharedInstance().requestWithURL(
        url,
        [&o](const std::vector<std::uint8_t>& d) {
          o.body = d;
          o.completed = true;
        },
        [&o](const TNDRError& e) {
          o.error = e;
          o.failed = true;
        },
        nullptr);
    // Handlers write into the local o, so the loop is pumped here until one of them has made its
    // final call. A non-fatal check is needed because gtest's ASSERT macros do not work in a
    // function that returns a value.
    EXPECT_TRUE(Pump([&] { return o.Done(); }));
    return o;
  }
  // Uses the name localhost because the certificates made in these tests are issued for it. The
  // port belongs to the protection space, so each server has its own trust decision.
  static std::string Url(const net_testing::TlsServer& s) {
    return "https://localhost:" + std::to_string(s.port) + "/gpcmac.ini";
  }

  net_testing::TestPki pki;
  // Filled together by the prompt: the entries at one index belong to the same question, and the
  // size is the number of times the user was asked.
  std::vector<TNDRProtectionSpace> spaces;
  std::vector<TNDRServerCertificate> certs;
  // 1 accepts the certificate and 2 refuses it, read anew at each prompt.
  int answer = 1;
};

TEST_F(TndrTlsTest, AnchoredCertificateNeverPrompts) {
  net_testing::TlsServer server(*pki.valid);
  server.reply = [](const std::string& got) { return Answer(got, "[section]\n"); };
  const Outcome o = Fetch(Url(server));
  ASSERT_TRUE(o.completed) << o.error.localizedDescription;
  EXPECT_EQ(std::string(o.body.begin(), o.body.end()), "[section]\n");
  EXPECT_TRUE(spaces.empty());
  // The request asked for a fresh answer.
  EXPECT_NE(server.read().find("\r\nCache-Control: no-cache\r\n"), std::string::npos);
}

TEST_F(TndrTlsTest, SelfSignedPromptsOnceThenProceedsSilently) {
  auto self = net_testing::Make("localhost", nullptr, -3600, 86400, "DNS:localhost", false);
  net_testing::TlsServer server(*self);
  server.reply = [](const std::string& got) { return Answer(got, "body"); };
  const Outcome first = Fetch(Url(server));
  ASSERT_TRUE(first.completed) << first.error.localizedDescription;
  EXPECT_EQ(std::string(first.body.begin(), first.body.end()), "body");
  ASSERT_EQ(spaces.size(), 1u);
  EXPECT_EQ(spaces[0].host, "localhost");
  EXPECT_EQ(spaces[0].port, server.port);
  // A SHA-256 digest has 32 bytes, which makes 64 hex digits.
  EXPECT_EQ(certs[0].sha256.size(), 64u);
  EXPECT_NE(certs[0].subject.find("localhost"), std::string::npos);
  // Same server, same certificate: the remembered answer lets this one through, and the number of
  // prompts stays at 1.
  const Outcome second = Fetch(Url(server));
  EXPECT_TRUE(second.completed);
  EXPECT_EQ(spaces.size(), 1u);
}

TEST_F(TndrTlsTest, RefusedSelfSignedFailsSilentlyAfterwards) {
  auto self = net_testing::Make("localhost", nullptr, -3600, 86400, "DNS:localhost", false);
  net_testing::TlsServer server(*self);
  server.reply = [](const std::string& got) { return Answer(got, "body"); };
  answer = 2;
  // Round 0 asks and is refused; round 1 fails from the remembered refusal. The prompt count is
  // therefore 1 in both rounds, and the caller sees the same error each time.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const Outcome o = Fetch(Url(server));
    ASSERT_TRUE(o.failed);
    EXPECT_EQ(o.error.domain, kTNDRNetworkUserActionErrorDomain);
    EXPECT_EQ(o.error.code, 1);
    EXPECT_EQ(spaces.size(), 1u);
  }
}

TEST_F(TndrTlsTest, NewCertificateOnTheSameSpacePromptsAgain) {
  auto self = net_testing::Make("localhost", nullptr, -3600, 86400, "DNS:localhost", false);
  net_testing::TlsServer server(*self);
  server.reply = [](const std::string& got) { return Answer(got, "body"); };
  // The user accepted another certificate for this host and port before.
  TNDRNetworkCommon::sharedInstance().sharedTrustCache()[TNDRProtectionSpace{
      "localhost", server.port, "https", "", kTNDRAuthenticationMethodServerTrust}] = {"YES", std::string(64, '0')};
  // Refusing now shows whose answer counts: had the remembered YES been applied, the request would
  // have completed.
  answer = 2;
  const Outcome o = Fetch(Url(server));
  EXPECT_EQ(spaces.size(), 1u);
  ASSERT_TRUE(o.failed);
  EXPECT_EQ(o.error.domain, kTNDRNetworkUserActionErrorDomain);
}

TEST_F(TndrTlsTest, UnrecoverableCertificateFailsWithoutPrompt) {
  // A revoked or otherwise broken chain is not the user's to overrule; an
  // issuer nobody trusts is. Here: a server certificate signed by a CA key
  // that does not match its issuer name gives an invalid signature.
  auto forged = net_testing::Make("localhost", pki.ca.get(), -3600, 86400, "DNS:localhost", false);
  // Signs the finished certificate again with another key, which replaces the CA's signature but
  // leaves the CA's name as issuer. This has to happen before the server is given the certificate.
  X509_sign(forged->cert, pki.other->key, EVP_sha256());
  net_testing::TlsServer server(*forged);
  server.reply = [](const std::string& got) { return Answer(got, "body"); };
  const Outcome o = Fetch(Url(server));
  ASSERT_TRUE(o.failed);
  EXPECT_EQ(o.error.domain, kTNDRNetworkSecurityErrorDomain);
  EXPECT_EQ(o.error.code, 2);
  EXPECT_EQ(o.error.localizedDescription, "Evaluate certificate trust type not accepted: 6.");
  EXPECT_TRUE(spaces.empty());
}

// The certificate is anchored and the three-byte body matches its length, so nothing but the
// status can make this request fail.
TEST_F(TndrTlsTest, NotFoundFromTheServerIsErrorOne) {
  net_testing::TlsServer server(*pki.valid);
  server.reply = [](const std::string& got) {
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    return std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!");
  };
  const Outcome o = Fetch(Url(server));
  ASSERT_TRUE(o.failed);
  EXPECT_EQ(o.error.code, 1);
  EXPECT_EQ(o.error.localizedDescription, "NSURLResponse status code unexpected: 404, url: " + Url(server));
}

// The companion's fetches read answers through the network layer: a cut
// body behind a length that does not parse, or behind two lengths, is no
// download.
TEST_F(TndrTlsTest, AnswersWithBadLengthsAreNoDownload) {
  // The first value is too large for 64 bits. In the second case the body has 10 bytes, so one
  // length fits it and the other would cut it to "[se"; neither may be picked.
  for (const std::string lengths : {"Content-Length: 99999999999999999999999\r\n",
                                    "Content-Length: 3\r\nContent-Length: 10\r\n"}) {
    SCOPED_TRACE(lengths);
    net_testing::TlsServer server(*pki.valid);
    server.reply = [&](const std::string& got) {
      if (got.find("\r\n\r\n") == std::string::npos) return std::string();
      return "HTTP/1.1 200 OK\r\n" + lengths + "\r\n[section]\n";
    };
    Outcome o;
    // Written out instead of using Fetch, because the server has to be closed while the loop is
    // being pumped.
    TNDRNetwork::sharedInstance().requestWithURL(
        Url(server),
        [&o](const std::vector<std::uint8_t>& d) {
          o.body = d;
          o.completed = true;
        },
        [&o](const TNDRError& e) {
          o.error = e;
          o.failed = true;
        },
        nullptr);
    // The server ends the connection after its answer.
    ASSERT_TRUE(Pump([&] {
      // Closes only after the whole request has been read; closing sooner would make the request
      // fail for a reason other than its lengths.
      if (server.read().find("\r\n\r\n") != std::string::npos) server.CloseAll();
      return o.Done();
    }));
    EXPECT_TRUE(o.failed);
    EXPECT_FALSE(o.completed);
  }
}

}  // namespace

// The session transport's TLS attempts against loopback servers that stand
// for port 443: what a gateway reads after the handshake, and certificate
// failures reaching the owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/MmSessionTransport.h"
#include "mediasession/app/NewClientSession/StunDetectionConnector.h"
#include "mediasession/app/NewClientSession/tests/transport_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_socket_connector.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"
#include "platform/net/testing/test_pki.h"
#include "platform/net/tls_stream.h"

namespace {

using _NEWCS_::CMmSessionTransport;
using _NEWCS_::SPA_DATA_HEADER;
using qvx_testing::Hex;
using transport_testing::PumpUntil;

class Owner : public CMmSessionTransport {
 public:
  void OnConnectIndication(CmResult reason, ICmTransport* t, ICmAcceptorConnectorId* id) override {
    reasons.push_back(reason);
    CMmSessionTransport::OnConnectIndication(reason, t, id);
    if (reason == 0) m_bConnected = true;
  }
  std::vector<CmResult> reasons;
};

class SessionTls : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    platform::net::ResetTrustForTesting();
    platform::net::SetExtraTrustAnchorFile(pki.caFile);
  }
  void TearDown() override {
    platform::RunLoop::Current().RunUntilIdle();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::net::ResetTrustForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  net_testing::TestPki pki;
};

TEST_F(SessionTls, GatewayReadsTheRequestTextFirstAfterTheHandshake) {
  const std::string head =
      "\"GET /\" 0d0a \"HTTP/1.1\" 0d0a \"Expires: Mon, 18 May 1974 00:00:00 GMT\" 0d0a \"Pragma: no-cache\" 0d0a "
      "\"Accept: application/tandor-ssl-gateway, */*\" 0d0a ";
  struct Case {
    const char* name;
    std::uint32_t serverType;
    const char* location;
    signed char option;
    std::string hex;
  } cases[] = {
      {"server type 1, media type 2, location", 1, "dc-9", 0,
       head + "\"X-TND-Redirection-Address: tcp://192.0.2.80:1853\" 0d0a \"X-TND-Location-ID: dc-9\" 0d0a "
              "\"X-TND-Redirection-Option: 1\" 0d0a \"TND-MediaType: 2\" 0d0a 0d0a"},
      {"server type 0, no location", 0, "", 0,
       head + "\"TND-Redirection-Address: tcp://192.0.2.80:1853\" 0d0a \"TND-Redirection-Option: 1\" 0d0a 0d0a"},
      {"option byte", 1, "", 1,
       head + "\"X-Tnd-Redirection-Enc-Addr: c2VjcmV0\" 0d0a \"X-TND-Redirection-Option: 1\" 0d0a "
              "\"TND-MediaType: 2\" 0d0a 0d0a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_testing::TlsServer gateway(*pki.valid);
    SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", gateway.port);
    Owner owner;
    owner.m_dwServerType = c.serverType;
    owner.m_dwMediaDataType = 2;
    owner.m_pConnector = new CCmStunDetectionConnector();
    SPA_DATA_HEADER header{"192.0.2.80:1853", c.location, 0};
    owner.InConnDataTpt(CCmInetAddr("127.0.0.1", 9), CCmInetAddr("127.0.0.1", 443), CCmInetAddr("127.0.0.1", 9), 0, 0,
                        0, 3, 1, &header, c.option, "c2VjcmV0");
    const std::vector<std::uint8_t> want = Hex(c.hex);
    const std::string text(want.begin(), want.end());
    ASSERT_TRUE(PumpUntil([&] { return !owner.reasons.empty() && !gateway.conns.empty() && gateway.read().size() >= text.size(); }));
    EXPECT_EQ(owner.reasons, std::vector<CmResult>{0u});
    // Every attempt that got through spoke the same text, and nothing else yet.
    for (auto& conn : gateway.conns) {
      if (!conn->read.empty()) {
        EXPECT_EQ(conn->read, text);
      }
    }
    // Session data follows the text on the winning connection.
    CCmMessageBlock data("\x80\x01", 2);
    ASSERT_EQ(owner.Send(&data), 0u);
    ASSERT_TRUE(PumpUntil([&] {
      for (auto& conn : gateway.conns)
        if (conn->read.size() == text.size() + 2) return true;
      return false;
    }));
    owner.Disconnect(0);
    ResetSocketRedirectsForTesting();
  }
}

TEST_F(SessionTls, CertificateFailuresReachTheOwnerAndAnAcceptanceLetsThatOneThrough) {
  struct Case {
    const char* name;
    const net_testing::KeyPair* kp;
    CmResult want;
  } cases[] = {
      {"expired", pki.expired.get(), 12037},
      {"wrong host", pki.wrongHost.get(), 12038},
      {"unknown issuer", pki.unknownIssuer.get(), 12045},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_testing::TlsServer server(*c.kp);
    SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", server.port);
    Owner owner;
    owner.m_pConnector = new CCmStunDetectionConnector();
    owner.InConnDataTpt(CCmInetAddr("127.0.0.1", 9), CCmInetAddr("127.0.0.1", 80), CCmInetAddr("127.0.0.1", 9), 0, 0,
                        0, 3, 0, nullptr, 0, "");
    ASSERT_TRUE(PumpUntil([&] { return !owner.reasons.empty(); }));
    EXPECT_EQ(owner.reasons, std::vector<CmResult>{c.want});
    EXPECT_TRUE(CMmSessionTransport::IsSSLCertification(owner.reasons[0]));
    owner.Disconnect(0);
  }
  // Accepting the unknown issuer's certificate for this host lets it connect;
  // the expired one stays refused.
  platform::net::CertificateInfo info;
  ASSERT_TRUE(platform::net::GetCertificate(12045, info));
  platform::net::SetActionForCert(info.key, true);
  for (const Case& c : {cases[2], cases[0]}) {
    SCOPED_TRACE(c.name);
    net_testing::TlsServer server(*c.kp);
    SetSocketRedirectForTesting("127.0.0.1", 443, "127.0.0.1", server.port);
    Owner owner;
    owner.m_pConnector = new CCmStunDetectionConnector();
    owner.InConnDataTpt(CCmInetAddr("127.0.0.1", 9), CCmInetAddr("127.0.0.1", 80), CCmInetAddr("127.0.0.1", 9), 0, 0,
                        0, 3, 0, nullptr, 0, "");
    ASSERT_TRUE(PumpUntil([&] { return !owner.reasons.empty(); }));
    EXPECT_EQ(owner.reasons, std::vector<CmResult>{c.kp == pki.unknownIssuer.get() ? 0u : 12037u});
    owner.Disconnect(0);
  }
}

}  // namespace

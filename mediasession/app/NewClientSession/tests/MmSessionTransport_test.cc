#include "mediasession/app/NewClientSession/MmSessionTransport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/StunDetectionConnector.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using _NEWCS_::CMmSessionTransport;
using _NEWCS_::SPA_DATA_HEADER;
using qvx_testing::Hex;

struct Attempt {
  std::uint32_t type;
  std::string addr;  // "ip:port"
  long delayMs;
  bool header;
  bool operator==(const Attempt&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Attempt& a) {
  return os << std::hex << "0x" << a.type << std::dec << " " << a.addr << " " << a.delayMs << "ms"
            << (a.header ? " +header" : "");
}

// Records what the base asks of its connector.
class RecordingConnector final : public ICmDetectionConnector {
 public:
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override { return --count; }
  bool IsConnector() override { return true; }
  void AsycConnect(ICmAcceptorConnectorSink*, const CCmInetAddr&, CCmTimeValue*, CCmInetAddr*) override {}
  void CancelConnect(CmResult) override { ++cancels; }
  CmResult AddConnection(std::uint32_t type, const CCmInetAddr& a, CCmTimeValue* delay, int) override {
    attempts.push_back({type, a.GetIpDisplayName() + ":" + std::to_string(a.GetPort()),
                        delay ? static_cast<long>(delay->GetTotalInUsec() / 1000) : -1, a.HasHttpHeader()});
    headers.push_back(a.GetHttpHeader());
    return 0;
  }
  void StartDetectionConnect(ICmAcceptorConnectorSink* s, CCmTimeValue* timeout) override {
    sink = s;
    timeoutMs = timeout ? static_cast<long>(timeout->GetTotalInUsec() / 1000) : -1;
    ++starts;
  }
  std::uint32_t count = 0;
  std::vector<Attempt> attempts;
  std::vector<std::string> headers;
  ICmAcceptorConnectorSink* sink = nullptr;
  long timeoutMs = 0;
  int starts = 0;
  int cancels = 0;
};

class Transport : public CMmSessionTransport {
 public:
  using CMmSessionTransport::CMmSessionTransport;
};

class SessionTransportTest : public ::testing::Test {
 protected:
  void SetUp() override { util_reset_for_testing(); }
  void TearDown() override { util_reset_for_testing(); }
  Transport t;
  RecordingConnector rec;
};

const CCmInetAddr kUdp("198.51.100.1", 5004);
const CCmInetAddr kTcp("198.51.100.2", 80);
const CCmInetAddr kGw("198.51.100.3", 8080);

// Every choice of the data connection's attempts, against the connector.
TEST_F(SessionTransportTest, AttemptTables) {
  struct Case {
    const char* name;
    std::uint8_t sessionType;
    signed char sslOnly;
    std::uint8_t force;
    std::uint8_t bytype;
    signed char option;
    std::vector<Attempt> want;
  };
  const std::string udp = "198.51.100.1:5004", tcp = "198.51.100.2:80", ssl = "198.51.100.2:443",
                    gw = "198.51.100.2:80", gwTcp = "198.51.100.3:8080";
  const std::vector<Case> cases = {
      {"direct 0", 1, 0, 0, 0, 0, {{0x00020002, udp, 0, false}, {0x00020001, tcp, 2000, false}, {0x00060008, ssl, 2000, false}}},
      {"direct 0 ssl-only", 1, 2, 0, 0, 0, {{0x00020002, udp, 0, false}, {0x00060008, ssl, 2000, false}}},
      {"direct 1", 1, 0, 1, 0, 0, {{0x00020002, udp, 0, false}}},
      {"direct 2", 1, 0, 2, 0, 0, {{0x00020001, tcp, 2000, false}, {0x00060008, ssl, 2000, false}}},
      {"direct 3", 1, 0, 3, 0, 0, {{0x00060008, ssl, 0, false}}},
      {"direct 7", 1, 0, 7, 0, 0, {}},
      {"16 direct", 16, 0, 0, 0, 0, {{0x74020001, tcp, 2000, false}, {0x74060008, ssl, 2000, false}}},
      {"16 direct udp forced", 16, 0, 1, 0, 0, {{0x74020001, tcp, 2000, false}, {0x74060008, ssl, 2000, false}}},
      {"16 direct 3", 16, 0, 3, 0, 0, {{0x74060008, ssl, 0, false}}},
      {"16 direct ssl-only", 16, 2, 0, 0, 0, {{0x74060008, ssl, 0, false}}},
      {"16 gw 3", 16, 0, 3, 1, 0, {{0x74040108, gw, 0, true}, {0x74000104, gw, 0, true}}},
      {"16 gw", 16, 0, 0, 2, 0,
       {{0x74020001, gwTcp, 2000, false}, {0x74040108, gw, 2000, true}, {0x74000104, gw, 2000, true}}},
      {"16 gw option", 16, 0, 0, 1, 1, {{0x74040108, gw, 2000, true}, {0x74000104, gw, 2000, true}}},
      {"gw 0", 1, 0, 0, 1, 0,
       {{0x00020002, udp, 0, false}, {0x00020001, gwTcp, 2000, false}, {0x74040108, gw, 2000, true},
        {0x74000104, gw, 2000, true}}},
      {"gw 0 option", 1, 0, 0, 1, 1, {{0x74040108, gw, 2000, true}, {0x74000104, gw, 2000, true}}},
      {"gw 2 option", 1, 0, 2, 2, 1, {{0x74040108, gw, 2000, true}, {0x74000104, gw, 2000, true}}},
      {"gw 1", 1, 0, 1, 1, 0, {{0x00020002, udp, 0, false}}},
      {"gw 1 option", 1, 0, 1, 1, 1, {}},
      {"gw 2", 1, 0, 2, 1, 0, {{0x00020001, gwTcp, 2000, false}, {0x74040108, gw, 2000, true}, {0x74000104, gw, 2000, true}}},
      {"gw 2 ssl-only", 1, 2, 2, 1, 0, {{0x74040108, gw, 2000, true}, {0x74000104, gw, 2000, true}}},
      {"gw 3", 1, 0, 3, 2, 1, {{0x74040108, gw, 0, true}, {0x74000104, gw, 0, true}}},
      {"gw 5", 1, 0, 5, 1, 0, {}},
  };
  SPA_DATA_HEADER header{"203.0.113.9:443", "", 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transport x;
    RecordingConnector r;
    x.m_bySessionType = c.sessionType;
    x.m_pConnector = &r;
    x.m_bConnected = true;
    x.InConnDataTpt(kUdp, kTcp, kGw, c.sslOnly, c.sessionType == 16, 0, c.force, c.bytype, &header, c.option, "enc");
    EXPECT_EQ(r.attempts, c.want);
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.timeoutMs, 15000);
    EXPECT_EQ(r.sink, &x);
    EXPECT_FALSE(x.m_bConnected);
    x.m_pConnector = nullptr;
  }
}

// The request a gateway reads after the handshake, written out by hand.
TEST_F(SessionTransportTest, GatewayRequestTexts) {
  const std::string head =
      "\"GET /\" 0d0a \"HTTP/1.1\" 0d0a \"Expires: Mon, 18 May 1974 00:00:00 GMT\" 0d0a \"Pragma: no-cache\" 0d0a "
      "\"Accept: application/tandor-ssl-gateway, */*\" 0d0a ";
  struct Case {
    const char* name;
    std::uint32_t serverType;
    std::uint32_t mediaType;
    const char* location;
    signed char option;
    std::string hex;
  } cases[] = {
      {"server 1, media 2, location", 1, 2, "LOC-7", 0,
       head + "\"X-TND-Redirection-Address: tcp://203.0.113.9:443\" 0d0a \"X-TND-Location-ID: LOC-7\" 0d0a "
              "\"X-TND-Redirection-Option: 1\" 0d0a \"TND-MediaType: 2\" 0d0a 0d0a"},
      {"server 1, media 3", 1, 3, "", 0,
       head + "\"X-TND-Redirection-Address: tcp://203.0.113.9:443\" 0d0a "
              "\"X-TND-Redirection-Option: 1\" 0d0a \"TND-MediaType: 1\" 0d0a 0d0a"},
      {"server 0, no location", 0, 2, "", 0,
       head + "\"TND-Redirection-Address: tcp://203.0.113.9:443\" 0d0a \"TND-Redirection-Option: 1\" 0d0a 0d0a"},
      {"option byte", 0, 2, "L", 1,
       head + "\"X-Tnd-Redirection-Enc-Addr: QUJD\" 0d0a \"TND-Location-ID: L\" 0d0a "
              "\"TND-Redirection-Option: 1\" 0d0a 0d0a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transport x;
    RecordingConnector r;
    x.m_pConnector = &r;
    x.m_dwServerType = c.serverType;
    x.m_dwMediaDataType = c.mediaType;
    SPA_DATA_HEADER header{"203.0.113.9:443", c.location, 7};
    CCmTimeValue d(2, 0);
    x.SpaConnDataTptBySSL(kGw, &header, d, c.option, "QUJD");
    ASSERT_EQ(r.headers.size(), 2u);
    const std::vector<std::uint8_t> want = Hex(c.hex);
    EXPECT_EQ(r.headers[0], std::string(want.begin(), want.end()));
    EXPECT_EQ(r.headers[1], r.headers[0]);
    EXPECT_EQ(r.attempts[0].type, 0x74040108u);
    EXPECT_EQ(r.attempts[1].type, 0x74000104u);
    x.m_pConnector = nullptr;
  }
}

TEST_F(SessionTransportTest, OnPremisesGatewayUsesPlainNamesAndSkipsWithTheOptionByte) {
  t.m_pConnector = &rec;
  t.m_dwServerType = 1;
  t.m_dwMediaDataType = 2;
  SPA_DATA_HEADER header{"10.0.0.5:1853", "", 0};
  CCmTimeValue d(0, 0);
  t.PellasConnDataTptByTcp(kGw, &header, d, 1);
  EXPECT_TRUE(rec.attempts.empty());
  t.PellasConnDataTptByTcp(kGw, &header, d, 0);
  ASSERT_EQ(rec.attempts.size(), 1u);
  EXPECT_EQ(rec.attempts[0], (Attempt{0x74000101, "198.51.100.3:8080", 0, true}));
  const std::vector<std::uint8_t> want = Hex(
      "\"GET /\" 0d0a \"HTTP/1.1\" 0d0a \"Expires: Mon, 18 May 1974 00:00:00 GMT\" 0d0a \"Pragma: no-cache\" 0d0a "
      "\"Accept: application/tandor-ssl-gateway, */*\" 0d0a \"TND-Redirection-Address: tcp://10.0.0.5:1853\" 0d0a "
      "\"TND-Redirection-Option: 1\" 0d0a 0d0a");
  EXPECT_EQ(rec.headers[0], std::string(want.begin(), want.end()));
  t.m_pConnector = nullptr;
}

TEST_F(SessionTransportTest, GatewayTextsWithControlBytesAddNoAttempt) {
  const std::string bad[] = {"a\rb", "a\nb", std::string("a\0b", 3), "a\tb", "a\x7f"};
  for (const std::string& text : bad) {
    for (int field = 0; field < 3; ++field) {
      Transport x;
      RecordingConnector r;
      x.m_pConnector = &r;
      SPA_DATA_HEADER header{"203.0.113.9:443", "", 0};
      if (field == 0) header.strRedirectAddr = text;
      if (field == 1) header.strLocationId = text;
      CCmTimeValue d(2, 0);
      x.SpaConnDataTptBySSL(kGw, &header, d, field == 2 ? 1 : 0, field == 2 ? CCmString(text) : CCmString("ok"));
      EXPECT_TRUE(r.attempts.empty()) << field;
      x.m_pConnector = nullptr;
    }
  }
  // The race still starts with the others.
  t.m_pConnector = &rec;
  SPA_DATA_HEADER header{"1.2.3.4:5\r\nX-Evil: 1", "", 0};
  t.InConnDataTpt(kUdp, kTcp, kGw, 0, 0, 0, 0, 1, &header, 0, "");
  EXPECT_EQ(rec.attempts.size(), 2u);
  EXPECT_EQ(rec.starts, 1);
  t.m_pConnector = nullptr;
}

TEST_F(SessionTransportTest, MissingHeaderOrConnectorAddsNothing) {
  CCmTimeValue d(0, 0);
  const long before = cm_assertion_report_count();
  t.InConnDataTptByUdp(kUdp, d);
  t.InConnDataTptBySSL(kTcp, d);
  EXPECT_EQ(cm_assertion_report_count(), before + 2);
  t.m_pConnector = &rec;
  t.SpaConnDataTptBySSL(kGw, nullptr, d, 0, "");
  t.PellasConnDataTptByTcp(kGw, nullptr, d, 0);
  EXPECT_TRUE(rec.attempts.empty());
  t.m_pConnector = nullptr;
}

TEST_F(SessionTransportTest, CertificateResults) {
  for (CmResult r : {12037u, 12038u, 12045u, 12057u, 12169u, 12170u}) EXPECT_TRUE(CMmSessionTransport::IsSSLCertification(r)) << r;
  for (CmResult r : {0u, 12036u, 12039u, 12168u, 12171u, 30000001u}) EXPECT_FALSE(CMmSessionTransport::IsSSLCertification(r)) << r;
}

TEST_F(SessionTransportTest, IdleTransportSendsNothingAndDisconnectsQuietly) {
  CCmMessageBlock mb(4);
  EXPECT_EQ(t.Send(&mb), 30000005u);
  ICmTransport* got = nullptr;
  EXPECT_EQ(t.GetTransport(got), 30000005u);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(t.Disconnect(0), 0u);
  EXPECT_EQ(t.Connect(kTcp), 0u);
}

TEST_F(SessionTransportTest, DisconnectCancelsTheConnectorButLeavesTheConnectedFlag) {
  t.m_pConnector = &rec;
  t.m_bConnected = true;
  EXPECT_EQ(t.Disconnect(31000006), 0u);
  EXPECT_EQ(rec.cancels, 1);
  EXPECT_EQ(rec.count, 0u);
  EXPECT_TRUE(t.IsConnected());
}

// A race of the session transport that has nothing to try still ends.
TEST(SessionTransportRace, NoCandidatesReportsOneFailure) {
  util_reset_for_testing();
  ASSERT_EQ(CmAttachCurrentThread(), 0);
  struct Sink : Transport {
    void OnConnectIndication(CmResult reason, ICmTransport* trpt, ICmAcceptorConnectorId* id) override {
      reasons.push_back(reason);
      CMmSessionTransport::OnConnectIndication(reason, trpt, id);
    }
    std::vector<CmResult> reasons;
  };
  {
    Sink s;
    auto* race = new CCmStunDetectionConnector();
    s.m_pConnector = race;
    SPA_DATA_HEADER header{"1.2.3.4:5", "", 0};
    s.InConnDataTpt(kUdp, kTcp, kGw, 0, 0, 0, 1, 1, &header, 1, "x");
    EXPECT_TRUE(s.reasons.empty());
    platform::RunLoop::Current().RunUntilIdle();
    EXPECT_EQ(s.reasons, std::vector<CmResult>{30000001u});
    ICmTransport* got = nullptr;
    EXPECT_EQ(s.GetTransport(got), 30000005u);
    s.Disconnect(0);
  }
  platform::RunLoop::Current().RunUntilIdle();
  CmDetachCurrentThread();
  util_reset_for_testing();
}

}  // namespace

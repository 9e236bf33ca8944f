// Reading the connection controller's answer: the media server, the
// sequence id and the gateway forms.
#include <gtest/gtest.h>

#include <string>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_testing.h"

namespace {

using _NEWCS_::CMmClientSession;

// The result code and the three out values of one call, gathered so that a table row can be
// compared field by field.
struct Picked {
  CmResult rv;
  CCmString addr;
  std::uint16_t port;
  std::uint16_t seq;
};

Picked Pick(CMmClientSession& s, const std::string& text) {
  CCmMessageBlock b(text.data(), static_cast<std::uint32_t>(text.size()));
  // The out values start at "unset", 1 and 1, so a failing row that still shows them proves that
  // nothing was written.
  Picked p{0, "unset", 1, 1};
  p.rv = s.PickFromResponse(&b, p.addr, p.port, p.seq);
  return p;
}

TEST(PickFromResponse, AnswerForms) {
  util_reset_for_testing();
  struct Case {
    const char* name;
    // Decides which end key makes a gateway count: SPA at 0, PELLAS at 1. An answer carrying both
    // keys, read at 0, gives kind 1, not 2.
    std::uint32_t serverType;
    const char* mcc;
    std::string text;
    CmResult rv;
    const char* addr;
    // Without a port in the text the server gets 80. Ports 0 and 99999 fail the whole answer,
    // while 65535 is accepted.
    std::uint16_t port;
    std::uint16_t seq;
    // Stays 0 without a usable gateway, even when the gateway key is there but empty; it is 1 for
    // the SPA form and 2 for both the PELLAS and the DMZ form.
    std::uint8_t kind;
    const char* gw;
    // 443 unless the gateway text names a port. A gateway port out of range also fails the answer,
    // leaving the server's address and port unwritten.
    std::uint16_t gwPort;
    // With the DMZ key the gateway comes from m_pszMCCAddr, so an empty one fails. The server text
    // is then kept whole: "inner.example:9" becomes both address and header, and the port stays
    // 80.
    signed char dmz;
    const char* header;
  } cases[] = {
      {"no gateway", 0, "", "Location: http://10.1.2.3:8443/join?sequenceid=12&x=1", 0, "10.1.2.3", 8443, 12, 0, "", 443,
       0, ""},
      {"no port", 0, "", "http://ms.example/?sequenceid=3", 0, "ms.example", 80, 3, 0, "", 443, 0, ""},
      {"no slash", 0, "", "x http://ms.example:81", 30000001, "unset", 1, 1, 0, "", 443, 0, ""},
      {"spa gateway", 0, "", "http://10.1.2.3:8443/?sequenceid=7&SSLGateway=gw.example:444&SPA=1", 0, "10.1.2.3",
       8443, 7, 1, "gw.example", 444, 0, ""},
      {"spa gateway without its end key", 0, "", "http://10.1.2.3/?sequenceid=7&SSLGateway=gw.example", 0,
       "10.1.2.3", 80, 7, 1, "gw.example", 443, 0, ""},
      {"pellas gateway", 1, "", "http://10.1.2.3:1853/?sequenceid=9&SSLGateway=pg.example&PELLAS=1", 0, "10.1.2.3",
       1853, 9, 2, "pg.example", 443, 0, ""},
      {"pellas key for a spa client", 0, "", "http://10.1.2.3/?sequenceid=9&SSLGateway=pg.example:1&PELLAS=1&SPA=1", 0,
       "10.1.2.3", 80, 9, 1, "pg.example", 1, 0, ""},
      {"empty gateway", 0, "", "http://10.1.2.3/?sequenceid=9&SSLGateway=&SPA=1", 0, "10.1.2.3", 80, 9, 0, "", 443, 0,
       ""},
      {"dmz", 0, "mcc.example:443", "http://inner.example:9/?&DMZ=1&sequenceid=5", 0, "inner.example:9", 80, 5, 2,
       "mcc.example", 443, 1, "inner.example:9"},
      {"dmz without a controller address", 0, "", "http://inner.example/?&DMZ=1&sequenceid=5", 30000001, "unset", 1, 1,
       0, "", 443, 0, ""},
      {"sequence id before the server", 0, "", "sequenceid=4 http://10.1.2.3/", 30000001, "unset", 1, 1, 0, "", 443, 0,
       ""},
      {"no sequence id", 0, "", "http://10.1.2.3/", 30000001, "unset", 1, 1, 0, "", 443, 0, ""},
      {"no server", 0, "", "https://10.1.2.3/?sequenceid=1", 30000001, "unset", 1, 1, 0, "", 443, 0, ""},
      {"empty server", 0, "", "http:///?sequenceid=1", 30000001, "unset", 1, 1, 0, "", 443, 0, ""},
      {"port 99999", 0, "", "http://10.1.2.3:99999/?sequenceid=1", 30000001, "unset", 1, 1, 0, "", 443, 0, ""},
      {"port 0", 0, "", "http://10.1.2.3:0/?sequenceid=1", 30000001, "unset", 1, 1, 0, "", 443, 0, ""},
      {"port 65535", 0, "", "http://10.1.2.3:65535/?sequenceid=1", 0, "10.1.2.3", 65535, 1, 0, "", 443, 0, ""},
      {"gateway port 99999", 0, "", "http://10.1.2.3/?sequenceid=1&SSLGateway=gw:99999&SPA", 30000001, "unset", 1, 1,
       0, "", 443, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session per row, so the members checked below start from their defaults and a failing
    // row shows them unchanged.
    CMmClientSession s;
    s.m_dwServerType = c.serverType;
    s.m_pszMCCAddr = c.mcc;
    const Picked p = Pick(s, c.text);
    EXPECT_EQ(p.rv, c.rv);
    EXPECT_EQ(p.addr, c.addr);
    EXPECT_EQ(p.port, c.port);
    EXPECT_EQ(p.seq, c.seq);
    EXPECT_EQ(s.m_byMediaServerKind, c.kind);
    EXPECT_EQ(s.m_strGatewayAddr, c.gw);
    EXPECT_EQ(s.m_wGatewayPort, c.gwPort);
    EXPECT_EQ(s.m_cDmzFlag, c.dmz);
    EXPECT_EQ(s.m_strGatewayHeader, c.header);
  }
  CMmClientSession s;
  CCmString a;
  std::uint16_t port = 0, seq = 0;
  // A null block has its own code, apart from the 30000001 of text that can't be read.
  EXPECT_EQ(s.PickFromResponse(nullptr, a, port, seq), 30000005u);
}

TEST(PickFromResponse, AChainedAnswerIsReadAsOneText) {
  CMmClientSession s;
  // The cuts fall inside the port and inside the key: "84" + "43" and "sequence" + "id". Reading
  // block by block would see port 84 and find no sequence id.
  CCmMessageBlock first("http://10.1.2.3:84", 18);
  first.Append(new CCmMessageBlock("43/?sequence", 12));
  first.Append(new CCmMessageBlock("id=77", 5));
  CCmString a;
  std::uint16_t port = 0, seq = 0;
  ASSERT_EQ(s.PickFromResponse(&first, a, port, seq), 0u);
  EXPECT_EQ(a, "10.1.2.3");
  EXPECT_EQ(port, 8443);
  EXPECT_EQ(seq, 77);
}

}  // namespace

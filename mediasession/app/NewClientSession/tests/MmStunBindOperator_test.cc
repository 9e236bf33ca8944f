#include "mediasession/app/NewClientSession/MmStunBindOperator.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvx_testing::Hex;

// Keeps what is sent; reports a fixed peer address.
class FakeTransport : public ICmTransport {
 public:
  std::uint32_t AddReference() override { return 1; }
  std::uint32_t ReleaseReference() override { return 1; }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  explicit FakeTransport(const char* peer) : m_peer(peer, 40000) {}
  CmResult SendData(CCmMessageBlock& data, void*) override {
    if (m_fail) return 30000001;
    sent.emplace_back(data.m_pReadPtr, data.m_pWritePtr);
    return 0;
  }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id != CM_OPT_TRANSPORT_PEER_ADDR) return 30000001;
    *static_cast<CCmInetAddr*>(arg) = m_peer;
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 30000001; }
  CmResult Disconnect(CmResult) override { return 0; }

  std::deque<Bytes> sent;
  bool m_fail = false;

 private:
  CCmInetAddr m_peer;
};

CmResult Feed(CMmStunBindOperator& op, const Bytes& b, ICmTransport* t) {
  CCmMessageBlock block(b.data(), static_cast<std::uint32_t>(b.size()));
  return op.ProcessStunMessage(block, t);
}

// Delivers everything each side sent to the other until both are quiet.
void Pump(CMmStunBindOperator& a, FakeTransport& ta, CMmStunBindOperator& b, FakeTransport& tb) {
  for (int guard = 0; guard < 20 && (!ta.sent.empty() || !tb.sent.empty()); ++guard) {
    if (!ta.sent.empty()) {
      const Bytes m = ta.sent.front();
      ta.sent.pop_front();
      Feed(b, m, &tb);
    }
    if (!tb.sent.empty()) {
      const Bytes m = tb.sent.front();
      tb.sent.pop_front();
      Feed(a, m, &ta);
    }
  }
}

class StunBindTest : public ::testing::Test {
 protected:
  void SetUp() override { util_reset_for_testing(); }
  void TearDown() override { util_reset_for_testing(); }
  // a's own password is b's peer password and the other way round.
  void Init(bool udp) {
    a.Initialize("pwd-of-a", "ua", "pwd-of-b", "ub", udp);
    b.Initialize("pwd-of-b", "ub", "pwd-of-a", "ua", udp);
  }
  CMmStunBindOperator a{1};
  CMmStunBindOperator b{1};
  FakeTransport ta{"192.0.2.1"};
  FakeTransport tb{"192.0.2.2"};
};

TEST_F(StunBindTest, TwoOperatorsFinishEachOthersCheck) {
  for (bool udp : {true, false}) {
    SCOPED_TRACE(udp ? "UDP" : "stream");
    Init(udp);
    ASSERT_EQ(a.SendStunRequest(&ta, 1), 0u);
    Pump(a, ta, b, tb);
    // Each side also answered the other's request: all four flags, and
    // still finished.
    EXPECT_EQ(a.GetProgressFlags(), 0xFu);
    EXPECT_EQ(b.GetProgressFlags(), 0xFu);
    EXPECT_TRUE(a.IsStunBindFinish());
    EXPECT_TRUE(b.IsStunBindFinish());
  }
}

TEST_F(StunBindTest, ResponseCarriesThePeerAddressSeen) {
  Init(true);
  a.SendStunRequest(&ta, 0);
  Feed(b, ta.sent.front(), &tb);
  ASSERT_GE(tb.sent.size(), 1u);
  StunMessage resp{};
  const Bytes& r = tb.sent.front();
  ASSERT_TRUE(stunlib_DecodeMessage(r.data(), static_cast<std::uint32_t>(r.size()), &resp, nullptr, nullptr));
  EXPECT_EQ(resp.msgHdr.msgType, STUN_MSG_BindResponseMsg);
  EXPECT_EQ(resp.xorMappedAddress.addr.v4, 0xC0000202u);
  EXPECT_EQ(resp.xorMappedAddress.port, 40000);
}

TEST_F(StunBindTest, ErrorResponseWrongPasswordAndUnknownIdChangeNoFlag) {
  Init(true);
  a.SendStunRequest(&ta, 0);
  const Bytes request = ta.sent.front();
  ASSERT_EQ(a.GetProgressFlags(), STUN_BIND_REQUEST_SENT);

  // A request signed with another password.
  CMmStunBindOperator wrong(1);
  wrong.Initialize("x", "ub", "not-the-password", "ua", 1);
  FakeTransport tw("192.0.2.9");
  wrong.SendStunRequest(&tw, 0);
  EXPECT_EQ(Feed(a, tw.sent.front(), &ta), 30000001u);

  // An error response to a's own request, correctly signed.
  StunMessage err{};
  err.msgHdr.msgType = STUN_MSG_BindErrorResponseMsg;
  std::memcpy(err.msgHdr.id, request.data() + 8, 12);
  stunlib_addError(&err, "Role Conflict", 487, 0);
  std::uint8_t buf[256];
  const std::uint32_t n =
      stunlib_encodeMessage(&err, buf, sizeof buf, reinterpret_cast<const std::uint8_t*>("pwd-of-b"), 8, nullptr);
  EXPECT_EQ(Feed(a, Bytes(buf, buf + n), &ta), 30000001u);

  // A correctly signed success response to a request a never sent.
  StunMessage spoof{};
  spoof.msgHdr.msgType = STUN_MSG_BindResponseMsg;
  std::memcpy(spoof.msgHdr.id, request.data() + 8, 12);
  spoof.msgHdr.id[0] ^= 1;
  const std::uint32_t sn =
      stunlib_encodeMessage(&spoof, buf, sizeof buf, reinterpret_cast<const std::uint8_t*>("pwd-of-b"), 8, nullptr);
  EXPECT_EQ(Feed(a, Bytes(buf, buf + sn), &ta), 30000001u);

  EXPECT_EQ(a.GetProgressFlags(), STUN_BIND_REQUEST_SENT);
  EXPECT_FALSE(a.IsStunBindFinish());
  EXPECT_TRUE(ta.sent.size() == 1);  // nothing answered
}

TEST_F(StunBindTest, BindingRequestLayout) {
  a.Initialize("own-password", "own", "peer-password", "peer", 1);
  ASSERT_EQ(a.SendStunRequest(&ta, 1), 0u);
  const Bytes got = ta.sent.front();
  Bytes want = Hex(
      "00 01 00 44 | 21 12 a4 42 | 00 00 00 01 00 00 00 00 51 56 58 68"
      "| 00 24 00 04 00 09 35 aa"
      "| 80 29 00 08 44 02 fc 3e d7 71 bd 07"
      "| 00 06 00 08 \"peer:own\""
      "| 00 25 00 00"
      "| 00 08 00 14 z20"
      "| 80 28 00 04 z4");
  ASSERT_EQ(got.size(), want.size());
  want[13] = got[13];  // the retry byte: the transport's identity
  // The hash: HMAC-SHA1 under the peer's password over the message up to
  // MESSAGE-INTEGRITY, its length counting up to MESSAGE-INTEGRITY.
  Bytes signed_part(want.begin(), want.begin() + 56);
  signed_part[3] = 0x3c;
  evpwrap::HmacSha1(reinterpret_cast<const std::uint8_t*>("peer-password"), 13, signed_part.data(),
                    signed_part.size(), want.data() + 60);
  const std::uint32_t fp = static_cast<std::uint32_t>(crc32(0, want.data(), 80)) ^ 0x5354554E;
  for (int i = 0; i < 4; ++i) want[84 + i] = static_cast<std::uint8_t>(fp >> (24 - 8 * i));
  EXPECT_EQ(got, want);
}

TEST_F(StunBindTest, StreamFramingAndCounts) {
  std::uint8_t b302[2] = {0xAA, 0xAA}, b2[2] = {0xAA, 0xAA};
  CMmStunBindOperator::RtpOverTcpFormat(b302, 302);
  CMmStunBindOperator::RtpOverTcpFormat(b2, 2);
  EXPECT_EQ(Bytes(b302, b302 + 2), Hex("01 2c"));
  EXPECT_EQ(Bytes(b2, b2 + 2), Hex("00 00"));

  Init(false);
  a.SendStunRequest(&ta, 0);
  a.SendStunRequest(&ta, 0);
  a.SendStunKeepLive(&ta);  // not counted
  ta.m_fail = true;
  a.SendStunRequest(&ta, 0);  // not taken, not counted
  EXPECT_EQ(a.GetStunRequestCount(), 2);
  EXPECT_EQ(a.GetStunRequestCount(), 0);
  // On a stream every message carries its length.
  const Bytes& first = ta.sent.front();
  EXPECT_EQ((first[0] << 8 | first[1]) + 2, static_cast<int>(first.size()));
  const Bytes& keepAlive = ta.sent.back();
  EXPECT_EQ(Bytes(keepAlive.begin(), keepAlive.begin() + 10), Hex("00 14 00 01 00 00 21 12 a4 42"));
  // A frame shorter than its prefix is refused.
  EXPECT_EQ(Feed(b, Hex("00"), &tb), 30000001u);
  EXPECT_EQ(b.GetProgressFlags(), 0u);
}

TEST_F(StunBindTest, InitializeTracesNoPassword) {
  std::string lines;
  util_set_trace_capture_for_testing([&](int, std::string_view line) { lines.append(line); });
  a.Initialize("secret-own-pwd", "ua", "secret-peer-pwd", "ub", 1);
  util_set_trace_capture_for_testing(nullptr);
  EXPECT_NE(lines.find("CMmStunBindOperator::Initialize()"), std::string::npos);
  EXPECT_EQ(lines.find("secret"), std::string::npos);
}

}  // namespace

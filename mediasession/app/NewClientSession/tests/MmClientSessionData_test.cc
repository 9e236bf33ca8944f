// A joined client session's data transports (stand-in connections driven by
// hand under real proxies and the real pair list), their bind and the
// session's ready state, and the data it sends and receives, byte-exact.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCrcModule.h"
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"
#include "mediasession/app/NewClientSession/tests/proxy_test_support.h"
#include "mediasession/app/NewClientSession/tests/session_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using _NEWCS_::CMmClientSession;
using _NEWCS_::CMmCommandTransport;
using _NEWCS_::CMmDataTransportProxy;
using proxy_testing::FakeConn;
using proxy_testing::TestProxy;
using proxy_testing::Wire;
using session_testing::Sink;

std::string Bytes(const std::string& hex) { return qvx_testing::HexString(hex); }
std::string Hx(const std::string& s) { return qvx_testing::HexDigits(s); }

// Hands out proxies whose connections are driven by the test.
class Manager : public _NEWCS_::CMmClientSessionManager {
 public:
  CMmDataTransportProxy* NewDataTpt(std::uint8_t aSessType, std::uint32_t aAppType, std::uint32_t) override {
    auto* p = new TestProxy(this, aAppType, aSessType);
    made.push_back(p);
    return p;
  }
  std::vector<TestProxy*> made;
};

class Data : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    platform::RunLoop::Current().SetClock(&clock);
    platform::SetProcessClock(&clock);
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    for (CMmClientSession* s : std::vector<CMmClientSession*>(manager.m_Sessions.begin(), manager.m_Sessions.end()))
      manager.RemoveSession(s);
    manager.m_TptManager.ClearTptPairs();
    kept.clear();
    platform::RunLoop::Current().RunUntilIdle();
    CMmCommandTransport::ResetForTesting();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::ResetProcessClockForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // A session of the type as its join response leaves it: ids, the media
  // server's ports and a command transport of the pair list.
  CMmClientSession* Joined(unsigned char type, Sink* sink) {
    IMmClientSession* out = nullptr;
    manager.AddSession(type, sink, out);
    auto* s = static_cast<CMmClientSession*>(out);
    signed char created = 0;
    s->m_pCmdTransport = manager.m_TptManager.GetCmdTpt(type, "127.0.0.1", 1270, &manager, created, 0);
    s->m_pszMCSAddr = "127.0.0.1";
    s->m_wMCSPort = 1270;
    s->m_wUdpPort = 5004;
    s->m_SessionId = CMmSID(0x01020304);
    s->m_UserId = CMmSID(0x0A0B0C0D);
    s->m_qwSessConfId = 0x1122334455667788ULL;
    s->m_qwConfId = 1234567;
    s->sess_status = 4;
    return s;
  }
  Wire* Up(FakeConn* c, std::uint32_t kind = CM_TRANSPORT_KIND_TLS) {
    auto* w = new Wire(kind);
    kept.emplace_back(w);
    c->OnConnectIndication(0, w, nullptr);
    return w;
  }
  // What last went out on a wire.
  static std::string Last(const Wire* w) { return w->sent.empty() ? "" : Hx(w->sent.back()); }
  // What last went out on a stream wire, after its two-byte frame length,
  // which must count it.
  static std::string Framed(const Wire* w) {
    if (w->sent.empty()) return "";
    const std::string& f = w->sent.back();
    if (f.size() < 2) return "short";
    const std::size_t n = static_cast<unsigned char>(f[0]) << 8 | static_cast<unsigned char>(f[1]);
    return n == f.size() - 2 ? Hx(f.substr(2)) : "bad frame length";
  }
  int Count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }
  // Binds a data connection of a newer session type, as its STUN answer
  // would.
  void StunBound(TestProxy* p) { p->OnMcsStunBindRespNew(0, p->made.at(0)); }
  // A ready type-4 session over one TLS data connection.
  CMmClientSession* ReadyVideo(Sink* sink, Wire*& wire) {
    CMmClientSession* s = Joined(4, sink);
    s->BuildDataTpt();
    wire = Up(manager.made.at(0)->made.at(0));
    StunBound(manager.made.at(0));
    return s;
  }

  platform::ManualClock clock;
  Manager manager;
  Sink sink;
  std::vector<CCmComAutoPtr<ICmTransport>> kept;
  std::vector<std::string> lines;
};

TEST_F(Data, AVideoSessionConnectsBindsAndIsReadyAndTheResponseTimerStops) {
  CMmClientSession* s = Joined(4, &sink);
  s->bConnectMCC = true;
  s->m_ResponseTimer.Schedule(s, CCmTimeValue(120L, 0));
  s->BuildDataTpt();
  ASSERT_EQ(manager.made.size(), 1u);
  TestProxy* p = manager.made[0];
  EXPECT_EQ(p->GetAppDataType(), 4u);
  EXPECT_EQ(s->sess_status, 5u);
  ASSERT_EQ(p->made.size(), 1u);
  EXPECT_EQ(p->made[0]->tcpPort, 1270);
  EXPECT_EQ(p->dwUserID, 0x0A0B0C0Du);

  Up(p->made[0]);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"55004"});
  EXPECT_EQ(s->sess_status, 6u);
  // The bind request the proxy keeps for its connections: type, user,
  // session, conference id (low half), data type, client version, reserved
  // {6, 0, "", ""}.
  EXPECT_EQ(Hx(p->m_strBindReq), "d2" "0a0b0c0d" "01020304" "55667788" "00000004" "001f0001"
                                 "00000006" "00000000" "0000" "0000");

  sink.calls.clear();
  StunBound(p);
  EXPECT_EQ(s->sess_status, 7u);
  ASSERT_EQ(sink.calls.size(), 3u);
  EXPECT_EQ(sink.calls[0], "OnNotifyDataTransptType 3");  // TLS
  EXPECT_EQ(sink.calls[1], "OnDataConnInfo 200");
  EXPECT_EQ(sink.calls[2], "55005");
  EXPECT_TRUE(p->HasBinded());
  // A second bind answer after the ready state repeats nothing.
  StunBound(p);
  EXPECT_EQ(sink.calls.size(), 3u);
  // The joined session no longer drops when the response timer would have
  // expired.
  clock.Advance(std::chrono::seconds(130));
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(sink.calls.size(), 3u);
  EXPECT_EQ(s->sess_status, 7u);
}

TEST_F(Data, APlaySessionBindsWithThePlayBindRequestAndAnswer) {
  CMmClientSession* s = Joined(16, &sink);
  CMmSessionJoinPDUResponseV2 join;
  join.m_SessionID = CMmSID(0x01020304);
  join.m_UserID = CMmSID(0x0A0B0C0D);
  join.m_wUdpPort = 5004;
  join.m_strConfID = "1234605616436508552";  // 0x1122334455667788
  s->OnMCSSessionJoinV2(&join, nullptr);
  ASSERT_EQ(manager.made.size(), 1u);
  TestProxy* p = manager.made[0];
  EXPECT_EQ(s->sess_status, 5u);
  Wire* w = Up(p->made.at(0), CM_TRANSPORT_KIND_TCP);
  // type, user, session, conference id (low half).
  EXPECT_EQ(Last(w), "15" "0a0b0c0d" "01020304" "55667788");
  EXPECT_EQ(s->sess_status, 6u);
  // The answer, after its type byte: result, two ids, a value.
  const std::string answer = Bytes("00000000 | 0a0b0c0d | 01020304 | 00000000");
  CCmMessageBlock block(answer.data(), static_cast<std::uint32_t>(answer.size()));
  manager.OnMCSBindDataChannel(&block, p, p->made[0]);
  EXPECT_EQ(s->sess_status, 7u);
  EXPECT_EQ(sink.calls.front(), "OnSessionJoin 0 0 16909060 168496141");
  EXPECT_EQ(sink.calls.at(1), "55004");
  EXPECT_EQ(sink.calls.back(), "55005");
}

TEST_F(Data, AFailedBindLeavesSilentlyAndReconnects) {
  CMmClientSession* s = Joined(16, &sink);
  s->BuildDataTpt();  // type 16 builds from its join; this path builds too
  TestProxy* p = manager.made.at(0);
  Up(p->made.at(0), CM_TRANSPORT_KIND_TCP);
  const std::string answer = Bytes("0000fde8 | 0a0b0c0d | 01020304 | 00000000");
  CCmMessageBlock block(answer.data(), static_cast<std::uint32_t>(answer.size()));
  s->OnMCSBindDataChannel(nullptr, p, nullptr);  // no answer: reported, nothing done
  EXPECT_EQ(s->sess_status, 6u);
  CMmBindDataChannelResponse refused;
  refused.m_dwResult = 65000;
  s->OnMCSBindDataChannel(&refused, p, p->made[0]);
  EXPECT_EQ(sink.calls.back(), "OnSessionLeave");
  EXPECT_TRUE(s->m_DataTpts.empty());
  EXPECT_TRUE(s->m_bReconnect);
}

// The refusal arrives on the data connection that the leave releases.
TEST_F(Data, ARefusedBindOnTheConnectionReleasesItSafely) {
  CMmClientSession* s = Joined(16, &sink);
  s->BuildDataTpt();
  TestProxy* p = manager.made.at(0);
  Up(p->made.at(0), CM_TRANSPORT_KIND_TCP);
  const std::string answer = Bytes("16 | 0000fde8 | 0a0b0c0d | 01020304 | 00000000");
  CCmMessageBlock block(answer.data(), static_cast<std::uint32_t>(answer.size()));
  p->made[0]->OnReceive(block, nullptr, nullptr);
  EXPECT_EQ(sink.calls.back(), "OnSessionLeave");
  EXPECT_TRUE(s->m_DataTpts.empty());
  platform::RunLoop::Current().RunUntilIdle();
}

TEST_F(Data, SdpSessionBuildsTwoTransportsEachWithItsOwnIceSet) {
  CMmClientSession* s = Joined(32, &sink);
  s->OnMCSSDPAnswer("m=audio 1\r\na=ice-ufrag:au\r\na=ice-pwd:ap\r\nm=video 2\r\na=ice-ufrag:vu\r\na=ice-pwd:vp\r\n");
  ASSERT_EQ(manager.made.size(), 2u);
  TestProxy* video = manager.made[0];  // data type 8 comes first in the mask
  TestProxy* audio = manager.made[1];
  ASSERT_EQ(video->GetAppDataType(), 8u);
  ASSERT_EQ(audio->GetAppDataType(), 16u);
  Up(audio->made.at(0), CM_TRANSPORT_KIND_UDP);
  EXPECT_EQ(s->sess_status, 5u);
  Up(video->made.at(0), CM_TRANSPORT_KIND_UDP);
  EXPECT_EQ(s->sess_status, 6u);
  EXPECT_EQ(audio->strPeer_IceUfrag, "au");
  EXPECT_EQ(audio->str_IcePwd, "ap");
  EXPECT_EQ(video->strPeer_IceUfrag, "vu");
  StunBound(audio);
  EXPECT_EQ(s->sess_status, 6u);
  StunBound(video);
  EXPECT_EQ(s->sess_status, 7u);
  // The video transport's type is reported: UDP.
  EXPECT_TRUE(sink.Has("OnNotifyDataTransptType 0"));
}

TEST_F(Data, CrcKeysReachTheTransportsOnceAllFourAreKnown) {
  CMmClientSession* s = Joined(4, &sink);
  s->BuildDataTpt();
  TestProxy* p = manager.made.at(0);
  s->NegotiateCRCInfo();
  EXPECT_TRUE(p->keyDe.empty());
  s->OnMCSDataCRCAnswer(1, "PK", "PI");
  EXPECT_EQ(p->keyEn, s->m_dataCRC_Key);
  EXPECT_EQ(p->ivEn, s->m_dataCRC_IVEn);
  EXPECT_EQ(p->keyDe, "PK");
  EXPECT_EQ(p->ivDe, "PI");
  EXPECT_EQ(Count(s->m_dataCRC_Key), 0);
}

// The media server's side of the CRC keys: it checks what the session sends
// with the session's key and protects what it sends with its own.
TEST_F(Data, AfterTheCrcAnswerMediaCarriesTrailersBothWays) {
  CMmClientSession* s = Joined(8, &sink);
  s->BuildDataTpt();
  TestProxy* p = manager.made.at(0);
  Wire* w = Up(p->made.at(0), CM_TRANSPORT_KIND_UDP);
  StunBound(p);
  s->NegotiateCRCInfo();
  const CCmString serverKey(24, 'k'), serverIv(16, 'i');
  s->OnMCSDataCRCAnswer(1, serverKey, serverIv);
  CMmCrcModule server(CrcModuleParam{1234567, 0x0A0B0C0D, 8});
  server.SetDecryptKey(s->m_dataCRC_Key, s->m_dataCRC_IVEn);
  server.SetEncryptKey(serverKey, serverIv);

  std::string rtp = Bytes("80 60 0001 00000010 00000020 00000030");
  ASSERT_EQ(s->SendData(static_cast<unsigned int>(rtp.size()), reinterpret_cast<unsigned char*>(rtp.data()), 1), 0);
  ASSERT_FALSE(w->sent.empty());
  EXPECT_EQ(w->sent.back().size(), rtp.size() + kMmCrcTrailerSize);
  CCmMessageBlock got(w->sent.back().data(), static_cast<std::uint32_t>(w->sent.back().size()));
  ASSERT_EQ(server.VerifyCrcCipher(got), 0u);
  EXPECT_EQ(got.FlattenChained(), rtp);

  auto* reply = new CCmMessageBlock(rtp.data(), static_cast<std::uint32_t>(rtp.size()));
  server.GenerateCrcCipher(reply);
  std::string good = reply->FlattenChained();
  delete reply;
  std::string bad = good;
  bad.back() ^= 1;
  sink.calls.clear();
  for (const std::string* bytes : {&bad, &good}) {
    CCmMessageBlock in(bytes->data(), static_cast<std::uint32_t>(bytes->size()));
    p->made[0]->OnReceive(in, w, nullptr);
  }
  EXPECT_EQ(sink.calls, std::vector<std::string>{"OnReceiveRTPData 16 1"});
}

TEST_F(Data, ThirtyStunRequestsInAPeriodSendNothingAndThirtyOneAReport) {
  CMmClientSession* s = Joined(4, &sink);
  s->BuildDataTpt();
  FakeConn* conn = manager.made.at(0)->made.at(0);
  Wire* w = Up(conn, CM_TRANSPORT_KIND_UDP);  // the bind is the first request
  for (int i = 1; i < 30; ++i) ASSERT_EQ(conn->m_ClientStun.SendStunBindRequest(w), 0u);
  s->UpdateStunRequestCount();
  EXPECT_EQ(Count("CMmClientSession::UpdateStunRequestCount: "), 0);
  // The count starts again with each period.
  for (int i = 0; i < 31; ++i) ASSERT_EQ(conn->m_ClientStun.SendStunBindRequest(w), 0u);
  s->UpdateStunRequestCount();
  EXPECT_EQ(Count("CMmClientSession::UpdateStunRequestCount: Current count of Stun request per 30s: 31, UserID: "
                  "168496141"),
            1);
}

TEST_F(Data, SendsNeedTheReadyStatusAndAFlowOfTheSession) {
  CMmClientSession* s = Joined(32, &sink);
  unsigned char bytes[] = "abc";
  s->sess_status = 6;
  EXPECT_EQ(s->SendData(CMmSID(5), 1, 201, 0, 0, 3, bytes, 0, 0), 30000001);
  EXPECT_EQ(s->SendData(3, bytes, 201), 30000001);
  s->sess_status = 7;
  EXPECT_EQ(s->SendDataNew(CMmSID(5), 1, 200, 0, 0, 3, bytes, 0, 0, 0), 30000001);
  EXPECT_EQ(Count("send_data, flow_type, 200, sess_type: 32"), 1);
  EXPECT_EQ(s->SendData(0, bytes, 201), 30000005);
  EXPECT_EQ(s->SendData(3, nullptr, 201), 30000005);
  // No data transport of the type.
  EXPECT_EQ(s->SendDataNew(CMmSID(5), 1, 201, 0, 0, 3, bytes, 0, 0, 0), 30000005);
}

TEST_F(Data, VideoDataGoesOutAsOneEnginePdu) {
  Wire* w = nullptr;
  CMmClientSession* s = ReadyVideo(&sink, w);
  unsigned char bytes[] = "xyz";
  ASSERT_EQ(s->SendDataNew(CMmSID(0x55), 9, 200, 7, 8, 3, bytes, 0x0203, 0x0405, 0x1FF), 0);
  // type, data type 1, flags, source (user), target, kind, session, feed
  // {0, 0, low byte of the value}, flow type, length, data.
  EXPECT_EQ(Framed(w), "50" "01" "0203" "0a0b0c0d" "00000055" "09" "01020304" "0000" "00000000" "ff" "c8" "0003"
                     "78797a");
  // Ready-made bytes go out as they are.
  unsigned char rtp[] = {0x80, 0x60, 0x00, 0x01};
  ASSERT_EQ(s->SendData(4, rtp, 200), 0);
  EXPECT_EQ(Framed(w), "80600001");
}

// A packet in a block with room in front: the bytes SendDataNew would
// send. A video PDU is made around the packet, in its block, and leaves the
// bytes behind it as they were; without the room, or for a voice PDU, the
// packet is copied and its block left alone.
TEST_F(Data, APacketSentAroundItsBlockGoesOutAsTheSameBytes) {
  constexpr std::uint32_t kFront = CMmClientSession::kSendRoomFront;
  const std::string packet = "0123456789abcdefghijklmnopqrstuvwxyz";
  const auto n = static_cast<std::uint32_t>(packet.size());
  // The packet kFront bytes into a block, with aBehind bytes of '~' after it.
  const auto blockOf = [&](std::uint32_t aFront, std::uint32_t aBehind) {
    auto b = std::make_unique<CCmMessageBlock>(aFront + n + aBehind);
    b->m_pWritePtr += aFront;
    b->m_pReadPtr = b->m_pWritePtr;
    b->Write(packet.data(), n);
    std::memset(b->m_pWritePtr, '~', aBehind);
    return b;
  };
  const auto sendAround = [&](CMmClientSession* s, unsigned char aFlow, CCmMessageBlock& aBlock) {
    return s->SendDataNewAround(CMmSID(0x55), 9, aFlow, 7, 8, aBlock, 0x0203, 0x0405, 0x1FF);
  };
  std::string copied(packet);
  const auto sendCopy = [&](CMmClientSession* s, unsigned char aFlow) {
    return s->SendDataNew(CMmSID(0x55), 9, aFlow, 7, 8, n, reinterpret_cast<unsigned char*>(copied.data()), 0x0203,
                          0x0405, 0x1FF);
  };
  Wire* w = nullptr;
  CMmClientSession* video = ReadyVideo(&sink, w);
  for (const bool crc : {false, true}) {
    SCOPED_TRACE(crc ? "with the CRC trailer" : "without the CRC trailer");
    if (crc) {
      video->NegotiateCRCInfo();
      video->OnMCSDataCRCAnswer(1, CCmString(24, 'k'), CCmString(16, 'i'));
    }
    ASSERT_EQ(sendCopy(video, 200), 0);
    const std::string want = Framed(w);
    ASSERT_EQ(want.size(), (27 + n + (crc ? kMmCrcTrailerSize : 0)) * 2);

    auto roomy = blockOf(kFront, kMmCrcTrailerSize);
    ASSERT_EQ(sendAround(video, 200, *roomy), 0);
    EXPECT_EQ(Framed(w), want);
    // Made in the block: its readable bytes are the PDU, then the '~'s.
    EXPECT_EQ(Hx(roomy->FlattenChained()), want.substr(0, (27 + n) * 2));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(roomy->m_pWritePtr), kMmCrcTrailerSize),
              std::string(kMmCrcTrailerSize, '~'));

    auto tight = blockOf(27, kMmCrcTrailerSize);  // no room for the frame length
    ASSERT_EQ(sendAround(video, 200, *tight), 0);
    EXPECT_EQ(Framed(w), want);
    EXPECT_EQ(tight->FlattenChained(), packet);
  }

  CMmClientSession* voice = Joined(8, &sink);
  voice->BuildDataTpt();
  Wire* vw = Up(manager.made.back()->made.at(0));
  StunBound(manager.made.back());
  ASSERT_EQ(voice->sess_status, 7u);
  ASSERT_EQ(sendCopy(voice, 1), 0);
  const std::string want = Framed(vw);
  auto roomy = blockOf(kFront, kMmCrcTrailerSize);
  ASSERT_EQ(sendAround(voice, 1, *roomy), 0);
  EXPECT_EQ(Framed(vw), want);
  EXPECT_EQ(roomy->FlattenChained(), packet);
}

TEST_F(Data, StreamingDataGoesOutOnTheTransportOfItsFlow) {
  CMmClientSession* s = Joined(32, &sink);
  s->OnMCSSDPAnswer("m=audio 1\r\na=ice-ufrag:au\r\na=ice-pwd:ap\r\nm=video 2\r\na=ice-ufrag:vu\r\na=ice-pwd:vp\r\n");
  Wire* video = Up(manager.made.at(0)->made.at(0));
  Wire* audio = Up(manager.made.at(1)->made.at(0));
  StunBound(manager.made[0]);
  StunBound(manager.made[1]);
  ASSERT_EQ(s->sess_status, 7u);
  unsigned char bytes[] = "ab";
  ASSERT_EQ(s->SendDataNew(CMmSID(0x55), 9, 202, 0, 0, 2, bytes, 0x0001, 0, 0x12), 0);
  // type, version, flow type, flags, session, source, target, kind, feed
  // {0, 0, 0x12}, length, data.
  EXPECT_EQ(Framed(audio), "d1" "00" "ca" "0001" "01020304" "0a0b0c0d" "00000055" "09" "0000" "00000000" "12" "0002"
                         "6162");
  EXPECT_TRUE(video->sent.empty() || Framed(video).rfind("d1", 0) != 0);
}

TEST_F(Data, VoiceIsSentCombinedAndEncryptedAfterSeventeenClearBytes) {
  CMmClientSession* s = Joined(8, &sink);
  s->BuildDataTpt();
  Wire* w = Up(manager.made.at(0)->made.at(0));
  StunBound(manager.made[0]);
  ASSERT_EQ(s->sess_status, 7u);
  std::string packet(40, 'v');
  auto* bytes = reinterpret_cast<unsigned char*>(packet.data());
  ASSERT_EQ(s->SendDataNew(CMmSID(0x66), 0, 1, 0, 0, 40, bytes, 0x0002, 0x0304, 0), 0);
  // type, one packet, channel, reserved, flags, second value, zeros, then
  // the packet with its length.
  const std::string clear = Framed(w);
  EXPECT_EQ(clear, "48" "01" "00000066" "00" "0002" "0304" "0000" "0000" "00000000" "00000028" + Hx(packet));

  MmSessionEncryptInfoEx info;
  info.wKeyVersion = 1;
  info.strRandom = "0123456789abcdef0123456789abcdef";
  ASSERT_EQ(s->InitEncryptEx(&info), 0);
  ASSERT_EQ(s->SendDataNew(CMmSID(0x66), 0, 1, 0, 0, 40, bytes, 0x0002, 0x0304, 0), 0);
  const std::string sealed = Framed(w);
  EXPECT_EQ(sealed.substr(0, 14), "480100000066" "00");
  EXPECT_EQ(sealed.substr(14, 4), "0102");  // 0x100 added to the flags
  const std::size_t at = 38 + 8;            // header, then the packet length
  EXPECT_EQ(sealed.substr(at, 34), Hx(packet.substr(0, 17)));
  EXPECT_NE(sealed.substr(at + 34), Hx(packet.substr(17)));
}

TEST_F(Data, CommandsGoOutOnTheCommandTransport) {
  session_testing::Capture cmd(&manager);
  IMmClientSession* out = nullptr;
  manager.AddSession(4, &sink, out);
  auto* s = static_cast<CMmClientSession*>(out);
  s->m_SessionId = CMmSID(0x01020304);
  unsigned char data[] = "hi";
  EXPECT_EQ(s->SendCommand(CMmSID(7), 3, 2, data, 0x0809), 30000005);
  s->m_pCmdTransport = &cmd;
  EXPECT_EQ(s->SendCommand(CMmSID(7), 3, 2, data, 0x0809), 0);
  EXPECT_EQ(s->SendPlayCommand(CMmSID(7), 3, 2, data, 0x0809), 0);
  ASSERT_EQ(cmd.sent.size(), 2u);
  // type, command, target, zero, value, length, data, session.
  EXPECT_EQ(Hx(cmd.sent[0]), "4c" "03" "00000007" "00000000" "0809" "0002" "6869" "01020304");
  EXPECT_EQ(Hx(cmd.sent[1]), "33" "03" "00000007" "00000000" "0809" "0002" "6869" "01020304");
  s->m_pCmdTransport = nullptr;
}

TEST_F(Data, ReceivedDataReachesTheSinkAsTheTablesSay) {
  Wire* w = nullptr;
  CMmClientSession* s = ReadyVideo(&sink, w);
  TestProxy* p = manager.made.at(0);
  sink.calls.clear();

  // Raw media: data type 1 is flow 8, an unknown type flow 0.
  unsigned char rtp[] = {0x80, 0x60};
  manager.OnMcsQORDataRecv(2, rtp, 1, p, 1);
  manager.OnMcsQORDataRecv(2, rtp, 0, p, 3);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"OnReceiveRTPData 2 8", "OnReceiveRTCPData 2 0"}));

  // Streaming data by session id on the transport.
  sink.calls.clear();
  const std::string media =
      Bytes("00 | c9 | 0000 | 01020304 | 00000042 | 00000055 | 09 | 0000 00000000 00 | 0002 \"ok\"");
  CCmMessageBlock mb(media.data(), static_cast<std::uint32_t>(media.size()));
  manager.OnMcsMediaStreamingDataRecv(&mb, p);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"OnReceiveData 66 201 0 0 ok"});

  // QVX2 data goes by session id alone, whatever the transport.
  sink.calls.clear();
  Sink other;
  CMmClientSession* twin = Joined(8, &other);
  twin->m_SessionId = s->m_SessionId;
  const std::string qvx2 = Bytes("01020304 | 0002 \"q2\"");
  CCmMessageBlock qb(qvx2.data(), static_cast<std::uint32_t>(qvx2.size()));
  manager.OnMCSQVX2DataReceive(&qb, nullptr);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"OnReceiveData 16909060 0 0 0 q2"});
  EXPECT_EQ(other.calls, sink.calls);

  // Down-link status goes to the users of the transport unchanged.
  sink.calls.clear();
  manager.OnMcsDownLinkStatus(1, 2, 3, p);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"OnDownLinkStatusEx 1 2 3"});
}

TEST_F(Data, AFlaggedVoicePacketWithoutAnEncryptorIsDropped) {
  CMmClientSession* s = Joined(8, &sink);
  CCmString packet = "pkt";
  s->OnMCSVoipDataCombinedReceive(CMmSID(9), 0, 0x0100, &packet, nullptr);
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(Count("m_pDecryption"), 1);
  s->OnMCSVoipDataCombinedReceive(CMmSID(9), 0, 0x0002, &packet, nullptr);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"OnReceiveData 9 1 2 0 pkt"});
}

// RTCP data from the server reaches the sink with the PDU's id, byte,
// 16-bit value and bytes.
TEST_F(Data, AnRtcpDataPduReachesTheSinkWithItsIdByteValueAndBytes) {
  CMmClientSession* s = Joined(8, &sink);
  CMmApplicationRTCPDataPDU pdu;
  pdu.m_ID = CMmSID(77);
  pdu.m_byValue = 3;
  pdu.m_wValue = 0x1234;
  pdu.m_Data = "rtcp";
  s->OnMCSRtcpDataReceive(&pdu, nullptr);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"OnReceiveRTCPData 77 3 4660 rtcp"});
  sink.calls.clear();
  s->OnMCSRtcpDataReceive(nullptr, nullptr);
  EXPECT_TRUE(sink.calls.empty());
}

TEST_F(Data, EveryHundredAndFirstBadVideoReportIsASessionStatus) {
  CMmClientSession* s = Joined(4, &sink);
  for (int i = 0; i < 100; ++i) s->NotifyBadVideoData();
  EXPECT_TRUE(sink.calls.empty());
  s->NotifyBadVideoData();
  EXPECT_EQ(sink.calls, std::vector<std::string>{"66001"});
  for (int i = 0; i < 100; ++i) s->NotifyBadVideoData();
  EXPECT_EQ(sink.calls.size(), 1u);
}

TEST_F(Data, GatewayConnectsUseTheProxyGatewayForShortConferenceIds) {
  struct Case {
    const char* name;
    std::uint64_t conf;
    std::uint32_t serverType;
    std::uint16_t tcpPort;
  } cases[] = {
      {"9999 on type 1", 9999, 1, 8443},
      {"10000 on type 1", 10000, 1, 444},
      {"999999 on type 0", 999999, 0, 8443},
      {"high half set", 0x100000001ULL, 0, 444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMmClientSession* s = Joined(4, &sink);
    s->m_byMediaServerKind = 1;
    s->m_qwConfId = c.conf;
    s->m_dwServerType = c.serverType;
    s->m_strProxySslGateway = "127.0.0.1:8443";
    s->m_strSpaLocationId = "spa-loc";
    s->m_strGatewayAddr = "127.0.0.1";
    s->m_wGatewayPort = 444;
    s->BuildDataTpt();
    FakeConn* conn = manager.made.back()->made.at(0);
    EXPECT_EQ(conn->tcpPort, c.tcpPort);
    EXPECT_EQ(conn->header, "127.0.0.1:1270");
    manager.RemoveSession(s);
  }
}

}  // namespace

namespace {

class Rebuild : public Data {
 protected:
  // A ready streaming session: audio (16) and video (8) over UDP.
  CMmClientSession* ReadyStreaming() {
    CMmClientSession* s = Joined(32, &sink);
    s->OnMCSSDPAnswer(
        "m=audio 1\r\na=ice-ufrag:au\r\na=ice-pwd:ap\r\nm=video 2\r\na=ice-ufrag:vu\r\na=ice-pwd:vp\r\n");
    for (TestProxy* p : manager.made) Up(p->made.at(0), CM_TRANSPORT_KIND_UDP);
    for (TestProxy* p : manager.made) StunBound(p);
    EXPECT_EQ(s->sess_status, 7u);
    sink.calls.clear();
    return s;
  }
};

TEST_F(Rebuild, AProtocolChangeOnUdpSavesType2AndRecoversEverySession) {
  CMmClientSession* s = ReadyStreaming();
  Sink other;
  CMmClientSession* voice = Joined(8, &other);
  MmStRebuildInfo info;
  info.userId = s->m_UserId;
  info.byFlowType = 201;
  info.dwRebuildKind = 1;
  EXPECT_EQ(s->RebuildDataTpt(info), 0);
  EXPECT_EQ(manager.m_dwSavedConnType, 2u);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"OnSessionLeave"});
  EXPECT_EQ(other.calls, std::vector<std::string>{"OnSessionJoin 65002 65002 0 0"});
  EXPECT_TRUE(s->m_bReconnect && voice->m_bReconnect);
  EXPECT_TRUE(s->m_DataTpts.empty());
}

TEST_F(Rebuild, RebuildImplCountsTypesItFindsAndSaysNothingOtherwise) {
  CMmClientSession* s = ReadyStreaming();
  // Outside the mask: no work, no trace.
  EXPECT_EQ(s->RebuildImpl(4, 0, 0), 0u);
  EXPECT_EQ(Count("CMmClientSession::RebuildImpl"), 0);
  // A protocol change towards UDP leaves the UDP transports alone, but they
  // count.
  EXPECT_EQ(s->RebuildImpl(8 | 16, 1, 1), 24u);
  EXPECT_EQ(Count("CMmClientSession::RebuildImpl, tpt: "), 2);
  // Types of the mask that no transport of the list carries.
  CMmDataTransportProxy* audio = s->m_DataTpts.back();
  s->m_DataTpts.pop_back();
  EXPECT_EQ(s->RebuildImpl(16, 0, 0), 0u);
  EXPECT_EQ(Count("CMmClientSession::RebuildImpl, nothing"), 1);
  s->m_DataTpts.push_back(audio);
}

TEST_F(Rebuild, ABoundTransportIsRebuiltAndAnUnboundOneConnectedAgain) {
  CMmClientSession* s = ReadyStreaming();
  TestProxy* video = manager.made.at(0);
  TestProxy* audio = manager.made.at(1);
  EXPECT_EQ(s->RebuildImpl(8, 0, 0), 8u);
  EXPECT_EQ(Count("CMmDataTransportProxy::Rebuild create Data channel"), 1);
  // The audio transport loses its bind: a rebuild connects it anew.
  audio->made.at(0)->Disconnect(0);
  audio->m_vecBindDataTpt.clear();
  EXPECT_EQ(s->RebuildImpl(16, 0, 0), 16u);
  EXPECT_EQ(Count("CMmDataTransportProxy::Rebuild create Data channel"), 1);
  EXPECT_EQ(audio->made.back()->forced, 0u);  // unbound: no type of its own
  // The manager's saved type wins.
  manager.m_dwSavedConnType = 3;
  audio->made.back()->Disconnect(0);
  EXPECT_EQ(s->RebuildImpl(16, 0, 0), 16u);
  EXPECT_EQ(audio->made.back()->forced, 3u);
  EXPECT_EQ(video->made.size(), 1u);
}

TEST_F(Rebuild, ATransportThatDoesNotFitThePairComesBackOverTheOtherProtocol) {
  CMmClientSession* s = Joined(32, &sink);
  s->OnMCSSDPAnswer("m=audio 1\r\na=ice-ufrag:au\r\na=ice-pwd:ap\r\nm=video 2\r\na=ice-ufrag:vu\r\na=ice-pwd:vp\r\n");
  TestProxy* video = manager.made.at(0);
  TestProxy* audio = manager.made.at(1);
  Up(audio->made.at(0), CM_TRANSPORT_KIND_UDP);
  StunBound(audio);
  sink.calls.clear();
  Up(video->made.at(0), CM_TRANSPORT_KIND_TCP);
  EXPECT_EQ(Count("CMmClientSessionManager::OnConnect, ReConnDataTpt"), 1);
  EXPECT_TRUE(sink.calls.empty());  // no bind request went out
  EXPECT_EQ(video->made.back()->forced, 1u);
  EXPECT_EQ(s->sess_status, 5u);
}

TEST_F(Rebuild, ARebuildEndReachesReadySessionsOfTheTransport) {
  CMmClientSession* s = ReadyStreaming();
  TestProxy* video = manager.made.at(0);
  manager.OnRebuildResult(s->m_UserId, 0, 1, video);
  manager.OnRebuildResult(s->m_UserId, 30000001, 255, video);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"OnNotifyDataTransptType 1", "OnRebuildResult 168496141 0",
                                                  "OnRebuildResult 168496141 30000001"}));
  s->sess_status = 6;
  manager.OnRebuildResult(s->m_UserId, 0, 1, video);
  EXPECT_EQ(sink.calls.size(), 3u);
}

}  // namespace

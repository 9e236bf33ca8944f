/*
 * Drives a CSession the way its connectors would, with manager answers, interleaved stream blocks,
 * datagrams and connect or disconnect events, and checks the sink's calls, the trace lines and the
 * bytes sent. Calls from the session pass through CABSessionThreadProxy to a BytesSink, whose
 * summary is the main evidence. Time comes from a ManualClock installed in the run loop, so waits
 * of minutes are stepped through second by second and checked at their edges. Some tests inject
 * events into a scripted Rig or Exchange; others run the real connectors against loopback sockets
 * polled by the same loop. The fixture must install the clock and attach the thread before a test
 * body builds a session.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mediasession/app/SessionDll/CRTSPClient.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "mediasession/app/SessionDll/CWSSConnector.h"
#include "mediasession/app/SessionDll/tests/streaming_test_support.h"
#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"
#include "mediasession/app/SessionDll/CAudioStreamAcceptor.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/quorvan/cm_proxy.h"
#include "outside/quorvan/cm_transport.h"
#include "outside/util/cm_inet_addr.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using streaming_testing::BytesSink;
using streaming_testing::PumpIdle;
using streaming_testing::SessionRig;
using streaming_testing::TraceLines;

// Builds the string from an iterator range, so zero bytes in the hex text are kept as data.
std::string Bytes(const char* aHex) {
  const std::vector<uint8_t> b = qvx_testing::Hex(aHex);
  return std::string(b.begin(), b.end());
}

// An interleaved frame: '$', channel, 16-bit length, payload.
std::string Frame(int aChannel, const std::string& aPayload) {
  std::string f = "$";
  f += static_cast<char>(aChannel);
  // High byte first: a payload of 525 bytes (0x020D) gets 02 0D. Just 16 bits are written, so the
  // payload must stay below 65536 bytes.
  f += static_cast<char>(aPayload.size() >> 8);
  f += static_cast<char>(aPayload.size() & 0xFF);
  return f + aPayload;
}

// An RTP-looking payload of n bytes whose bytes tell it apart.
std::string Rtp(std::size_t aLen, unsigned char aSeed) {
  std::string p(aLen, '\0');
  // 0x80 is RTP version 2 with no padding, extension or contributing sources. The session drops
  // interleaved media that starts with another byte, such as 0x81.
  p[0] = static_cast<char>(0x80);
  // Steps by 7 modulo 256, so bytes lost, doubled or shifted show up in a comparison. With seed 1
  // the bytes after the first run 8, 15, 22 and so on.
  for (std::size_t i = 1; i < aLen; ++i) p[i] = static_cast<char>((aSeed + i * 7) & 0xFF);
  // No '$' inside, so the split points are all that differ between cases.
  for (char& c : p)
    if (c == '$') c = '#';
  return p;
}

// Holds one session wired to a recording sink. The sink is declared first and so is destroyed
// last, after the proxy that points to it.
struct Rig {
  // Scripted: the session's own road answers at once, over TCP; else its
  // connectors really connect.
  explicit Rig(bool aScripted = true) {
    session = new CSession(nullptr);
    // The proxy is given both ends: it holds the session and passes calls on to the sink. The
    // session must then be pointed back at the proxy, or nothing it reports would be recorded.
    proxy = new CABSessionThreadProxy(CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN), session,
                                      &sink);
    session->SetSink(proxy.Get());
    // A fixed seed makes the random retry delays repeat from run to run. The tests still check
    // only the bounds of those delays, so they don't depend on the numbers this seed gives.
    session->SetRandomSeedForTesting(7);
    if (!aScripted) return;
    // Makes a connect of the streaming connector succeed with no socket behind it. OnConnect is
    // then up to the test, which calls it when the exchange should start.
    session->GetWssConnector()->SetConnectResultForTesting(0);
    session->GetWssConnector()->SetConnectorTypeForTesting(CSession::CMRGT_TCP);
  }
  // The session pointer is not deleted here; teardown goes through the proxy's Destroy().
  ~Rig() {
    if (proxy) proxy->Destroy();
  }
  // One call is one block. Where a test cuts its string therefore decides where the parser sees a
  // block end, which matters because commands and invalid headers end their block.
  void Feed(const std::string& aBytes) {
    CCmMessageBlock b(aBytes.data(), static_cast<std::uint32_t>(aBytes.size()));
    session->OnRecvDataEx(b);
  }
  // Hands over a manager's status and body directly, as if its HTTP answer had just been read.
  void Answer(long aStatus, const std::string& aBody) {
    CCmMessageBlock b(aBody.data(), static_cast<std::uint32_t>(aBody.size()));
    session->OnReceiveFromSSM(aStatus, &b);
  }
  BytesSink sink;
  CSession* session;
  CCmComAutoPtr<CABSessionThreadProxy> proxy;
};

// Eight characters plus the terminator; tests pass 8 so that the terminator is not part of the
// ticket. It contains '+' and '/', which are escaped in the manager's query but go unescaped into
// the RTSP URL.
unsigned char kTicket[] = "AB+/cd==";

class StreamingReception : public ::testing::Test {
 protected:
  // Runs before each test body. A failed assertion here makes gtest skip the body, so no session
  // is built on a thread without an event queue.
  void SetUp() override {
    util_reset_for_testing();
    traces.Install();
    // Must come before a Rig is set up, because a session starts on the clock it finds then.
    platform::RunLoop::Current().SetClock(&clock);
    ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), 0);
  }
  // The rigs are locals of the test body and already gone here. Pumping lets work they left in the
  // loop finish while the thread is still attached and the clock still valid.
  void TearDown() override {
    PumpIdle();
    CmDetachCurrentThread();
    // The clock is a member of the fixture and dies with it, while the loop lives on for the next
    // test and must not keep a pointer to it.
    platform::RunLoop::Current().SetClock(nullptr);
    util_reset_for_testing();
  }
  // Seconds of the loop's clock, not of real time, so Run(1000) doesn't make the test wait that
  // long.
  void Run(int aSeconds) { platform::RunLoop::Current().RunFor(std::chrono::seconds(aSeconds)); }
  platform::ManualClock clock;
  TraceLines traces;
};

TEST_F(StreamingReception, TheManagerAnswerNamesServerPortAndGateway) {
  // A null host means that none may be returned. The result and the host are separate columns
  // because a bad gateway fails the call after the host has already been handed out.
  struct Case {
    const char* answer;
    int result;
    const char* host;
    int port;
    bool spa;
    const char* spaHost;
    int spaPort;
  };
  // The rows pin the defaults and limits: a server without a port gets 80 and a gateway without
  // one gets 443. Ports 1 to 65535 are the range, so 65535 passes while 0 and 65536 fail. A
  // gateway name alone switches SPA on, and an empty one leaves it off even when SPA is present.
  const Case cases[] = {
      {"url=rtsp://10.1.2.3:554/conf", 0, "10.1.2.3", 554, false, "", 0},
      {"rtsp://10.1.2.3/conf", 0, "10.1.2.3", 80, false, "", 0},
      {"rtsp://wss.example:8554", 0, "wss.example", 8554, false, "", 0},
      {"rtsp://10.1.2.3/x&SSLGateway=10.9.9.9&SPA=1", 0, "10.1.2.3", 80, true, "10.9.9.9", 443},
      {"rtsp://10.1.2.3:554/x&SSLGateway=gw:8443", 0, "10.1.2.3", 554, true, "gw", 8443},
      {"rtsp://10.1.2.3/x&SSLGateway=&SPA", 0, "10.1.2.3", 80, false, "", 0},
      {"rtsp://h:65535/", 0, "h", 65535, false, "", 0},
      {"http://10.1.2.3/", 30000001, nullptr, 0, false, "", 0},
      {"rtsp://", 30000001, nullptr, 0, false, "", 0},
      {"rtsp:///conf", 30000001, nullptr, 0, false, "", 0},
      {"rtsp://:554/", 30000001, nullptr, 0, false, "", 0},
      {"rtsp://h:0/", 30000001, nullptr, 0, false, "", 0},
      {"rtsp://h:65536/", 30000001, nullptr, 0, false, "", 0},
      {"rtsp://h:1000000/", 30000001, nullptr, 0, false, "", 0},
      {"rtsp://h:/", 30000001, nullptr, 0, false, "", 0},
      {"rtsp://h:5x4/", 30000001, nullptr, 0, false, "", 0},
      {"rtsp://h/&SSLGateway=gw:99999", 30000001, "h", 80, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Rig rig;
    char* host = nullptr;
    // Starts at a value that no row expects, so a port that was not written can't pass as a
    // default.
    std::uint16_t port = 1;
    CCmMessageBlock body(c.answer, static_cast<std::uint32_t>(std::strlen(c.answer)));
    EXPECT_EQ(rig.session->GetWssAddr(&body, host, port), c.result);
    // Checked apart from the result: for "gw:99999" the call fails, yet host is "h" and port is
    // 80.
    if (c.host != nullptr) {
      ASSERT_NE(host, nullptr);
      EXPECT_STREQ(host, c.host);
      EXPECT_EQ(port, c.port);
    } else {
      EXPECT_EQ(host, nullptr);
    }
    EXPECT_EQ(rig.session->IsSpa(), c.spa);
    if (c.spa) {
      EXPECT_EQ(rig.session->GetSpaPort(), c.spaPort);
    }
    // The host comes back as an array that the caller owns, on some failures too, so it is
    // released on each path. Deleting a null pointer does nothing.
    delete[] host;
  }
  Rig rig;
  char* host = nullptr;
  std::uint16_t port = 0;
  // A null block has its own code, 10001, distinct from the 30000001 given for a body that can't
  // be parsed.
  EXPECT_EQ(rig.session->GetWssAddr(nullptr, host, port), 10001);
  // A zero byte inside the host names no host.
  const std::string zero("rtsp://10.0\0.1:554/", 20);
  CCmMessageBlock body(zero.data(), static_cast<std::uint32_t>(zero.size()));
  EXPECT_EQ(rig.session->GetWssAddr(&body, host, port), 30000001);
  EXPECT_EQ(host, nullptr);
  const std::string zeroGateway("rtsp://h/&SSLGateway=\0gw", 25);
  // The same for the gateway: the zero byte directly follows "SSLGateway=", and the answer must
  // fail instead of counting as one with an empty gateway, which the table above accepts.
  CCmMessageBlock body2(zeroGateway.data(), static_cast<std::uint32_t>(zeroGateway.size()));
  EXPECT_EQ(rig.session->GetWssAddr(&body2, host, port), 30000001);
  delete[] host;
}

TEST_F(StreamingReception, TheManagerAnswerIsNotTracedWithTheTicketItMayEcho) {
  Rig rig;
  char* host = nullptr;
  std::uint16_t port = 0;
  // The ticket stands before the URL, so this also shows that leading text is skipped when the
  // server is looked for.
  const std::string answer = "ticket=SECRET-TICKET-42&rtsp://10.1.2.3:554/a";
  CCmMessageBlock body(answer.data(), static_cast<std::uint32_t>(answer.size()));
  ASSERT_EQ(rig.session->GetWssAddr(&body, host, port), 0);
  delete[] host;
  // Shows that the method did write a trace. Without this, the zero count on the next line would
  // also pass if nothing had been traced at all.
  EXPECT_GT(traces.Count("CSession::GetWssAddr"), 0);
  EXPECT_EQ(traces.Count("SECRET-TICKET-42"), 0);
}

TEST_F(StreamingReception, TicketAndLocationAreEscapedOutsideTheBase64Alphabet) {
  Rig rig;
  // Holds a space and an '&'. Unescaped, the '&' would end the location id and start another query
  // parameter.
  unsigned char loc[] = "L 1&x";
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, loc, 5, 0), 0);
  std::uint32_t noVersion = 0;
  // Setting option 3 to zero takes the version parameter out of the query, so the whole path can
  // be compared. The end-to-end test shows the query with it.
  ASSERT_EQ(rig.session->SetOpt(3, &noVersion), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, 1), 0);
  // '+' becomes %2B, '/' becomes %2F, the space %20 and '&' %26, while '=' stays as it is.
  EXPECT_EQ(rig.session->GetSsmUrl()->GetPath(), "/tndsa.smi?ticket=AB%2B%2Fcd==&locationid=L%201%26x");
  unsigned char plain[] = "Az09-._~=";
  ASSERT_EQ(rig.session->Initialize(plain, 9, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  ASSERT_EQ(rig.session->SetOpt(3, &noVersion), 0);
  rig.session->OnRejectByServer();  // and without the location id
  ASSERT_EQ(rig.session->JoinSession(host, 1), 0);
  EXPECT_EQ(rig.session->GetSsmUrl()->GetPath(), "/tndsa.smi?ticket=Az09-._~=");
}

TEST_F(StreamingReception, AnAnswerWithoutAServerEndsTheJoinWithoutRetry) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  rig.Answer(200, "no server here");
  EXPECT_EQ(rig.sink.Summary(), "status:22 ");
  // Longer than the longest retry delay checked in these tests, 300 s, so a retry that was only
  // waiting would have shown up by now.
  Run(600);
  EXPECT_EQ(rig.sink.Summary(), "status:22 ");
  EXPECT_FALSE(traces.Has("ReConn: "));
}

TEST_F(StreamingReception, AServerAnswerPreparesTheRtspExchange) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  rig.Answer(200, "rtsp://127.0.0.1:5544/a");
  EXPECT_STREQ(rig.session->GetWssAddrText(), "127.0.0.1");
  EXPECT_EQ(rig.session->GetWssPort(), 5544);
  std::uint32_t step = 0;
  // Only the first step, OPTIONS, is prepared. The sink hears nothing yet, because the join is
  // reported on the SETUP answer.
  rig.session->GetRTSPClient()->GetRTSPClientStatus(step);
  EXPECT_EQ(step, CRTSPClient::CMRGC_Option);
  EXPECT_EQ(rig.sink.Summary(), "");
}

TEST_F(StreamingReception, FailuresThatUsedToLeaveTheJoinSilentReachTheSink) {
  {
    // No ticket: the RTSP client cannot be prepared.
    Rig rig;
    rig.Answer(200, "rtsp://127.0.0.1:5544/a");
    EXPECT_EQ(rig.sink.Summary(), "status:22 ");
  }
  {
    // A redirect naming no manager.
    Rig rig;
    ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
    // Status 600 is a redirect, and its body must name the next manager. Without an rtsp URL there
    // is nowhere to go, so the join ends with status 22 just as it does for a 200 without a
    // server.
    rig.Answer(600, "elsewhere");
    EXPECT_EQ(rig.sink.Summary(), "status:22 ");
    EXPECT_TRUE(traces.Has("can't pick new SSM addr"));
  }
}

TEST_F(StreamingReception, ARedirectAsksTheOtherManagerOnPort80AndKeepsTheFirstForRetries) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, 1), 0);
  // Drops the trace of the first connect, so the check that follows sees only the one caused by
  // the redirect.
  traces.Clear();
  rig.Answer(600, "rtsp://127.0.0.2:9999/");
  EXPECT_TRUE(traces.Has("CSSMConnector::Connect(), Url = http://127.0.0.2:80/tndsa.smi"));
  EXPECT_EQ(rig.session->GetSsmUrl()->GetHostName(), "127.0.0.1");
  EXPECT_EQ(rig.session->GetSsmUrl()->GetPort(), 1);
}

TEST_F(StreamingReception, OtherManagerStatusesAreRetriedAfterTenToNineteenSeconds) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, 1), 0);
  rig.Answer(503, "");
  // Just below the shortest delay of 10 s. The 10 s run below brings the total to 19 s, the
  // longest one, so the retry falls in that window whatever delay was drawn.
  Run(9);
  EXPECT_FALSE(traces.Has("ReConn: "));
  traces.Clear();
  Run(10);
  EXPECT_EQ(traces.Count("ReConn: 0"), 1);
  EXPECT_TRUE(rig.sink.Has("status", 19));
  EXPECT_TRUE(traces.Has("CSSMConnector::Connect(), Url = http://127.0.0.1:1/tndsa.smi"));
}

// ---- interleaved road ----

TEST_F(StreamingReception, AFrameSplitAtEveryOffsetArrivesOnceAndUnchanged) {
  // The second payload has 13 bytes, the smallest size that is delivered, since 12 bytes are
  // dropped.
  const std::string a = Rtp(200, 1), b = Rtp(13, 2);
  const std::string stream = Frame(0, a) + Frame(0, b);
  // The stream is 204 + 17 = 221 bytes, so the cuts run from 1 to 220. They fall inside both
  // headers, inside both bodies and, at 204, exactly between the frames.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    Rig rig;
    rig.Feed(stream.substr(0, cut));
    rig.Feed(stream.substr(cut));
    ASSERT_EQ(rig.sink.packets.size(), 2u);
    EXPECT_EQ(rig.sink.packets[0], a);
    EXPECT_EQ(rig.sink.packets[1], b);
    // A position of 0 means that the connection was announced before the first packet. The value
    // is 1 for interleaved media and 0 for UDP.
    EXPECT_EQ(rig.sink.Summary().find("connection:1 "), 0u);
  }
  // Byte by byte.
  Rig rig;
  // Each header is spread over four blocks here, which a single cut can't do.
  for (char c : stream) rig.Feed(std::string(1, c));
  ASSERT_EQ(rig.sink.packets.size(), 2u);
  EXPECT_EQ(rig.sink.packets[0], a);
  EXPECT_EQ(rig.sink.packets[1], b);
}

// A command put together across two blocks is read as one, and like any
// command ends its block: only media that starts the next block arrives.
TEST_F(StreamingReception, ACommandFrameSplitAtEveryOffsetIsStillACommand) {
  const std::string command = Frame(1, "xx no command");
  const std::string media = Rtp(30, 3);
  const std::string stream = command + Frame(0, media);
  // The command frame takes 4 + 13 = 17 bytes and the media frame 34, so a cut below 17 splits the
  // command and a larger one splits the media.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    Rig rig;
    rig.Feed(stream.substr(0, cut));
    rig.Feed(stream.substr(cut));
    EXPECT_TRUE(traces.Has("Can't match.rtcp cmd"));
    EXPECT_FALSE(traces.Has("WRONG PACKET"));
    // Only a cut at 17 puts the media at the start of a block. With a smaller cut it follows the
    // completed command in the second block and goes with it. With a larger cut its start is lost
    // behind the command, and what is left contains no '$' to begin a frame.
    if (cut == command.size()) {
      ASSERT_EQ(rig.sink.packets.size(), 1u);
      EXPECT_EQ(rig.sink.packets[0], media);
    } else {
      EXPECT_TRUE(rig.sink.packets.empty());
    }
    // Needed before the next cut, or its check for the command trace would be met by this one's.
    traces.Clear();
  }
}

TEST_F(StreamingReception, AHandWrittenFrameIsDeliveredWithoutItsHeader) {
  Rig rig;
  rig.session->GetRTSPClient();
  // Written out by hand, so a mistake in Frame() can't hide a matching one in the parser: '$',
  // channel 0, length 0x000E = 14, then a 12-byte RTP header and two bytes of media.
  rig.Feed(Bytes("24 00 00 0e 80 08 00 01 00 00 00 a0 11 22 33 44 55 66"));
  ASSERT_EQ(rig.sink.packets.size(), 1u);
  EXPECT_EQ(rig.sink.packets[0], Bytes("80 08 00 01 00 00 00 a0 11 22 33 44 55 66"));
}

// A block locked for reading is refused untouched, whatever frame is in
// progress, and the stream goes on with the next block.
TEST_F(StreamingReception, ABlockLockedForReadingIsRefusedAndTheStreamGoesOn) {
  const std::string a = Frame(0, Rtp(20, 1)), b = Frame(0, Rtp(30, 2));
  // 0: between frames; 2: the header cut; 10: the body cut.
  for (std::size_t cut : {0u, 2u, 10u}) {
    SCOPED_TRACE(cut);
    Rig rig;
    // Leaves a frame half read, so the session is holding two header bytes or a partial body when
    // the locked block arrives.
    if (cut > 0) rig.Feed(a.substr(0, cut));
    CCmMessageBlock locked(b.data(), static_cast<std::uint32_t>(b.size()));
    locked.m_Flag = CCmMessageBlock::READ_LOCKED;
    // The read pointer must not move. A refusal that had consumed part of the block would leave
    // the stream out of step for whoever delivers it again.
    unsigned char* const start = locked.m_pReadPtr;
    rig.session->OnRecvDataEx(locked);
    EXPECT_TRUE(traces.Has("READ_LOCKED"));
    EXPECT_EQ(locked.m_pReadPtr, start);
    EXPECT_TRUE(rig.sink.packets.empty());
    // With cut 0 this is the whole first frame; otherwise it completes the frame whose start the
    // session kept across the refusal.
    rig.Feed(a.substr(cut));
    rig.Feed(b);
    ASSERT_EQ(rig.sink.packets.size(), 2u);
    EXPECT_EQ(rig.sink.packets[0], a.substr(4));
    EXPECT_EQ(rig.sink.packets[1], b.substr(4));
    traces.Clear();
  }
}

TEST_F(StreamingReception, InvalidHeadersDropTheRestOfTheBlockAndRestart) {
  struct Case {
    const char* header;
    bool valid;
  };
  // The limit depends on the channel. Media may have up to 524 bytes (0x020C), while a command of
  // 16381 bytes plus its 4-byte header makes 16385, one more than 16384.
  const Case cases[] = {
      {"24 00 02 0d", false},  // media 525
      {"24 02 00 0e", false},  // channel 2
      {"24 00 00 00", false},  // empty
      {"24 01 3f fd", false},  // command of 16381: no room with its header
      {"24 00 02 0c", true},   // media 524
  };
  // Appended to each bad frame and later fed alone: inside the block it must be lost, and in the
  // next one it must arrive.
  const std::string good = Frame(0, Rtp(20, 9));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // 0: part of the body; 1: the header cut; 2: the whole frame in one block.
    for (int split = 0; split < 3; ++split) {
      Rig rig;
      std::string bad = Bytes(c.header);
      // Reads the length back from the header. The casts are needed because char may be signed:
      // 0xFD would otherwise widen to a negative number and spoil the sum.
      const std::uint32_t len = (static_cast<unsigned char>(bad[2]) << 8) | static_cast<unsigned char>(bad[3]);
      std::string body = Rtp(len, 3);
      if (split == 0) {
        // At most 30 bytes of the body are sent, so a long frame has to be refused on its header
        // alone, without waiting for the rest.
        rig.Feed(bad + body.substr(0, std::min<std::size_t>(body.size(), 30)) + good);
      } else if (split == 2) {
        rig.Feed(bad + body + good);
        if (c.valid) {
          ASSERT_EQ(rig.sink.packets.size(), 2u);
          EXPECT_EQ(rig.sink.packets[0], body);
          EXPECT_EQ(rig.sink.packets[1], good.substr(4));
        }
      } else {
        rig.Feed(bad.substr(0, 2));  // header completed by the next block
        rig.Feed(bad.substr(2) + body.substr(0, std::min<std::size_t>(body.size(), 30)) + good);
      }
      // The good frame at the end of the block is dropped with it, because the length of a bad
      // header can't be used to find the next frame. The following block starts afresh, with
      // nothing left over from the bad one.
      if (!c.valid) {
        EXPECT_TRUE(traces.Has("Invalid Packet"));
        EXPECT_TRUE(rig.sink.packets.empty());
        rig.Feed(good);
        ASSERT_EQ(rig.sink.packets.size(), 1u);
        EXPECT_EQ(rig.sink.packets[0], good.substr(4));
      }
      traces.Clear();
    }
  }
}

TEST_F(StreamingReception, ALargeCommandFrameIsAcceptedAndOnlyRtpPayloadsReachTheSink) {
  Rig rig;
  // 600 bytes is over the media limit of 524, which shows that the limit isn't applied to
  // commands.
  std::string command(600, 'x');
  rig.Feed(Frame(1, command));
  EXPECT_FALSE(traces.Has("Invalid Packet"));
  EXPECT_TRUE(traces.Has("Can't match.rtcp cmd"));
  std::string twelve = Rtp(12, 1), wrong = Rtp(40, 1);
  wrong[0] = static_cast<char>(0x81);
  // Three frames in one block: one with only 12 bytes, one with a wrong first byte and a good one.
  // Unlike an invalid header, a rejected payload costs only its own frame, so the third still
  // arrives.
  rig.Feed(Frame(0, twelve) + Frame(0, wrong) + Frame(0, Rtp(13, 5)));
  ASSERT_EQ(rig.sink.packets.size(), 1u);
  EXPECT_EQ(rig.sink.packets[0], Rtp(13, 5));
  EXPECT_TRUE(traces.Has("WRONG PACKET drop it"));
  // A short payload that ends its block is dropped as media too.
  traces.Clear();
  rig.Feed(Frame(0, twelve));
  EXPECT_TRUE(traces.Has("dwDataLen > 12"));
  // The early drop must not be mistaken for a command because of its small size.
  EXPECT_FALSE(traces.Has("OnReceiveRTCPCmd"));
  rig.Feed(Frame(0, Rtp(13, 6)));
  ASSERT_EQ(rig.sink.packets.size(), 2u);
  EXPECT_EQ(rig.sink.packets[1], Rtp(13, 6));
}

TEST_F(StreamingReception, AResponseAheadOfAFrameGoesToTheRtspClientFirst) {
  Rig rig;
  CRTSPClient* client = rig.session->GetRTSPClient();
  // The client has to be prepared first, so that it stands at the OPTIONS step and the answer
  // below can move it to DESCRIBE.
  ASSERT_EQ(client->InitRTSPClientMsg("127.0.0.1", kTicket, 8), 0u);
  // The block doesn't begin with '$'. The text up to the blank line goes to the RTSP client, and
  // parsing goes on with the frame right behind it.
  rig.Feed("RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n" + Frame(0, Rtp(30, 4)));
  std::uint32_t step = 0;
  client->GetRTSPClientStatus(step);
  EXPECT_EQ(step, CRTSPClient::CMRGC_Describes);
  ASSERT_EQ(rig.sink.packets.size(), 1u);
  EXPECT_EQ(rig.sink.packets[0], Rtp(30, 4));
  // And a response after a frame, in the same block, too.
  client->ResetRTSPStatus();
  rig.Feed(Frame(0, Rtp(30, 6)) + "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n");
  client->GetRTSPClientStatus(step);
  EXPECT_EQ(step, CRTSPClient::CMRGC_Describes);
  EXPECT_EQ(rig.sink.packets.size(), 2u);
}

TEST_F(StreamingReception, ServerCommandsReportAndTimeTheirRetry) {
  struct Case {
    const char* text;
    int status;
    int retryAfter;  // 0: none
  };
  // The delays are fixed, not drawn at random. "Session Canceld" is matched in this spelling.
  const Case cases[] = {
      {"Session Close", 36, 0},
      {"Streaming down", 19, 45},
      {"Session Canceld", 37, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rig rig;
    ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
    // The command text starts after two leading bytes, whose values don't matter here.
    rig.Feed(Frame(1, std::string("xx") + c.text));
    EXPECT_EQ(rig.sink.Summary(), "connection:1 status:" + std::to_string(c.status) + " ");
    if (c.retryAfter == 0) {
      // A closed session must stay quiet: neither a retry nor the listen timer may run, even long
      // after the 45 s silence limit.
      Run(1000);
      EXPECT_FALSE(traces.Has("ReConn: "));
      EXPECT_FALSE(traces.Has("ListenTimer"));
    } else {
      // One second short of the delay and then exactly on it: for "Streaming down" there is
      // nothing after 44 s and the retry comes at 45 s.
      Run(c.retryAfter - 1);
      EXPECT_FALSE(traces.Has("ReConn: "));
      Run(1);
      EXPECT_TRUE(traces.Has("ReConn: "));
    }
    traces.Clear();
  }
  // A command cut short of its text is none.
  Rig rig;
  rig.Feed(Frame(1, "Session Clos"));
  // The frame was well formed, so the connection is still announced; just no status follows.
  EXPECT_EQ(rig.sink.Summary(), "connection:1 ");
}

TEST_F(StreamingReception, MediaKeepsTheListenTimerOffUntilItFalls45SecondsSilent) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  rig.Feed(Frame(0, Rtp(30, 4)));
  // Two stretches of 44 s add up to 88 s, well over the limit, but the frame between them restarts
  // the count. The one second at the end then makes it 45 s since that frame.
  Run(44);
  rig.Feed(Frame(0, Rtp(30, 4)));
  Run(44);
  EXPECT_FALSE(traces.Has("ListenTimer"));
  Run(1);
  EXPECT_TRUE(traces.Has("ListenTimer"));
}

// Media handled inside the loop's rounds, as a transport delivers it, is
// stamped with its round's time.
TEST_F(StreamingReception, MediaArrivingInsideTheLoopIsTimedFromItsRound) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  rig.Feed(Frame(0, Rtp(30, 4)));
  platform::RunLoop& loop = platform::RunLoop::Current();
  const std::string frame = Frame(0, Rtp(30, 5));
  const std::string cut1 = frame.substr(0, 9), cut2 = frame.substr(9);
  // The callbacks hold references to locals of this test, so the loop has to run past the last of
  // them, at 80 s, before the body ends.
  loop.AddTimer(std::chrono::seconds(30), {}, [&] { rig.Feed(frame); });
  // A frame cut across two blocks, the second 40 s later: its end counts.
  loop.AddTimer(std::chrono::seconds(40), {}, [&] { rig.Feed(cut1); });
  loop.AddTimer(std::chrono::seconds(80), {}, [&] { rig.Feed(cut2); });
  // The last frame is complete at 80 s, so the silence ends at 80 + 45 = 125 s. The half frame at
  // 40 s has to count as well: from 30 s to 80 s is 50 s, and the timer would otherwise go off at
  // 75 s.
  Run(124);
  EXPECT_FALSE(traces.Has("ListenTimer"));
  Run(1);
  EXPECT_TRUE(traces.Has("ListenTimer"));
  // One frame fed directly, one at 30 s and the one joined at 80 s.
  EXPECT_EQ(rig.sink.packets.size(), 3u);
}

// The session keeps the clock it was set up under; a clock put in later
// takes over at the listen timer's next look, so silence is still timed.
TEST_F(StreamingReception, AClockPutInAfterSetUpStillTimesTheSilence) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  platform::ManualClock later;
  platform::RunLoop::Current().SetClock(&later);
  rig.Feed(Frame(0, Rtp(30, 4)));
  Run(45);  // the timer's first look finds the new clock and waits again
  EXPECT_FALSE(traces.Has("ListenTimer"));
  rig.Feed(Frame(0, Rtp(30, 4)));
  Run(44);
  EXPECT_FALSE(traces.Has("ListenTimer"));
  Run(1);
  EXPECT_TRUE(traces.Has("ListenTimer"));
  // The local clock is destroyed at the end of this body, before the rig, so the loop must get the
  // fixture's clock back first.
  platform::RunLoop::Current().SetClock(&clock);
}

// ---- UDP road ----

TEST_F(StreamingReception, DatagramsReachTheSinkUnchangedAndOversizedOnesAreDropped) {
  Rig rig;
  const std::string a = Bytes("80 00 00 01 00 00 00 02 00 00 00 03 ff"), b = Rtp(1400, 8);
  CCmMessageBlock first(a.data(), static_cast<std::uint32_t>(a.size()));
  rig.session->OnReceiveAudioDataUDP(&first);
  // The 1400 bytes are split over a chain of two blocks but are one datagram, so the sink must get
  // one packet, not two of 700.
  CCmMessageBlock head(b.data(), 700), tail(b.data() + 700, 700);
  // The chain is built from duplicates rather than from the local blocks, so that DestroyChained()
  // below releases only what was allocated for it.
  CCmMessageBlock* chained = head.DuplicateChained();
  chained->Append(tail.DuplicateChained());
  rig.session->OnReceiveAudioDataUDP(chained);
  chained->DestroyChained();
  std::string big(16385, 'a');
  CCmMessageBlock huge(big.data(), static_cast<std::uint32_t>(big.size()));
  rig.session->OnReceiveAudioDataUDP(&huge);
  // 16384 bytes is the largest datagram taken, and one more is dropped. It consists of 'b' bytes
  // and still arrives, so the check for 0x80 on interleaved media is not made on this road.
  std::string full(16384, 'b');
  CCmMessageBlock most(full.data(), static_cast<std::uint32_t>(full.size()));
  rig.session->OnReceiveAudioDataUDP(&most);
  ASSERT_EQ(rig.sink.packets.size(), 3u);
  EXPECT_EQ(rig.sink.packets[0], a);
  EXPECT_EQ(rig.sink.packets[1], b);
  EXPECT_EQ(rig.sink.packets[2], full);
  EXPECT_EQ(rig.sink.Summary().find("connection:0 "), 0u);
  int connections = 0;
  // Counts the matching calls by adding true as 1. The connection is announced with the first
  // datagram only.
  for (const auto& call : rig.sink.Calls()) connections += call.what == "connection";
  EXPECT_EQ(connections, 1);
}

// ---- recovery ----

TEST_F(StreamingReception, ALostServerConnectionWaits150SecondsAndTheSslReasonAsksAtOnce) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, 1), 0);
  // The manager's own disconnect is covered by its answer time-out.
  rig.session->OnDisconnect(rig.session->GetSsmConnector(), 5);
  EXPECT_EQ(rig.sink.Summary(), "");
  // Losing a connection to the streaming server is reported at once, but the manager is asked
  // again only after 150 s; the 149 s run followed by one more second pins that.
  rig.session->OnDisconnect(rig.session->GetRtcpConnector(), 5);
  EXPECT_EQ(rig.sink.Summary(), "status:19 ");
  traces.Clear();
  Run(149);
  EXPECT_FALSE(traces.Has("ReConn: "));
  Run(1);
  EXPECT_TRUE(traces.Has("ReConn: "));

  Rig other;
  ASSERT_EQ(other.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  ASSERT_EQ(other.session->JoinSession(host, 1), 0);
  traces.Clear();
  // This reason skips the wait. The connect trace is expected without running the loop, so the
  // manager must be asked inside the call itself.
  other.session->OnDisconnect(other.session->GetWssConnector(), 31000017);
  EXPECT_TRUE(traces.Has("need change to SSL"));
  EXPECT_TRUE(traces.Has("CSSMConnector::Connect(), Url = http://127.0.0.1:1/tndsa.smi"));
  EXPECT_EQ(other.sink.Summary(), "status:19 ");
}

TEST_F(StreamingReception, TheAcceptorsDisconnectFallsBackOnlyOverUdp) {
  Rig rig;
  rig.session->OnDisconnect(rig.session->GetAcceptor(), 5);  // no connection yet
  EXPECT_FALSE(traces.Has("CSession::OnListenTimeOut"));
}

TEST_F(StreamingReception, ATunnelStatusOtherThan200RetriesAfterTwoToFourSeconds) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  traces.Clear();
  rig.session->OnReceiveWSSResponseStatus(200);
  EXPECT_FALSE(traces.Has("CSession::Disconnect()"));
  rig.session->OnReceiveWSSResponseStatus(404);
  // The delay is 2 to 4 s: nothing after 1 s, and exactly one retry by 1 + 3 = 4 s.
  Run(1);
  EXPECT_FALSE(traces.Has("ReConn: "));
  Run(3);
  EXPECT_EQ(traces.Count("ReConn: "), 1);
}

TEST_F(StreamingReception, TheSetupAnswerJoinsAndRtcpTakesTheAudioPortPlusOne) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  rig.Answer(200, "rtsp://127.0.0.1:5544/a");
  rig.Feed("RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n");
  rig.Feed("RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(rig.sink.Summary(), "");
  // The first number of server_port, 6970, becomes the listen port. The client_port pair must not
  // be taken for it, and the session id ends before ";timeout".
  rig.Feed("RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 4711;timeout=60\r\n"
           "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971\r\n\r\n");
  EXPECT_EQ(rig.sink.Summary(), "join:0 ");
  EXPECT_EQ(rig.session->GetListenPort(), 6970);
  EXPECT_EQ(rig.session->GetRTSPClient()->GetRTSPSessionId(), 4711u);
  EXPECT_TRUE(traces.Has("CAudioStreamAcceptor::SetPort(),port = 6970"));
}

TEST_F(StreamingReception, ADescribeRefusedWith501AsksAgainWithoutTheLocationId) {
  Rig rig;
  unsigned char loc[] = "L9";
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, loc, 2, 0), 0);
  std::uint32_t noVersion = 0;
  ASSERT_EQ(rig.session->SetOpt(3, &noVersion), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, 1), 0);
  rig.Answer(200, "rtsp://127.0.0.1:5544/a");
  rig.Feed("RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n");
  // The second answer belongs to DESCRIBE. The refusal is remembered in the session, so the
  // retried manager request leaves out "L9" but keeps the ticket.
  rig.Feed("RTSP/1.0 501 Not Implemented\r\nCSeq: 2\r\n\r\n");
  EXPECT_TRUE(traces.Has("CSession::OnRejectByServer"));
  EXPECT_TRUE(rig.sink.Has("status", 19));
  EXPECT_TRUE(rig.session->IsNoLocationId());
  // Covers the longest ordinary retry delay of 19 s, after which the URL has been rebuilt.
  Run(19);
  EXPECT_EQ(rig.session->GetSsmUrl()->GetPath(), "/tndsa.smi?ticket=AB%2B%2Fcd==");
}

// ---- the RTSP exchange on a streaming-server transport ----

class WireTransport : public ICmTransport {
 public:
  // Counts nothing, because the transport is a member of Exchange and must not be deleted when the
  // connector lets go of it.
  std::uint32_t AddReference() override { return 1; }
  std::uint32_t ReleaseReference() override { return 1; }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  CmResult SendData(CCmMessageBlock& b, void*) override {
    if (refuse) return 31000003;
    // Flattened, so each entry is one whole request even if it was sent as a chain of blocks.
    // Tests rely on one entry per request.
    sent.push_back(b.FlattenChained());
    return 0;
  }
  // Answers the kind of transport and the local address and fails for any other option.
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE) {
      *static_cast<std::uint32_t*>(arg) = CM_TRANSPORT_KIND_TCP;
      return 0;
    }
    if (id == CM_OPT_TRANSPORT_LOCAL_ADDR && !noLocal) {
      static_cast<CCmInetAddr*>(arg)->Set("127.0.0.1", 40000);
      return 0;
    }
    return 30000001;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override { return 0; }
  bool refuse = false, noLocal = false;
  std::vector<std::string> sent;
};

// The four answers carry CSeq 1 to 4, in the order in which the session sends OPTIONS, DESCRIBE,
// SETUP and PLAY. They have to be fed in that order.
const char kOptionsOk[] = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n";
const char kDescribeOk[] = "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Length: 0\r\n\r\n";
const char kSetupOk[] =
    "RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 4711;timeout=60\r\n"
    "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=6970-6971\r\n\r\n";
const char kPlayOk[] = "RTSP/1.0 200 OK\r\nCSeq: 4\r\nSession: 4711\r\n\r\n";

// A Rig taken up to the point where the manager has named the server and the streaming connector
// has been asked to connect. What the session sends afterwards is collected in wire.
struct Exchange : Rig {
  Exchange() {
    // Has to be in place before the first request is sent, or there would be nothing to record it.
    session->GetWssConnector()->SetTransportForTesting(&wire);
    session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0);
    char host[] = "127.0.0.1";
    session->JoinSession(host, 1);
    Answer(200, "rtsp://127.0.0.1:5544/a");
  }
  // The wire member is destroyed before the Rig base that tears the session down, so the connector
  // must drop its pointer here.
  ~Exchange() { session->GetWssConnector()->SetTransportForTesting(nullptr); }
  // OnConnect sends the first request, and each answer triggers the next. It can be called again
  // after each fallback, because the new connection starts over with OPTIONS.
  void ToPlaying() {
    session->OnConnect(session->GetWssConnector(), 0);
    Feed(kOptionsOk);
    Feed(kDescribeOk);
    Feed(kSetupOk);
    Feed(kPlayOk);
  }
  std::uint32_t Listen() {
    std::uint32_t t = 0;
    session->GetRTSPClient()->GetListenType(t);
    return t;
  }
  WireTransport wire;
};

TEST_F(StreamingReception, TheExchangeRunsRequestByAnswerAndJoinsAfterSetup) {
  Exchange x;
  EXPECT_TRUE(traces.Has("CWSSConnector::Connect(), host = 127.0.0.1, port = 5544"));
  x.session->OnConnect(x.session->GetWssConnector(), 0);
  EXPECT_TRUE(x.session->IsWssConnected());
  ASSERT_EQ(x.wire.sent.size(), 1u);
  EXPECT_EQ(x.wire.sent[0], "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n");
  x.Feed(kOptionsOk);
  ASSERT_EQ(x.wire.sent.size(), 2u);
  // rfind with position 0 looks only at the start of the string, so a result of 0 means "begins
  // with". The full text is printed when it doesn't.
  EXPECT_EQ(x.wire.sent[1].rfind("DESCRIBE rtsp://127.0.0.1", 0), 0u) << x.wire.sent[1];
  x.Feed(kDescribeOk);
  ASSERT_EQ(x.wire.sent.size(), 3u);
  EXPECT_EQ(x.wire.sent[2].rfind("SETUP rtsp://127.0.0.1", 0), 0u) << x.wire.sent[2];
  // Nothing is reported until the SETUP answer, which both completes the join and sends PLAY.
  EXPECT_EQ(x.sink.Summary(), "");
  x.Feed(kSetupOk);
  EXPECT_EQ(x.sink.Summary(), "join:0 ");
  ASSERT_EQ(x.wire.sent.size(), 4u);
  EXPECT_EQ(x.wire.sent[3].rfind("PLAY rtsp://127.0.0.1", 0), 0u) << x.wire.sent[3];
  x.Feed(kPlayOk);
  std::uint32_t step = 0;
  x.session->GetRTSPClient()->GetRTSPClientStatus(step);
  EXPECT_EQ(step, CRTSPClient::CMRGC_Playing);
  // Playing: the keep-alive sends OPTIONS every 45 s while media flows.
  Run(30);
  // Media 30 s after the start holds off the listen timer. At 45 s the keep-alive is due while the
  // silence is only 15 s long, so the two can be told apart.
  x.Feed(Frame(0, Rtp(30, 1)));
  const std::size_t before = x.wire.sent.size();
  Run(15);
  ASSERT_EQ(x.wire.sent.size(), before + 1);
  EXPECT_EQ(x.wire.sent.back().rfind("OPTIONS * RTSP/1.0\r\nCSeq: ", 0), 0u);
  EXPECT_FALSE(traces.Has("ListenTimer"));
}

TEST_F(StreamingReception, SilenceWalksUdpTcpHttpSslThenAsksTheManagerAgain) {
  Exchange x;
  x.ToPlaying();
  EXPECT_EQ(x.Listen(), CSession::CMRGT_UDP);
  traces.Clear();
  Run(45);  // no media
  EXPECT_TRUE(traces.Has("ListenTimer"));
  // The old session is closed on the server before the next listen type is tried over a new
  // connection.
  EXPECT_EQ(x.wire.sent.back().rfind("TEARDOWN ", 0), 0u) << x.wire.sent.back();
  EXPECT_EQ(x.Listen(), CSession::CMRGT_TCP);
  EXPECT_EQ(traces.Count("CWSSConnector::Connect(), host = 127.0.0.1, port = 5544"), 1);
  // On entry the type is TCP already. Silence over TCP leads to HTTP, and silence over HTTP leads
  // to SSL.
  for (std::uint32_t next : {CSession::CMRGT_HTTP, CSession::CMRGT_SSL}) {
    x.ToPlaying();
    Run(45);
    EXPECT_EQ(x.Listen(), next);
  }
  int statuses = 0;
  for (const auto& c : x.sink.Calls()) statuses += c.what == "status" && c.value == 19;
  // One status for each of the three changes: UDP to TCP, TCP to HTTP and HTTP to SSL.
  EXPECT_EQ(statuses, 3);
  // SSL is the last type. After its silence nothing is connected at once; the type falls to none,
  // and the manager is asked after the usual delay of up to 19 s.
  x.ToPlaying();
  traces.Clear();
  Run(45);
  EXPECT_EQ(x.Listen(), CSession::CMRGT_NONE);
  EXPECT_FALSE(traces.Has("CWSSConnector::Connect()"));
  EXPECT_FALSE(traces.Has("CSSMConnector::Connect()"));
  Run(19);
  EXPECT_TRUE(traces.Has("CSSMConnector::Connect(), Url = http://127.0.0.1:1/tndsa.smi"));
  // The next answer starts over with UDP.
  x.Answer(200, "rtsp://127.0.0.1:5544/a");
  EXPECT_EQ(x.Listen(), CSession::CMRGT_UDP);
}

TEST_F(StreamingReception, AFirstRequestThatCannotBeSentTriesTheNextListenType) {
  Exchange x;
  // Lets the connection succeed but makes each send fail. The session moves on to TCP right away
  // instead of waiting for 45 s of silence.
  x.wire.refuse = true;
  x.session->OnConnect(x.session->GetWssConnector(), 0);
  EXPECT_TRUE(traces.Has("SendRTSPRequest() Failed"));
  EXPECT_TRUE(traces.Has("CSession::OnListenTimeOut"));
  EXPECT_EQ(x.sink.Summary(), "status:19 ");
  EXPECT_EQ(x.Listen(), CSession::CMRGT_TCP);
}

TEST_F(StreamingReception, AServerThatRefusesTheConnectionIsRetriedFromTheManager) {
  Exchange x;
  x.session->OnConnect(x.session->GetWssConnector(), 10001);
  EXPECT_EQ(x.sink.Summary(), "status:19 ");
  traces.Clear();
  Run(19);
  EXPECT_TRUE(traces.Has("ReConn: "));
  Exchange refused;
  // Here the connect call itself fails, where above a started connection was refused later. That
  // difference decides the outcome: status 22 now, status 19 with a retry before.
  refused.session->GetWssConnector()->SetConnectResultForTesting(10001);
  refused.Answer(200, "rtsp://127.0.0.1:5544/a");
  EXPECT_TRUE(refused.sink.Has("status", 22));
}

TEST_F(StreamingReception, RebuildingTheDataChannelNeedsPlayAndATunnel) {
  Exchange x;
  EXPECT_EQ(x.session->RebuildDataTpt(), 10001);  // not connected
  x.session->OnConnect(x.session->GetWssConnector(), 0);
  EXPECT_EQ(x.session->RebuildDataTpt(), 10001);  // before PLAY
  x.Feed(kOptionsOk);
  x.Feed(kDescribeOk);
  x.Feed(kSetupOk);
  x.Feed(kPlayOk);
  traces.Clear();
  // Over plain TCP this succeeds without involving the connector, since there is no tunnel to
  // rebuild.
  EXPECT_EQ(x.session->RebuildDataTpt(), 0);
  EXPECT_FALSE(traces.Has("CWSSConnector::Rebuild()"));
  // Over a tunnel the connector is asked; without a confirmed tunnel it refuses.
  x.session->GetWssConnector()->SetConnectorTypeForTesting(CSession::CMRGT_HTTP);
  EXPECT_EQ(x.session->RebuildDataTpt(), 10001);
  EXPECT_TRUE(traces.Has("CWSSConnector::Rebuild, Not Supported, PostHeader: 0, GetHeader: 0"));
}

TEST_F(StreamingReception, ASilentManagerIsAskedAgainAndSslAsksOn443) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, 1), 0);
  // The manager accepts the connection and then stays silent, so only the session's own answer
  // time-out can bring the retry, within 10 to 19 s.
  rig.session->OnConnect(rig.session->GetSsmConnector(), 0);  // connected, request sent, no answer
  traces.Clear();
  Run(9);
  EXPECT_FALSE(traces.Has("ReConn: "));
  Run(10);
  EXPECT_TRUE(traces.Has("ReConn: "));
  EXPECT_TRUE(rig.sink.Has("status", 19));

  Rig ssl;
  // The last argument is 2 instead of 0, which makes the manager request use https. The port 8080
  // given to the join is then replaced by 443.
  ASSERT_EQ(ssl.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 2), 0);
  traces.Clear();
  ASSERT_EQ(ssl.session->JoinSession(host, 8080), 0);
  EXPECT_TRUE(traces.Has("CSSMConnector::Connect(), Url = https://127.0.0.1:443/tndsa.smi"));
}

TEST_F(StreamingReception, AfterARedirectTheRetryReturnsToTheFirstManager) {
  Rig rig;
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, 1), 0);
  rig.Answer(600, "rtsp://127.0.0.2:9999/");
  // This failure comes from the second manager, yet the retry goes to the URL kept from the join.
  // The address of the redirect must not turn up again.
  rig.Answer(503, "");
  traces.Clear();
  Run(19);
  EXPECT_TRUE(traces.Has("CSSMConnector::Connect(), Url = http://127.0.0.1:1/tndsa.smi"));
  EXPECT_FALSE(traces.Has("127.0.0.2"));
}

// The streaming server's audio port on loopback.
struct UdpPeer {
  // On a free port, or on aPort (check ok).
  explicit UdpPeer(std::uint16_t aPort = 0) {
    // Non-blocking, so Receive() returns false when nothing has come and can be polled while the
    // loop runs.
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(aPort);
    ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    socklen_t len = sizeof a;
    // With port 0 the system picks a free one, and it can only be read back after the bind.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  // Returns null when the port is taken, so the caller needs no separate check of ok.
  static std::unique_ptr<UdpPeer> At(std::uint16_t aPort) {
    auto peer = std::make_unique<UdpPeer>(aPort);
    if (!peer->ok) peer.reset();
    return peer;
  }
  bool ok = false;
  ~UdpPeer() { ::close(fd); }
  bool Receive(std::string& aOut) {
    char buf[2048];
    // The sender's address is kept in from, and Send() replies to it. A datagram must therefore
    // have been received before anything can be sent.
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0) return false;
    aOut.assign(buf, static_cast<std::size_t>(n));
    return true;
  }
  void Send(const std::string& aBytes) {
    ::sendto(fd, aBytes.data(), aBytes.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
  }
  int fd;
  std::uint16_t port;
  sockaddr_in from{};
};

// Two RTP datagrams from the server's audio port reach the sink as sent,
// after one connection indication for UDP.
void ExpectRtpFromThePeerReachesTheSinkUnchanged(UdpPeer& aAudio, BytesSink& aSink) {
  // 15 bytes, a 12-byte RTP header and three bytes of media, followed by 600 bytes. The end-to-end
  // test finds both sizes again in the sink's summary.
  const std::string a = Bytes("80 60 00 01 00 00 03 e8 12 34 56 78 aa bb cc"), b = Rtp(600, 3);
  aAudio.Send(a);
  aAudio.Send(b);
  // The session's first datagram must have been received by the peer before this helper is called.
  // A failed assertion leaves only this function, not the calling test.
  ASSERT_TRUE(streaming_testing::PumpUntil([&] { return aSink.packets.size() == 2; }));
  EXPECT_EQ(aSink.packets[0], a);
  EXPECT_EQ(aSink.packets[1], b);
  int connections = 0;
  for (const auto& c : aSink.Calls()) connections += c.what == "connection";
  EXPECT_EQ(connections, 1);
  EXPECT_TRUE(aSink.Has("connection", 0));
}

TEST_F(StreamingReception, OverUdpTheAcceptorAnnouncesItselfAndRtpReachesTheSinkUnchanged) {
  UdpPeer audio;
  Exchange x;
  x.session->OnConnect(x.session->GetWssConnector(), 0);
  x.Feed(kOptionsOk);
  x.Feed(kDescribeOk);
  // The SETUP answer has to name the port of the real socket, so it is built here instead of using
  // the fixed one with 6970.
  x.Feed("RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 4711;timeout=60\r\nTransport: RTP/AVP;unicast;client_port=2000-2001;"
         "server_port=" + std::to_string(audio.port) + "-" + std::to_string(audio.port + 1) + "\r\n\r\n");
  EXPECT_EQ(x.sink.Summary(), "join:0 ");
  x.Feed(kPlayOk);
  std::string hello;
  ASSERT_TRUE(streaming_testing::PumpUntil([&] { return audio.Receive(hello); }));
  // 0x1267 is 4711, the session id from the SETUP answer, written high byte first. The datagram
  // also gives the server the address to send media to.
  EXPECT_EQ(hello, Bytes("64 00000000 00001267"));
  std::uint32_t type = 0;
  x.session->GetAcceptor()->GetAcceptorType(type);
  EXPECT_EQ(type, CSession::CMRGT_UDP);
  EXPECT_TRUE(traces.Has("CRTCPConnector::Connect(),addr = 127.0.0.1,port = " + std::to_string(audio.port + 1) +
                         ",type = 37"));
  ExpectRtpFromThePeerReachesTheSinkUnchanged(audio, x.sink);
}

TEST_F(StreamingReception, TheAcceptorOpensNothingForTheRtspConnectionTypes) {
  Rig rig;
  CAudioStreamAcceptor* acceptor = rig.session->GetAcceptor();
  // For these types media comes over the RTSP connection itself, so there is nothing to open and
  // the call succeeds. The type "none" is refused instead.
  for (std::uint32_t t : {CSession::CMRGT_TCP, CSession::CMRGT_HTTP, CSession::CMRGT_SSL})
    EXPECT_EQ(acceptor->StartListen(t, "127.0.0.1", 5000), 0u);
  EXPECT_EQ(acceptor->StartListen(CSession::CMRGT_NONE, "127.0.0.1", 5000), 10001u);
  EXPECT_FALSE(traces.Has("StartUDPListen"));
  std::uint32_t type = 0;
  acceptor->GetAcceptorType(type);
  EXPECT_EQ(type, CSession::CMRGT_NONE);
}

// Every gateway host an answer names is marked for as long as a session
// that was sent there has not left: a host two sessions name stays until
// both left, and a session destroyed without leaving takes its own back.
TEST_F(StreamingReception, TheGatewayHostsOfTheAnswersGoWhenTheirSessionsLeave) {
  // The count is shared by all sessions, so a host left behind by an earlier test would show up
  // here.
  ASSERT_EQ(SPAHostCountForTesting(), 0u);
  auto join = [](Rig& aRig, const char* aGateway) {
    // The conference id is 1000000 because smaller ids use the configured gateway and not the one
    // from the answer.
    ASSERT_EQ(aRig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 1000000, false, nullptr, 0, 0), 0);
    aRig.Answer(200, std::string("rtsp://10.1.2.3:554/x&SSLGateway=") + aGateway + "&SPA=1");
    ASSERT_TRUE(aRig.session->IsSpa());
  };
  {
    Rig a, b, c;
    join(a, "10.9.9.9");
    join(b, "gw.example:8443");
    EXPECT_EQ(SPAHostCountForTesting(), 2u);
    join(c, "10.9.9.9");
    // Naming the same host again must not add a second hold, or a single leave would not be enough
    // to release it.
    a.Answer(200, "rtsp://10.1.2.3:554/x&SSLGateway=10.9.9.9&SPA=1");  // named again
    EXPECT_EQ(SPAHostCountForTesting(), 2u);
    // The count stays at 2, because c still holds 10.9.9.9. Only when c leaves does it fall to 1,
    // with b's gateway left.
    EXPECT_EQ(a.session->LeaveSession(), 0);
    EXPECT_EQ(SPAHostCountForTesting(), 2u);
    EXPECT_EQ(c.session->LeaveSession(), 0);
    EXPECT_EQ(SPAHostCountForTesting(), 1u);
    EXPECT_EQ(b.session->LeaveSession(), 0);
    EXPECT_EQ(SPAHostCountForTesting(), 0u);
    // This session joins again after leaving and is then destroyed without leaving, so its
    // destruction has to release the host.
    join(a, "10.9.9.7");
    EXPECT_EQ(SPAHostCountForTesting(), 1u);
  }
  // Work that the destruction put into the loop has to run before the count is read.
  PumpIdle();
  EXPECT_EQ(SPAHostCountForTesting(), 0u);
}

TEST_F(StreamingReception, ConferenceIdsFromAMillionTakeTheAnswersGatewaySmallerOnesTheConfiguredOne) {
  const std::string answer = "rtsp://10.1.2.3:554/x&SSLGateway=10.9.9.9&SPA=1";
  for (unsigned long long conf : {1000000ULL, 999999ULL}) {
    SCOPED_TRACE(conf);
    Rig rig;
    ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, conf, false, nullptr, 0, 0), 0);
    char gateway[] = "https://10.7.7.7:8443";
    // Has to be set before the answer arrives, since the answer is what starts the connect.
    ASSERT_EQ(rig.session->SetOpt(SS_OPT_SSL_GATEWAY, gateway), 0);
    traces.Clear();
    rig.Answer(200, answer);
    EXPECT_TRUE(rig.session->IsSpa());
    // The gateway only changes where the connection goes; the address of the streaming server
    // itself is kept.
    EXPECT_EQ(rig.session->GetWssAddrPort(), "10.1.2.3:554");
    EXPECT_TRUE(traces.Has("CWSSConnector::SwitchConnectionTypeSSL()"));
    if (conf >= 1000000)
      EXPECT_TRUE(traces.Has("CWSSConnector::Connect(), host = 10.9.9.9, port = 443"));
    else
      EXPECT_TRUE(traces.Has("CWSSConnector::Connect(), host = 10.7.7.7, port = 8443"));
  }
}


// A loopback streaming server over TCP: answers each whole request with
// the next scripted answer and keeps the requests.
class RtspServer {
 public:
  explicit RtspServer(std::vector<std::string> aAnswers) : m_answers(std::move(aAnswers)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 4);
    socklen_t len = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    // The callbacks capture this, so the server must stay at its address until its destructor has
    // removed them from the loop.
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) {
      const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
      // Serves one connection in its whole life: m_conn is not reset, so later ones are accepted
      // and closed at once.
      if (fd < 0 || m_conn >= 0) {
        if (fd >= 0) ::close(fd);
        return;
      }
      m_conn = fd;
      m_connSrc = platform::RunLoop::Current().AddFdSource(fd, platform::RunLoop::kReadable, [this](int) { Step(); });
    });
  }
  ~RtspServer() {
    // Sources go before their descriptors are closed, so the loop can't poll a closed descriptor
    // or one whose number has been given out again.
    if (m_connSrc) platform::RunLoop::Current().RemoveFdSource(m_connSrc);
    if (m_conn >= 0) ::close(m_conn);
    platform::RunLoop::Current().RemoveFdSource(m_src);
    ::close(m_fd);
  }
  std::vector<std::string> requests;
  unsigned short port = 0;

 private:
  // Collects what has arrived and takes out whole requests. TCP may deliver half a request or
  // several at once, so the rest stays in m_read for the next call.
  void Step() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(m_conn, buf, sizeof buf)) > 0) m_read.append(buf, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = m_read.find("\r\n\r\n")) != std::string::npos) {
      std::size_t body = 0;
      // Only the header part is searched, but its positions are valid in m_read too, as both start
      // at 0. The 16 added below is the length of "Content-Length: ", and stoul stops at the line
      // end.
      const std::size_t cl = m_read.substr(0, end).find("Content-Length: ");
      if (cl != std::string::npos) body = std::stoul(m_read.substr(cl + 16));
      // The body hasn't fully arrived. A DESCRIBE with 18 body bytes is complete only at end + 4 +
      // 18.
      if (m_read.size() < end + 4 + body) break;
      requests.push_back(m_read.substr(0, end + 4 + body));
      m_read.erase(0, end + 4 + body);
      // Once the answers are used up, requests are still recorded but get no reply.
      if (m_next < m_answers.size()) {
        const std::string& a = m_answers[m_next++];
        (void)::send(m_conn, a.data(), a.size(), MSG_NOSIGNAL);
      }
    }
  }
  std::vector<std::string> m_answers;
  std::size_t m_next = 0;
  std::string m_read;
  int m_fd = -1, m_conn = -1;
  platform::RunLoop::SourceId m_src = 0, m_connSrc = 0;
};

TEST_F(StreamingReception, OverLoopbackTcpTheServerHearsEachRequestInTurnAndTheJoinFollows) {
  RtspServer server({kOptionsOk, kDescribeOk, kSetupOk, kPlayOk});
  streaming_testing::SessionRig rig;  // its connector really connects
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  char host[] = "127.0.0.1";
  rig.session->JoinSession(host, 1);
  const std::string answer = "rtsp://127.0.0.1:" + std::to_string(server.port) + "/a";
  CCmMessageBlock block(answer.data(), static_cast<std::uint32_t>(answer.size()));
  // The manager's answer is handed in directly. Only the road to the streaming server is real
  // here.
  rig.session->OnReceiveFromSSM(200, &block);
  // Each request is sent only after the previous answer was read, so four requests show that the
  // first three answers were understood.
  ASSERT_TRUE(streaming_testing::PumpUntil([&] { return server.requests.size() >= 4; }));
  EXPECT_EQ(server.requests[0], "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n");
  // The ticket appears unescaped here, '+' and '/' included, and the URL carries no port.
  const std::string url = "rtsp://127.0.0.1/AB+/cd== RTSP/1.0\r\nCSeq: ";
  EXPECT_EQ(server.requests[1].rfind("DESCRIBE " + url + "2\r\n", 0), 0u) << server.requests[1];
  EXPECT_EQ(server.requests[2].rfind("SETUP " + url + "3\r\n", 0), 0u) << server.requests[2];
  EXPECT_EQ(server.requests[3].rfind("PLAY " + url + "4\r\n", 0), 0u) << server.requests[3];
  EXPECT_TRUE(rig.sink.Has("join", 0));
  std::uint32_t type = 0;
  rig.session->GetWssConnector()->GetConnectorType(type);
  EXPECT_EQ(type, static_cast<std::uint32_t>(CSession::CMRGT_TCP));
}

// Two free neighbouring UDP ports on loopback: the server's audio port and
// its RTCP port.
struct UdpPair {
  UdpPair() {
    // Stops as soon as the neighbouring port could be bound. If that fails 50 times, rtcp stays
    // null, and the test that uses the pair asserts on it.
    for (int i = 0; i < 50 && !rtcp; ++i) {
      // The new socket is bound before the old one is closed by the assignment, so the port that
      // just failed is not picked again straight away.
      audio = std::make_unique<UdpPeer>();
      rtcp = UdpPeer::At(static_cast<std::uint16_t>(audio->port + 1));
    }
  }
  std::unique_ptr<UdpPeer> audio, rtcp;
};

// Everything over loopback with the real connectors: the manager's HTTP
// answer names the streaming server, the RTSP exchange runs over TCP, the
// acceptor announces itself on the server's audio port and RTP comes back
// over UDP.
TEST_F(StreamingReception, EndToEndTheManagerNamesTheServerAndRtpOverUdpReachesTheSinkUnchanged) {
  UdpPair udp;
  ASSERT_TRUE(udp.rtcp);
  UdpPeer& audio = *udp.audio;
  const std::string setupOk = "RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 4711;timeout=60\r\n"
                              "Transport: RTP/AVP;unicast;client_port=2000-2001;server_port=" +
                              std::to_string(audio.port) + "-" + std::to_string(audio.port + 1) + "\r\n\r\n";
  RtspServer server({kOptionsOk, kDescribeOk, setupOk, kPlayOk});
  const std::string named = "rtsp://127.0.0.1:" + std::to_string(server.port) + "/a";
  streaming_testing::PlainHttpServer manager;
  // Returns an empty string until the end of the request header has been seen, and the full answer
  // after that. The body is the URL of the streaming server.
  manager.reply = [&](const std::string& got) {
    if (got.find("\r\n\r\n") == std::string::npos) return std::string();
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(named.size()) + "\r\n\r\n" + named;
  };
  // Real connectors this time. The rig is built after the servers it talks to and is therefore
  // torn down before them.
  Rig rig(false);
  ASSERT_EQ(rig.session->Initialize(kTicket, 8, nullptr, 0, 0, 0, 5, false, nullptr, 0, 0), 0);
  char host[] = "127.0.0.1";
  ASSERT_EQ(rig.session->JoinSession(host, manager.port), 0);

  ASSERT_TRUE(streaming_testing::PumpUntil([&] { return server.requests.size() >= 4; }));
  // Without option 3 being set, the version parameter is part of the query.
  EXPECT_EQ(manager.read.rfind("GET /tndsa.smi?ticket=AB%2B%2Fcd==&version=50594304 HTTP/1.1\r\n", 0), 0u)
      << manager.read;
  const std::string url = "rtsp://127.0.0.1/AB+/cd== RTSP/1.0\r\n";
  // Compared in full, order of headers included. The length 18 is that of the body: "v=0" with its
  // line end is 5 bytes and "s=Tandor_AB" with its line end 13.
  const std::vector<std::string> expected = {
      "OPTIONS * RTSP/1.0\r\nCSeq: 1\r\n\r\n",
      "DESCRIBE " + url +
          "CSeq: 2\r\nRequiredVersion: 50594304\r\nClientVersion: 1769472\r\nFeatures: 0\r\nConfIdVer: 0\r\n"
          "Accept: application/sdp\r\nContent-Type: application/sdp\r\nContent-Length: 18\r\n\r\n"
          "v=0\r\ns=Tandor_AB\r\n",
      "SETUP " + url +
          "CSeq: 3\r\nTransport: RTP/AVP;unicast;destination=127.0.0.1;client_port=2000-2001;mode=\"PLAY\"\r\n\r\n",
      "PLAY " + url + "CSeq: 4\r\nSession: 4711\r\n\r\n",
  };
  EXPECT_EQ(server.requests, expected);
  EXPECT_TRUE(rig.sink.Has("join", 0));
  std::uint32_t type = 0;
  rig.session->GetWssConnector()->GetConnectorType(type);
  EXPECT_EQ(type, static_cast<std::uint32_t>(CSession::CMRGT_TCP));
  // The acceptor's first datagram: 0x64, four zero bytes, the session id;
  // the RTCP connector sends the same to the audio port plus 1.
  std::string hello, rtcpHello;
  ASSERT_TRUE(streaming_testing::PumpUntil([&] { return audio.Receive(hello); }));
  EXPECT_EQ(hello, Bytes("64 00000000 00001267"));
  ASSERT_TRUE(streaming_testing::PumpUntil([&] { return udp.rtcp->Receive(rtcpHello); }));
  EXPECT_EQ(rtcpHello, Bytes("64 00000000 00001267"));
  // The two types differ on purpose: the RTSP exchange runs over TCP while the media comes over
  // UDP.
  rig.session->GetAcceptor()->GetAcceptorType(type);
  EXPECT_EQ(type, static_cast<std::uint32_t>(CSession::CMRGT_UDP));
  ExpectRtpFromThePeerReachesTheSinkUnchanged(audio, rig.sink);
  // The whole history in order: the join, one connection for UDP, and the two datagrams with their
  // sizes. A status entry here would mean that a fallback or a retry had taken place on the way.
  EXPECT_EQ(rig.sink.Summary(), "join:0 connection:0 data:15 data:600 ");
}

}  // namespace

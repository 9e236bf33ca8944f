/*
 * Races several connection attempts inside one CCmStunDetectionConnector and checks what its sink
 * is told: one winner or one failure, at the expected moment. A test adds attempts in order of
 * priority, optionally turns on the STUN check, starts the race and then drives it. The first
 * group talks to loopback servers, while the second swaps in connectors whose outcomes the test
 * reports by hand. Time is a manual clock that RunFor moves forward; PumpUntil serves the sockets
 * without moving it, so grace periods and retransmissions can be checked to the millisecond.
 */
#include "mediasession/app/NewClientSession/StunDetectionConnector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "mediasession/app/NewClientSession/tests/transport_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;
using namespace transport_testing;

// The transport pointer holds no reference and serves for comparison. The kind is read while the
// report is being delivered, and stays 0 when there is no transport.
struct Result {
  CmResult reason;
  ICmTransport* transport;
  std::uint32_t kind;
};

class RecordingSink : public ICmAcceptorConnectorSink {
 public:
  void OnConnectIndication(CmResult reason, ICmTransport* t, ICmAcceptorConnectorId*) override {
    std::uint32_t kind = 0;
    if (t != nullptr) {
      t->GetOption(CM_OPT_TRANSPORT_TRAN_TYPE, &kind);
      // Takes a reference, so a test can still query the winning transport after the callback has
      // returned.
      won = t;
    }
    results.push_back({reason, t, kind});
  }
  std::vector<Result> results;
  CCmComAutoPtr<ICmTransport> won;
};

// A connector the test drives by hand; it reports even after a cancel when
// told to, as a careless connector could.
class ScriptedConnector final : public ICmConnector {
 public:
  explicit ScriptedConnector(std::uint32_t type) : type(type) {}
  std::uint32_t AddReference() override { return ++count; }
  // The count starts at 0, so the first holder brings it to 1 and the object deletes itself when
  // the last one lets go. A pointer kept without a reference dangles after that.
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --count;
    if (left == 0) delete this;
    return left;
  }
  bool IsConnector() override { return true; }
  // Never reports by itself: it keeps the sink so that the test can call OnConnectIndication on it
  // later. Until the race starts this attempt, sink is null and must not be used.
  void AsycConnect(ICmAcceptorConnectorSink* s, const CCmInetAddr& a, CCmTimeValue*, CCmInetAddr*) override {
    sink = s;
    addr = a;
    started = true;
  }
  // Leaves sink in place, which is what lets a test send a report after the cancel.
  void CancelConnect(CmResult) override { cancelled = true; }
  std::uint32_t count = 0;
  std::uint32_t type;
  ICmAcceptorConnectorSink* sink = nullptr;
  CCmInetAddr addr;
  bool started = false;
  bool cancelled = false;
};

// An open connection that only counts what is done to it.
class StubTransport final : public ICmTransport {
 public:
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --count;
    if (left == 0) delete this;
    return left;
  }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  CmResult SendData(CCmMessageBlock&, void*) override { return 0; }
  // The width written depends on the option: one signed char for the keepalive, 32 bits for the
  // kind. Other options leave arg untouched and still return 0.
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_TCP_KEEPALIVE) *static_cast<signed char*>(arg) = alive;
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE) *static_cast<std::uint32_t*>(arg) = CM_TRANSPORT_KIND_TCP;
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override {
    ++disconnects;
    return 0;
  }
  std::uint32_t count = 0;
  // Read when the race asks for the keepalive option; a test sets it to 0 before reporting the
  // transport to play a dead connection.
  signed char alive = 1;
  int disconnects = 0;
};

class DetectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    // The clock goes in before the race exists, so no timer of the race can be set on real time.
    platform::RunLoop::Current().SetClock(&clock);
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    race = new CCmStunDetectionConnector();
    race->AddReference();
  }
  void TearDown() override {
    // Dropping the reference merely schedules the delete, so the loop has to run once more before
    // the thread is detached and the loop itself is reset.
    race->ReleaseReference();
    platform::RunLoop::Current().RunUntilIdle();  // the deferred delete
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // Has to come before Add, because the connectors are made while a connection is being added. The
  // made list takes no references; its pointers last as long as the race keeps its connectors.
  void UseScripted() {
    CCmConnectionManager::SetConnectorFactoryForTesting([this](std::uint32_t type) {
      auto* c = new ScriptedConnector(type);
      made.push_back(c);
      return c;
    });
  }
  void Stun() { race->InitStunBind(kPwd, kUfrag, kPeerPwd, kPeerUfrag); }
  // Priority is the order of the calls. graceSec is how long an attempt that is ready must still
  // wait for those added before it; 0 lets it win at once.
  void Add(std::uint32_t type, std::uint16_t port, long graceSec) {
    CCmTimeValue delay(graceSec, 0);
    ASSERT_EQ(race->AddConnection(type, CCmInetAddr("127.0.0.1", port), &delay, 1), 0u);
  }
  void Start() {
    CCmTimeValue timeout(15, 0);
    race->StartDetectionConnect(&sink, &timeout);
  }

  platform::ManualClock clock;
  CCmStunDetectionConnector* race = nullptr;
  RecordingSink sink;
  std::vector<ScriptedConnector*> made;
};

// ---- on loopback, with the STUN check ---------------------------------------

TEST_F(DetectionTest, UdpAddedFirstWinsWhenItsCheckFinishesAfterTcps) {
  UdpServer udp(Answer::kHold);
  TcpServer tcp(Answer::kAnswer);
  Stun();
  Add(0x00020002, udp.port, 0);
  Add(0x00020001, tcp.port, 2);
  Start();
  // TCP's check is answered; UDP's request is held.
  ASSERT_TRUE(PumpUntil([&] { return udp.peer && udp.peer->received >= 1 && !tcp.peers.empty(); }));
  platform::RunLoop::Current().RunFor(50ms);
  ASSERT_TRUE(PumpUntil([&] { return tcp.peers[0]->received >= 1; }));
  // The two steps add up to 100 ms, far below TCP's grace of 2 s, so TCP is ready but still has to
  // wait for UDP.
  platform::RunLoop::Current().RunFor(50ms);
  EXPECT_TRUE(sink.results.empty());
  udp.peer->Release();
  ASSERT_TRUE(PumpUntil([&] { return !sink.results.empty(); }));
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_EQ(sink.results[0].reason, 0u);
  EXPECT_EQ(sink.results[0].kind, CM_TRANSPORT_KIND_UDP);
  // The TCP attempt is closed.
  EXPECT_TRUE(PumpUntil([&] { return tcp.peers[0]->closed; }));
}

TEST_F(DetectionTest, SilentUdpLosesToTcpAtTwoSecondsAndStopsRetransmitting) {
  UdpServer udp(Answer::kSilent);
  TcpServer tcp(Answer::kAnswer);
  Stun();
  Add(0x00020002, udp.port, 0);
  Add(0x00020001, tcp.port, 2);
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !tcp.peers.empty() && tcp.peers[0]->received >= 1; }));
  // Gives TCP's answer 50 ms of pumping to arrive while the manual clock stands still.
  PumpUntil([] { return false; }, 50);
  // The steps of 1990 and 20 ms straddle the end of the grace at 2000 ms: no result at 1990, a
  // winner by 2010.
  platform::RunLoop::Current().RunFor(1990ms);
  EXPECT_TRUE(sink.results.empty());
  platform::RunLoop::Current().RunFor(20ms);
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_EQ(sink.results[0].reason, 0u);
  EXPECT_EQ(sink.results[0].kind, CM_TRANSPORT_KIND_TCP);
  PumpUntil([] { return false; }, 50);
  ASSERT_TRUE(udp.peer);
  const int sent = udp.peer->received;
  EXPECT_GE(sent, 4);  // 0, 100, 300, 700, 1500 ms
  // An unstopped schedule would send again at 3100 and 4700 ms, so an unchanged count shows that
  // the loser's retransmissions ended with the race.
  platform::RunLoop::Current().RunFor(10s);
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(udp.peer->received, sent);
  EXPECT_EQ(sink.results.size(), 1u);
}

TEST_F(DetectionTest, SilentUdpOnlyRaceFailsAfterTheCappedRetries) {
  UdpServer udp(Answer::kSilent);
  Stun();
  Add(0x00020002, udp.port, 0);
  Start();
  ASSERT_TRUE(PumpUntil([&] { return udp.peer && udp.peer->received == 1; }));
  const platform::Duration start = clock.Now();
  // Requests at 0, 100, 300, 700, 1500, 3100 and 4700 ms: doubling stops at
  // 1.6 s; the seventh is the last.
  for (platform::Duration at : {100ms, 300ms, 700ms, 1500ms, 3100ms, 4700ms}) {
    // Steps to an absolute time counted from the first request: 100 ms, then 200, 400, 800, 1600
    // and 1600.
    platform::RunLoop::Current().RunFor(start + at - clock.Now());
    PumpUntil([] { return false; }, 20);
    EXPECT_EQ(udp.peer->receivedAt.back() - start, at);
  }
  EXPECT_EQ(udp.peer->received, 7);
  // After the seventh request one more interval of 1.6 s is waited out, so the failure falls at
  // 4700 + 1600 = 6300 ms, well before the 15 s limit of the race.
  platform::RunLoop::Current().RunFor(1599ms);
  EXPECT_TRUE(sink.results.empty());
  platform::RunLoop::Current().RunFor(1ms);
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_NE(sink.results[0].reason, 0u);
  EXPECT_EQ(sink.results[0].transport, nullptr);
  // Runs past the 15 s limit as well, which must not produce a second report.
  platform::RunLoop::Current().RunFor(20s);
  PumpUntil([] { return false; }, 20);
  EXPECT_EQ(udp.peer->received, 7);
  EXPECT_EQ(sink.results.size(), 1u);
}

TEST_F(DetectionTest, WithoutStunTheTopPriorityWinsAtOnce) {
  TcpServer first(Answer::kSilent);
  TcpServer second(Answer::kSilent);
  Add(0x00020001, first.port, 0);
  Add(0x00020001, second.port, 2);
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !sink.results.empty(); }));
  // The clock has not moved, so the win needed no timer. The second attempt cannot have won even
  // if it connected sooner, since its 2 s of grace never ran out.
  EXPECT_EQ(clock.Now(), platform::Duration::zero());
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_EQ(sink.results[0].reason, 0u);
  CCmInetAddr peer;
  ASSERT_EQ(sink.won->GetOption(CM_OPT_TRANSPORT_PEER_ADDR, &peer), 0u);
  EXPECT_EQ(peer.GetPort(), first.port);
  // Nothing was sent on the winner: no check ran.
  ASSERT_TRUE(PumpUntil([&] { return !first.peers.empty(); }));
  EXPECT_TRUE(first.peers[0]->bytes.empty());
}

TEST_F(DetectionTest, RefusedTcpCountsAsOneFailure) {
  RefusingPort closed;
  Add(0x00020001, closed.port, 0);
  Start();
  ASSERT_TRUE(PumpUntil([&] { return !sink.results.empty(); }));
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_EQ(sink.results[0].reason, CM_ERROR_NETWORK_CONNECT_ERROR);
}

// ---- scripted connectors ----------------------------------------------------

TEST_F(DetectionTest, ThreeRefusalsGiveExactlyOneFailureWithTheLastReason) {
  UseScripted();
  Add(0x00020002, 1, 0);
  Add(0x00020001, 2, 2);
  Add(0x00020001, 3, 2);
  Start();
  ASSERT_EQ(made.size(), 3u);
  // The attempts fail out of order, 1, 0 and 2. The reason passed on is that of the last to
  // report, not that of the highest priority.
  made[1]->sink->OnConnectIndication(31000011, nullptr, made[1]);
  made[0]->sink->OnConnectIndication(31000012, nullptr, made[0]);
  EXPECT_TRUE(sink.results.empty());
  made[2]->sink->OnConnectIndication(31000013, nullptr, made[2]);
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_EQ(sink.results[0].reason, 31000013u);
  EXPECT_EQ(sink.results[0].transport, nullptr);
  for (auto* c : made) EXPECT_TRUE(c->cancelled);
  // A failure told twice by one attempt does not count again.
  made[2]->sink->OnConnectIndication(31000014, nullptr, made[2]);
  EXPECT_EQ(sink.results.size(), 1u);
}

TEST_F(DetectionTest, ALateReadyAttemptIsDisconnected) {
  UseScripted();
  Add(0x00020001, 1, 0);
  Add(0x00020001, 2, 2);
  Start();
  auto* winner = new StubTransport;
  auto* late = new StubTransport;
  // The stubs delete themselves at zero references, so the test holds its own to read disconnects
  // after the race has let go.
  CCmComAutoPtr<ICmTransport> keepWinner(winner), keepLate(late);
  made[0]->sink->OnConnectIndication(0, winner, made[0]);
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_EQ(sink.results[0].transport, winner);
  EXPECT_TRUE(made[1]->cancelled);
  // Reports success after the cancel. The race has no use for this transport and must close it,
  // once, without touching the winner.
  made[1]->sink->OnConnectIndication(0, late, made[1]);
  EXPECT_EQ(late->disconnects, 1);
  EXPECT_EQ(winner->disconnects, 0);
  EXPECT_EQ(sink.results.size(), 1u);
}

TEST_F(DetectionTest, ASecondAttemptReadyFirstWinsAfterItsGraceWhenAlive) {
  UseScripted();
  Add(0x00020001, 1, 0);
  Add(0x00020001, 2, 2);
  Start();
  auto* t = new StubTransport;
  CCmComAutoPtr<ICmTransport> keep(t);
  made[1]->sink->OnConnectIndication(0, t, made[1]);
  // Attempt 0 never reports, so attempt 1 has to sit out its full grace: nothing at 1999 ms, the
  // win at 2000.
  platform::RunLoop::Current().RunFor(1999ms);
  EXPECT_TRUE(sink.results.empty());
  platform::RunLoop::Current().RunFor(1ms);
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_EQ(sink.results[0].transport, t);
  EXPECT_TRUE(made[0]->cancelled);
}

TEST_F(DetectionTest, AttemptNotAliveAtTheEndOfItsGraceFails) {
  UseScripted();
  Add(0x00020001, 1, 0);
  Add(0x00020001, 2, 2);
  Start();
  auto* t = new StubTransport;
  t->alive = 0;
  CCmComAutoPtr<ICmTransport> keep(t);
  made[1]->sink->OnConnectIndication(0, t, made[1]);
  // This refusal must not end the race while attempt 1 is pending. Attempt 1 then fails for not
  // being alive, and as the last failure it supplies the reason.
  made[0]->sink->OnConnectIndication(31000011, nullptr, made[0]);
  platform::RunLoop::Current().RunFor(2s);
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_EQ(sink.results[0].reason, CM_ERROR_NOT_ALIVE);
}

TEST_F(DetectionTest, SslTypeWithTheDerivationBitGivesTwoNumberedAttempts) {
  UseScripted();
  Add(0x00060008, 443, 2);
  // One call made two attempts: the given type with bit 0x00040000 cleared, then the type derived
  // from it. Both exist before Start.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->type, 0x00020008u);
  EXPECT_EQ(made[1]->type, 0x00020004u);
  Start();
  EXPECT_TRUE(made[0]->started && made[1]->started);
  EXPECT_EQ(made[1]->addr.GetPort(), 443);
}

TEST_F(DetectionTest, TheTwoGatewayTypesGiveThreeAttempts) {
  UseScripted();
  Add(0x74040108, 443, 2);
  Add(0x74000104, 443, 2);
  // The first type carries the derivation bit and gives two attempts, the second gives one. The
  // derived type equals the second, and such duplicates are not merged.
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0]->type, 0x74000108u);
  EXPECT_EQ(made[1]->type, 0x74000104u);
  EXPECT_EQ(made[2]->type, 0x74000104u);
}

TEST(DetectionDerivedType, FirstMatchingBitDecides) {
  // With bit 0x00040000 set, that bit is cleared and the matching bit replaced, as in 0x00060008
  // to 0x00020004. In 0x00040028 the 8 is matched first and becomes 4, while 0x20 stays, giving
  // 0x24. Without the bit, or with no match, the result is 0.
  struct Case {
    std::uint32_t in, out;
  } cases[] = {
      {0x00060008, 0x00020004}, {0x74040108, 0x74000104}, {0x00040020, 0x00000010},
      {0x00040080, 0x00000040}, {0x00048001, 0x00000001}, {0x00040028, 0x00000024},
      {0x00040002, 0},          {0x00020008, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CCmStunDetectionConnector::DerivedType(c.in), c.out) << std::hex << c.in;
}

TEST_F(DetectionTest, ARaceWithNoAttemptsFailsOnTheNextLoopTurn) {
  Start();
  // The failure must not arrive inside the call that starts the race; the caller gets control back
  // first.
  EXPECT_TRUE(sink.results.empty());
  platform::RunLoop::Current().RunUntilIdle();
  ASSERT_EQ(sink.results.size(), 1u);
  EXPECT_EQ(sink.results[0].reason, CM_RESULT_FAILURE);
  platform::RunLoop::Current().RunFor(20s);
  EXPECT_EQ(sink.results.size(), 1u);
}

TEST_F(DetectionTest, ADelayedStartIsBroughtForwardWhenTheOneBeforeFails) {
  UseScripted();
  Add(0x00020001, 1, 0);
  // A negative delay holds back the start of the attempt, here by 5 s, where a positive one is a
  // grace after it is ready.
  CCmTimeValue later(-5, 0);
  ASSERT_EQ(race->AddConnection(0x00020001, CCmInetAddr("127.0.0.1", 2), &later, 1), 0u);
  Start();
  EXPECT_FALSE(made[1]->started);
  // The clock has not moved since Start, so it is this failure, not the 5 s timer, that starts the
  // second attempt.
  made[0]->sink->OnConnectIndication(31000011, nullptr, made[0]);
  EXPECT_TRUE(made[1]->started);
}

TEST_F(DetectionTest, TheManagersDetectionConnectorIsThisRace) {
  ICmDetectionConnector* c = nullptr;
  ASSERT_EQ(CCmConnectionManager::Instance()->CreateDetectionConnectionClient(c), 0u);
  ASSERT_NE(dynamic_cast<CCmStunDetectionConnector*>(c), nullptr);
  // The manager hands over a reference, which the caller has to drop.
  c->ReleaseReference();
}

}  // namespace

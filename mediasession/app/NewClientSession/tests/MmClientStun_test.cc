/*
 * Drives CMmClientStun through binding, keep-alives, silence and reconnecting on a manual clock,
 * with no real network. The fixture replaces the connector factory, so a test decides when an
 * attempt connects. Wires record what the client sends, Server builds answers with the bind
 * operator and passes them to the wire's sink, and Owner records the callbacks. A test first calls
 * Make and then BindOnOwnersConnection, because the silence and give-up times run from the last
 * receive.
 */
#include "mediasession/app/NewClientSession/MmClientStun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "mediasession/app/NewClientSession/StunDetectionConnector.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;
using _NEWCS_::CMmClientStun;

// Make passes this pair as the client's own and the next as its peer's; Server passes them the
// other way round, so that the two ends match.
const char* kPwd = "own-pwd";
const char* kUfrag = "ou";
const char* kPeerPwd = "srv-pwd";
const char* kPeerUfrag = "su";

// One connection as the test sees it: what was sent on it and when, and
// the sink that hears what the test delivers.
class Wire final : public ICmTransport {
 public:
  // The reference count starts at 0, so a new wire belongs to nobody until a holder such as
  // CCmComAutoPtr takes it.
  Wire(std::uint32_t kind, platform::ManualClock& clock) : kind(kind), clock(clock) {}
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override {
    // The count is copied first because the object may be gone by the return.
    const std::uint32_t left = --count;
    if (left == 0) delete this;
    return left;
  }
  CmResult OpenWithSink(ICmTransportSink* s) override {
    sink = s;
    return 0;
  }
  CmResult SendData(CCmMessageBlock& d, void*) override {
    sent.push_back(d.FlattenChained());
    // The clock's time is kept beside each message at the same index, which lets a test measure
    // when binds were sent.
    sentAt.push_back(clock.Now());
    return 0;
  }
  // Fills in the three options listed and reports success for others without touching arg.
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_TCP_KEEPALIVE) *static_cast<signed char*>(arg) = 1;
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE) *static_cast<std::uint32_t*>(arg) = kind;
    if (id == CM_OPT_TRANSPORT_PEER_ADDR) *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("192.0.2.9", 5000);
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  // Only records the reason. The sink stays set, so a later Deliver would still reach it.
  CmResult Disconnect(CmResult r) override {
    disconnects.push_back(r);
    return 0;
  }
  void Deliver(const std::string& bytes) {
    CCmMessageBlock b(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Bytes delivered before a sink was opened are dropped.
    if (sink) sink->OnReceive(b, this, nullptr);
  }
  std::uint32_t count = 0;
  std::uint32_t kind;
  platform::ManualClock& clock;
  ICmTransportSink* sink = nullptr;
  std::vector<std::string> sent;
  std::vector<platform::Duration> sentAt;
  std::vector<CmResult> disconnects;
};

// The server end: answers what was sent on a wire since the last call.
class Server final : public ICmTransport {
 public:
  explicit Server(bool udp) : op(STUN_BIND_MODE_ANSWER) { op.Initialize(kPeerPwd, kPeerUfrag, kPwd, kUfrag, udp); }
  // Constant counts, because a Server lives on the stack and must not delete itself.
  std::uint32_t AddReference() override { return 1; }
  std::uint32_t ReleaseReference() override { return 1; }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  CmResult SendData(CCmMessageBlock& d, void*) override {
    // Replies are gathered here, and Answer then carries them to the wire.
    out.push_back(d.FlattenChained());
    return 0;
  }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_PEER_ADDR) *static_cast<CCmInetAddr*>(arg) = CCmInetAddr("192.0.2.1", 4000);
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override { return 0; }
  // Answers every request sent on the wire from index `from`; the answers
  // go back to the wire's sink.
  // Only what was sent before the call: answers can make more requests.
  void Answer(Wire& w, std::size_t& from) {
    const std::size_t end = w.sent.size();
    // The index is the caller's variable, so a second call goes on where this one stopped and
    // answers no request twice.
    for (; from < end; ++from) {
      CCmMessageBlock b(w.sent[from].data(), static_cast<std::uint32_t>(w.sent[from].size()));
      // Cleared for each request, so after Answer returns only the replies to the last one remain.
      out.clear();
      op.ProcessStunMessage(b, this);
      for (const auto& r : out) w.Deliver(r);
    }
  }
  CMmStunBindOperator op;
  std::vector<std::string> out;
};

class Connector final : public ICmConnector {
 public:
  explicit Connector(std::uint32_t type) : type(type) {}
  std::uint32_t AddReference() override { return ++count; }
  std::uint32_t ReleaseReference() override {
    const std::uint32_t left = --count;
    if (left == 0) delete this;
    return left;
  }
  bool IsConnector() override { return true; }
  // The timer's callback holds a plain pointer to this object, so it must be cancelled before the
  // object goes.
  ~Connector() override { Stop(); }
  // Fails at its time-out, as the framework's connectors do.
  void AsycConnect(ICmAcceptorConnectorSink* s, const CCmInetAddr& a, CCmTimeValue* timeout, CCmInetAddr*) override {
    // Connects nothing by itself: it keeps the sink so that the test can report success later. A
    // null or zero time-out means no timer, and the attempt then stays open.
    sink = s;
    addr = a;
    if (timeout != nullptr && timeout->GetTotalInUsec() > 0)
      timer = platform::RunLoop::Current().AddTimer(std::chrono::microseconds(timeout->GetTotalInUsec()),
                                                    platform::Duration::zero(), [this] {
                                                      // The timer has fired, so its id is cleared before
                                                      // the callback; a Stop from inside it then has
                                                      // nothing to cancel.
                                                      timer = 0;
                                                      ICmAcceptorConnectorSink* to = sink;
                                                      // Cleared before the call, so an attempt is reported
                                                      // as failed at most once.
                                                      sink = nullptr;
                                                      // The sink may drop its last reference during the
                                                      // call, so the connector holds itself until the call
                                                      // returns.
                                                      AddReference();
                                                      if (to) to->OnConnectIndication(31000002, nullptr, this);
                                                      ReleaseReference();
                                                    });
  }
  void CancelConnect(CmResult) override {
    // After a cancel the sink hears nothing more, not even a failure.
    sink = nullptr;
    Stop();
  }
  void Stop() {
    if (timer) platform::RunLoop::Current().CancelTimer(timer);
    timer = 0;
  }
  platform::RunLoop::TimerId timer = 0;
  std::uint32_t count = 0;
  std::uint32_t type;
  ICmAcceptorConnectorSink* sink = nullptr;
  CCmInetAddr addr;
};

class Owner final : public _NEWCS_::IClientStunMessage {
 public:
  void OnStunBindFinish(ICmDetectionConnector* c, ICmTransport* t) override {
    finishes.push_back({c, t});
    // Holds a reference to a connection handed over. A finish on the owner's own connection brings
    // null and leaves the earlier one in place.
    if (t) kept = t;
  }
  void OnDataTptDisconnect(CmResult r) override { lost.push_back(r); }
  void OnStunKeepLiveTimeout() override { ++keepAlives; }
  std::vector<std::pair<ICmDetectionConnector*, ICmTransport*>> finishes;
  std::vector<CmResult> lost;
  int keepAlives = 0;
  CCmComAutoPtr<ICmTransport> kept;
};

class ClientStunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    // The loop and the process clock share one manual clock, so timers and time stamps agree. Both
    // are set before a client exists.
    platform::RunLoop::Current().SetClock(&clock);
    platform::SetProcessClock(&clock);
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    CCmConnectionManager::SetConnectorFactoryForTesting([this](std::uint32_t type) {
      auto* c = new Connector(type);
      // A plain pointer without a reference: connectors delete themselves on the last release, so
      // an entry may be read only while its attempt is held elsewhere. The size can be read at any
      // time.
      made.push_back(c);
      return c;
    });
  }
  void TearDown() override {
    // The client goes first, while the owner, the loop and the clock it works with are all still
    // there.
    stun.reset();
    owner.kept = nullptr;
    platform::RunLoop::Current().RunUntilIdle();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::ResetProcessClockForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  // Sets up a client in two steps: first the addresses, UDP port 5004 and TCP port 80, with the
  // connection options; then both credential pairs and the UDP flag.
  void Make(std::uint8_t sessionType, bool udp, std::uint8_t options = 0, std::uint32_t forced = 0) {
    stun = std::make_unique<CMmClientStun>(&owner, sessionType);
    stun->Initialize(CCmInetAddr("192.0.2.1", 5004), CCmInetAddr("192.0.2.1", 80), CCmInetAddr(), options, forced, 0,
                     "", 0, nullptr);
    stun->Initialize(kPwd, kUfrag, kPeerPwd, kPeerUfrag, udp ? 1 : 0);
  }
  // Binds on the owner's own connection.
  void BindOnOwnersConnection(bool udp) {
    Wire* w = new Wire(udp ? CM_TRANSPORT_KIND_UDP : CM_TRANSPORT_KIND_TCP, clock);
    ownerWire = w;
    Server server(udp);
    ASSERT_EQ(stun->SendStunBindRequest(w), 0u);
    server.Answer(*w, ownerFrom);
    // The test opens no sink on the owner's wire, so the replies left in the server are handed to
    // the client directly, as the owner would do with what it receives.
    for (const auto& r : server.out) {
      CCmMessageBlock b(r.data(), static_cast<std::uint32_t>(r.size()));
      stun->ProcessMessage(b, w);
    }
  }
  void Run(platform::Duration d) { platform::RunLoop::Current().RunFor(d); }
  // The newest connector's attempt connects on a fresh wire; its race's
  // check is answered, so the race hands it on.
  Wire* ConnectNewest(bool udp, bool answerClientBind) {
    Connector* c = made.back();
    auto* w = new Wire(udp ? CM_TRANSPORT_KIND_UDP : CM_TRANSPORT_KIND_TCP, clock);
    wires.emplace_back(w);
    Server server(udp);
    std::size_t from = 0;
    // Stops the time-out, so an attempt that has connected can't also be reported as failed later.
    c->Stop();
    c->sink->OnConnectIndication(0, w, c);
    server.Answer(*w, from);  // the race's own check; the client STUN then sends its bind
    // Answer takes only what was sent before it was called. The client's bind goes out during the
    // first call, so it needs this second one.
    if (answerClientBind) server.Answer(*w, from);
    return w;
  }

  platform::ManualClock clock;
  Owner owner;
  std::unique_ptr<CMmClientStun> stun;
  std::vector<Connector*> made;
  // Keeps the wires alive after the client lets go, so that their records can still be read.
  std::vector<CCmComAutoPtr<ICmTransport>> wires;
  CCmComAutoPtr<ICmTransport> ownerWire;
  // An index into the owner wire's sent list, to be set back to 0 whenever a test makes a new
  // owner wire.
  std::size_t ownerFrom = 0;
};

TEST_F(ClientStunTest, KeepAliveIntervalsOnceBound) {
  struct Case {
    std::uint8_t type;
    bool udp;
    std::uint32_t want;
  } cases[] = {{4, true, 10}, {4, false, 10}, {8, true, 1}, {8, false, 5}, {32, false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.udp ? " udp" : " tcp"));
    Make(c.type, c.udp);
    BindOnOwnersConnection(c.udp);
    ASSERT_EQ(stun->GetState(), CMmClientStun::kBound);
    ASSERT_EQ(owner.finishes.size(), 1u);
    // Both are null because the bind ran on the owner's own connection and there is nothing new to
    // hand over.
    EXPECT_EQ(owner.finishes[0].first, nullptr);
    EXPECT_EQ(owner.finishes[0].second, nullptr);
    EXPECT_EQ(stun->KeepAliveIntervalSec(), c.want);
    owner.finishes.clear();
    stun.reset();
    ownerFrom = 0;
  }
}

TEST_F(ClientStunTest, KeepAlivesAreAskedForOnlyWhenNothingWasSent) {
  Make(8, true);
  BindOnOwnersConnection(true);
  Run(1s);
  EXPECT_EQ(owner.keepAlives, 1);
  Run(500ms);
  ASSERT_EQ(stun->SendKeepAlive(ownerWire.Get()), 0u);  // the send time is now 1.5 s
  Run(500ms);
  EXPECT_EQ(owner.keepAlives, 1);  // half a second since that send at the tick
  Run(1s);
  EXPECT_EQ(owner.keepAlives, 2);
  // Ticks at 4, 5 and 6 s each ask once more, 2 + 3 = 5, since this owner only counts and sends
  // nothing.
  Run(3s);
  EXPECT_EQ(owner.keepAlives, 5);
  EXPECT_EQ(ownerWire.Get() != nullptr, true);
}

// Data sent from another thread between two ticks of a 5 s interval holds
// back the next keep-alive only: one interval after the tick that saw it,
// as after a send stamped at once.
TEST_F(ClientStunTest, DataSentBetweenTicksHoldsBackOnlyTheNextKeepAlive) {
  Make(8, false);
  BindOnOwnersConnection(false);
  ASSERT_EQ(stun->KeepAliveIntervalSec(), 5u);
  Run(5s);
  EXPECT_EQ(owner.keepAlives, 1);
  Run(2s);
  std::thread([&] { stun->NoteSent(); }).join();  // at 7 s
  Run(3s);
  EXPECT_EQ(owner.keepAlives, 1);  // 3 s since the data at the 10 s tick
  Run(5s);
  EXPECT_EQ(owner.keepAlives, 2);  // 8 s since it at 15 s
  Run(5s);
  EXPECT_EQ(owner.keepAlives, 3);
}

TEST_F(ClientStunTest, ThirtySecondsOfSilenceGiveOneReconnectThatBinds) {
  Make(8, true);
  BindOnOwnersConnection(true);
  for (int i = 0; i < 29; ++i) {
    Run(1s);
    // Sending every second doesn't put off the reconnect: silence is measured from what was
    // received.
    stun->NoteSent();
  }
  EXPECT_TRUE(made.empty());
  Run(1s);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->type, 0x00020002u);
  EXPECT_EQ(made[0]->addr.GetPort(), 5004);
  EXPECT_EQ(stun->GetState(), CMmClientStun::kReconnecting);
  Wire* w = ConnectNewest(true, true);
  ASSERT_EQ(owner.finishes.size(), 2u);
  EXPECT_NE(owner.finishes[1].first, nullptr);
  // This time the owner gets the connector and the new connection, which it has to take over.
  EXPECT_EQ(owner.finishes[1].second, w);
  EXPECT_EQ(stun->GetState(), CMmClientStun::kBound);
  EXPECT_TRUE(owner.lost.empty());
}

TEST_F(ClientStunTest, NoBindWithinSevenSecondsReconnectsAgain) {
  Make(8, true);
  BindOnOwnersConnection(true);
  Run(30s);
  ASSERT_EQ(made.size(), 1u);
  // The race's check is answered but the client's own bind is not, so the client is left waiting
  // in kBinding.
  ConnectNewest(true, false);
  EXPECT_EQ(stun->GetState(), CMmClientStun::kBinding);
  Run(6s);
  EXPECT_EQ(made.size(), 1u);
  Run(1s);
  EXPECT_EQ(made.size(), 2u);
}

TEST_F(ClientStunTest, BindGapsDoubleUntilOneHundredThirtySecondsThenTheOwnerIsTold) {
  Make(8, true);
  BindOnOwnersConnection(true);
  Run(30s);  // silence: reconnect at 30 s
  ASSERT_EQ(made.size(), 1u);
  Wire* w = ConnectNewest(true, false);
  // The race's request and answer came first; then the client's own binds.
  const std::size_t first = w->sent.size() - 1;
  const platform::Duration up = w->sentAt[first];
  Run(1600ms);
  std::vector<long> gaps;
  for (std::size_t i = first + 1; i < w->sent.size(); ++i)
    gaps.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(w->sentAt[i] - up).count()));
  // Offsets from the first bind, not single waits: waits of 50, 100, 200, 400 and 800 ms add up to
  // these. The next, 1600 ms on at 3150, lies beyond the 1600 ms run.
  EXPECT_EQ(gaps, (std::vector<long>{50, 150, 350, 750, 1550}));
  // Seven seconds without the bind bring the next reconnect; those that
  // fail are retried until 130 s after the last receive, then it ends.
  Run(7s);
  EXPECT_EQ(made.size(), 2u);
  Run(129500ms - clock.Now());
  EXPECT_TRUE(owner.lost.empty());
  // Ends at 149.5 s. The limit is counted from the bind at 0 s; had the race's answer at 30 s
  // restarted it, the owner would not hear before 160 s.
  Run(20s);
  EXPECT_EQ(owner.lost, std::vector<CmResult>{30000014u});
  EXPECT_EQ(stun->GetState(), CMmClientStun::kIdle);
  const std::size_t total = w->sent.size();
  const std::size_t races = made.size();
  // Giving up must stop the timers as well: no more binds, no new attempts and no second notice.
  Run(300s);
  EXPECT_EQ(w->sent.size(), total);
  EXPECT_EQ(made.size(), races);
  EXPECT_EQ(owner.lost.size(), 1u);
}

TEST_F(ClientStunTest, AFinalDropTellsTheOwnerAtOnce) {
  Make(8, false);
  BindOnOwnersConnection(false);
  // This reason ends the session at once, unlike the 31000003 used below, which starts a
  // reconnect. The owner gets 30000014, not the reason itself.
  stun->OnDisconnect(31000005, nullptr);
  EXPECT_EQ(owner.lost, std::vector<CmResult>{30000014u});
  Run(60s);
  EXPECT_TRUE(made.empty());
}

TEST_F(ClientStunTest, ADropAt129SecondsReconnectsAndAt130TheOwnerIsTold) {
  for (long at : {129L, 130L}) {
    SCOPED_TRACE(at);
    made.clear();
    owner.lost.clear();
    Make(8, false);
    BindOnOwnersConnection(false);  // the last receive is now
    // Straight to the drop: no watch tick runs in between.
    clock.Advance(std::chrono::seconds(at));
    // The limit includes its end: 129 s since the last receive still reconnects, 130 s does not.
    stun->OnDisconnect(31000003, nullptr);
    if (at == 129) {
      EXPECT_TRUE(owner.lost.empty());
      EXPECT_EQ(stun->GetState(), CMmClientStun::kReconnecting);
    } else {
      EXPECT_EQ(owner.lost, std::vector<CmResult>{30000014u});
      EXPECT_EQ(stun->GetState(), CMmClientStun::kIdle);
    }
    stun.reset();
    ownerFrom = 0;
  }
}

TEST_F(ClientStunTest, ReconnectCandidatesFollowTheConnectionParameters) {
  // UDP takes port 5004 whatever the options say. TCP goes to 443 when forced is 3, or when
  // options is 2 and forced is 0 or 2; otherwise it falls back to port 80. Only forced 1 over TCP
  // also traces a conflict.
  struct Case {
    const char* name;
    bool udp;
    std::uint8_t options;
    std::uint32_t forced;
    std::uint32_t type;
    int port;
    bool conflict;
  } cases[] = {
      {"udp", true, 2, 3, 0x20002, 5004, false},       {"tcp forced tls", false, 0, 3, 0x60008, 443, false},
      {"tcp encrypted", false, 2, 0, 0x60008, 443, false}, {"tcp encrypted 2", false, 2, 2, 0x60008, 443, false},
      {"tcp plain", false, 0, 2, 0x20001, 80, false},   {"tcp forced udp", false, 2, 1, 0x20001, 80, true},
      {"tcp other", false, 2, 5, 0x20001, 80, false},
  };
  std::vector<std::string> errors;
  util_set_trace_capture_for_testing([&](int level, std::string_view line) {
    // Only level 0 is kept, so the conflict has to be traced at that level to be found.
    if (level == 0) errors.emplace_back(line);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    made.clear();
    errors.clear();
    Make(8, c.udp, c.options, c.forced);
    BindOnOwnersConnection(c.udp);
    stun->OnDisconnect(31000003, nullptr);
    Run(5s);
    ASSERT_FALSE(made.empty());
    // The TLS type derives a second attempt in the race.
    EXPECT_EQ(made[0]->type, c.type & ~0x40000u);
    EXPECT_EQ(made[0]->addr.GetPort(), c.port);
    bool conflict = false;
    for (const auto& e : errors) conflict |= e.find("AddConnDataTpt(), conflict, bUdp=0") != std::string::npos;
    EXPECT_EQ(conflict, c.conflict);
    stun.reset();
    ownerFrom = 0;
  }
  // The capture refers to a local vector, so it is removed before the test body ends and TearDown
  // traces anything.
  util_set_trace_capture_for_testing(nullptr);
}

}  // namespace

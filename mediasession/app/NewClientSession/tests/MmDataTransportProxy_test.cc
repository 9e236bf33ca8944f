// The data transport proxy over real data connections whose connects are
// driven by hand: the multiple-mode decision, binds, the round-robin send,
// drops, the rebuild timer on a manual clock, options and the bind answers
// it decodes itself.
#include "mediasession/app/NewClientSession/MmDataTransportProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/MmMultipleDataTransport.h"
#include "mediasession/app/NewClientSession/tests/proxy_test_support.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using namespace std::chrono_literals;
using _NEWCS_::CMmDataTransport;
using proxy_testing::FakeConn;
using proxy_testing::Manager;
using proxy_testing::TestProxy;
using proxy_testing::Wire;

std::string Hx(const std::string& s) { return qvx_testing::HexDigits(s); }

// Fixture with one proxy at a time. TestProxy lists the connections it creates in made, in
// creation order: made[0] is the first main, made[1] to made[3] the extended ones in slots 0 to 2,
// and rebuilt ones follow.
class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_reset_for_testing();
    // The loop and the process clock share one ManualClock, so timers and code that reads the time
    // move together, and only when a test runs the loop.
    platform::RunLoop::Current().SetClock(&clock);
    platform::SetProcessClock(&clock);
    ASSERT_EQ(CmAttachCurrentThread(), 0);
    util_set_trace_capture_for_testing([this](int, std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    // The proxy goes first, while the manager, the thread and the loop still exist; then the wires
    // the test kept. Running the loop until idle lets queued work finish before the thread is
    // detached and the globals are reset.
    proxy.reset();
    kept.clear();
    platform::RunLoop::Current().RunUntilIdle();
    CmDetachCurrentThread();
    CCmConnectionManager::ResetForTesting();
    platform::ResetProcessClockForTesting();
    platform::RunLoop::ResetForTesting();
    util_reset_for_testing();
  }
  TestProxy& Make(std::uint32_t appType = 2, bool multi = true) {
    proxy = std::make_unique<TestProxy>(&manager, appType);
    // The 7 and 5 are read back later as dwUserID, _sev_id and _conf_id; the third argument is the
    // permission for multiple mode. A second Make() replaces the proxy, so made starts empty
    // again, but the manager and its recorded calls carry over.
    proxy->SetInfo(7, 5, multi ? 1 : 0, 7);
    proxy->InitStunBind("own-pwd", "ou", "srv-pwd", "su");
    return *proxy;
  }
  void Connect() {
    // This header lives only as long as the call, yet extended connections created later need its
    // address, so the proxy has to keep its own copy.
    _NEWCS_::SPA_DATA_HEADER header{"192.0.2.9:1853", "dc-1", 3};
    ASSERT_EQ(proxy->Connect(CCmInetAddr("127.0.0.1", 5004), CCmInetAddr("127.0.0.1", 443),
                             CCmInetAddr("127.0.0.1", 80), 0, 2, 0, "", 0, &header),
              0u);
  }
  // The connection's connect indication with this wire, kept for the test.
  Wire* Up(CMmDataTransport* c, std::uint32_t kind = CM_TRANSPORT_KIND_TLS) {
    auto* w = new Wire(kind);
    // The kept reference lets a test look at the wire after its connection has been dropped or
    // deleted.
    kept.emplace_back(w);
    c->OnConnectIndication(0, w, nullptr);
    return w;
  }
  // Main connected over a stream, three further connections up, only the
  // main bound (through the manager, as a session confirms it).
  std::vector<Wire*> StartMultiple() {
    Make();
    Connect();
    // The main's connect indication is what makes the proxy create the extended connections, so
    // made[1] to made[3] do not exist before it.
    std::vector<Wire*> wires{Up(proxy->made[0])};
    EXPECT_TRUE(proxy->m_bMultiSend);
    EXPECT_EQ(proxy->made.size(), 4u);
    // The index in the returned list is the one in made: wires[3] belongs to slot 2.
    for (int i = 1; i < 4; ++i) wires.push_back(Up(proxy->made[i]));
    proxy->OnMcsStunBindRespNew(0, proxy->made[0]);
    return wires;
  }
  // Feeds in a successful STUN result for a slot, which must hold a connection. Slot n is made[n +
  // 1] until a rebuild puts a newer connection there.
  void BindExtended(int slot) { proxy->OnMcsStunBindRespNew(0, proxy->m_extendDataTp[slot]); }
  CmResult Send(const std::string& bytes) {
    CCmMessageBlock b(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return proxy->SendMultiMediaData(&b, 0);
  }
  // What a wire got as data (after its two-byte frame length).
  static std::vector<std::string> Data(const Wire* w) {
    std::vector<std::string> out;
    // Byte 2 is the first one after the frame length. The tests' packets have 0x80 there; a STUN
    // binding request has 00 and is left out.
    for (const auto& s : w->sent)
      if (s.size() > 2 && static_cast<unsigned char>(s[2]) == 0x80) out.push_back(s.substr(2));
    return out;
  }
  // Matches part of a line, so a trace that ends in a pointer can be found by its constant text.
  bool Traced(const std::string& needle) const {
    for (const auto& l : lines)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  // Five seconds is one period of the rebuild timer, so each call fires it once if it is on.
  void Tick() { platform::RunLoop::Current().RunFor(5s); }

  platform::ManualClock clock;
  Manager manager;
  // Declared after manager, whose address it holds, so it is also destroyed before it.
  std::unique_ptr<TestProxy> proxy;
  std::vector<CCmComAutoPtr<ICmTransport>> kept;
  std::vector<std::string> lines;
};

// Multiple mode needs a stream main, data type 2 and the permission together. Each row breaks one
// of these and keeps the others, so staying single shows that this one is enough to prevent it.
TEST_F(ProxyTest, StaysSingleWithoutAllFourConditions) {
  struct Case {
    const char* name;
    std::uint32_t kind;
    std::uint32_t app;
    bool permitted;
  } cases[] = {
      {"udp", CM_TRANSPORT_KIND_UDP, 2, true},
      {"data type 4", CM_TRANSPORT_KIND_TLS, 4, true},
      {"data type 1", CM_TRANSPORT_KIND_TCP, 1, true},
      {"no permission", CM_TRANSPORT_KIND_TLS, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The manager outlives each row's proxy; without this, front() would still show the first
    // row's connect.
    manager.calls.clear();
    Make(c.app, c.permitted);
    Connect();
    Wire* w = Up(proxy->made[0], c.kind);
    EXPECT_EQ(manager.calls.front(), "connect 0 0");
    EXPECT_FALSE(proxy->m_bMultiSend);
    EXPECT_EQ(proxy->made.size(), 1u);
    // Sends use the main, bound or not.
    EXPECT_EQ(Send("\x80\x01"), 0u);
    EXPECT_EQ(Send("\x80\x02"), 0u);
    EXPECT_EQ(w->sends >= 2, true);
    // Compares the tail only: a stream wire has the two-byte length in front of the packet and a
    // UDP wire does not.
    EXPECT_EQ(w->sent.back().substr(w->sent.back().size() - 2), std::string("\x80\x02"));
  }
}

// The main keeps the connection kind its caller chose. The extended connections get their own
// kind, the stored header address, the ICE strings and the proxy pointer without the manager
// taking part.
TEST_F(ProxyTest, StreamMainOfTypeTwoAddsThreeTlsConnectionsEachSentTheBind) {
  Make();
  Connect();
  EXPECT_EQ(proxy->made[0]->forced, 2u);  // the caller's choice for the main
  Wire* main = Up(proxy->made[0]);
  ASSERT_EQ(proxy->made.size(), 4u);
  EXPECT_TRUE(proxy->m_bMultiSend);
  // The proxy stores the bind request so that an extended connection can send it as soon as it
  // comes up, without asking the manager again.
  EXPECT_EQ(proxy->m_strBindReq, "BIND");
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    FakeConn* c = proxy->made[i];
    EXPECT_EQ(proxy->m_extendDataTp[i - 1], c);
    EXPECT_EQ(c->forced, 3u);  // one TLS attempt at once
    EXPECT_EQ(c->tcpPort, 443);
    EXPECT_EQ(c->header, "192.0.2.9:1853");  // the stored copy
    EXPECT_EQ(c->str_IcePwd, "own-pwd");
    EXPECT_EQ(c->m_pProxy, proxy.get());
    EXPECT_EQ(c->status, CMmDataTransport::kConnecting);
    Wire* w = Up(c);
    // The stored bind went out as a STUN binding request.
    EXPECT_EQ(c->status, CMmDataTransport::kBindSent);
    ASSERT_FALSE(w->sent.empty());
    // Bytes 0 and 1 are the frame length, so the STUN message type starts at offset 2; 0001 is a
    // binding request.
    EXPECT_EQ(Hx(w->sent[0].substr(2, 2)), "0001");
  }
  EXPECT_EQ(proxy->made[0]->status, CMmDataTransport::kBindSent);
  EXPECT_EQ(Hx(main->sent[0].substr(2, 2)), "0001");
  // Only the main's connect went up.
  EXPECT_EQ(manager.calls, std::vector<std::string>{"connect 0 0"});
}

TEST_F(ProxyTest, SendsCycleThroughTheBoundConnectionsInBindOrder) {
  std::vector<Wire*> w = StartMultiple();
  // Nothing bound yet but the main... take the main out of the list first.
  proxy->m_vecBindDataTpt.clear();
  lines.clear();
  // In multiple mode a send looks only at the list of bound connections. The main is still
  // connected here, but with the list empty the send fails instead of falling back to it.
  EXPECT_EQ(Send("\x80\x00"), 30000001u);
  EXPECT_TRUE(Traced("Assert failed: iCount > 0"));
  proxy->m_vecBindDataTpt.push_back(proxy->m_dataTp);
  // Bound in the order main, third, first; the second still waits.
  BindExtended(2);
  BindExtended(0);
  ASSERT_EQ(proxy->m_vecBindDataTpt.size(), 3u);
  for (auto* x : w) x->sent.clear();
  // The list is main, slot 2, slot 0, so message i goes to entry i % 3: a and d to the main, b and
  // e to slot 2, c and f to slot 0. The refused send above did not move the starting point, as a
  // still goes to the main.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Send(std::string("\x80") + static_cast<char>('a' + i)), 0u);
  EXPECT_EQ(Data(w[0]), (std::vector<std::string>{"\x80" "a", "\x80" "d"}));
  EXPECT_EQ(Data(w[3]), (std::vector<std::string>{"\x80" "b", "\x80" "e"}));
  EXPECT_EQ(Data(w[1]), (std::vector<std::string>{"\x80" "c", "\x80" "f"}));
  EXPECT_TRUE(Data(w[2]).empty());
}

// Multiple mode starts when the main connects, before a bind has succeeded. In that span a send is
// refused, unlike in single mode, where the main carries data whether bound or not.
TEST_F(ProxyTest, BeforeAnyBindMultipleModeRefusesData) {
  Make();
  manager.confirm = false;
  Connect();
  Up(proxy->made[0]);
  ASSERT_TRUE(proxy->m_bMultiSend);
  EXPECT_EQ(Send("\x80\x00"), 30000001u);
  EXPECT_TRUE(Traced("Assert failed: iCount > 0"));
  // A listed connection that is not bound is skipped for that message.
  proxy->m_vecBindDataTpt.push_back(proxy->m_dataTp);
  // The only entry is skipped, which leaves nothing to send on, so the result is the same as for
  // an empty list; the bBind trace tells the two cases apart.
  EXPECT_EQ(Send("\x80\x00"), 30000001u);
  EXPECT_TRUE(Traced("CMmDataTransportProxy::GetPollTpt, bBind="));
}

// The list sets the round-robin turns, so a connection entered twice would get two messages in
// each round. Adding therefore has to ignore one that is already there.
TEST_F(ProxyTest, RepeatedBindSuccessLeavesTheListAsItWas) {
  StartMultiple();
  BindExtended(1);
  const auto before = proxy->m_vecBindDataTpt;
  ASSERT_EQ(before.size(), 2u);
  lines.clear();
  BindExtended(1);
  EXPECT_EQ(proxy->m_vecBindDataTpt, before);
  EXPECT_TRUE(Traced("CMmDataTransportProxy::AddBindDataTpt(), add same data tpt, size=2"));
  // The manager's confirmation for the main reaches the same list by another method and must not
  // add a second entry either.
  proxy->OnDataTptBindSucceed(7, 5, proxy->m_dataTp);
  EXPECT_EQ(proxy->m_vecBindDataTpt, before);
}

TEST_F(ProxyTest, FailedExtendedConnectionIsDeletedAndReturnsOnTheFourthTick) {
  Make();
  Connect();
  Up(proxy->made[0]);
  Up(proxy->made[1]);
  proxy->OnMcsStunBindRespNew(0, proxy->made[0]);
  BindExtended(0);  // the timer starts here
  // made[3] never comes up in this test, but it still fills slot 2. After the failure below, slot
  // 1 is the only empty one.
  ASSERT_TRUE(proxy->m_bRebuildTimerOn);
  proxy->made[2]->OnConnectIndication(30000001, nullptr, nullptr);
  EXPECT_EQ(proxy->m_extendDataTp[1], nullptr);
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"connect 0 0", "stunbind 0"}));  // nothing about it
  // The first three ticks only raise the count. The fourth creates the connection and sets the
  // count back to 0, so the slot is refilled 4 x 5 s = 20 s after the timer started.
  for (int tick = 1; tick <= 3; ++tick) {
    Tick();
    EXPECT_EQ(proxy->made.size(), 4u) << tick;
    EXPECT_EQ(proxy->m_iNoEnoughTpCount, tick);
  }
  Tick();
  ASSERT_EQ(proxy->made.size(), 5u);
  EXPECT_EQ(proxy->m_extendDataTp[1], proxy->made[4]);
  EXPECT_EQ(proxy->made[4]->forced, 3u);
  EXPECT_EQ(proxy->m_iNoEnoughTpCount, 0);
  // It binds by itself: its STUN result is the proxy's own business.
  Up(proxy->made[4]);
  BindExtended(1);
  EXPECT_EQ(proxy->m_vecBindDataTpt.size(), 3u);
  // Still the main's connect and its STUN bind, nothing more: neither the loss, the new connect
  // nor the new bind of an extended connection goes up.
  EXPECT_EQ(manager.calls.size(), 2u);
}

TEST_F(ProxyTest, FailedBindAnswersDeleteTheExtendedConnection) {
  StartMultiple();
  // A failed STUN result and a type-22 answer with a result other than 0 have the same effect: the
  // connection is deleted, its slot becomes null and the bound list keeps only the main.
  proxy->OnMcsStunBindRespNew(30000001, proxy->m_extendDataTp[0]);
  EXPECT_EQ(proxy->m_extendDataTp[0], nullptr);
  EXPECT_TRUE(Traced("CMmDataTransportProxy::OnMCSStunBindDataChannel, Error"));
  // Type 22 with result 5: result, two ids, a value.
  const auto b22 = qvx_testing::Hex("00000005 00000001 00000002 00000000");
  CCmMessageBlock m22(b22.data(), static_cast<std::uint32_t>(b22.size()));
  proxy->OnMCSBindDataChannel(&m22, proxy->m_extendDataTp[1]);
  EXPECT_EQ(proxy->m_extendDataTp[1], nullptr);
  EXPECT_TRUE(Traced("CMmDataTransportProxy::OnMCSBindDataChannel, Error"));
  // Losing extended connections does not start the timer; it takes the first successful bind of
  // one, and there has been none here.
  EXPECT_FALSE(proxy->m_bRebuildTimerOn);
  // A short type-22 answer is not a result.
  const auto shortOne = qvx_testing::Hex("00000000 0000");
  CCmMessageBlock ms(shortOne.data(), static_cast<std::uint32_t>(shortOne.size()));
  // Six bytes hold the four-byte result and half of the first id. The result reads as 0, but the
  // answer is not taken as a success: the connection stays in its slot, unbound.
  proxy->OnMCSBindDataChannel(&ms, proxy->m_extendDataTp[2]);
  EXPECT_TRUE(Traced("Assert failed: res == 0"));
  EXPECT_NE(proxy->m_extendDataTp[2], nullptr);
  EXPECT_EQ(proxy->m_vecBindDataTpt.size(), 1u);
}

TEST_F(ProxyTest, NewBindAnswerSetsTheConnectionsCheckFlagsAndBinds) {
  StartMultiple();
  CMmDataTransport* c = proxy->m_extendDataTp[2];
  // Result 0, ids 1 and 2, value 0, then the reserved information: flags 5
  // (check, new key), 0, the key text "k1", an empty text.
  const auto b215 = qvx_testing::Hex("00000000 00000001 00000002 00000000 00000005 00000000 0002 \"k1\" 0000");
  CCmMessageBlock m(b215.data(), static_cast<std::uint32_t>(b215.size()));
  // Decodes the result, two ids, a value, two flag words and two texts with a two-byte length
  // each. A result of 0 binds the connection, puts it in the list behind the main and starts the
  // rebuild timer.
  proxy->OnMcsBindRespNew(&m, c);
  EXPECT_EQ(c->status, CMmDataTransport::kBound);
  EXPECT_EQ(c->strNewKey, "k1");
  EXPECT_TRUE(proxy->m_bRebuildTimerOn);
  ASSERT_EQ(proxy->m_vecBindDataTpt.size(), 2u);
  EXPECT_EQ(proxy->m_vecBindDataTpt[1], c);
  // The decode does not stop at the flags: a missing text is a failure.
  const auto cut = qvx_testing::Hex("00000000 00000001 00000002 00000000 00000001 00000000 0002");
  CCmMessageBlock mc(cut.data(), static_cast<std::uint32_t>(cut.size()));
  // The length 0002 promises two more bytes and none follow. The flag word was readable, but
  // crc_enabled stays false, so the flags are applied only after the whole answer has been
  // decoded.
  proxy->OnMcsBindRespNew(&mc, proxy->m_extendDataTp[0]);
  EXPECT_TRUE(Traced("CMmDataTransportProxy::OnMcsBindRespNew, decode failed"));
  EXPECT_FALSE(proxy->m_extendDataTp[0]->crc_enabled);
  // The main's answers go to the manager while the timer is off... and the
  // type-22 one always.
  CCmMessageBlock m2(b215.data(), static_cast<std::uint32_t>(b215.size()));
  proxy->OnMCSBindDataChannel(&m2, proxy->m_dataTp);
  // The manager gets the block whole: 16 bytes of result, ids and value, 8 of flags, 4 for the key
  // text and 2 for the empty one make 30.
  EXPECT_EQ(manager.calls.back(), "bind22 " + std::to_string(b215.size()));
}

TEST_F(ProxyTest, AnswersFromConnectionsNotOwnedAreDropped) {
  StartMultiple();
  // In none of the proxy's slots, and on the stack: a proxy that took it for its own and deleted
  // it would crash the test.
  FakeConn stranger(nullptr, &manager, 8, 2, 0);
  // Result 0, a success: without the ownership check the stranger would end up in the bound list
  // and be given data.
  const auto b = qvx_testing::Hex("00000000 00000001 00000002 00000000");
  CCmMessageBlock m(b.data(), static_cast<std::uint32_t>(b.size()));
  proxy->OnMCSBindDataChannel(&m, &stranger);
  proxy->OnMcsBindRespNew(&m, &stranger);
  proxy->OnMcsStunBindRespNew(0, &stranger);
  EXPECT_TRUE(Traced("CMmDataTransportProxy::OnMCSBindDataChannel, not found, pDataTpt="));
  EXPECT_TRUE(Traced("CMmDataTransportProxy::OnMcsBindRespNew, not found, pDataTpt="));
  EXPECT_TRUE(Traced("CMmDataTransportProxy::OnMcsStunBindRespNew, not found, pDataTpt="));
  proxy->OnMCSBindDataChannel(nullptr, proxy->m_dataTp);
  EXPECT_TRUE(Traced("Assert failed: pmbBlock"));
  proxy->OnMcsBindRespNew(&m, nullptr);
  EXPECT_TRUE(Traced("Assert failed: pDataTpt"));
  EXPECT_EQ(proxy->m_vecBindDataTpt.size(), 1u);
  proxy->OnDisconnect(0, &stranger);
  EXPECT_EQ(proxy->m_vecBindDataTpt.size(), 1u);
}

TEST_F(ProxyTest, MainLostInMultipleModeIsNotReportedAndComesBackFirst) {
  std::vector<Wire*> w = StartMultiple();
  BindExtended(0);
  // Main and slot 2 are now both missing, and slot 1 is up but not bound, so slot 0 is the only
  // connection left to carry data.
  proxy->made[3]->OnConnectIndication(30000001, nullptr, nullptr);  // slot 2 empty too
  proxy->OnDisconnect(30000012, proxy->m_dataTp);
  EXPECT_EQ(proxy->m_dataTp, nullptr);
  EXPECT_EQ(std::count(manager.calls.begin(), manager.calls.end(), "disconnect 30000012 0"), 0);
  // Data keeps flowing over the bound one.
  w[1]->sent.clear();
  EXPECT_EQ(Send("\x80\x10"), 0u);
  EXPECT_EQ(Data(w[1]), std::vector<std::string>{"\x80\x10"});
  // One round of four ticks brings back one connection, and the main has precedence: slot 2 is
  // still null afterwards.
  for (int i = 0; i < 4; ++i) Tick();
  ASSERT_NE(proxy->m_dataTp, nullptr);
  EXPECT_EQ(proxy->m_dataTp, proxy->made.back());
  EXPECT_EQ(proxy->m_extendDataTp[2], nullptr);
  EXPECT_EQ(proxy->made.back()->forced, 3u);
  const std::size_t seen = manager.calls.size();
  // The returning main sends the stored bind by itself. The session was never told of the loss, so
  // the manager must not see a second connect or bind.
  Wire* again = Up(proxy->m_dataTp);
  EXPECT_EQ(Hx(again->sent.at(0).substr(2, 2)), "0001");
  proxy->OnMcsStunBindRespNew(0, proxy->m_dataTp);
  EXPECT_EQ(manager.calls.size(), seen);  // neither connect nor bind went up
  // It joins at the end of the list like any newly bound connection; being the main gives it no
  // special place in the round.
  EXPECT_EQ(proxy->m_vecBindDataTpt.back(), proxy->m_dataTp);
  // A type-22 answer on it still goes to the manager.
  const auto b = qvx_testing::Hex("00000000 00000001 00000002 00000000");
  CCmMessageBlock m(b.data(), static_cast<std::uint32_t>(b.size()));
  proxy->OnMCSBindDataChannel(&m, proxy->m_dataTp);
  EXPECT_EQ(manager.calls.back(), "bind22 16");
  // The next four ticks bring the empty extended slot back.
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_NE(proxy->m_extendDataTp[2], nullptr);
}

// In single mode the main's loss is the session's loss. In multiple mode the loss goes up only
// when the last bound connection is gone.
TEST_F(ProxyTest, LossIsReportedInSingleModeAndOnlyTheLastInMultipleMode) {
  Make(4);
  Connect();
  Up(proxy->made[0]);
  proxy->OnMcsStunBindRespNew(0, proxy->made[0]);
  proxy->OnDisconnect(30000012, proxy->m_dataTp);
  EXPECT_EQ(manager.calls.back(), "disconnect 30000012 0");
  EXPECT_EQ(proxy->m_dataTp, nullptr);
  EXPECT_TRUE(proxy->m_vecBindDataTpt.empty());

  manager.calls.clear();
  // Makes a new proxy on the same manager, which is why the calls were cleared first.
  StartMultiple();
  BindExtended(1);
  proxy->OnDisconnect(30000012, proxy->m_extendDataTp[1]);
  EXPECT_EQ(std::count(manager.calls.begin(), manager.calls.end(), "disconnect 30000012 0"), 0);
  // Slot 1 is gone, so the main is the last bound connection. Slots 0 and 2 are still connected,
  // but unbound ones do not count; they are deleted along with it.
  proxy->OnDisconnect(30000013, proxy->m_dataTp);
  EXPECT_EQ(manager.calls.back(), "disconnect 30000013 0");
  // Everything went with it.
  for (auto* c : proxy->m_extendDataTp) EXPECT_EQ(c, nullptr);
  EXPECT_FALSE(proxy->m_bMultiSend);
  EXPECT_FALSE(proxy->m_bRebuildTimerOn);
}

TEST_F(ProxyTest, RebuildIsRefusedInMultipleMode) {
  StartMultiple();
  _NEWCS_::CsRebuildSessInfo info;
  info.bProtChange = 1;
  EXPECT_EQ(proxy->Rebuild(CCmInetAddr("127.0.0.1", 5004), CCmInetAddr("127.0.0.1", 443), CCmInetAddr(), 0, 0, 0,
                           nullptr, info, 0, ""),
            30000001u);
  EXPECT_TRUE(Traced("CMmDataTransportProxy::Rebuild create Data channel, when multiple tcp, don't need rebuild"));
  // No engine on the main shows that the refusal came before the call was handed down.
  EXPECT_EQ(proxy->m_dataTp->m_pEngine, nullptr);
  EXPECT_FALSE(proxy->RebuildingByProtChange());
}

TEST_F(ProxyTest, ForcedConnectionKindComesFromTheFirstBoundConnection) {
  Make(4);
  // 77 is no valid answer, so finding it unchanged proves that a false return leaves the argument
  // alone.
  unsigned kind = 77;
  EXPECT_FALSE(proxy->GetForceConnType(kind));
  EXPECT_EQ(kind, 77u);
  Connect();
  Up(proxy->made[0], CM_TRANSPORT_KIND_UDP);
  EXPECT_FALSE(proxy->GetForceConnType(kind));  // connected, not bound
  EXPECT_EQ(kind, 77u);
  proxy->OnMcsStunBindRespNew(0, proxy->made[0]);
  EXPECT_TRUE(proxy->GetForceConnType(kind));
  EXPECT_EQ(kind, 1u);
  EXPECT_TRUE(proxy->UdpConnType());
  StartMultiple();
  EXPECT_TRUE(proxy->GetForceConnType(kind));
  // The main is now TLS. This call gives 2 for it, as a stream, while GetTransptType() gives 3:
  // the two use different numberings.
  EXPECT_EQ(kind, 2u);
  EXPECT_TRUE(proxy->TcpConnType());
  std::uint8_t type = 9;
  EXPECT_EQ(proxy->GetTransptType(type), 0u);
  EXPECT_EQ(type, 3u);
}

TEST_F(ProxyTest, OptionsPassThroughToConnectedConnections) {
  Make();
  int value = 0;
  // Without a connection, setting an option succeeds with nothing to do, but reading one fails,
  // since there is nobody to answer.
  EXPECT_EQ(proxy->SetOption(7777, &value), 0u);
  EXPECT_EQ(proxy->GetOption(7777, &value), 30000001u);
  EXPECT_EQ(proxy->GetMultipleDataTransport()->GetOption(7777, &value), 30000001u);
  EXPECT_FALSE(proxy->IsConnected());
  lines.clear();
  EXPECT_FALSE(proxy->UdpConnType());
  EXPECT_TRUE(Traced("Assert failed: FALSE"));
  std::vector<Wire*> w = StartMultiple();
  EXPECT_EQ(proxy->SetOption(7777, &value), 0u);
  // Each of the four wires gets the option exactly once, including the three that are not bound.
  for (Wire* x : w) EXPECT_EQ(std::count(x->options.begin(), x->options.end(), 7777u), 1);
  EXPECT_EQ(proxy->GetMultipleDataTransport()->GetOption(7777, &value), 0u);
  EXPECT_EQ(value, 42);
}

TEST_F(ProxyTest, NewConnectStartsOverAndKeepsIdsIceAndKeyStrings) {
  StartMultiple();
  BindExtended(0);
  proxy->SetDataCRCInfo("key-en-16-bytes!", "iv-en-16-bytes!!", "key-de-16-bytes!", "iv-de-16-bytes!!");
  // Calls the timer method directly to get a count of 1, a value that shows below whether
  // Connect() resets it.
  proxy->OnTimer(&proxy->m_rebuildTimer);
  const int count = proxy->m_iNoEnoughTpCount;
  ASSERT_EQ(count, 1);
  EXPECT_EQ(proxy->_sev_id, 7u);
  // A second Connect() drops the connections, the bound list, the stored bind, multiple mode, the
  // timer and _sev_id. The user and conference ids, the ICE strings, the key strings and the count
  // stay.
  Connect();
  EXPECT_EQ(proxy->_sev_id, 0u);
  EXPECT_EQ(proxy->_conf_id, 5u);
  EXPECT_EQ(proxy->dwUserID, 7u);
  EXPECT_TRUE(proxy->m_vecBindDataTpt.empty());
  EXPECT_FALSE(proxy->m_bMultiSend);
  EXPECT_FALSE(proxy->m_bRebuildTimerOn);
  EXPECT_TRUE(proxy->m_strBindReq.empty());
  for (auto* c : proxy->m_extendDataTp) EXPECT_EQ(c, nullptr);
  EXPECT_EQ(proxy->m_iNoEnoughTpCount, count);
  FakeConn* fresh = proxy->made.back();
  EXPECT_EQ(proxy->m_dataTp, fresh);
  EXPECT_EQ(fresh->str_IcePwd, "own-pwd");
  EXPECT_EQ(fresh->strPeer_IceUfrag, "su");
  EXPECT_EQ(fresh->m_dwCrcUserId, 7u);
  EXPECT_EQ(fresh->m_qwCrcConfId, 5u);
  // The key strings were given to the proxy before this connection existed, so the proxy keeps
  // them and hands them on when it creates a new main.
  EXPECT_NE(fresh->m_pCrcModule, nullptr);
  // The old timer is gone.
  for (int i = 0; i < 8; ++i) Tick();
  EXPECT_EQ(proxy->m_iNoEnoughTpCount, count);
}

TEST_F(ProxyTest, MultipleTransportRefusesASinkAndClosesNothing) {
  StartMultiple();
  _NEWCS_::CMmMultipleDataTransport* face = proxy->GetMultipleDataTransport();
  EXPECT_EQ(face->OpenWithSink(nullptr), 30000001u);
  EXPECT_EQ(face->GetSink(), nullptr);
  // Reports success but leaves the main connected: a holder of this object cannot end the proxy's
  // connections through it.
  EXPECT_EQ(face->Disconnect(0), 0u);
  EXPECT_NE(proxy->m_dataTp, nullptr);
  EXPECT_TRUE(proxy->m_dataTp->m_bConnected);
  EXPECT_EQ(face->SendData(nullptr), 30000001u);
  EXPECT_TRUE(Traced("Assert failed: aData"));
  EXPECT_EQ(face->GetTptType(), 4u);  // the main's kind when its bind succeeded
  // The object is reference counted and can outlive the proxy. Once the proxy is gone, its calls
  // have to fail instead of reaching for it.
  CCmComAutoPtr<_NEWCS_::CMmMultipleDataTransport> held(face);
  proxy.reset();
  CCmMessageBlock b("\x80\x00", 2);
  EXPECT_EQ(held->SendData(&b), 30000001u);
  EXPECT_EQ(held->SendCommand(&b), 30000001u);
  int v = 0;
  EXPECT_EQ(held->SetOption(1, &v), 30000001u);
}

TEST_F(ProxyTest, CommandsGoOverThePairsCommandTransport) {
  Make();
  CCmMessageBlock b("\x33", 1);
  // No command transport exists in this test, so the command is refused. The two reports below
  // need none and go straight to the manager.
  EXPECT_EQ(proxy->DispatchCommand(&b), 30000001u);
  EXPECT_TRUE(Traced("Assert failed: NULL != cmd_tpt"));
  _NEWCS_::UpLinkNetFeedBackInfo info;
  info.dwValue1 = 9;
  proxy->OnMcsUplinkNetFeedBack(info);
  proxy->OnMcsDownLinkStatus(1, 2, 3);
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"uplink 9", "downlink 123"}));
}

TEST_F(ProxyTest, ADropReportedFromInsideASendFreesTheConnectionAfterTheSend) {
  std::vector<Wire*> w = StartMultiple();
  BindExtended(0);
  CMmDataTransport* ext = proxy->m_extendDataTp[0];
  // The extended connection's wire reports its loss while it sends; the
  // wire is used after the report, so it must still be alive.
  kept.clear();
  // The test holds no reference to the wire any more, so it lives through the rest of the send
  // only if the connection's deletion is put off.
  w[1]->onSend = [&] { proxy->OnDisconnect(30000012, ext); };
  EXPECT_EQ(Send("\x80\x01"), 0u);  // the main
  EXPECT_EQ(Send("\x80\x02"), 0u);  // the extended one, which drops
  // The slot and the list entry are gone at once; only the freeing waits for the send to return.
  EXPECT_EQ(proxy->m_extendDataTp[0], nullptr);
  EXPECT_EQ(proxy->m_vecBindDataTpt.size(), 1u);
  // The list shrank while the round robin was using it, from two entries to one, and the next send
  // must still find the one left.
  EXPECT_EQ(Send("\x80\x03"), 0u);
}

}  // namespace

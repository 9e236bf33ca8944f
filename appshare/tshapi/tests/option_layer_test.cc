/*
 * Drives the receive entry points with hand-built packet runs and option records and checks when
 * held packets are played. Sends go into the layer, the registered callbacks append to the shared
 * log g_calls, and the tests compare that log, the counters in g_GlobalCtrl and the collected
 * traces. SetUp empties the log and the traces, so a test sees just what it caused itself. The
 * order of the sends matters, since a PDU can stay queued until a later one releases it.
 */
#include "appshare/tshapi/ts_option_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;

// Plays and cache requests share one log, so the tests can check their order relative to each
// other. It is global because the callbacks are plain functions that take no state of the test.
std::vector<std::string> g_calls;

int PointerMove(tagTsAsce*, uint32_t, TSPoint16 p) {
  g_calls.push_back("play " + std::to_string(p.x));
  return 0;
}
int RequestCache(tagTsAsce*, uint32_t, uint32_t cachePduId, uint16_t index) {
  g_calls.push_back("request " + std::to_string(cachePduId) + "/" + std::to_string(index));
  return 0;
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

// A pointer move from ASCE 4 to (x, 0): what a played PDU leaves behind.
std::vector<uint8_t> Move(uint16_t x) {
  // The length field counts the whole packet: 1 byte of type, 4 of length and 4 of ASCE id, plus 2
  // + 2 for the point, make the 0x0D, or 13, stated here.
  std::vector<uint8_t> p = Hex("14 0D000000 04000000");
  Put16(p, x);
  Put16(p, 0);
  return p;
}

// A type 0 option record with its dependency pairs, at least 14 bytes.
std::vector<uint8_t> Queued(uint32_t pduId, std::vector<std::pair<uint32_t, uint16_t>> deps = {}) {
  std::vector<uint8_t> o;
  Put32(o, pduId);
  Put16(o, 0);
  Put16(o, uint16_t(deps.size()));
  for (auto [c, i] : deps) {
    Put32(o, c);
    Put16(o, i);
  }
  // The record takes 8 bytes plus 6 for each pair: none is padded from 8 to 14, one pair fills 14
  // exactly, and two give 20.
  o.resize(std::max<size_t>(o.size(), 14), 0);
  return o;
}
std::vector<uint8_t> Option(uint32_t pduId, uint16_t type, std::vector<uint8_t> rest = {}) {
  std::vector<uint8_t> o;
  Put32(o, pduId);
  Put16(o, type);
  o.insert(o.end(), rest.begin(), rest.end());
  return o;
}

class OptionLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tagTShareRegistration r;
    r.slot[7] = TShAsCallback(PointerMove);
    r.slot[kTShRequestCacheSlot] = TShAsCallback(RequestCache);
    context = std::make_unique<tagTsAsce>();
    TShareInitialize(context.get(), &r, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
    context->remoteASCEInfo.asceId = 4;
    g_calls.clear();
    AsTakeTracesForTesting();
  }
  void TearDown() override { TShareFinalize(context.get()); }

  int Send(const std::vector<uint8_t>& run, const std::vector<uint8_t>& option) {
    return TShRcvConnectDataCallBack(context.get(), run.data(), int(run.size()), option.data(), int(option.size()));
  }
  // A cache delivery: the new bitmap for (cachePduId, index).
  int Deliver(uint32_t cachePduId, uint16_t index) {
    // The 15 bytes up to and including the PDU id and the 15 in rest add up to the stated length
    // 0x1E, or 30. A change to either part must change that length too.
    std::vector<uint8_t> pdu = Hex("B5 1E000000 04000000");
    Put16(pdu, index);
    Put32(pdu, cachePduId);
    const auto rest = Hex("05 0100 0100 20 04000000 00 01020304");
    pdu.insert(pdu.end(), rest.begin(), rest.end());
    return Send(pdu, Option(cachePduId, 4));
  }
  // Takes the traces out of the collector, so a second call sees only later ones.
  static bool Traced(const std::string& prefix) {
    for (auto& line : AsTakeTracesForTesting())
      if (line.text.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::unique_ptr<tagTsAsce> context;
};

TEST_F(OptionLayerTest, AGroupPlaysInArrivalOrderWhenItsClosingPduArrives) {
  Send(Move(7), Option(7, 5, Hex("0000 09000000")));  // opens a group that 9 closes
  Send(Move(8), Queued(8));
  EXPECT_TRUE(g_calls.empty());
  // PDU 9 is the id named at offset 8 of the opening record, so its arrival ends the group. The
  // packet of PDU 7, which opened it, does not appear in the expected log.
  Send(Move(9), Queued(9));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"play 8", "play 9"}));
  EXPECT_EQ(g_GlobalCtrl.m_PendingPduList.count, 0);
  EXPECT_EQ(g_GlobalCtrl.checkCachePduId, 1u);
}

TEST_F(OptionLayerTest, AMissingDependencyIsRequestedAndPlaysWithinTheDelivery) {
  Send(Move(20), Queued(20, {{100, 3}}));
  EXPECT_EQ(g_calls, std::vector<std::string>{"request 100/3"});
  // The delivery returns 1 here, where it releases the held PDU; the test with two dependencies
  // expects 0 while one is still missing.
  EXPECT_EQ(Deliver(100, 3), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"request 100/3", "play 20"}));
  ASSERT_NE(TShGetNewBitmapCacheItem(&context->remoteASCEInfo, 3), nullptr);
}

TEST_F(OptionLayerTest, ADependencyNamedTwiceIsRequestedOnce) {
  Send(Move(20), Queued(20, {{100, 3}, {100, 3}}));
  // This mention comes from a second PDU, so an outstanding request has to be recognised across
  // records as well as within one.
  Send(Move(21), Queued(21, {{100, 3}}));
  EXPECT_EQ(g_calls, std::vector<std::string>{"request 100/3"});
  Deliver(100, 3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"request 100/3", "play 20", "play 21"}));
}

TEST_F(OptionLayerTest, AnEntryWithTwoDependenciesWaitsForBoth) {
  Send(Move(20), Queued(20, {{100, 3}, {101, 4}}));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"request 100/3", "request 101/4"}));
  EXPECT_EQ(Deliver(100, 3), 0);
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(Deliver(101, 4), 1);
  EXPECT_EQ(g_calls.back(), "play 20");
}

TEST_F(OptionLayerTest, ANeverDeliveredDependencyPlaysAtTheFiftySecondGroupEnd) {
  Send(Move(20), Queued(20, {{100, 3}}));  // the first group end
  g_calls.clear();
  // The send above made the first group end, these 50 make numbers 2 to 51, and PDU 2000 below
  // makes number 52, at which the entry plays without its bitmap.
  for (int end = 2; end <= 51; ++end) Send(Move(999), Option(uint32_t(1000 + end), 2));
  EXPECT_TRUE(g_calls.empty());
  AsTakeTracesForTesting();
  Send(Move(999), Option(2000, 2));
  EXPECT_EQ(g_calls, std::vector<std::string>{"play 20"});  // the group-end packet itself never plays
  EXPECT_EQ(g_GlobalCtrl.m_PendingPduList.count, 0);
}

TEST_F(OptionLayerTest, TypeSixPlaysAtOnceInsideAnOpenGroup) {
  Send(Move(7), Option(7, 5, Hex("0000 09000000")));
  Send(Move(8), Option(8, 6));
  EXPECT_EQ(g_calls, std::vector<std::string>{"play 8"});
}

TEST_F(OptionLayerTest, WithoutAnOptionRecordTheRunPlaysAtOnce) {
  std::vector<uint8_t> run = Move(1);
  // Five bytes cannot hold the 4-byte PDU id and the 2-byte type. The temporary vector lives until
  // the call has returned, so the pointer into it stays valid.
  EXPECT_EQ(TShRcvConnectDataCallBack(context.get(), run.data(), int(run.size()), Hex("0100000000").data(), 5), 0);
  EXPECT_EQ(g_calls, std::vector<std::string>{"play 1"});
  EXPECT_EQ(g_GlobalCtrl.checkCachePduId, 0u);
}

TEST_F(OptionLayerTest, APacketOfTypeZeroStopsTheRun) {
  std::vector<uint8_t> run = Move(1);
  const auto bad = Hex("00 06000000 00");
  run.insert(run.end(), bad.begin(), bad.end());
  const auto after = Move(2);
  run.insert(run.end(), after.begin(), after.end());
  // The bad packet states its true length of 6, so it is the type that stops the run. Move(2)
  // behind it is well formed and must still not play.
  TShRcvConnectDataCallBackX(context.get(), run.data(), int(run.size()), 5);
  EXPECT_EQ(g_calls, std::vector<std::string>{"play 1"});
  EXPECT_TRUE(Traced("Invalid package is receieved. packet#=0"));
}

TEST_F(OptionLayerTest, ADependencyCountTheRecordCannotHoldRefusesIt) {
  std::vector<uint8_t> option = Queued(20, {{100, 3}});
  // Offset 6 is the low byte of the count, after the 4-byte id and the 2-byte type. Three pairs
  // would need 8 + 18 = 26 bytes.
  option[6] = 3;  // three pairs claimed, one there
  Send(Move(20), option);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(g_GlobalCtrl.m_PendingPduList.count, 0);
  EXPECT_EQ(g_GlobalCtrl.receiveNextPduId, 0u);
  EXPECT_TRUE(Traced("option record PDUID=20: 3 dependencies do not fit 14 bytes"));
}

TEST_F(OptionLayerTest, ResettingTheGlobalControlDropsHeldPdus) {
  Send(Move(20), Queued(20, {{100, 3}}));
  ASSERT_EQ(g_GlobalCtrl.m_PendingPduList.count, 2);  // the entry and its group end
  g_GlobalCtrl.Initialize();
  EXPECT_EQ(g_GlobalCtrl.m_PendingPduList.count, 0);
  // The bitmap that the dropped entry was waiting for arrives now, and still nothing plays.
  Deliver(100, 3);
  EXPECT_EQ(g_calls, std::vector<std::string>{"request 100/3"});
}

}  // namespace

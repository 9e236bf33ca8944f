#include "appshare/tshapi/ts_receive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;

// What the recording registration's slots were called with.
std::vector<std::string> g_calls;

std::string HexOf(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += std::string{digits[p[i] >> 4], digits[p[i] & 15]};
  return s;
}

int Join(tagTsAsce*, uint32_t id, uint8_t flags, uint8_t nameLength, const uint8_t* name, uint16_t dataLength,
         const uint8_t* data) {
  g_calls.push_back("join " + std::to_string(id) + " " + std::to_string(flags) + " " + HexOf(name, nameLength) +
                    " " + HexOf(data, dataLength));
  return 0;
}
int LocalInfo(tagTsAsce*, uint32_t id, const TSLocalInfo* info) {
  g_calls.push_back("local " + std::to_string(id) + " " + std::to_string(info->desktopWidth) + "x" +
                    std::to_string(info->desktopHeight));
  return 0;
}
int ClearCache(tagTsAsce*, uint32_t id, uint8_t action) {
  g_calls.push_back("clear " + std::to_string(id) + " " + std::to_string(action));
  return 0;
}
int PointerMove(tagTsAsce*, uint32_t id, TSPoint16 p) {
  g_calls.push_back("move " + std::to_string(id) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
  return 0;
}
int SystemPointer(tagTsAsce*, uint32_t id) {
  g_calls.push_back("system " + std::to_string(id));
  return 0;
}
int MonoPointer(tagTsAsce*, uint32_t id, TSPoint16 hot, uint16_t w, uint16_t h, const uint8_t* andMask,
                const uint8_t* xorMask) {
  const size_t plane = (w + 31) / 32 * 4 * h;
  g_calls.push_back("mono " + std::to_string(id) + " " + std::to_string(hot.x) + "," + std::to_string(hot.y) + " " +
                    std::to_string(w) + "x" + std::to_string(h) + " " + HexOf(andMask, plane) + " " +
                    HexOf(xorMask, plane));
  return 0;
}
int MouseEvent(tagTsAsce*, uint32_t id, uint32_t, uint8_t event, int16_t x, int16_t y) {
  g_calls.push_back("mouse " + std::to_string(id) + " " + std::to_string(event) + " " + std::to_string(x) + "," +
                    std::to_string(y));
  return 0;
}

class ReceiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tagTShareRegistration r;
    r.slot[kTShJoinSlot] = TShAsCallback(Join);
    r.slot[kTShLocalInfoSlot] = TShAsCallback(LocalInfo);
    r.slot[kTShClearCacheSlot] = TShAsCallback(ClearCache);
    r.slot[kTShPointerMoveSlot] = TShAsCallback(PointerMove);
    r.slot[kTShSystemPointerSlot] = TShAsCallback(SystemPointer);
    r.slot[kTShMonoPointerSlot] = TShAsCallback(MonoPointer);
    r.slot[kTShPointingDeviceSlot] = TShAsCallback(MouseEvent);
    context = std::make_unique<tagTsAsce>();
    TShareInitialize(context.get(), &r, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
    g_calls.clear();
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    TShareFinalize(context.get());
    TShResetGlobalControlForTesting();
  }
  void Receive(uint8_t type, const std::vector<uint8_t>& pdu) {
    TShReceiveDataCallBack(context.get(), type, pdu.data(), int(pdu.size()), 0);
  }
  static std::vector<std::string> Traces() {
    std::vector<std::string> out;
    for (auto& line : AsTakeTracesForTesting()) out.push_back(line.text);
    return out;
  }
  uint32_t Remote() const { return context->remoteASCEInfo.asceId; }
  std::unique_ptr<tagTsAsce> context;
};

TEST_F(ReceiveTest, ClearCacheActionsZeroAndEightMakeTheSenderTheRemoteOne) {
  context->remoteASCEInfo.asceId = 3;
  Receive(12, Hex("05000000 08"));
  EXPECT_EQ(Remote(), 5u);
  Receive(12, Hex("06000000 20"));
  EXPECT_EQ(Remote(), 5u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"clear 5 8", "clear 6 32"}));
  EXPECT_EQ(Traces(), (std::vector<std::string>{"TS_CLEARCACHE_PDU -----> action=8", "TS_CLEARCACHE_PDU -----> action=32"}));
}

TEST_F(ReceiveTest, JoinsFromOurselvesOrWhileIgnoredCallNothing) {
  context->localASCEInfo.asceId = 7;
  // ASCE id | flags | name length 2 | data length 1 | "AB" | data
  Receive(1, Hex("07000000 12 02 0100 4142 99"));
  EXPECT_TRUE(g_calls.empty());
  context->optionFlags = 0x28;
  Receive(1, Hex("09000000 12 02 0100 4142 99"));
  EXPECT_TRUE(g_calls.empty());
  context->optionFlags = 8;
  Receive(1, Hex("09000000 12 02 0100 4142 99"));
  EXPECT_EQ(g_calls, std::vector<std::string>{"join 9 18 4142 99"});
  EXPECT_EQ(Remote(), 9u);  // flags 0x02 and 0x10
  Receive(1, Hex("0A000000 12 02 0100 4142"));  // data missing: refused
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(ReceiveTest, InvalidArgumentsAreTraced) {
  const uint8_t byte = 0;
  TShReceiveDataCallBack(context.get(), 12, &byte, 0, 0);
  TShReceiveDataCallBack(context.get(), 12, nullptr, 5, 0);
  EXPECT_EQ(Traces(), (std::vector<std::string>{"TShReceiveDataCallBack invalid argument",
                                                "TShReceiveDataCallBack invalid argument"}));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(ReceiveTest, ARegionUpdateAdoptsItsSenderAndFillsTheRemoteSet) {
  // Cache updates before any sender is known are dropped.
  Receive(34, Hex("04000000 05 112233"));
  EXPECT_EQ(TShGetColorCacheItem(&context->remoteASCEInfo, 5)->red, 0);
  Receive(30, Hex("04000000 02 0100 0100 0200 0300 0400"));
  EXPECT_EQ(Remote(), 4u);
  EXPECT_EQ(g_calls, std::vector<std::string>{"clear 4 0"});
  ASSERT_NE(TShGetRegionCacheItem(&context->remoteASCEInfo, 2), nullptr);
  Receive(34, Hex("04000000 05 112233"));
  EXPECT_EQ(TShGetColorCacheItem(&context->remoteASCEInfo, 5)->red, 0x11);
  // A second sender's region does not take over.
  Receive(30, Hex("08000000 03 0000"));
  EXPECT_EQ(Remote(), 4u);
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(ReceiveTest, LocalInformationOutsideTheDesktopLimitsIsRefused) {
  struct Case {
    const char* pdu;
    std::vector<std::string> calls;
  } cases[] = {
      {"04000000 0004 0003", {"clear 4 0", "local 4 1024x768"}},
      {"04000000 0000 0003", {}},
      {"04000000 0120 0003", {}},  // 8193 wide
      {"04000000 00FC 0003", {}},  // negative
      {"04000000 0004 00", {}},
  };
  for (const Case& c : cases) {
    TShareClearLocalCache(context.get());
    context->remoteASCEInfo.asceId = 0;
    g_calls.clear();
    Traces();
    Receive(2, Hex(c.pdu));
    EXPECT_EQ(g_calls, c.calls) << c.pdu;
    if (c.calls.empty()) {
      EXPECT_EQ(Traces(), std::vector<std::string>{"TS_UPDATELOCALINFO_PDU Invalid Pdu"}) << c.pdu;
      EXPECT_EQ(Remote(), 0u);
    }
  }
}

TEST_F(ReceiveTest, PointerRecordsSelectTheCachedShape) {
  Receive(12, Hex("04000000 00"));
  g_calls.clear();
  // Mono pointer 2: hot spot (3,4), 8 x 1, AND row then XOR row.
  Receive(36, Hex("04000000 02 0300 0400 0800 0100 F0000000 0F000000"));
  Receive(26, Hex("04000000 02"));
  Receive(26, Hex("04000000 03"));  // nothing cached there
  EXPECT_EQ(g_calls, std::vector<std::string>{"mono 4 3,4 8x1 F0000000 0F000000"});
  EXPECT_EQ(context->remoteASCEInfo.pointerKind, 2);
  EXPECT_EQ(context->remoteASCEInfo.pointerIndex, 2);
  Receive(25, Hex("04000000"));
  EXPECT_EQ(context->remoteASCEInfo.pointerKind, 1);
  EXPECT_EQ(g_calls.back(), "system 4");
}

TEST_F(ReceiveTest, PointerMovesAndMouseEventsReachTheirSlots) {
  Receive(20, Hex("04000000 0A00 F6FF"));
  Receive(20, Hex("04000000 0A00"));
  Receive(110, Hex("04000000 01 0500 0600"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"move 4 10,-10", "mouse 4 1 5,6"}));
  EXPECT_EQ(Traces(), std::vector<std::string>{"TS_POINTERMOVE_PDU Invalid Pdu "});
}

struct Peeked {
  std::vector<std::string> seen;
  size_t stopAfter = 100;
};

int Peek(uint8_t type, uintptr_t v1, uintptr_t v2, uintptr_t v3, uintptr_t v4, uintptr_t v5, uintptr_t v6,
         void* user) {
  auto* p = static_cast<Peeked*>(user);
  std::string line = std::to_string(type) + ":" + std::to_string(v1) + "," + std::to_string(v2);
  if (type != 5) line += "," + std::to_string(v3);
  if (type == 1) line += " " + HexOf(reinterpret_cast<const uint8_t*>(v4), v3) + " " +
                         HexOf(reinterpret_cast<const uint8_t*>(v6), v5);
  if (type == 5) line += " " + HexOf(reinterpret_cast<const uint8_t*>(v3), v2);
  p->seen.push_back(line);
  return p->seen.size() < p->stopAfter;
}

TEST(PeekTest, TheSpecialRecordsOfARunReachTheCallback) {
  const auto run = Hex(
      "01 10000000 | 09000000 12 02 0100 4142 99"  // join
      "14 0D000000 | 09000000 0100 0200"           // pointer move: not special
      "02 0D000000 | 09000000 0004 0003"           // local information
      "05 0F000000 | 09000000 01 0700 02 4142"     // application no longer hosted
      "05 0F000000 | 09000000 00 0700 02 4142"     // application hosted
      "0C 0A000000 | 09000000 08");                // clear cache
  Peeked p;
  EXPECT_EQ(TShPeekSpecialPDU(Peek, &p, run.data(), int(run.size())), 0);
  EXPECT_EQ(p.seen, (std::vector<std::string>{"1:9,18,2 4142 99", "2:9,1024,768", "5:9,2 4142", "12:9,8,0"}));
  Peeked stop;
  stop.stopAfter = 2;
  EXPECT_EQ(TShPeekSpecialPDU(Peek, &stop, run.data(), int(run.size())), -1);
  EXPECT_EQ(stop.seen.size(), 2u);
  // A join whose name runs past its PDU is not handed on.
  const auto shortJoin = Hex("09000000 12 05 0100 4142");
  EXPECT_EQ(EnumPDU(Peek, &p, 1, shortJoin.data(), int(shortJoin.size())), 0);
  EXPECT_EQ(p.seen.size(), 4u);
}

}  // namespace

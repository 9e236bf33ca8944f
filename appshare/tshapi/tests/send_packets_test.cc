#include "appshare/tshapi/ts_send_packets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_key_frame.h"
#include "appshare/tshapi/ts_send_cache.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;
using tstest::operator+;
using Bytes = std::vector<uint8_t>;

class SendPacketsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = std::make_unique<tagTsAsce>();
    tagTShareRegistration r;
    TShareInitialize(context.get(), &r, b1.data(), uint32_t(b1.size()), b2.data(), uint32_t(b2.size()), b3.data(),
                     uint32_t(b3.size()), b4.data(), uint32_t(b4.size()), 0, 8, "TEMP");
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    TShareFinalize(context.get());
    TShResetGlobalControlForTesting();
  }
  Bytes Used(int buffer) { return tstest::SentBytes(context.get(), buffer); }
  Bytes b1 = Bytes(100), b2 = Bytes(64), b3 = Bytes(64), b4 = Bytes(100);
  std::unique_ptr<tagTsAsce> context;
};

TEST_F(SendPacketsTest, PointerMoveIntoBufferOne) {
  TSAPI_PointerMove(context.get(), 4, 0x102, -2);
  // Stamp, type 20, length 13 from the type byte, then the record.
  EXPECT_EQ(Used(1), Hex("FEFFFFFF 14 0D000000 04000000 0201 FEFF"));
}

TEST_F(SendPacketsTest, NewPointerMoveAddsItsKeyFrameEntry) {
  s_dwUniqueGlobalID = 8;
  TSAPI_NewPointerMove(context.get(), 4, 3, 5);
  TSAPI_NewPointerMove(context.get(), 4, 6, 7);
  // 13 bytes of type 20, then 17 of type 199: local ASCE id 0, id 9,
  // option 13, u16 0.
  const Bytes one = Hex("14 0D000000 04000000 0300 0500 | C7 11000000 00000000 09000000 0D00 0000");
  const Bytes used = Used(4);
  ASSERT_EQ(used.size(), 60u);
  EXPECT_EQ(Bytes(used.begin(), used.begin() + 30), one);
  ASSERT_EQ(g_GlobalCtrl.keyFrameList.count, 1);  // the newer move replaced the older
  EXPECT_EQ(static_cast<const uint32_t*>(g_GlobalCtrl.keyFrameList.items[0])[0], 10u);
}

TEST_F(SendPacketsTest, ClearCacheSendsOnlyForActionsWithoutBits0x20And0x40) {
  TSAPI_NewPointerMove(context.get(), 4, 3, 5);
  ASSERT_EQ(g_GlobalCtrl.keyFrameList.count, 1);
  TSAPI_ClearCache(context.get(), 0x40);
  EXPECT_TRUE(Used(1).empty());
  EXPECT_EQ(g_GlobalCtrl.keyFrameList.count, 0);  // the global control starts afresh
  TSAPI_NewPointerMove(context.get(), 4, 3, 5);
  TSColor red;
  red.red = 0xFF;
  TSAPI_UpdateColor(context.get(), red);
  TShareClearBuffer(context.get(), 0);
  TSAPI_ClearCache(context.get(), 0);
  EXPECT_EQ(Used(1), Hex("FEFFFFFF 0C 0A000000 00000000 00"));
  TSAPI_UpdateColor(context.get(), red);  // the cache was emptied: sent again
  EXPECT_EQ(Used(1).size(), 14u + 17u);
  EXPECT_EQ(g_GlobalCtrl.keyFrameList.count, 0);
  bool warned = false;
  for (const auto& t : AsTakeTracesForTesting())
    warned = warned || t.text == " key frame and local cache have been cleared, must refresh whole screen ! ";
  EXPECT_TRUE(warned);
}

TEST_F(SendPacketsTest, ControlCommandsChooseTheirBuffer) {
  const struct {
    uint8_t command, argument;
    int buffer;
  } cases[] = {{7, 5, 1}, {7, 8, 1}, {7, 6, 2}, {6, 0, 1}, {10, 3, 1}, {3, 5, 2}};
  for (const auto& c : cases) {
    TShareClearBuffer(context.get(), 0);
    TShareClearBufferP0(context.get(), 0);
    TSAPI_ControlCommand(context.get(), c.command, c.argument, 0x01020304);
    const Bytes want = Hex("FEFFFFFF 93 0F000000 00000000") + Bytes{c.command, c.argument, 4, 3, 2, 1};
    EXPECT_EQ(Used(c.buffer), want) << int(c.command) << "/" << int(c.argument);
    EXPECT_TRUE(Used(3 - c.buffer).empty());
  }
}

TEST_F(SendPacketsTest, ConsoleTextIsReadOnlyToItsEnd) {
  Bytes big(5000);
  ASSERT_EQ(TShareSetCommBuffer(context.get(), big.data(), uint32_t(big.size())), 0);
  std::unique_ptr<char[]> text(new char[3]{'h', 'i', 0});  // ASan sees any read past it
  TSAPI_OutputToConsole(context.get(), 4, 2, 1, 2, 3, 4, text.get());
  const Bytes used = Used(1);
  ASSERT_EQ(used.size(), 4u + 5u + 4010u);
  EXPECT_EQ(Bytes(used.begin(), used.begin() + 21), Hex("FEFFFFFF 8F AF0F0000 04000000 0200 01020304 6869"));
  EXPECT_EQ(Bytes(used.begin() + 21, used.end()), Bytes(3998, 0));
}

TEST_F(SendPacketsTest, EachBufferFramesItsPackets) {
  const uint8_t body[3] = {0xA1, 0xA2, 0xA3};
  struct Ops {
    int buffer;
    int (*begin)(tagTsAsce*, uint8_t);
    int (*send)(tagTsAsce*, const void*, uint32_t);
    int (*end)(tagTsAsce*);
    const char* want;
  } ops[] = {
      {1, TShBeginSendData, TShSendData, TShEndSendData, "FEFFFFFF 07 08000000 A1A2A3"},
      {2, TShBeginSendDataP0, TShSendDataP0, TShEndSendDataP0, "FEFFFFFF 07 08000000 A1A2A3"},
      {3, TShBeginSendDataP1, TShSendDataP1, TShEndSendDataP1, "FEFFFFFF 07 08000000 A1A2A3"},
      {4, TShBeginSendDataEx, TShSendDataEx, TShEndSendDataEx, "07 08000000 A1A2A3"},
  };
  for (const Ops& o : ops) {
    EXPECT_EQ(o.begin(context.get(), 7), 0) << o.buffer;
    EXPECT_EQ(o.begin(context.get(), 8), 1) << o.buffer;  // one packet open at a time
    EXPECT_EQ(o.send(context.get(), body, 3), 0);
    EXPECT_EQ(o.end(context.get()), 0);
    EXPECT_EQ(o.end(context.get()), 0);  // nothing open: nothing done
    EXPECT_EQ(Used(o.buffer), Hex(o.want)) << o.buffer;
  }
}

TEST_F(SendPacketsTest, WritingInPlaceAndIntegersOfBufferFour) {
  ASSERT_EQ(TShBeginSendDataEx(context.get(), 199), 0);
  EXPECT_EQ(TShSendDataInt16Ex(context.get(), 0x0102), 0);
  EXPECT_EQ(TShSendDataInt32Ex(context.get(), 0x03040506), 0);
  uint8_t* at = TShGetFreeSendBufferEx(context.get());
  at[0] = 0xEE;
  EXPECT_EQ(TShSendDataEx(context.get(), at, 1), 0);  // written in place: only counted
  TShEndSendDataEx(context.get());
  EXPECT_EQ(Used(4), Hex("C7 0C000000 0201 06050403 EE"));
}

TEST_F(SendPacketsTest, RefusalsNeverOverrun) {
  // Buffer 1 of 100 bytes: room for the header, not for a big append.
  ASSERT_EQ(TShBeginSendData(context.get(), 9), 0);
  EXPECT_EQ(TShGetFreeSendBufferSize(context.get()), 91u);
  Bytes big(92, 0x55);
  EXPECT_EQ(TShSendData(context.get(), big.data(), 92), 1);
  EXPECT_EQ(TShSendData(context.get(), big.data(), 91), 0);
  EXPECT_EQ(TShGetFreeSendBufferSize(context.get()), 0u);
  TShEndSendData(context.get());
  EXPECT_EQ(TShBeginSendData(context.get(), 9), 1);  // no 10 bytes left
  EXPECT_EQ(TShGetFreeSendBuffer(context.get()), nullptr);
  EXPECT_EQ(TShSendData(context.get(), big.data(), 1), 1);  // no packet open
  auto traces = AsTakeTracesForTesting();
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_EQ(traces[0].text.rfind("Assert --  at file ", 0), 0u);
  // A pointer move into a full buffer writes nothing.
  TSAPI_PointerMove(context.get(), 4, 1, 1);
  EXPECT_EQ(Used(1).size(), 100u);
}

TEST_F(SendPacketsTest, StandaloneBuilders) {
  uint8_t out[64] = {};
  uint32_t size = 0;
  EXPECT_EQ(TSAPI_CreateUserJoinPDU(4, 2, 3, "abc", out, &size), 16u);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(Bytes(out, out + 16), Hex("01 10000000 04000000 02 03 0000 616263"));
  EXPECT_EQ(TSAPI_CreateClearCachePDU(4, 0x40, out, &size), 10u);
  EXPECT_EQ(Bytes(out, out + 10), Hex("0C 0A000000 04000000 40"));
  EXPECT_EQ(TSAPI_CreateUpdateLocalPDU(4, 1920, 1200, out, &size), 13u);
  EXPECT_EQ(Bytes(out, out + 13), Hex("02 0D000000 04000000 8007 B004"));
  const uint8_t caps[2] = {9, 8};
  EXPECT_EQ(TSAPI_CreateCapibilityNegotiatePDU(4, 2, caps, out, &size), 13u);
  EXPECT_EQ(Bytes(out, out + 13), Hex("10 0D000000 04000000 0200 0908"));
}

}  // namespace

namespace {

TEST_F(SendPacketsTest, TheDesktopSizeGoesToBufferOneOrWithItsKeyFrameToBufferFour) {
  TSAPI_UpdateLocalInfo(context.get(), 4, 640, 480);
  EXPECT_EQ(Used(1), Hex("FEFFFFFF 02 0D000000 04000000 8002 E001"));
  EXPECT_EQ(g_GlobalCtrl.screenWidth, 640);
  EXPECT_EQ(g_GlobalCtrl.screenBits, 32);
  s_dwUniqueGlobalID = 20;
  TSAPI_NewUpdateLocalInfo(context.get(), 4, 800, 600);
  EXPECT_EQ(Used(4), Hex("02 0D000000 04000000 2003 5802 | C7 11000000 00000000 15000000 0E00 0000"));
  EXPECT_EQ(context->localInfo.desktopWidth, 800);
  ASSERT_EQ(g_GlobalCtrl.keyFrameList.count, 1);
  EXPECT_EQ(static_cast<const TShKeyFrameEntry*>(g_GlobalCtrl.keyFrameList.items[0])->kind, kTShKeyFrameLocalInfo);
}

TEST_F(SendPacketsTest, TheSystemPointerIsSentOnlyWhenAnotherWasShown) {
  TSAPI_ChangeToSystemPointer(context.get(), 4);
  TSAPI_ChangeToSystemPointer(context.get(), 4);
  EXPECT_EQ(Used(1), Hex("FEFFFFFF 19 09000000 04000000"));
  TSAPI_NewChangeToSystemPointer(context.get(), 4);
  TSAPI_NewChangeToSystemPointer(context.get(), 4);
  EXPECT_EQ(Used(4).size(), 2u * (9 + 17));  // the newer family always sends
  ASSERT_EQ(g_GlobalCtrl.keyFrameList.count, 1);
  EXPECT_EQ(static_cast<const TShKeyFrameEntry*>(g_GlobalCtrl.keyFrameList.items[0])->kind, kTShKeyFramePointerShape);
}

}  // namespace

namespace {

// Each session and input packet in its own buffer, nothing in the others.
TEST_F(SendPacketsTest, SessionAndInputPacketsGoToTheirBuffers) {
  TSRect16 rect;
  rect.left = 1;
  rect.top = 2;
  rect.right = 3;
  rect.bottom = 4;
  const uint8_t caps[2] = {0xAB, 0xCD};
  struct Case {
    std::function<void()> call;
    int buffer;
    const char* hex;
  } cases[] = {
      {[&] { TSAPI_AsceJoin(context.get(), 7, 2, "Jo", 1, caps); }, 2, "FEFFFFFF 01 10000000 00000000 07 02 0100 4A6F AB"},
      {[&] { TSAPI_UpdateWindow(context.get(), 4, 9, 0x01020304, 1, rect); }, 1,
       "FEFFFFFF 0A 18000000 04000000 0900 04030201 01 0100 0200 0300 0400"},
      {[&] { TSAPI_CapibilityNegotiate(context.get(), 2, caps); }, 3, "FEFFFFFF 10 0D000000 00000000 0200 ABCD"},
      {[&] { TSAPI_PointDeviceEvent(context.get(), 4, 3, -1, 2); }, 1, "FEFFFFFF 6E 0E000000 04000000 03 FFFF 0200"},
      {[&] { TSAPI_CodePointEvent(context.get(), 4, 1, 0x263A); }, 1, "FEFFFFFF 6F 0C000000 04000000 01 3A26"},
      {[&] { TSAPI_VirtualKeyEvent(context.get(), 4, 2, 0x41, 0x1E); }, 1, "FEFFFFFF 70 0E000000 04000000 02 4100 1E00"},
      {[&] { TSAPI_InputControl(context.get(), 5); }, 2, "FEFFFFFF 92 0A000000 00000000 05"},
      {[&] { TSAPI_CreateConsole(context.get(), 4, 0x0102); }, 1, "FEFFFFFF 8C 0B000000 04000000 0201"},
      {[&] { TSAPI_RemoteCloseConsole(context.get(), 4, 3); }, 1, "FEFFFFFF 8E 0B000000 04000000 0300"},
      {[&] { TSAPI_SetConsoleCursor(context.get(), 4, 3, 1, -1, 2, 3); }, 1,
       "FEFFFFFF 90 0F000000 04000000 0300 01 FF 02 03"},
      {[&] { TSAPI_TransferBinaryData(context.get(), 4, 1, 2, 3, 4, 2, caps, 5); }, 1,
       "FEFFFFFF 9A 1F000000 04000000 0100 02000000 03000000 04000000 02000000 0500 ABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    TShareClearBuffer(context.get(), 0);
    TShareClearBufferP0(context.get(), 0);
    TShareClearBufferP1(context.get(), 0);
    c.call();
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(Used(b), b == c.buffer ? Hex(c.hex) : Bytes{}) << b;
  }
}

}  // namespace

#include "appshare/tshapi/ts_key_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_key_frame_pdu.h"
#include "appshare/tshapi/ts_send_cache.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

TSRect16 Rect(int16_t l, int16_t t, int16_t r, int16_t b) {
  TSRect16 x;
  x.left = l;
  x.top = t;
  x.right = r;
  x.bottom = b;
  return x;
}

using tstest::Hex;
using Bytes = std::vector<uint8_t>;

uint32_t g_now = 0;
uint32_t Clock() { return g_now; }

class KeyFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 50000;
    TShSetKeyFrameClockForTesting(Clock);
    context = std::make_unique<tagTsAsce>();
    tagTShareRegistration r;
    TShareInitialize(context.get(), &r, nullptr, 0, nullptr, 0, nullptr, 0, b4.data(), uint32_t(b4.size()), 4, 8,
                     "TEMP");
    TShResetGlobalControlForTesting();
    g_GlobalCtrl.lastKeyFrameCheck = g_now;
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    TShareFinalize(context.get());
    TShResetGlobalControlForTesting();
    TShSetKeyFrameClockForTesting(nullptr);
  }
  Bytes Sent() {
    uint8_t* a = nullptr;
    uint32_t used = 0, second = 0;
    TShareGetCommBufferEx(context.get(), &a, &used, &second);
    return a ? Bytes(a, a + used) : Bytes{};
  }
  int Count() const { return g_GlobalCtrl.keyFrameList.count; }
  const TShKeyFrameEntry* Entry(int i) const {
    return static_cast<const TShKeyFrameEntry*>(g_GlobalCtrl.keyFrameList.items[i]);
  }
  Bytes b4 = Bytes(256);
  std::unique_ptr<tagTsAsce> context;
};

TEST_F(KeyFrameTest, ANewerEntryReplacesItsKindAndKey) {
  TShPSet2KeyFrame(context.get(), 5, kTShKeyFramePointerMove, 0, 0, 0);
  TShPSet2KeyFrame(context.get(), 6, kTShKeyFramePointerMove, 0, 0, 0);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Entry(0)->pduId, 6u);
  EXPECT_EQ(g_bKeyFrameUpdated, 1u);
  TShPSet2KeyFrame(context.get(), 7, kTShKeyFrameScreenBlock, 203, 40, 3);
  EXPECT_EQ(TShPIsEXISTinKEYFRAME(context.get(), 203, 40, 3), 1);
  EXPECT_EQ(TShPIsEXISTinKEYFRAME(context.get(), 203, 41, 3), 0);
  EXPECT_EQ(TShPIsEXISTinKEYFRAME(context.get(), 204, 40, 3), 0);
}

TEST_F(KeyFrameTest, OnlyTheLastOfARunOfMarkersSurvivesTheCheck) {
  TShPSet2KeyFrame(context.get(), 1, kTShKeyFrameScreenRect, 0, 0, 0);
  TShPSet2KeyFrame(context.get(), 2, kTShKeyFrameScreenRect, 0, 0, 0);
  TShPSet2KeyFrame(context.get(), 3, kTShKeyFrameScreenRect, 0, 0, 0);
  ASSERT_EQ(Count(), 3);
  TShPCheckSendKeyFramePdu(context.get(), 1);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Entry(0)->pduId, 3u);
}

TEST_F(KeyFrameTest, TheKeyFramePduListsTheIdsLargestFirst) {
  TShPSet2KeyFrame(context.get(), 10, kTShKeyFrameScreenBlock, 101, 7, 2);
  TShPSet2KeyFrame(context.get(), 11, kTShKeyFramePointerMove, 0, 0, 0);
  TShPSet2KeyFrame(context.get(), 12, kTShKeyFrameScreenBlock, 102, 12, 3);
  s_dwUniqueGlobalID = 40;
  TShPCheckSendKeyFramePdu(context.get(), 1);
  // Type 180 with the local ASCE id; type 199 with id 41 and option 2, then
  // u16 0, u16 4 and the ids.
  EXPECT_EQ(Sent(), Hex("B4 09000000 04000000"
                        "C7 23000000 04000000 29000000 0200 0000 0400 0C000000 0B000000 0A000000 07000000"));
  EXPECT_EQ(g_bKeyFrameUpdated, 0u);
}

TEST_F(KeyFrameTest, TheCheckWaitsForItsIntervalUnlessForced) {
  TShPSet2KeyFrame(context.get(), 10, kTShKeyFramePointerMove, 0, 0, 0);
  g_now += 999;
  TShPCheckSendKeyFramePdu(context.get(), 0);
  EXPECT_TRUE(Sent().empty());
  TShareKeyFrameTimer(context.get(), 1);
  EXPECT_FALSE(Sent().empty());
  TShareClearBufferEx(context.get(), 0);
  // Unchanged list: nothing even after the interval.
  g_now += 5000;
  TShPCheckSendKeyFramePdu(context.get(), 0);
  EXPECT_TRUE(Sent().empty());
  TShPSet2KeyFrame(context.get(), 11, kTShKeyFramePointerMove, 0, 0, 0);
  g_now += 1000;
  TShPCheckSendKeyFramePdu(context.get(), 0);
  EXPECT_FALSE(Sent().empty());
}

TEST_F(KeyFrameTest, AFullBufferPostponesThePdu) {
  b4.assign(20, 0);
  TShareFinalize(context.get());
  tagTShareRegistration r;
  TShareInitialize(context.get(), &r, nullptr, 0, nullptr, 0, nullptr, 0, b4.data(), 20, 4, 8, "TEMP");
  TShPSet2KeyFrame(context.get(), 10, kTShKeyFramePointerMove, 0, 0, 0);
  TShPCheckSendKeyFramePdu(context.get(), 1);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(g_bKeyFrameUpdated, 1u);
  EXPECT_EQ(Count(), 1);
}

TEST_F(KeyFrameTest, GridPositions) {
  EXPECT_EQ(TShPSnap2ScreenGridPos(0, 130, 70, 64, 64), 203);
  EXPECT_EQ(TShPSnap2ScreenGridPos(1, 0, 0, 64, 64), 10101);
  TSRect16 r;
  ASSERT_EQ(GetBlockRectFromScreenGridPos(&r, 203, 64, 64), &r);
  EXPECT_EQ(r.left, 128);
  EXPECT_EQ(r.top, 64);
  EXPECT_EQ(r.right, 192);
  EXPECT_EQ(r.bottom, 128);
  EXPECT_EQ(GetBlockRectFromScreenGridPos(nullptr, 203, 64, 64), nullptr);
  const TSRect16 region[1] = {Rect(0, 0, 129, 65)};
  EXPECT_EQ(TSRectInRegion(1, region, &r), 1);
  const TSRect16 touching[1] = {Rect(0, 0, 128, 64)};
  EXPECT_EQ(TSRectInRegion(1, touching, &r), 0);
  EXPECT_EQ(TSRectInRegion(0, region, &r), 0);
}

TEST_F(KeyFrameTest, AScreenMoveTrimsTheList) {
  TShPSet2KeyFrame(context.get(), 1, kTShKeyFramePattern, 0, 0, 0);
  TShPSet2KeyFrame(context.get(), 2, kTShKeyFrameScreenBlock, 203, 9, 1);  // (128, 64)-(192, 128)
  TShPSet2KeyFrame(context.get(), 3, kTShKeyFrameScreenBlock, 101, 8, 2);  // (0, 0)-(64, 64)
  TShPSet2KeyFrame(context.get(), 4, kTShKeyFramePointerMove, 0, 0, 0);
  const TSRect16 moved[1] = {Rect(130, 70, 140, 80)};
  TShReorganizeKeyFrameList(context.get(), 1, moved, 64, 64);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Entry(0)->pduId, 2u);
  EXPECT_EQ(Entry(0)->cachedPduId, 0u);  // to be sent again
  EXPECT_EQ(Entry(1)->pduId, 4u);
  auto traces = AsTakeTracesForTesting();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back().text, " HandleNTFastBlt to do KeyFrame list because region changed, listcount=2 !");
  TShPClearKeyframeAll(context.get());
  EXPECT_EQ(Count(), 0);
}

TEST(RapGridTest, RectanglesSnapInsideTheGrid) {
  const struct {
    TSRect16 in, out;
    int result;
  } cases[] = {
      {Rect(10, 10, 200, 130), Rect(64, 64, 192, 128), 1},
      {Rect(10, 10, 100, 100), Rect(64, 64, 64, 64), 0},
      {Rect(0, 0, 64, 64), Rect(0, 0, 64, 64), 1},
      {Rect(-10, -10, 64, 64), Rect(0, 0, 64, 64), 1},
  };
  for (const auto& c : cases) {
    TSRect16 r = c.in;
    EXPECT_EQ(RectSnap2Grid(&r, 64, 64), c.result);
    EXPECT_EQ(std::vector<int16_t>({r.left, r.top, r.right, r.bottom}),
              std::vector<int16_t>({c.out.left, c.out.top, c.out.right, c.out.bottom}));
  }
}

TEST_F(KeyFrameTest, UniqueIdsSkipZeroAndAllOnes) {
  s_dwUniqueGlobalID = 0xFFFFFFFDu;
  EXPECT_EQ(TShPGetUniqueGlobalPduID(), 0xFFFFFFFEu);
  EXPECT_EQ(TShPGetUniqueGlobalPduID(), 1u);
  EXPECT_EQ(TShPGetUniqueGlobalPduID(), 2u);
}

}  // namespace

#include "video/SvcClientEngine/vlx_priority_generator.h"

#include <gtest/gtest.h>

#include <vector>

#include "video/SvcClientEngine/tests/vlx_send_test_support.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/common/vlx_result.h"

namespace {

using vlx_send_test::Bytes;
using vlx_send_test::Hex;
using vlx_send_test::Slice20;

std::vector<int> Priorities(CVlxPriorityGenerator& g, Bytes nal) {
  g.InputReceivedNal(nal.data(), static_cast<int>(nal.size()));
  std::vector<int> out(4, -1);
  EXPECT_EQ(g.GetNalPrioirty(out.data()), 0);
  return out;
}

class ParamModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four temporal levels at 30 fps; layers at 7.5, 15 and 30 fps.
    SVCEncodingParam p = vlx_send_test::EncodingParam(4, {7.5f, 15.0f, 30.0f}, 30.0f);
    EXPECT_EQ(gen_.SetEncodeParam(&p), 0);
  }
  CVlxPriorityGenerator gen_;
};

TEST_F(ParamModeTest, LayerFrameRatesGiveTheMaximumTemporalIds) {
  EXPECT_EQ(gen_.GetTemporalLayerNum(0), 2);
  EXPECT_EQ(gen_.GetTemporalLayerNum(1), 3);
  EXPECT_EQ(gen_.GetTemporalLayerNum(2), 4);
  vlx_test::TraceLines trace;
  EXPECT_EQ(gen_.GetTemporalLayerNum(3), VLX_E_INVALIDARG);
  EXPECT_TRUE(trace.Has("spatial_id = 3, m_MaxDependencyID = 2"));
}

TEST_F(ParamModeTest, TemporalLevelsSpreadOverTheSlotRange) {
  // Layer 2 has maximum temporal id 3: 0, 3, 7, 11 for slot 2, which is
  // D's; slots 0 and 1 do not need it.
  const int want[4] = {0, 3, 7, 11};
  for (int t = 0; t < 4; ++t) {
    std::vector<int> p = Priorities(gen_, Slice20(2, 0, t));
    EXPECT_EQ(p[2], want[t]) << t;
    EXPECT_EQ(p[0], 15);
    EXPECT_EQ(p[1], 15);
    EXPECT_EQ(p[3], -1);  // three slots only: the fourth is not written
  }
  int d = -1, t = -1, q = -1;
  EXPECT_EQ(gen_.GetDTQValue(d, t, q), 0);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(q, 0);
}

TEST_F(ParamModeTest, SlotZeroGradesTheBaseLayer) {
  // Layer 0 has maximum temporal id 1: level 1 gives trunc(15 / 2) = 7.
  EXPECT_EQ(Priorities(gen_, Slice20(0, 0, 0)), (std::vector<int>{0, 15, 15, -1}));
  EXPECT_EQ(Priorities(gen_, Slice20(0, 0, 1)), (std::vector<int>{7, 15, 15, -1}));
  EXPECT_EQ(Priorities(gen_, Slice20(0, 0, 2)), (std::vector<int>{15, 15, 15, -1}));
}

TEST_F(ParamModeTest, OtherUnitTypesAndAvcSlices) {
  SubscribeParam list[1] = {{0, 320, 180, 30.0f, 0, 14, 0}};
  ASSERT_EQ(gen_.SetSubscribeParamList(1, list), 0);
  Priorities(gen_, Slice20(0, 0, 0));
  EXPECT_EQ(Priorities(gen_, Hex("0C FF"))[0], 14);  // filler data
  EXPECT_EQ(Priorities(gen_, Hex("67 42"))[0], 0);   // SPS
  EXPECT_EQ(Priorities(gen_, Hex("68 CE"))[0], 0);   // PPS
  EXPECT_EQ(Priorities(gen_, Hex("06 05"))[0], 0);   // SEI
  // An AVC slice after no prefix: nal_ref_idc 0 is level 1, else level 0.
  EXPECT_EQ(Priorities(gen_, Hex("01 9A"))[0], 7);
  EXPECT_EQ(Priorities(gen_, Hex("21 9A"))[0], 0);
  // After a prefix unit the slice takes the prefix's temporal id.
  Bytes prefix = {0x6E, 0x80, 0x00, 0x20};  // type 14, D 0 Q 0 T 1
  Priorities(gen_, prefix);
  EXPECT_EQ(Priorities(gen_, Hex("21 9A"))[0], 7);
}

TEST_F(ParamModeTest, SubscriptionListsOfZeroAndFiveAreRefused) {
  SubscribeParam list[5] = {{0, 320, 180, 30.0f, 4, 4, 0}};
  vlx_test::TraceLines trace;
  EXPECT_EQ(gen_.SetSubscribeParamList(0, list), 1);
  EXPECT_EQ(gen_.SetSubscribeParamList(5, list), 1);
  EXPECT_TRUE(trace.Has("Assert failed: (subnumber>0 && subnumber<=4)"));
  // The old list (three default slots) stays.
  EXPECT_EQ(Priorities(gen_, Hex("0C FF")), (std::vector<int>{14, 14, 14, -1}));
}

TEST_F(ParamModeTest, IdsOutsideTheTablesAreNotTaken) {
  Priorities(gen_, Slice20(2, 0, 1));
  vlx_test::TraceLines trace;
  // Temporal id 5 and quality id 9 lie outside the tables.
  Priorities(gen_, Slice20(1, 0, 5));
  EXPECT_TRUE(trace.Has("(m_CurrTemporalLevel<5)"));
  Priorities(gen_, Slice20(1, 9, 0));
  EXPECT_TRUE(trace.Has("(m_CurrQualityLevel<8)"));
  int d = -1, t = -1, q = -1;
  gen_.GetDTQValue(d, t, q);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(q, 0);
}

TEST(ParamModeRecordTest, ALayerCountAboveFourReadsFourLayers) {
  // A count of 9 would read layer frame rates past the 747-octet record.
  SVCEncodingParam p = vlx_send_test::EncodingParam(4, {30.0f, 30.0f, 30.0f, 30.0f}, 30.0f, 9);
  CVlxPriorityGenerator gen;
  gen.SetEncodeParam(&p);
  EXPECT_EQ(gen.GetTemporalLayerNum(3), 4);
  vlx_test::TraceLines trace;
  EXPECT_EQ(gen.GetTemporalLayerNum(4), VLX_E_INVALIDARG);
}

// Three layers, all with frame size and rate and layer dependencies:
//   pos 0: id 0, D 0 T 0 Q 0, 160 x 96 (9, 5), 15 fps (3840), no deps
//   pos 1: id 1, D 0 T 1 Q 0, 160 x 96, 30 fps (7680), one dep (delta_minus1 0)
//   pos 2: id 2, D 1 T 0 Q 0, 320 x 192 (19, 11), 30 fps, one dep (delta_minus1 0)
// each with parameter sets copied from source delta 0; trailing bit.
const char* kSseiThreeLayers =
    "06 18 1B 0E 00 00 07 00 1E 00 28 DA 00 00 83 80 1E 00 14 65 B0 04 00 38 01 E0 00 A0 C5 C0";

class SseiModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EXPECT_EQ(gen_.SetSSEIparseFlag(true), 0);
    SubscribeParam list[1] = {{0, 160, 96, 30.0f, 0, 14, 0}};
    EXPECT_EQ(gen_.SetSubscribeParamList(1, list), 0);
  }
  void Feed(const char* hex) {
    Bytes sei = Hex(hex);
    EXPECT_EQ(gen_.InputReceivedNal(sei.data(), static_cast<int>(sei.size())), 0);
  }
  CVlxPriorityGenerator gen_;
};

TEST_F(SseiModeTest, GradesTheLayersTheSubscriptionNeeds) {
  Feed(kSseiThreeLayers);
  // The subscription's best layer is pos 1 (160 x 96 at 30 fps): it and
  // its base get grades 0 and 1 of 1; the 320 x 192 layer is not needed.
  EXPECT_EQ(Priorities(gen_, Slice20(0, 0, 0))[0], 0);
  EXPECT_EQ(Priorities(gen_, Slice20(0, 0, 1))[0], 7);
  EXPECT_EQ(Priorities(gen_, Slice20(1, 0, 0))[0], 15);
  EXPECT_EQ(gen_.GetTemporalLayerNum(0), 2);
  EXPECT_EQ(gen_.GetTemporalLayerNum(1), 1);
  vlx_test::TraceLines trace;
  EXPECT_EQ(gen_.GetTemporalLayerNum(2), -1);
  EXPECT_TRUE(trace.Has("(spatial_id <=m_MaxDependencyID)"));
}

TEST(SseiTargetTest, LayersWiderThanAnIntHoldsKeepTheirOwnSizes) {
  SubscribeParam list[1] = {{0, 160, 96, 30.0f, 0, 14, 0}};
  auto target = [&](const char* hex) {
    CVlxPriorityGeneratorFromSSEI gen;
    EXPECT_EQ(gen.SetSubscribeParamList(1, list), 0);
    Bytes sei = Hex(hex);
    EXPECT_EQ(gen.InputReceivedNal(sei.data(), static_cast<int>(sei.size())), 0);
    return gen.GetTargetScalableLayerID(0);
  };
  EXPECT_EQ(target(kSseiThreeLayers), 1);
  // The same, pos 2 now 2^28 macroblocks (2^32 pixels) wide.
  EXPECT_EQ(target("06 18 21 0E 00 00 07 00 1E 00 28 DA 00 00 83 80 1E 00 14 65 B0 04 00 38 01 E0 00 00 00 00 80 00 "
                   "00 00 C5 C0"),
            1);
  // Two layers, both wider than an int holds and of different widths:
  //   pos 0: id 0, D 0 T 0, 2^32 x 96 (2^28 - 1, 5), 15 fps, no deps
  //   pos 1: id 1, D 0 T 1, 2^33 x 96 (2^29 - 1, 5), 30 fps, one dep
  // pos 0 is nearer the subscription's size; pos 1, of another size, is
  // not taken however near its rate.
  EXPECT_EQ(target("06 18 1E 0A 00 00 07 00 1E 00 00 00 00 10 00 00 00 36 80 00 20 E0 07 80 00 00 00 01 00 00 00 "
                   "01 97"),
            0);
}

TEST_F(SseiModeTest, AMessageWithALayerIdOutsideTheTablesKeepsTheEarlierPriorities) {
  Feed(kSseiThreeLayers);
  // One layer whose layer_id is 400, no direct dependencies, parameter
  // sets from source delta 100 (layer 300).
  vlx_test::TraceLines trace;
  Feed("06 18 09 10 0C 88 00 00 04 10 32 C0");
  EXPECT_TRUE(trace.Has("(iScalableLayerID < (8 * 5 * 8))"));
  EXPECT_EQ(Priorities(gen_, Slice20(0, 0, 1))[0], 7);
  EXPECT_EQ(Priorities(gen_, Slice20(1, 0, 0))[0], 15);
  EXPECT_EQ(gen_.GetTemporalLayerNum(0), 2);
}

TEST(PriorityFrontTest, ModesAndMissingGenerators) {
  CVlxPriorityGenerator gen;
  EXPECT_FALSE(gen.IsSSEIMode());
  EXPECT_EQ(gen.SetSSEIparseFlag(false), 0);
  EXPECT_EQ(gen.SetSSEIparseFlag(true), 0);
  EXPECT_TRUE(gen.IsSSEIMode());
  // Without a subscription list no slot is written.
  std::vector<int> p(4, -1);
  Bytes sei = Hex(kSseiThreeLayers);
  gen.InputReceivedNal(sei.data(), static_cast<int>(sei.size()));
  EXPECT_EQ(gen.GetNalPrioirty(p.data()), 0);
  EXPECT_EQ(p, (std::vector<int>(4, -1)));
  // A failing unit never fails the front.
  EXPECT_EQ(gen.InputReceivedNal(nullptr, 0), 0);
}

}  // namespace

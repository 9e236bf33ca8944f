#include "video/SvcClientEngine/vlx_source_bandwidth.h"

#include <gtest/gtest.h>

namespace {

using namespace vlx_source_bandwidth;

TEST(SourceBandwidthTest, TheFecShareOfAThresold) {
  EXPECT_EQ(FecRedundancyNeeded(-1), 0.0f);
  EXPECT_FLOAT_EQ(FecRedundancyNeeded(0), 0.1f);
  EXPECT_FLOAT_EQ(FecRedundancyNeeded(7), 0.66f);
}

TEST(SourceBandwidthTest, TheRequiredRangeGrowsByTheFecShareAndCoversWhatIsSent) {
  struct Case {
    int thresold;
    bool padding;
    float measured;
    uint32_t sendRate;
    bool reachedMin;
    Required want;
  } cases[] = {
      // No FEC, nothing sent yet: the level range, the top + 5 % as average.
      {-1, false, 0.0f, 0, false, {100000, 1050000, 1050000}},
      {-1, false, 0.0f, 0, true, {1050000, 1050000, 1050000}},
      // Less FEC measured than needed: the range grows by the measured share.
      {0, false, 0.05f, 800000, false, {105263, 1052631, 886666}},
      {0, false, 0.05f, 800000, true, {886666, 1052631, 886666}},
      // Padding, or more measured than needed: by the needed share.
      {0, true, 0.05f, 800000, false, {111111, 1111111, 886666}},
      {0, false, 0.3f, 800000, false, {111111, 1111111, 653333}},
      // Sending above the range raises its top.
      {-1, false, 0.0f, 2000000, false, {100000, 2100000, 2100000}},
  };
  for (const Case& c : cases) {
    Required r = RequiredMinMax(100000, 1000000, c.thresold, c.padding, c.measured, c.sendRate, c.reachedMin);
    EXPECT_EQ(r.minBps, c.want.minBps) << c.thresold << " " << c.measured << " " << c.sendRate;
    EXPECT_EQ(r.maxBps, c.want.maxBps) << c.thresold << " " << c.measured << " " << c.sendRate;
    EXPECT_EQ(r.averageBps, c.want.averageBps) << c.thresold << " " << c.measured << " " << c.sendRate;
  }
}

TEST(SourceBandwidthTest, PaddingAsksForFecInProportionToTheGap) {
  struct Case {
    uint32_t target, sendRate;
    float measured;
    int level;
  } cases[] = {
      {1000000, 550000, 0.0f, 4},   // r = 0.45
      {1000000, 100000, 0.0f, 7},   // r = 0.9, clamped
      {1000000, 940000, 0.0f, 0},   // r = 0.06
      {1000000, 500000, 0.5f, 7},   // the measured FEC share counts as gap
      {1000000, 950000, 0.0f, -1},  // at 95 % of the target
      {0, 0, 0.0f, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaddingFecLevel(c.target, c.sendRate, c.measured), c.level) << c.target << " " << c.sendRate;
}

}  // namespace

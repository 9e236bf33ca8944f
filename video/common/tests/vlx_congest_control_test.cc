/*
 * Checks how a rate controller turns reports of delay, jitter, loss and received rate into a
 * sending rate. Start builds a controller with a type and a starting rate, and each Report passes
 * one set of figures to UpdateNetStatus. The results are read in two ways: from Rate, and from the
 * callbacks that the sink records. The first report sets the baseline and changes no rate, so the
 * tests send one before the report whose effect they measure.
 */
#include "video/common/vlx_congest_control.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Appends every callback to a vector, so a test can check how often a value was announced and not
// only the last one.
class Sink : public IVlxCongestControlSink {
 public:
  void OnCongestChange(unsigned long bw) override { rates.push_back(bw); }
  void OnDelayChange(unsigned long d) override { delays.push_back(d); }
  void OnLossrateChange(unsigned long l) override { losses.push_back(l); }
  std::vector<unsigned long> rates, delays, losses;
};

class CongestControlTest : public ::testing::Test {
 protected:
  void Start(int type, uint32_t rate) {
    // The bounds are 4,000,000 and 100,000. A second Start in the same test gives a fresh
    // controller, but the sink keeps what it has already recorded.
    control_ = std::make_unique<CVlxCongestControlEx>(4000000, 100000, rate);
    control_->Initalize(type, &sink_);
  }
  void Report(int delay, int jitter, int loss, int recv = 0) {
    tagNetStat r{loss, delay, jitter, recv};
    control_->UpdateNetStatus(r);
  }
  // Declared before the controller, which holds its address, so it is destroyed after it.
  Sink sink_;
  std::unique_ptr<CVlxCongestControlEx> control_;
};

TEST_F(CongestControlTest, TheFirstReportOnlyAnnouncesDelayAndLoss) {
  Start(1, 1000000);
  Report(40, 10, 5);
  EXPECT_EQ(sink_.delays, std::vector<unsigned long>{40});
  EXPECT_EQ(sink_.losses, std::vector<unsigned long>{5});
  EXPECT_TRUE(sink_.rates.empty());
  EXPECT_EQ(control_->Rate(), 1000000u);
}

TEST_F(CongestControlTest, AMinimumDelayOfFortyGivesItsScaleAndARisingDelayCutsTheRate) {
  Start(1, 1000000);
  Report(40, 10, 0);
  EXPECT_EQ(control_->Resolution(), 20u);
  EXPECT_EQ(control_->HighDelay(), 5u);
  // With a resolution of 20, the limits of 3, 5 and 12 stand for 60, 100 and 240 ms. The 300 ms
  // reported next lies above all three.
  EXPECT_EQ(control_->CriticalDelay(), 12u);
  EXPECT_EQ(control_->WarningDelay(), 3u);
  // 300 ms is 15 quanta: severity 1, fs 0.9, step 8 %.
  Report(300, 120, 0);
  EXPECT_EQ(control_->Rate(), 920000u);
  EXPECT_EQ(sink_.rates, std::vector<unsigned long>{920000});
}

TEST_F(CongestControlTest, ADecreaseStopsAtNineTenthsOfWhatTheReceiverGets) {
  Start(1, 1000000);
  Report(40, 10, 0, 980000);
  Report(300, 120, 0, 980000);
  // trunc(0.9 x 980,000) = 882,000 is below 920,000: kept at 920,000; with
  // 1,040,000 received the floor is 936,000.
  EXPECT_EQ(control_->Rate(), 920000u);
  Start(1, 1000000);
  Report(40, 10, 0, 1040000);
  Report(300, 120, 0, 1040000);
  EXPECT_EQ(control_->Rate(), 936000u);
}

TEST_F(CongestControlTest, TypeOneHoldsSmallLossAndCutsAboveTwoPercent) {
  Start(1, 1000000);
  Report(40, 10, 0);
  // Loss is given in thousandths: 15 is 1.5 % and is tolerated, while 21 is 2.1 % and costs half
  // of itself, 1.05 %.
  Report(40, 10, 15);
  EXPECT_EQ(control_->Rate(), 1000000u);
  Report(40, 10, 21);
  EXPECT_EQ(control_->Rate(), 989500u);  // 1.05 % less
}

TEST_F(CongestControlTest, TypeTwoToleratesLossUpToTheCriticalRateAndCutsAtMostSixTimes) {
  Start(2, 1000000);
  Report(40, 10, 0);
  Report(40, 10, 250);
  EXPECT_EQ(control_->Rate(), 1000000u);
  uint32_t rate = 1000000;
  for (int i = 0; i < 6; ++i) {
    Report(40, 10, 500);
    // A loss of 500 is 50 % and takes off an eighth each time, with the fraction dropped:
    // 1,000,000, 875,000, 765,625, 669,921.
    rate = static_cast<uint32_t>(rate * 0.875);
    EXPECT_EQ(control_->Rate(), rate) << i;
  }
  // The seventh report at the same loss does not cut.
  Report(40, 10, 500);
  EXPECT_EQ(control_->Rate(), rate);
}

TEST_F(CongestControlTest, ACalmLinkIncreasesByAtLeastTheMinimumStep) {
  Start(1, 300000);
  // 5 % of 300,000 is 15,000, which is above the minimum step of 10,240. The sink must hear of a
  // single change, so the earlier calm reports announce no rate.
  for (int i = 0; i < 4; ++i) Report(40, 10, 0);
  // Three calm reports after the first: max(5 % of 300,000, 10,240).
  EXPECT_EQ(control_->Rate(), 315000u);
  EXPECT_EQ(sink_.rates, std::vector<unsigned long>{315000});
}

TEST_F(CongestControlTest, BandwidthUpdatesAreClamped) {
  Start(1, 1000000);
  control_->UpdateBandWidth(9000000);
  EXPECT_EQ(control_->Rate(), 4000000u);
  control_->UpdateBandWidth(10);
  EXPECT_EQ(control_->Rate(), 100000u);
  uint32_t v = 2000000;
  // Option 4 reads a rate through the pointer and applies it. Option 8 is refused with -1.
  EXPECT_EQ(control_->SetOption(4, &v), 0);
  EXPECT_EQ(control_->Rate(), 2000000u);
  EXPECT_EQ(control_->SetOption(8, &v), -1);
}

TEST(CongestControlManagerTest, CreatesForASinkOnly) {
  IVlxCongestControl* c = nullptr;
  EXPECT_EQ(IVlxCongestControlManger::CreateInstance(c, nullptr, 1, 1, 1), -1);
  EXPECT_EQ(c, nullptr);
  Sink sink;
  EXPECT_EQ(IVlxCongestControlManger::CreateInstance(c, &sink, 4000000, 100000, 500000), 0);
  ASSERT_NE(c, nullptr);
  // Takes the pointer by reference and clears it, so the caller is not left holding a destroyed
  // object.
  IVlxCongestControlManger::DestroyInstance(c);
  EXPECT_EQ(c, nullptr);
  CVlxCpuTrack cpu;
  EXPECT_EQ(cpu.GetUsage(), 0);
}

}  // namespace

// The QoE monitor on the run loop's manual clock (which is also util's
// time of day), with an engine that records the report calls.
#include "audio/AudioEngine/qoe/tnd_qoe_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "audio/AudioEngine/qoe/tests/fake_qoe_engine.h"
#include "audio/codec/tnd_ae_codec_factory.h"
#include "outside/util/cm_time_value.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;

// Runs the monitor with time under the test's control. One manual clock drives both the run loop's
// timers and the tick used for packet arrivals, so advancing the loop by 20 ms also ages the
// packets by 20 ms. Play feeds voice while time moves; calling the loop's RunFor directly gives
// silence.
class QoEMonitorTest : public ::testing::Test {
 protected:
  // The clocks are in place and the tick origin is cleared before the monitor is created, so that
  // any time it reads comes from this test and not from an earlier one.
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    clock_.Set(std::chrono::seconds(1700000000));
    loop().SetClock(&clock_);
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock_);
    ResetCurrentTickOriginForTesting();
    monitor_ = new TndQoEMonitorProcess(&engine_);
    // The fixture holds its own reference, which TearDown gives back while the manual clock and
    // the loop are still installed.
    monitor_->AddRef();
    opus_.pltype = 101;
  }
  void TearDown() override {
    monitor_->Release();
    CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
    ResetCurrentTickOriginForTesting();
    platform::RunLoop::ResetForTesting();
  }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  // Plays a 20 ms voice stream per SSRC into the monitor for the duration.
  void Play(std::chrono::milliseconds d, std::vector<uint32_t> ssrcs = {0x1111}) {
    // Within a step the sources share a sequence number and timestamp and differ just in SSRC.
    // Time moves after the packets are delivered, so a packet at step t arrives at t.
    for (auto t = 0ms; t < d; t += 20ms) {
      for (uint32_t s : ssrcs) {
        // The 12 header bytes are followed by 60 payload bytes, of which the first two are a
        // wideband TOC and the voice flag. At 60 bytes a packet is well above the average of 12
        // that the measurement requires before it reports a source.
        uint8_t p[12 + 60] = {0x80, 101, uint8_t(seq_ >> 8), uint8_t(seq_), uint8_t(ts_ >> 24), uint8_t(ts_ >> 16),
                              uint8_t(ts_ >> 8), uint8_t(ts_), uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(s >> 8),
                              uint8_t(s), 0x78, 0x80};
        monitor_->OnFlowMediaSnoop(1, reinterpret_cast<char*>(p), int(sizeof p), &opus_, 2);
      }
      // seq_ and ts_ outlive the call, so a second Play continues the same stream without a gap.
      ++seq_;
      ts_ += 960;
      loop().RunFor(20ms);
    }
  }
  platform::ManualClock clock_;
  FakeQoEEngine engine_;
  TndQoEMonitorProcess* monitor_ = nullptr;
  tagTndAECodecInst opus_;
  uint16_t seq_ = 1;
  uint32_t ts_ = 0;
};

TEST_F(QoEMonitorTest, ReportPeriodsAndUpdateCounts) {
  // A period below 5000 is raised to 5000. The update count is the period in 5 s units, rounded to
  // the nearest: 12000 gives 2.4 and so 2, while 13000 gives 2.6 and so 3.
  struct Case {
    unsigned long ms, period;
    int updates;
  } cases[] = {{0, 5000, 1}, {3000, 5000, 1}, {5000, 5000, 1}, {8000, 8000, 2},
               {12000, 12000, 2}, {13000, 13000, 3}, {60000, 60000, 12}};
  ASSERT_EQ(monitor_->Start(), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(monitor_->SetReportPeriod(c.ms), 0);
    TNDAE_QoE_state state;
    unsigned long period = 0;
    monitor_->GetState(state, period);
    EXPECT_EQ(period, c.period) << c.ms;
    EXPECT_EQ(monitor_->update_count(), c.updates) << c.ms;
    EXPECT_TRUE(monitor_->armed());
  }
}

TEST_F(QoEMonitorTest, StartWithoutAPeriodRunsWithoutTimers) {
  ASSERT_EQ(monitor_->Start(0), 0);
  TNDAE_QoE_state state;
  unsigned long period = 0;
  monitor_->GetState(state, period);
  EXPECT_EQ(int(state), 1);
  EXPECT_EQ(period, 5000u);
  EXPECT_FALSE(monitor_->armed());
  loop().RunFor(20s);
  EXPECT_TRUE(engine_.reports.empty());
  // Setting a period on a monitor that is already running has to arm the timers that Start(0) left
  // out.
  ASSERT_EQ(monitor_->SetReportPeriod(10000), 0);
  EXPECT_TRUE(monitor_->armed());
  EXPECT_EQ(monitor_->update_count(), 2);
  // Stop, then Start: no period pending, so no timers.
  monitor_->Stop();
  EXPECT_FALSE(monitor_->armed());
  monitor_->Start();
  EXPECT_FALSE(monitor_->armed());
}

TEST_F(QoEMonitorTest, ReportsFollowThePeriodAndAnswerOnlyAfterTheFirst) {
  ASSERT_EQ(monitor_->Start(10000), 0);
  TNDAE_QoEParams out;
  // A marker value, to show that a refused GetOoEParam leaves the caller's structure alone.
  out.nSpkCount = 99;
  EXPECT_EQ(monitor_->GetOoEParam(out), 10004);
  EXPECT_EQ(out.nSpkCount, 99);
  // Stops one 20 ms step short of the period; the 40 ms that follow carry the clock across 10 s.
  Play(9980ms);
  EXPECT_EQ(monitor_->GetOoEParam(out), 10004);
  EXPECT_TRUE(engine_.reports.empty());
  Play(40ms);  // the first report at 10 s
  ASSERT_EQ(engine_.reports.size(), 1u);
  EXPECT_EQ(monitor_->GetOoEParam(out), 0);
  // Rated at 5 s and 10 s.
  EXPECT_EQ(out.stLocalUser.nState, 1);
  ASSERT_EQ(out.nSpkCount, 1);
  EXPECT_EQ(out.pSpkParams[0].dwSsrc, 0x1111u);
  EXPECT_EQ(out.pSpkParams[0].nId, 1);
  EXPECT_GT(out.stLocalUser.fNetMos, 4.0f);
  Play(10s);
  EXPECT_EQ(engine_.reports.size(), 2u);
}

TEST_F(QoEMonitorTest, SilenceGivesAnIdleReport) {
  ASSERT_EQ(monitor_->Start(5000), 0);
  loop().RunFor(10s);
  // Reports keep coming without packets; the local state of -1 marks them as idle.
  ASSERT_EQ(engine_.reports.size(), 2u);
  const TNDAE_QoEParams& r = engine_.reports.back();
  EXPECT_EQ(r.stLocalUser.nState, -1);
  EXPECT_EQ(r.stLocalUser.nId, -1);
  EXPECT_EQ(r.nSpkCount, 0);
  EXPECT_EQ(engine_.prober_calls, 0);
}

TEST_F(QoEMonitorTest, ProberSummariesComeEverySixthEvaluation) {
  engine_.answer1 = 77;
  engine_.answer2 = static_cast<unsigned long>(-1);  // taken as 0
  engine_.answer3 = 5;
  ASSERT_EQ(monitor_->Start(5000), 0);
  // The extra second puts the end clearly past the evaluation at 60 s, so the twelfth one is
  // included.
  Play(61s);
  // Evaluations at 5, 10, ... 60 s, each with voice (99 packets have left
  // the window by 5 s); summaries after the 6th and the 12th.
  EXPECT_EQ(engine_.prober_calls, 12);
  ASSERT_EQ(engine_.stat_calls.size(), 2u);
  EXPECT_EQ(engine_.stat_calls[0].v2Sum, 0u);
  EXPECT_EQ(engine_.stat_calls[0].samples, 6);
  // Again 6 and not 12: the sample count starts over after each summary.
  EXPECT_EQ(engine_.stat_calls[1].samples, 6);
  ASSERT_EQ(engine_.jitter_sources.size(), 2u);
  EXPECT_EQ(engine_.jitter_sources[0].value, 77u);
  EXPECT_EQ(engine_.jitter_sources[0].count, 6);
  ASSERT_EQ(engine_.loss_sources.size(), 2u);
  EXPECT_EQ(engine_.loss_sources[1].value, 0x1111u);
}

TEST_F(QoEMonitorTest, SpeakerEntriesStopAtTwentyAndFollowTheChannel) {
  TNDAE_QoEParams::SpkParams local;
  local.nNetR = 80;
  local.fNetMos = 4.0f;
  std::vector<TndQoESpkDataStat> stats(25);
  // SSRCs 100 to 124 exceed the limit of 20 entries, so 120 to 124 must be left out, as the check
  // on entry 19 confirms.
  for (int i = 0; i < 25; ++i) stats[size_t(i)].ssrc = uint32_t(100 + i), stats[size_t(i)].channel = i % 10;
  monitor_->UpdateQoEData(local, stats.data(), 25);
  // The same speaker on another channel: one entry, the latest channel.
  TndQoESpkDataStat moved = stats[0];
  moved.channel = 7;
  moved.networkR = 60;
  stats[0].networkR = 80;
  // The local network rating is 80 in the first update and 60 in the second, which gives the
  // average of 70 checked below.
  local.nNetR = 60;
  monitor_->UpdateQoEData(local, &moved, 1);
  monitor_->UpdateReportQoEData();
  ASSERT_EQ(monitor_->Start(0), 0);
  loop().RunFor(5s);
  TNDAE_QoEParams out;
  ASSERT_EQ(monitor_->GetOoEParam(out), 0);
  ASSERT_EQ(out.nSpkCount, 20);
  EXPECT_EQ(out.pSpkParams[0].dwSsrc, 100u);
  EXPECT_EQ(out.pSpkParams[0].nId, 7);
  EXPECT_EQ(out.pSpkParams[0].nNetR, 30);  // (0 + 60) / 2
  EXPECT_EQ(out.stLocalUser.nNetR, 70);
  EXPECT_FLOAT_EQ(out.stLocalUser.fNetMos, 4.0f);
  EXPECT_EQ(out.pSpkParams[19].dwSsrc, 119u);
}

// Assignment has to copy the speaker array. If both objects held the same pointer, one array would
// have two owners.
TEST(QoEParams, AssignmentOwnsItsSpeakers) {
  TNDAE_QoEParams a;
  a.nSpkCount = 2;
  a.pSpkParams = new TNDAE_QoEParams::SpkParams[2];
  a.pSpkParams[1].dwSsrc = 9;
  TNDAE_QoEParams b;
  b = a;
  ASSERT_NE(b.pSpkParams, a.pSpkParams);
  EXPECT_EQ(b.pSpkParams[1].dwSsrc, 9u);
  // Assigning an empty object must also drop the array that b held from the earlier copy.
  TNDAE_QoEParams none;
  b = none;
  EXPECT_EQ(b.nSpkCount, 0);
  EXPECT_EQ(b.pSpkParams, nullptr);
}

}  // namespace

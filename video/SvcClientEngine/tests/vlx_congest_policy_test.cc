/*
 * Exercises two ways of turning uplink reports into a sending rate. The report-driven policy
 * passes on the rate it is given and maps the status to mode-up and mode-down permissions through
 * a sink. The other estimates bandwidth itself in CVlxNewQoS from round-trip time, loss and
 * receive rate. Its tests set the estimator's public fields directly, then feed one report with a
 * chosen time to reach a given branch.
 */
#include "video/SvcClientEngine/vlx_congest_policy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps every call in order, so comparing with a one-element vector also proves there was exactly
// one call.
class PolicySink : public VlxSimpleCongestPolicySink {
 public:
  void NotifyRate(int r) override { rates.push_back(r); }
  void EnableModeDown(bool on) override { down.push_back(on); }
  void EnableModeUp(bool on) override { up.push_back(on); }
  std::vector<int> rates;
  std::vector<bool> down, up;
};

TEST(QosBasedCongestPolicyTest, FollowsTheReportsRateAndStatus) {
  struct Case {
    uint32_t status;
    bool up, down;
  };
  // The status is matched as a whole value, not bit by bit: 3 and 0x102 both contain bit 2, yet
  // allow neither direction.
  const Case cases[] = {{2, false, true}, {4, false, true}, {64, false, true}, {8, true, true},
                        {16, true, false}, {1, false, false}, {3, false, false}, {0x102, false, false}};
  CVlxQosBasedCongestPolicy policy;
  for (const Case& c : cases) {
    PolicySink sink;
    tagUpLinkNetStat stat{0, 0, 0, 0, 700000, c.status};
    policy.UpdateNetStat(stat, &sink, false);
    EXPECT_EQ(sink.rates, std::vector<int>{700000});
    EXPECT_EQ(sink.up, std::vector<bool>{c.up}) << c.status;
    EXPECT_EQ(sink.down, std::vector<bool>{c.down}) << c.status;
    EXPECT_EQ(policy.GetCongestStatus(), static_cast<int>(c.status));
  }
}

TEST(QosBasedCongestPolicyTest, AReportWithoutARateKeepsTheCurrentOne) {
  CVlxQosBasedCongestPolicy policy;
  PolicySink sink;
  tagUpLinkNetStat none{0, 0, 0, 0, 0, 16};
  policy.UpdateNetStat(none, &sink, false);  // nothing known yet: no rate at all
  EXPECT_TRUE(sink.rates.empty());
  policy.SetCurRate(500000, 0, 0);
  policy.UpdateNetStat(none, &sink, false);
  EXPECT_EQ(sink.rates, std::vector<int>{500000});
  EXPECT_EQ(policy.GetNetworkBandwidth(), 500000);
}

TEST(NewQoSTest, TheDefaultIntervalSetsTheWindows) {
  CVlxNewQoS q;
  EXPECT_EQ(q.m_nTotalCacheCount, 175);
  EXPECT_EQ(q.m_nCountForCalcRate, 5);
  EXPECT_EQ(q.m_nLossWindowCount, 150);
  EXPECT_FLOAT_EQ(q.m_fLtLossCof, 0.01f);
  EXPECT_EQ(q.m_nCountForContinueLoss, 15);
  q.SetUpdateInterval(50);
  // An interval of 50 is raised to 100.
  EXPECT_EQ(q.m_dwInterval, 100u);
}

TEST(NewQoSTest, TheFirstReportSetsTheBaselines) {
  CVlxNewQoS q;
  q.UpdateQoSReport(30, 5, 0, 1000000, 1000);
  // The reported 30 is lifted to 50 for the current and minimum values, while the smoothed and
  // stored ones keep 30.
  EXPECT_EQ(q.m_dwCurRtt, 50u);
  EXPECT_EQ(q.m_dwDelayThreshold1, 600u);
  EXPECT_EQ(q.m_dwDelayThreshold2, 600u);
  EXPECT_EQ(q.smooth_rtt, 30u);
  EXPECT_EQ(q.stored_rtt, 30u);
  EXPECT_EQ(q.min_rtt, 50u);
}

TEST(NewQoSTest, TheReceiveRateIsTheMeanOfTheNonZeroOnes) {
  CVlxNewQoS q;
  const uint32_t rates[5] = {1000000, 500000, 0, 0, 800000};
  for (int i = 0; i < 5; ++i) q.UpdateQoSReport(100, 5, 0, rates[i], 1000 + 200 * i);
  // 2,300,000 / 3, truncated; counting the two zeros would give 460,000.
  EXPECT_EQ(q.m_dwAvgReceiveRate, 766666u);
}

// A link already measured: baselines of 50 ms, estimate 1,000,000.
CVlxNewQoS Measured() {
  CVlxNewQoS q;
  // Keeps the next report from being taken as the first and overwriting these baselines.
  q.m_bFirst = false;
  q.min_rtt = 50;
  q.m_dwDelayThreshold1 = q.m_dwDelayThreshold2 = 600;
  q.smooth_rtt = q.stored_rtt = 100;
  q.m_dwCurRtt = 800;
  q.est_bw = 1000000;
  q.m_dwMaxRate = 4000000;
  return q;
}

TEST(NewQoSTest, DelayCongestionHalvesAtMost) {
  CVlxNewQoS q = Measured();
  q.rtt_cnt = 3;
  q.UpdateQoSReport(1000, 700, 0, 400000, 5000);
  EXPECT_EQ(q.net_stat, 2);
  // Nine tenths of 400,000 would be 360,000, but the drop stops at half of 1,000,000. congest_bw
  // keeps the estimate from before it.
  EXPECT_EQ(q.est_bw, 500000u);
  EXPECT_EQ(q.congest_bw, 1000000u);
  EXPECT_TRUE(q.m_bRttIncBeforCongestion);
}

TEST(NewQoSTest, LossCongestionFallsToNineTenthsOfTheReceiveRate) {
  CVlxNewQoS q = Measured();
  q.m_dwCurRtt = 100;
  q.loss_cnt = 15;
  q.smooth_loss = 1000;
  q.UpdateQoSReport(100, 5, 500, 400000, 20000);
  EXPECT_EQ(q.net_stat, 2);
  // 400,000 x 0.9, below half the old estimate: the limit seen for delay does not hold for loss.
  EXPECT_EQ(q.est_bw, 360000u);
  EXPECT_EQ(q.loss_cnt, 0);
}

TEST(NewQoSTest, AnUnderusedLinkGrowsOnceASecondUnlessApplicationLimited) {
  CVlxEngineBasedCongestPolicy policy;
  policy.SetCurRate(1000000, 0, 0);  // no maximum set: the estimate is not capped
  // A reference, so the edits below act on the policy's own estimator.
  CVlxNewQoS& q = policy.QoS();
  q.UpdateQoSReport(100, 5, 0, 900000, 30000);
  EXPECT_EQ(q.net_stat, 0);
  // Growth is 5 percent; the next report, 500 ms later, comes too soon for another step.
  EXPECT_EQ(q.est_bw, 1050000u);
  q.UpdateQoSReport(100, 5, 0, 900000, 30500);
  EXPECT_EQ(q.est_bw, 1050000u);
  q.m_bAppLimited = true;
  q.UpdateQoSReport(100, 5, 0, 900000, 32000);
  EXPECT_EQ(q.est_bw, 1050000u);
  q.m_bAppLimited = false;
  q.est_bw = 50000;
  q.UpdateQoSReport(100, 5, 0, 900000, 33000);
  // 5 percent of 50,000 would be 2,500; the step taken is 4,096.
  EXPECT_EQ(q.est_bw, 54096u);
  EXPECT_EQ(policy.GetCongestStatus(), 1);
  EXPECT_EQ(policy.GetNetworkBandwidth(), 54096);
}

}  // namespace

/*
 * Checks two independent pieces: the static FEC calculations of CVlxFecControl and the mode
 * decisions of CSVCEncodePolicy. The FEC tests hold one table of expected counts against both
 * FecCount and GetFecCodingParam, so a change to the counts has to be made here too. The policy
 * tests share a fixture with three bitrates and pass times in as arguments, so none of them waits
 * on a clock. Some tests also match trace text, which ties them to the wording of the log lines.
 */
#include "video/SvcClientEngine/vlx_fec_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "video/SvcClientEngine/svc_encode_policy.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"

namespace {

// The FEC counts at the data packet counts the table is given at, level by
// level, state 0..7.
constexpr int ks[12] = {1, 2, 3, 4, 5, 8, 10, 16, 20, 32, 48, 64};
// Indexed by level, state, then position in ks: given[0][3][6] is 4, the FEC packets for 10 data
// packets at level 0, state 3. Down a column the counts never fall, which the search for the
// lowest covering state relies on.
constexpr int given[4][8][12] = {
    {{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3},
     {0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 5, 6},
     {1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 7, 9},
     {1, 2, 2, 3, 3, 4, 4, 6, 7, 9, 12, 14},
     {2, 3, 3, 4, 4, 5, 6, 8, 9, 12, 17, 21},
     {2, 3, 4, 4, 5, 7, 7, 10, 12, 16, 22, 28},
     {3, 4, 5, 5, 6, 8, 9, 13, 15, 21, 28, 35},
     {3, 4, 5, 6, 7, 10, 11, 15, 18, 26, 34, 44}},
    {{0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2},
     {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 4, 5},
     {1, 1, 1, 1, 2, 2, 2, 3, 3, 5, 6, 8},
     {1, 1, 2, 2, 2, 3, 4, 5, 6, 8, 11, 13},
     {1, 2, 2, 3, 3, 4, 5, 7, 8, 11, 16, 20},
     {2, 2, 3, 4, 4, 6, 6, 9, 11, 15, 21, 27},
     {2, 3, 4, 4, 5, 7, 8, 12, 14, 20, 27, 34},
     {2, 4, 5, 6, 7, 9, 10, 14, 17, 25, 33, 43}},
    {{0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 4},
     {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 4},
     {0, 0, 1, 1, 1, 1, 1, 2, 2, 3, 5, 6},
     {0, 1, 1, 1, 1, 2, 2, 3, 3, 4, 6, 8},
     {0, 1, 1, 1, 2, 2, 3, 4, 4, 6, 9, 11},
     {1, 1, 2, 2, 2, 3, 4, 5, 6, 9, 13, 17},
     {1, 2, 2, 3, 3, 4, 5, 7, 9, 13, 18, 23},
     {1, 2, 3, 3, 4, 5, 6, 8, 10, 14, 19, 24}},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},
     {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 3, 4},
     {0, 0, 0, 0, 1, 1, 1, 2, 2, 4, 5, 6},
     {0, 0, 1, 1, 1, 2, 3, 4, 5, 7, 9, 12},
     {0, 1, 1, 2, 2, 3, 4, 6, 7, 10, 14, 18},
     {0, 1, 1, 2, 3, 5, 5, 8, 9, 13, 19, 24},
     {0, 1, 2, 3, 4, 6, 7, 10, 12, 18, 25, 31},
     {0, 1, 2, 3, 5, 7, 9, 12, 15, 22, 31, 39}},
};

// Through the coding call: the count for every level and state at each
// given k, and the state of each FEC packet, the lowest whose count covers it.
TEST(VlxFecControlTest, CodingParamsAtTheGivenCountsForEveryLevelAndState) {
  for (int l = 0; l < 4; ++l) {
    for (int s = 0; s < 8; ++s) {
      for (int c = 0; c < 12; ++c) {
        SCOPED_TRACE(std::to_string(l) + " " + std::to_string(s) + " k " + std::to_string(ks[c]));
        int m = -1;
        unsigned char map[64];
        // The filler shows which entries the call wrote: map[m], just past the last FEC packet,
        // must still hold it. The largest count is 44, so that index stays inside the array.
        std::fill(std::begin(map), std::end(map), 0xEE);
        ASSERT_EQ(CVlxFecControl::GetFecCodingParam(l, ks[c], m, map, s), 0);
        ASSERT_EQ(m, given[l][s][c]);
        for (int j = 0; j < m; ++j) {
          // As j is below the count for state s, the search stops at s at the latest. At level 0,
          // k 10, the counts for states 0 to 3 are 1, 2, 3, 4, so packets 0 to 3 get states 0 to
          // 3.
          int want = 0;
          while (j >= given[l][want][c]) ++want;
          EXPECT_EQ(map[j], want) << j;
        }
        EXPECT_EQ(map[m], 0xEE);
      }
    }
  }
}

TEST(VlxFecControlTest, LossRatesMapToStates) {
  // A threshold belongs to the higher state: 19 still gives 0 while 20 gives 1. From 250 upwards
  // the state stays 7.
  const std::vector<std::pair<unsigned, int>> cases = {{0, 0},   {19, 0},  {20, 1},  {49, 1},  {50, 2},
                                                       {69, 2},  {70, 3},  {119, 3}, {120, 4}, {170, 5},
                                                       {220, 6}, {249, 6}, {250, 7}, {1000, 7}};
  for (auto [loss, state] : cases) EXPECT_EQ(CVlxFecControl::GetFecState(loss), state) << loss;
}

TEST(VlxFecControlTest, ProtectionLevelsFollowTheLayerLayout) {
  struct Case {
    int t, q, layers, level;
  };
  // With two to four layers the highest temporal layer gets -1, no protection, while a single
  // layer gets level 0. Level numbers are not simply t: layer 1 is level 2 among three layers but
  // level 1 among four. Level 3 goes to the q > 0 cases at t 0.
  const Case cases[] = {{0, 0, 1, 0},  {1, 0, 2, -1}, {0, 0, 3, 0},  {1, 0, 3, 2},  {2, 0, 3, -1}, {0, 1, 3, 3},
                        {0, 0, 4, 0},  {1, 0, 4, 1},  {2, 0, 4, 2},  {0, 2, 4, 3},  {3, 0, 4, -1}, {1, 1, 4, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(CVlxFecControl::GetFecProtectLevel(c.t, 7, c.q, c.layers), c.level) << c.t << c.q << c.layers;
  vlx_test::TraceLines trace;
  // More than four layers is answered with -1 and also traced, unlike the unprotected layers
  // above.
  EXPECT_EQ(CVlxFecControl::GetFecProtectLevel(0, 0, 0, 5), -1);
  EXPECT_TRUE(trace.Has("unsupported temporal_layer_num=5"));
  EXPECT_EQ(CVlxFecControl::GetSuitabeMinPacketNum(0), 5);
  EXPECT_EQ(CVlxFecControl::GetSuitabeMinPacketNum(2), 3);
  EXPECT_EQ(CVlxFecControl::GetSuitabeMinPacketNum(3), -1);
}

TEST(VlxFecControlTest, CodingParamsGiveCountsAndTheStateOfEachFecPacket) {
  int m = -1;
  unsigned char map[64] = {};
  ASSERT_EQ(CVlxFecControl::GetFecCodingParam(0, 10, m, map, 3), 0);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(std::vector<int>(map, map + 4), (std::vector<int>{0, 1, 2, 3}));
  ASSERT_EQ(CVlxFecControl::GetFecCodingParam(1, 8, m, map, 0), 0);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(map[0], 0);
  // Level 0 at k = 64, state 7: 3 packets of state 0, 3 more of 1, ... 44 in all.
  ASSERT_EQ(CVlxFecControl::GetFecCodingParam(0, 64, m, map, 7), 0);
  EXPECT_EQ(m, 44);
  EXPECT_EQ(map[2], 0);
  EXPECT_EQ(map[3], 1);
  EXPECT_EQ(map[5], 1);
  EXPECT_EQ(map[6], 2);
  EXPECT_EQ(map[43], 7);

  // Starts nonzero to show that a negative state succeeds and writes a count of 0.
  m = 9;
  EXPECT_EQ(CVlxFecControl::GetFecCodingParam(0, 10, m, map, -1), 0);
  EXPECT_EQ(m, 0);
  vlx_test::TraceLines trace;
  EXPECT_EQ(CVlxFecControl::GetFecCodingParam(0, 0, m, map, 3), -1);
  EXPECT_TRUE(trace.Has("invalid param while calling GetFecCodingParam, data_packet_num=0"));
  EXPECT_EQ(CVlxFecControl::GetFecCodingParam(0, 10, m, map, 8), -1);
  EXPECT_TRUE(trace.Has("invalid fec_state while calling GetFecCodingParam, fec_state=8"));
  // A level past the table means no FEC and still succeeds, whereas state 8 above is an error.
  EXPECT_EQ(CVlxFecControl::GetFecCodingParam(4, 10, m, map, 3), 0);
  EXPECT_EQ(m, 0);
}

TEST(VlxFecControlTest, TheTableKeepsItsGivenColumnsAndNeverDecreasesInTheState) {

  int largest = 0;
  for (int l = 0; l < 4; ++l) {
    for (int s = 0; s < 8; ++s) {
      for (int c = 0; c < 12; ++c) EXPECT_EQ(CVlxFecControl::FecCount(l, s, ks[c]), given[l][s][c]) << l << s << ks[c];
      for (int k = 1; k <= 64; ++k) {
        // Runs over every k up to 64, so the counts between the given columns are held to the same
        // order as the columns.
        const int v = CVlxFecControl::FecCount(l, s, k);
        largest = std::max(largest, v);
        if (s > 0) {
          EXPECT_GE(v, CVlxFecControl::FecCount(l, s - 1, k)) << l << s << k;
        }
        // Roughly in proportion to k: never more than one packet below the
        // previous k.
        if (k > 1) {
          EXPECT_GE(v + 1, CVlxFecControl::FecCount(l, s, k - 1)) << l << s << k;
        }
      }
    }
  }
  // Reached at level 0, state 7, k 64; a map of 64 entries therefore holds any result for k up to
  // 64.
  EXPECT_EQ(largest, 44);
}

class SvcEncodePolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tagSvcEncodeParam p{};
    // Bandwidth is compared with running sums of these rates: mode 0 needs 100,000, mode 1 needs
    // 300,000 and mode 2 needs 700,000.
    p.nModeNum = 3;
    p.nBitRate[0] = 100000;
    p.nBitRate[1] = 200000;
    p.nBitRate[2] = 400000;
    policy_.UpdateSVCEncodeParam(&p);
  }
  CSVCEncodePolicy policy_;
};

TEST_F(SvcEncodePolicyTest, DecidesAtMostEveryThirtySeconds) {
  EXPECT_EQ(policy_.Decision(1000, 30, -1, 1000000, 0, 2), EPTYPE_NOTHING);  // seeds the smoothing
  vlx_test::TraceLines trace;
  EXPECT_EQ(policy_.Decision(11000, 30, -1, 1000000, 0, 2), EPTYPE_NOTHING);
  EXPECT_FALSE(trace.Has("Decision,DecisionInterval="));
  // The interval runs from the first call: 31000 - 1000 = 30000, so the call at 11000 did not
  // restart it, and exactly 30 seconds is enough.
  EXPECT_EQ(policy_.Decision(31000, 30, -1, 1000000, 0, 2), EPTYPE_ASCEND);
  EXPECT_TRUE(trace.Has("CSVCEncodePolicy::Decision,DecisionInterval=30000,CPUUsage="));
  EXPECT_TRUE(trace.Has("CSVCEncodePolicy::Decision(EPTYPE_ASCEND),reqmaxmode=2,curmaxmode=0"));
}

TEST_F(SvcEncodePolicyTest, AModeSeenToNeedTooMuchCpuIsNotClimbedTo) {
  // The same inputs climb in the test above; only this record of 85 for mode 1, the next one up
  // from 0, holds the policy back.
  policy_.RecordCurProcessCPUStat(85, 1);
  EXPECT_EQ(policy_.Decision(1000, 30, -1, 1000000, 0, 2), EPTYPE_NOTHING);
  EXPECT_EQ(policy_.Decision(31000, 30, -1, 1000000, 0, 2), EPTYPE_NOTHING);
}

TEST_F(SvcEncodePolicyTest, BandwidthDecisionsCompareCumulativeRates) {
  EXPECT_EQ(policy_.BandwidthDecision(250000, 1), EPTYPE_DESCEND);   // needs 300,000
  EXPECT_EQ(policy_.BandwidthDecision(500000, 1), EPTYPE_NOTHING);   // next needs 700,000
  EXPECT_EQ(policy_.BandwidthDecision(800000, 1), EPTYPE_ASCEND);
  EXPECT_EQ(policy_.BandwidthDecision(800000, 2), EPTYPE_NOTHING);   // the last mode
  int target = -1;
  // Picks the highest mode that fits: 350,000 covers 300,000 but not 700,000.
  EXPECT_EQ(policy_.BandwidthDecision2(350000, 0, target), EPTYPE_ASCEND);
  EXPECT_EQ(target, 1);
  // Goes down two modes at once, and stops at 0 even though 50,000 is less than mode 0 needs.
  EXPECT_EQ(policy_.BandwidthDecision2(50000, 2, target), EPTYPE_DESCEND);
  EXPECT_EQ(target, 0);
  // Reset so that the check below can tell that a decision of nothing leaves the target unwritten.
  target = -1;
  EXPECT_EQ(policy_.BandwidthDecision2(350000, 1, target), EPTYPE_NOTHING);
  EXPECT_EQ(target, -1);
  // 80 is still tolerated; the step down starts above it.
  EXPECT_EQ(policy_.CPUDecision(81), EPTYPE_DESCEND);
  EXPECT_EQ(policy_.CPUDecision(80), EPTYPE_NOTHING);
  EXPECT_EQ(policy_.CPUDecision(39), EPTYPE_ASCEND);
}

}  // namespace

#include "video/SvcClientEngine/vlx_source_fec_thresold.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Report {
  uint32_t loss;
  int congestStatus;
  uint32_t smoothed;
  int thresold;
};

void Play(CVlxSourceFecThresold& t, const std::vector<Report>& reports) {
  for (size_t i = 0; i < reports.size(); ++i) {
    const Report& r = reports[i];
    EXPECT_EQ(t.Update(r.loss, false, r.congestStatus), r.thresold) << "report " << i;
    EXPECT_EQ(t.Smoothed(), r.smoothed) << "report " << i;
  }
}

TEST(SourceFecThresoldTest, AFirstLossFreeReportSwitchesFecOffAndLossBringsItBack) {
  CVlxSourceFecThresold t;
  t.Reset();
  EXPECT_EQ(t.Thresold(), 0);
  // The count starts at 60, so the first loss-free report is the 61st.
  Play(t, {{0, 0, 0, -1}, {30, 0, 6, 0}, {30, 0, 10, 0}, {30, 0, 14, 0}, {30, 0, 17, 0}, {30, 0, 19, 0},
           {30, 0, 21, 1}});
}

TEST(SourceFecThresoldTest, HeavyLossRaisesTheThresoldAtOnceAndCongestionHoldsIt) {
  CVlxSourceFecThresold t;
  t.Reset();
  Play(t, {{300, 0, 60, 2}, {300, 0, 108, 3}, {300, 0, 146, 4},
           // status 2: neither smoothed nor moved, whatever the loss
           {0, 2, 146, 4}, {900, 2, 146, 4}});
}

TEST(SourceFecThresoldTest, FecOffGivesNoneAndTheThresoldComesDownOneStateAReport) {
  CVlxSourceFecThresold t;
  t.Reset();
  EXPECT_EQ(t.Update(300, true, 0), -1);
  for (int i = 0; i < 6; ++i) t.Update(500, false, 0);
  int last = t.Thresold();
  ASSERT_GE(last, 5);
  // Loss-free reports: the peak stays in the 16-report history, then the
  // threshold falls by at most one per report; the 61st loss-free report
  // in a row lowers it without smoothing.
  for (int i = 1; i <= 60; ++i) {
    int now = t.Update(0, false, 0);
    EXPECT_GE(now, last - 1) << "report " << i;
    EXPECT_LE(now, last) << "report " << i;
    if (i < CVlxSourceFecThresold::kHistory) {
      EXPECT_EQ(now, last) << "report " << i;
    }
    last = now;
  }
  EXPECT_EQ(last, 0);
  uint32_t smoothed = t.Smoothed();
  EXPECT_EQ(t.Update(0, false, 0), -1);
  EXPECT_EQ(t.Smoothed(), smoothed);
  EXPECT_EQ(t.Update(0, false, 0), -1);
}

}  // namespace

#include "video/common/vlx_smooth_play.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/base/process_clock.h"
#include "video/common/vlx_trace_testing.h"

namespace {

class TraceLines {
 public:
  TraceLines() {
    vlx_set_trace_capture_for_testing([this](unsigned long, std::string_view l) { lines.emplace_back(l); });
  }
  ~TraceLines() { vlx_set_trace_capture_for_testing(nullptr); }
  bool Has(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

struct Play {
  unsigned long time;
  unsigned long delay;
};

Play Calc(CVlxSmoothPlayControl& c, unsigned long tx, unsigned long rx) {
  Play p{0, 0};
  EXPECT_EQ(c.CalcPlayTime(tx, rx, p.time, p.delay), 0);
  return p;
}

TEST(SmoothPlay, TheFirstFramePlaysOnArrivalAndTheNextKeepsTheSendersSpacing) {
  CVlxSmoothPlayControl c;
  Play p = Calc(c, 1000, 5000);
  EXPECT_EQ(p.time, 5000u);
  EXPECT_EQ(c.TxBaseTime(), 1000u);
  EXPECT_EQ(c.RxBaseTime(), 5000u);
  // 33 ms later sent, 40 later come: the base stays, 5033 is already past.
  p = Calc(c, 1033, 5040);
  EXPECT_EQ(p.time, 5040u);
  EXPECT_EQ(p.delay, 7u);
  EXPECT_EQ(c.TxBaseTime(), 1000u);
  // Sent 40 later, come 40 later: plays 33 after the previous play time.
  p = Calc(c, 1073, 5080);
  EXPECT_EQ(p.time, 5080u);
}

TEST(SmoothPlay, AFrameWithLessDelayBecomesTheBase) {
  CVlxSmoothPlayControl c;
  Calc(c, 1000, 5000);
  Calc(c, 1033, 5040);
  Calc(c, 1066, 5050);  // 66 sent, 50 come: less delay than the base
  EXPECT_EQ(c.TxBaseTime(), 1066u);
  EXPECT_EQ(c.RxBaseTime(), 5050u);
}

TEST(SmoothPlay, AFrameMoreThanThreeSecondsLateWarnsAndChangesNothing) {
  TraceLines trace;
  CVlxSmoothPlayControl c;
  Calc(c, 1000, 5000);
  Calc(c, 1033, 5040);
  const uint32_t maxDelay = c.MaxDelay();
  Play p = Calc(c, 1066, 5066 + 3500);
  EXPECT_EQ(p.delay, 3500u);
  EXPECT_EQ(p.time, 5066u + 3500u);
  EXPECT_TRUE(trace.Has("CSmoothPlayControl::CalcPlayTime,dwDelay=3500,dwRxTime=8566,m_dwRxBaseTime=5000,"
                        "dwTxTime=1066,m_dwTxBaseTime=1000."));
  EXPECT_EQ(c.MaxDelay(), maxDelay);
  // The next frame is spaced from the last accepted one, not the outlier.
  p = Calc(c, 1099, 5100);
  EXPECT_EQ(p.time, 5040u + 66u);
}

TEST(SmoothPlay, TheBaseStartsOverOnlyAfterMoreThanTwoMinutes) {
  CVlxSmoothPlayControl c;
  Calc(c, 1000, 5000);
  Calc(c, 1000 + 119990, 5000 + 120000);  // exactly 120000 ms: kept
  EXPECT_EQ(c.TxBaseTime(), 1000u);
  Calc(c, 1000 + 119995, 5000 + 120001);
  EXPECT_EQ(c.TxBaseTime(), 1000u + 119995u);
  EXPECT_EQ(c.RxBaseTime(), 5000u + 120001u);
}

TEST(SmoothPlay, PlayingLaterThanTheWorstDelayCatchesUpAFifthOfEachGap) {
  CVlxSmoothPlayControl c;
  Calc(c, 0, 10000);
  Play p = Calc(c, 100, 10300);  // 200 ms late
  EXPECT_EQ(p.delay, 200u);
  EXPECT_EQ(c.MaxDelay(), 200u);
  EXPECT_EQ(c.Margin(), 20u);
  // Back on time, but playing stays 200 ms behind: within the worst delay.
  p = Calc(c, 3100, 13100);
  EXPECT_EQ(p.time, 13300u);
  EXPECT_EQ(c.MaxDelay(), 200u);  // the previous window still holds it
  p = Calc(c, 6200, 16200);
  EXPECT_EQ(p.time, 16400u);
  EXPECT_EQ(c.MaxDelay(), 0u);  // both windows have rolled over
  // Now ahead of earliest + maximum delay: each gap is played at 80 %.
  p = Calc(c, 6300, 16300);
  EXPECT_EQ(p.time, 16480u);
  p = Calc(c, 6400, 16400);
  EXPECT_EQ(p.time, 16560u);
}

TEST(SmoothPlay, ProcessUsesTheEngineClock) {
  platform::ManualClock clock;
  clock.Set(std::chrono::seconds(1000));
  platform::SetProcessClock(&clock);
  CVlxSmoothPlayControl c;
  unsigned long play = 0;
  EXPECT_EQ(c.Process(1000, play), 0);
  EXPECT_EQ(c.RxBaseTime(), play);
  EXPECT_NE(play, 0u);
  platform::ResetProcessClockForTesting();
}

}  // namespace

#include "video/common/vlx_rtp_stat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video/common/vlx_trace_testing.h"

namespace {

struct Packet {
  unsigned long bytes;
  unsigned long now;
};

uint32_t RateAfter(const std::vector<Packet>& packets, signed char smooth, std::vector<int>* ends = nullptr) {
  CVlxRtpThruputStat s;
  for (const auto& p : packets) {
    const int ended = s.OnTraffIn(p.bytes, p.now, smooth, 0.4);
    if (ends != nullptr) ends->push_back(ended);
  }
  return s.m_dwRate;
}

TEST(VlxRtpThruputStat, MeasuresAndSmoothsWholeWindows) {
  const std::vector<Packet> oneSecond = {{25000, 0}, {25000, 250}, {25000, 500}, {25000, 750}, {25000, 1000}};
  std::vector<int> ends;
  EXPECT_EQ(RateAfter(oneSecond, 1, &ends), 1000000u);
  EXPECT_EQ(ends, (std::vector<int>{0, 0, 0, 0, 1}));

  // 2,000,000 bit/s first, then a second of 1,000,000.
  const std::vector<Packet> two = {{125000, 0}, {125000, 1000}, {62500, 1500}, {62500, 2000}};
  EXPECT_EQ(RateAfter(two, 1), 1400000u);
  EXPECT_EQ(RateAfter(two, 0), 1000000u);
  // Until a window has ended there is no rate; a long window counts its length.
  EXPECT_EQ(RateAfter({{1000, 0}, {1000, 999}}, 1), 0u);
  EXPECT_EQ(RateAfter({{1000, 0}, {1000, 2000}}, 1), 8000u);
}

TEST(VlxRtpThruputStat, AClockGoingBackRestartsTheWindowAndWarns) {
  std::vector<std::string> lines;
  vlx_set_trace_capture_for_testing([&](unsigned long, std::string_view l) { lines.emplace_back(l); });
  CVlxRtpThruputStat s;
  s.OnTraffIn(100, 5000, 1, 0.4);
  EXPECT_EQ(s.OnTraffIn(300, 4000, 1, 0.4), 0);
  EXPECT_EQ(s.OnTraffIn(0, 5000, 1, 0.4), 1);
  vlx_set_trace_capture_for_testing(nullptr);
  EXPECT_EQ(s.m_dwRate, 2400u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("rtp_bit_rate_cal, now 4000, last 5000"), std::string::npos) << lines[0];
}

TEST(VlxRtpStat, JitterFollowsTheDifferenceOfSpacings) {
  struct Step {
    unsigned long send, now;
    int jitter;
  };
  const Step steps[] = {{0, 100, 0}, {20, 120, 0}, {40, 172, 2}, {60, 160, 3}, {80, 180, 3}, {100, 120, 7}};
  CVlxRtpStat s;
  for (const auto& st : steps) {
    s.InputData(0, st.send, st.now);
    EXPECT_EQ(s.m_iJitter, st.jitter) << st.now;
  }
}

TEST(VlxRtpStat, ASpacingDifferenceOfTheLowestValueCountsAsTheHighest) {
  // Arrivals 0x80000000 ms closer than the sends: d is INT32_MIN.
  CVlxRtpStat s;
  s.InputData(0, 0, 0);
  s.InputData(0, 0x80000000ul, 0);
  EXPECT_EQ(s.m_iJitter, INT32_MAX / 16);
  EXPECT_EQ(VlxJitterStep(0, INT32_MIN), INT32_MAX / 16);
  EXPECT_EQ(VlxJitterStep(INT32_MAX, INT32_MIN), INT32_MAX);
  EXPECT_EQ(VlxJitterStep(20, 0), 19);
  EXPECT_EQ(VlxJitterStep(10, 0), 10);
}

TEST(VlxDelayCal, SendTimesFarApartHoldTheLargestDelay) {
  // The reference goes to the lowest delay the 32-bit difference can hold,
  // then one of the highest follows: their distance does not fit 32 bits.
  CVlxDelayCal c;
  c.OnTickIn(0, 0);
  c.OnTickIn(0x80000000ul, 0);
  EXPECT_EQ(c.m_iReference, INT32_MIN);
  c.OnTickIn(0, 0x7FFFFFFFul);
  EXPECT_EQ(c.m_iQueuingDelay, INT32_MAX / 16);
  c.OnTickIn(0, 0x7FFFFFFFul);
  EXPECT_EQ(c.m_iQueuingDelay, INT32_MAX / 16);
}

TEST(VlxDelayCal, AStepOfTwoHundredMillisecondsRisesTowardIt) {
  CVlxDelayCal c;
  unsigned long send = 10000;
  for (int i = 0; i < 5; ++i, send += 20) c.OnTickIn(send, send + 50);
  EXPECT_EQ(c.m_iQueuingDelay, 0);
  const int expected[] = {12, 23, 34, 44, 53, 62, 70, 78, 85, 92, 98, 104};
  for (int i = 0; i < 12; ++i, send += 20) {
    c.OnTickIn(send, send + 250);
    EXPECT_EQ(c.m_iQueuingDelay, expected[i]) << i;
    // Only the twelfth (e = 1670) is handled as high delay.
    EXPECT_EQ(c.m_iDelayClass, i == 11 ? 1 : 0) << i;
  }
}

// A packet is noisy when its spacing differs from the sender's by more
// than 19 ms either way.
TEST(VlxDelayCal, NoisyBeyondNineteenMillisecondsEitherWay) {
  const struct {
    int v;
    bool noisy;
  } cases[] = {{-20, true}, {-19, false}, {0, false}, {19, false}, {20, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.v);
    CVlxDelayCal c;
    c.OnTickIn(1000, 1100);
    c.OnTickIn(1020, static_cast<unsigned long>(1120 + k.v));
    EXPECT_EQ(c.m_dwNoisyRun, k.noisy ? 1u : 0u);
    EXPECT_EQ(c.m_dwQuietRun, k.noisy ? 0u : 1u);
  }
}

TEST(VlxDelayCal, ANewLowestDelayReBasesAtOnce) {
  CVlxDelayCal c;
  c.OnTickIn(1000, 1300);
  c.OnTickIn(1020, 1320);
  EXPECT_EQ(c.m_iReference, 300);
  c.OnTickIn(1040, 1240);
  EXPECT_EQ(c.m_iReference, 200);
  EXPECT_EQ(c.m_iQuietAverage, 200);
  EXPECT_EQ(c.m_iHighAverage, 200);
  EXPECT_EQ(c.m_dwLatestUpdateTick, 1240u);
  EXPECT_EQ(c.m_iQueuingDelay, 0);
}

TEST(VlxDelayCal, AQuietRunReBasesAfterFiveSeconds) {
  CVlxDelayCal c;
  unsigned long send = 0;
  c.OnTickIn(send, send + 100);
  // A steady 40 ms more than the start: quiet packets whose truncated
  // average settles at 131, the reference from 5 s after the last re-base.
  for (send = 20; send < 4960; send += 20) c.OnTickIn(send, send + 140);
  EXPECT_EQ(c.m_iReference, 100);
  EXPECT_EQ(c.m_iQuietAverage, 131);
  c.OnTickIn(4960, 5100);
  EXPECT_EQ(c.m_iReference, 131);
  EXPECT_EQ(c.m_dwLatestUpdateTick, 5100u);
  EXPECT_EQ(c.m_dwQuietRun, 1u);
}

// Sends seq first..last at 10 ms steps from start, skipping those listed.
void Interval(CMmLossRateCal& c, unsigned short first, unsigned short last, unsigned long start,
              const std::vector<unsigned short>& skip) {
  unsigned long t = start;
  for (unsigned s = first; s <= last; ++s) {
    bool skipped = false;
    for (auto k : skip) skipped = skipped || k == s;
    if (!skipped) c.OnSeqIn(static_cast<unsigned short>(s), t);
    t += 10;
  }
}

TEST(MmLossRateCal, LossOverTheRecentIntervals) {
  CMmLossRateCal c(0);
  EXPECT_EQ(c.m_dwMaxCycleNums, 6u);
  // Interval one expects 50 and gets 45: its first packet opens the count.
  Interval(c, 0, 49, 0, {3, 9, 20, 31});
  c.OnSeqIn(0, 1000);  // closes it: an old packet in the tail, not counted
  ASSERT_EQ(c.m_History.size(), 1u);
  EXPECT_EQ(c.m_History[0].expected, 50);
  EXPECT_EQ(c.m_History[0].received, 45);
  EXPECT_EQ(c.m_wLoss, 100);
  // Interval two expects 60 and gets 57.
  Interval(c, 50, 109, 1000, {60, 70, 80});
  c.OnSeqIn(50, 2000);
  ASSERT_EQ(c.m_History.size(), 2u);
  EXPECT_EQ(c.m_History[1].expected, 60);
  EXPECT_EQ(c.m_History[1].received, 57);
  EXPECT_EQ(c.m_wLoss, 72);

  // Nothing newer arrives in interval three: no record, loss unchanged.
  c.OnSeqIn(101, 3000);
  EXPECT_EQ(c.m_History.size(), 2u);
  EXPECT_EQ(c.m_wLoss, 72);

  // A jump of 5000 restarts the interval and keeps the history.
  c.OnSeqIn(5109, 4000);
  EXPECT_EQ(c.m_wFirst, 5109);
  EXPECT_EQ(c.m_wReceived, 0);
  EXPECT_EQ(c.m_History.size(), 2u);
  Interval(c, 5110, 5119, 4010, {});
  c.OnSeqIn(5115, 5000);
  ASSERT_EQ(c.m_History.size(), 3u);
  // (11 + 60 + 50) expected, (11 + 57 + 45) received.
  EXPECT_EQ(c.m_wLoss, 66);
}

TEST(MmLossRateCal, TheHistoryKeepsItsLimitAndTheWalkStopsAtAHundred) {
  CMmLossRateCal c(0);
  c.m_wReceived = 0;
  c.m_wFirst = 0;
  c.UpdateLastSeqInfo(100);  // all lost, oldest
  for (int i = 0; i < 6; ++i) {
    c.m_wReceived = 20;
    c.UpdateLastSeqInfo(20);
  }
  EXPECT_EQ(c.m_History.size(), 6u);
  c.CalImpl();
  EXPECT_EQ(c.m_wLoss, 0);  // the all-lost record has been dropped

  CMmLossRateCal d(0);
  d.m_wReceived = 0;
  d.UpdateLastSeqInfo(50);
  d.m_wReceived = 100;
  d.UpdateLastSeqInfo(100);
  d.CalImpl();
  EXPECT_EQ(d.m_wLoss, 0);  // the newest alone reaches 100
}

TEST(MmLossRateCal, SequenceBreaksRestartTheInterval) {
  struct Case {
    unsigned short seq;
    bool restarts;
  };
  const Case cases[] = {{1000, false}, {901, false}, {900, true}, {3999, false}, {4000, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.seq);
    CMmLossRateCal c(0);
    c.OnSeqIn(1000, 0);
    c.OnSeqIn(k.seq, 10);
    EXPECT_EQ(c.m_wFirst == k.seq && c.m_wReceived == 0, k.restarts);
  }
}

}  // namespace

/*
 * Feeds made-up millisecond times to CFrameRateMonitor and CFrameRateFilter, so no test waits on a
 * real clock. The monitor measures the incoming rate with CalcFps and spaces deliveries with
 * TimeToDeliver, while the filter thins frames down to the target given to Reset. Both keep state
 * between calls, so the order of the times matters and each test makes its own objects.
 */
#include "video/SvcClientEngine/vlx_frame_rate_monitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "video/SvcClientEngine/tests/vlx_test_support.h"

namespace {

// Matches part of a line, so an expected text can stop at "this=" and leave out what follows.
bool Has(vlx_test::TraceLines& trace, const std::string& text) {
  for (auto& [level, line] : trace.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Opens a window at start (a pause since construction), then feeds 50 frames
// spread evenly over span ms. Whether the last one changed the rate.
bool Window(CFrameRateMonitor& m, unsigned long start, unsigned long span, bool open = true) {
  // Cleared again before each of the fifty frames, so the answer belongs to the last frame alone.
  bool changed = false;
  if (open) m.CalcFps(start, changed);
  for (int i = 1; i <= 50; ++i) {
    changed = false;
    m.CalcFps(start + span * i / 50, changed);
  }
  return changed;
}

TEST(FrameRateMonitor, TheFirstFrameAfterAPauseRestartsTheWindow) {
  vlx_test::TraceLines trace;
  CFrameRateMonitor m;
  bool changed = false;
  EXPECT_FLOAT_EQ(m.CalcFps(5000, changed), 24.0f);
  EXPECT_FALSE(changed);
  // A difference of 5000 at time 5000 means the previous frame time starts out as 0, which is why
  // the very first frame counts as coming after a pause.
  EXPECT_TRUE(Has(trace, "VLX Info: CFrameRateMonitor::StatFrameRate,dwDiff=5000,this="));
}

TEST(FrameRateMonitor, MeasuresInWindowsOfFiftyFrames) {
  struct Case {
    unsigned long span;
    float rate;
    bool changed;
  };
  const Case cases[] = {
      {1000, 30.0f, true},   // 50 fps, clamped
      {2000, 24.0f, false},  // 25 fps is within a tenth of 24
      {5000, 10.0f, true},
      {900, 30.0f, true},
  };
  for (const Case& c : cases) {
    CFrameRateMonitor m;
    EXPECT_EQ(Window(m, 10000, c.span), c.changed) << c.span;
    EXPECT_FLOAT_EQ(m.CurrentFps(), c.rate) << c.span;
  }
}

TEST(FrameRateMonitor, ASmallChangeTakesEffectAfterThirtySeconds) {
  CFrameRateMonitor m;
  unsigned long t = 10000;
  EXPECT_FALSE(Window(m, t, 2000));  // 25 fps: the small-change time is set
  EXPECT_FLOAT_EQ(m.CurrentFps(), 24.0f);
  t += 2000;
  // Windows of 2 s each, back to back: 14 more reach 30 s.
  for (int i = 0; i < 14; ++i, t += 2000) {
    // The small change was first seen at 12000. These windows end at 14000 to 40000, at most 28 s
    // later; the one after the loop ends at 42000, exactly 30 s later, and is accepted.
    EXPECT_FALSE(Window(m, t, 2000, false)) << i;
  }
  EXPECT_FLOAT_EQ(m.CurrentFps(), 24.0f);
  EXPECT_TRUE(Window(m, t, 2000, false));
  EXPECT_FLOAT_EQ(m.CurrentFps(), 25.0f);
}

TEST(FrameRateMonitor, FiftyFramesAtOneInstantMeasureOne) {
  vlx_test::TraceLines trace;
  CFrameRateMonitor m;
  // The span is 0 ms, so a plain division of frames by time has no result; the rate comes out as
  // 1.
  EXPECT_TRUE(Window(m, 10000, 0));
  EXPECT_FLOAT_EQ(m.CurrentFps(), 1.0f);
  EXPECT_TRUE(Has(trace, "CFrameRateMonitor::StatFrameRate,dwStatDiff=0,this="));
}

TEST(FrameRateMonitor, FramesASecondApartNeverMeasure) {
  CFrameRateMonitor m;
  // 120 frames would fill two windows of fifty if gaps of 1000 ms were counted, and the rate would
  // then fall from 24 to 1.
  for (int i = 0; i < 120; ++i) {
    bool changed = false;
    m.CalcFps(10000 + 1000ul * i, changed);
    EXPECT_FALSE(changed);
  }
  EXPECT_FLOAT_EQ(m.CurrentFps(), 24.0f);
}

TEST(FrameRateMonitor, TimeToDeliverSpacesDeliveriesOneIntervalApart) {
  vlx_test::TraceLines trace;
  CFrameRateMonitor m;
  EXPECT_FALSE(m.TimeToDeliver(1000, 0.0f));
  EXPECT_TRUE(Has(trace, "VLX Error: client/SvcClientEngine/VlxFrameRateMonitor:67 Assert failed: (fTargetFps>0)"));
  // NaN fails every comparison, so it is refused like 0. Neither refusal uses up the delivery at
  // 1000, which the first step below still gets.
  EXPECT_FALSE(m.TimeToDeliver(1000, std::numeric_limits<float>::quiet_NaN()));
  struct Step {
    unsigned long now;
    bool deliver;
    uint32_t next;
  };
  // At 25 fps the interval is 40 ms. A frame may come half an interval early: 1020 passes for
  // 1040, and the next time is still counted from 1040, giving 1080. At 1100 the delivery is 20 ms
  // late, so the next is counted from now, giving 1140.
  const Step steps[] = {
      {1000, true, 1040}, {1019, false, 1040}, {1020, true, 1080}, {1100, true, 1140}, {1100, false, 1140},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(m.TimeToDeliver(s.now, 25.0f), s.deliver) << s.now;
    EXPECT_EQ(m.NextDeliverTime(), s.next) << s.now;
  }
  CFrameRateMonitor m24;
  m24.TimeToDeliver(1000, 24.0f);
  // 1000 / 24 is 41.67 ms, cut to 41.
  EXPECT_EQ(m24.NextDeliverTime(), 1041u);
}

TEST(FrameRateFilter, AdmitsFramesUpToTheTargetRate) {
  CFrameRateFilter f;
  EXPECT_FLOAT_EQ(f.TargetFps(), 24.0f);
  const struct {
    unsigned long now;
    // Frames 33 ms apart come at about 30 fps; keeping four of five brings them to the target of
    // 24.
    bool admitted;
  } frames[] = {{1000, true}, {1033, true}, {1066, true}, {1099, false}, {1132, true}};
  for (const auto& fr : frames) EXPECT_EQ(f.IsTimeToDeliver(fr.now), fr.admitted) << fr.now;
}

TEST(FrameRateFilter, TheSixtyFirstAdmittedFrameClosesTheWindow) {
  CFrameRateFilter f;
  f.Reset(30.0f);
  unsigned long t = 1000;
  ASSERT_TRUE(f.IsTimeToDeliver(t));  // opens the window
  int admitted = 0;
  // 34 ms is just over the 33.3 ms interval of 30 fps. The frame that opened the window is not
  // among the 61 counted here.
  while (admitted < 61) {
    t += 34;
    if (f.IsTimeToDeliver(t)) ++admitted;
  }
  // The next frame opens a new window whatever its timing: even at once.
  EXPECT_TRUE(f.IsTimeToDeliver(t));
  EXPECT_FALSE(f.IsTimeToDeliver(t));
}

TEST(FrameRateFilter, TimeRunningBackwardOpensAWindow) {
  CFrameRateFilter f;
  EXPECT_TRUE(f.IsTimeToDeliver(5000));
  // One millisecond after an admitted frame is too soon, so the next admission can only come from
  // the step back in time.
  EXPECT_FALSE(f.IsTimeToDeliver(5001));
  EXPECT_TRUE(f.IsTimeToDeliver(4000));
}

TEST(FrameRateFilter, ResetKeepsTheTargetAtOneOrMore) {
  vlx_test::TraceLines trace;
  CFrameRateFilter f;
  f.Reset(0.05f);
  EXPECT_FLOAT_EQ(f.TargetFps(), 1.0f);
  EXPECT_TRUE(Has(trace, "CFrameRateFilter::Reset Target fps is 1"));
  f.Reset(15.0f);
  EXPECT_FLOAT_EQ(f.TargetFps(), 15.0f);
}

}  // namespace

/*
 * Drives the timer wrapper on a run loop with a manual clock, so runs fall on exact milliseconds
 * without real waiting. A test schedules a sink, moves time on with RunFor and reads the times and
 * timer pointers the sink recorded. Cancelling is tried from outside, from within OnTimer and by
 * destroying the timer, also on another thread.
 */
#include "outside/util/cm_timer_wrapper_id.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "outside/util/cm_error.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;

class Sink : public CCmTimerWrapperIDSink {
 public:
  void OnTimer(CCmTimerWrapperID* id) override {
    times.push_back(platform::RunLoop::Current().Now());
    ids.push_back(id);
    // The new run is already counted here, so the size is at least 1 and a cancel_after of 0 never
    // cancels.
    if (times.size() == cancel_after) id->Cancel(false);
  }
  std::vector<platform::Duration> times;
  std::vector<CCmTimerWrapperID*> ids;
  size_t cancel_after = 0;
};

class CmTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    loop().SetClock(&clock_);
  }
  void TearDown() override { platform::RunLoop::ResetForTesting(); }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  platform::ManualClock clock_;
};

TEST_F(CmTimerTest, FiresOncePerIntervalUntilCancelled) {
  Sink sink;
  CCmTimerWrapperID timer;
  ASSERT_EQ(timer.Schedule(&sink, CCmTimeValue(0, 20000), 0), CM_OK);
  // Stops 1 ms short of the interval, so the next step pins the first run to exactly 20 ms.
  loop().RunFor(19ms);
  EXPECT_TRUE(sink.times.empty());
  loop().RunFor(1ms);
  ASSERT_EQ(sink.times.size(), 1u);
  loop().RunFor(100ms);
  // The clock now stands at 120 ms, which makes six runs, at 20, 40, 60, 80, 100 and 120.
  ASSERT_EQ(sink.times.size(), 6u);
  for (size_t i = 0; i < sink.times.size(); ++i) {
    EXPECT_EQ(sink.times[i], std::chrono::milliseconds(20 * (i + 1)));
    EXPECT_EQ(sink.ids[i], &timer);
  }
  EXPECT_EQ(timer.Cancel(false), CM_OK);
  loop().RunFor(1s);
  EXPECT_EQ(sink.times.size(), 6u);
}

TEST_F(CmTimerTest, CancelFromOnTimerCountAndReschedule) {
  Sink sink;
  sink.cancel_after = 2;
  CCmTimerWrapperID timer;
  // Without a count the timer repeats, so the cancel made in the second run is what stops it.
  ASSERT_EQ(timer.Schedule(&sink, CCmTimeValue(1.0)), CM_OK);
  loop().RunFor(10s);
  EXPECT_EQ(sink.times.size(), 2u);

  Sink counted;
  // The same timer object can be scheduled again after a cancel.
  ASSERT_EQ(timer.Schedule(&counted, CCmTimeValue(0, 500000), 3), CM_OK);
  loop().RunFor(10s);
  EXPECT_EQ(counted.times.size(), 3u);

  // Scheduling again replaces the running timer.
  Sink first, second;
  timer.Schedule(&first, CCmTimeValue(0, 100000));
  timer.Schedule(&second, CCmTimeValue(0, 300000));
  loop().RunFor(600ms);
  EXPECT_TRUE(first.times.empty());
  // Runs at 300 and 600 ms; RunFor includes a timer due at its very end.
  EXPECT_EQ(second.times.size(), 2u);
}

TEST_F(CmTimerTest, RefusesBadArguments) {
  Sink sink;
  CCmTimerWrapperID timer;
  EXPECT_EQ(timer.Schedule(nullptr, CCmTimeValue(1.0)), CM_ERROR_FAILURE);
  EXPECT_EQ(timer.Schedule(&sink, CCmTimeValue(0, 0)), CM_ERROR_FAILURE);
  EXPECT_EQ(timer.Schedule(&sink, CCmTimeValue(-1.0)), CM_ERROR_FAILURE);
  EXPECT_EQ(timer.Cancel(), CM_OK);  // nothing scheduled
}

TEST_F(CmTimerTest, DestroyedTimerNeverFires) {
  Sink sink;
  {
    CCmTimerWrapperID timer;
    timer.Schedule(&sink, CCmTimeValue(0, 10000));
  }
  loop().RunFor(1s);
  EXPECT_TRUE(sink.times.empty());
}

// Cancelled and destroyed on another thread, the timer does not fire again
// on its own loop.
TEST_F(CmTimerTest, CancelFromAnotherThread) {
  Sink sink;
  auto* timer = new CCmTimerWrapperID;
  timer->Schedule(&sink, CCmTimeValue(0, 10000));
  loop().RunFor(30ms);
  ASSERT_EQ(sink.times.size(), 3u);
  std::thread([timer] { delete timer; }).join();
  loop().RunFor(1s);
  EXPECT_EQ(sink.times.size(), 3u);
}

TEST(CmTimeValueTest, Normalises) {
  // The microseconds are brought into 0 to 999999 by carrying or borrowing seconds: 1 s and
  // 1500000 us become 2 s and 500000, while 2 s and -1 us become 1 s and 999999.
  struct Case {
    CCmTimeValue v;
    long sec, usec;
  } cases[] = {
      {CCmTimeValue(1.5), 1, 500000},
      {CCmTimeValue(1, 1500000), 2, 500000},
      {CCmTimeValue(0, 20000), 0, 20000},
      {CCmTimeValue(2, -1), 1, 999999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.GetSec(), c.sec);
    EXPECT_EQ(c.v.GetUsec(), c.usec);
    EXPECT_EQ(c.v.GetTotalInUsec(), c.sec * 1000000 + c.usec);
  }
}

}  // namespace

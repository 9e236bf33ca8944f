#include "video/common/vlx_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using VLX_::CCmTimeValue;

class RecordingSink : public CVlxTimerSink {
 public:
  void OnTimer(CVlxTimer* timer) override {
    ++fired;
    last = timer;
    thread = std::this_thread::get_id();
  }
  int fired = 0;
  CVlxTimer* last = nullptr;
  std::thread::id thread;
};

class VlxTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { loop().SetClock(&clock_); }
  void TearDown() override { platform::RunLoop::ResetForTesting(); }
  static platform::RunLoop& loop() { return platform::RunLoop::Current(); }
  platform::ManualClock clock_;
};

TEST_F(VlxTimerTest, IntervalsHaveMillisecondResolution) {
  struct Row {
    CCmTimeValue interval;
    platform::Duration period;  // 0: fires once
  };
  const Row rows[] = {{CCmTimeValue(0, 30000), 30ms}, {CCmTimeValue(1, 999999), 1999ms}, {CCmTimeValue(0, 999), 0ms}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.interval.GetTotalInUsec());
    RecordingSink sink;
    CVlxTimer timer;
    ASSERT_EQ(timer.Schedule(&sink, r.interval, 1), VLX_S_OK);
    EXPECT_TRUE(timer.IsScheduled());
    if (r.period == 0ms) {
      loop().RunFor(0ms);
      EXPECT_EQ(sink.fired, 1);
      loop().RunFor(10s);
      EXPECT_EQ(sink.fired, 1);
      continue;
    }
    loop().RunFor(r.period - 1ms);
    EXPECT_EQ(sink.fired, 0);
    loop().RunFor(1ms);
    EXPECT_EQ(sink.fired, 1);
    EXPECT_EQ(sink.last, &timer);
    loop().RunFor(r.period * 3);
    EXPECT_EQ(sink.fired, 4);  // the count is not used
  }
}

TEST_F(VlxTimerTest, ANullSinkIsRefusedAndLeavesTheTimerAsItWas) {
  RecordingSink sink;
  CVlxTimer timer;
  ASSERT_EQ(timer.Schedule(&sink, CCmTimeValue(0, 30000), 0), VLX_S_OK);
  const platform::RunLoop::TimerId id = timer.GetRunLoopTimer();
  EXPECT_EQ(timer.Schedule(nullptr, CCmTimeValue(0, 10000), 0), VLX_E_POINTER);
  EXPECT_EQ(timer.GetRunLoopTimer(), id);
  loop().RunFor(30ms);
  EXPECT_EQ(sink.fired, 1);
}

TEST_F(VlxTimerTest, ASecondScheduleKeepsTheIntervalAndCallsTheNewSink) {
  RecordingSink first, second;
  CVlxTimer timer;
  ASSERT_EQ(timer.Schedule(&first, CCmTimeValue(0, 30000), 0), VLX_S_OK);
  ASSERT_EQ(timer.Schedule(&second, CCmTimeValue(0, 10000), 0), VLX_S_OK);
  loop().RunFor(29ms);
  EXPECT_EQ(second.fired, 0);
  loop().RunFor(1ms);
  EXPECT_EQ(first.fired, 0);
  EXPECT_EQ(second.fired, 1);
}

TEST_F(VlxTimerTest, FiresOnlyWhileItsOwnLoopRunsAndNeverAfterCancel) {
  RecordingSink sink;
  CVlxTimer timer;
  EXPECT_EQ(timer.Cancel(), VLX_S_OK);  // never scheduled
  ASSERT_EQ(timer.Schedule(&sink, CCmTimeValue(0, 30000), 0), VLX_S_OK);
  clock_.Advance(100ms);
  std::thread other([this] {
    platform::RunLoop& own = platform::RunLoop::Current();
    own.SetClock(&clock_);
    own.RunFor(100ms);
    own.SetClock(nullptr);
  });
  other.join();
  EXPECT_EQ(sink.fired, 0);
  loop().RunUntilIdle();
  EXPECT_EQ(sink.fired, 1);
  EXPECT_EQ(sink.thread, std::this_thread::get_id());

  // Neither a stale nor a foreign timer reaches the sink.
  const platform::RunLoop::TimerId id = timer.GetRunLoopTimer();
  EXPECT_EQ(timer.Cancel(), VLX_S_OK);
  EXPECT_FALSE(timer.IsScheduled());
  loop().RunFor(1s);
  EXPECT_EQ(sink.fired, 1);
  OnTimeout(id, &timer);
  OnTimeout(id + 1000, &timer);
  OnTimeout(id, nullptr);
  EXPECT_EQ(sink.fired, 1);

  // Scheduled again: a new run-loop timer, with the new interval.
  ASSERT_EQ(timer.Schedule(&sink, CCmTimeValue(0, 50000), 0), VLX_S_OK);
  EXPECT_NE(timer.GetRunLoopTimer(), id);
  loop().RunFor(50ms);
  EXPECT_EQ(sink.fired, 2);
}

TEST_F(VlxTimerTest, CountsLiveTimers) {
  const int32_t before = CVlxTimer::slRef.load();
  RecordingSink sink;
  {
    CVlxTimer timer;
    EXPECT_EQ(CVlxTimer::slRef.load(), before + 1);
    ASSERT_EQ(timer.Schedule(&sink, CCmTimeValue(0, 30000), 0), VLX_S_OK);
  }
  EXPECT_EQ(CVlxTimer::slRef.load(), before);
  loop().RunFor(1s);  // the destructor cancelled it
  EXPECT_EQ(sink.fired, 0);
}

// On the system clock: a wake that comes at 1 s serves each timer due at
// 3 s whose leeway reaches back to it, however the leeway was given.
TEST_F(VlxTimerTest, ALeewayLetsTheTimerShareAnEarlierWake) {
  loop().SetClock(nullptr);
  enum class Given { kNone, kBeforeSchedule, kAfterSchedule, kBeforeCancelAndScheduleAgain };
  struct Row {
    Given given;
    int fired;
  };
  const Row rows[] = {{Given::kNone, 0},
                      {Given::kBeforeSchedule, 1},
                      {Given::kAfterSchedule, 1},
                      {Given::kBeforeCancelAndScheduleAgain, 1}};
  const CCmTimeValue interval(3, 0), leeway(2, 500000);
  RecordingSink sinks[std::size(rows)];
  CVlxTimer timers[std::size(rows)];
  for (size_t i = 0; i < std::size(rows); ++i) {
    CVlxTimer& t = timers[i];
    switch (rows[i].given) {
      case Given::kNone:
        ASSERT_EQ(t.Schedule(&sinks[i], interval, 0), VLX_S_OK);
        break;
      case Given::kBeforeSchedule:
        t.SetLeeway(leeway);
        ASSERT_EQ(t.Schedule(&sinks[i], interval, 0), VLX_S_OK);
        break;
      case Given::kAfterSchedule:
        ASSERT_EQ(t.Schedule(&sinks[i], interval, 0), VLX_S_OK);
        t.SetLeeway(leeway);
        break;
      case Given::kBeforeCancelAndScheduleAgain:
        t.SetLeeway(leeway);
        ASSERT_EQ(t.Schedule(&sinks[i], interval, 0), VLX_S_OK);
        t.Cancel();
        ASSERT_EQ(t.Schedule(&sinks[i], interval, 0), VLX_S_OK);
        break;
    }
  }
  bool woke = false;
  loop().AddTimer(1s, 0ms, [&] { woke = true; });
  loop().RunFor(1500ms);
  ASSERT_TRUE(woke);
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(sinks[i].fired, rows[i].fired) << "row " << i;
}

// A sink that suspends its timer on every tick, as a tick with nothing to do.
class SuspendingSink : public CVlxTimerSink {
 public:
  void OnTimer(CVlxTimer* timer) override {
    fired.push_back(platform::RunLoop::Current().Now());
    timer->Suspend();
  }
  std::vector<platform::Duration> fired;
};

// A suspended timer resumed at any time ticks next on the grid of its
// period from when it was scheduled, not a period after the resume.
TEST_F(VlxTimerTest, AResumedTimerTicksOnTheGridItWasScheduledOn) {
  struct Row {
    platform::Duration resume_at;  // from the schedule
    platform::Duration tick_at;
  };
  const Row rows[] = {{0ms, 30ms}, {31ms, 60ms}, {75ms, 90ms}, {90ms, 120ms}, {1001ms, 1020ms}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.resume_at.count());
    SuspendingSink sink;
    CVlxTimer timer;
    const platform::Duration start = loop().Now();
    ASSERT_EQ(timer.ScheduleSuspended(&sink, CCmTimeValue(0, 30000)), VLX_S_OK);
    EXPECT_FALSE(timer.IsScheduled());
    loop().RunFor(r.resume_at);
    EXPECT_TRUE(sink.fired.empty());
    timer.Resume();
    timer.Resume();  // once armed, nothing more
    EXPECT_TRUE(timer.IsScheduled());
    loop().RunFor(r.tick_at - r.resume_at + 100ms);
    ASSERT_EQ(sink.fired.size(), 1u);
    EXPECT_EQ(sink.fired[0] - start, r.tick_at);
    EXPECT_FALSE(timer.IsScheduled());
  }
}

TEST_F(VlxTimerTest, AScheduledTimerSuspendedAndResumedKeepsItsGridAndPeriod) {
  RecordingSink sink;
  CVlxTimer timer;
  ASSERT_EQ(timer.Schedule(&sink, CCmTimeValue(0, 15000), 0), VLX_S_OK);
  loop().RunFor(40ms);
  EXPECT_EQ(sink.fired, 2);  // 15 and 30 ms
  timer.Suspend();
  loop().RunFor(1s);
  EXPECT_EQ(sink.fired, 2);
  timer.Resume();  // at 1040 ms: next dates 1050, 1065, ...
  loop().RunFor(9ms);
  EXPECT_EQ(sink.fired, 2);
  loop().RunFor(1ms);
  EXPECT_EQ(sink.fired, 3);
  loop().RunFor(15ms);
  EXPECT_EQ(sink.fired, 4);
  // Schedule on a suspended timer goes on on the same grid.
  timer.Suspend();
  loop().RunFor(20ms);  // 1085
  ASSERT_EQ(timer.Schedule(&sink, CCmTimeValue(0, 15000), 0), VLX_S_OK);
  loop().RunFor(9ms);
  EXPECT_EQ(sink.fired, 4);
  loop().RunFor(1ms);  // 1095
  EXPECT_EQ(sink.fired, 5);
}

// A tick that skips the ticks before a time: the next comes at the first
// date of its grid at or after it and the period goes on from there; a
// Resume brings back the next date of the grid.
TEST_F(VlxTimerTest, SkippedTicksComeBackOnTheGrid) {
  struct TimesSink : CVlxTimerSink {
    void OnTimer(CVlxTimer*) override { times.push_back(loop().Now() - start); }
    platform::Duration start{};
    std::vector<platform::Duration> times;
  };
  struct Row {
    platform::Duration skip;                // asked at 16 ms
    platform::Duration resume_at;           // 0: none
    std::vector<platform::Duration> ticks;  // up to 100 ms
  };
  const Row rows[] = {
      {15ms, 0ms, {15ms, 30ms, 45ms, 60ms, 75ms, 90ms}},  // within a period: nothing skipped
      {16ms, 0ms, {15ms, 45ms, 60ms, 75ms, 90ms}},
      {29ms, 0ms, {15ms, 45ms, 60ms, 75ms, 90ms}},
      {30ms, 0ms, {15ms, 60ms, 75ms, 90ms}},
      {74ms, 0ms, {15ms, 90ms}},
      {74ms, 50ms, {15ms, 60ms, 75ms, 90ms}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.skip.count());
    SCOPED_TRACE(r.resume_at.count());
    TimesSink sink;
    CVlxTimer timer;
    sink.start = loop().Now();
    ASSERT_EQ(timer.Schedule(&sink, CCmTimeValue(0, 15000), 0), VLX_S_OK);
    loop().RunFor(16ms);
    timer.SkipFor(r.skip);
    EXPECT_TRUE(timer.IsScheduled());
    if (r.resume_at > 0ms) {
      loop().RunFor(r.resume_at - 16ms);
      timer.Resume();
      loop().RunFor(100ms - r.resume_at);
    } else {
      loop().RunFor(100ms - 16ms);
    }
    EXPECT_EQ(sink.times, r.ticks);
  }
}

TEST_F(VlxTimerTest, ResumeDoesNothingToATimerNeverScheduledOrCancelled) {
  RecordingSink sink;
  CVlxTimer never;
  never.Resume();
  EXPECT_FALSE(never.IsScheduled());
  CVlxTimer cancelled;
  ASSERT_EQ(cancelled.ScheduleSuspended(&sink, CCmTimeValue(0, 30000)), VLX_S_OK);
  cancelled.Cancel();
  cancelled.Resume();
  EXPECT_FALSE(cancelled.IsScheduled());
  loop().RunFor(1s);
  EXPECT_EQ(sink.fired, 0);
}

// From another thread the arming is posted: the tick comes on the timer's
// own thread, on its grid; a timer gone before the post runs is left alone.
TEST_F(VlxTimerTest, AResumeFromAnotherThreadArmsTheTimerOnItsOwnThread) {
  RecordingSink sink;
  CVlxTimer timer;
  ASSERT_EQ(timer.ScheduleSuspended(&sink, CCmTimeValue(0, 30000)), VLX_S_OK);
  loop().RunFor(40ms);
  std::thread([&] { timer.Resume(); }).join();
  EXPECT_FALSE(timer.IsScheduled());  // not yet: the post waits for the loop
  loop().RunFor(19ms);
  EXPECT_EQ(sink.fired, 0);
  loop().RunFor(1ms);  // 60 ms
  EXPECT_EQ(sink.fired, 1);
  EXPECT_EQ(sink.thread, std::this_thread::get_id());

  auto gone = std::make_unique<CVlxTimer>();
  ASSERT_EQ(gone->ScheduleSuspended(&sink, CCmTimeValue(0, 30000)), VLX_S_OK);
  std::thread([&] { gone->Resume(); }).join();
  gone.reset();
  loop().RunFor(100ms);
  EXPECT_EQ(sink.fired, 4);  // the first timer's alone: 90, 120, 150
}

// Resumes from another thread while the timer is scheduled on its own: the
// first one after it arms it there.
TEST_F(VlxTimerTest, AResumeFromAnotherThreadWhileTheTimerIsScheduled) {
  RecordingSink sink;
  CVlxTimer timer;
  std::atomic<bool> resuming{true};
  std::atomic<int> resumes{0};
  std::thread other([&] {
    while (resuming.load()) {
      timer.Resume();
      resumes.fetch_add(1);
    }
  });
  while (resumes.load() < 100) std::this_thread::yield();
  ASSERT_EQ(timer.ScheduleSuspended(&sink, CCmTimeValue(0, 30000)), VLX_S_OK);
  const int at_schedule = resumes.load();
  while (resumes.load() < at_schedule + 100) std::this_thread::yield();
  resuming.store(false);
  other.join();
  EXPECT_FALSE(timer.IsScheduled());
  loop().RunUntilIdle();
  EXPECT_TRUE(timer.IsScheduled());
  loop().RunFor(30ms);
  EXPECT_EQ(sink.fired, 1);
}

// A Resume posted before a Cancel finds the timer gone; one from another
// thread after it is scheduled again arms it all the same.
TEST_F(VlxTimerTest, AResumePostedBeforeACancelLeavesLaterOnesToArmTheTimer) {
  RecordingSink sink;
  CVlxTimer timer;
  ASSERT_EQ(timer.ScheduleSuspended(&sink, CCmTimeValue(0, 30000)), VLX_S_OK);
  std::thread([&] { timer.Resume(); }).join();
  timer.Cancel();
  loop().RunUntilIdle();
  EXPECT_FALSE(timer.IsScheduled());
  ASSERT_EQ(timer.ScheduleSuspended(&sink, CCmTimeValue(0, 30000)), VLX_S_OK);
  std::thread([&] { timer.Resume(); }).join();
  loop().RunUntilIdle();
  EXPECT_TRUE(timer.IsScheduled());
  loop().RunFor(30ms);
  EXPECT_EQ(sink.fired, 1);
}

// The system's time, but once held the next reader waits until let go.
class HoldingClock : public platform::Clock {
 public:
  platform::Duration Now() const override {
    std::unique_lock<std::mutex> lock(mu_);
    if (hold_) {
      held_ = true;
      cv_.notify_all();
      cv_.wait(lock, [this] { return !hold_; });
    }
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(mu_);
    hold_ = true;
  }
  void WaitHeld() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return held_; });
  }
  void LetGo() {
    std::lock_guard<std::mutex> lock(mu_);
    hold_ = false;
    cv_.notify_all();
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool hold_ = false;
  mutable bool held_ = false;
};

// A Cancel from another thread while the timer's own thread is arming a
// posted Resume (held there in its clock): the timer is left unarmed, and
// nothing fires into it once it is gone.
TEST(VlxTimerThreadsTest, ACancelDuringAPostedArmingLeavesTheTimerUnarmed) {
  HoldingClock clock;
  RecordingSink sink;
  std::unique_ptr<CVlxTimer> timer;
  platform::RunLoop* owner = nullptr;
  std::promise<void> made, go, cancelled;
  std::thread own([&] {
    platform::RunLoop& loop = platform::RunLoop::Current();
    loop.SetClock(&clock);
    timer = std::make_unique<CVlxTimer>();
    EXPECT_EQ(timer->ScheduleSuspended(&sink, CCmTimeValue(0, 30000)), VLX_S_OK);
    owner = &loop;
    made.set_value();
    go.get_future().wait();
    // The hold, the arming (held), then a wait for the cancel: one batch.
    loop.RunUntilIdle();
    timer.reset();
    loop.RunFor(100ms);  // a run-loop timer left armed would fire into it
    loop.SetClock(nullptr);
  });
  made.get_future().wait();
  owner->PostTask([&] { clock.Hold(); });
  timer->Resume();  // from here: posted to its own thread
  std::future<void> done = cancelled.get_future();
  owner->PostTask([&] { done.wait(); });
  go.set_value();
  clock.WaitHeld();
  bool armed = true;
  std::thread canceller([&] {
    timer->Cancel();
    armed = timer->IsScheduled() || timer->GetRunLoopTimer() != 0;
    cancelled.set_value();
  });
  std::this_thread::sleep_for(50ms);  // lets the cancel meet the arming
  clock.LetGo();
  canceller.join();
  own.join();
  EXPECT_FALSE(armed);
  EXPECT_EQ(sink.fired, 0);
}

}  // namespace

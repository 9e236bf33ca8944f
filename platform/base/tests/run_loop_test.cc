#include "platform/base/run_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/coarse_time.h"

namespace platform {
namespace {

using Mode = RunLoopMode;

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::ResetForTesting();
    loop().SetClock(&clock_);
  }
  void TearDown() override { RunLoop::ResetForTesting(); }

  RunLoop& loop() { return RunLoop::Current(); }
  Duration now() const { return clock_.Now(); }

  ManualClock clock_;
};

TEST_F(RunLoopTest, TheCoarseTimeIsExactOnAnInstalledClockAndCloseBehindTheSystemsOtherwise) {
  clock_.Set(std::chrono::seconds(45) + std::chrono::nanoseconds(7));
  EXPECT_EQ(CoarseNow(loop()), loop().Now());
  loop().SetClock(nullptr);
  const Duration coarse = CoarseNow(loop());
  const Duration fine = loop().Now();
  EXPECT_LE(coarse, fine);
  EXPECT_LT(fine - coarse, std::chrono::seconds(1));
}

// A callback reads the time its round began, however long its own work
// takes; outside a run, where the latest one ended.
TEST_F(RunLoopTest, ThePassTimeIsWhenTheRoundBeganOrTheLatestRunEnded) {
  clock_.Set(3s);
  EXPECT_EQ(loop().PassTime(), 0s);  // the clock moved by hand, no round since
  loop().SetClock(&clock_);
  EXPECT_EQ(loop().PassTime(), 3s);
  std::vector<Duration> seen;
  loop().AddTimer(200ms, 0s, [&] {
    clock_.Advance(50ms);  // a long callback
    seen.push_back(loop().PassTime());
  });
  loop().AddTimer(200ms, 0s, [&] { seen.push_back(loop().PassTime()); });
  loop().AddTimer(400ms, 0s, [&] { seen.push_back(loop().PassTime()); });
  loop().RunFor(1s);
  EXPECT_EQ(seen, (std::vector<Duration>{3200ms, 3200ms, 3400ms}));
  EXPECT_EQ(loop().PassTime(), loop().Now());
  clock_.Advance(5s);
  EXPECT_EQ(loop().PassTime(), 4s);
  loop().RunUntilIdle();
  EXPECT_EQ(loop().PassTime(), 9s);
}

// On the system's clock a round that waited reads the time the wait ended.
TEST_F(RunLoopTest, ARoundThatWaitedReadsThePassTimeAfterTheWait) {
  loop().SetClock(nullptr);
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
  const Duration start = loop().Now();
  Duration pass{}, now{};
  loop().AddFdSource(p[0], RunLoop::kReadable, [&](int) {
    pass = loop().PassTime();
    now = loop().Now();
    loop().Stop();
  });
  std::thread writer([&] {
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(write(p[1], "x", 1), 1);
  });
  loop().Run();
  writer.join();
  EXPECT_GE(pass - start, 100ms);
  EXPECT_LE(pass, now);
  close(p[0]);
  close(p[1]);
}

TEST_F(RunLoopTest, RepeatingTimerFiresOncePerPeriodWithoutDrift) {
  std::vector<Duration> fired;
  loop().AddTimer(200ms, 200ms, [&] { fired.push_back(now()); });
  loop().RunFor(1s);
  EXPECT_EQ(fired, (std::vector<Duration>{200ms, 400ms, 600ms, 800ms, 1000ms}));
  EXPECT_EQ(now(), 1s);
  loop().RunFor(1s);
  EXPECT_EQ(fired.size(), 10u);
}

// What a caller moving the clock itself needs: the next timer (a one-shot
// one that is firing is no longer scheduled), the end of the run when that
// comes first, and whether another thread posted work.
TEST_F(RunLoopTest, NextTimerRunEndAndPendingTasksAsSeenFromACallback) {
  std::vector<std::pair<Duration, Duration>> seen;  // next timer, next stop
  bool posted = true;
  loop().AddTimer(10ms, 0ms, [&] {
    seen.emplace_back(loop().NextTimerDue(), loop().NextTimerOrRunEnd());
    posted = loop().HasPendingTasks();
  });
  loop().AddTimer(30ms, 0ms, [&] { seen.emplace_back(loop().NextTimerDue(), loop().NextTimerOrRunEnd()); });
  loop().AddTimer(80ms, 0ms, [] {});
  loop().RunFor(50ms);
  EXPECT_EQ(seen, (std::vector<std::pair<Duration, Duration>>{{30ms, 30ms}, {80ms, 50ms}}));
  EXPECT_FALSE(posted);
  RunLoop& mine = loop();
  std::thread([&mine] { mine.PostTask([] {}); }).join();
  EXPECT_TRUE(loop().HasPendingTasks());
  loop().RunFor(40ms);
  EXPECT_FALSE(loop().HasPendingTasks());
  EXPECT_EQ(loop().NextTimerDue(), Duration::max());
}

TEST_F(RunLoopTest, ShortTimersOnTheirPeriodsInOneSpan) {
  // The system's own periods, side by side: 1 ms, 20 ms, 30 ms, 200 ms.
  int audio = 0, tick = 0, anim = 0, channel = 0;
  loop().AddTimer(1ms, 1ms, [&] { ++audio; });
  loop().AddTimer(20ms, 20ms, [&] { ++tick; });
  loop().AddTimer(30ms, 30ms, [&] { ++anim; });
  loop().AddTimer(200ms, 200ms, [&] { ++channel; });
  loop().RunFor(600ms);
  EXPECT_EQ(audio, 600);
  EXPECT_EQ(tick, 30);
  EXPECT_EQ(anim, 20);
  EXPECT_EQ(channel, 3);
}

TEST_F(RunLoopTest, LateRepeatingTimerSkipsMissedPeriods) {
  std::vector<Duration> fired;
  loop().AddTimer(200ms, 200ms, [&] { fired.push_back(now()); });
  clock_.Advance(1100ms);  // five periods missed
  loop().RunUntilIdle();
  ASSERT_EQ(fired.size(), 1u);
  loop().RunFor(100ms);  // next period is the one at 1200 ms
  EXPECT_EQ(fired, (std::vector<Duration>{1100ms, 1200ms}));
}

TEST_F(RunLoopTest, OneShotFiresOnceAndCancelledOneNever) {
  int kept = 0, cancelled = 0;
  RunLoop::TimerId a = loop().AddTimer(100ms, 0ms, [&] { ++kept; });
  RunLoop::TimerId b = loop().AddTimer(100ms, 0ms, [&] { ++cancelled; });
  loop().RunFor(50ms);
  loop().CancelTimer(b);
  EXPECT_FALSE(loop().IsTimerActive(b));
  EXPECT_TRUE(loop().IsTimerActive(a));
  loop().RunFor(1s);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(loop().IsTimerActive(a));
  EXPECT_FALSE(loop().SetNextFire(a, 10ms));  // fired one-shots are gone
}

TEST_F(RunLoopTest, CancelInsideOwnCallback) {
  int fires = 0;
  RunLoop::TimerId id = 0;
  // Captures a vector so ASan sees a destroyed closure being used.
  std::vector<int> payload(16, 7);
  id = loop().AddTimer(10ms, 10ms, [&, payload] {
    ++fires;
    loop().CancelTimer(id);
    EXPECT_EQ(payload[15], 7);
  });
  loop().RunFor(100ms);
  EXPECT_EQ(fires, 1);
  EXPECT_FALSE(loop().IsTimerActive(id));
}

TEST_F(RunLoopTest, CancelOtherTimerDueInSamePass) {
  int second = 0;
  RunLoop::TimerId b = 0;
  loop().AddTimer(10ms, 0ms, [&] { loop().CancelTimer(b); });
  b = loop().AddTimer(10ms, 0ms, [&] { ++second; });
  loop().RunFor(20ms);
  EXPECT_EQ(second, 0);
}

TEST_F(RunLoopTest, TimerAddedInCallbackWaitsForALaterPass) {
  std::vector<std::pair<char, Duration>> log;
  loop().AddTimer(10ms, 0ms, [&] {
    log.push_back({'a', now()});
    loop().PostTask([&] { log.push_back({'T', now()}); });
    loop().AddTimer(0ms, 0ms, [&] { log.push_back({'c', now()}); });
    loop().AddTimer(5ms, 0ms, [&] { log.push_back({'d', now()}); });
  });
  loop().AddTimer(10ms, 0ms, [&] { log.push_back({'b', now()}); });
  loop().RunFor(100ms);
  // c is due at once but waits for the next pass: after b, which was due in
  // the same pass as a, and after the task a posted.
  EXPECT_EQ(log, (std::vector<std::pair<char, Duration>>{
                     {'a', 10ms}, {'b', 10ms}, {'T', 10ms}, {'c', 10ms}, {'d', 15ms}}));
}

TEST_F(RunLoopTest, SetNextFireMovesTheDate) {
  std::vector<Duration> fired;
  RunLoop::TimerId id = loop().AddTimer(100ms, 100ms, [&] { fired.push_back(now()); });
  EXPECT_TRUE(loop().SetNextFire(id, 30ms));
  loop().RunFor(250ms);
  // Period resumes from the moved date.
  EXPECT_EQ(fired, (std::vector<Duration>{30ms, 130ms, 230ms}));
  EXPECT_TRUE(loop().SetNextFire(id, 500ms));  // later than the period
  loop().RunFor(400ms);                        // to 650 ms
  EXPECT_EQ(fired.size(), 3u);
  loop().RunFor(100ms);
  EXPECT_EQ(fired.back(), 750ms);
  EXPECT_FALSE(loop().SetNextFire(12345, 1ms));
}

TEST_F(RunLoopTest, OneShotCanReArmItselfFromItsCallback) {
  std::vector<Duration> fired;
  RunLoop::TimerId id = 0;
  id = loop().AddTimer(10ms, 0ms, [&] {
    fired.push_back(now());
    if (fired.size() < 3) {
      EXPECT_TRUE(loop().SetNextFire(id, 50ms));
    }
  });
  loop().RunFor(1s);
  EXPECT_EQ(fired, (std::vector<Duration>{10ms, 60ms, 110ms}));
  EXPECT_FALSE(loop().IsTimerActive(id));
}

TEST_F(RunLoopTest, SameDeadlineFiresInCreationOrder) {
  std::vector<int> order;
  // The repeating one is rescheduled each time, yet keeps its place.
  loop().AddTimer(100ms, 100ms, [&] { order.push_back(1); });
  loop().AddTimer(200ms, 0ms, [&] { order.push_back(2); });
  loop().AddTimer(50ms, 150ms, [&] { order.push_back(3); });
  loop().RunFor(200ms);
  // 50: 3; 100: 1; 200: 1, 2, 3.
  EXPECT_EQ(order, (std::vector<int>{3, 1, 1, 2, 3}));
}

TEST_F(RunLoopTest, ModeFiltering) {
  int modal = 0, common = 0;
  loop().AddTimer(10ms, 10ms, [&] { ++modal; }, Mode::kModalPanel);
  loop().AddTimer(10ms, 10ms, [&] { ++common; }, Mode::kCommon);
  loop().RunFor(100ms, Mode::kDefault);
  EXPECT_EQ(modal, 0);
  EXPECT_EQ(common, 10);
  loop().RunFor(100ms, Mode::kModalPanel);
  // Left behind since 10 ms: fires once at 100 ms, then on its period.
  EXPECT_EQ(modal, 11);
  EXPECT_EQ(common, 20);
  loop().RunFor(100ms, Mode::kEventTracking);
  EXPECT_EQ(common, 30);
}

TEST_F(RunLoopTest, PostedTasksRunInAnyModeInOrder) {
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) loop().PostTask([&, i] { order.push_back(i); });
  loop().RunUntilIdle(Mode::kEventTracking);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(now(), 0ms);
}

TEST_F(RunLoopTest, ANestedRunInsideATaskRunsTheTasksBehindIt) {
  std::vector<int> order;
  loop().PostTask([&] {
    order.push_back(0);
    loop().RunUntilIdle();
    order.push_back(9);
  });
  for (int i = 1; i <= 3; ++i) loop().PostTask([&, i] { order.push_back(i); });
  loop().RunUntilIdle();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 9}));
  EXPECT_FALSE(loop().HasPendingTasks());
}

TEST_F(RunLoopTest, AStopInsideATaskLeavesTheRestForTheNextRun) {
  std::vector<int> order;
  loop().PostTask([&] {
    order.push_back(0);
    loop().Stop();
  });
  for (int i = 1; i <= 2; ++i) loop().PostTask([&, i] { order.push_back(i); });
  loop().RunFor(1s);
  EXPECT_EQ(order, (std::vector<int>{0}));
  EXPECT_TRUE(loop().HasPendingTasks());
  loop().RunUntilIdle();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(RunLoopTest, RunUntilIdleDoesNotMoveTheClock) {
  int fired = 0;
  loop().AddTimer(0ms, 0ms, [&] { ++fired; });
  loop().AddTimer(1ms, 0ms, [&] { ++fired; });
  loop().PostTask([&] { loop().AddTimer(0ms, 0ms, [&] { ++fired; }); });
  loop().RunUntilIdle();
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(now(), 0ms);
}

TEST_F(RunLoopTest, RunPostedTasksRunsTheTasksAndWhatTheyPostButNoTimer) {
  std::vector<std::string> log;
  loop().AddTimer(0ms, 0ms, [&] {
    log.push_back("timer");
    loop().PostTask([&] {
      log.push_back("task 1");
      loop().PostTask([&] { log.push_back("task 2"); });
    });
    loop().AddTimer(0ms, 0ms, [&] { log.push_back("due now"); });
    // From inside the timer's callback: its task and the one that posts
    // run before it goes on; the timer due now waits for the loop.
    loop().RunPostedTasks();
    log.push_back("timer goes on");
  });
  loop().AddTimer(5ms, 0ms, [&] { log.push_back("later"); });
  loop().RunFor(0ms);
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "task 1", "task 2", "timer goes on", "due now"}));
  EXPECT_EQ(now(), 0ms);
  EXPECT_FALSE(loop().HasPendingTasks());
}

TEST_F(RunLoopTest, NestedRunStopsInnermostOnly) {
  std::vector<std::string> log;
  loop().AddTimer(100ms, 0ms, [&] {
    log.push_back("outer@" + std::to_string(now() / 1ms));
    EXPECT_EQ(loop().CurrentMode(), Mode::kDefault);
    // A modal run inside a callback; a default-mode timer must not fire in it.
    loop().AddTimer(10ms, 0ms, [&] { log.push_back("default-only"); }, Mode::kDefault);
    loop().AddTimer(50ms, 0ms, [&] {
      log.push_back("modal@" + std::to_string(now() / 1ms));
      EXPECT_EQ(loop().CurrentMode(), Mode::kModalPanel);
      loop().Stop();
    }, Mode::kModalPanel);
    loop().Run(Mode::kModalPanel);
    log.push_back("back@" + std::to_string(now() / 1ms));
  });
  int after = 0;
  loop().AddTimer(300ms, 0ms, [&] { ++after; });
  loop().RunFor(1s);
  EXPECT_EQ(log, (std::vector<std::string>{"outer@100", "modal@150", "back@150",
                                           "default-only"}));
  EXPECT_EQ(after, 1);  // the outer RunFor went on to its end
  EXPECT_EQ(now(), 1s);
  EXPECT_FALSE(loop().IsRunning());
}

TEST_F(RunLoopTest, StopFromTaskEndsRunForEarly) {
  int later = 0;
  loop().AddTimer(100ms, 0ms, [&] { loop().Stop(); });
  loop().AddTimer(100ms, 0ms, [&] { ++later; });  // same pass, after Stop
  loop().RunFor(1s);
  EXPECT_EQ(now(), 100ms);
  EXPECT_EQ(later, 0);
  loop().RunUntilIdle();
  EXPECT_EQ(later, 1);  // still due, not lost
}

TEST_F(RunLoopTest, ScopedTimerCancelsOnDestruction) {
  int fires = 0;
  {
    ScopedTimer t(loop(), 10ms, 10ms, [&] { ++fires; });
    loop().RunFor(25ms);
    EXPECT_TRUE(t.IsActive());
    ScopedTimer moved = std::move(t);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(moved.IsActive());
  }
  loop().RunFor(100ms);
  EXPECT_EQ(fires, 2);
}

TEST_F(RunLoopTest, SetClockKeepsRemainingDelay) {
  int fired = 0;
  loop().AddTimer(100ms, 0ms, [&] { ++fired; });
  ManualClock other;
  other.Set(10s);
  loop().SetClock(&other);
  loop().RunFor(99ms);
  EXPECT_EQ(fired, 0);
  loop().RunFor(1ms);
  EXPECT_EQ(fired, 1);
  loop().SetClock(&clock_);
}

TEST_F(RunLoopTest, FdSourceFiresWhenReadableAndNotAfterRemoval) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
  int calls = 0;
  int last = 0;
  RunLoop::SourceId id = loop().AddFdSource(p[0], RunLoop::kReadable, [&](int ev) {
    ++calls;
    last = ev;
    char buf[8];
    while (read(p[0], buf, sizeof buf) > 0) {
    }
  });
  loop().RunUntilIdle();
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(write(p[1], "x", 1), 1);
  loop().RunUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last, RunLoop::kReadable);
  loop().RemoveFdSource(id);
  ASSERT_EQ(write(p[1], "y", 1), 1);
  loop().RunFor(10ms);
  EXPECT_EQ(calls, 1);
  close(p[0]);
  close(p[1]);
}

TEST_F(RunLoopTest, FdSourceInterestCanChange) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
  int calls = 0, seen = 0;
  RunLoop::SourceId w = 0;
  // Waits for nothing until asked; then drops its interest after one call,
  // as a bus connection does once its output is flushed.
  w = loop().AddFdSource(p[1], 0, [&](int ev) {
    ++calls;
    seen |= ev;
    loop().SetFdSourceEvents(w, 0);
  });
  loop().RunUntilIdle();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(loop().SetFdSourceEvents(w, RunLoop::kWritable));
  EXPECT_FALSE(loop().SetFdSourceEvents(999, RunLoop::kWritable));
  loop().RunUntilIdle();
  loop().RunUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, RunLoop::kWritable);
  loop().RemoveFdSource(w);
  close(p[0]);
  close(p[1]);
}

TEST_F(RunLoopTest, FdSourceHangUpAndModes) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
  int seen = -1;
  RunLoop::SourceId r = loop().AddFdSource(
      p[0], RunLoop::kReadable, [&](int ev) { seen = ev; }, Mode::kEventTracking);
  close(p[1]);  // hang-up on the read end
  loop().RunUntilIdle(Mode::kDefault);
  EXPECT_EQ(seen, -1);  // an event-tracking source idles in the default mode
  loop().RunUntilIdle(Mode::kEventTracking);
  // Reported as readable too, so the reader goes on to see end of file.
  EXPECT_EQ(seen, RunLoop::kReadable | RunLoop::kError);
  // Stays ready for ever, yet holds neither the clock nor RunFor back.
  int ticks = 0;
  loop().AddTimer(10ms, 10ms, [&] { ++ticks; });
  loop().RunFor(50ms, Mode::kEventTracking);
  EXPECT_EQ(ticks, 5);
  loop().RemoveFdSource(r);
  close(p[0]);
}

TEST_F(RunLoopTest, ClosedFdSourceIsDroppedAfterReportingError) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  close(p[1]);
  int calls = 0, last = 0;
  loop().AddFdSource(p[0], RunLoop::kReadable, [&](int ev) {
    ++calls;
    last = ev;
  });
  close(p[0]);  // closed under the loop
  loop().RunUntilIdle();
  loop().RunUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(last & RunLoop::kError);
}

TEST_F(RunLoopTest, RemoveSourceFromItsOwnCallback) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
  ASSERT_EQ(write(p[1], "x", 1), 1);
  int calls = 0;
  RunLoop::SourceId id = 0;
  std::vector<int> payload(8, 3);
  id = loop().AddFdSource(p[0], RunLoop::kReadable, [&, payload](int) {
    ++calls;
    loop().RemoveFdSource(id);
    EXPECT_EQ(payload[7], 3);
  });
  loop().RunUntilIdle();
  loop().RunUntilIdle();
  EXPECT_EQ(calls, 1);
  close(p[0]);
  close(p[1]);
}

TEST_F(RunLoopTest, ResetDropsEverything) {
  int fired = 0;
  loop().AddTimer(1ms, 0ms, [&] { ++fired; });
  loop().PostTask([&] { ++fired; });
  RunLoop::ResetForTesting();
  loop().SetClock(&clock_);
  loop().RunFor(1s);
  EXPECT_EQ(fired, 0);
}

// Tells another thread when the loop is about to block with no time limit.
class SignallingWaiter : public RunLoopWaiter {
 public:
  int Wait(std::span<pollfd> fds, Duration timeout) override {
    if (timeout < Duration::zero()) blocking = true;
    int n = ppoll(fds.data(), fds.size(), nullptr, nullptr);
    return n < 0 ? 0 : n;
  }
  std::atomic<bool> blocking{false};
};

// Real clock: the loop blocks in its wait until the other thread's task (or
// Stop) arrives.
TEST(RunLoopThreadTest, PostTaskAndStopFromAnotherThreadWakeBlockedRun) {
  RunLoop::ResetForTesting();
  RunLoop& loop = RunLoop::Current();
  for (bool by_task : {true, false}) {
    SCOPED_TRACE(by_task ? "task" : "stop");
    SignallingWaiter waiter;
    loop.SetWaiter(&waiter);
    bool ran = false;
    std::thread other([&] {
      while (!waiter.blocking) std::this_thread::yield();
      if (!by_task) {
        loop.Stop();
        return;
      }
      loop.PostTask([&] {
        ran = true;
        loop.Stop();
      });
    });
    loop.Run();
    other.join();
    EXPECT_EQ(ran, by_task);
    EXPECT_FALSE(loop.IsRunning());
  }
  RunLoop::ResetForTesting();
}

// Runs a toolkit-style callback inside the wait, then waits as a toolkit
// would: until an fd is ready or the time is up.
class CallbackWaiter : public RunLoopWaiter {
 public:
  int Wait(std::span<pollfd> fds, Duration timeout) override {
    if (callback) std::exchange(callback, nullptr)();
    int n = poll(fds.data(), fds.size(), timeout < Duration::zero() ? -1 : int(timeout / 1ms));
    return n < 0 ? 0 : n;
  }
  std::function<void()> callback;
};

// Real clock: work a waiter's callback adds ends the wait it was added in.
TEST(RunLoopThreadTest, WorkAddedInsideTheWaiterEndsTheWait) {
  RunLoop::ResetForTesting();
  RunLoop& loop = RunLoop::Current();
  CallbackWaiter waiter;
  loop.SetWaiter(&waiter);
  const std::function<void(std::function<void()>)> adders[] = {
      [&](std::function<void()> fn) { loop.PostTask(fn); },
      [&](std::function<void()> fn) { loop.AddTimer(0ms, 0ms, fn); },
  };
  for (const auto& add : adders) {
    bool ran = false;
    waiter.callback = [&] {
      add([&] {
        ran = true;
        loop.Stop();
      });
    };
    loop.Run();
    EXPECT_TRUE(ran);
  }
  RunLoop::ResetForTesting();
}

TEST(RunLoopThreadTest, EachThreadHasItsOwnLoopAndMainIsTheMainThreads) {
  RunLoop* here = &RunLoop::Current();
  EXPECT_EQ(here, &RunLoop::Main());  // gtest runs on the main thread
  RunLoop* there = nullptr;
  RunLoop* main_seen = nullptr;
  std::thread t([&] {
    there = &RunLoop::Current();
    main_seen = &RunLoop::Main();
    // A loop of its own that works without the main one.
    int n = 0;
    there->PostTask([&] { ++n; });
    there->RunUntilIdle();
    EXPECT_EQ(n, 1);
  });
  t.join();
  EXPECT_NE(there, here);
  EXPECT_EQ(main_seen, here);
}

// A waiter standing in for a toolkit's main context: every wait goes through it.
class CountingWaiter : public RunLoopWaiter {
 public:
  int Wait(std::span<pollfd> fds, Duration timeout) override {
    ++calls;
    saw_wake_fd = !fds.empty();
    return poll(fds.data(), fds.size(), timeout < Duration::zero() ? -1 : int(timeout / 1ms));
  }
  int calls = 0;
  bool saw_wake_fd = false;
};

TEST_F(RunLoopTest, WaiterIsUsedAndTimersBehaveTheSame) {
  CountingWaiter waiter;
  loop().SetWaiter(&waiter);
  int fires = 0;
  loop().AddTimer(200ms, 200ms, [&] { ++fires; });
  loop().RunFor(1s);
  EXPECT_EQ(fires, 5);
  EXPECT_GT(waiter.calls, 0);
  EXPECT_TRUE(waiter.saw_wake_fd);
  loop().SetWaiter(nullptr);
}

// Run on a manual clock looks at its fds sparingly, but never leaves one
// that is ready behind a long leap of the clock: a pipe written by a task
// stops the run before the far timer, however soon after the last look.
TEST_F(RunLoopTest, AReadyFdIsSeenBeforeTheManualClockLeapsToAFarTimer) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
  bool far_fired = false;
  loop().AddTimer(std::chrono::hours(1), 0ms, [&] {
    far_fired = true;
    loop().Stop();
  });
  loop().AddFdSource(p[0], RunLoop::kReadable, [&](int) {
    char buf[8];
    while (read(p[0], buf, sizeof buf) > 0) {
    }
    loop().Stop();
  });
  for (int round = 0; round < 2; ++round) {
    loop().PostTask([&] { ASSERT_EQ(write(p[1], "x", 1), 1); });
    loop().Run();
    EXPECT_FALSE(far_fired) << round;
    EXPECT_EQ(now(), Duration(0)) << round;
  }
  close(p[0]);
  close(p[1]);
}


// A timer with leeway shares the wake of a timer close before it; alone it
// fires on its date, and a repeating one keeps its schedule. The system
// clock: the dates are far apart, so a loaded machine cannot blur them.
TEST(RunLoopLeewayTest, ATimerWithLeewaySharesAnEarlierWakeAndKeepsItsSchedule) {
  RunLoop::ResetForTesting();
  RunLoop& loop = RunLoop::Current();
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Due at 30 s, but may come 60 s early: it runs on the 20 ms timer's wake.
  bool early = false;
  loop.SetLeeway(loop.AddTimer(30s, 0ms, [&] { early = true; }), 60s);
  bool plain_late = false;  // the same without leeway waits for its date
  loop.AddTimer(30s, 0ms, [&] { plain_late = true; });
  loop.AddTimer(20ms, 0ms, [] {});
  loop.RunFor(500ms);
  EXPECT_TRUE(early);
  EXPECT_FALSE(plain_late);

  // Alone, it fires no earlier than its date.
  RunLoop::ResetForTesting();
  Clock::time_point fired_at{};
  // (Its date lies well past the leeway, so a slow start of the run, itself
  // a wake, cannot fall inside it.)
  const auto alone = Clock::now();
  loop.SetLeeway(loop.AddTimer(400ms, 0ms, [&] { fired_at = Clock::now(); }), 40ms);
  loop.RunFor(800ms);
  ASSERT_NE(fired_at, Clock::time_point{});
  EXPECT_GE(fired_at - alone, 400ms);

  // A repeating one served early keeps its dates: 10 s, 20 s, ... (from
  // the first, 20 ms wake it would be due again by the 60 ms one).
  RunLoop::ResetForTesting();
  int repeats = 0;
  loop.SetLeeway(loop.AddTimer(10s, 10s, [&] { ++repeats; }), 9990ms);
  loop.AddTimer(20ms, 0ms, [] {});
  loop.AddTimer(60ms, 0ms, [] {});
  loop.RunFor(300ms);
  EXPECT_EQ(repeats, 1);
  EXPECT_LT(Clock::now() - start, 10s);
  RunLoop::ResetForTesting();
}

// On a manual clock the leeway is not used: dates stay exact.
TEST_F(RunLoopTest, AManualClockFiresATimerWithLeewayOnItsDate) {
  std::vector<Duration> fired;
  loop().AddTimer(30ms, 0ms, [&] { fired.push_back(now()); });
  EXPECT_FALSE(loop().SetLeeway(12345, 5ms));
  EXPECT_TRUE(loop().SetLeeway(loop().AddTimer(40ms, 0ms, [&] { fired.push_back(now()); }), 20ms));
  loop().RunFor(35ms);
  EXPECT_EQ(fired, (std::vector<Duration>{30ms}));
  loop().RunFor(10ms);
  EXPECT_EQ(fired, (std::vector<Duration>{30ms, 40ms}));
}

}  // namespace
}  // namespace platform

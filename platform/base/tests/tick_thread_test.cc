// The 1 ms threads: stepped by a manual clock they run exactly what is due
// and nothing else; a tick sleeps as long as it asks and a wake brings it
// on; free-running they end on request without waiting for the clock.
#include "platform/base/tick_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/process_clock.h"

namespace {

using namespace std::chrono_literals;
using platform::TickThread;
using platform::TickThreadStepper;

TEST(TickThread, SteppedThreadsTickOncePerMillisecondInTurn) {
  platform::ManualClock clock;
  clock.Set(1000s);
  TickThreadStepper stepper(clock);
  std::vector<int> order;  // appended by both threads, never at once
  std::vector<platform::Duration> times;
  EXPECT_FALSE(stepper.HasThreads());
  TickThread a, b;
  a.Start(1ms, [&] {
    order.push_back(1);
    times.push_back(clock.Now());
  });
  b.Start(1ms, [&] { order.push_back(2); });
  EXPECT_TRUE(stepper.HasThreads());
  EXPECT_TRUE(order.empty());  // nothing runs before the first step
  stepper.RunFor(10ms);
  ASSERT_GE(times.size(), 10u);
  EXPECT_EQ(times.back(), 1000s + 10ms);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_LE(times[i] - times[i - 1], 1ms);
  // Each step runs a's due ticks, then b's: the two never interleave otherwise.
  size_t ones = 0;
  for (int v : order) ones += v == 1;
  EXPECT_EQ(ones * 2, order.size());
  EXPECT_EQ(order.front(), 1);
  EXPECT_EQ(order.back(), 2);
  const size_t before = order.size();
  stepper.RunFor(0ms);  // the clock stays: nothing new is due
  EXPECT_EQ(order.size(), before);
}

TEST(TickThread, TheFinalTickRunsWithoutTheClockMoving) {
  for (bool stepped : {false, true}) {
    SCOPED_TRACE(stepped ? "stepped" : "free");
    platform::ManualClock clock;
    clock.Set(5s);
    std::unique_ptr<TickThreadStepper> stepper;
    if (stepped) stepper = std::make_unique<TickThreadStepper>(clock);
    // Free-running on a frozen process clock, the timer never comes due.
    platform::SetProcessClock(&clock);
    std::atomic<int> ticks{0};
    std::atomic<bool> end{false};
    TickThread t;
    t.Start(1ms, [&] {
      ++ticks;
      if (end) t.Quit();
    });
    EXPECT_TRUE(t.running());
    EXPECT_NE(t.loop(), nullptr);
    end = true;
    t.RunOnceAndJoin();
    EXPECT_FALSE(t.running());
    EXPECT_GE(ticks.load(), 1);
    platform::ResetProcessClockForTesting();
  }
}

TEST(TickThread, DestroyingARunningThreadEndsItWithoutATick) {
  platform::ManualClock clock;
  TickThreadStepper stepper(clock);
  std::atomic<int> ticks{0};
  {
    TickThread t;
    t.Start(1ms, [&] { ++ticks; });
  }
  EXPECT_EQ(ticks.load(), 0);
}

// One stepped thread told to quit by another's tick, between its own
// steps: it ends at the next step, without another tick.
TEST(TickThread, ASteppedThreadToldToQuitBetweenItsStepsEndsAtTheNext) {
  platform::ManualClock clock;
  clock.Set(3s);
  TickThreadStepper stepper(clock);
  int a_ticks = 0, b_ticks = 0;
  TickThread a, b;
  b.Start(1ms, [&] { ++b_ticks; });
  a.Start(1ms, [&] {
    if (++a_ticks == 3) b.Quit();
  });
  stepper.RunFor(3ms);  // the first ticks come at the first step
  ASSERT_EQ(a_ticks, 3);
  EXPECT_EQ(b_ticks, 3);  // b steps before a in each round
  stepper.RunDue();
  EXPECT_FALSE(b.running());
  EXPECT_EQ(b.loop(), nullptr);
  EXPECT_TRUE(a.running());
  stepper.RunFor(5ms);
  EXPECT_EQ(b_ticks, 3);
  EXPECT_EQ(a_ticks, 8);
}

// A stepped thread told to quit by one of its own timers inside a step
// runs none of the timers that step still had due, nor any later one.
TEST(TickThread, ASteppedThreadQuitByATimerInsideAStepRunsNoneOfItsLaterTimers) {
  platform::ManualClock clock;
  clock.Set(2s);
  TickThreadStepper stepper(clock);
  int ticks = 0;
  std::vector<std::string> ran;
  TickThread t;
  t.Start(1ms, [&] {
    if (++ticks != 1) return;
    // Three timers due together 3 ms on, in the order added, and one after.
    platform::RunLoop& loop = platform::RunLoop::Current();
    loop.AddTimer(3ms, 0ms, [&] { ran.push_back("before"); });
    loop.AddTimer(3ms, 0ms, [&] {
      ran.push_back("quit");
      t.Quit();
    });
    loop.AddTimer(3ms, 0ms, [&] { ran.push_back("after"); });
    loop.AddTimer(4ms, 0ms, [&] { ran.push_back("later"); });
  });
  stepper.RunFor(10ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"before", "quit"}));
  EXPECT_FALSE(t.running());
  // The tick of the quit's own time, the oldest timer there, came before it.
  EXPECT_EQ(ticks, 4);
}

// The same inside a stretch: stepped by an attached loop to a time past
// three of its timers (one step runs them all, moving the clock itself),
// the first of which quits it, the thread runs neither of the other two.
TEST(TickThread, ASteppedThreadQuitByTheFirstTimerOfAStretchRunsNoneOfTheOthers) {
  platform::ManualClock clock;
  clock.Set(6s);
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  std::vector<std::string> ran;
  {
    TickThreadStepper stepper(clock);
    stepper.Attach(loop);
    TickThread t;
    t.Start(1ms, [&] {
      ran.push_back("tick");
      // Nothing but the timers below until the end of the loop's run.
      t.SetNextTick(TickThread::kUntilWoken);
      platform::RunLoop& its = platform::RunLoop::Current();
      its.AddTimer(3ms, 0ms, [&] {
        ran.push_back("quit");
        t.Quit();
      });
      its.AddTimer(4ms, 0ms, [&] { ran.push_back("second"); });
      its.AddTimer(5ms, 0ms, [&] { ran.push_back("third"); });
    });
    loop.RunFor(100ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"tick", "quit"}));
    EXPECT_FALSE(t.running());
    EXPECT_EQ(clock.Now(), 6s + 100ms);
  }
  platform::RunLoop::ResetForTesting();
}

// Destroyed from another thread while the stepping thread is inside one
// of its steps: the destruction waits for that step to end, and the
// thread runs no more.
TEST(TickThread, DestroyedFromAnotherThreadWhileBeingStepped) {
  platform::ManualClock clock;
  clock.Set(4s);
  TickThreadStepper stepper(clock);
  auto t = std::make_unique<TickThread>();
  std::atomic<int> ticks{0};
  std::promise<void> in_step, destroying;
  std::shared_future<void> destroy_begun = destroying.get_future().share();
  t->Start(1ms, [&] {
    if (++ticks != 3) return;
    // The rest of this step runs while the other thread destroys it.
    in_step.set_value();
    destroy_begun.wait_for(60s);
  });
  std::atomic<bool> gone{false};
  std::thread destroyer([&, stepping = in_step.get_future()]() mutable {
    stepping.wait_for(60s);
    destroying.set_value();
    t.reset();
    gone = true;
  });
  // A bound only a hang reaches.
  for (long step = 0; !gone.load() && step < 100'000'000; ++step) stepper.RunFor(1ms);
  destroyer.join();
  ASSERT_TRUE(gone.load());
  // Steps that took the thread before the destruction did may have ticked.
  const int ticked = ticks.load();
  EXPECT_GE(ticked, 3);
  stepper.RunFor(10ms);
  EXPECT_EQ(ticks.load(), ticked);
  EXPECT_FALSE(stepper.HasThreads());
}

// A tick that asks for its next run: 5 ms on, then only when woken.
struct SleepyTick {
  explicit SleepyTick(platform::ManualClock& c) : clock(c) {}
  void Start() {
    thread.Start(1ms, [this] {
      times.push_back(clock.Now());
      thread.SetNextTick(times.size() < 3 ? platform::Duration(5ms) : TickThread::kUntilWoken);
    });
  }
  platform::ManualClock& clock;
  std::vector<platform::Duration> times;
  TickThread thread;
};

TEST(TickThread, ASteppedTickSleepsAsAskedAndAWakeBringsItOn) {
  platform::ManualClock clock;
  clock.Set(100s);
  TickThreadStepper stepper(clock);
  SleepyTick t(clock);
  t.Start();
  stepper.RunFor(40ms);
  EXPECT_EQ(t.times, (std::vector<platform::Duration>{100s + 1ms, 100s + 6ms, 100s + 11ms}));
  EXPECT_EQ(stepper.NextDue(), platform::Duration::max());
  t.thread.Wake();
  t.thread.Wake();  // one wake on its way is enough
  EXPECT_EQ(stepper.NextDue(), clock.Now());
  stepper.RunDue();
  ASSERT_EQ(t.times.size(), 4u);
  EXPECT_EQ(t.times.back(), 100s + 40ms);
  stepper.RunFor(20ms);
  EXPECT_EQ(t.times.size(), 4u);
}

TEST(TickThread, AnAttachedStepperRunsTheThreadsAtTheirTimesOnTheLoopsClock) {
  platform::ManualClock clock;
  clock.Set(7s);
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  {
    TickThreadStepper stepper(clock);
    stepper.Attach(loop);
    SleepyTick t(clock);
    t.Start();
    // The loop's own timer sees each time the clock stops at.
    std::vector<platform::Duration> stops;
    platform::ScopedTimer probe(loop, 2ms, 0ms, [&] {
      stops.push_back(clock.Now());
      t.thread.Wake();  // from the stepping thread, in one of its callbacks
    });
    loop.RunFor(100ms);
    EXPECT_EQ(t.times, (std::vector<platform::Duration>{7s, 7s + 2ms, 7s + 7ms}));
    EXPECT_EQ(stops, std::vector<platform::Duration>{7s + 2ms});
    EXPECT_EQ(clock.Now(), 7s + 100ms);
  }
  platform::RunLoop::ResetForTesting();
}

TEST(TickThread, AFreeRunningTickAskedToSleepRunsOnWake) {
  platform::ManualClock clock;  // frozen: no timer on it ever comes due
  platform::SetProcessClock(&clock);
  std::atomic<int> ticks{0};
  std::promise<void> first, second;
  std::atomic<bool> end{false};
  TickThread t;
  t.Start(1ms, [&] {
    if (end) {
      t.Quit();
      return;
    }
    const int n = ++ticks;
    if (n == 1) first.set_value();
    if (n == 2) second.set_value();
    t.SetNextTick(TickThread::kUntilWoken);
  });
  ASSERT_EQ(first.get_future().wait_for(60s), std::future_status::ready);
  t.Wake();
  EXPECT_EQ(second.get_future().wait_for(60s), std::future_status::ready);
  EXPECT_EQ(ticks.load(), 2);
  end = true;
  t.RunOnceAndJoin();
  platform::ResetProcessClockForTesting();
}

}  // namespace

namespace {

// Stepped, a tick thread is no system thread: its ticks, and what is
// posted to its loop (from any thread), run on the stepping thread, with
// its own loop the current one there; the stepping thread's loop is its
// own again after. Destroying it from another thread waits for a step in
// progress and ends it.
TEST(TickThread, ASteppedThreadRunsOnTheSteppingThreadOnALoopOfItsOwn) {
  platform::ManualClock clock;
  clock.Set(3s);
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& mine = platform::RunLoop::Current();
  auto stepper = std::make_unique<TickThreadStepper>(clock);
  auto t = std::make_unique<TickThread>();
  std::vector<std::thread::id> ran_on;
  std::vector<const platform::RunLoop*> loops;
  int posted = 0;
  t->Start(2ms, [&] {
    ran_on.push_back(std::this_thread::get_id());
    loops.push_back(&platform::RunLoop::Current());
    if (ran_on.size() == 1) platform::RunLoop::Current().PostTask([&] { ++posted; });
  });
  platform::RunLoop* its = t->loop();
  ASSERT_NE(its, nullptr);
  EXPECT_NE(its, &mine);
  stepper->RunFor(5ms);
  ASSERT_EQ(ran_on.size(), 3u);  // at 0, 2 and 4 ms
  for (size_t i = 0; i < ran_on.size(); ++i) {
    EXPECT_EQ(ran_on[i], std::this_thread::get_id()) << i;
    EXPECT_EQ(loops[i], its) << i;
  }
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(&platform::RunLoop::Current(), &mine);
  // A task posted from another thread runs at the next step, here.
  std::thread::id task_on;
  std::thread([&] { its->PostTask([&] { task_on = std::this_thread::get_id(); }); }).join();
  EXPECT_EQ(stepper->NextDue(), clock.Now());
  stepper->RunDue();
  EXPECT_EQ(task_on, std::this_thread::get_id());
  // Ended from another thread, it runs no more and is no longer stepped.
  std::thread([&] { t.reset(); }).join();
  EXPECT_FALSE(stepper->HasThreads());
  stepper->RunFor(10ms);
  EXPECT_EQ(ran_on.size(), 3u);
  stepper.reset();
  platform::RunLoop::ResetForTesting();
}

}  // namespace

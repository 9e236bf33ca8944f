// The 1 ms threads: stepped by a manual clock they run exactly what is due
// and nothing else; a tick sleeps as long as it asks and a wake brings it
// on; free-running they end on request without waiting for the clock.
#include "platform/base/tick_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

#include <sched.h>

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

// The CPUs a thread may run on, as a list.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &set)) cpus.push_back(i);
  return cpus;
}

bool AllowOnly(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

// The test program's CPUs, as it started (a stepper that kept its thread's
// would leave the tests after it fewer).
const std::vector<int> kStartCpus = AllowedCpus();

TEST(TickThread, AnAttachedStepperKeepsItsThreadsOnOneCpuAndGivesItsCpusBack) {
  const std::vector<int> all = kStartCpus;
  if (all.size() < 2) GTEST_SKIP() << "needs two CPUs";
  ASSERT_TRUE(AllowOnly(all));
  const int a = all[0], b = all[1];
  platform::ManualClock clock;
  clock.Set(3s);
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  std::vector<int> tick_cpus;
  std::vector<int> attached;
  {
    TickThreadStepper stepper(clock);
    // The tick thread starts on a, the stepping thread goes on from b.
    ASSERT_TRUE(AllowOnly({a}));
    TickThread t;
    t.Start(1ms, [&] { tick_cpus.push_back(sched_getcpu()); });
    ASSERT_TRUE(AllowOnly({b}));
    ASSERT_TRUE(AllowOnly({a, b}));
    stepper.Attach(loop);
    attached = AllowedCpus();
    loop.RunFor(5ms);
    ASSERT_EQ(attached.size(), 1u);
    ASSERT_FALSE(tick_cpus.empty());
    for (int cpu : tick_cpus) EXPECT_EQ(cpu, attached[0]);
  }
  EXPECT_EQ(AllowedCpus(), (std::vector<int>{a, b}));
  ASSERT_TRUE(AllowOnly(all));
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

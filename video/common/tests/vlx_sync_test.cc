// Waits on a ManualClock that is the process clock: a move returns only
// after every timed waiter looked at the clock again, so nothing sleeps.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "outside/util/cm_clock_condition.h"
#include "platform/base/process_clock.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_event.h"
#include "video/common/vlx_task_base.h"
#include "video/common/vlx_trace_testing.h"

namespace {

using namespace std::chrono_literals;
using VLX_::CCmTimeValue;

// Installs a ManualClock as the process clock, so a timeout passes only when a test moves the
// clock. TearDown uninstalls it while clock_ still exists.
class VlxSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a 1500 ms wait the microsecond parts add up to 700000 + 500000 = 1200000, so the
    // deadline is 3 s 200000 us.
    clock_.Set(1700ms);  // microseconds above 500000: the deadline carries a second
    platform::SetProcessClock(&clock_);
  }
  void TearDown() override { platform::ResetProcessClockForTesting(); }

  // Runs wait on a thread; returns once it waits for its deadline.
  std::thread Waiting(std::atomic<int>& result, std::function<int()> wait) {
    // The callable is copied because the parameter is gone once Waiting returns; result is only
    // referenced, so the caller must join before it goes out of scope.
    std::thread t([&result, wait] { result = wait(); });
    // Moving the clock before the thread has fixed its deadline would push that deadline later,
    // and the test's advances would no longer reach it.
    CCmClockCondition::WaitForTimedWaitersForTesting(1);
    return t;
  }

  platform::ManualClock clock_;
};

// A value no wait here returns, so reading it back shows that the waiter has not finished.
constexpr int kPending = 12345;

TEST_F(VlxSyncTest, EventWaitTimesOutOnceTheClockPassesItsDeadline) {
  CVlxEvent event;
  std::atomic<int> result{kPending};
  std::thread t = Waiting(result, [&] { return event.wait(1500); });
  // One millisecond short of the deadline. Reaching the deadline exactly, as the next advance
  // does, already counts as a timeout.
  clock_.Advance(1499ms);
  EXPECT_EQ(result.load(), kPending);
  clock_.Advance(1ms);
  t.join();
  EXPECT_EQ(result.load(), -1);

  std::atomic<int> slept{kPending};
  // Nothing can signal this wait, so a completed sleep reports the same -1 as a timeout.
  std::thread s = Waiting(slept, [] { return CVlxEvent::msleep(20); });
  clock_.Advance(20ms);
  s.join();
  EXPECT_EQ(slept.load(), -1);
}

TEST_F(VlxSyncTest, ASignalledEventStaysSignalledUntilReset) {
  CVlxEvent event;
  EXPECT_EQ(event.wait(0), -1);
  event.signal();
  EXPECT_EQ(event.wait(0), 0);
  EXPECT_EQ(event.wait(-1), 0);
  EXPECT_EQ(event.wait(1500), 0);
  event.reset();
  EXPECT_EQ(event.wait(0), -1);

  std::atomic<int> result{kPending};
  std::thread t = Waiting(result, [&] { return event.wait(1500); });
  event.signal();
  t.join();
  EXPECT_EQ(result.load(), 0);
  // The event is still signalled when destroyed. A wait on it then gives -2, distinct from the
  // timeout's -1, and create brings it back unsignalled.
  event.destroy();
  EXPECT_EQ(event.wait(0), -2);
  EXPECT_EQ(event.create(), 0);
  EXPECT_EQ(event.wait(0), -1);
}

TEST_F(VlxSyncTest, ConditionWaitOfOneAndAHalfSecondsTimesOut) {
  CVlxMutex mutex;
  VLX_::ComConditionVariable cond(mutex);
  std::atomic<int> result{kPending};
  std::thread t = Waiting(result, [&] {
    // The mutex is locked on the waiting thread, as a condition wait requires.
    CVlxMutexGuardT<CVlxMutex> guard(mutex);
    const CCmTimeValue timeout(0, 1500000);
    return cond.Wait(&timeout);
  });
  clock_.Advance(1s);
  clock_.Advance(499ms);
  EXPECT_EQ(result.load(), kPending);
  clock_.Advance(1ms);
  t.join();
  EXPECT_EQ(result.load(), VLX_E_TIMEOUT);

  CVlxMutexGuardT<CVlxMutex> guard(mutex);
  // Nobody moves the clock during these waits, so a zero or negative timeout has to expire by
  // itself or the test would hang.
  for (const CCmTimeValue& v : {CCmTimeValue(0, 0), CCmTimeValue(-1, 0)}) {
    EXPECT_EQ(cond.Wait(&v), VLX_E_TIMEOUT);
  }
}

TEST_F(VlxSyncTest, ResetModesAndPulse) {
  const CCmTimeValue none(0, 0);  // would block: expires at once
  // waits holds one expected result for each "w" in ops, in order; the results of "s" and "p" are
  // checked as they run.
  struct Step {
    const char* what;
    bool manual;
    std::vector<std::string> ops;  // s signal, p pulse, w wait → result
    std::vector<int32_t> waits;
  };
  const Step steps[] = {
      {"auto: a signal with nobody waiting serves one wait", false, {"s", "w", "w"}, {0, VLX_E_TIMEOUT}},
      {"manual: every wait returns until Pulse", true, {"s", "w", "w", "w", "p", "w"}, {0, 0, 0, VLX_E_TIMEOUT}},
      {"auto: Pulse with nobody waiting leaves it unsignalled", false, {"p", "w", "s", "p", "w"},
       {VLX_E_TIMEOUT, VLX_E_TIMEOUT}},
      {"manual: Pulse with nobody waiting wakes nobody", true, {"p", "w"}, {VLX_E_TIMEOUT}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    VLX_::ComEvent event(step.manual, false);
    std::vector<int32_t> got;
    for (const std::string& op : step.ops) {
      if (op == "s") {
        EXPECT_EQ(event.Signal(), VLX_S_OK);
      }
      if (op == "p") {
        EXPECT_EQ(event.Pulse(), VLX_S_OK);
      }
      if (op == "w") got.push_back(event.Wait(&none));
    }
    EXPECT_EQ(got, step.waits);
  }
  // The second argument is the starting state. With auto reset the first wait uses it up and the
  // second times out.
  VLX_::ComEvent initially(false, true);
  EXPECT_EQ(initially.Wait(&none), VLX_S_OK);
  EXPECT_EQ(initially.Wait(&none), VLX_E_TIMEOUT);
}

TEST_F(VlxSyncTest, AnAutoResetSignalWakesTheWaiterAndIsNotKept) {
  VLX_::ComEvent event(false, false);
  std::atomic<int> result{kPending};
  std::thread t = Waiting(result, [&] {
    // The clock stands still here, so these ten seconds cannot run out and only Signal ends the
    // wait.
    const CCmTimeValue timeout(10, 0);
    return event.Wait(&timeout);
  });
  EXPECT_EQ(event.Signal(), VLX_S_OK);
  t.join();
  EXPECT_EQ(result.load(), VLX_S_OK);
  const CCmTimeValue none(0, 0);
  EXPECT_EQ(event.Wait(&none), VLX_E_TIMEOUT);

  VLX_::ComEvent manual(true, false);
  std::atomic<int> a{kPending}, b{kPending};
  // These waits have no deadline, so Waiting, which looks for a timed waiter, cannot be used;
  // manual reset makes the order of Signal and the waits irrelevant.
  std::thread ta([&] { a = manual.Wait(); });
  std::thread tb([&] { b = manual.Wait(); });
  manual.Signal();  // a waiter that comes after it returns at once too
  ta.join();
  tb.join();
  EXPECT_EQ(a.load(), VLX_S_OK);
  EXPECT_EQ(b.load(), VLX_S_OK);
}

TEST_F(VlxSyncTest, SemaphorePostsCount) {
  std::vector<std::string> lines;
  vlx_set_trace_capture_for_testing([&](unsigned long, std::string_view l) { lines.emplace_back(l); });
  VLX_::ComSemaphore sem(0);
  // A count below 1 trips the assert, which is traced, yet the call still returns VLX_S_OK.
  EXPECT_EQ(sem.PostN(0), VLX_S_OK);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("common/VlxTaskBase:"), std::string::npos);
  EXPECT_NE(lines[0].find(" Assert failed: aCount >= 1"), std::string::npos);
  // The count goes 2, 1 after Lock, 2 after UnLock, then 0 after two more Locks. If PostN added
  // only one, the last Lock would block.
  EXPECT_EQ(sem.PostN(2), VLX_S_OK);
  EXPECT_EQ(sem.Lock(), VLX_S_OK);
  EXPECT_EQ(sem.UnLock(), VLX_S_OK);
  EXPECT_EQ(sem.Lock(), VLX_S_OK);
  EXPECT_EQ(sem.Lock(), VLX_S_OK);
  vlx_set_trace_capture_for_testing(nullptr);
}

TEST_F(VlxSyncTest, TicksStepByTenMilliseconds) {
  // The expected numbers below hold only for 10 ms ticks, so other tick rates skip the test.
  if (VlxPretInitialationTimer::Instance()->m_nTicksPerSecond != 100) GTEST_SKIP() << "not 100 ticks a second";
  EXPECT_EQ(VlxPretInitialationTimer::Instance()->m_nTickMs, 10);
  clock_.Set(1234567us);
  // Time is cut down to a whole tick, not rounded: 1234567 us gives 1230000, 5 ms later 1239567
  // still does, and 1 ms more makes 1240567, hence 1240000.
  EXPECT_EQ(vlx_tick_policy::now(), 1230000u);
  clock_.Advance(5ms);
  EXPECT_EQ(vlx_tick_policy::now(), 1230000u);
  clock_.Advance(1ms);
  EXPECT_EQ(vlx_tick_policy::now(), 1240000u);
  const vlx_tick_type t;
  EXPECT_EQ(t.second, 1);
  EXPECT_EQ(t.millisecond, 240);

  // This timer is not cut to ticks, so the full 1234 us shows. Only the difference is compared,
  // leaving its starting point open.
  const long long wall = vlx_timer_policy::now();
  clock_.Advance(1234us);
  EXPECT_EQ(vlx_timer_policy::now() - wall, 1234);
  // 1240567 + 1234 = 1241801, again without tick steps.
  EXPECT_EQ(CCmTimeValue::Now().GetTotalInUsec(), 1241801);
}

}  // namespace

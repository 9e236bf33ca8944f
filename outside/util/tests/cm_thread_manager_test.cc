/*
 * Exercises thread objects together with the timer queues, event queues, reference counting,
 * clocks and trace mask around them. A test thread has to attach itself before GetThreadById finds
 * it, and its timers and posted events then run when the test drives the current run loop. The
 * fixture puts one manual clock behind the loop, the process clock and the time of day, so timer
 * tests compare exact microseconds. Task threads run their own loop and are reached through their
 * event queue.
 */
#include "outside/util/cm_thread_manager.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/util/cm_error.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_event_queue.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;

// Keeps the time and the argument of each run at the same index of two lists.
class Recorder : public ICmTimerHandler {
 public:
  void OnTimeout(const CCmTimeValue& now, void* arg) override {
    times.push_back(now.GetTotalInUsec());
    args.push_back(arg);
  }
  std::vector<long long> times;
  std::vector<void*> args;
};

class ThreadManagerTest : public ::testing::Test {
 protected:
  // The resets come before the clock is installed, because util_reset_for_testing puts the time of
  // day back on the system clock.
  void SetUp() override {
    util_reset_for_testing();
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock);
    platform::SetProcessClock(&clock);
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock);
  }
  // The clock is a member and dies with the fixture, so the loop and the process-wide clocks are
  // reset here, while it still exists. The thread is detached first, before its loop is reset.
  void TearDown() override {
    CmDetachCurrentThread();
    platform::RunLoop::ResetForTesting();
    platform::ResetProcessClockForTesting();
    util_reset_for_testing();
  }
  platform::ManualClock clock;
};

TEST_F(ThreadManagerTest, OnlyKnownThreadsHaveAThreadObject) {
  EXPECT_EQ(GetThreadById(GetThreadSelfId()), nullptr);
  ASSERT_EQ(CmAttachCurrentThread(), CM_OK);
  ACmThread* self = GetThreadById(GetThreadSelfId());
  ASSERT_NE(self, nullptr);
  // Attaching twice succeeds and keeps the first thread object, so pointers to it stay good.
  EXPECT_EQ(CmAttachCurrentThread(), CM_OK);
  EXPECT_EQ(GetThreadById(GetThreadSelfId()), self);
  EXPECT_NE(self->GetTimerQueue(), nullptr);
  EXPECT_EQ(self->GetEventQueue(), nullptr);
  CmDetachCurrentThread();
  EXPECT_EQ(GetThreadById(GetThreadSelfId()), nullptr);
}

TEST_F(ThreadManagerTest, TimersRunOnTheManualClockWithTheirArgument) {
  ASSERT_EQ(CmAttachCurrentThread(), CM_OK);
  ICmTimerQueue* q = GetThreadById(GetThreadSelfId())->GetTimerQueue();
  Recorder once, twice, zero;
  int tag = 0;
  // The last argument is the number of runs, with 0 meaning repeat until cancelled.
  // CCmTimeValue(0, 30000) is 30 ms.
  ASSERT_EQ(q->ScheduleTimer(&once, &tag, CCmTimeValue(0, 30000), 1), CM_OK);
  ASSERT_EQ(q->ScheduleTimer(&twice, nullptr, CCmTimeValue(0, 20000), 2), CM_OK);
  ASSERT_EQ(q->ScheduleTimer(&zero, nullptr, CCmTimeValue(), 1), CM_OK);
  // A zero interval that repeats, and no handler, are refused.
  EXPECT_EQ(q->ScheduleTimer(&zero, nullptr, CCmTimeValue(), 0), CM_ERROR_FAILURE);
  EXPECT_EQ(q->ScheduleTimer(nullptr, nullptr, CCmTimeValue(1.0), 1), CM_ERROR_FAILURE);

  platform::RunLoop::Current().RunFor(100ms);
  // RunFor moved the manual clock on by 100 ms, so taking 100000 us off gives the time at which
  // the timers were scheduled.
  const long long base = CCmTimeValue::GetTimeOfDay().GetTotalInUsec() - 100000;
  ASSERT_EQ(once.times.size(), 1u);
  EXPECT_EQ(once.times[0] - base, 30000);
  EXPECT_EQ(once.args[0], &tag);
  ASSERT_EQ(twice.times.size(), 2u);
  // Two runs 20 ms apart: the second comes at 40 ms, and none follows in the remaining 60 ms.
  EXPECT_EQ(twice.times[1] - base, 40000);
  ASSERT_EQ(zero.times.size(), 1u);
  EXPECT_EQ(zero.times[0] - base, 0);
  // Spent timers are gone from the queue.
  EXPECT_EQ(q->CancelTimer(&once), CM_ERROR_FAILURE);
}

TEST_F(ThreadManagerTest, RescheduleReplacesAndCancelStops) {
  ASSERT_EQ(CmAttachCurrentThread(), CM_OK);
  ICmTimerQueue* q = GetThreadById(GetThreadSelfId())->GetTimerQueue();
  Recorder r;
  ASSERT_EQ(q->ScheduleTimer(&r, nullptr, CCmTimeValue(0, 10000), 0), CM_OK);
  // The handler identifies the timer, so a second call with the same one replaces the interval
  // instead of adding a timer.
  ASSERT_EQ(q->ScheduleTimer(&r, nullptr, CCmTimeValue(0, 50000), 0), CM_OK);
  platform::RunLoop::Current().RunFor(120ms);
  EXPECT_EQ(r.times.size(), 2u);  // at 50 and 100 ms, the 10 ms timer replaced
  EXPECT_EQ(q->CancelTimer(&r), CM_OK);
  platform::RunLoop::Current().RunFor(200ms);
  // Left running, the timer would have fired four more times by 320 ms, at 150, 200, 250 and 300.
  EXPECT_EQ(r.times.size(), 2u);
}

// A handler that deletes itself from its last run.
class SelfDeleting : public ICmTimerHandler {
 public:
  explicit SelfDeleting(int* gone) : gone_(gone) {}
  ~SelfDeleting() override { ++*gone_; }
  // After this call the handler is gone, so the queue must not touch it once its last run has
  // begun.
  void OnTimeout(const CCmTimeValue&, void*) override { delete this; }

 private:
  int* gone_;
};

TEST_F(ThreadManagerTest, AHandlerMayDeleteItselfOnItsLastRun) {
  ASSERT_EQ(CmAttachCurrentThread(), CM_OK);
  int gone = 0;
  ASSERT_EQ(GetThreadById(GetThreadSelfId())->GetTimerQueue()->ScheduleTimer(new SelfDeleting(&gone), nullptr,
                                                                            CCmTimeValue(), 1),
            CM_OK);
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(gone, 1);
}

// A task thread is known while it runs, with a timer queue on its own loop;
// another thread cannot schedule on it.
class ScheduleOnSelf : public ICmEvent {
 public:
  ScheduleOnSelf(std::atomic<int>* fired, std::atomic<bool>* known) : fired_(fired), known_(known) {}
  // Runs on the task thread, so the lookup by its own id finds that thread's object and the timer
  // lands on that thread's loop.
  int OnEventFire() override {
    ACmThread* self = GetThreadById(GetThreadSelfId());
    *known_ = self != nullptr;
    if (self) self->GetTimerQueue()->ScheduleTimer(&handler_, nullptr, CCmTimeValue(), 1);
    return 0;
  }
  // Does nothing, because the event lives on the test's stack and must not be deleted after it
  // fires.
  void OnDestorySelf() override {}

  class Handler : public ICmTimerHandler {
   public:
    explicit Handler(std::atomic<int>* fired) : fired_(fired) {}
    void OnTimeout(const CCmTimeValue&, void*) override { ++*fired_; }
    std::atomic<int>* fired_;
  };

 private:
  std::atomic<int>* fired_;
  std::atomic<bool>* known_;

 public:
  // Declared after fired_ on purpose: members are initialised in declaration order, and this
  // initialiser reads fired_.
  Handler handler_{fired_};
};

TEST_F(ThreadManagerTest, TaskThreadsAreKnownWhileTheyRun) {
  ACmThread* t = nullptr;
  ASSERT_EQ(CreateUserTaskThread("cm_lookup", &t), CM_OK);
  std::atomic<int> fired{0};
  std::atomic<bool> known{false};
  ScheduleOnSelf ev(&fired, &known);
  // SendEvent returns after the event has run, so known can be read straight away. The event also
  // holds the timer's handler, so it has to outlive the Destory call below.
  ASSERT_EQ(t->GetEventQueue()->SendEvent(&ev), CM_OK);
  EXPECT_TRUE(known.load());
  ASSERT_NE(t->GetTimerQueue(), nullptr);
  Recorder r;
  // Refused because the caller is not the thread that owns the queue.
  EXPECT_EQ(t->GetTimerQueue()->ScheduleTimer(&r, nullptr, CCmTimeValue(), 1), CM_ERROR_FAILURE);
  // The zero-delay timer runs before the stop posted behind it.
  EXPECT_EQ(t->Destory(0), CM_OK);
  EXPECT_EQ(fired.load(), 1);
}

// Counts with the null mutex meant for one thread: a use from another thread is reported, not
// prevented.
class Single : public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  explicit Single(int* gone) : gone_(gone) {}
  ~Single() override { ++*gone_; }

 private:
  int* gone_;
};

TEST_F(ThreadManagerTest, SingleThreadCountingChecksTheThread) {
  std::vector<std::string> lines;
  util_set_trace_capture_for_testing([&](int, std::string_view l) { lines.emplace_back(l); });
  int gone = 0;
  auto* s = new Single(&gone);
  EXPECT_EQ(s->AddReference(), 1);
  EXPECT_EQ(s->AddReference(), 2);
  // The call from the wrong thread writes one assert line, yet the count still goes from 2 to 3.
  // That is why three releases are needed below before the object is deleted.
  std::thread([&] { EXPECT_EQ(s->AddReference(), 3); }).join();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" Assert failed: pthread_equal(m_ThreadIdOpen, pthread_self())"), std::string::npos);
  EXPECT_EQ(s->ReleaseReference(), 2);
  EXPECT_EQ(s->ReleaseReference(), 1);
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(s->ReleaseReference(), 0);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(ThreadManagerTest, TimeOfDayComesFromTheTestClockOrTheSystem) {
  clock.Set(std::chrono::seconds(1700000000) + std::chrono::microseconds(250));
  EXPECT_EQ(CCmTimeValue::GetTimeOfDay().GetSec(), 1700000000);
  EXPECT_EQ(CCmTimeValue::GetTimeOfDay().GetUsec(), 250);
  // Drops the test clock, so the next reading comes from the system.
  util_reset_for_testing();
  // The system's real-time clock: some time after 2020.
  EXPECT_GT(CCmTimeValue::GetTimeOfDay().GetSec(), 1577836800);
}

// Without a test clock the time of day is the kernel's coarse real-time
// clock: a reading falls between two of that clock read around it.
TEST_F(ThreadManagerTest, SystemTimeOfDayIsTheCoarseRealTimeClock) {
  util_reset_for_testing();
  auto coarseUs = [] {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    // Nanoseconds are cut down to whole microseconds, the unit of the readings compared below.
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  };
  for (int i = 0; i < 3; ++i) {
    const long long before = coarseUs();
    const long long us = CCmTimeValue::GetTimeOfDayInUsec();
    const long long ms = CCmTimeValue::GetTimeOfDayInMsec();
    const long long after = coarseUs();
    // The bounds are inclusive because the coarse clock stands still between its ticks, so all the
    // readings may be equal.
    EXPECT_LE(before, us);
    EXPECT_LE(us, after);
    // The bound is cut to milliseconds like the reading: 1999 us before and a reading of 1 ms
    // agree, as 1999 / 1000 is 1.
    EXPECT_LE(before / 1000, ms);
    EXPECT_LE(ms, after / 1000);
  }
}

TEST_F(ThreadManagerTest, ModuleTraceFollowsTheMask) {
  set_external_trace_mask(1);
  EXPECT_TRUE(is_module_trace_enabled(1, "RTSP"));
  EXPECT_FALSE(is_module_trace_enabled(2, "RTSP"));
  EXPECT_FALSE(is_module_trace_enabled(0, nullptr));
}

}  // namespace

namespace {

// Logs its number and the thread it ran on, both under the mutex, since posting and running happen
// on different threads.
class Tagged : public ICmEvent {
 public:
  Tagged(std::vector<int>* log, std::mutex* mu, int n, std::thread::id* ranOn)
      : m_log(log), m_mu(mu), m_n(n), m_ranOn(ranOn) {}
  int OnEventFire() override {
    std::lock_guard<std::mutex> lock(*m_mu);
    m_log->push_back(m_n);
    *m_ranOn = std::this_thread::get_id();
    return 0;
  }

 private:
  std::vector<int>* m_log;
  std::mutex* m_mu;
  int m_n;
  std::thread::id* m_ranOn;
};

TEST_F(ThreadManagerTest, AnAttachedThreadCanAskForAnEventQueueOverItsLoop) {
  ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), CM_OK);
  ACmThread* self = GetThreadById(GetThreadSelfId());
  ASSERT_NE(self, nullptr);
  ICmEventQueue* q = self->GetEventQueue();
  ASSERT_NE(q, nullptr);
  EXPECT_NE(self->GetTimerQueue(), nullptr);
  std::vector<int> log;
  std::mutex mu;
  std::thread::id ranOn;
  // Posted from elsewhere: queued in order, run by this thread's loop.
  std::thread other([&] {
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(q->PostEvent(new Tagged(&log, &mu, i, &ranOn), 1), CM_OK);
  });
  other.join();
  {
    std::lock_guard<std::mutex> lock(mu);
    // The poster has already finished, so an empty log shows that posting queued the events
    // without running them.
    EXPECT_TRUE(log.empty());
  }
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // Sent on the thread itself: run inline.
  EXPECT_EQ(q->SendEvent(new Tagged(&log, &mu, 4, &ranOn)), CM_OK);
  EXPECT_EQ(log.back(), 4);
  // Sent from elsewhere: the sender waits until this loop ran it.
  std::atomic<bool> sent{false};
  // The send needs a second thread, with this one still running its loop. Joining the sender
  // before that loop has run the event would hang both.
  std::thread sender([&] {
    EXPECT_EQ(q->SendEvent(new Tagged(&log, &mu, 5, &ranOn)), CM_OK);
    sent = true;
  });
  while (!sent) platform::RunLoop::Current().RunUntilIdle();
  sender.join();
  EXPECT_EQ(log.back(), 5);
  // Asking again keeps the one queue; a plain attach still has none.
  EXPECT_EQ(CmAttachCurrentThreadWithEventQueue(), CM_OK);
  EXPECT_EQ(GetThreadById(GetThreadSelfId())->GetEventQueue(), q);
  // The event queue goes with the thread object, so a plain attach afterwards starts without one.
  CmDetachCurrentThread();
  ASSERT_EQ(CmAttachCurrentThread(), CM_OK);
  EXPECT_EQ(GetThreadById(GetThreadSelfId())->GetEventQueue(), nullptr);
}

TEST_F(ThreadManagerTest, AnEventLeftWhenTheLoopGoesIsDisposedOf) {
  struct Counted : ICmEvent {
    explicit Counted(int* gone) : gone(gone) {}
    // Counts destruction, not firing, so the test holds whether a leftover event is run or
    // dropped.
    ~Counted() override { ++*gone; }
    int OnEventFire() override { return 0; }
    int* gone;
  };
  // One event, and a backlog longer than the queue's blocks.
  for (int left : {1, 600}) {
    int gone = 0;
    ASSERT_EQ(CmAttachCurrentThreadWithEventQueue(), CM_OK);
    ICmEventQueue* q = GetThreadById(GetThreadSelfId())->GetEventQueue();
    for (int i = 0; i < left; ++i) ASSERT_EQ(q->PostEvent(new Counted(&gone), 1), CM_OK);
    CmDetachCurrentThread();
    // Detaching alone may leave events with the loop; the count is checked once the loop is gone
    // too. A lower count would be a leak, a higher one a double delete.
    platform::RunLoop::ResetForTesting();
    EXPECT_EQ(gone, left);
  }
}

}  // namespace

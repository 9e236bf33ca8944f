// Task threads on a ManualClock that is the process clock. Nothing sleeps:
// the test waits for events it posted, and a barrier (an event that posts
// another) proves the thread checked its timers after a clock move. The
// wake tests run on the system clock and wait on what fired.
#include "video/common/vlx_task_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/process_clock.h"
#include "video/common/vlx_trace_testing.h"

namespace {

using namespace std::chrono_literals;
using VLX_::CCmTimeValue;
using VLX_::ComTaskThread;

class Latch {
 public:
  void Set() {
    std::lock_guard<std::mutex> lock(mu_);
    set_ = true;
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return set_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool set_ = false;
};

class FnEvent : public VLX_::IEvent {
 public:
  explicit FnEvent(std::function<void()> fn, int* deleted = nullptr) : fn_(std::move(fn)), deleted_(deleted) {}
  ~FnEvent() override {
    if (deleted_ != nullptr) ++*deleted_;
  }
  int32_t OnEventFire() override {
    fn_();
    return 0;
  }

 private:
  std::function<void()> fn_;
  int* deleted_;
};

// Log lines are written on the task thread and read after a latch.
class Log {
 public:
  void Add(std::string s) {
    std::lock_guard<std::mutex> lock(mu_);
    lines_.push_back(std::move(s));
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mu_);
    return lines_;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> lines_;
};

class CountingHandler : public VLX_::ITimerHandler {
 public:
  int32_t OnTimeout(const CCmTimeValue& now, void* arg) override {
    ++fired;
    last_now = now;
    last_arg = arg;
    if (log != nullptr) log->Add("T");
    return 0;
  }
  int fired = 0;
  CCmTimeValue last_now;
  void* last_arg = nullptr;
  Log* log = nullptr;
};

class TaskThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(1000s);
    platform::SetProcessClock(&clock_);
    thread_ = new ComTaskThread();
    ASSERT_EQ(thread_->Create(0, VLX_::TF_JOINABLE), VLX_S_OK);
    ASSERT_NE(thread_->GetTimerQueue(), nullptr);
  }
  void TearDown() override {
    if (thread_ != nullptr) {
      thread_->Stop(nullptr);
      EXPECT_EQ(thread_->Join(), VLX_S_OK);
      thread_->Destory();
    }
    platform::ResetProcessClockForTesting();
    vlx_set_trace_capture_for_testing(nullptr);
  }

  int32_t Post(std::function<void()> fn, int* deleted = nullptr) {
    return thread_->GetEventQueue()->PostEvent(new FnEvent(std::move(fn), deleted));
  }
  // Runs fn on the thread and waits for it.
  void RunOn(std::function<void()> fn) {
    Latch done;
    ASSERT_EQ(Post([&] {
                fn();
                done.Set();
              }),
              VLX_S_OK);
    done.Wait();
  }
  // Returns after the thread checked its timers at least once since.
  void Barrier() {
    Latch done;
    ASSERT_EQ(Post([&] { Post([&] { done.Set(); }); }), VLX_S_OK);
    done.Wait();
  }
  void Advance(platform::Duration d) {
    clock_.Advance(d);
    Barrier();
  }
  // Holds the thread inside an event until the returned release is called.
  std::function<void()> Block() {
    auto started = std::make_shared<Latch>();
    auto release = std::make_shared<Latch>();
    Post([started, release] {
      started->Set();
      release->Wait();
    });
    started->Wait();
    return [release] { release->Set(); };
  }
  VLX_::ITimerQueue* Timers() { return thread_->GetTimerQueue(); }
  CCmTimeValue Earliest() {
    CCmTimeValue t;
    RunOn([&] { t = static_cast<VLX_::TimerQueueBase*>(Timers())->GetEarliestTime(); });
    return t;
  }

  platform::ManualClock clock_;
  ComTaskThread* thread_ = nullptr;
};

TEST_F(TaskThreadTest, SevenEventsFireAsFiveThenATimerCheckThenTwo) {
  Log log;
  CountingHandler once;
  once.log = &log;
  std::function<void()> release = Block();
  Latch done;
  for (int i = 1; i <= 7; ++i) {
    Post([&, i] {
      log.Add(std::to_string(i));
      // Due at once: fires at the next check of the timers.
      if (i == 5) {
        EXPECT_EQ(Timers()->ScheduleTimer(&once, nullptr, CCmTimeValue::s_tvZero, 1), VLX_S_OK);
      }
      if (i == 7) done.Set();
    });
  }
  release();
  done.Wait();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"1", "2", "3", "4", "5", "T", "6", "7"}));
  Advance(1s);
  EXPECT_EQ(once.fired, 1);
}

TEST_F(TaskThreadTest, AHundredMillisecondTimerWithCountThreeFiresThreeTimes) {
  CountingHandler h;
  int token = 0;
  RunOn([&] { EXPECT_EQ(Timers()->ScheduleTimer(&h, &token, CCmTimeValue(0, 100000), 3), VLX_S_OK); });
  EXPECT_EQ(Earliest(), CCmTimeValue(1000, 100000));
  Advance(99ms);
  EXPECT_EQ(h.fired, 0);
  Advance(1ms);
  EXPECT_EQ(h.fired, 1);
  EXPECT_EQ(h.last_now, CCmTimeValue(1000, 100000));
  EXPECT_EQ(h.last_arg, &token);
  for (int i = 0; i < 4; ++i) Advance(100ms);
  EXPECT_EQ(h.fired, 3);
  EXPECT_EQ(Earliest(), CCmTimeValue::s_tvMax);

  // Count 0: until cancelled.
  CountingHandler endless;
  RunOn([&] { EXPECT_EQ(Timers()->ScheduleTimer(&endless, nullptr, CCmTimeValue(0, 100000), 0), VLX_S_OK); });
  for (int i = 0; i < 5; ++i) Advance(100ms);
  EXPECT_EQ(endless.fired, 5);
  RunOn([&] {
    EXPECT_EQ(Timers()->CancelTimer(&endless), VLX_S_OK);
    EXPECT_EQ(Timers()->CancelTimer(&endless), VLX_E_FAIL);
  });
  Advance(1s);
  EXPECT_EQ(endless.fired, 5);
}

TEST_F(TaskThreadTest, IntervalZeroIsForOneShotTimersOnly) {
  std::vector<std::string> lines;
  std::mutex mu;
  vlx_set_trace_capture_for_testing([&](unsigned long, std::string_view l) {
    std::lock_guard<std::mutex> lock(mu);
    lines.emplace_back(l);
  });
  CountingHandler h;
  RunOn([&] {
    EXPECT_EQ(Timers()->ScheduleTimer(&h, nullptr, CCmTimeValue::s_tvZero, 2), VLX_E_FAIL);
    EXPECT_EQ(Timers()->ScheduleTimer(nullptr, nullptr, CCmTimeValue(1, 0), 1), VLX_E_FAIL);
    EXPECT_EQ(Timers()->ScheduleTimer(&h, nullptr, CCmTimeValue(0, -1), 0), VLX_E_FAIL);
  });
  Advance(1s);
  EXPECT_EQ(h.fired, 0);
  RunOn([&] { EXPECT_EQ(Timers()->ScheduleTimer(&h, nullptr, CCmTimeValue::s_tvZero, 1), VLX_S_OK); });
  Barrier();  // no clock move needed
  EXPECT_EQ(h.fired, 1);
  vlx_set_trace_capture_for_testing(nullptr);
  std::lock_guard<std::mutex> lock(mu);
  std::vector<std::string> asserts;
  for (const std::string& l : lines) {
    const size_t at = l.find(" Assert failed: ");
    if (at == std::string::npos) continue;
    asserts.push_back(l.substr(at));
    EXPECT_EQ(l.rfind("VLX Error: common/VlxTaskThread:", 0), 0u);
  }
  EXPECT_EQ(asserts, (std::vector<std::string>{" Assert failed: (aInterval > CCmTimeValue::s_tvZero || aCount == 1)",
                                               " Assert failed: (aEh)",
                                               " Assert failed: (aInterval > CCmTimeValue::s_tvZero || aCount == 1)"}));
}

TEST_F(TaskThreadTest, ReschedulingAHandlerKeepsOneNodeWithTheNewInterval) {
  CountingHandler h;
  RunOn([&] {
    EXPECT_EQ(Timers()->ScheduleTimer(&h, nullptr, CCmTimeValue(0, 100000), 0), VLX_S_OK);
    EXPECT_EQ(Timers()->ScheduleTimer(&h, nullptr, CCmTimeValue(0, 30000), 0), VLX_E_FAIL);
  });
  EXPECT_EQ(Earliest(), CCmTimeValue(1000, 30000));
  for (int i = 0; i < 4; ++i) Advance(30ms);
  EXPECT_EQ(h.fired, 4);  // 30, 60, 90, 120 ms; a second node would add 100 ms
  RunOn([&] { EXPECT_EQ(Timers()->CancelTimer(&h), VLX_S_OK); });
  EXPECT_EQ(Earliest(), CCmTimeValue::s_tvMax);
}

TEST_F(TaskThreadTest, APeriodicTimerOnABlockedThreadFiresOnceAndRealigns) {
  CountingHandler h;
  RunOn([&] { EXPECT_EQ(Timers()->ScheduleTimer(&h, nullptr, CCmTimeValue(0, 10000), 0), VLX_S_OK); });
  std::function<void()> release = Block();
  clock_.Advance(55ms);
  release();
  Barrier();
  EXPECT_EQ(h.fired, 1);
  EXPECT_EQ(Earliest(), CCmTimeValue(1000, 60000));
  Advance(4ms);
  EXPECT_EQ(h.fired, 1);
  Advance(1ms);
  EXPECT_EQ(h.fired, 2);
}

TEST_F(TaskThreadTest, StopEndsTheLoopAfterItsBatchAndRefusesLaterPosts) {
  Log log;
  int deleted = 0;
  std::function<void()> release = Block();
  // A stop inside a batch: the events after it in that batch still fire,
  // the ones left pending when the loop ends are deleted unfired.
  ASSERT_EQ(thread_->GetEventQueue()->PostEvent(new VLX_::StopThreadEvent(thread_)), VLX_S_OK);
  for (int i = 1; i <= 6; ++i) Post([&log, i] { log.Add(std::to_string(i)); }, &deleted);
  release();
  EXPECT_EQ(thread_->Join(), VLX_S_OK);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(deleted, 6);

  std::vector<std::string> lines;
  vlx_set_trace_capture_for_testing([&](unsigned long, std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(thread_->Stop(nullptr), VLX_S_OK);
  bool fired = false;
  EXPECT_EQ(Post([&] { fired = true; }, &deleted), VLX_E_FAIL);
  EXPECT_FALSE(fired);
  EXPECT_EQ(deleted, 7);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "VLX Warning: EventQueueBase::PostEvent, has been stopped."),
            lines.end());
  EXPECT_EQ(thread_->GetEventQueue()->PostEvent(nullptr), VLX_E_FAIL);
  vlx_set_trace_capture_for_testing(nullptr);
  thread_->Destory();  // the stop event still queued goes with it
  thread_ = nullptr;
}

TEST_F(TaskThreadTest, EventsPostedBeforeStopFire) {
  Log log;
  std::function<void()> release = Block();
  for (int i = 1; i <= 7; ++i) Post([&log, i] { log.Add(std::to_string(i)); });
  EXPECT_EQ(thread_->Stop(nullptr), VLX_S_OK);
  release();
  EXPECT_EQ(thread_->Join(), VLX_S_OK);
  EXPECT_EQ(log.Lines().size(), 7u);
  thread_->Destory();
  thread_ = nullptr;
}

// Each event is posted once the one before it fired (seen by polling for a
// while, so the post follows at once when both threads have a core), after
// a pause that varies round by round, so the posts land all over the
// thread's way from its last event to its sleep. A post that does not wake
// it leaves the thread asleep until its next timer, an hour away or none:
// the round hangs.
void PostOneAtATime(bool far_timer) {
  auto* t = new ComTaskThread();
  ASSERT_EQ(t->Create(0, VLX_::TF_JOINABLE), VLX_S_OK);
  // Shared with events that may still be queued when a round hangs.
  struct Fired {
    std::atomic<int> count{0};
    std::mutex mu;
    std::condition_variable cv;
  };
  auto fired = std::make_shared<Fired>();
  static CountingHandler never;
  if (far_timer) {
    ASSERT_EQ(t->GetEventQueue()->PostEvent(new FnEvent([t] {
      t->GetTimerQueue()->ScheduleTimer(&never, nullptr, CCmTimeValue(3600, 0), 1);
    })),
              VLX_S_OK);
  }
  constexpr int kRounds = 50000;
  bool hung = false;
  for (int round = 0; round < kRounds && !hung; ++round) {
    // Polled for a fraction of a millisecond (waking a thread may take that
    // long): on a busy machine the task thread may need this core, and the
    // wait below hands it over.
    const auto poll_until = std::chrono::steady_clock::now() + 200us;
    for (int n = 1; fired->count.load(std::memory_order_acquire) != round; ++n) {
      if (n % 64 == 0 && std::chrono::steady_clock::now() > poll_until) break;
    }
    if (fired->count.load(std::memory_order_acquire) != round) {
      std::unique_lock<std::mutex> lock(fired->mu);
      hung = !fired->cv.wait_for(lock, 60s, [&] { return fired->count.load() == round; });
      if (hung) break;
    }
    for (int i = 0; i < (round * 37) % 3000; ++i) asm volatile("" ::: "memory");
    ASSERT_EQ(t->GetEventQueue()->PostEvent(new FnEvent([fired] {
      fired->count.fetch_add(1, std::memory_order_release);
      std::lock_guard<std::mutex> lock(fired->mu);
      fired->cv.notify_one();
    })),
              VLX_S_OK);
  }
  EXPECT_FALSE(hung) << "event " << fired->count.load() << " did not fire";
  t->Stop(nullptr);
  if (!hung) {
    EXPECT_EQ(t->Join(), VLX_S_OK);
    EXPECT_EQ(never.fired, 0);
    t->Destory();
  }
}

TEST(TaskThreadWakeTest, AnEventPostedAsTheThreadGoesToSleepStillFires) { PostOneAtATime(false); }

TEST(TaskThreadWakeTest, AnEventPostedAsTheThreadGoesToSleepUntilATimerStillFires) { PostOneAtATime(true); }

// Several threads post at once while the task thread keeps emptying the
// queue and sleeping: every event fires once, each poster's in its order.
TEST(TaskThreadWakeTest, EventsFromFourPostersAllFireInEachPostersOrder) {
  auto* t = new ComTaskThread();
  ASSERT_EQ(t->Create(0, VLX_::TF_JOINABLE), VLX_S_OK);
  constexpr int kPosters = 4, kEach = 5000;
  std::vector<int> next(kPosters, 0);  // written on the task thread only
  int out_of_order = 0;
  std::mutex mu;
  std::condition_variable cv;
  int fired = 0;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        t->GetEventQueue()->PostEvent(new FnEvent([&, p, i] {
          if (next[p] != i) ++out_of_order;
          next[p] = i + 1;
          std::lock_guard<std::mutex> lock(mu);
          ++fired;
          cv.notify_all();
        }));
        if (i % 64 == 0) std::this_thread::yield();
      }
    });
  }
  for (std::thread& th : posters) th.join();
  {
    std::unique_lock<std::mutex> lock(mu);
    EXPECT_TRUE(cv.wait_for(lock, 60s, [&] { return fired == kPosters * kEach; })) << fired;
  }
  t->Stop(nullptr);
  EXPECT_EQ(t->Join(), VLX_S_OK);
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(next, std::vector<int>(kPosters, kEach));
  t->Destory();
}

TEST(TaskThreadCreateTest, ABadFlagStartsNothingAndSendEventIsNotSupported) {
  auto* t = new ComTaskThread();
  EXPECT_EQ(t->Create(0, 3), -1);
  EXPECT_EQ(t->GetTimerQueue(), nullptr);
  int deleted = 0;
  auto* e = new FnEvent([] {}, &deleted);
  EXPECT_EQ(t->GetEventQueue()->SendEvent(e), -1);
  EXPECT_EQ(deleted, 0);  // still the caller's
  delete e;
  EXPECT_EQ(t->GetEventQueue()->GetPendingEventsCount(), 0u);
  // Nothing started: nothing to join or cancel.
  EXPECT_EQ(t->Join(), VLX_E_FAIL);
  EXPECT_NE(t->Terminate(), 0);
  ASSERT_EQ(t->Create(7, VLX_::TF_JOINABLE), VLX_S_OK);
  t->Stop(nullptr);
  EXPECT_EQ(t->Join(), VLX_S_OK);
  EXPECT_EQ(t->Destory(), VLX_S_OK);
}

}  // namespace

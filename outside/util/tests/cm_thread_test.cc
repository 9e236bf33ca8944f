#include "outside/util/cm_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "outside/util/cm_error.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_thread_manager.h"
#include "platform/base/run_loop.h"

namespace {

// Records where it ran and that it was disposed of.
struct Log {
  std::mutex mu;
  std::vector<int> fired;
  std::vector<std::thread::id> threads;
  std::atomic<int> disposed{0};
};

class RecordEvent : public ICmEvent {
 public:
  RecordEvent(Log& log, int n) : ICmEvent(n), log_(log), n_(n) {}
  int OnEventFire() override {
    std::lock_guard<std::mutex> lock(log_.mu);
    log_.fired.push_back(n_);
    log_.threads.push_back(std::this_thread::get_id());
    return 0;
  }
  void OnDestorySelf() override {
    log_.disposed++;
    delete this;
  }

 private:
  Log& log_;
  int n_;
};

class CmThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateUserTaskThread("quellin_test_task_thread", &thread_, 1, 1, -1), CM_OK);
    ASSERT_NE(thread_, nullptr);
    ASSERT_NE(thread_->GetEventQueue(), nullptr);
  }
  void TearDown() override {
    if (thread_) {
      EXPECT_EQ(thread_->Destory(0), CM_OK);
    }
  }
  ACmThread* thread_ = nullptr;
};

TEST_F(CmThreadTest, SendEventRunsOnTheThreadBeforeReturning) {
  Log log;
  ASSERT_EQ(thread_->GetEventQueue()->SendEvent(new RecordEvent(log, 7)), CM_OK);
  // No waiting: SendEvent returned after the event ran and was disposed of.
  ASSERT_EQ(log.fired, std::vector<int>{7});
  EXPECT_NE(log.threads[0], std::this_thread::get_id());
  EXPECT_EQ(log.disposed.load(), 1);
}

TEST_F(CmThreadTest, PostEventKeepsOrderAndStopRunsTheQueueFirst) {
  Log log;
  for (int i = 0; i < 50; ++i) ASSERT_EQ(thread_->GetEventQueue()->PostEvent(new RecordEvent(log, i), 1), CM_OK);
  EXPECT_EQ(thread_->Stop(nullptr), CM_OK);
  EXPECT_EQ(thread_->Join(), CM_OK);
  std::vector<int> expected(50);
  for (int i = 0; i < 50; ++i) expected[i] = i;
  EXPECT_EQ(log.fired, expected);
  EXPECT_EQ(log.disposed.load(), 50);

  // A stopped thread refuses events and still disposes of them.
  EXPECT_EQ(thread_->GetEventQueue()->PostEvent(new RecordEvent(log, 99)), CM_ERROR_FAILURE);
  EXPECT_EQ(thread_->GetEventQueue()->SendEvent(new RecordEvent(log, 98)), CM_ERROR_FAILURE);
  EXPECT_EQ(log.disposed.load(), 52);
  EXPECT_EQ(log.fired.size(), 50u);
  EXPECT_EQ(thread_->Join(), CM_OK);  // joining twice is harmless
}

// An event that sends another to its own thread runs it inline.
class NestingEvent : public ICmEvent {
 public:
  NestingEvent(ACmThread* t, Log& log, int* result, int* join_result)
      : t_(t), log_(log), result_(result), join_result_(join_result) {}
  int OnEventFire() override {
    *result_ = t_->GetEventQueue()->SendEvent(new RecordEvent(log_, 1));
    *join_result_ = t_->Join();
    std::lock_guard<std::mutex> lock(log_.mu);
    log_.fired.push_back(2);
    return 0;
  }

 private:
  ACmThread* t_;
  Log& log_;
  int* result_;
  int* join_result_;
};

TEST_F(CmThreadTest, SendEventOnItsOwnThreadRunsInline) {
  Log log;
  int result = -1, join_result = -1;
  ASSERT_EQ(thread_->GetEventQueue()->SendEvent(new NestingEvent(thread_, log, &result, &join_result)),
            CM_OK);
  EXPECT_EQ(result, CM_OK);
  EXPECT_EQ(join_result, CM_ERROR_FAILURE);  // the thread cannot wait for itself
  EXPECT_EQ(log.fired, (std::vector<int>{1, 2}));
}

TEST_F(CmThreadTest, ThreadCarriesItsName) {
  struct NameEvent : ICmEvent {
    std::string* out;
    int OnEventFire() override {
      char name[32] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      *out = name;
      return 0;
    }
  };
  std::string name;
  auto* e = new NameEvent;
  e->out = &name;
  ASSERT_EQ(thread_->GetEventQueue()->SendEvent(e), CM_OK);
  EXPECT_EQ(name, "quellin_test_ta");  // 15 characters
}

// Enough events that the queue's blocks fill, go back and are taken again
// while the loop runs and several threads post.
TEST_F(CmThreadTest, ManyPostersOneQueue) {
  constexpr int kPosters = 4, kEach = 5000, kSpan = 100000;
  Log log;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) thread_->GetEventQueue()->PostEvent(new RecordEvent(log, p * kSpan + i));
    });
  }
  for (auto& t : posters) t.join();
  thread_->Stop(nullptr);
  thread_->Join();
  ASSERT_EQ(log.fired.size(), static_cast<size_t>(kPosters * kEach));
  // Each poster's events keep their order.
  for (int p = 0; p < kPosters; ++p) {
    int last = -1;
    for (int v : log.fired) {
      if (v / kSpan != p) continue;
      EXPECT_GT(v, last);
      last = v;
    }
  }
}

// A post made after another thread's post, and told of it, runs after it:
// two threads take turns, each posting the next number.
TEST_F(CmThreadTest, APostToldOfAnotherThreadsPostRunsAfterIt) {
  constexpr int kTurns = 4000;
  Log log;
  std::atomic<int> next{0};
  auto take_turns = [&](int parity) {
    for (int n = parity; n < kTurns; n += 2) {
      while (next.load(std::memory_order_acquire) != n) std::this_thread::yield();
      thread_->GetEventQueue()->PostEvent(new RecordEvent(log, n), 1);
      next.store(n + 1, std::memory_order_release);
    }
  };
  std::thread odd(take_turns, 1);
  take_turns(0);
  odd.join();
  thread_->Stop(nullptr);
  thread_->Join();
  std::vector<int> expected(kTurns);
  for (int n = 0; n < kTurns; ++n) expected[n] = n;
  EXPECT_EQ(log.fired, expected);
}

// Posts racing a stop: each is either accepted and runs before the stop,
// or refused and never runs, and once one is refused so is every later
// one; every one is disposed of once.
TEST_F(CmThreadTest, PostsRacingAStopEachRunOrAreRefused) {
  constexpr int kPosters = 3, kSpan = 1 << 24, kAfter = 100;
  Log log;
  std::vector<std::vector<char>> accepted(kPosters);
  std::atomic<int> started{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      started.fetch_add(1);
      std::vector<char>& mine = accepted[p];
      int refused = 0;
      for (int i = 0; refused < kAfter && i < kSpan; ++i) {
        mine.push_back(thread_->GetEventQueue()->PostEvent(new RecordEvent(log, p * kSpan + i), 1) == CM_OK);
        refused += mine.back() == 0;
      }
    });
  }
  while (started.load() < kPosters) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  thread_->Stop(nullptr);
  for (auto& t : posters) t.join();
  thread_->Join();
  int posted = 0;
  for (const auto& mine : accepted) posted += static_cast<int>(mine.size());
  EXPECT_EQ(log.disposed.load(), posted);
  std::vector<std::vector<char>> fired(kPosters);
  for (int p = 0; p < kPosters; ++p) fired[p].assign(accepted[p].size(), 0);
  for (int v : log.fired) {
    char& f = fired[v / kSpan][v % kSpan];
    EXPECT_EQ(f, 0) << v;
    f = 1;
  }
  for (int p = 0; p < kPosters; ++p) {
    EXPECT_EQ(fired[p], accepted[p]) << p;
    const auto first_refused = std::find(accepted[p].begin(), accepted[p].end(), 0);
    EXPECT_EQ(std::count(first_refused, accepted[p].end(), 0), accepted[p].end() - first_refused) << p;
  }
}

class FnEvent : public ICmEvent {
 public:
  explicit FnEvent(std::function<void()> fn) : ICmEvent(0), fn_(std::move(fn)) {}
  int OnEventFire() override {
    fn_();
    return 0;
  }
  void OnDestorySelf() override { delete this; }

 private:
  std::function<void()> fn_;
};

// Posters that share one CPU with the loop, which posts to itself too: a
// poster taken off the CPU while it appends leaves the others to find the
// queue held, spin out and sleep, behind posters and behind the loop's own
// posts. Every event gets through, each poster's in order.
TEST_F(CmThreadTest, PostersSharingOneCpuWithTheLoopAllGetThrough) {
  constexpr int kPosters = 4, kEach = 50000, kSpan = 1000000, kOwn = 50000;
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &all)) ++cpu;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ICmEventQueue* q = thread_->GetEventQueue();
  ASSERT_EQ(q->SendEvent(new FnEvent([&one] { pthread_setaffinity_np(pthread_self(), sizeof one, &one); })), CM_OK);
  Log log;
  // The loop's own chain: each link posts the next from the loop's thread.
  std::vector<int> own;  // the loop's thread only
  std::atomic<int> done{0};
  std::function<void()> link = [&] {
    own.push_back(static_cast<int>(own.size()));
    if (static_cast<int>(own.size()) < kOwn)
      q->PostEvent(new FnEvent(link), 1);
    else
      done.fetch_add(1);
  };
  q->PostEvent(new FnEvent(link), 1);
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      pthread_setaffinity_np(pthread_self(), sizeof one, &one);
      for (int i = 0; i < kEach; ++i) q->PostEvent(new RecordEvent(log, p * kSpan + i), 1);
      done.fetch_add(1);
    });
  }
  // A poster that sleeps and is never woken would hang the join.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (done.load() < kPosters + 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (done.load() < kPosters + 1) {
    ADD_FAILURE() << "posters still held after two minutes";
    std::abort();
  }
  for (auto& t : posters) t.join();
  thread_->Stop(nullptr);
  thread_->Join();
  ASSERT_EQ(log.fired.size(), static_cast<size_t>(kPosters * kEach));
  std::vector<int> next(kPosters, 0);
  for (int v : log.fired) ASSERT_EQ(v % kSpan, next[v / kSpan]++) << v;
  ASSERT_EQ(own.size(), static_cast<size_t>(kOwn));
  for (int i = 0; i < kOwn; ++i) ASSERT_EQ(own[i], i);
}

TEST_F(CmThreadTest, AnEventThatRunsTheLoopNestedRunsTheEventsBehindItThere) {
  std::vector<int> order;  // written on the task thread only
  std::atomic<bool> queued{false}, nested_done{false};
  ICmEventQueue* q = thread_->GetEventQueue();
  q->PostEvent(new FnEvent([&] {
    while (!queued) std::this_thread::yield();
  }), 1);
  q->PostEvent(new FnEvent([&] {
    order.push_back(0);
    platform::RunLoop::Current().RunUntilIdle();
    order.push_back(9);
    nested_done = true;
  }), 1);
  for (int i = 1; i <= 3; ++i) q->PostEvent(new FnEvent([&order, i] { order.push_back(i); }), 1);
  queued = true;
  EXPECT_EQ(q->SendEvent(new FnEvent([] {})), CM_OK);
  // That event may itself have run inside the nested run, and a stop queued
  // before the nested run is over would end that run, not the thread's.
  while (!nested_done) std::this_thread::yield();
  thread_->Stop(nullptr);
  thread_->Join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 9}));
}

// The thread drains each burst and goes back to sleep; every next burst
// must wake it.
TEST_F(CmThreadTest, EveryBurstWakesTheThreadThatSleptAfterTheLast) {
  std::atomic<int> ran{0};
  int posted = 0;
  for (int b = 0; b < 400; ++b) {
    const int n = 1 + b % 7;
    for (int i = 0; i < n; ++i) {
      thread_->GetEventQueue()->PostEvent(new FnEvent([&ran] { ran.fetch_add(1); }), 1);
      ++posted;
    }
    if (b % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(20 + 30 * (b % 3)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ran.load() < posted && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(ran.load(), posted) << "burst " << b;
  }
}

// Long backlogs, queued while the thread is held: each runs whole and in
// order, the rounds reusing the room of the earlier ones, and a stop
// behind the last one's events comes after all of them.
TEST_F(CmThreadTest, LongBacklogsRunWholeAndInOrderRoundAfterRound) {
  ICmEventQueue* q = thread_->GetEventQueue();
  Log log;
  std::vector<int> expected;
  int n = 0;
  std::atomic<bool> hold{true};
  for (int round : {1000, 256, 254, 255, 1300}) {
    hold = true;
    ASSERT_EQ(q->PostEvent(new FnEvent([&hold] {
      while (hold) std::this_thread::yield();
    }), 1), CM_OK);
    for (int i = 0; i < round; ++i, ++n) {
      ASSERT_EQ(q->PostEvent(new RecordEvent(log, n), 1), CM_OK);
      expected.push_back(n);
    }
    hold = false;
    if (round == 1300) break;
    ASSERT_EQ(q->SendEvent(new FnEvent([] {})), CM_OK);
    std::lock_guard<std::mutex> lock(log.mu);
    ASSERT_EQ(log.fired, expected) << "round of " << round;
  }
  thread_->Stop(nullptr);
  thread_->Join();
  EXPECT_EQ(log.fired, expected);
  EXPECT_EQ(log.disposed.load(), n);
}

// A post by thread object reaches a running thread, and is disposed of
// unrun, touching nothing of the thread, once that thread is destroyed.
TEST_F(CmThreadTest, PostToKnownThreadReachesOnlyAThreadStillKnown) {
  Log log;
  ASSERT_EQ(PostToKnownThread(thread_, new RecordEvent(log, 1)), CM_OK);
  ACmThread* gone = std::exchange(thread_, nullptr);
  ASSERT_EQ(gone->Destory(0), CM_OK);
  EXPECT_EQ(log.fired, std::vector<int>{1});
  EXPECT_EQ(PostToKnownThread(gone, new RecordEvent(log, 2)), CM_ERROR_FAILURE);
  EXPECT_EQ(log.fired, std::vector<int>{1});
  EXPECT_EQ(log.disposed.load(), 2);
  EXPECT_EQ(PostToKnownThread(gone, nullptr), CM_ERROR_FAILURE);
}

TEST(CmThreadCreateTest, NullOutIsRefused) {
  EXPECT_EQ(CreateUserTaskThread("x", nullptr, 1, 1, -1), CM_ERROR_FAILURE);
}

}  // namespace

/*
 * Runs the event, task, task set, thread and pool classes on real threads and checks their return
 * codes, limits and ownership rules. TestProcessor is the probe: a pool thread calls its
 * do_process(), which notes the thread and signals an event, and the test waits for that event
 * before it reads the result. A processor that was accepted belongs to its task, while a refused
 * one stays with the caller.
 */
#include "rtp/rtplib/rtp_thread_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Generous bound for a pool thread to make a pass; nothing is timed.
constexpr int kPatienceMs = 20000;

// Records the thread it runs on and tells the test when it first ran and
// when it was destroyed.
class TestProcessor : public CProcessor {
 public:
  explicit TestProcessor(_event_t* destroyed = nullptr) : m_destroyed(destroyed) {}
  int do_process() override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_thread = pthread_self();
    }
    // Counted before the signal, so a test woken by the first pass finds passes() at 1 or more and
    // thread() already set.
    ++m_passes;
    m_ran.signal();
    return 1;
  }
  void destroy() override {
    // Copied first because m_destroyed dies with the object; signalling last tells the woken test
    // that the object is gone.
    _event_t* destroyed = m_destroyed;
    delete this;
    if (destroyed != nullptr) destroyed->signal();
  }
  int GetType() override { return 0; }
  int OnRecvData(unsigned char*, int) override { return 0; }

  // The event is not reset here, so this blocks only until the first pass; later calls return at
  // once.
  bool WaitRan() { return m_ran.wait(kPatienceMs) == 0; }
  pthread_t thread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread;
  }
  int passes() const { return m_passes.load(); }

 private:
  _event_t m_ran;
  _event_t* m_destroyed;
  std::mutex m_mutex;
  pthread_t m_thread{};
  std::atomic<int> m_passes{0};
};

// Three answers are told apart: 0 for set, -1 for still clear when the time is up, -2 after
// destroy(). A wait does not use up the signal.
TEST(RtpEventTest, WaitZeroAnswersAtOnce) {
  _event_t e;
  EXPECT_EQ(e.wait(0), -1);  // clear
  e.signal();
  EXPECT_EQ(e.wait(0), 0);
  EXPECT_EQ(e.wait(0), 0);   // stays set
  EXPECT_EQ(e.wait(-1), 0);
  EXPECT_EQ(e.wait(5), 0);
  e.reset();
  EXPECT_EQ(e.wait(0), -1);
  e.destroy();
  EXPECT_EQ(e.wait(0), -2);
  e.create();
  EXPECT_EQ(e.wait(0), -1);
}

// POSIX timed waits reject a nanosecond field of 1000000000 or more. In the second case 200000000
// plus 900 ms is 1100000000, which becomes one more second and 100000000.
TEST(RtpEventTest, DeadlineCarriesNanoseconds) {
  struct {
    long sec, nsec;
    int ms;
    long esec, ensec;
  } cases[] = {
      {10, 0, 900, 10, 900000000},          {10, 200000000, 900, 11, 100000000},
      {10, 999999999, 1, 11, 999999},      {10, 500000000, 2500, 13, 0},
      {10, 0, 0, 10, 0},
  };
  for (const auto& c : cases) {
    const timespec r = _event_t::deadline_after(timespec{c.sec, c.nsec}, c.ms);
    EXPECT_EQ(r.tv_sec, c.esec) << c.sec << "." << c.nsec << " + " << c.ms;
    EXPECT_EQ(r.tv_nsec, c.ensec) << c.sec << "." << c.nsec << " + " << c.ms;
  }
}

TEST(RtpEventTest, SignalWakesAWaiter) {
  _event_t e;
  std::atomic<int> result{1};
  pthread_t t;
  struct Arg {
    _event_t* e;
    std::atomic<int>* result;
  } arg{&e, &result};
  pthread_create(
      &t, nullptr,
      [](void* p) -> void* {
        auto* a = static_cast<Arg*>(p);
        a->result->store(a->e->wait(-1));
        return nullptr;
      },
      &arg);
  // May run before the new thread reaches its wait; the event stays set, so either order ends in
  // 0.
  e.signal();
  pthread_join(t, nullptr);
  EXPECT_EQ(result.load(), 0);
}

TEST(RtpTaskTest, SubTaskLimitAndNull) {
  _rtp_task_t task(7, 2);
  EXPECT_EQ(task.get_id(), 7);
  EXPECT_EQ(task.get_progress(), 100);
  EXPECT_EQ(task.add_sub_task(nullptr, false), -1);
  EXPECT_EQ(task.add_sub_task(new TestProcessor, false), 0);
  EXPECT_FALSE(task.is_full());
  EXPECT_EQ(task.add_sub_task(new TestProcessor, false), 0);
  EXPECT_TRUE(task.is_full());
  auto* extra = new TestProcessor;
  EXPECT_EQ(task.add_sub_task(extra, false), -1);
  delete extra;
  EXPECT_EQ(task.get_sub_task_count(), 2);
  // The task destroys what it holds.
}

TEST(RtpTaskSetTest, NullSubTaskIsRefused) {
  _task_set_t set(2, 2);
  EXPECT_EQ(set.add_sub_task(nullptr, false), -1);
  EXPECT_EQ(set.get_task_count(), 0);
}

// With 50 places in a task, processors 0 to 49 share one task and so one thread; number 50 opens
// the next task.
TEST(RtpTaskSetTest, FiftyFirstProcessorStartsASecondTask) {
  _task_set_t set(10, 50);
  std::vector<TestProcessor*> processors;
  for (int i = 0; i < 51; ++i) {
    processors.push_back(new TestProcessor);
    ASSERT_EQ(set.add_sub_task(processors.back(), false), 0) << i;
  }
  EXPECT_EQ(set.get_task_count(), 2);
  for (TestProcessor* p : processors) ASSERT_TRUE(p->WaitRan());
  const pthread_t first = processors[0]->thread();
  for (int i = 1; i < 50; ++i) EXPECT_TRUE(pthread_equal(processors[i]->thread(), first)) << i;
  EXPECT_FALSE(pthread_equal(processors[50]->thread(), first));
}

TEST(RtpTaskSetTest, DoneProcessorIsDeletedOnTheNextPass) {
  _task_set_t set(1, 5);
  _event_t destroyed;
  auto* done = new TestProcessor(&destroyed);
  auto* other = new TestProcessor;
  ASSERT_EQ(set.add_sub_task(done, false), 0);
  ASSERT_EQ(set.add_sub_task(other, true), 0);
  ASSERT_TRUE(done->WaitRan());
  done->SetDone();
  EXPECT_TRUE(done->is_done());
  ASSERT_EQ(destroyed.wait(kPatienceMs), 0);
  // The other processor keeps running.
  const int before = other->passes();
  while (other->passes() <= before + 1) ASSERT_TRUE(other->WaitRan());
}

// 10 tasks of 50 give 500 places, so the 501st processor is the first to be refused.
TEST(RtpTaskSetTest, RegistrationBeyondEveryTaskIsRefusedAtOnce) {
  _task_set_t set(10, 50);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(set.add_sub_task(new TestProcessor, false), 0) << i;
  auto* refused = new TestProcessor;
  EXPECT_EQ(set.add_sub_task(refused, false), -1);
  EXPECT_EQ(set.get_task_count(), 10);
  delete refused;  // still the caller's
}

TEST(RtpTaskSetTest, ProcessWideSetsAreBuiltOnce) {
  _task_set_t* send = _task_set_t::get_instance(10, 50);
  EXPECT_EQ(_task_set_t::get_instance(1, 1), send);
  _task_set_t* recv = _task_set_t::get_recv_instance(10, 50);
  EXPECT_NE(recv, send);
  EXPECT_EQ(_task_set_t::get_recv_instance(2, 2), recv);
}

TEST(RtpThreadPoolTest, ZeroWaitRefusesWhenEveryThreadIsBusy) {
  _thread_pool_t pool(0);
  EXPECT_EQ(pool.create(1, 1), 0);
  _rtp_task_t a(100, 1), b(101, 1);
  EXPECT_EQ(pool.do_task(&a), 0);
  EXPECT_EQ(pool.do_task(&b), -1);
  EXPECT_EQ(pool.get_thread_count(), 1);
  pool.cancel_task(100);  // the task loop ends and its thread comes back idle
  // Needed before the scope ends: a and b are declared after the pool and so are destroyed before
  // it, when no thread may still use them.
  pool.stop_all();
}

// A thread that is not running and a busy one both answer -1, a null task -2. The status is 1
// while idle and 0 once stopped.
TEST(RtpThreadTest, RefusesNullAndBusy) {
  _event_t poolEvent;
  _thread_t thread(&poolEvent);
  _rtp_task_t task(200, 1);
  EXPECT_EQ(thread.do_task(&task), -1);  // not running
  ASSERT_EQ(thread.run(), 0);
  EXPECT_EQ(thread.get_status(), 1);
  EXPECT_EQ(thread.do_task(nullptr), -2);
  EXPECT_EQ(thread.do_task(&task), 0);
  EXPECT_EQ(thread.get_current_task_id(), 200);
  EXPECT_EQ(thread.do_task(&task), -1);  // busy
  thread.cancel_task();
  ASSERT_EQ(poolEvent.wait(kPatienceMs), 0);  // idle again
  EXPECT_EQ(thread.get_status(), 1);
  EXPECT_EQ(thread.get_current_task_id(), -1);
  thread.stop();
  EXPECT_EQ(thread.get_status(), 0);
}

}  // namespace

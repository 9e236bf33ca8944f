/*
 * Exercises the thread manager singleton from several threads: first how the main thread is looked
 * up, then how task threads are created by id and run the events put in their queues. Events
 * report through a log under a mutex, which the test reads once SendEvent has returned. The
 * singleton outlives a single test, so a test that changes it also puts it back, by the fixture's
 * TearDown, by detaching or by learning the main thread again.
 */
#include "outside/quorvan/cm_thread_manager.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "outside/util/cm_event.h"
#include "outside/util/cm_event_queue.h"

#include "outside/util/cm_thread_manager.h"
#include "platform/base/run_loop.h"

namespace {

// The start value 1 is neither null nor an object, so a lookup that answers null differs from one
// that never wrote. The join comes before the return because the lambda writes to a local.
ACmThread* MainSeenFromAnotherThread() {
  ACmThread* seen = reinterpret_cast<ACmThread*>(1);
  std::thread t([&] { seen = CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN); });
  t.join();
  return seen;
}

TEST(QuorvanThreadManager, TheMainThreadIsKnownOnEveryThread) {
  CCmThreadManager* m = CCmThreadManager::Instance();
  ASSERT_EQ(m, CCmThreadManager::Instance());
  ACmThread* main = m->GetThread(CCmThreadManager::TT_MAIN);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(MainSeenFromAnotherThread(), main);
  EXPECT_EQ(m->GetThread(1), nullptr);
  // A plain record: no queue, and nobody stops the main thread through it.
  EXPECT_EQ(main->GetEventQueue(), nullptr);
  EXPECT_NE(main->Stop(), 0);
  EXPECT_NE(main->Destory(0), 0);
}

TEST(QuorvanThreadManager, AnAttachedMainThreadIsTheUtilityFrameworksObject) {
  platform::RunLoop::ResetForTesting();
  ASSERT_EQ(CmAttachCurrentThread(), 0);
  ACmThread* attached = GetThreadById(GetThreadSelfId());
  EXPECT_EQ(CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN), attached);
  EXPECT_EQ(MainSeenFromAnotherThread(), attached);
  // From here on the old pointer is only compared, never followed: the object may be gone.
  CmDetachCurrentThread();
  EXPECT_NE(CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN), attached);
  platform::RunLoop::ResetForTesting();
}

TEST(QuorvanThreadManager, AnUnknownMainThreadIsNull) {
  CCmThreadManager::ForgetMainThreadForTesting();
  EXPECT_EQ(MainSeenFromAnotherThread(), nullptr);  // another thread cannot be it
  // Undoes the forgetting on the test's own thread; without it later tests would find no main
  // thread.
  CCmThreadManager::LearnMainThreadForTesting();
  EXPECT_NE(MainSeenFromAnotherThread(), nullptr);
}

}  // namespace

namespace {

// Log, mutex and thread id are borrowed from the test's stack, so a test must see the event run
// before it returns.
class Record final : public ICmEvent {
 public:
  Record(std::vector<int>* log, std::mutex* mu, int n, std::thread::id* ranOn = nullptr)
      : m_log(log), m_mu(mu), m_n(n), m_ranOn(ranOn) {}
  int OnEventFire() override {
    std::lock_guard<std::mutex> lock(*m_mu);
    m_log->push_back(m_n);
    if (m_ranOn) *m_ranOn = std::this_thread::get_id();
    return 0;
  }

 private:
  std::vector<int>* m_log;
  std::mutex* m_mu;
  int m_n;
  std::thread::id* m_ranOn;
};

// Sends an event from inside an event of the same thread.
class SendFromInside final : public ICmEvent {
 public:
  SendFromInside(ACmThread* t, std::vector<int>* log, std::mutex* mu) : m_t(t), m_log(log), m_mu(mu) {}
  int OnEventFire() override {
    // Sent before the lock is taken: the inner Record locks the same mutex on this same thread,
    // and std::mutex is not recursive, so holding it here would deadlock.
    const int rv = m_t->GetEventQueue()->SendEvent(new Record(m_log, m_mu, 2));
    std::lock_guard<std::mutex> lock(*m_mu);
    m_log->push_back(rv == 0 ? 3 : -1);  // after the inner one: it ran inline
    return 0;
  }

 private:
  ACmThread* m_t;
  std::vector<int>* m_log;
  std::mutex* m_mu;
};

class QuorvanTaskThreads : public ::testing::Test {
 protected:
  // Runs after an early ASSERT exit too, but only once the body's locals are gone, so events
  // pointing at them must have finished by then.
  void TearDown() override { CCmThreadManager::ResetForTesting(); }
};

TEST_F(QuorvanTaskThreads, TwoRequestsForOneIdGiveOneThread) {
  CCmThreadManager* m = CCmThreadManager::Instance();
  ACmThread* a = nullptr;
  ACmThread* b = nullptr;
  // Races with the request on the next line; either may be the one that creates the thread. Each
  // writes its own pointer, and b is read only after the join.
  std::thread other([&] { EXPECT_EQ(m->CreateUserTaskThread("mm-task", b, 1, 1, 1001), 0); });
  EXPECT_EQ(m->CreateUserTaskThread("mm-task", a, 1, 1, 1001), 0);
  other.join();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(m->GetThread(1001), a);
  ACmThread* c = nullptr;
  EXPECT_EQ(m->CreateUserTaskThread("other", c, 1, 1, 1002), 0);
  EXPECT_NE(c, a);
  ACmThread* reserved = nullptr;
  EXPECT_NE(m->CreateUserTaskThread("x", reserved, 1, 1, CCmThreadManager::TT_CURRENT), 0);
  EXPECT_EQ(reserved, nullptr);
}

TEST_F(QuorvanTaskThreads, EventsRunInOrderAndSendEventWaits) {
  ACmThread* t = nullptr;
  ASSERT_EQ(CCmThreadManager::Instance()->CreateUserTaskThread("order", t, 1, 1, 1003), 0);
  std::mutex mu;
  std::vector<int> log;
  // Posts 0 to 49, then 50 is sent: log[i] == i shows the order, and the size of 51 that none was
  // dropped or run twice.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(t->GetEventQueue()->PostEvent(new Record(&log, &mu, i), 1), 0);
  std::thread::id ranOn;
  ASSERT_EQ(t->GetEventQueue()->SendEvent(new Record(&log, &mu, 50, &ranOn)), 0);
  // SendEvent came back after its event and every one queued before it.
  std::lock_guard<std::mutex> lock(mu);
  ASSERT_EQ(log.size(), 51u);
  for (int i = 0; i <= 50; ++i) EXPECT_EQ(log[i], i);
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST_F(QuorvanTaskThreads, SendEventOnItsOwnThreadRunsInline) {
  ACmThread* t = nullptr;
  ASSERT_EQ(CCmThreadManager::Instance()->CreateUserTaskThread("inline", t, 1, 1, 1004), 0);
  std::mutex mu;
  std::vector<int> log;
  // The outer event runs on t and sends to t's own queue: the inner one logs 2, its 0 result logs
  // 3. Were it queued and waited for, the thread would wait for itself.
  ASSERT_EQ(t->GetEventQueue()->SendEvent(new SendFromInside(t, &log, &mu)), 0);
  std::lock_guard<std::mutex> lock(mu);
  EXPECT_EQ(log, (std::vector<int>{2, 3}));
}

TEST_F(QuorvanTaskThreads, TheCallingThreadIsTypeThree) {
  ACmThread* t = nullptr;
  ASSERT_EQ(CCmThreadManager::Instance()->CreateUserTaskThread("self", t, 1, 1, 1005), 0);
  struct Ask final : ICmEvent {
    ACmThread** out;
    explicit Ask(ACmThread** o) : out(o) {}
    int OnEventFire() override {
      *out = CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_CURRENT);
      return 0;
    }
  };
  ACmThread* seen = nullptr;
  ASSERT_EQ(t->GetEventQueue()->SendEvent(new Ask(&seen)), 0);
  EXPECT_EQ(seen, t);
}

}  // namespace

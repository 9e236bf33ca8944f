#include "outside/util/cm_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/util/cm_error.h"
#include "outside/util/cm_event.h"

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

TEST_F(CmThreadTest, ManyPostersOneQueue) {
  Log log;
  std::vector<std::thread> posters;
  for (int p = 0; p < 4; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < 100; ++i) thread_->GetEventQueue()->PostEvent(new RecordEvent(log, p * 1000 + i));
    });
  }
  for (auto& t : posters) t.join();
  thread_->Stop(nullptr);
  thread_->Join();
  ASSERT_EQ(log.fired.size(), 400u);
  // Each poster's events keep their order.
  for (int p = 0; p < 4; ++p) {
    int last = -1;
    for (int v : log.fired) {
      if (v / 1000 != p) continue;
      EXPECT_GT(v, last);
      last = v;
    }
  }
}

TEST(CmThreadCreateTest, NullOutIsRefused) {
  EXPECT_EQ(CreateUserTaskThread("x", nullptr, 1, 1, -1), CM_ERROR_FAILURE);
}

}  // namespace

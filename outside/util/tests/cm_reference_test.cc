#include <gtest/gtest.h>

#include <thread>

#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_reference_control_t.h"

namespace {

class Counted : public CCmReferenceControlT<CCmMutexThread> {
 public:
  explicit Counted(int* deleted) : deleted_(deleted) {}
  ~Counted() override { ++*deleted_; }

 private:
  int* deleted_;
};

TEST(CmReferenceTest, AutoPtrHoldsOneReference) {
  int deleted = 0;
  auto* a = new Counted(&deleted);
  auto* b = new Counted(&deleted);
  EXPECT_EQ(a->referNum.load(), 0);
  {
    CCmComAutoPtr<Counted> p(a);
    EXPECT_EQ(a->referNum.load(), 1);
    p = a;  // the held object again: no change
    EXPECT_EQ(a->referNum.load(), 1);
    CCmComAutoPtr<Counted> q(p);
    EXPECT_EQ(a->referNum.load(), 2);
    q = b;
    EXPECT_EQ(a->referNum.load(), 1);
    EXPECT_EQ(b->referNum.load(), 1);
    p = nullptr;
    EXPECT_EQ(deleted, 1);  // a went with its last reference
    EXPECT_EQ(q.Get(), b);
  }
  EXPECT_EQ(deleted, 2);
}

// The new object gets its reference before the old one is released, so
// storing an object that only the old one keeps alive is safe.
class Chain : public CCmReferenceControlT<CCmMutexThread> {
 public:
  CCmComAutoPtr<Chain> next;
};

TEST(CmReferenceTest, AddsBeforeReleasing) {
  CCmComAutoPtr<Chain> head(new Chain);
  head->next = new Chain;
  Chain* second = head->next.Get();
  head = second;  // the first held the only reference to the second
  EXPECT_EQ(head.Get(), second);
  EXPECT_EQ(second->referNum.load(), 1);
}

TEST(CmReferenceTest, CountIsAtomicAcrossThreads) {
  int deleted = 0;
  auto* c = new Counted(&deleted);
  c->AddReference();
  auto work = [c] {
    for (int i = 0; i < 10000; ++i) {
      c->AddReference();
      c->ReleaseReference();
    }
  };
  std::thread t1(work), t2(work);
  t1.join();
  t2.join();
  EXPECT_EQ(c->referNum.load(), 1);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(c->ReleaseReference(), 0);
  EXPECT_EQ(deleted, 1);
}

}  // namespace

#include "outside/quorvan/cm_thread_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "outside/util/cm_thread_manager.h"
#include "platform/base/run_loop.h"

namespace {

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
  CmDetachCurrentThread();
  EXPECT_NE(CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN), attached);
  platform::RunLoop::ResetForTesting();
}

TEST(QuorvanThreadManager, AnUnknownMainThreadIsNull) {
  CCmThreadManager::ForgetMainThreadForTesting();
  EXPECT_EQ(MainSeenFromAnotherThread(), nullptr);  // another thread cannot be it
  CCmThreadManager::LearnMainThreadForTesting();
  EXPECT_NE(MainSeenFromAnotherThread(), nullptr);
}

}  // namespace

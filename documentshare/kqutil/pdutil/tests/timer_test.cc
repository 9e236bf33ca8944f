/*
 * Checks that a timer shared by several objects ticks once per period, however many of them exist.
 * Each TestPool asks for the timer when built, the last one destroyed kills it, and the handler
 * records the argument of every tick. The fixture puts a manual clock under the current run loop,
 * so time moves in exact steps.
 */
#include "documentshare/include/hmf/kq/zu_timer.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Stands in for the transfer pools: each pool enters the live list, then
// asks for the timer; the last one to go removes it.
class TestPool {
 public:
  using Timer = ZU::CTimer<50ul, TestPool>;

  TestPool() {
    s_live.push_back(this);
    Timer::Create();
  }
  ~TestPool() {
    s_live.erase(std::find(s_live.begin(), s_live.end(), this));
    if (s_live.empty()) Timer::Kill();
  }
  static int OnTimer(unsigned long arg) {
    s_args.push_back(arg);
    return 0;
  }

  // Shared by all pools and kept across tests, which is why SetUp clears the recorded arguments.
  static inline std::vector<TestPool*> s_live;
  static inline std::vector<unsigned long> s_args;
};

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    TestPool::s_args.clear();
  }
  void TearDown() override {
    // The timer definition is static and would outlive the test, so it is killed before the loop
    // it belongs to is reset. Killing is harmless if no timer is left.
    TestPool::Timer::Kill();
    platform::RunLoop::ResetForTesting();
  }
  size_t Ticks() const { return TestPool::s_args.size(); }
  platform::RunLoop& loop() { return platform::RunLoop::Current(); }

  platform::ManualClock clock_;
};

TEST_F(TimerTest, TwoPoolsShareOneTimerUntilTheLastStops) {
  auto first = std::make_unique<TestPool>();
  // A copy is kept because s_TimerDef becomes empty with the last pool, and the id is still needed
  // to ask the loop about it.
  const ZU::CTimerRef installed = TestPool::Timer::s_TimerDef;
  ASSERT_TRUE(installed);
  auto second = std::make_unique<TestPool>();
  EXPECT_EQ(TestPool::Timer::s_TimerDef.id, installed.id);  // still the one timer

  // 49 ms falls just short of the 50 ms period. One more millisecond gives the first tick, and
  // another 100 give two more, three in all.
  loop().RunFor(49ms);
  EXPECT_EQ(Ticks(), 0u);
  loop().RunFor(1ms);
  EXPECT_EQ(Ticks(), 1u);
  loop().RunFor(100ms);
  EXPECT_EQ(Ticks(), 3u);  // one tick per period, not one per pool

  first.reset();
  EXPECT_TRUE(TestPool::Timer::s_TimerDef);
  loop().RunFor(50ms);
  EXPECT_EQ(Ticks(), 4u);

  second.reset();
  EXPECT_FALSE(TestPool::Timer::s_TimerDef);
  EXPECT_FALSE(loop().IsTimerActive(installed.id));
  loop().RunFor(500ms);
  EXPECT_EQ(Ticks(), 4u);
  EXPECT_EQ(TestPool::s_args, std::vector<unsigned long>(4, 1ul));
}

TEST_F(TimerTest, KillWithoutTimerAndCreateAfterKill) {
  TestPool::Timer::Kill();
  TestPool::Timer::Kill();
  EXPECT_FALSE(TestPool::Timer::s_TimerDef);

  EXPECT_EQ(TestPool::Timer::Create(), 1);
  const auto old = TestPool::Timer::s_TimerDef.id;
  EXPECT_EQ(TestPool::Timer::Create(), 1);
  EXPECT_EQ(TestPool::Timer::s_TimerDef.id, old);
  TestPool::Timer::Kill();
  TestPool::Timer::Kill();
  EXPECT_FALSE(TestPool::Timer::s_TimerDef);

  EXPECT_EQ(TestPool::Timer::Create(), 1);
  EXPECT_TRUE(TestPool::Timer::s_TimerDef);
  // A new timer gets a new id, so an id kept from before the kill cannot be mistaken for it.
  EXPECT_NE(TestPool::Timer::s_TimerDef.id, old);
  loop().RunFor(50ms);
  EXPECT_EQ(Ticks(), 1u);
}

}  // namespace

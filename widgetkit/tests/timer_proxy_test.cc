#include "widgetkit/timer_proxy.h"

#include <gtest/gtest.h>

namespace {

class TimerProxyTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::Current().SetClock(&clock_); }
  void TearDown() override { platform::RunLoop::Current().SetClock(nullptr); }
  platform::ManualClock clock_;
};

TEST_F(TimerProxyTest, FiresWhileBothSidesAreSetAndStopsOnCleanUp) {
  int fired = 0;
  TimerProxy proxy(0.5, &fired, [](void* t) { ++*static_cast<int*>(t); });
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1600));
  EXPECT_EQ(fired, 3);
  proxy.setTarget(nullptr);  // the target went: nothing is sent
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(fired, 3);
  proxy.setTarget(&fired);
  proxy.cleanUp();
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(fired, 3);
}

TEST_F(TimerProxyTest, AnotherModeFiresToo) {
  int fired = 0;
  TimerProxy proxy(0.5, &fired, [](void* t) { ++*static_cast<int*>(t); });
  proxy.addTimerToLoop(platform::RunLoopMode::kModalPanel);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1100), platform::RunLoopMode::kModalPanel);
  EXPECT_EQ(fired, 2);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1000));
  EXPECT_EQ(fired, 4);  // once a tick in the default mode, not twice
}

}  // namespace

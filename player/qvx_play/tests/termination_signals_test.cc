#include "player/qvx_play/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/base/run_loop.h"

namespace {

// On a manual clock, a loop that nothing else stops runs to the guard timer
// an hour on and stops there: a signal that failed to stop the loop shows as
// a moved clock and a fired guard, never as a hang.
class TerminationSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override { platform::RunLoop::ResetForTesting(); }
  void AddGuard() {
    platform::RunLoop& loop = platform::RunLoop::Current();
    guard_fired_ = false;
    guard_ = loop.AddTimer(std::chrono::hours(1), platform::Duration(0), [this, &loop] {
      guard_fired_ = true;
      loop.Stop();
    });
  }

  platform::ManualClock clock_;
  platform::RunLoop::TimerId guard_ = 0;
  bool guard_fired_ = false;
};

TEST_F(TerminationSignalsTest, EitherSignalStopsTheLoop) {
  for (int sig : {SIGINT, SIGTERM}) {
    platform::RunLoop& loop = platform::RunLoop::Current();
    TerminationSignalStopper stopper(loop);
    ASSERT_TRUE(stopper.installed());
    AddGuard();
    bool ran_after = false;
    loop.PostTask([&] {
      raise(sig);
      // The handler only writes to the eventfd; the loop stops on its next pass.
      ran_after = true;
    });
    const platform::Duration start = clock_.Now();
    loop.Run();
    EXPECT_TRUE(ran_after) << sig;
    EXPECT_FALSE(guard_fired_) << sig;
    EXPECT_EQ(clock_.Now(), start) << sig;
    loop.CancelTimer(guard_);
  }
}

TEST_F(TerminationSignalsTest, ASignalBeforeTheRunStillStopsIt) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  TerminationSignalStopper stopper(loop);
  ASSERT_TRUE(stopper.installed());
  AddGuard();
  raise(SIGTERM);
  loop.Run();  // returns at once
  EXPECT_FALSE(guard_fired_);
  EXPECT_EQ(clock_.Now(), platform::Duration(0));
  // The signal was taken: a second run is not stopped by it again.
  loop.Run();
  EXPECT_TRUE(guard_fired_);
}

TEST_F(TerminationSignalsTest, RestoresThePreviousHandlers) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  {
    TerminationSignalStopper stopper(platform::RunLoop::Current());
    // Only one at a time.
    TerminationSignalStopper second(platform::RunLoop::Current());
    EXPECT_FALSE(second.installed());
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace

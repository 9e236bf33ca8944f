#include "player/qvx_play/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/base/run_loop.h"

namespace {

class TerminationSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::ResetForTesting(); }
  void TearDown() override { platform::RunLoop::ResetForTesting(); }
};

TEST_F(TerminationSignalsTest, EitherSignalStopsTheLoop) {
  for (int sig : {SIGINT, SIGTERM}) {
    platform::RunLoop& loop = platform::RunLoop::Current();
    TerminationSignalStopper stopper(loop);
    ASSERT_TRUE(stopper.installed());
    bool ran_after = false;
    loop.PostTask([&] {
      raise(sig);
      // The handler only writes to the eventfd; the loop stops on its next pass.
      ran_after = true;
    });
    loop.Run();
    EXPECT_TRUE(ran_after) << sig;
  }
}

TEST_F(TerminationSignalsTest, ASignalBeforeTheRunStillStopsIt) {
  platform::RunLoop& loop = platform::RunLoop::Current();
  TerminationSignalStopper stopper(loop);
  raise(SIGTERM);
  loop.Run();  // returns at once
  SUCCEED();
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

/*
 * Checks the clock shared by the whole process: the system's until another is installed, and again
 * after a reset or a null. The installed clock is used in place, not copied, so advancing it shows
 * through ProcessClock at once, also on other threads.
 */
#include "platform/base/process_clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ProcessClockTest : public ::testing::Test {
 protected:
  // The installed clock is a local of the test body, already destroyed here, so it must not stay
  // installed for the next test.
  void TearDown() override { platform::ResetProcessClockForTesting(); }
};

TEST_F(ProcessClockTest, SystemClockUntilReplacedAndAfterReset) {
  const platform::Duration a = platform::ProcessClock().Now();
  const platform::Duration b = platform::ProcessClock().Now();
  // Two quick reads may give the same time, so equality is allowed.
  EXPECT_LE(a, b);
  EXPECT_TRUE(platform::ProcessClockIsSystem());

  platform::ManualClock manual;
  manual.Set(std::chrono::seconds(5));
  platform::SetProcessClock(&manual);
  EXPECT_FALSE(platform::ProcessClockIsSystem());
  EXPECT_EQ(platform::ProcessClock().Now(), std::chrono::seconds(5));
  manual.Advance(std::chrono::milliseconds(20));
  EXPECT_EQ(platform::ProcessClock().Now(), std::chrono::milliseconds(5020));

  platform::ResetProcessClockForTesting();
  EXPECT_NE(&platform::ProcessClock(), &manual);
  platform::SetProcessClock(&manual);
  platform::SetProcessClock(nullptr);
  EXPECT_NE(&platform::ProcessClock(), &manual);
  EXPECT_TRUE(platform::ProcessClockIsSystem());
}

// Another thread reads the manual clock while this one moves it.
TEST_F(ProcessClockTest, ManualClockReadFromAnotherThread) {
  platform::ManualClock manual;
  platform::SetProcessClock(&manual);
  std::atomic<bool> done{false};
  // Only the reader touches last and monotonic until join, so neither needs to be atomic.
  platform::Duration last{0};
  bool monotonic = true;
  std::thread reader([&] {
    while (!done.load()) {
      const platform::Duration now = platform::ProcessClock().Now();
      if (now < last) monotonic = false;
      last = now;
    }
  });
  for (int i = 0; i < 1000; ++i) manual.Advance(std::chrono::microseconds(1));
  done = true;
  reader.join();
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(manual.Now(), std::chrono::microseconds(1000));
}

}  // namespace

/*
 * Checks time values held as seconds and microseconds, their conversion to 32-bit binary
 * fractions, and a timer that can be paused and moved. Arithmetic is tested on fixed numbers. The
 * clock tests install a manual clock for the process, so time moves only through Advance() and
 * results can be compared exactly.
 */
#include "rtp/platform/rtp_time.h"

#include <gtest/gtest.h>

#include <chrono>

#include "outside/util/wall_clock_policy.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"

namespace {

TEST(RTPTimeTest, CarryAndBorrow) {
  // Offsets are in microseconds. 5 s 999999 plus 1 carries to 6 s 0; 0 s 10 minus 20 stops at zero
  // instead of wrapping; adding 0.9 changes nothing because the part below one microsecond is
  // dropped.
  struct Case {
    unsigned s, us;
    double delta;
    unsigned es, eus;
  } cases[] = {
      {5, 999999, 1.0, 6, 0},          {6, 0, -1.0, 5, 999999},
      {1, 500000, 2500000.0, 4, 0},    {4, 0, -2500000.0, 1, 500000},
      {0, 10, -20.0, 0, 0},            {7, 1, 0.9, 7, 1},
  };
  for (const Case& c : cases) {
    _time_t t(c.s, c.us);
    // The sign picks the operator, so both are given a magnitude that is not negative.
    const _time_t r = c.delta >= 0 ? t + c.delta : t - (-c.delta);
    EXPECT_EQ(r.getsecond(), c.es) << c.s << "." << c.us << " + " << c.delta;
    EXPECT_EQ(r.getusecond(), c.eus) << c.s << "." << c.us << " + " << c.delta;
    // The operators change their left operand as well as returning the result.
    EXPECT_EQ(t.getsecond(), c.es);  // in place
  }
}

TEST(RTPTimeTest, DifferenceAndOrder) {
  EXPECT_EQ(_time_t(1, 500000) - _time_t(2, 0), -500000.0);
  EXPECT_EQ(_time_t(2, 0) - _time_t(1, 500000), 500000.0);
  EXPECT_TRUE(_time_t(1, 999999) < _time_t(2, 0));
  // 1500000 microseconds are more than a second, so the constructor carries: 1 s becomes 2 s and
  // 500000 remain.
  EXPECT_TRUE(_time_t(1, 1500000) == _time_t(2, 500000));  // normalised
  EXPECT_TRUE(_time_t(3, 0) >= _time_t(2, 999999));
  EXPECT_TRUE(_time_t(3, 0) != _time_t(3, 1));
  EXPECT_TRUE(_time_t(3, 1) > _time_t(3, 0));
  EXPECT_TRUE(_time_t(3, 1) <= _time_t(3, 1));
}

TEST(RTPTimeTest, NtpFraction) {
  // The fraction counts units of 1/2^32 second, rounded down: one microsecond is 4294.97 units and
  // gives 4294, half a second gives 2147483648.
  struct {
    unsigned us, frac;
  } cases[] = {{0, 0}, {500000, 2147483648u}, {1, 4294}, {999999, 4294963001u}};
  for (const auto& c : cases) {
    EXPECT_EQ(_time_t::usec2frac(c.us), c.frac) << c.us;
    EXPECT_EQ(_time_t(0, c.us).getfraction(), c.frac);
  }
  EXPECT_EQ(_time_t::frac2usec(2147483648u), 500000u);
  _time_t t;
  t.set_by_sec_frac(9, 2147483648u);
  EXPECT_EQ(t.getsecond(), 9u);
  EXPECT_EQ(t.getusecond(), 500000u);
}

class RTPClockTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProcessClock(&clock); }
  // The process must stop using the clock before this fixture, which owns it, is destroyed.
  void TearDown() override { platform::ResetProcessClockForTesting(); }
  platform::ManualClock clock;
};

TEST_F(RTPClockTest, NowFollowsTheWallClock) {
  const long long us = wall_clock_policy::now();
  const _time_t t = _time_t::now();
  // The cast widens before the multiplication, as present-day seconds times 1000000 do not fit in
  // 32 bits. Equality is exact because the manual clock stands still between the two reads.
  EXPECT_EQ(static_cast<long long>(t.getsecond()) * 1000000 + t.getusecond(), us);
  clock.Advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(_time_t::now() - t, 1500000.0);
}

TEST_F(RTPClockTest, TimerPausesAndSeeks) {
  _timer_t timer;
  EXPECT_EQ(timer.get_elapsed_time(), 0.0);  // stopped
  timer.start();
  clock.Advance(std::chrono::milliseconds(100));
  EXPECT_EQ(timer.get_elapsed_time(), 100000.0);
  timer.pause();
  clock.Advance(std::chrono::milliseconds(50));
  EXPECT_EQ(timer.get_elapsed_time(), 100000.0);
  // Starting after a pause continues the count: 100 ms before it and 10 ms after give 110000
  // microseconds, without the 50 ms in between.
  timer.start();
  clock.Advance(std::chrono::milliseconds(10));
  EXPECT_EQ(timer.get_elapsed_time(), 110000.0);
  // Moves a running timer; no time has passed since, so exactly the new position is read.
  timer.seek(40000);
  EXPECT_EQ(timer.get_elapsed_time(), 40000.0);
  timer.stop();
  EXPECT_EQ(timer.get_elapsed_time(), 0.0);
  // After stop() the count begins at zero again, so neither the earlier run nor the seek is
  // included.
  timer.start();
  clock.Advance(std::chrono::milliseconds(5));
  EXPECT_EQ(timer.get_elapsed_time(), 5000.0);
}

}  // namespace

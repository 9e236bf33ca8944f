/*
 * Checks the player's arithmetic on plain values: slider positions, the time label, the end of the
 * movie and the status rules. No player or window is needed; the label width change works on a
 * layout struct and a flag that the caller keeps between calls.
 */
#include "moviekit/player/player_clock.h"

#include <gtest/gtest.h>

namespace {

using namespace moviekit;
using platform::gfx::Rect;

// Fractions are dropped: 2.99 s * 15 = 44.85 gives 44.
TEST(PlayerClockTest, TheSliderCountsFifteenthsOfASecond) {
  EXPECT_EQ(SliderMaximumForDuration(90), 1350);
  EXPECT_EQ(SliderValueForTime(10), 150);
  EXPECT_EQ(SliderValueForTime(2.99), 44);
}

// The total alone picks the form: from 1 to 3599 s it is the short one, while 0 (not known yet)
// and 3600 up show hours.
TEST(PlayerClockTest, TimeLabelForms) {
  struct Case {
    int64_t current;
    int32_t total;
    const char* text;
  } cases[] = {
      {2, 5, "00:02 / 00:05"},
      {61, 3599, "01:01 / 59:59"},
      {61, 3600, "00:01:01 / 01:00:00"},  // the long form pads the hour
      {3, 0, "00:00:03 / 00:00:00"},
      {7322, 7400, "02:02:02 / 02:03:20"},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeLabelText(c.current, c.total), c.text) << c.total;
}

// The label gives up 35 points on its left and the slider gains them, so the label's right edge
// stays at 349. The flag makes the change happen once.
TEST(PlayerClockTest, TheFirstDurationUnderAnHourNarrowsTheLabelOnce) {
  ControlBarLayout bar;
  bar.time.frame = Rect(229, 0, 120, 30);
  bar.slider.frame = Rect(29, 0, 200, 30);
  bool hours = true;
  EXPECT_FALSE(LeaveHoursTimeMode(hours, 0, bar));
  EXPECT_FALSE(LeaveHoursTimeMode(hours, 3600, bar));
  EXPECT_TRUE(hours);
  EXPECT_TRUE(LeaveHoursTimeMode(hours, 90, bar));
  EXPECT_FALSE(hours);
  EXPECT_EQ(bar.time.frame, Rect(264, 0, 85, 30));
  EXPECT_EQ(bar.slider.frame.width(), 235);
  EXPECT_FALSE(LeaveHoursTimeMode(hours, 90, bar));
  EXPECT_EQ(bar.time.frame, Rect(264, 0, 85, 30));
}

// The remainder must be strictly under half a second, so 4.5 of 5 is not the end. Either flag
// alone blocks it.
TEST(PlayerClockTest, TheEndIsHalfASecondAtRest) {
  EXPECT_TRUE(ReachedEnd(4.6, 5, false, false));
  EXPECT_FALSE(ReachedEnd(4.5, 5, false, false));
  EXPECT_FALSE(ReachedEnd(4.9, 5, true, false));
  EXPECT_FALSE(ReachedEnd(4.9, 5, false, true));
}

// Request 5 is never stored: it becomes 1 or 100 according to the flag. The bar needs the two role
// flags to agree and a status that permits it.
TEST(PlayerStatusTest, RequestsAndRoles) {
  EXPECT_EQ(StoredStatus(5, true), 1);
  EXPECT_EQ(StoredStatus(5, false), 100);
  EXPECT_EQ(StoredStatus(202, true), 202);
  for (int code : {4, 6, 7, 8}) EXPECT_TRUE(PausesAPlayingSource(code)) << code;
  for (int code : {1, 5, 100, 101, 204}) EXPECT_FALSE(PausesAPlayingSource(code)) << code;
  // A presenter's listener and an attendee's source show no bar.
  EXPECT_FALSE(CanShowControlbar(1, true, false));
  EXPECT_FALSE(CanShowControlbar(1, false, true));
  EXPECT_TRUE(CanShowControlbar(1, true, true));
  EXPECT_TRUE(CanShowControlbar(100, false, false));
  EXPECT_FALSE(CanShowControlbar(4, true, true));
  EXPECT_FALSE(CanShowControlbar(206, false, false));
}

}  // namespace

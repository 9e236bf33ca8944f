// How a clock time is shown: local or universal time, 12-hour clock with a
// morning/afternoon word or 24-hour clock. The values are stored by callers.
#pragma once

enum TNDTimeFormat : int {
  TNDTimeFormatLocal12 = 1,  // local time, 12-hour clock and AM/PM word
  TNDTimeFormatDate = 2,     // a calendar date; not a time of day
  TNDTimeFormatUTC12 = 3,    // universal time, 12-hour clock and AM/PM word
  TNDTimeFormatUTC24 = 4,    // universal time, 24-hour clock
};

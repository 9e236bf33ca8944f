// Wall-clock time in microseconds since 1970: the process clock
// (platform::ProcessClock) plus the distance between the system's real-time
// and steady clocks, taken once per process. A test that installs a
// ManualClock moves the wall clock with it.
#pragma once

#include "platform/base/export.h"

struct QVX_EXPORT wall_clock_policy {
  static long long now();
  static long long max_time_value();
  // What is added to the process clock.
  static long long epoch_offset();
};

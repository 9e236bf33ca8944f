// The coarse tick: whole milliseconds of the process clock
// (platform::ProcessClock), counted in microseconds, that start again from
// 0 after 2^32 milliseconds as a 32-bit tick count does.
#pragma once

#include "platform/base/export.h"

struct QVX_EXPORT low_tick_policy {
  static long long now();
  static long long max_time_value();
  // The tick of a time on the process clock's scale, in microseconds.
  static long long of(long long aMicros);
};

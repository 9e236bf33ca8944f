// The tick clock: microseconds of the process clock (platform::ProcessClock),
// never wrapping.
#pragma once

#include "platform/base/export.h"

struct QVX_EXPORT tick_policy {
  static long long now();
  static long long max_time_value();
};

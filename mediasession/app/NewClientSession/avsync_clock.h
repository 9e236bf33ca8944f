// The endpoints' millisecond tick: the time of day in seconds × 1000 plus
// microseconds / 1000, cut to 32 bits; 0 when the clock cannot be read.
// Inline, as every play decision reads it.
#pragma once

#include <cstdint>

#include "outside/util/cm_time_value.h"

inline std::uint32_t AvSyncNowMs() {
  const long long ms = CCmTimeValue::GetTimeOfDayInMsec();
  return ms < 0 ? 0 : static_cast<std::uint32_t>(static_cast<unsigned long long>(ms));
}

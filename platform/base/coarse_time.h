// A loop's time to within the system's coarse tick (a few milliseconds,
// never ahead of RunLoop::Now()) at a fraction of its cost: for stamps
// taken per packet against time-outs of seconds. Exact on an installed
// clock, so tests on a ManualClock see the same times as Now().
#pragma once

#include <time.h>

#include "platform/base/run_loop.h"

namespace platform {

// For a caller that keeps the loop's installed clock (loop.clock(), null
// for the system's) rather than asking the loop per packet.
inline Duration CoarseNow(const Clock* installed, const RunLoop& loop) {
  if (installed != nullptr) return installed->Now();
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) return loop.Now();
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Inline: callers stamp with it per packet.
inline Duration CoarseNow(const RunLoop& loop) { return CoarseNow(loop.clock(), loop); }

}  // namespace platform

/*
 * Takes the time from the loop's installed clock, else from the kernel's coarse monotonic clock,
 * else from the loop itself.
 */
#include "platform/base/coarse_time.h"

#include <time.h>

namespace platform {

Duration CoarseNow(const RunLoop& loop) {
  if (const Clock* clock = loop.clock()) return clock->Now();
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) return loop.Now();
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace platform

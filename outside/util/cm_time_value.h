// A span of time in whole seconds and microseconds (0..999999), made from
// seconds as a double or from seconds and microseconds; normalised on
// construction, so (1, 1500000) is (2, 500000).
#pragma once

#include <cstdint>

#include "platform/base/export.h"

namespace platform {
class Clock;
}

class QVX_EXPORT CCmTimeValue {
 public:
  CCmTimeValue() = default;
  CCmTimeValue(long sec, long usec) { Set(static_cast<int64_t>(sec) * 1000000 + usec); }
  explicit CCmTimeValue(double seconds) { Set(static_cast<int64_t>(seconds * 1e6)); }

  // The wall-clock time (wall_clock_policy), which follows the process
  // clock, so a test that installs a ManualClock there steps it. A test
  // that needs absolute values installs a clock of its own, read as time
  // since 1970 (null restores the wall clock; util_reset_for_testing too).
  static CCmTimeValue GetTimeOfDay();
  static void SetTimeOfDayClockForTesting(const platform::Clock* aClock);

  long GetSec() const { return m_lSec; }
  long GetUsec() const { return m_lUsec; }
  int64_t GetTotalInUsec() const { return static_cast<int64_t>(m_lSec) * 1000000 + m_lUsec; }

 private:
  void Set(int64_t usec) {
    m_lSec = static_cast<long>(usec / 1000000);
    m_lUsec = static_cast<long>(usec % 1000000);
    if (m_lUsec < 0) {
      m_lUsec += 1000000;
      --m_lSec;
    }
  }

  long m_lSec = 0;
  long m_lUsec = 0;
};

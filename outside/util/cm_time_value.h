// A span of time in whole seconds and microseconds (0..999999), made from
// seconds as a double or from seconds and microseconds; normalised on
// construction, so (1, 1500000) is (2, 500000).
#pragma once

#include <time.h>

#include <atomic>
#include <cstdint>

#include "platform/base/export.h"

namespace platform {
class Clock;
}

namespace cm_detail {
// The test clock of the time of day, null for the system clock.
extern QVX_EXPORT std::atomic<const platform::Clock*> g_time_of_day_clock;
QVX_EXPORT long long TimeOfDayFromClock(const platform::Clock* clock);
// clock_gettime as the kernel maps it into the process (its vDSO), called
// without the C library's wrapper around it, which costs a quarter of a
// coarse read; the C library's own where there is none (under valgrind).
// Set while the library loads, before anything can call it.
extern QVX_EXPORT std::atomic<int (*)(clockid_t, timespec*)> g_clock_gettime;
inline void CoarseTimeOfDay(timespec& ts) {
  g_clock_gettime.load(std::memory_order_relaxed)(CLOCK_REALTIME_COARSE, &ts);
}
}  // namespace cm_detail

class QVX_EXPORT CCmTimeValue {
 public:
  CCmTimeValue() = default;
  CCmTimeValue(long sec, long usec) { Set(static_cast<int64_t>(sec) * 1000000 + usec); }
  explicit CCmTimeValue(double seconds) { Set(static_cast<int64_t>(seconds * 1e6)); }

  // The time of day: the system's real-time clock, read at the kernel's
  // coarse resolution (one scheduler tick, a few milliseconds), which costs
  // a third of a precise read; callers that run per media packet read it.
  // A test installs a clock of its own, read as time since 1970 (null
  // restores the system clock; util_reset_for_testing too).
  static CCmTimeValue GetTimeOfDay();
  // The same in microseconds; inline, as per-packet code reads it.
  static long long GetTimeOfDayInUsec() {
    if (const platform::Clock* clock = cm_detail::g_time_of_day_clock.load(std::memory_order_acquire))
      return cm_detail::TimeOfDayFromClock(clock);
    timespec ts{};
    cm_detail::CoarseTimeOfDay(ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }
  // The same in milliseconds (GetTimeOfDayInUsec() / 1000), with one
  // division fewer.
  static long long GetTimeOfDayInMsec() {
    if (const platform::Clock* clock = cm_detail::g_time_of_day_clock.load(std::memory_order_acquire))
      return cm_detail::TimeOfDayFromClock(clock) / 1000;
    timespec ts{};
    cm_detail::CoarseTimeOfDay(ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  static void SetTimeOfDayClockForTesting(const platform::Clock* aClock) { SetTimeOfDayClock(aClock); }
  // A host that runs on a clock of its own (a headless play) installs it
  // the same way, for as long as it lives.
  static void SetTimeOfDayClock(const platform::Clock* aClock);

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

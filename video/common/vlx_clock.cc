/*
 * Turns the process clock into a coarse tick time and a wall time, and splits either into separate
 * fields. The tick length is worked out once and shared; tick time is rounded down to whole ticks,
 * while wall time passes through unchanged.
 */
#include "video/common/vlx_clock.h"

#include <time.h>
#include <unistd.h>

#include <mutex>

#include "outside/util/tick_policy.h"
#include "outside/util/wall_clock_policy.h"

std::atomic<VlxPretInitialationTimer*> VlxPretInitialationTimer::m_sPreTm{nullptr};

VlxPretInitialationTimer::VlxPretInitialationTimer() {
  const long ticks = sysconf(_SC_CLK_TCK);
  // sysconf gives -1 when it has no answer, and 100 ticks per second is used then.
  m_nTicksPerSecond = ticks > 0 ? static_cast<int32_t>(ticks) : 100;
  m_nTickMs = static_cast<int32_t>(1000.0 / m_nTicksPerSecond);
}

VlxPretInitialationTimer* VlxPretInitialationTimer::Instance() {
  static std::once_flag once;
  // Made once even when threads race here, and never deleted, so the pointer stays good until the
  // process ends.
  std::call_once(once, [] { m_sPreTm.store(new VlxPretInitialationTimer(), std::memory_order_release); });
  return m_sPreTm.load(std::memory_order_acquire);
}

unsigned long long vlx_tick_policy::now() {
  const VlxPretInitialationTimer* tm = VlxPretInitialationTimer::Instance();
  const long long us = tick_policy::now();
  const long long per_second = tm->m_nTicksPerSecond;
  // The count a 32-bit tick counter would show.
  const auto ticks = static_cast<uint32_t>(us / 1000000 * per_second + us % 1000000 * per_second / 1000000);
  // At 100 ticks per second, 12345678 us is 1200 + 34 = 1234 ticks and comes out as 12340000 us.
  return static_cast<unsigned long long>(ticks) * static_cast<uint32_t>(tm->m_nTickMs) * 1000ull;
}

long long vlx_timer_policy::now() { return wall_clock_policy::now(); }

vlx_tick_type::vlx_tick_type() { reset(static_cast<long long>(vlx_tick_policy::now())); }

// For example, 3723004005 splits into 1 h, 2 min, 3 s, 4 ms and 5 us.
void vlx_tick_type::reset(long long v) {
  microsecond = static_cast<int32_t>(v % 1000);
  millisecond = static_cast<int32_t>(v / 1000 % 1000);
  second = static_cast<int32_t>(v / 1000000 % 60);
  minute = static_cast<int32_t>(v / 60000000 % 60);
  hour = static_cast<int32_t>(v / 3600000000LL);
}

vlx_tick_type vlx_formatted_ticker::now() { return vlx_tick_type(); }

vlx_time_type::vlx_time_type() { reset(vlx_timer_policy::now()); }

void vlx_time_type::reset(long long v) {
  microsecond = static_cast<int32_t>(v % 1000);
  millisecond = static_cast<int32_t>(v / 1000 % 1000);
  const time_t seconds = static_cast<time_t>(v / 1000000);
  tm t{};
  // This fails when the year cannot be represented; day 0, which no real date has, then marks the
  // result.
  if (localtime_r(&seconds, &t) == nullptr) {
    second = minute = hour = day = 0;
    month = 1;
    year = 1900;
    weekday = yearday = dst = 0;
    return;
  }
  second = t.tm_sec;
  minute = t.tm_min;
  hour = t.tm_hour;
  day = t.tm_mday;
  month = t.tm_mon + 1;
  year = t.tm_year + 1900;
  weekday = t.tm_wday;
  yearday = t.tm_yday;
  dst = t.tm_isdst;
}

vlx_time_type vlx_formatted_timer::now() { return vlx_time_type(); }

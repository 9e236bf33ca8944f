// The engine's two clocks and their broken-down forms. Both read the
// process clock (platform::ProcessClock) through outside/util's policies,
// so a test that installs a ManualClock moves them.
//
// vlx_tick_policy: microseconds in whole clock ticks (sysconf(_SC_CLK_TCK),
// 10 ms at 100 per second), from a 32-bit tick count that starts again from
// 0 when it wraps. Engine components pass now() / 1000 between them as
// unsigned 32-bit milliseconds, compared modulo 2^32.
// vlx_timer_policy: wall-clock microseconds since 1970.
#pragma once

#include <atomic>
#include <cstdint>

struct VlxPretInitialationTimer {
  VlxPretInitialationTimer();
  // The process's tick length, made on first use and kept.
  static VlxPretInitialationTimer* Instance();

  int32_t m_nTickMs;  // 1000 / ticks per second, truncated
  int32_t m_nTicksPerSecond;
  static std::atomic<VlxPretInitialationTimer*> m_sPreTm;
};

struct vlx_tick_policy {
  static unsigned long long now();
};

struct vlx_timer_policy {
  static long long now();
};

// A span split up; every field truncated toward zero, hours not reduced.
struct vlx_tick_type {
  vlx_tick_type();  // from vlx_tick_policy::now()
  explicit vlx_tick_type(long long microseconds) { reset(microseconds); }
  void reset(long long microseconds);

  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
  int32_t microsecond = 0;
};

struct vlx_formatted_ticker {
  static vlx_tick_type now();
};

// A local calendar time: month from 1, four-digit year.
struct vlx_time_type {
  vlx_time_type();  // from vlx_timer_policy::now()
  explicit vlx_time_type(long long microseconds) { reset(microseconds); }
  void reset(long long microseconds);

  int32_t second = 0;
  int32_t minute = 0;
  int32_t hour = 0;
  int32_t day = 0;
  int32_t month = 0;
  int32_t year = 0;
  int32_t weekday = 0;  // 0 Sunday
  int32_t yearday = 0;
  int32_t dst = 0;
  int32_t millisecond = 0;
  int32_t microsecond = 0;
};

struct vlx_formatted_timer {
  static vlx_time_type now();
};

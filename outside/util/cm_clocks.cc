/*
 * Reads time in microseconds for several clock policies and for time-of-day values. The policies
 * start from the process clock: one folds it into a 32-bit millisecond range and another shifts it
 * by a fixed epoch offset. Time of day instead depends on two atomics, a replaceable clock pointer
 * and a clock_gettime entry that a static initialiser may switch to the vDSO's.
 */
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <limits>

#include "outside/util/cm_time_value.h"
#include "outside/util/low_tick_policy.h"
#include "outside/util/tick_policy.h"
#include "outside/util/timer_policy.h"
#include "outside/util/wall_clock_policy.h"
#include "platform/base/process_clock.h"

namespace {

long long ProcessMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(platform::ProcessClock().Now())
      .count();
}

constexpr long long kLowTickWrapMs = 1LL << 32;

long long Micros(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

long long timer_policy::now() { return ProcessMicros(); }
long long timer_policy::max_time_value() { return std::numeric_limits<long long>::max(); }

long long tick_policy::now() { return ProcessMicros(); }
long long tick_policy::max_time_value() { return std::numeric_limits<long long>::max(); }

long long low_tick_policy::now() { return of(ProcessMicros()); }
long long low_tick_policy::of(long long aMicros) {
  // Whole milliseconds modulo 2^32, scaled back to microseconds: 4294967297999 becomes 4294967297
  // ms, wraps to 1 and returns 1000. C++ remainders keep the sign, so -1500 gives -1 ms and needs
  // the added wrap to land on 4294967295.
  long long ms = (aMicros / 1000) % kLowTickWrapMs;
  if (ms < 0) ms += kLowTickWrapMs;
  return ms * 1000;
}
long long low_tick_policy::max_time_value() { return kLowTickWrapMs * 1000; }

long long wall_clock_policy::epoch_offset() {
  // Measured once, on the first call, so later steps of the system's real-time clock don't move
  // now().
  static const long long offset = Micros(CLOCK_REALTIME) - Micros(CLOCK_MONOTONIC);
  return offset;
}
long long wall_clock_policy::now() { return ProcessMicros() + epoch_offset(); }
long long wall_clock_policy::max_time_value() { return std::numeric_limits<long long>::max(); }

std::atomic<const platform::Clock*> cm_detail::g_time_of_day_clock{nullptr};

// The C library's until the vDSO's is found, so that a read from another
// initialiser of this library before this one runs still works.
std::atomic<int (*)(clockid_t, timespec*)> cm_detail::g_clock_gettime{&clock_gettime};

namespace {

// The vDSO's entry under its versioned name; the library's entry otherwise.
const bool kVdsoClockFound = [] {
  // RTLD_NOLOAD only yields a handle to an object already mapped into the process; on failure the
  // C library's function stays in place.
  void* vdso = dlopen("linux-vdso.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (vdso == nullptr) return false;
  void* entry = dlvsym(vdso, "__vdso_clock_gettime", "LINUX_2.6");
  dlclose(vdso);
  if (entry == nullptr) return false;
  // Relaxed order suffices because a reader works with either function pointer.
  cm_detail::g_clock_gettime.store(reinterpret_cast<int (*)(clockid_t, timespec*)>(entry),
                                   std::memory_order_relaxed);
  return true;
}();

}  // namespace

long long cm_detail::TimeOfDayFromClock(const platform::Clock* clock) {
  return std::chrono::duration_cast<std::chrono::microseconds>(clock->Now()).count();
}

void CCmTimeValue::SetTimeOfDayClock(const platform::Clock* aClock) {
  // Only the pointer is stored, so the clock must outlive its use here.
  cm_detail::g_time_of_day_clock.store(aClock, std::memory_order_release);
}

CCmTimeValue CCmTimeValue::GetTimeOfDay() {
  const long long us = GetTimeOfDayInUsec();
  return CCmTimeValue(static_cast<long>(us / 1000000), static_cast<long>(us % 1000000));
}

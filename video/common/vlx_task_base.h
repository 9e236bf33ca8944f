// Time values and the blocking primitives of the task threads. Every
// deadline is a time of the process clock (platform::ProcessClock), never
// the time of day, so a test that moves a ManualClock moves the waits.
// Results: VLX_S_OK, VLX_E_FAIL, and VLX_E_TIMEOUT for a timed wait that
// expired.
#pragma once

#include <semaphore.h>

#include <cstdint>

#include "outside/util/cm_clock_condition.h"
#include "video/common/vlx_mutex.h"

namespace VLX_ {

// Seconds and microseconds. Normalised: |microseconds| < 1000000 and both
// fields of one sign. Sums and differences are normalised; values compare
// seconds first.
class CCmTimeValue {
 public:
  CCmTimeValue() = default;
  CCmTimeValue(int32_t sec, int32_t usec) : m_lSec(sec), m_lUsec(usec) {}

  // The process clock's time now, normalised.
  static CCmTimeValue Now();
  static CCmTimeValue FromUsec(int64_t usec);

  void Normalize();
  void Set(int32_t sec, int32_t usec) {
    m_lSec = sec;
    m_lUsec = usec;
  }
  int32_t GetSec() const { return m_lSec; }
  int32_t GetUsec() const { return m_lUsec; }
  int64_t GetTotalInUsec() const { return static_cast<int64_t>(m_lSec) * 1000000 + m_lUsec; }
  int64_t GetTotalInMsec() const { return GetTotalInUsec() / 1000; }

  CCmTimeValue& operator+=(const CCmTimeValue& o);
  CCmTimeValue& operator-=(const CCmTimeValue& o);
  friend CCmTimeValue operator+(CCmTimeValue a, const CCmTimeValue& b) { return a += b; }
  friend CCmTimeValue operator-(CCmTimeValue a, const CCmTimeValue& b) { return a -= b; }
  friend bool operator==(const CCmTimeValue& a, const CCmTimeValue& b) {
    return a.m_lSec == b.m_lSec && a.m_lUsec == b.m_lUsec;
  }
  friend bool operator<(const CCmTimeValue& a, const CCmTimeValue& b) {
    return a.m_lSec != b.m_lSec ? a.m_lSec < b.m_lSec : a.m_lUsec < b.m_lUsec;
  }
  friend bool operator>(const CCmTimeValue& a, const CCmTimeValue& b) { return b < a; }
  friend bool operator<=(const CCmTimeValue& a, const CCmTimeValue& b) { return !(b < a); }
  friend bool operator>=(const CCmTimeValue& a, const CCmTimeValue& b) { return !(a < b); }

  static const CCmTimeValue s_tvZero;
  static const CCmTimeValue s_tvMax;  // no limit

 private:
  int32_t m_lSec = 0;
  int32_t m_lUsec = 0;
};

// An unnamed semaphore; name and maxCount are not used.
class ComSemaphore {
 public:
  explicit ComSemaphore(long initialCount = 0, const char* name = nullptr, long maxCount = 0x7fffffff);
  ~ComSemaphore();
  ComSemaphore(const ComSemaphore&) = delete;
  ComSemaphore& operator=(const ComSemaphore&) = delete;

  int32_t Lock();
  int32_t UnLock() { return PostN(1); }
  // Nothing for a count below 1 (answering VLX_S_OK after an assertion line).
  int32_t PostN(long count);

 private:
  sem_t m_sem;
  bool m_bCreated = false;
};

// Bound to a mutex the caller owns and holds around Wait.
class ComConditionVariable {
 public:
  explicit ComConditionVariable(CVlxMutex& mutex) : m_mutex(mutex) {}
  ComConditionVariable(const ComConditionVariable&) = delete;
  ComConditionVariable& operator=(const ComConditionVariable&) = delete;

  int32_t Signal();
  int32_t Broadcast();
  // timeout is relative; null waits without limit, a zero or negative one
  // expires at once. VLX_S_OK when woken, VLX_E_TIMEOUT when it expired.
  int32_t Wait(const CCmTimeValue* timeout);

  CVlxMutex& GetMutex() { return m_mutex; }

 private:
  CVlxMutex& m_mutex;
  CCmClockCondition m_cond;
};

// Manual reset keeps the signal until Pulse; auto reset gives it to the
// first Wait that sees it, or hands one waiter the wake-up.
class ComEvent {
 public:
  explicit ComEvent(bool manualReset = false, bool initialState = false, const char* name = nullptr);
  ComEvent(const ComEvent&) = delete;
  ComEvent& operator=(const ComEvent&) = delete;

  int32_t Wait(const CCmTimeValue* timeout = nullptr);
  int32_t Signal();
  int32_t Pulse();

 private:
  CVlxMutex m_mutex;
  ComConditionVariable m_cond{m_mutex};
  bool m_bManualReset;
  bool m_bSignaled;
  int32_t m_nWaiters = 0;
};

}  // namespace VLX_

#include "video/common/vlx_task_base.h"

#include <cerrno>

#include "platform/base/process_clock.h"
#include "video/common/vlx_trace.h"

#define MODULE "common/VlxTaskBase"

namespace VLX_ {

const CCmTimeValue CCmTimeValue::s_tvZero(0, 0);
const CCmTimeValue CCmTimeValue::s_tvMax(0x7FFFFFFF, 999999);

CCmTimeValue CCmTimeValue::FromUsec(int64_t usec) {
  return CCmTimeValue(static_cast<int32_t>(usec / 1000000), static_cast<int32_t>(usec % 1000000));
}

CCmTimeValue CCmTimeValue::Now() {
  return FromUsec(std::chrono::duration_cast<std::chrono::microseconds>(platform::ProcessClock().Now()).count());
}

void CCmTimeValue::Normalize() {
  if (m_lUsec >= 1000000) {
    m_lSec += m_lUsec / 1000000;
    m_lUsec %= 1000000;
  } else if (m_lUsec <= -1000000) {
    m_lSec -= -m_lUsec / 1000000;
    m_lUsec = -(-m_lUsec % 1000000);
  }
  if (m_lSec > 0 && m_lUsec < 0) {
    --m_lSec;
    m_lUsec += 1000000;
  } else if (m_lSec < 0 && m_lUsec > 0) {
    ++m_lSec;
    m_lUsec -= 1000000;
  }
}

CCmTimeValue& CCmTimeValue::operator+=(const CCmTimeValue& o) {
  m_lSec += o.m_lSec;
  m_lUsec += o.m_lUsec;
  Normalize();
  return *this;
}

CCmTimeValue& CCmTimeValue::operator-=(const CCmTimeValue& o) {
  m_lSec -= o.m_lSec;
  m_lUsec -= o.m_lUsec;
  Normalize();
  return *this;
}

ComSemaphore::ComSemaphore(long initialCount, const char*, long) {
  if (sem_init(&m_sem, 0, static_cast<unsigned>(initialCount)) != 0) {
    VLX_WARNING_TRACE("ComSemaphore::ComSemaphore, sem_init() failed! err=" << errno);
    VLX_ASSERT_TRACE(MODULE, "FALSE");
    return;
  }
  m_bCreated = true;
}

ComSemaphore::~ComSemaphore() {
  if (m_bCreated && sem_destroy(&m_sem) != 0) {
    VLX_WARNING_TRACE("ComSemaphore::~ComSemaphore, sem_destroy() failed! err=" << errno);
  }
}

int32_t ComSemaphore::Lock() {
  if (!m_bCreated || sem_wait(&m_sem) != 0) {
    VLX_WARNING_TRACE("ComSemaphore::Lock, sem_wait() failed! err=" << errno);
    return VLX_E_FAIL;
  }
  return VLX_S_OK;
}

int32_t ComSemaphore::PostN(long count) {
  if (count < 1) {
    VLX_ASSERT_TRACE(MODULE, "aCount >= 1");
    return VLX_S_OK;
  }
  for (long i = 0; i < count; ++i) {
    if (!m_bCreated || sem_post(&m_sem) != 0) {
      VLX_WARNING_TRACE("ComSemaphore::UnLock, sem_post() failed! err=" << errno);
      return VLX_E_FAIL;
    }
  }
  return VLX_S_OK;
}

int32_t ComConditionVariable::Signal() {
  m_cond.Signal();
  return VLX_S_OK;
}

int32_t ComConditionVariable::Broadcast() {
  m_cond.Broadcast();
  return VLX_S_OK;
}

int32_t ComConditionVariable::Wait(const CCmTimeValue* timeout) {
  if (timeout == nullptr) {
    m_cond.Wait(m_mutex);
    return VLX_S_OK;
  }
  const platform::Duration deadline =
      platform::ProcessClock().Now() + std::chrono::microseconds(timeout->GetTotalInUsec());
  return m_cond.WaitUntil(m_mutex, deadline) ? VLX_S_OK : VLX_E_TIMEOUT;
}

namespace {
int32_t LockEvent(CVlxMutex& mutex) {
  const int32_t rv = mutex.Lock();
  if (rv != VLX_S_OK) VLX_ASSERT_TRACE(MODULE, "((VLX_S_OK == rv))");
  return rv;
}
}  // namespace

ComEvent::ComEvent(bool manualReset, bool initialState, const char*)
    : m_bManualReset(manualReset), m_bSignaled(initialState) {}

int32_t ComEvent::Wait(const CCmTimeValue* timeout) {
  if (const int32_t rv = LockEvent(m_mutex); rv != VLX_S_OK) return rv;
  int32_t result = VLX_S_OK;
  if (m_bSignaled) {
    if (!m_bManualReset) m_bSignaled = false;
  } else {
    ++m_nWaiters;
    result = m_cond.Wait(timeout);
    --m_nWaiters;
  }
  m_mutex.UnLock();
  return result;
}

int32_t ComEvent::Signal() {
  if (const int32_t rv = LockEvent(m_mutex); rv != VLX_S_OK) return rv;
  int32_t result = VLX_S_OK;
  if (m_bManualReset) {
    m_bSignaled = true;
    result = m_cond.Broadcast();
  } else if (m_nWaiters > 0) {
    result = m_cond.Signal();  // the wake-up is that waiter's alone
  } else {
    m_bSignaled = true;
  }
  m_mutex.UnLock();
  return result;
}

int32_t ComEvent::Pulse() {
  if (const int32_t rv = LockEvent(m_mutex); rv != VLX_S_OK) return rv;
  const int32_t result = m_bManualReset ? m_cond.Broadcast() : m_cond.Signal();
  m_bSignaled = false;
  m_mutex.UnLock();
  return result;
}

}  // namespace VLX_

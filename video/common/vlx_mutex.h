// The engine's recursive mutex and its scoped guard. Every operation answers
// VLX_S_OK or VLX_E_FAIL; a guard whose lock failed runs its scope without
// the lock and never unlocks what it did not take.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "video/common/vlx_result.h"

class CVlxMutex {
 public:
  CVlxMutex();
  virtual ~CVlxMutex();
  CVlxMutex(const CVlxMutex&) = delete;
  CVlxMutex& operator=(const CVlxMutex&) = delete;

  int32_t Lock();
  int32_t UnLock();
  int32_t TryLock();

  // BasicLockable, for waits that release and take it again.
  void lock() { Lock(); }
  void unlock() { UnLock(); }

 private:
  pthread_mutex_t m_mutex;
};

template <class M>
class CVlxMutexGuardT {
 public:
  explicit CVlxMutexGuardT(M& mutex) : m_mutex(mutex) { Lock(); }
  virtual ~CVlxMutexGuardT() { UnLock(); }
  CVlxMutexGuardT(const CVlxMutexGuardT&) = delete;
  CVlxMutexGuardT& operator=(const CVlxMutexGuardT&) = delete;

  int32_t Lock() {
    const int32_t rv = m_mutex.Lock();
    m_bLocked = rv == VLX_S_OK;
    return rv;
  }
  int32_t UnLock() {
    if (!m_bLocked) return VLX_S_OK;
    m_bLocked = false;
    return m_mutex.UnLock();
  }

 private:
  M& m_mutex;
  bool m_bLocked = false;
};

// Locks a mutex for a scope and, at the end of it, unlocks it only when the
// guard took the lock and still holds it.
#pragma once

#include "outside/util/cm_error.h"

template <class MutexType>
class CCmMutexGuardT {
 public:
  explicit CCmMutexGuardT(MutexType& mutex) : m_Mutex(mutex), m_bLocked(mutex.Lock() == CM_OK) {}
  CCmMutexGuardT(const CCmMutexGuardT&) = delete;
  CCmMutexGuardT& operator=(const CCmMutexGuardT&) = delete;
  ~CCmMutexGuardT() { UnLock(); }

  // Releases the lock before the scope ends; CM_OK when it was held.
  int UnLock() {
    if (!m_bLocked) return CM_ERROR_FAILURE;
    m_bLocked = false;
    return m_Mutex.UnLock();
  }

 private:
  MutexType& m_Mutex;
  bool m_bLocked;
};

// One POSIX mutex; CCmMutexThread and CCmMutexThreadRecursive differ only in
// its type. Lock(), TryLock() and UnLock() answer CM_OK or CM_ERROR_FAILURE;
// TryLock fails at once when another thread holds the mutex. A failed unlock
// or destroy writes a line through cm_mutex_failure_trace.
#pragma once

#include <pthread.h>

#include "platform/base/export.h"

class QVX_EXPORT CCmMutexThreadBase {
 public:
  CCmMutexThreadBase(const CCmMutexThreadBase&) = delete;
  CCmMutexThreadBase& operator=(const CCmMutexThreadBase&) = delete;
  virtual ~CCmMutexThreadBase();

  int Lock();
  int TryLock();
  int UnLock();

 protected:
  explicit CCmMutexThreadBase(const pthread_mutex_t& initial) : m_Lock(initial) {}

  pthread_mutex_t m_Lock;
};

// One POSIX mutex; CCmMutexThread and CCmMutexThreadRecursive differ only in
// its type. Lock() and UnLock() answer CM_OK or CM_ERROR_FAILURE.
#pragma once

#include <pthread.h>

#include "platform/base/export.h"

class QVX_EXPORT CCmMutexThreadBase {
 public:
  CCmMutexThreadBase(const CCmMutexThreadBase&) = delete;
  CCmMutexThreadBase& operator=(const CCmMutexThreadBase&) = delete;
  virtual ~CCmMutexThreadBase();

  int Lock();
  int UnLock();

 protected:
  explicit CCmMutexThreadBase(const pthread_mutex_t& initial) : m_Lock(initial) {}

  pthread_mutex_t m_Lock;
};

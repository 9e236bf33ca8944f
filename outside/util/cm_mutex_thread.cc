/*
 * Turns the results of the pthread calls into CM_OK or CM_ERROR_FAILURE. The two derived classes
 * only pick the static initialiser that the base copies into its own m_Lock. A failed unlock or
 * destroy is also traced, while a failed lock shows only in the result.
 */
#include "outside/util/cm_mutex_thread.h"

#include <cstdio>

#include "outside/util/cm_error.h"
#include "outside/util/cm_mutex_failure_trace.h"
#include "outside/util/cm_mutex_thread_recursive.h"

namespace {
// Static initialisers: no attribute object to build per mutex, which keeps
// short-lived counted objects cheap.
const pthread_mutex_t kPlain = PTHREAD_MUTEX_INITIALIZER;
const pthread_mutex_t kRecursive = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

void TraceFailure(const char* what, int err, const void* self) {
  char line[256];
  std::snprintf(line, sizeof line, "%s failed! err=%d this=%p", what, err, self);
  cm_mutex_failure_trace(line);
}
}  // namespace

CCmMutexThreadBase::~CCmMutexThreadBase() {
  // A destructor has no result to give, so the traced line is the only sign of a failure.
  const int err = pthread_mutex_destroy(&m_Lock);
  if (err != 0) {
    TraceFailure("CCmMutexThreadBase::~CCmMutexThreadBase, pthread_mutex_destroy()", err, this);
  }
}

int CCmMutexThreadBase::Lock() { return pthread_mutex_lock(&m_Lock) == 0 ? CM_OK : CM_ERROR_FAILURE; }

// A mutex that is held and a real pthread error give the same CM_ERROR_FAILURE.
int CCmMutexThreadBase::TryLock() {
  return pthread_mutex_trylock(&m_Lock) == 0 ? CM_OK : CM_ERROR_FAILURE;
}

int CCmMutexThreadBase::UnLock() {
  const int err = pthread_mutex_unlock(&m_Lock);
  if (err == 0) return CM_OK;
  TraceFailure("CCmMutexThreadBase::UnLock, pthread_mutex_unlock()", err, this);
  return CM_ERROR_FAILURE;
}

CCmMutexThread::CCmMutexThread() : CCmMutexThreadBase(kPlain) {}
CCmMutexThread::~CCmMutexThread() = default;

CCmMutexThreadRecursive::CCmMutexThreadRecursive() : CCmMutexThreadBase(kRecursive) {}
CCmMutexThreadRecursive::~CCmMutexThreadRecursive() = default;

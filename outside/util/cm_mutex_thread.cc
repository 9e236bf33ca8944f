#include "outside/util/cm_mutex_thread.h"

#include "outside/util/cm_error.h"
#include "outside/util/cm_mutex_thread_recursive.h"

namespace {
// Static initialisers: no attribute object to build per mutex, which keeps
// short-lived counted objects cheap.
const pthread_mutex_t kPlain = PTHREAD_MUTEX_INITIALIZER;
const pthread_mutex_t kRecursive = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
}  // namespace

CCmMutexThreadBase::~CCmMutexThreadBase() { pthread_mutex_destroy(&m_Lock); }

int CCmMutexThreadBase::Lock() { return pthread_mutex_lock(&m_Lock) == 0 ? CM_OK : CM_ERROR_FAILURE; }

int CCmMutexThreadBase::UnLock() {
  return pthread_mutex_unlock(&m_Lock) == 0 ? CM_OK : CM_ERROR_FAILURE;
}

CCmMutexThread::CCmMutexThread() : CCmMutexThreadBase(kPlain) {}

CCmMutexThreadRecursive::CCmMutexThreadRecursive() : CCmMutexThreadBase(kRecursive) {}

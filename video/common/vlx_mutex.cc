/*
 * Wraps a pthread mutex made recursive: a thread may lock again what it holds and must unlock as
 * often. A busy TryLock() answers VLX_E_FAIL like a real error.
 */
#include "video/common/vlx_mutex.h"

CVlxMutex::CVlxMutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

CVlxMutex::~CVlxMutex() { pthread_mutex_destroy(&m_mutex); }

int32_t CVlxMutex::Lock() { return pthread_mutex_lock(&m_mutex) == 0 ? VLX_S_OK : VLX_E_FAIL; }
int32_t CVlxMutex::UnLock() { return pthread_mutex_unlock(&m_mutex) == 0 ? VLX_S_OK : VLX_E_FAIL; }
int32_t CVlxMutex::TryLock() { return pthread_mutex_trylock(&m_mutex) == 0 ? VLX_S_OK : VLX_E_FAIL; }

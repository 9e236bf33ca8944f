#include "audio/AudioEngine/common/my_reference.h"

#include "outside/util/cm_mutex_guard_t.h"

int CMyReference::AddRef() {
  CCmMutexGuardT<CCmMutexThreadRecursive> guard(m_RefMutex);
  return ++m_nRef;
}

int CMyReference::Release() {
  int left;
  {
    CCmMutexGuardT<CCmMutexThreadRecursive> guard(m_RefMutex);
    left = --m_nRef;
    // A release during destruction then cannot delete twice.
    if (left == 0) m_nRef = 1;
  }
  if (left == 0) {
    delete this;
    return 0;
  }
  return left;
}

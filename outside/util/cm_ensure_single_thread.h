// A check that an object is used on the thread that made it: on any other
// thread it writes an assertion line and reports, then lets the caller go
// on. CCmMutexNullSingleThread is the locking policy of such objects: its
// lock does nothing.
#pragma once

#include <pthread.h>

#include "outside/util/cm_assertion_report.h"
#include "outside/util/cm_error.h"

class CCmEnsureSingleThread {
 public:
  CCmEnsureSingleThread() : m_ThreadIdOpen(CurrentThread()) {}

  void EnsureSingleThread() const {
    if (m_ThreadIdOpen != CurrentThread()) [[unlikely]]
      cm_assertion_failed(__FILE__, __LINE__, "pthread_equal(m_ThreadIdOpen, pthread_self())");
  }
  // Makes the calling thread the owner.
  void Reset2CurrentThreadId() { m_ThreadIdOpen = CurrentThread(); }

 private:
  // The calling thread's identity. Checks run on every reference change of
  // the objects that carry one, so where the compiler can read the thread
  // pointer (one live thread each) that replaces a call into libc.
  static const void* CurrentThread() {
#if defined(__has_builtin) && __has_builtin(__builtin_thread_pointer)
    return __builtin_thread_pointer();
#else
    return reinterpret_cast<const void*>(pthread_self());
#endif
  }

  const void* m_ThreadIdOpen;
};

class CCmMutexNullSingleThread {
 public:
  int Lock() { return CM_OK; }
  int UnLock() { return CM_OK; }
};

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
  CCmEnsureSingleThread() : m_ThreadIdOpen(pthread_self()) {}

  void EnsureSingleThread() const {
    if (!pthread_equal(m_ThreadIdOpen, pthread_self()))
      cm_assertion_failed(__FILE__, __LINE__, "pthread_equal(m_ThreadIdOpen, pthread_self())");
  }
  // Makes the calling thread the owner.
  void Reset2CurrentThreadId() { m_ThreadIdOpen = pthread_self(); }

 private:
  pthread_t m_ThreadIdOpen;
};

class CCmMutexNullSingleThread {
 public:
  int Lock() { return CM_OK; }
  int UnLock() { return CM_OK; }
};

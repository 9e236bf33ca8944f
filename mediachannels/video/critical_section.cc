/*
 * Wraps a recursive POSIX mutex whose created flag turns locking into a no-op before Create and
 * after Destroy, with free functions that forward to it.
 */
#include "mediachannels/video/critical_section.h"

void CCriticalSection::Create() {
  // Creating twice would otherwise initialise a live mutex again.
  Destroy();
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  m_bCreated = pthread_mutex_init(&m_mutex, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
}

void CCriticalSection::Lock() {
  if (!m_bCreated) return;
  pthread_mutex_lock(&m_mutex);
  m_bHeld = true;
}

void CCriticalSection::Unlock() {
  if (!m_bCreated) return;
  // Cleared while the mutex is still owned, so it cannot overwrite the true that the next owner
  // sets.
  m_bHeld = false;
  pthread_mutex_unlock(&m_mutex);
}

void CCriticalSection::Destroy() {
  if (m_bHeld) Unlock();
  if (m_bCreated) pthread_mutex_destroy(&m_mutex);
  m_bCreated = false;
}

void InitializeCriticalSection(CCriticalSection* section) {
  if (section != nullptr) section->Create();
}
void EnterCriticalSection(CCriticalSection* section) {
  if (section != nullptr) section->Lock();
}
void LeaveCriticalSection(CCriticalSection* section) {
  if (section != nullptr) section->Unlock();
}
void DeleteCriticalSection(CCriticalSection* section) {
  if (section != nullptr) section->Destroy();
}

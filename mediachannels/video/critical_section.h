// The recursive mutex family the video plug-in carries: a POSIX mutex of
// the recursive type with created and held flags, and free functions that
// do the same on a pointer (nothing for null).
#pragma once

#include <pthread.h>

class CCriticalSection {
 public:
  explicit CCriticalSection(bool create = false) {
    if (create) Create();
  }
  ~CCriticalSection() { Destroy(); }
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Create();
  void Lock();
  void Unlock();
  void Destroy();
  bool IsCreated() const { return m_bCreated; }
  bool IsHeld() const { return m_bHeld; }

 private:
  pthread_mutex_t m_mutex{};
  bool m_bCreated = false;
  bool m_bHeld = false;
};

class CMutex : public CCriticalSection {
 public:
  CMutex() : CCriticalSection(true) {}
};

void InitializeCriticalSection(CCriticalSection* section);
void EnterCriticalSection(CCriticalSection* section);
void LeaveCriticalSection(CCriticalSection* section);
void DeleteCriticalSection(CCriticalSection* section);

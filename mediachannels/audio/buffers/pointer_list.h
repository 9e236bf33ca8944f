// The audio controller's locked list of copied, timed audio records, and
// the mutex wrapper it and the recording index use. A record's bytes up to
// ACBufInfo::kInlineBytes live inside it, so queueing one voice or
// telephony record takes one allocation.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <utility>

class CVoIPCriticalSection {
 public:
  explicit CVoIPCriticalSection(bool create = false);
  virtual ~CVoIPCriticalSection();
  CVoIPCriticalSection(const CVoIPCriticalSection&) = delete;
  CVoIPCriticalSection& operator=(const CVoIPCriticalSection&) = delete;

  // Destroys an existing mutex first.
  int Create();
  // Unlocks when locked; the platform's result.
  int Destroy();
  int Lock();
  int UnLock();
  bool created() const { return m_created; }

 private:
  bool m_created = false;
  bool m_locked = false;
  pthread_mutex_t m_mutex;
  pthread_mutexattr_t m_attr;
};
using CVoIPMutex = CVoIPCriticalSection;

// Holds a lock with Lock() and UnLock() for a scope.
template <class Mutex>
class CVoIPScopedLock {
 public:
  explicit CVoIPScopedLock(Mutex& m) : m_(m) { m_.Lock(); }
  ~CVoIPScopedLock() { m_.UnLock(); }
  CVoIPScopedLock(const CVoIPScopedLock&) = delete;
  CVoIPScopedLock& operator=(const CVoIPScopedLock&) = delete;

 private:
  Mutex& m_;
};

// Null objects answer 0.
int InitializeCriticalSection(CVoIPCriticalSection* cs);
int DeleteCriticalSection(CVoIPCriticalSection* cs);
int EnterCriticalSection(CVoIPCriticalSection* cs);
int LeaveCriticalSection(CVoIPCriticalSection* cs);

class ACBufInfo {
 public:
  ACBufInfo(const void* bytes, int length, int unused);
  ACBufInfo(const void* bytes, int length, int value, unsigned time);
  virtual ~ACBufInfo();
  ACBufInfo(const ACBufInfo&) = delete;
  ACBufInfo& operator=(const ACBufInfo&) = delete;

  // 0 for null bytes or length 0; otherwise the data grows by the bytes; 1.
  int Append(const void* bytes, int length);
  void SetBuffer(const void* bytes, int length, int value);
  // Frees the data: data null, value and length 0, next null; whether there was data.
  bool Delete();
  bool EmptyBuffer() { return Delete(); }

  uint8_t* data = nullptr;
  int length = 0;
  int value = 0;
  unsigned time = 0;
  ACBufInfo* next = nullptr;
  int valid = 1;  // 0: skipped, and freed by the list

  static constexpr int kInlineBytes = 192;

 private:
  // Points data at room for len bytes (inside when they fit), keeping
  // none; false when that room cannot be had.
  bool Hold(int len);
  void Release();

  uint8_t inline_[kInlineBytes];
};

// Owns its records; every operation but GetCount and Remove holds the lock.
class PointerList {
 public:
  PointerList();
  virtual ~PointerList();
  PointerList(const PointerList&) = delete;
  PointerList& operator=(const PointerList&) = delete;

  int InsertAtTail(ACBufInfo* buf);
  // After the given record, or at the head for null.
  int InsertAfter(ACBufInfo* after, ACBufInfo* buf);
  // Deletes invalid records at the head; the first valid one, or null.
  ACBufInfo* GetFirst();
  // Frees invalid records at the head; unlinks and hands over the first
  // valid one when take(const ACBufInfo&) says so (the caller then owns
  // it), else null. take runs under the lock.
  template <class Take>
  ACBufInfo* TakeFirstIf(Take&& take);
  // Appends at the tail in one locked step; when the last record is later
  // than the new one it is marked invalid first (true), and every invalid
  // record is freed.
  bool AppendInOrder(ACBufInfo* buf);
  ACBufInfo* GetLast();
  ACBufInfo* GetBufByIndex(int n);
  int GetCount() const { return m_count; }
  int GetValidCount();
  int CleanInvalidBuf();
  void CleanAllBuf();
  // Caller holds the lock. Unlinks buf; the record after it, or null when
  // buf is not in the list.
  ACBufInfo* Remove(ACBufInfo* buf);
  CVoIPCriticalSection& lock() { return m_lock; }

 private:
  // With the lock held: deletes the invalid records at the head.
  void DropInvalidHead();

  CVoIPCriticalSection m_lock;
  ACBufInfo* m_head = nullptr;
  int m_count = 0;
};

template <class Take>
ACBufInfo* PointerList::TakeFirstIf(Take&& take) {
  CVoIPScopedLock<CVoIPCriticalSection> l(m_lock);
  DropInvalidHead();
  if (m_head == nullptr || !std::forward<Take>(take)(std::as_const(*m_head))) return nullptr;
  ACBufInfo* first = m_head;
  m_head = first->next;
  first->next = nullptr;
  --m_count;
  return first;
}

/*
 * Queues audio records in a singly linked list guarded by a pthread mutex, each record holding its
 * own copy of the bytes. A record's data is null, points at its inline array or points at a malloc
 * block, and Hold, Append and Release keep those cases apart. Inserting hands a record to the
 * list, which deletes it when it is marked invalid and swept, or when the list is cleaned or
 * destroyed. Pointers from the getters stay owned by the list.
 */
#include "mediachannels/audio/buffers/pointer_list.h"


#include <cerrno>
#include <cstdlib>
#include <cstring>

CVoIPCriticalSection::CVoIPCriticalSection(bool create) {
  if (create) Create();
}

CVoIPCriticalSection::~CVoIPCriticalSection() { Destroy(); }

int CVoIPCriticalSection::Create() {
  if (m_created) Destroy();
  int r = pthread_mutexattr_init(&m_attr);
  if (r != 0) return r;
  // Default attributes give a mutex that one thread must not lock twice, so helpers that run
  // inside a locked method take no lock.
  r = pthread_mutex_init(&m_mutex, &m_attr);
  if (r != 0) {
    // Destroy does nothing while m_created is false, so the attributes must be released here.
    pthread_mutexattr_destroy(&m_attr);
    return r;
  }
  m_created = true;
  return 0;
}

int CVoIPCriticalSection::Destroy() {
  if (!m_created) return 0;
  if (m_locked) UnLock();
  int r = pthread_mutex_destroy(&m_mutex);
  pthread_mutexattr_destroy(&m_attr);
  m_created = false;
  return r;
}

int CVoIPCriticalSection::Lock() {
  if (!m_created) return EINVAL;
  const int r = pthread_mutex_lock(&m_mutex);
  if (r == 0) m_locked = true;
  return r;
}

int CVoIPCriticalSection::UnLock() {
  if (!m_created) return EINVAL;
  // Cleared while the mutex is still held; after the unlock another thread's Lock may already have
  // set it.
  m_locked = false;
  return pthread_mutex_unlock(&m_mutex);
}

int InitializeCriticalSection(CVoIPCriticalSection* cs) { return cs == nullptr ? 0 : cs->Create(); }
int DeleteCriticalSection(CVoIPCriticalSection* cs) { return cs == nullptr ? 0 : cs->Destroy(); }
int EnterCriticalSection(CVoIPCriticalSection* cs) { return cs == nullptr ? 0 : cs->Lock(); }
int LeaveCriticalSection(CVoIPCriticalSection* cs) { return cs == nullptr ? 0 : cs->UnLock(); }

namespace {
using Locked = CVoIPScopedLock<CVoIPCriticalSection>;
}  // namespace

ACBufInfo::ACBufInfo(const void* bytes, int len, int) : ACBufInfo(bytes, len, 0, 0) {}

ACBufInfo::ACBufInfo(const void* bytes, int len, int v, unsigned t) : value(v), time(t) {
  if (bytes != nullptr && len > 0 && Hold(len)) {
    std::memcpy(data, bytes, size_t(len));
    length = len;
  }
}

ACBufInfo::~ACBufInfo() { Release(); }

bool ACBufInfo::Hold(int len) {
  Release();
  if (len <= kInlineBytes) {
    data = inline_;
    return true;
  }
  data = static_cast<uint8_t*>(std::malloc(size_t(len)));
  return data != nullptr;
}

void ACBufInfo::Release() {
  // inline_ did not come from malloc and must not reach free.
  if (data != inline_) std::free(data);
  data = nullptr;
}

// 100 bytes plus 50 stay inline; 150 plus 50 pass 192 and move to a malloc block, which realloc
// grows from then on. A failed allocation returns 0 with the old data and length intact.
int ACBufInfo::Append(const void* bytes, int len) {
  if (bytes == nullptr || len <= 0) return 0;
  const size_t old = data == nullptr ? 0 : size_t(length);
  const size_t total = old + size_t(len);
  uint8_t* grown = data;
  if (data == nullptr || data == inline_) {
    if (total > size_t(kInlineBytes)) {
      grown = static_cast<uint8_t*>(std::malloc(total));
      if (grown == nullptr) return 0;
      if (old != 0) std::memcpy(grown, data, old);
    } else {
      grown = inline_;
    }
  } else {
    grown = static_cast<uint8_t*>(std::realloc(data, total));
    if (grown == nullptr) return 0;
  }
  std::memcpy(grown + old, bytes, size_t(len));
  data = grown;
  length = int(total);
  return 1;
}

void ACBufInfo::SetBuffer(const void* bytes, int len, int v) {
  // Delete frees the old bytes and clears next, so bytes must not point into this record, and the
  // record must not be linked in a list.
  Delete();
  if (bytes != nullptr && len > 0 && Hold(len)) {
    std::memcpy(data, bytes, size_t(len));
    length = len;
  }
  value = v;
}

bool ACBufInfo::Delete() {
  const bool had = data != nullptr;
  Release();
  value = 0;
  length = 0;
  next = nullptr;
  return had;
}

PointerList::PointerList() : m_lock(true) {}

PointerList::~PointerList() {
  // The owner empties the list first; whatever is left is freed here.
  for (ACBufInfo* p = m_head; p != nullptr;) {
    ACBufInfo* n = p->next;
    delete p;
    p = n;
  }
}

int PointerList::InsertAtTail(ACBufInfo* buf) {
  if (buf == nullptr) return m_count;
  Locked l(m_lock);
  buf->next = nullptr;
  // This points to a link, not a record, so an empty list needs no special case.
  ACBufInfo** at = &m_head;
  while (*at != nullptr) at = &(*at)->next;
  *at = buf;
  return ++m_count;
}

int PointerList::InsertAfter(ACBufInfo* after, ACBufInfo* buf) {
  if (buf == nullptr) return m_count;
  Locked l(m_lock);
  if (after == nullptr) {
    buf->next = m_head;
    m_head = buf;
  } else {
    buf->next = after->next;
    after->next = buf;
  }
  return ++m_count;
}

void PointerList::DropInvalidHead() {
  // Stops at the first valid record; invalid ones behind it stay linked.
  while (m_head != nullptr && m_head->valid == 0) {
    ACBufInfo* gone = m_head;
    m_head = gone->next;
    --m_count;
    delete gone;
  }
}

ACBufInfo* PointerList::GetFirst() {
  Locked l(m_lock);
  DropInvalidHead();
  return m_head;
}

bool PointerList::AppendInOrder(ACBufInfo* buf) {
  Locked l(m_lock);
  bool dropped = false;
  ACBufInfo* last = m_head;
  while (last != nullptr && last->next != nullptr) last = last->next;
  // Only the tail is compared: with times 10 and 30, a new 20 frees the 30 and returns true. Equal
  // times keep both.
  if (last != nullptr && last->time > buf->time) {
    last->valid = 0;
    dropped = true;
  }
  // Free the invalid records, then link the new one at the tail.
  ACBufInfo** link = &m_head;
  while (*link != nullptr) {
    if ((*link)->valid == 0) {
      ACBufInfo* gone = *link;
      *link = gone->next;
      --m_count;
      delete gone;
    } else {
      link = &(*link)->next;
    }
  }
  buf->next = nullptr;
  *link = buf;
  ++m_count;
  return dropped;
}

ACBufInfo* PointerList::GetLast() {
  Locked l(m_lock);
  ACBufInfo* p = m_head;
  while (p != nullptr && p->next != nullptr) p = p->next;
  return p;
}

ACBufInfo* PointerList::GetBufByIndex(int n) {
  Locked l(m_lock);
  for (ACBufInfo* p = m_head; p != nullptr; p = p->next) {
    if (p->valid == 0) continue;
    // With valid flags 1, 0, 1, index 1 gives the third record; a negative index gives null.
    if (n-- == 0) return p;
  }
  return nullptr;
}

int PointerList::GetValidCount() {
  Locked l(m_lock);
  int n = 0;
  for (ACBufInfo* p = m_head; p != nullptr; p = p->next) n += p->valid != 0;
  return n;
}

int PointerList::CleanInvalidBuf() {
  Locked l(m_lock);
  int valid = 0;
  for (ACBufInfo** at = &m_head; *at != nullptr;) {
    if ((*at)->valid == 0) {
      ACBufInfo* gone = *at;
      *at = gone->next;
      --m_count;
      delete gone;
    } else {
      ++valid;
      at = &(*at)->next;
    }
  }
  // The records kept are counted, not those freed.
  return valid;
}

void PointerList::CleanAllBuf() {
  Locked l(m_lock);
  for (ACBufInfo* p = m_head; p != nullptr;) {
    ACBufInfo* n = p->next;
    delete p;
    p = n;
  }
  m_head = nullptr;
  m_count = 0;
}

// The record is not freed: the caller owns it again. Null also comes back when buf was the last
// record.
ACBufInfo* PointerList::Remove(ACBufInfo* buf) {
  for (ACBufInfo** at = &m_head; *at != nullptr; at = &(*at)->next) {
    if (*at == buf) {
      *at = buf->next;
      --m_count;
      ACBufInfo* after = buf->next;
      buf->next = nullptr;
      return after;
    }
  }
  return nullptr;
}

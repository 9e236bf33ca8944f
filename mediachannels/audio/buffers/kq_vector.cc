/*
 * Keeps an ordered array of raw pointers that grows 32 places at a time and keeps its room until
 * destruction. The vector owns the array but not what the pointers refer to, so removing, copying
 * and destroying leave those objects alone. The inserting, setting and removing methods answer 0
 * and change nothing when an index is out of range or growing fails.
 */
#include "mediachannels/audio/buffers/kq_vector.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

class Locked {
 public:
  explicit Locked(CKQLockable& l) : l_(l) { l_.Lock(); }
  ~Locked() { l_.Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CKQLockable& l_;
};

}  // namespace

CKQVector::CKQVector(void** items, int n) { CopyFrom(items, n); }

CKQVector::CKQVector(const CKQVector& other) { CopyFrom(other.m_items, other.m_count); }

CKQVector& CKQVector::operator=(const CKQVector& other) {
  if (this != &other) {
    // RemoveAll keeps the array, so the copy refills it; on self-assignment it would leave nothing
    // to copy.
    RemoveAll();
    CopyFrom(other.m_items, other.m_count);
  }
  return *this;
}

CKQVector::~CKQVector() { std::free(m_items); }

void CKQVector::CopyFrom(void* const* items, int n) {
  for (int i = 0; items != nullptr && i < n; ++i) Add(items[i], false);
}

bool CKQVector::Expand() {
  // The old array is freed only after the copy, so a failed allocation leaves the vector as it
  // was.
  auto* grown = static_cast<void**>(std::malloc(sizeof(void*) * (size_t(m_capacity) + 32)));
  if (grown == nullptr) return false;
  if (m_count > 0) std::memcpy(grown, m_items, sizeof(void*) * size_t(m_count));
  std::free(m_items);
  m_items = grown;
  m_capacity += 32;
  return true;
}

int CKQVector::Add(void* p, bool unique) {
  Locked l(m_lock);
  if (unique) {
    for (int i = 0; i < m_count; ++i) {
      if (m_items[i] == p) return 0;
    }
  }
  if (m_count == m_capacity && !Expand()) return 0;
  m_items[m_count++] = p;
  return 1;
}

int CKQVector::InsertAt(int index, void* p) {
  Locked l(m_lock);
  if (index < 0 || index > m_count) return 0;
  if (m_count == m_capacity && !Expand()) return 0;
  // The ranges overlap, hence memmove: inserting at 2 of 5 shifts three pointers, at 5 none.
  std::memmove(m_items + index + 1, m_items + index, sizeof(void*) * size_t(m_count - index));
  m_items[index] = p;
  ++m_count;
  return 1;
}

int CKQVector::SetAt(int index, void* p) {
  Locked l(m_lock);
  if (index < 0 || index >= m_count) return 0;
  m_items[index] = p;
  return 1;
}

int CKQVector::RemoveAt(int index) {
  Locked l(m_lock);
  if (index < 0 || index >= m_count) return 0;
  std::memmove(m_items + index, m_items + index + 1, sizeof(void*) * size_t(m_count - index - 1));
  --m_count;
  return 1;
}

int CKQVector::Remove(void* p) {
  // Takes out the first match only; later duplicates stay.
  const int i = GetIndex(p);
  return i < 0 ? 0 : RemoveAt(i);
}

void CKQVector::RemoveAll() {
  Locked l(m_lock);
  m_count = 0;
}

int CKQVector::GetIndex(void* p) {
  Locked l(m_lock);
  for (int i = 0; i < m_count; ++i) {
    if (m_items[i] == p) return i;
  }
  return -1;
}

CKQVector* CKQVector::Clone() {
  Locked l(m_lock);
  // The caller owns the new vector; both hold the same pointers.
  return new (std::nothrow) CKQVector(m_items, m_count);
}

void* CKQVector::operator[](int index) {
  Locked l(m_lock);
  return index < 0 || index >= m_count ? nullptr : m_items[index];
}

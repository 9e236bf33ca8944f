// A node path: up to N node ids, from the application node's child down to
// the node it names (document, page, object, ...). Stored as a u32 count,
// then each id as a u32, in the archive's byte order.
#pragma once

#include <cstddef>

template <class T, unsigned long N>
class CPath {
 public:
  // false when the path is full.
  bool Push(T id) {
    if (m_count >= N) return false;
    m_ids[m_count++] = id;
    return true;
  }
  bool push_back(T id) { return Push(id); }
  // Takes the first id off; false on an empty path.
  bool PopFront(T& id) {
    if (m_count == 0) return false;
    id = m_ids[0];
    for (unsigned long i = 1; i < m_count; ++i) m_ids[i - 1] = m_ids[i];
    --m_count;
    return true;
  }
  // The first id, removed; 0 on an empty path (callers check GetSize).
  T Pop() {
    T id = T();
    PopFront(id);
    return id;
  }
  T pop_front() { return Pop(); }
  void Clear() { m_count = 0; }
  unsigned long GetCount() const { return m_count; }
  unsigned long GetSize() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  T operator[](unsigned long i) const { return m_ids[i]; }
  bool operator==(const CPath& o) const {
    if (m_count != o.m_count) return false;
    for (unsigned long i = 0; i < m_count; ++i) {
      if (m_ids[i] != o.m_ids[i]) return false;
    }
    return true;
  }

  template <class Archive>
  void SerialTo(Archive& ar) const {
    ar << static_cast<unsigned long>(m_count);
    for (unsigned long i = 0; i < m_count; ++i) ar << static_cast<unsigned long>(m_ids[i]);
  }

  // False, with the path as it was, for a count above N or a stream that
  // ends inside the ids.
  template <class Archive>
  bool SerialFrom(Archive& ar) {
    unsigned long count = 0;
    ar >> count;
    if (ar.Failed() || count > N) return false;
    T ids[N] = {};
    for (unsigned long i = 0; i < count; ++i) {
      unsigned long id = 0;
      ar >> id;
      if (ar.Failed()) return false;
      ids[i] = static_cast<T>(id);
    }
    for (unsigned long i = 0; i < count; ++i) m_ids[i] = ids[i];
    m_count = count;
    return true;
  }

 private:
  T m_ids[N] = {};
  unsigned long m_count = 0;
};

typedef CPath<unsigned long, 10ul> CPDNodePath;

// CPDArrayBase<T, N>: a growable array of plain values, copied and compared
// by their bytes, growing N elements at a time. Results are 0/1 (-1 from
// GetIndex); nothing throws. A failed growth leaves the array as it was.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

template <class T, int N>
class CPDArrayBase {
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied by their bytes");
  static_assert(N > 0, "the growth step must be positive");

 public:
  CPDArrayBase() = default;
  CPDArrayBase(const CPDArrayBase& other) { *this = other; }
  virtual ~CPDArrayBase() { RemoveAll(); }

  int GetCount() const { return m_nCount; }

  // The zero value for an index outside [0, count).
  T operator[](int index) const {
    if (index < 0 || index >= m_nCount) return Zero();
    return m_pData[index];
  }

  T* GetHead() const { return m_pData; }

  // The block may grow even when a duplicate is then refused.
  int Add(const T& element, int unique) {
    if (!Expand()) return 0;
    if (unique != 0 && GetIndex(element) >= 0) return 0;
    m_pData[m_nCount++] = element;
    return 1;
  }

  int InsertAt(int index, const T& element, int unique) {
    if (unique != 0 && GetIndex(element) >= 0) return 0;
    if (index < 0 || index > m_nCount) return 0;
    if (!Expand()) return 0;
    const int after = m_nCount - index;
    if (after > 0) {
      memmove_s(m_pData + index + 1, static_cast<rsize_t>(m_nCapacity - index - 1) * sizeof(T),
                m_pData + index, static_cast<rsize_t>(after) * sizeof(T));
    }
    m_pData[index] = element;
    ++m_nCount;
    return 1;
  }

  int SetAt(int index, const T& element) {
    if (index < 0 || index >= m_nCount) return 0;
    m_pData[index] = element;
    return 1;
  }

  // The block keeps its capacity.
  int RemoveAt(int index) {
    if (index < 0 || index >= m_nCount) return 0;
    const int after = m_nCount - index - 1;
    if (after > 0) {
      memmove_s(m_pData + index, static_cast<rsize_t>(m_nCapacity - index) * sizeof(T),
                m_pData + index + 1, static_cast<rsize_t>(after) * sizeof(T));
    }
    --m_nCount;
    return 1;
  }

  int Remove(const T& element) {
    const int index = GetIndex(element);
    return index >= 0 ? RemoveAt(index) : 0;
  }

  int GetIndex(const T& element) const {
    for (int i = 0; i < m_nCount; ++i) {
      if (Compare(&m_pData[i], &element)) return i;
    }
    return -1;
  }

  static int Compare(const T* a, const T* b) { return std::memcmp(a, b, sizeof(T)) == 0 ? 1 : 0; }

  CPDArrayBase& RemoveAll() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nCapacity = 0;
    m_nCount = 0;
    return *this;
  }

  // The copy's block holds exactly other's elements; when it cannot be
  // allocated the array stays empty.
  CPDArrayBase& operator=(const CPDArrayBase& other) {
    if (&other == this) return *this;
    RemoveAll();
    if (other.m_nCount <= 0) return *this;
    T* block = new (std::nothrow) T[static_cast<size_t>(other.m_nCount)];
    if (block == nullptr) return *this;
    const rsize_t bytes = static_cast<rsize_t>(other.m_nCount) * sizeof(T);
    memcpy_s(block, bytes, other.m_pData, bytes);
    m_pData = block;
    m_nCapacity = other.m_nCount;
    m_nCount = other.m_nCount;
    return *this;
  }

  // Replaces the elements by a copy of count elements of data, in one
  // block; 0, leaving the array empty, when it cannot be allocated.
  int Assign(const T* data, int count) {
    RemoveAll();
    if (count <= 0 || data == nullptr) return 1;
    T* block = new (std::nothrow) T[static_cast<size_t>(count)];
    if (block == nullptr) return 0;
    const rsize_t bytes = static_cast<rsize_t>(count) * sizeof(T);
    memcpy_s(block, bytes, data, bytes);
    m_pData = block;
    m_nCapacity = count;
    m_nCount = count;
    return 1;
  }

  // Room for capacity elements in one block (a reader that knows its count
  // grows the array once); 1 when there already is, 0 when it cannot.
  int Reserve(int capacity) {
    if (capacity <= m_nCapacity) return 1;
    if (static_cast<uint64_t>(capacity) * sizeof(T) > UINT32_MAX) return 0;
    T* block = new (std::nothrow) T[static_cast<size_t>(capacity)];
    if (block == nullptr) return 0;
    if (m_nCount > 0) std::memcpy(block, m_pData, static_cast<size_t>(m_nCount) * sizeof(T));
    delete[] m_pData;
    m_pData = block;
    m_nCapacity = capacity;
    return 1;
  }

  // Replaces the elements with count elements copied from the bytes at
  // data (which need not be aligned), in one block; 0, the array as it
  // was, when the block cannot be had.
  int AssignBytes(const void* data, int count) {
    if (count <= 0) {
      RemoveAll();
      return 1;
    }
    if (static_cast<uint64_t>(count) * sizeof(T) > UINT32_MAX) return 0;
    T* block = new (std::nothrow) T[static_cast<size_t>(count)];
    if (block == nullptr) return 0;
    std::memcpy(static_cast<void*>(block), data, static_cast<size_t>(count) * sizeof(T));
    delete[] m_pData;
    m_pData = block;
    m_nCapacity = count;
    m_nCount = count;
    return 1;
  }

  // Room for one more element: 1 at once while count is below capacity,
  // else the block grows by N elements; 0 when it cannot.
  int Expand() {
    if (m_nCount < m_nCapacity) return 1;
    const int64_t capacity = static_cast<int64_t>(m_nCapacity) + N;
    const uint64_t bytes = static_cast<uint64_t>(capacity) * sizeof(T);
    if (capacity > INT32_MAX || bytes > UINT32_MAX) return 0;
    T* block = new (std::nothrow) T[static_cast<size_t>(capacity)];
    if (block == nullptr) return 0;
    if (m_nCapacity > 0) {
      const rsize_t old = static_cast<rsize_t>(m_nCapacity) * sizeof(T);
      memcpy_s(block, static_cast<rsize_t>(bytes), m_pData, old);
    }
    delete[] m_pData;
    m_pData = block;
    m_nCapacity = static_cast<int32_t>(capacity);
    return 1;
  }

 private:
  static T Zero() {
    T v;
    std::memset(static_cast<void*>(&v), 0, sizeof v);
    return v;
  }

  T* m_pData = nullptr;
  int32_t m_nCapacity = 0;
  int32_t m_nCount = 0;
};

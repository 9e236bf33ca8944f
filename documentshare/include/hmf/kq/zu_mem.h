// Small value types over raw memory:
//   ZU::CMemT<T>      a growable buffer owning one length-prefixed block
//                     (kq_mem*); the block's header keeps size and capacity.
//   ZU::CFreeMemT<P>  a byte range [first, last) that owns nothing.
//   ZU::CHandle<T,E>  a value with a designated empty value E.
//   ZU::CAutoPtr<T,R> a handle owning an object, released through policy R.
// A failed growth keeps the old block and its content; callers see it in
// the result (Write returns null, Resize leaves GetSize() unchanged).
#pragma once

#include <cstddef>
#include <cstdint>

#include "documentshare/include/hmf/kq/kq_util.h"

namespace KQ {

// Tag type: a pointer to it stands for a raw kq_mem block of T elements.
template <class T>
struct Type2Type {
  typedef T OriginalType;
};

}  // namespace KQ

namespace ZU {

// Selectors of a container's persistence objects (see zu_archive.h).
enum EPersistTo { ePersistTo };
enum EPersistFrom { ePersistFrom };

template <class Mem>
class CPersistToT;

namespace PRIVATE {

// Element counts to byte counts and back; N is the element width.
template <size_t N>
struct CSized {
  template <class T>
  struct R {
    static_assert(sizeof(T) == N, "element width");
    static uint64_t Ride(uint64_t count) { return count * N; }
    static uint64_t Div(uint64_t bytes) { return bytes / N; }
  };
};

}  // namespace PRIVATE

template <class T>
class CMemT {
 public:
  typedef T value_type;
  typedef typename PRIVATE::CSized<sizeof(T)>::template R<T> Sized;
  typedef KQ::Type2Type<T>* block_type;

  explicit CMemT(block_type block = nullptr) : m_p(reinterpret_cast<T*>(block)) {}
  CMemT(const T* first, const T* last)
      : m_p(static_cast<T*>(kq_memassign(first, last))) {}
  CMemT(const CMemT&) = delete;
  CMemT& operator=(const CMemT&) = delete;
  ~CMemT() { kq_memfree(m_p); }

  CMemT& Clear() {
    kq_memfree(m_p);
    m_p = nullptr;
    return *this;
  }

  // The first min(old, n) elements keep their values. On failure (or a
  // byte size beyond 32 bits) the buffer keeps its block and size.
  CMemT& Resize(uint64_t n) {
    const uint64_t bytes = Sized::Ride(n);
    if (bytes > UINT32_MAX) return *this;
    void* p = kq_memrealloc(m_p, static_cast<uint32_t>(bytes));
    if (p != nullptr) m_p = static_cast<T*>(p);
    return *this;
  }

  uint32_t GetSize() const { return static_cast<uint32_t>(Sized::Div(kq_memgetsize(m_p))); }
  T* GetFirst() const { return m_p; }
  T* GetLast() const { return static_cast<T*>(kq_memgetlast(m_p)); }

  // Stores [first, last) at pos (null: the start of a new block); the size
  // in use then ends right after them. Returns where they now stand, or
  // null when the block cannot grow (the buffer is then unchanged).
  T* Write(T* pos, const T* first, const T* last) {
    void* holder = m_p;
    void* at = kq_memwrite(&holder, pos, first, last);
    if (at == nullptr) return nullptr;
    m_p = static_cast<T*>(holder);
    return static_cast<T*>(at);
  }

  // Takes the block without freeing the one held before.
  CMemT& Attach(block_type block) {
    m_p = reinterpret_cast<T*>(block);
    return *this;
  }
  block_type Detach() {
    block_type b = reinterpret_cast<block_type>(m_p);
    m_p = nullptr;
    return b;
  }

  CMemT& GetMemInfo() { return *this; }
  const CMemT& GetMemInfo() const { return *this; }

  CPersistToT<CMemT> GetAction(EPersistTo) const;

 private:
  T* m_p;
};

class CPersistFrom_FreeMem;

template <class P>
class CFreeMemT {
 public:
  typedef P pointer;

  CFreeMemT() : m_first(nullptr), m_last(nullptr) {}
  CFreeMemT(P first, size_t length) : m_first(first), m_last(first + length) {}
  CFreeMemT(P first, P last) : m_first(first), m_last(last) {}

  P GetFirst() const { return m_first; }
  P GetLast() const { return m_last; }
  uint32_t GetSize() const { return static_cast<uint32_t>(m_last - m_first); }

  void Assign(P first, P last) {
    m_first = first;
    m_last = last;
  }
  void Detach() { m_first = m_last = nullptr; }

  CPersistToT<CFreeMemT> GetAction(EPersistTo) const;
  // Over CFreeMemT<unsigned char const*> only.
  CPersistFrom_FreeMem GetAction(EPersistFrom);

 private:
  P m_first;
  P m_last;
};

template <class T, T Empty>
class CHandle {
 public:
  explicit CHandle(T v = Empty) : m_v(v) {}
  explicit operator bool() const { return m_v != Empty; }
  T operator*() const { return m_v; }
  T Detach() {
    T v = m_v;
    m_v = Empty;
    return v;
  }

 protected:
  T m_v;
};

// Destroys the object through its own class's destructor and frees it.
struct CAutoPtr_traits_delete {
  template <class T>
  static void Release(T* p) {
    delete p;
  }
  template <class T>
  void operator()(T* p) const {
    delete p;
  }
};

template <class T, class Policy>
class CAutoPtr : public CHandle<T*, nullptr> {
 public:
  explicit CAutoPtr(T* p = nullptr) : CHandle<T*, nullptr>(p) {}
  CAutoPtr(const CAutoPtr&) = delete;
  CAutoPtr& operator=(const CAutoPtr&) = delete;
  ~CAutoPtr() { release(); }

  // Empties the pointer first, so a policy that looks back sees it empty.
  void release() {
    T* p = this->Detach();
    if (p != nullptr) Policy::Release(p);
  }
  T* get() const { return this->m_v; }
  T* operator->() const { return this->m_v; }
};

}  // namespace ZU

#include "documentshare/include/hmf/kq/zu_archive.h"

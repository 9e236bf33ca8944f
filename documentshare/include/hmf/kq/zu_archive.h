// Little-endian memory archives, streams and persistence objects.
//
// Stored forms (the same bytes on any host):
//   char, unsigned char         1 byte
//   unsigned short              2 bytes, least significant first
//   unsigned int, unsigned long 4 bytes, least significant first (an
//                               unsigned long keeps its low 32 bits)
//   long long                   8 bytes, least significant first
//   byte block                  u32 byte count n, then the n bytes
//   wide string                 u32 byte count 2u, then u 16-bit units (the
//                               low 16 bits of each of the buffer's u
//                               elements)
//
// A read archive never reads outside its memory: a read, skip or seek that
// would pass the end (or go before the start) is refused, copies nothing,
// leaves the position where it was and marks the archive Failed(). A write
// archive whose buffer cannot grow keeps its content, writes nothing,
// returns 0 from Write and marks itself Failed(). Failed() stays set.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/zu_mem.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"

// Byte-order overloads by type: host order to stored order (tonet) and
// back (fromnet), in place.
inline void kq_tonet(char*) {}
inline void kq_tonet(unsigned char*) {}
inline void kq_tonet(unsigned short* v) { kq_u162net(v); }
inline void kq_tonet(unsigned int* v) { kq_u322net(v); }
// The stored form of an unsigned long is 4 bytes: they go to the start of
// the value, the rest is zeroed.
inline void kq_tonet(unsigned long* v) {
  uint32_t w = static_cast<uint32_t>(*v);
  kq_u322net(&w);
  *v = 0;
  std::memcpy(v, &w, sizeof w);
}
inline void kq_tonet(long long* v) {
  uint64_t w;
  std::memcpy(&w, v, sizeof w);
  kq_u642net(&w);
  std::memcpy(v, &w, sizeof w);
}
inline void kq_fromnet(char*) {}
inline void kq_fromnet(unsigned char*) {}
inline void kq_fromnet(unsigned short* v) { kq_net2u16(v); }
inline void kq_fromnet(unsigned int* v) { kq_net2u32(v); }
inline void kq_fromnet(unsigned long* v) {
  uint32_t w;
  std::memcpy(&w, v, sizeof w);
  kq_net2u32(&w);
  *v = w;
}
inline void kq_fromnet(long long* v) {
  uint64_t w;
  std::memcpy(&w, v, sizeof w);
  kq_net2u64(&w);
  std::memcpy(v, &w, sizeof w);
}

namespace ZU {

struct swap_traits_auto {
  template <class T>
  static void SwapForWrite(T& v) {
    kq_tonet(&v);
  }
  template <class T>
  static void SwapForRead(T& v) {
    kq_fromnet(&v);
  }
};

// Bytes of a value's stored form.
template <class T>
struct StoredWidth;
template <> struct StoredWidth<char> { static constexpr unsigned long value = 1; };
template <> struct StoredWidth<unsigned char> { static constexpr unsigned long value = 1; };
template <> struct StoredWidth<unsigned short> { static constexpr unsigned long value = 2; };
template <> struct StoredWidth<unsigned int> { static constexpr unsigned long value = 4; };
template <> struct StoredWidth<unsigned long> { static constexpr unsigned long value = 4; };
template <> struct StoredWidth<long long> { static constexpr unsigned long value = 8; };

struct CSeekType {
  enum ESeekType { eSeekSet = 0, eSeekCur = 1, eSeekEnd = 2 };
};

template <class Traits>
class IReadStreamT {
 public:
  virtual unsigned long Read(void* p, unsigned long n) const = 0;
  virtual int Eof() const = 0;

 protected:
  ~IReadStreamT() = default;
};

template <class Traits>
class IWriteStreamT {
 public:
  // The count written: n, or 0 when nothing could be written.
  virtual unsigned long Write(const void* p, unsigned long n) = 0;

  IWriteStreamT& operator<<(char v) { return Put(v); }
  IWriteStreamT& operator<<(unsigned int v) { return Put(v); }
  IWriteStreamT& operator<<(unsigned long v) { return Put(v); }
  IWriteStreamT& operator<<(long long v) { return Put(v); }

 protected:
  ~IWriteStreamT() = default;

 private:
  template <class T>
  IWriteStreamT& Put(T v) {
    Traits::SwapForWrite(v);
    Write(&v, StoredWidth<T>::value);
    return *this;
  }
};

template <class Traits>
class IWriteArchiveT : public IWriteStreamT<Traits> {
 public:
  // The new offset, or -1 when refused.
  virtual long Seek(CSeekType::ESeekType origin, int off) const = 0;
  virtual unsigned long Tell() const = 0;
  virtual unsigned long GetSize() const = 0;

 protected:
  ~IWriteArchiveT() = default;
};

template <class Traits>
class IArchiveT : public IReadStreamT<Traits>, public IWriteArchiveT<Traits> {
 protected:
  ~IArchiveT() = default;
};

template <class Traits>
class CNullArchiveBaseT {};

// A record that writes itself into any write stream.
class IToBag {
 public:
  virtual void SerializeTo(IWriteStreamT<swap_traits_auto>& stream) const = 0;

 protected:
  ~IToBag() = default;
};

template <class T>
struct ArchiveTraits;
template <template <class> class B, class Traits>
struct ArchiveTraits<B<Traits>> {
  typedef Traits type;
};

// Reads a range that belongs to the caller (CFreeMemT) or a buffer that the
// archive owns (CMemT<unsigned char>). The position is kept as an offset,
// so an owned buffer may move.
template <class Mem, class Base>
class CReadMemArchiveT : public Base {
 public:
  typedef typename ArchiveTraits<Base>::type traits_type;
  typedef std::remove_reference_t<decltype(std::declval<const Mem&>().GetFirst())> pointer;

  CReadMemArchiveT() : m_off(0), m_failed(false) {}
  explicit CReadMemArchiveT(const Mem& range) : m_cont(range), m_off(0), m_failed(false) {}
  CReadMemArchiveT(const CReadMemArchiveT&) = delete;
  CReadMemArchiveT& operator=(const CReadMemArchiveT&) = delete;

  unsigned long Read(void* p, unsigned long n) const {
    if (n == 0) return 0;
    if (p == nullptr || n > Remaining()) return Fail();
    memcpy_s(p, n, GetCurrent(), n);
    m_off += n;
    return n;
  }
  int Eof() const { return m_off >= Size(); }

  // The position before the skip, or null (and nothing moves) when fewer
  // than n bytes are left.
  pointer Skip(unsigned long n) const {
    if (n > Remaining()) {
      Fail();
      return nullptr;
    }
    pointer at = GetCurrent();
    m_off += n;
    return at;
  }

  long Seek(CSeekType::ESeekType origin, int off) const {
    switch (origin) {
      case CSeekType::eSeekSet: return SeekSet(off);
      case CSeekType::eSeekCur: return SeekCur(off);
      case CSeekType::eSeekEnd: return SeekEnd(off);
    }
    return -1;
  }
  long SeekSet(long off) const { return SeekTo(0, off); }
  long SeekCur(long off) const { return SeekTo(static_cast<int64_t>(m_off), off); }
  long SeekEnd(long off) const { return SeekTo(static_cast<int64_t>(Size()), off); }
  unsigned long Tell() const { return static_cast<unsigned long>(m_off); }
  unsigned long GetSize() const { return Size(); }

  pointer GetFirst() const { return m_cont.GetFirst(); }
  pointer GetLast() const { return m_cont.GetLast(); }
  pointer GetCurrent() const { return GetFirst() == nullptr ? nullptr : GetFirst() + m_off; }
  Mem& GetCont() { return m_cont; }
  const Mem& GetCont() const { return m_cont; }

  bool Failed() const { return m_failed; }

  CReadMemArchiveT& operator>>(char& v) { return Get(v); }
  CReadMemArchiveT& operator>>(unsigned char& v) { return Get(v); }
  CReadMemArchiveT& operator>>(unsigned short& v) { return Get(v); }
  CReadMemArchiveT& operator>>(unsigned int& v) { return Get(v); }
  CReadMemArchiveT& operator>>(unsigned long& v) { return Get(v); }
  CReadMemArchiveT& operator>>(long long& v) { return Get(v); }

 protected:
  unsigned long Size() const { return static_cast<unsigned long>(GetLast() - GetFirst()); }
  unsigned long Remaining() const { return Size() - static_cast<unsigned long>(m_off); }
  unsigned long Fail() const {
    m_failed = true;
    return 0;
  }
  long SeekTo(int64_t base, long off) const {
    int64_t to = 0;
    if (__builtin_add_overflow(base, static_cast<int64_t>(off), &to) || to < 0 ||
        to > static_cast<int64_t>(Size())) {
      Fail();
      return -1;
    }
    m_off = static_cast<uint64_t>(to);
    return static_cast<long>(to);
  }

  // A value that cannot be read whole is 0.
  template <class T>
  CReadMemArchiveT& Get(T& v) {
    v = 0;
    if (Read(&v, StoredWidth<T>::value) == StoredWidth<T>::value) {
      traits_type::SwapForRead(v);
    } else {
      v = 0;
    }
    return *this;
  }

  Mem m_cont;
  mutable uint64_t m_off;
  mutable bool m_failed;
};

template <class Mem, class Base>
class CWriteMemArchiveT : public CReadMemArchiveT<Mem, Base> {
  typedef CReadMemArchiveT<Mem, Base> Read_;

 public:
  typedef typename Read_::traits_type traits_type;

  CWriteMemArchiveT() {}

  // Stores the bytes at the position; the bytes in use then end right after
  // them. n, or 0 (nothing written, archive Failed()) when the buffer
  // cannot hold them.
  unsigned long Write(const void* p, unsigned long n) {
    if (n == 0) return 0;
    if (p == nullptr || this->m_off + n > UINT32_MAX) return this->Fail();
    const unsigned char* first = static_cast<const unsigned char*>(p);
    unsigned char* pos = this->GetCurrent();
    if (this->m_cont.Write(pos, first, first + n) == nullptr) return this->Fail();
    this->m_off += n;
    return n;
  }

  // Resizes the buffer to n bytes and keeps the offset (or the new end,
  // when that lies before it). 1, or 0 when the buffer cannot grow.
  int Resize(unsigned long n) {
    if (n <= UINT32_MAX) this->m_cont.Resize(n);
    if (n > UINT32_MAX || this->m_cont.GetSize() != n) {
      this->Fail();
      return 0;
    }
    if (this->m_off > n) this->m_off = n;
    return 1;
  }

  CWriteMemArchiveT& operator<<(char v) { return Put(v); }
  CWriteMemArchiveT& operator<<(unsigned char v) { return Put(v); }
  CWriteMemArchiveT& operator<<(unsigned short v) { return Put(v); }
  CWriteMemArchiveT& operator<<(unsigned int v) { return Put(v); }
  CWriteMemArchiveT& operator<<(unsigned long v) { return Put(v); }
  CWriteMemArchiveT& operator<<(long long v) { return Put(v); }

 private:
  template <class T>
  CWriteMemArchiveT& Put(T v) {
    traits_type::SwapForWrite(v);
    Write(&v, StoredWidth<T>::value);
    return *this;
  }
};

template <class T>
unsigned int GetByteSize(const T* first, const T* last) {
  return static_cast<unsigned int>((last - first) * sizeof(T));
}

template <size_t Unused>
struct _Serialize {
  // true when every byte was written.
  template <class Stream, class T>
  static bool Write(Stream& stream, const T* first, const T* last) {
    const unsigned int n = GetByteSize(first, last);
    if (n == 0) return true;
    return stream.Write(first, n) == n;
  }
};

struct CSerialize {
  template <class Stream, class T>
  static bool Write(Stream& stream, const T* first, const T* last) {
    return _Serialize<1>::Write(stream, first, last);
  }
  template <class Stream, class T>
  static bool SizedWrite(Stream& stream, const T* first, const T* last) {
    unsigned int n = GetByteSize(first, last);
    swap_traits_auto::SwapForWrite(n);
    if (stream.Write(&n, 4) != 4) return false;
    return Write(stream, first, last);
  }
};

// Writes a container's bytes as a byte block.
template <class Mem>
class CPersistToT {
 public:
  explicit CPersistToT(const Mem& m) : m_mem(m) {}
  template <class Stream>
  bool To(Stream& stream) const {
    return CSerialize::SizedWrite(stream, m_mem.GetFirst(), m_mem.GetLast());
  }

 private:
  const Mem& m_mem;
};

// Reads a byte block and points the range at it, inside the archive's
// memory (nothing is copied). A block longer than the bytes left is
// refused: the range is emptied, the archive marked Failed() and its
// position put back before the count.
class CPersistFrom_FreeMem {
 public:
  explicit CPersistFrom_FreeMem(CFreeMemT<unsigned char const*>& r) : m_range(r) {}
  template <class Archive>
  void From(Archive& ar) const {
    const unsigned long start = ar.Tell();
    unsigned int n = 0;
    if (ar.Read(&n, 4) != 4) {
      m_range.Detach();
      return;
    }
    swap_traits_auto::SwapForRead(n);
    const unsigned char* first = ar.Skip(n);
    if (first == nullptr) {
      ar.SeekSet(static_cast<long>(start));
      m_range.Detach();
      return;
    }
    m_range.Assign(first, first + n);
  }

 private:
  CFreeMemT<unsigned char const*>& m_range;
};

// A wide string's buffer as u 16-bit units.
class CPersistTo_WString {
 public:
  explicit CPersistTo_WString(const CMemT<wchar_t>& m) : m_mem(m) {}
  template <class Stream>
  bool To(Stream& stream) const {
    const uint32_t u = m_mem.GetSize();
    const wchar_t* p = m_mem.GetFirst();
    std::vector<unsigned char> bytes(4 + size_t(u) * 2);
    ZU::PRIVATE::CLowNetByte<4>::write(bytes.data(), 2 * u);
    for (uint32_t i = 0; i < u; ++i)
      ZU::PRIVATE::CLowNetByte<2>::write(bytes.data() + 4 + 2 * size_t(i),
                                         static_cast<uint16_t>(p[i]));
    return stream.Write(bytes.data(), static_cast<unsigned long>(bytes.size())) == bytes.size();
  }

 private:
  const CMemT<wchar_t>& m_mem;
};

// Reads u = n / 2 units into a buffer of u elements; one zero element is
// kept beyond them, so the text always ends inside the allocation. A
// string longer than the bytes left is refused as CPersistFrom_FreeMem
// refuses a block; the buffer then stays as it was.
class CPersistFrom_WString {
 public:
  explicit CPersistFrom_WString(CMemT<wchar_t>& m) : m_mem(m) {}
  template <class Archive>
  void From(Archive& ar) const {
    const unsigned long start = ar.Tell();
    unsigned int n = 0;
    if (ar.Read(&n, 4) != 4) return;
    swap_traits_auto::SwapForRead(n);
    const uint32_t u = n / 2;
    const unsigned char* units = ar.Skip(2 * u);
    if (units == nullptr) {
      ar.SeekSet(static_cast<long>(start));
      return;
    }
    m_mem.Resize(uint64_t(u) + 1);
    if (m_mem.GetSize() != uint64_t(u) + 1) {
      ar.SeekSet(static_cast<long>(start));
      return;
    }
    wchar_t* p = m_mem.GetFirst();
    for (uint32_t i = 0; i < u; ++i) p[i] = ZU::PRIVATE::CLowNetByte<2>::read(units + 2 * size_t(i));
    p[u] = 0;
    m_mem.Resize(u);
  }

 private:
  CMemT<wchar_t>& m_mem;
};

template <class T>
CPersistToT<CMemT<T>> CMemT<T>::GetAction(EPersistTo) const {
  return CPersistToT<CMemT<T>>(*this);
}
template <class P>
CPersistToT<CFreeMemT<P>> CFreeMemT<P>::GetAction(EPersistTo) const {
  return CPersistToT<CFreeMemT<P>>(*this);
}
template <class P>
CPersistFrom_FreeMem CFreeMemT<P>::GetAction(EPersistFrom) {
  return CPersistFrom_FreeMem(*this);
}

// Shifting a persistence object into or out of a stream runs it.
template <class Stream, class Mem>
Stream& operator<<(Stream& s, const CPersistToT<Mem>& p) {
  p.To(s);
  return s;
}
template <class Stream>
Stream& operator<<(Stream& s, const CPersistTo_WString& p) {
  p.To(s);
  return s;
}
template <class Archive>
Archive& operator>>(Archive& a, const CPersistFrom_FreeMem& p) {
  p.From(a);
  return a;
}
template <class Archive>
Archive& operator>>(Archive& a, const CPersistFrom_WString& p) {
  p.From(a);
  return a;
}

}  // namespace ZU

// ZU::CStringT<T>: a zero-terminated text in a ZU::CMemT<T>, converting on
// assignment between wide (UTF-32) and UTF-8 text. Assigning n characters
// sizes the buffer to 6 * (n + 1) elements. The text ends at the first zero
// element or at the end of the buffer, whichever comes first.
// ZU::CFileNameT<wchar_t>: a wide path with splitting, removal and the
// making of a unique temporary file; ZU::CTempFileNameT<wchar_t> removes its
// file when destroyed.
#pragma once

#include <cstdint>
#include <string>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/zu_mem.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"

// Bounded string functions, forwarded unchanged to the checked ones.
template <class Unused>
struct safe_string_func;
template <>
struct safe_string_func<void> {
  static int kq_strcpy_s(wchar_t* dest, unsigned long dmax, wchar_t const* src) {
    return wcscpy_s(dest, dmax, src);
  }
  static int kq_strcat_s(wchar_t* dest, unsigned long dmax, wchar_t const* src) {
    return wcscat_s(dest, dmax, src);
  }
  static int kq_strncpy_s(wchar_t* dest, unsigned long dmax, wchar_t const* src,
                          unsigned long slen) {
    return wcsncpy_s(dest, dmax, src, slen);
  }
  static unsigned long kq_strnlen_s(wchar_t const* s, unsigned long dmax) {
    return wcsnlen_s(s, dmax);
  }
  static int kq_strstr_s(wchar_t* dest, unsigned long dmax, wchar_t const* src,
                         unsigned long slen, wchar_t** found) {
    return wcsstr_s(dest, dmax, src, slen, found);
  }
};

template <class Unused>
struct func_self;
template <>
struct func_self<void> {
  // name holds count characters; see kqw_maketemp.
  static int kq_maketemp(wchar_t* name, unsigned long count, wchar_t const* template_) {
    return kqw_maketemp(name, count, template_);
  }
};

namespace ZU {

class CPersistTo_WString;
class CPersistFrom_WString;

template <class T>
class CStringT {
 public:
  CStringT() {}
  CStringT(const wchar_t* p) { Set(p); }
  CStringT(const char* p) requires(std::is_same_v<T, wchar_t>) { Set(p); }
  CStringT(const CStringT& o) { Set(o.c_str()); }
  CStringT& operator=(const CStringT& o) {
    if (&o != this) Set(o.c_str());
    return *this;
  }
  CStringT& operator=(const T* p) {
    Set(p);
    return *this;
  }

  // A null p gives the empty text. When the buffer cannot be sized the
  // string is left without a block.
  void Set(const wchar_t* p) {
    if constexpr (std::is_same_v<T, wchar_t>) {
      SetText(p, [](T* dest, size_t count, const wchar_t* src) {
        safe_string_func<void>::kq_strcpy_s(dest, count, src);
      });
    } else {
      SetText(p, [](T* dest, size_t count, const wchar_t* src) { kqw_str2a(dest, count, src); });
    }
  }
  void Set(const char* p) requires(std::is_same_v<T, wchar_t>) {
    SetText(p, [](T* dest, size_t count, const char* src) { kqa_str2w(dest, count, src); });
  }

  const T* c_str() const { return m_mem.GetFirst(); }
  T* GetFirst() const { return m_mem.GetFirst(); }
  explicit operator bool() const { return c_str() != nullptr; }
  uint32_t Length() const {
    const T* p = c_str();
    return p == nullptr ? 0 : static_cast<uint32_t>(kq_str_len(p, m_mem.GetSize()));
  }

  // Appends p; the buffer then holds exactly the text and its terminator.
  // When the buffer cannot grow the string is unchanged.
  CStringT& operator+=(const T* p) requires(std::is_same_v<T, wchar_t>) {
    if (p == nullptr) return *this;
    const uint64_t len = Length();
    const uint64_t add = kq_str_len(p, SIZE_MAX);
    if (IsInside(p)) {
      const std::basic_string<T> copy(p, add);
      return *this += copy.c_str();
    }
    const uint64_t want = len + add + 1;
    m_mem.Resize(want);
    if (m_mem.GetSize() != want) return *this;
    m_mem.GetFirst()[len] = 0;
    safe_string_func<void>::kq_strcat_s(m_mem.GetFirst(), m_mem.GetSize(), p);
    return *this;
  }
  CStringT& operator+=(const CStringT& o) requires(std::is_same_v<T, wchar_t>) {
    if (!o) return *this;
    const std::basic_string<T> copy(o.c_str(), o.Length());
    return *this += copy.c_str();
  }

  static void kq_strcpy(wchar_t* dest, unsigned long size, const wchar_t* src) {
    safe_string_func<void>::kq_strcpy_s(dest, size, src);
  }
  static void kq_strcpy(wchar_t* dest, unsigned long size, const char* src) {
    kqa_str2w(dest, size, src);
  }
  static void kq_strcpy(char* dest, unsigned long size, const wchar_t* src) {
    kqw_str2a(dest, size, src);
  }

  CMemT<T>& GetMemInfo() { return m_mem; }
  const CMemT<T>& GetMemInfo() const { return m_mem; }

  CPersistTo_WString GetAction(EPersistTo) const requires(std::is_same_v<T, wchar_t>);
  CPersistFrom_WString GetAction(EPersistFrom) requires(std::is_same_v<T, wchar_t>);

 private:
  bool IsInside(const void* p) const {
    const T* first = m_mem.GetFirst();
    if (first == nullptr) return false;
    const uintptr_t v = reinterpret_cast<uintptr_t>(p);
    const uintptr_t lo = reinterpret_cast<uintptr_t>(first);
    return v >= lo && v < reinterpret_cast<uintptr_t>(first + m_mem.GetSize());
  }

  template <class S, class Copy>
  void SetText(const S* p, Copy copy) {
    static const S kEmpty[1] = {0};
    if (p == nullptr) p = kEmpty;
    if (IsInside(p)) {
      const std::basic_string<S> keep(p);
      SetText(keep.c_str(), copy);
      return;
    }
    const uint64_t n = kq_str_len(p, SIZE_MAX);
    const uint64_t want = 6 * (n + 1);
    m_mem.Resize(want);
    if (m_mem.GetSize() != want) {
      m_mem.Clear();
      return;
    }
    copy(m_mem.GetFirst(), static_cast<size_t>(want), p);
  }

  CMemT<T> m_mem;
};

template <class T>
class CFileNameT;

template <>
class CFileNameT<wchar_t> {
 public:
  CFileNameT() {}
  explicit CFileNameT(const wchar_t* p) : m_path(p) {}

  operator wchar_t const*() const { return m_path.c_str(); }
  CFileNameT& operator=(const CStringT<wchar_t>& s) {
    m_path = s;
    return *this;
  }
  void GetAction(CStringT<wchar_t>& out) const { out = m_path; }

  void SplitPath(wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) const {
    _SplitPath(m_path.c_str(), drive, dir, fname, ext);
  }
  // Paths of 1024 characters or more are not split. Each output needs room
  // for the path's length plus one; the drive is never written.
  static void _SplitPath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname,
                         wchar_t* ext);

  // A new, unique, empty file (mode 0600) in the private temporary folder;
  // prefix names it and holds exactly one integer conversion (%d, %u, %x,
  // with optional flags and width) and no other conversion but %%. 1 when
  // the file was made. When the folder is unknown or the prefix refused the
  // name is unchanged; when the file cannot be made it is the empty text.
  int MakeTemp(const wchar_t* prefix);

  // Removes the named file (failures ignored) and forgets the path.
  void Remove();

 private:
  CStringT<wchar_t> m_path;
};

template <class T>
class CTempFileNameT;

template <>
class CTempFileNameT<wchar_t> {
 public:
  CTempFileNameT() {}
  CTempFileNameT(const CTempFileNameT&) = delete;
  CTempFileNameT& operator=(const CTempFileNameT&) = delete;
  ~CTempFileNameT() { m_name.Remove(); }

  int Create(const wchar_t* prefix) { return m_name.MakeTemp(prefix); }
  operator wchar_t const*() const { return m_name; }
  const CFileNameT<wchar_t>& GetName() const { return m_name; }

 private:
  CFileNameT<wchar_t> m_name;
};

}  // namespace ZU

#include "documentshare/include/hmf/kq/zu_archive.h"

namespace ZU {

template <class T>
CPersistTo_WString CStringT<T>::GetAction(EPersistTo) const requires(std::is_same_v<T, wchar_t>) {
  return CPersistTo_WString(m_mem);
}
template <class T>
CPersistFrom_WString CStringT<T>::GetAction(EPersistFrom) requires(std::is_same_v<T, wchar_t>) {
  return CPersistFrom_WString(m_mem);
}

}  // namespace ZU

// The trace formatter's strings: KQ::CStringT wraps a standard string of
// char or wchar_t; KQ::VL2TT formats one from a format and an argument list.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace KQ {

template <class T>
class CStringT {
 public:
  CStringT() = default;
  CStringT(const CStringT&) = default;
  CStringT& operator=(const CStringT&) = default;

  bool IsEmpty() const { return m_str.empty(); }
  const T* c_str() const { return m_str.c_str(); }
  // Null for an empty string.
  operator const T*() const { return m_str.empty() ? nullptr : m_str.c_str(); }

  // Resizes to n characters and hands out the characters; SetLength fixes
  // the length afterwards.
  T* GetBuffer(size_t n) {
    m_str.resize(n);
    return m_str.data();
  }
  void SetLength(size_t n) { m_str.resize(n); }

  CStringT& operator+=(const T* s) {
    if (s != nullptr && s[0] != 0) m_str += s;
    return *this;
  }
  CStringT operator+(const T* s) const {
    CStringT copy(*this);
    copy += s;
    return copy;
  }

  // Replace the contents by the formatted text; empty when formatting fails.
  void Format(const T* format, ...);
  void FormatV(const T* format, va_list args);

 private:
  std::basic_string<T> m_str;
};

extern template class CStringT<char>;
extern template class CStringT<wchar_t>;

template <class T>
class VL2TT {
 public:
  VL2TT(const T* format, va_list args) { m_str.FormatV(format, args); }
  const T* c_str() const { return m_str.c_str(); }

 private:
  CStringT<T> m_str;
};

}  // namespace KQ

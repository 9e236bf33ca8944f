// An immutable string of UTF-16 units, as the platform's text calls take
// and give it. CFStringRef is a borrowed pointer to one; the Create calls
// hand out a new one that the caller frees with CFRelease.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/export.h"

namespace PPx {

class QVX_EXPORT CFString {
 public:
  CFString() = default;
  explicit CFString(std::u16string units) : units_(std::move(units)) {}
  // Bytes as C strings reach the platform: UTF-8 when valid, else Mac Roman.
  static CFString FromBytes(std::string_view bytes);
  static CFString FromUtf8(std::string_view utf8) { return FromBytes(utf8); }

  const std::u16string& units() const { return units_; }
  size_t GetLength() const { return units_.size(); }
  bool IsEmpty() const { return units_.empty(); }
  // Lone surrogates become U+FFFD.
  std::string Utf8() const;

  friend bool operator==(const CFString&, const CFString&) = default;

 private:
  std::u16string units_;
};

using CFStringRef = const CFString*;

// A new string the caller releases; null for a null characters pointer
// with a length.
QVX_EXPORT CFStringRef CFStringCreateWithCharacters(const char16_t* chars, size_t length);
QVX_EXPORT void CFRelease(CFStringRef string);

}  // namespace PPx

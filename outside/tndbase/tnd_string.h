// TNDString: the base library's byte string. It holds UTF-8 text; bytes that
// come from outside are taken as UTF-8 when valid, otherwise as Mac Roman
// (InitWith with encoding 0). A string is either null (no storage) or holds
// a text, possibly empty; the two differ only for callers that ask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/export.h"

class QVX_EXPORT TNDString {
 public:
  // Length argument of InitWith meaning "up to the terminator".
  static constexpr size_t kWhole = static_cast<size_t>(-1);
  // Encodings InitWith understands. 0 is how C strings reach the platform.
  enum Encoding : int { kPlatform = 0, kUtf8 = 1, kMacRoman = 2 };

  TNDString() = default;
  TNDString(const char* text);  // NOLINT: implicit like a C string; null gives a null string
  TNDString(const char* bytes, size_t length);
  explicit TNDString(std::string_view text);
  TNDString(const TNDString&) = default;
  TNDString(TNDString&&) noexcept = default;
  TNDString& operator=(const TNDString&) = default;
  TNDString& operator=(TNDString&&) noexcept = default;
  TNDString& operator=(const char* text);
  ~TNDString() = default;

  // Builds the string from length bytes of text (kWhole: up to its
  // terminator, never past it for a shorter length either). A null text
  // gives a null string. kUtf8 refuses invalid bytes (false, string left
  // null); kPlatform and kMacRoman never fail.
  bool InitWith(const char* text, int encoding, size_t length);

  bool IsNull() const { return !has_storage_; }
  bool IsEmpty() const { return text_.empty(); }
  size_t GetLength() const { return text_.size(); }
  const char* GetCString() const { return text_.c_str(); }  // never null
  const char* c_str() const { return text_.c_str(); }
  std::string_view View() const { return text_; }
  const std::string& Str() const { return text_; }
  // 0 beyond the end.
  char GetAt(size_t index) const { return index < text_.size() ? text_[index] : '\0'; }

  void Empty();  // an empty text, storage kept
  void SetNull();

  // printf-style; the string becomes the result. Returns its length, or -1
  // when the format fails (the string is then empty).
  int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Position of needle, or -1. reverse != 0 finds the last occurrence,
  // otherwise the first. An empty needle is never found.
  int Find(const char* needle, int reverse = 0) const;
  int Find(char ch, int reverse = 0) const;
  // Replaces from by to: every occurrence when all != 0, else the first.
  // Returns the number replaced; an empty from replaces nothing.
  int Replace(const char* from, const char* to, int all = 1);

  TNDString Left(size_t count) const;
  TNDString Mid(size_t first, size_t count = kWhole) const;
  TNDString Right(size_t count) const;

  TNDString& Append(const char* bytes, size_t length);
  TNDString& operator+=(const TNDString& other);
  TNDString& operator+=(const char* text);
  TNDString& operator+=(char ch);
  friend TNDString operator+(TNDString a, const TNDString& b) { return a += b; }
  friend TNDString operator+(TNDString a, const char* b) { return a += b; }

  friend bool operator==(const TNDString& a, const TNDString& b) { return a.text_ == b.text_; }
  friend bool operator==(const TNDString& a, const char* b) { return a.text_ == (b ? b : ""); }
  friend bool operator<(const TNDString& a, const TNDString& b) { return a.text_ < b.text_; }

 private:
  std::string text_;
  bool has_storage_ = false;
};

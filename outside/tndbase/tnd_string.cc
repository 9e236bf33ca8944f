/*
 * Implements the string over a std::string and a flag that tells null from empty. C strings and
 * outside bytes pass through the platform's conversion to UTF-8, while string views, Append and
 * single characters are taken as they are. Positions and lengths count bytes, not characters, so
 * cutting can split a multi-byte character.
 */
#include "outside/tndbase/tnd_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/encoding.h"

TNDString::TNDString(const char* text) {
  if (text) {
    text_ = platform::text::CStringToUtf8(text);
    has_storage_ = true;
  }
}

// The result can be ignored because kPlatform never fails.
TNDString::TNDString(const char* bytes, size_t length) { InitWith(bytes, kPlatform, length); }

// No conversion here, so the caller must pass UTF-8. An empty view gives an empty string, not a
// null one.
TNDString::TNDString(std::string_view text) : text_(text), has_storage_(true) {}

// The new string is built before the old text goes, so text may point into this string.
TNDString& TNDString::operator=(const char* text) {
  *this = TNDString(text);
  return *this;
}

bool TNDString::InitWith(const char* text, int encoding, size_t length) {
  if (!text) {
    SetNull();
    return true;
  }
  // Never read past a terminator, whatever length says.
  std::string_view bytes(text, strnlen(text, length == kWhole ? SIZE_MAX : length));
  switch (encoding) {
    case kUtf8:
      if (!platform::text::IsValidUtf8(bytes)) {
        SetNull();
        return false;
      }
      text_.assign(bytes);
      break;
    case kMacRoman:
      text_ = platform::text::MacRomanToUtf8(bytes);
      break;
    // An encoding value not listed is treated like kPlatform.
    default:
      text_ = platform::text::CStringToUtf8(bytes);
      break;
  }
  has_storage_ = true;
  return true;
}

void TNDString::Empty() {
  text_.clear();
  has_storage_ = true;
}

void TNDString::SetNull() {
  text_.clear();
  has_storage_ = false;
}

int TNDString::Format(const char* format, ...) {
  // The old text is cleared first, so no argument may point into this string.
  Empty();
  if (!format) return -1;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It uses up its va_list, hence the copy for it.
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    va_end(args);
    return -1;
  }
  // One byte more for the terminator vsnprintf writes; the resize below cuts it off again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(out.data(), out.size(), format, args);
  va_end(args);
  out.resize(static_cast<size_t>(n));
  text_ = std::move(out);
  return n;
}

int TNDString::Find(const char* needle, int reverse) const {
  if (!needle || !*needle) return -1;
  size_t pos = reverse ? text_.rfind(needle) : text_.find(needle);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int TNDString::Find(char ch, int reverse) const {
  size_t pos = reverse ? text_.rfind(ch) : text_.find(ch);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int TNDString::Replace(const char* from, const char* to, int all) {
  if (!from || !*from) return 0;
  std::string_view f(from);
  std::string_view t(to ? to : "");
  int count = 0;
  size_t pos = 0;
  while ((pos = text_.find(f, pos)) != std::string::npos) {
    text_.replace(pos, f.size(), t);
    // Continues behind the inserted text, so a replacement is never searched itself: "aaa" with
    // "aa" to "b" gives "ba" and a count of 1.
    pos += t.size();
    ++count;
    if (!all) break;
  }
  return count;
}

TNDString TNDString::Left(size_t count) const { return TNDString(std::string_view(text_).substr(0, count)); }

TNDString TNDString::Mid(size_t first, size_t count) const {
  // substr throws for a start beyond the end; a count that is too large it clips itself.
  if (first >= text_.size()) return TNDString(std::string_view());
  return TNDString(std::string_view(text_).substr(first, count));
}

TNDString TNDString::Right(size_t count) const {
  if (count >= text_.size()) return TNDString(std::string_view(text_));
  return TNDString(std::string_view(text_).substr(text_.size() - count));
}

TNDString& TNDString::Append(const char* bytes, size_t length) {
  if (bytes && length) text_.append(bytes, length);
  // Even an append of nothing turns a null string into an empty one.
  has_storage_ = true;
  return *this;
}

TNDString& TNDString::operator+=(const TNDString& other) {
  text_ += other.text_;
  // Null plus null stays null; a non-null side makes the result non-null.
  has_storage_ = has_storage_ || other.has_storage_;
  return *this;
}

TNDString& TNDString::operator+=(const char* text) {
  if (text) {
    // Only the added piece is converted, so its fallback to Mac Roman does not touch the text
    // already held.
    text_ += platform::text::CStringToUtf8(text);
    has_storage_ = true;
  }
  return *this;
}

TNDString& TNDString::operator+=(char ch) {
  text_ += ch;
  has_storage_ = true;
  return *this;
}

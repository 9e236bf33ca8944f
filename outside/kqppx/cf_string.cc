/*
 * Converts between byte strings and UTF-16 units, and creates and frees the heap strings behind
 * CFStringRef.
 */
#include "outside/kqppx/cf_string.h"

#include "platform/base/encoding.h"

namespace PPx {

CFString CFString::FromBytes(std::string_view bytes) {
  std::u16string units;
  platform::text::Utf8ToUtf16(platform::text::CStringToUtf8(bytes), units);
  return CFString(std::move(units));
}

std::string CFString::Utf8() const {
  std::string out;
  if (platform::text::Utf16ToUtf8(units_, out)) return out;
  // Replace lone surrogates unit by unit.
  std::u16string clean;
  clean.reserve(units_.size());
  for (size_t i = 0; i < units_.size(); ++i) {
    const char16_t u = units_[i];
    // A high surrogate is kept only with its low half, and the extra increment skips that half.
    // D83D 0041 becomes FFFD 0041.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units_.size() && units_[i + 1] >= 0xDC00 &&
        units_[i + 1] <= 0xDFFF) {
      clean.push_back(u);
      clean.push_back(units_[++i]);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      clean.push_back(0xFFFD);
    } else {
      clean.push_back(u);
    }
  }
  platform::text::Utf16ToUtf8(clean, out);
  return out;
}

CFStringRef CFStringCreateWithCharacters(const char16_t* chars, size_t length) {
  if (chars == nullptr && length != 0) return nullptr;
  // Null with length 0 makes an empty string; the literal avoids passing null to the constructor.
  return new CFString(std::u16string(chars ? chars : u"", length));
}

void CFRelease(CFStringRef string) { delete string; }

}  // namespace PPx

/*
 * Holds text as wide characters, handled as one UTF-16 unit each, and converts it to and from
 * UTF-8, byte text and 16-bit arrays. Export narrows the text to units in
 * CFStringCreateWith32WCharacters and then encodes them; import from bytes goes through str2wstr.
 * Because the member exports start from c_str(), text behind an embedded zero is not seen. The two
 * C functions at the end rely on the wchar conversions instead and write into a buffer whose size
 * the caller gives.
 */
#include "documentshare/include/hmf/kq/pd_utf16_string.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <cwchar>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "widgetkit/wchar/ns_string_wchar.h"
#include "platform/base/encoding.h"

namespace {

// The UTF-8 form of UTF-16 units, up to the first unit that has none (a lone
// surrogate).
std::string EncodeUtf8(const std::u16string& units) {
  // n ends as the length of the convertible prefix, and a surrogate pair adds 2 in one step. For
  // 'a', 0xD800, 'b' it stops at 1 and the result is "a".
  size_t n = 0;
  while (n < units.size()) {
    const char16_t u = units[n];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (n + 1 < units.size() && units[n + 1] >= 0xDC00 && units[n + 1] <= 0xDFFF) {
        n += 2;
        continue;
      }
      break;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) break;
    ++n;
  }
  std::string out;
  if (!platform::text::Utf16ToUtf8(std::u16string_view(units.data(), n), out)) return "";
  return out;
}

std::string EncodeAscii(const std::u16string& units) {
  std::string out;
  for (char16_t u : units) {
    if (u >= 0x80) break;
    out += static_cast<char>(u);
  }
  return out;
}

std::string ExportUtf8(const wchar_t* s) {
  const auto units = CFStringCreateWith32WCharacters(s);
  return units ? EncodeUtf8(*units) : std::string();
}

bool InByteRange(wchar_t c) { return c >= 0 && c < 256; }

bool IsSpace(wchar_t c) { return InByteRange(c) && std::isspace(static_cast<int>(c)) != 0; }

// Platform number parsing: leading white space, an optional sign, then the
// number; 0 when there is none. Only ASCII characters take part.
std::string AsciiPrefix(const wchar_t* s) {
  std::string out;
  for (; s != nullptr && *s != 0 && *s > 0 && *s < 0x80; ++s) out += static_cast<char>(*s);
  return out;
}

int ParseInt(const wchar_t* s) {
  const std::string text = AsciiPrefix(s);
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stops before a long run of digits can overflow the accumulator. INT_MAX + 1 itself is let
    // through because it is the magnitude of INT_MIN, so "-2147483648" parses exactly, while
    // "99999999999" ends as INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double ParseDouble(const wchar_t* s) {
  const std::string text = AsciiPrefix(s);
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
  // No number, or one out of range, gives 0; text after the number is ignored.
  return r.ec == std::errc() ? value : 0.0;
}

}  // namespace

// Only null gives no value; an empty string gives an empty one. The low 16 bits of each character
// are kept, so 0x1F600 becomes 0xF600.
std::optional<std::u16string> CFStringCreateWith32WCharacters(const wchar_t* s) {
  if (s == nullptr) return std::nullopt;
  std::u16string units;
  for (; *s != 0; ++s) units += static_cast<char16_t>(static_cast<uint32_t>(*s) & 0xFFFF);
  return units;
}

PDUTF16String::PDUTF16String(const wchar_t* s) {
  if (s != nullptr) assign(s);
}

PDUTF16String::PDUTF16String(const unsigned short* units) { *this = units; }

PDUTF16String::PDUTF16String(const std::string& s, unsigned int utf8) { str2wstr(s, *this, utf8); }

PDUTF16String::PDUTF16String(const char* s, unsigned int utf8) {
  if (s != nullptr) str2wstr(s, *this, utf8);
}

PDUTF16String& PDUTF16String::operator=(const PDUTF16String& s) {
  if (this != &s) assign(s);
  return *this;
}

PDUTF16String& PDUTF16String::operator=(const unsigned short* units) {
  // Null leaves the current text in place instead of clearing it; for the constructor that assigns
  // through here, this means an empty string.
  if (units == nullptr) return *this;
  clear();
  for (; *units != 0; ++units) push_back(static_cast<wchar_t>(*units));
  return *this;
}

bool PDUTF16String::operator==(const PDUTF16String& s) const {
  // wcscmp stops at the first zero, so anything behind an embedded zero does not count.
  return std::wcscmp(c_str(), s.c_str()) == 0;
}

bool PDUTF16String::operator==(const wchar_t* s) const {
  return s != nullptr && std::wcscmp(c_str(), s) == 0;
}

PDUTF16String& PDUTF16String::operator+=(wchar_t c) {
  push_back(c);
  return *this;
}

PDUTF16String& PDUTF16String::operator+=(const wchar_t* s) {
  if (s != nullptr) append(s);
  return *this;
}

PDUTF16String& PDUTF16String::operator+=(const PDUTF16String& s) {
  append(s);
  return *this;
}

std::string PDUTF16String::toUTF8() const { return ExportUtf8(c_str()); }

std::string PDUTF16String::toMutibyte(unsigned int utf8) const {
  if (utf8 != 0) return toUTF8();
  const auto units = CFStringCreateWith32WCharacters(c_str());
  return units ? EncodeAscii(*units) : std::string();
}

// The array comes from new[], so the caller must release it with delete[], not with PDFreeMem.
unsigned short* PDUTF16String::toUTF16String() const {
  const auto units = CFStringCreateWith32WCharacters(c_str());
  if (!units) return nullptr;
  auto* out = new unsigned short[units->size() + 1];
  for (size_t i = 0; i < units->size(); ++i) out[i] = (*units)[i];
  out[units->size()] = 0;
  return out;
}

void PDUTF16String::ToLower() {
  for (wchar_t& c : *this) {
    if (InByteRange(c)) c = static_cast<wchar_t>(std::tolower(static_cast<int>(c)));
  }
}

void PDUTF16String::ToUpper() {
  for (wchar_t& c : *this) {
    if (InByteRange(c)) c = static_cast<wchar_t>(std::toupper(static_cast<int>(c)));
  }
}

void PDUTF16String::TrimLeft() {
  size_t i = 0;
  while (i < size() && IsSpace((*this)[i])) ++i;
  erase(0, i);
}

void PDUTF16String::TrimRight() {
  size_t n = size();
  while (n > 0 && IsSpace((*this)[n - 1])) --n;
  erase(n);
}

void PDUTF16String::Trim() {
  TrimLeft();
  TrimRight();
}

// The result is true on every path, so the content of out tells whether anything was converted.
// With utf8 = 0, a byte below 0x80 stands alone and any other joins the next one: 0xB0 0xA1
// becomes 0xB0A1.
bool PDUTF16String::str2wstr(const std::string& in, std::wstring& out, unsigned int utf8) {
  out.clear();
  if (in.empty()) return true;
  if (utf8 != 0) {
    std::u16string units;
    if (!platform::text::Utf8ToUtf16(in, units)) return true;
    // Surrogate pairs stay two characters even where wchar_t has 32 bits, which is the form the
    // export expects.
    for (char16_t u : units) out.push_back(static_cast<wchar_t>(u));
    return true;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    const unsigned char lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<wchar_t>(lead));
      continue;
    }
    // A lead byte in last place pairs with the terminating zero.
    const unsigned char next = i + 1 < in.size() ? static_cast<unsigned char>(in[++i]) : 0;
    out.push_back(static_cast<wchar_t>(lead * 256 + next));
  }
  return true;
}

bool PDUTF16String::wstr2str(const std::wstring& in, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  out = ExportUtf8(in.c_str());
  // False when nothing could be encoded, for example if in starts with a lone surrogate; text cut
  // short later on still gives true.
  return !out.empty();
}

// Works in two calls: the first, with out null, stores the byte count without terminator in len;
// the second passes that len and a buffer of len + 1 bytes. For "abc", len is 3 and 4 bytes are
// written. For text that is not empty, any other len is refused.
bool PDUTF16String::wstr2char(const std::wstring& in, char* out, int& len) {
  if (out == nullptr) {
    len = 0;
    if (in.empty()) return true;
    const std::string text = ExportUtf8(in.c_str());
    if (text.size() > INT_MAX - 1) return false;
    len = static_cast<int>(text.size());
    return len > 0;
  }
  if (in.empty()) return true;
  const std::string text = ExportUtf8(in.c_str());
  if (text.empty() || len < 0 || static_cast<size_t>(len) != text.size()) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

void PDUTF16String::itow(int value, PDUTF16String& out) {
  wchar_t buffer[100];
  std::swprintf(buffer, 100, L"%d", value);
  out = PDUTF16String(buffer);
}

int PDUTF16String::wtoi(PDUTF16String& s) { return ParseInt(s.c_str()); }

int PDUTF16String::wtoi(const wchar_t* s) { return s == nullptr ? 0 : ParseInt(s); }

double PDUTF16String::wtof(PDUTF16String& s) { return ParseDouble(s.c_str()); }

double PDUTF16String::wtof(const wchar_t* s) { return s == nullptr ? 0.0 : ParseDouble(s); }

extern "C" {

int wchar2utf8(char* out, const wchar_t* in, int size) {
  if (out == nullptr || size < 1) return 0;
  const auto text = wchar::stringWithWCHAR(in);
  if (!text || text->empty()) {
    out[0] = 0;
    return 0;
  }
  const size_t dmax = static_cast<size_t>(size);
  strncpy_s(out, dmax, text->c_str(), strnlen_s(text->c_str(), 65535));
  // Measured in out rather than in text, so the result counts what the buffer really holds.
  return static_cast<int>(strnlen_s(out, dmax));
}

int utf8towchar(wchar_t* out, const char* in, int size) {
  if (out == nullptr || size < 1) return 0;
  std::optional<std::wstring> text;
  // Null and malformed input skip the conversion and end as an empty out with result 0.
  if (in != nullptr && platform::text::IsValidUtf8(in)) text = wchar::toWCHAR(in);
  if (!text || text->empty()) {
    out[0] = 0;
    return 0;
  }
  const size_t dmax = static_cast<size_t>(size);
  wcsncpy_s(out, dmax, text->c_str(), wcsnlen_s(text->c_str(), 65535));
  return static_cast<int>(wcsnlen_s(out, dmax));
}

}  // extern "C"

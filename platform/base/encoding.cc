/*
 * Converts text between UTF-8, UTF-16, wchar_t and Mac Roman by way of single Unicode scalar
 * values. A decoder takes one value from the input and moves the index past it, an encoder appends
 * that value to the result, and the public functions loop over such a pair. The fallible
 * conversions build a local string and move it into out only after the last character, so a
 * failure halfway changes nothing for the caller. CStringToUtf8 and TextForMessages sit on top and
 * accept arbitrary bytes. Nothing here keeps state between calls.
 */
#include "platform/base/encoding.h"

#include <algorithm>
#include <cstdint>

namespace platform::text {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// Every decoder result passes this range or is built within it, so the encoders do not check their
// argument again.
bool IsScalar(char32_t c) { return c <= kMaxCodePoint && !IsSurrogate(c); }

// Decodes one scalar value at s[i]; advances i. Refuses overlong forms,
// surrogates, values above U+10FFFF and truncated sequences.
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& out) {
  // The caller must ensure i < s.size(), as this byte is read unchecked. On refusal i and out keep
  // their values.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    out = b0;
    ++i;
    return true;
  }
  size_t len;
  char32_t c;
  // The smallest value that needs a sequence of this length; anything below it is an overlong
  // form.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    c = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    c = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    c = b0 & 0x07;
    min = 0x10000;
  } else {
    return false;  // continuation byte or 0xF8..0xFF as a lead
  }
  // Compared by subtraction, which cannot wrap because i is below the size. It must come before
  // the loop, which reads up to s[i + len - 1].
  if (s.size() - i < len) return false;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  // C0 80 would decode to 0, below its minimum of 0x80, and is refused here. ED A0 80 gives the
  // surrogate 0xD800 and fails in IsScalar.
  if (c < min || !IsScalar(c)) return false;
  out = c;
  i += len;
  return true;
}

// Expects a scalar value. The lead byte carries the length in its top bits and whatever is left
// above the six-bit groups: 0x20AC becomes E2 82 AC.
void EncodeUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one scalar value at s[i]; refuses lone surrogates.
bool DecodeUtf16(std::u16string_view s, size_t& i, char32_t& out) {
  const char32_t u = s[i];
  if (u < 0xD800 || u > 0xDFFF) {
    out = u;
    ++i;
    return true;
  }
  // A low half cannot come first, and a high half at the very end has no partner.
  if (u >= 0xDC00 || i + 1 >= s.size()) return false;
  const char32_t low = s[i + 1];
  if (low < 0xDC00 || low > 0xDFFF) return false;
  // Each half carries ten bits of the value less 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200
  // = 0x1F600.
  out = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
  i += 2;
  return true;
}

void EncodeUtf16(char32_t c, std::u16string& out) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // With 0x10000 taken off, at most 20 bits remain, ten for each half: 0x1F600 leaves 0xF600,
    // split into 0x3D and 0x200, hence D83D DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

bool WideScalar(wchar_t w, char32_t& out) {
  // wchar_t is 32 bits here; a negative value is no code point.
  static_assert(sizeof(wchar_t) == 4, "wchar_t is UTF-32");
  // Unsigned, a negative wchar_t becomes a huge number (-1 is 0xFFFFFFFF), so the one upper bound
  // in IsScalar refuses it too.
  const auto v = static_cast<uint32_t>(w);
  if (!IsScalar(v)) return false;
  out = v;
  return true;
}

// The high half of Mac OS Roman, bytes 0x80..0xFF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  //
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  //
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  //
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  //
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  //
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  //
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  //
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  //
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  //
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  //
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  //
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  //
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  //
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  //
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  //
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  //
};

bool MacRomanByte(char32_t c, unsigned char& out) {
  if (c < 0x80) {
    out = static_cast<unsigned char>(c);
    return true;
  }
  // ASCII has returned already, so only the high half is searched; the position found is the byte
  // less 0x80. The scan is linear and runs for each character outside ASCII.
  for (unsigned k = 0; k < 128; ++k) {
    if (kMacRomanHigh[k] == c) {
      out = static_cast<unsigned char>(0x80 + k);
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  char32_t c;
  while (i < s.size()) {
    if (!DecodeUtf8(s, i, c)) return false;
  }
  return true;
}

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
  std::u16string result;
  // Enough for any input: a UTF-8 sequence never yields more UTF-16 units than it has bytes (four
  // bytes give two units).
  result.reserve(in.size());
  size_t i = 0;
  char32_t c;
  while (i < in.size()) {
    if (!DecodeUtf8(in, i, c)) return false;
    EncodeUtf16(c, result);
  }
  out = std::move(result);
  return true;
}

bool Utf16ToUtf8(std::u16string_view in, std::string& out) {
  std::string result;
  // Only a starting size, right for ASCII; one UTF-16 unit can need three UTF-8 bytes, and the
  // string then grows.
  result.reserve(in.size());
  size_t i = 0;
  char32_t c;
  while (i < in.size()) {
    if (!DecodeUtf16(in, i, c)) return false;
    EncodeUtf8(c, result);
  }
  out = std::move(result);
  return true;
}

bool Utf8ToWide(std::string_view in, std::wstring& out) {
  std::wstring result;
  result.reserve(in.size());
  size_t i = 0;
  char32_t c;
  while (i < in.size()) {
    if (!DecodeUtf8(in, i, c)) return false;
    result.push_back(static_cast<wchar_t>(c));
  }
  out = std::move(result);
  return true;
}

bool WideToUtf8(std::wstring_view in, std::string& out) {
  std::string result;
  result.reserve(in.size());
  char32_t c;
  for (wchar_t w : in) {
    // Each wchar_t is a whole character, so a surrogate pair spread over two of them is refused,
    // not joined.
    if (!WideScalar(w, c)) return false;
    EncodeUtf8(c, result);
  }
  out = std::move(result);
  return true;
}

bool Utf16ToWide(std::u16string_view in, std::wstring& out) {
  std::wstring result;
  result.reserve(in.size());
  size_t i = 0;
  char32_t c;
  while (i < in.size()) {
    if (!DecodeUtf16(in, i, c)) return false;
    result.push_back(static_cast<wchar_t>(c));
  }
  out = std::move(result);
  return true;
}

bool WideToUtf16(std::wstring_view in, std::u16string& out) {
  std::u16string result;
  result.reserve(in.size());
  char32_t c;
  for (wchar_t w : in) {
    if (!WideScalar(w, c)) return false;
    EncodeUtf16(c, result);
  }
  out = std::move(result);
  return true;
}

std::string MacRomanToUtf8(std::string_view in) {
  std::string result;
  result.reserve(in.size());
  for (char ch : in) {
    const auto b = static_cast<unsigned char>(ch);
    // The byte goes through unsigned char first, as a negative char would give a wrong table
    // index.
    EncodeUtf8(b < 0x80 ? char32_t{b} : char32_t{kMacRomanHigh[b - 0x80]}, result);
  }
  return result;
}

bool Utf8ToMacRoman(std::string_view in, std::string& out) {
  std::string result;
  result.reserve(in.size());
  size_t i = 0;
  char32_t c;
  unsigned char b;
  while (i < in.size()) {
    // The order matters: c is set only when decoding succeeds. Malformed UTF-8 and a character
    // without a Mac Roman byte both end in false.
    if (!DecodeUtf8(in, i, c) || !MacRomanByte(c, b)) return false;
    result.push_back(static_cast<char>(b));
  }
  out = std::move(result);
  return true;
}

std::string CStringToUtf8(std::string_view bytes) {
  // The text is judged as a whole: one malformed sequence makes every byte count as Mac Roman,
  // including those that were valid UTF-8.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return MacRomanToUtf8(bytes);
}

std::string TextForMessages(std::string_view text, size_t max_bytes) {
  std::string out;
  out.reserve(std::min(text.size(), max_bytes) + 3);
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    char32_t c;
    std::string piece;
    if (!DecodeUtf8(text, i, c)) {
      // Steps over a single byte, so decoding resumes at the next one: a truncated E2 82 yields
      // two question marks, and a bad byte cannot swallow a good character after it.
      i = start + 1;
      piece = "?";
    } else if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
      piece = " ";
    } else {
      piece = text.substr(start, i - start);
    }
    // Pieces go in whole, so a character is never split. With max_bytes 4, "abc" and a two-byte
    // character give "abc...": the limit covers the text, and the three dots come on top.
    if (out.size() + piece.size() > max_bytes) return out + "...";
    out += piece;
  }
  return out;
}

}  // namespace platform::text

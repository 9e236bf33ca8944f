// PDUTF16String: a wide string (32-bit elements) whose elements each hold
// one UTF-16 code unit, with its conversions to UTF-8, ASCII, the simple
// byte form and zero-terminated UTF-16 buffers. Conversions out take the
// low 16 bits of each element and stop at the first zero element and at the
// first character the target cannot hold (a lone surrogate for UTF-8).
// wchar2utf8/utf8towchar convert C strings with one element per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class PDUTF16String : public std::wstring {
 public:
  PDUTF16String() = default;
  PDUTF16String(const PDUTF16String&) = default;
  PDUTF16String(const std::wstring& s) : std::wstring(s) {}
  PDUTF16String(const wchar_t* s);
  PDUTF16String(const unsigned short* units);
  // utf8 non-zero: the bytes as UTF-8 (invalid gives empty); zero: the
  // simple byte form (see str2wstr).
  PDUTF16String(const std::string& s, unsigned int utf8);
  PDUTF16String(const char* s, unsigned int utf8);

  PDUTF16String& operator=(const PDUTF16String& s);
  // Null leaves the string unchanged.
  PDUTF16String& operator=(const unsigned short* units);

  bool operator==(const PDUTF16String& s) const;
  bool operator==(const wchar_t* s) const;

  PDUTF16String& operator+=(wchar_t c);
  PDUTF16String& operator+=(const wchar_t* s);
  PDUTF16String& operator+=(const PDUTF16String& s);

  std::string toUTF8() const;
  // UTF-8 when utf8 is non-zero, else ASCII (up to the first other char).
  std::string toMutibyte(unsigned int utf8) const;
  // new[]-allocated, zero-terminated; release with delete[].
  unsigned short* toUTF16String() const;

  // ASCII-range case mapping and white space.
  void ToLower();
  void ToUpper();
  void TrimLeft();
  void TrimRight();
  void Trim();

  // utf8 non-zero: UTF-8 into UTF-16 units. Zero: bytes below 0x80 are one
  // element; a byte of 0x80 or more and the next form one element
  // (lead * 256 + next), untranslated. Always true.
  static bool str2wstr(const std::string& in, std::wstring& out, unsigned int utf8);
  static bool wstr2str(const std::wstring& in, std::string& out);
  // Two steps: out null sets len to the UTF-8 byte count; then a buffer of
  // len + 1 bytes with that same len receives the text and its terminator.
  static bool wstr2char(const std::wstring& in, char* out, int& len);
  static void itow(int value, PDUTF16String& out);
  static int wtoi(PDUTF16String& s);
  static int wtoi(const wchar_t* s);
  static double wtof(PDUTF16String& s);
  static double wtof(const wchar_t* s);
};

// The platform string of a wide C string: the low 16 bits of each element up
// to the terminator, as UTF-16. Nothing for null.
std::optional<std::u16string> CFStringCreateWith32WCharacters(const wchar_t* s);

extern "C" {
// UTF-8 of at most the first 1,023 characters of in, into out of size bytes.
// Returns the length; 0 with out empty when it does not fit or in is not
// valid; 0 and nothing written for size below 1.
int wchar2utf8(char* out, const wchar_t* in, int size);
// Wide form (one element per character) of the UTF-8 in, into out of size
// characters. Same results as wchar2utf8.
int utf8towchar(wchar_t* out, const char* in, int size);
}

/*
 * Measures, copies, formats, searches, changes and duplicates zero-terminated wide, byte and
 * 16-bit strings, mostly in buffers owned by the caller. The searches do their work in the const
 * overload, and the non-const ones cast to it and back; Find and ReverseFind compare at each
 * position through Equals. Null pointers are caught before they are followed. The Duplicate
 * functions differ from the rest in that they allocate, through PDAllocMem or PDAllocMem0, and
 * hand the block to the caller.
 */
#include "documentshare/include/hmf/kq/pd_string.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

// The C library's case mapping is only defined for byte values.
wchar_t Upper(wchar_t c) {
  return (c >= 0 && c < 256) ? static_cast<wchar_t>(std::toupper(static_cast<int>(c))) : c;
}
wchar_t Lower(wchar_t c) {
  return (c >= 0 && c < 256) ? static_cast<wchar_t>(std::tolower(static_cast<int>(c))) : c;
}

}  // namespace

int PDString::Length(const wchar_t* s) {
  if (s == nullptr) return 0;
  const size_t n = std::wcslen(s);
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// A negative n, or one greater than the length, copies everything with the terminator; a smaller n
// copies n characters and adds no terminator. For "abc", n = 4 ends the copy and n = 3 does not.
// The move allows src and dst to overlap.
intptr_t PDString::strncpy(wchar_t* dst, const wchar_t* src, int n) {
  if (dst == nullptr || src == nullptr) return 0;
  const size_t whole = static_cast<size_t>(Length(src)) + 1;
  const size_t m = (n < 0 || static_cast<size_t>(n) >= whole) ? whole : static_cast<size_t>(n);
  std::wmemmove(dst, src, m);
  return reinterpret_cast<intptr_t>(dst);
}

// size is the whole room of dst, terminator included: "ab" plus "cd" needs 5. When the result does
// not fit, dst is left as it was.
wchar_t* PDString::strcat(wchar_t* dst, int size, const wchar_t* src) {
  if (dst == nullptr || src == nullptr || size < 1) return nullptr;
  const size_t room = static_cast<size_t>(size);
  const size_t have = wcsnlen(dst, room);
  if (have == room) return nullptr;  // dst is not terminated within its room
  const size_t add = std::wcslen(src);
  if (have + add + 1 > room) return nullptr;
  std::wmemmove(dst + have, src, add + 1);
  return dst;
}

intptr_t PDString::lstrcatn(wchar_t* dst, int n, const wchar_t* src) {
  if (dst == nullptr || src == nullptr || n <= 0) return 0;
  // Joining in a separate string lets src point into dst. n limits the whole result, not just the
  // added part.
  std::wstring text(dst);
  text += src;
  return strncpy(dst, text.c_str(), n);
}

int PDString::lsprintfn(wchar_t* buf, int n, const wchar_t* fmt, ...) {
  if (buf == nullptr || fmt == nullptr || n <= 0) return 0;
  va_list args;
  va_start(args, fmt);
  // With n - 1 as its limit, terminator included, vswprintf accepts at most n - 2 characters: for
  // n = 10 a text of 8 fits, while 9 makes it fail and the caller gets -1.
  const int r = std::vswprintf(buf, static_cast<size_t>(n - 1), fmt, args);
  va_end(args);
  if (r > 0) {
    buf[r] = 0;
    return r;
  }
  if (r < 0) {
    buf[n - 1] = 0;
    return -1;
  }
  return 0;
}

void PDString::Truncate(wchar_t* s, int count) {
  if (s == nullptr || count < 3 || Length(s) <= count) return;
  int k = count - 3;
  int i = 0;
  // A negative character stands for a double-byte one and is not split.
  while (i < k) i += (static_cast<int32_t>(s[i]) < 0) ? 2 : 1;
  // Overshooting means that the cut fell inside a pair, so the dots start one earlier. For count =
  // 5, k is 2: a pair at offset 1 takes i from 1 to 3, k becomes 1, and the result has 4
  // characters instead of 5.
  if (i > k) --k;
  s[k] = s[k + 1] = s[k + 2] = L'.';
  s[k + 3] = 0;
}

// Does not stop at a terminator, so n must not reach past the readable characters; ch = 0 finds
// the terminator itself.
const wchar_t* PDString::wcschrn(const wchar_t* s, int ch, int n) {
  if (s == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) {
    if (s[i] == static_cast<wchar_t>(ch)) return s + i;
  }
  return nullptr;
}

wchar_t* PDString::wcschrn(wchar_t* s, int ch, int n) {
  return const_cast<wchar_t*>(wcschrn(static_cast<const wchar_t*>(s), ch, n));
}

const wchar_t* PDString::wcschrnu(const wchar_t* s, int ch, int32_t& n) {
  const wchar_t* hit = wcschrn(s, ch, n);
  // n becomes what is left from the hit on: 5 characters with a hit at offset 2 leave 3. Without a
  // hit it stays as it was.
  if (hit != nullptr) n -= static_cast<int32_t>(hit - s);
  return hit;
}

wchar_t* PDString::wcschrnu(wchar_t* s, int ch, int32_t& n) {
  return const_cast<wchar_t*>(wcschrnu(static_cast<const wchar_t*>(s), ch, n));
}

const wchar_t* PDString::wcsstrn(const wchar_t* s, int32_t slen, const wchar_t* t, int32_t tlen) {
  if (s == nullptr || t == nullptr || tlen < 0 || tlen > slen) return nullptr;
  if (tlen == 0) return s;
  for (int32_t i = 0; i <= slen - tlen; ++i) {
    // Starting at 1 keeps a comparison that stores no result from passing as a match.
    int r = 1;
    if (wcsncmp_s(s + i, t, static_cast<size_t>(tlen), &r) == 0 && r == 0) return s + i;
  }
  return nullptr;
}

wchar_t* PDString::wcsstrn(wchar_t* s, int32_t slen, const wchar_t* t, int32_t tlen) {
  return const_cast<wchar_t*>(wcsstrn(static_cast<const wchar_t*>(s), slen, t, tlen));
}

const wchar_t* PDString::wcsstrnu(const wchar_t* s, int32_t& slen, const wchar_t* t,
                                  int32_t tlen) {
  const wchar_t* hit = wcsstrn(s, slen, t, tlen);
  if (hit != nullptr) slen -= static_cast<int32_t>(hit - s);
  return hit;
}

wchar_t* PDString::wcsstrnu(wchar_t* s, int32_t& slen, const wchar_t* t, int32_t tlen) {
  return const_cast<wchar_t*>(wcsstrnu(static_cast<const wchar_t*>(s), slen, t, tlen));
}

const wchar_t* PDString::lstrrchr(const wchar_t* s, int ch) {
  if (s == nullptr) return nullptr;
  return std::wcsrchr(s, static_cast<wchar_t>(ch));
}

wchar_t* PDString::lstrrchr(wchar_t* s, int ch) {
  return const_cast<wchar_t*>(lstrrchr(static_cast<const wchar_t*>(s), ch));
}

bool PDString::Equals(const wchar_t* a, const wchar_t* b, int n) {
  if (a == nullptr || b == nullptr) return a == b;
  // A negative n compares just the shorter length, so "abc" and "abcdef" count as equal.
  if (n < 0) n = std::min(Length(a), Length(b));
  for (int i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;  // both end here: nothing past it is theirs
  }
  return true;
}

const wchar_t* PDString::Find(const wchar_t* s, const wchar_t* t, const wchar_t* from) {
  if (s == nullptr || t == nullptr || s[0] == 0 || t[0] == 0) return nullptr;
  if (from == nullptr) from = s;
  const int ls = Length(s);
  const int lt = Length(t);
  if (from < s || from > s + ls) return nullptr;
  for (const wchar_t* p = from; p <= s + ls - lt; ++p) {
    if (Equals(p, t, lt)) return p;
  }
  return nullptr;
}

wchar_t* PDString::Find(wchar_t* s, const wchar_t* t, const wchar_t* from) {
  return const_cast<wchar_t*>(Find(static_cast<const wchar_t*>(s), t, from));
}

const wchar_t* PDString::Find(const wchar_t* s, const wchar_t* t, int index) {
  // The index is checked before the pointer is formed; an index equal to the length is accepted
  // and finds nothing.
  if (s == nullptr || index < 0 || index > Length(s)) return nullptr;
  return Find(s, t, s + index);
}

wchar_t* PDString::Find(wchar_t* s, const wchar_t* t, int index) {
  return const_cast<wchar_t*>(Find(static_cast<const wchar_t*>(s), t, index));
}

// end is exclusive: the whole match must lie before it. In "abcabc", looking for "bc" with end at
// offset 5 tries offsets 3 and 2 and hits at 1.
const wchar_t* PDString::ReverseFind(const wchar_t* s, const wchar_t* t, const wchar_t* end) {
  if (s == nullptr || t == nullptr || s[0] == 0 || t[0] == 0) return nullptr;
  const int ls = Length(s);
  const int lt = Length(t);
  if (end == nullptr) end = s + ls;
  if (end < s || end > s + ls || end - s < lt) return nullptr;
  for (const wchar_t* p = end - lt;; --p) {
    if (Equals(p, t, lt)) return p;
    // Leaving before the decrement keeps p from moving in front of s.
    if (p == s) break;
  }
  return nullptr;
}

wchar_t* PDString::ReverseFind(wchar_t* s, const wchar_t* t, const wchar_t* end) {
  return const_cast<wchar_t*>(ReverseFind(static_cast<const wchar_t*>(s), t, end));
}

const wchar_t* PDString::ReverseFind(const wchar_t* s, const wchar_t* t, int n) {
  if (s == nullptr) return nullptr;
  const int ls = Length(s);
  if (n > ls) return nullptr;
  // n is the number of characters to leave out at the end; a negative n leaves out none.
  return ReverseFind(s, t, n >= 0 ? s + ls - n : s + ls);
}

wchar_t* PDString::ReverseFind(wchar_t* s, const wchar_t* t, int n) {
  return const_cast<wchar_t*>(ReverseFind(static_cast<const wchar_t*>(s), t, n));
}

void PDString::Replace(wchar_t* s, wchar_t from, wchar_t to) {
  // For 0, wcschr would match the terminator, and with both characters equal the loop would find
  // the same place forever.
  if (s == nullptr || from == 0 || from == to) return;
  for (wchar_t* p = std::wcschr(s, from); p != nullptr; p = std::wcschr(p, from)) *p = to;
}

int PDString::ToUpper(wchar_t* s) {
  if (s == nullptr) return 0;
  for (size_t i = std::wcslen(s); i > 0; --i) s[i - 1] = Upper(s[i - 1]);
  return 0;
}

int PDString::ToLower(wchar_t* s) {
  if (s == nullptr) return 0;
  for (size_t i = std::wcslen(s); i > 0; --i) s[i - 1] = Lower(s[i - 1]);
  return 0;
}

wchar_t PDString::ToUpper(wchar_t& c) { return c = Upper(c); }

wchar_t PDString::ToLower(wchar_t& c) { return c = Lower(c); }

int PDString::pdatoi(const char* s) {
  if (s == nullptr) return 0;
  // A 32-bit C library answers 0x7FFFFFFF with ERANGE above the range, which
  // callers take as 0, and the smallest value below it.
  const long v = std::strtol(s, nullptr, 10);
  // Takes effect where long is wider than int: 2147483647 is returned as it is, 2147483648 gives
  // 0.
  if (v > INT_MAX) return 0;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int PDString::pdstrlen(const char* s) {
  if (s == nullptr) return 0;
  const size_t n = std::strlen(s);
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int PDUnicodeStrlen(const unsigned short* s) {
  if (s == nullptr) return 0;
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

int PDUnicodeStrCmp(const unsigned short* a, const unsigned short* b) {
  if (a == nullptr || b == nullptr) return -1;
  size_t i = 0;
  for (; b[i] != 0; ++i) {
    if (b[i] < a[i]) return 1;
    if (b[i] > a[i]) return -1;
  }
  // Reached when b has ended. A shorter a has already returned -1 above, because its 0 is less
  // than b's unit.
  return a[i] != 0 ? 1 : 0;
}

uint32_t PDUnicodeStrNcopy(unsigned short* dst, const unsigned short* src, uint32_t n) {
  if (dst == nullptr || src == nullptr) return 0;
  uint32_t i = 0;
  for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
  // The terminator is written only if room remains: "abc" with n = 3 gets none, with n = 4 it
  // does, and both return 3.
  if (i < n) dst[i] = 0;
  return i;
}

// The caller owns the block and releases it with PDFreeMem. Null comes back for null input and for
// a failed allocation alike.
wchar_t* DuplicateString(const wchar_t* s) {
  if (s == nullptr) return nullptr;
  const size_t length = PDUTF16String(s).size();
  auto* block = static_cast<wchar_t*>(PDAllocMem((length + 1) * sizeof(wchar_t)));
  if (block == nullptr) return nullptr;
  PDString::strncpy(block, s, static_cast<int>(length + 1));
  return block;
}

char* DuplicateString(const char* s) {
  if (s == nullptr) return nullptr;
  const size_t length = std::strlen(s);
  auto* block = static_cast<char*>(PDAllocMem(length + 1));
  if (block == nullptr) return nullptr;
  std::memcpy(block, s, length + 1);
  return block;
}

wchar_t* DuplicateStringW(const wchar_t* s) {
  if (s == nullptr) return nullptr;
  const size_t length = std::wcslen(s);
  auto* block = static_cast<wchar_t*>(PDAllocMem0((length + 1) * sizeof(wchar_t)));
  if (block == nullptr) return nullptr;
  // An empty string needs no copy: the zeroed block is already terminated.
  if (length > 0) wcsncpy_s(block, length + 1, s, length);
  return block;
}

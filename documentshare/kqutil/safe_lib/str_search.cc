// Checked string searches, prefix test and tokeniser.
#include <cstdint>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "documentshare/kqutil/safe_lib/safe_lib_internal.h"

using safe_lib_detail::BoundedLen;
using safe_lib_detail::Fail;

namespace {

// Searches and splits strings without needing their length in advance: dmax limits how far dest is
// scanned, and reaching it undecided is reported as unterminated. Both substring searches share
// one template and differ only in character type and message table. The searches clear their out
// pointer before the other checks, so it stays null on failure or no match. The tokeniser instead
// keeps its state with the caller, in *ptr and *dmax, and must get both back unchanged between
// calls.
struct SearchTexts {
  const char* substring_null;
  const char* dest_null;
  const char* dmax_zero;
  const char* src_null;
  const char* slen_zero;
  const char* dest_unterminated;
  const char* src_unterminated;
};

constexpr SearchTexts kStrstr = {"strstr_s: substring is null", "strstr_s: dest is null",
                                 "strstr_s: dmax is 0",         "strstr_s: src is null",
                                 "strstr_s: slen is 0",         "strstr_s: dest is unterminated",
                                 "strstr_s: src is unterminated"};
constexpr SearchTexts kWcsstr = {"wcsstr_s: substring is null", "wcsstr_s: dest is null",
                                 "wcsstr_s: dmax is 0",         "wcsstr_s: src is null",
                                 "wcsstr_s: slen is 0",         "wcsstr_s: dest is unterminated",
                                 "wcsstr_s: src is unterminated"};

// dmax bounds dest: start positions and matched characters alike. A dest
// with no terminator among its first dmax characters is unterminated, and
// nothing past them is read.
template <class C>
errno_t Find(C* dest, size_t dmax, const C* src, size_t slen, C** substring,
             const SearchTexts& t) {
  if (substring == nullptr) return Fail(t.substring_null, SAFE_LIB_ENULL);
  *substring = nullptr;
  if (dest == nullptr) return Fail(t.dest_null, SAFE_LIB_ENULL);
  if (dmax == 0) return Fail(t.dmax_zero, SAFE_LIB_EZERO);
  if (src == nullptr) return Fail(t.src_null, SAFE_LIB_ENULL);
  if (slen == 0) return Fail(t.slen_zero, SAFE_LIB_EZERO);
  // An empty pattern, or src being dest itself, matches at the start before anything is scanned,
  // so neither string's termination is checked here.
  if (*src == 0 || static_cast<const C*>(dest) == src) {
    *substring = dest;
    return SAFE_LIB_EOK;
  }
  for (size_t i = 0;; ++i) {
    if (i == dmax) return Fail(t.dest_unterminated, SAFE_LIB_EUNTERM);
    if (dest[i] == 0) return SAFE_LIB_ENOTFOUND;
    for (size_t j = 0;; ++j) {
      // Equivalent to i + j >= dmax but cannot overflow; i is below dmax here, so the subtraction
      // cannot wrap either.
      if (j >= dmax - i) return Fail(t.dest_unterminated, SAFE_LIB_EUNTERM);
      const C c = dest[i + j];
      // dest ended inside a partial match. Any later start has even fewer characters left, so the
      // whole search is over, not just this start.
      if (c == 0) return SAFE_LIB_ENOTFOUND;
      if (c != src[j]) break;
      // slen is a limit on src, not a count of characters to match. With slen 2, "ab" succeeds at
      // j = 1, while "abc" found in dest reaches j = 2 and fails here.
      if (j == slen) return Fail(t.src_unterminated, SAFE_LIB_EUNTERM);
      if (src[j + 1] == 0) {
        *substring = dest + i;
        return SAFE_LIB_EOK;
      }
    }
  }
}

// Delimiter sets are looked at up to this many characters.
constexpr size_t kMaxDelimiters = 16;

enum class Delim { kNo, kYes, kTooLong };

Delim IsDelimiter(char c, const char* delim) {
  for (size_t k = 0; delim[k] != 0; ++k) {
    // Tested before the comparison, so a 17th delimiter is never compared. A set of exactly 16
    // ends the loop normally, and a longer one is reported only for a character that is not among
    // the first 16.
    if (k == kMaxDelimiters) return Delim::kTooLong;
    if (c == delim[k]) return Delim::kYes;
  }
  return Delim::kNo;
}

}  // namespace

extern "C" {

errno_t strstr_s(char* dest, rsize_t dmax, const char* src, rsize_t slen, char** substring) {
  return Find(dest, dmax, src, slen, substring, kStrstr);
}

errno_t wcsstr_s(wchar_t* dest, rsize_t dmax, const wchar_t* src, rsize_t slen,
                 wchar_t** substring) {
  return Find(dest, dmax, src, slen, substring, kWcsstr);
}

errno_t strfirstchar_s(char* dest, rsize_t dmax, char c, char** first) {
  if (first == nullptr) return Fail("strfirstchar_s: index is null", SAFE_LIB_ENULL);
  *first = nullptr;
  if (dest == nullptr) return Fail("strfirstchar_s: dest is null", SAFE_LIB_ENULL);
  if (dmax == 0) return Fail("strfirstchar_s: dmax is 0", SAFE_LIB_EZERO);
  for (size_t i = 0;; ++i) {
    // The bound before the byte: dest[dmax] is not dest's.
    if (i >= dmax) return Fail("strfirstchar_s: dest is unterminated", SAFE_LIB_EUNTERM);
    // Comes before the comparison with c, so searching for 0 gives not found, never a pointer to
    // the terminator.
    if (dest[i] == 0) return SAFE_LIB_ENOTFOUND;
    if (dest[i] == c) {
      *first = dest + i;
      return SAFE_LIB_EOK;
    }
  }
}

errno_t wcsrchr_s(wchar_t* dest, rsize_t dmax, wchar_t ch, wchar_t** found) {
  if (found == nullptr) return Fail("wcsrchr_s: substring is null", SAFE_LIB_ENULL);
  *found = nullptr;
  if (dest == nullptr) return Fail("wcsrchr_s: dest is null", SAFE_LIB_ENULL);
  if (dmax == 0) return Fail("wcsrchr_s: dmax is 0", SAFE_LIB_EZERO);
  if (ch == 0) {
    // Reported as a null argument, returned as a zero one.
    invoke_safe_lib_constraint_handler("wcsrchr_s: ch is 0", nullptr, SAFE_LIB_ENULL);
    return SAFE_LIB_EZERO;
  }
  const size_t len = BoundedLen(dest, dmax);
  if (len == dmax) return Fail("wcschr_s: dest is unterminated", SAFE_LIB_EUNTERM);
  // i stays one above the index examined, which lets the unsigned counter stop at 0; an empty dest
  // skips the loop.
  for (size_t i = len; i > 0; --i) {
    if (dest[i - 1] == ch) {
      *found = dest + i - 1;
      return SAFE_LIB_EOK;
    }
  }
  return SAFE_LIB_ENOTFOUND;
}

errno_t strprefix_s(const char* dest, rsize_t dmax, const char* src) {
  if (dest == nullptr) return Fail("strprefix_s: dest is null", SAFE_LIB_ENULL);
  if (src == nullptr) return Fail("strprefix_s: src is null", SAFE_LIB_ENULL);
  if (dmax == 0) return Fail("strprefix_s: dmax is 0", SAFE_LIB_EZERO);
  // An empty prefix counts as not found, unlike the empty pattern in Find.
  if (*src == 0) return SAFE_LIB_ENOTFOUND;
  for (size_t i = 0;; ++i) {
    if (src[i] == 0) return SAFE_LIB_EOK;
    if (dest[i] == 0 || dest[i] != src[i]) return SAFE_LIB_ENOTFOUND;
    // Looking ahead in src keeps dest[dmax] from being read. With dmax 3 and dest starting "abc",
    // src "abc" passes here and succeeds at i = 3, while "abcd" fails at i = 2.
    if (i + 1 == dmax && src[i + 1] != 0) {
      return Fail("strprefix_s: dest is unterminated", SAFE_LIB_EUNTERM);
    }
  }
}

char* strtok_s(char* dest, rsize_t* dmax, const char* delim, char** ptr) {
  if (dmax == nullptr) {
    Fail("strtok_s: dmax is NULL", SAFE_LIB_ENULL);
    return nullptr;
  }
  if (*dmax == 0) {
    Fail("strtok_s: dmax is 0", SAFE_LIB_EZERO);
    return nullptr;
  }
  if (delim == nullptr) {
    Fail("strtok_s: src is null", SAFE_LIB_ENULL);
    return nullptr;
  }
  if (ptr == nullptr) {
    Fail("strtok_s: ptr is null", SAFE_LIB_ENULL);
    return nullptr;
  }
  char* p = dest != nullptr ? dest : *ptr;
  // No string and no context: a finished or failed sequence; nothing to scan.
  if (p == nullptr) return nullptr;

  size_t count = *dmax;
  // Clearing *ptr ends the sequence: *dmax is left as it was, so a further call with a null dest
  // returns null without another report.
  auto fail = [&](const char* msg) -> char* {
    *ptr = nullptr;
    Fail(msg, SAFE_LIB_EUNTERM);
    return nullptr;
  };

  // Skip leading delimiters; the first other character starts the token.
  char* token = nullptr;
  while (*p != 0 && token == nullptr) {
    if (count == 0) return fail("strtok_s: dest is unterminated");
    const Delim d = IsDelimiter(*p, delim);
    if (d == Delim::kTooLong) return fail("strtok_s: src is unterminated");
    // An empty delimiter set skips everything.
    if (d == Delim::kNo && *delim != 0) token = p;
    ++p;
    --count;
  }
  if (token == nullptr) {
    *dmax = count;
    return nullptr;
  }

  // Scan to the delimiter that ends the token.
  while (*p != 0) {
    if (count == 0) return fail("strtok_s: dest is unterminated");
    const Delim d = IsDelimiter(*p, delim);
    if (d == Delim::kTooLong) return fail("strtok_s: src is unterminated");
    // The delimiter is overwritten in dest and counted as used. For "x y" with *dmax 4, the first
    // call returns "x", leaves *ptr at 'y' and sets *dmax to 2.
    if (d == Delim::kYes) {
      *p = 0;
      *ptr = p + 1;
      *dmax = count - 1;
      return token;
    }
    ++p;
    --count;
  }
  *dmax = count;
  *ptr = p;
  // The string ended with the token, so *ptr is at the terminator and the next call with a null
  // dest finds no token.
  return token;
}

}  // extern "C"

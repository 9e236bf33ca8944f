// Checked string copy and append, narrow and wide.
//
// The overlap rule is defined character by character: before each character
// the walk fails when the write position reaches the source (destination
// below source) or the read position reaches the destination (destination
// at or above source). Up to that point the walk's reads and writes never
// touch each other, so its outcome follows from the source length bounded by
// the first stop point, and one bounded block copy writes exactly the
// characters the walk would have written, in the same cases.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "documentshare/kqutil/safe_lib/safe_lib_internal.h"

using safe_lib_detail::BoundedLen;
using safe_lib_detail::CharGap;
using safe_lib_detail::CopyBounded;
using safe_lib_detail::Fail;

namespace {

constexpr size_t kNoLimit = SIZE_MAX;

struct CopyTexts {
  const char* dest_null;
  const char* dmax_zero;
  const char* src_null;
  const char* slen_zero;
  const char* slen_not_less;  // null: slen may reach dmax
  const char* overlap;
  const char* no_space;
  const char* unterminated;
};

constexpr CopyTexts kStrcpy = {"strcpy_s: dest is null", "strcpy_s: dmax is 0",
                               "strcpy_s: src is null", nullptr, nullptr,
                               "strcpy_s: overlapping objects",
                               "strcpy_s: not enough space for src", nullptr};
constexpr CopyTexts kWcscpy = {"wcscpy_s: dest is null", "wcscpy_s: dmax is 0",
                               "wcscpy_s: src is null", nullptr, nullptr,
                               "wcscpy_s: overlapping objects",
                               "wcscpy_s: not enough space for src", nullptr};
constexpr CopyTexts kStrncpy = {"strncpy_s: dest is null", "strncpy_s: dmax is 0",
                                "strncpy_s: src is null", "strncpy_s: slen is zero",
                                "strncpy_s: slen not less than dmax",
                                "strncpy_s: overlapping objects",
                                "strncpy_s: not enough space for src", nullptr};
constexpr CopyTexts kWcsncpy = {"wcsncpy_s: dest is null", "wcsncpy_s: dmax is 0",
                                "wcsncpy_s: src is null", "wcsncpy_s: slen is zero", nullptr,
                                "wcsncpy_s: overlapping objects",
                                "wcsncpy_s: not enough space for src", nullptr};
constexpr CopyTexts kStrcat = {"strcat_s: dest is null", "strcat_s: dmax is 0",
                               "strcat_s: src is null", nullptr, nullptr,
                               "strcat_s: overlapping objects",
                               "strcat_s: not enough space for src",
                               "strcat_s: dest unterminated"};
constexpr CopyTexts kWcscat = {"wcscat_s: dest is null", "wcscat_s: dmax is 0",
                               "wcscat_s: src is null", nullptr, nullptr,
                               "wcscat_s: overlapping objects",
                               "wcscat_s: not enough space for src",
                               "wcscat_s: dest unterminated"};

// The character walk from `s` to `w`: stops after copying the terminator
// (success), when `room` characters are written (406), when the overlap test
// fires after `gap` characters (404), or after `slen` characters, writing a
// terminator (success). Checked in that order at each position. On failure
// the first character of the whole destination, `head`, is cleared.
template <class C>
__attribute__((always_inline)) inline errno_t Walk(C* head, C* w, size_t room, const C* s, size_t slen, size_t gap,
             const CopyTexts& t) {
  const size_t lim = std::min({room, gap, slen});
  if (CopyBounded(w, s, lim) < lim) return SAFE_LIB_EOK;
  // lim characters written, none of them a terminator.
  if (lim == room) {
    *head = 0;
    return Fail(t.no_space, SAFE_LIB_ENOSPACE);
  }
  if (lim == gap) {
    *head = 0;
    return Fail(t.overlap, SAFE_LIB_EOVERLAP);
  }
  w[slen] = 0;
  return SAFE_LIB_EOK;
}

template <class C>
bool Below(const C* a, const C* b) {
  return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

template <class C>
errno_t Copy(C* dest, size_t dmax, const C* src, size_t slen, const CopyTexts& t) {
  if (dest == nullptr) return Fail(t.dest_null, SAFE_LIB_ENULL);
  if (dmax == 0) return Fail(t.dmax_zero, SAFE_LIB_EZERO);
  if (src == nullptr) {
    *dest = 0;
    return Fail(t.src_null, SAFE_LIB_ENULL);
  }
  if (t.slen_zero != nullptr) {
    if (slen == 0) {
      *dest = 0;
      return Fail(t.slen_zero, SAFE_LIB_EZERO);
    }
    if (t.slen_not_less != nullptr && slen >= dmax) {
      *dest = 0;
      return Fail(t.slen_not_less, SAFE_LIB_ENOSPACE);
    }
  }
  const size_t gap = Below(dest, src) ? CharGap(dest, src) : CharGap(src, dest);
  return Walk(dest, dest, dmax, src, slen, gap, t);
}

template <class C>
errno_t Append(C* dest, size_t dmax, const C* src, const CopyTexts& t) {
  if (dest == nullptr) return Fail(t.dest_null, SAFE_LIB_ENULL);
  if (src == nullptr) return Fail(t.src_null, SAFE_LIB_ENULL);
  if (dmax == 0) return Fail(t.dmax_zero, SAFE_LIB_EZERO);
  const bool below = Below(dest, src);
  // Looking for dest's terminator fails on reaching src (dest below src only).
  const size_t scan_gap = below ? CharGap(dest, src) : kNoLimit;
  const size_t scan_lim = std::min(dmax, scan_gap);
  const size_t len = BoundedLen(dest, scan_lim);
  if (len == scan_lim) {
    *dest = 0;
    if (scan_gap < dmax) return Fail(t.overlap, SAFE_LIB_EOVERLAP);
    return Fail(t.unterminated, SAFE_LIB_EUNTERM);
  }
  C* w = dest + len;
  const size_t gap = below ? CharGap(w, src) : CharGap(src, dest);
  return Walk(dest, w, dmax - len, src, kNoLimit, gap, t);
}

}  // namespace

extern "C" {

errno_t strcpy_s(char* dest, rsize_t dmax, const char* src) {
  return Copy(dest, dmax, src, kNoLimit, kStrcpy);
}

errno_t wcscpy_s(wchar_t* dest, rsize_t dmax, const wchar_t* src) {
  return Copy(dest, dmax, src, kNoLimit, kWcscpy);
}

errno_t strncpy_s(char* dest, rsize_t dmax, const char* src, rsize_t slen) {
  return Copy(dest, dmax, src, slen, kStrncpy);
}

errno_t wcsncpy_s(wchar_t* dest, rsize_t dmax, const wchar_t* src, rsize_t slen) {
  return Copy(dest, dmax, src, slen, kWcsncpy);
}

errno_t strcat_s(char* dest, rsize_t dmax, const char* src) {
  return Append(dest, dmax, src, kStrcat);
}

errno_t wcscat_s(wchar_t* dest, rsize_t dmax, const wchar_t* src) {
  return Append(dest, dmax, src, kWcscat);
}

rsize_t strnlen_s(const char* s, rsize_t dmax) {
  if (s == nullptr) return 0;
  if (dmax == 0) {
    Fail("strnlen_s: dmax is 0", SAFE_LIB_EZERO);
    return 0;
  }
  return BoundedLen(s, dmax);
}

}  // extern "C"


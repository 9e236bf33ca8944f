// Checked string comparisons, narrow and wide.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cwctype>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "documentshare/kqutil/safe_lib/safe_lib_internal.h"

using safe_lib_detail::Fail;

namespace {

// Walks two strings index by index and stores the difference at the position where the walk stops.
// One template serves four of the entry points, which differ in the functor that turns a character
// into a number and in the table of handler messages. wcsncmp_s has its own loop, because using up
// its n characters is a normal end there, while using up dmax in the template is a violation.
struct CompareTexts {
  const char* indicator_null;
  const char* dest_null;
  const char* src_null;
  const char* dmax_zero;
  const char* unterminated;
};

// Wide characters are full 32-bit values, so their difference is taken in
// 64 bits and clamped: the sign is what callers rely on.
int ClampedDifference(int64_t a, int64_t b) {
  const int64_t d = a - b;
  // For 2147483647 and -1 the difference is 2147483648, one above INT_MAX; a plain narrowing to
  // int would come out negative and reverse the order.
  if (d > INT_MAX) return INT_MAX;
  if (d < INT_MIN) return INT_MIN;
  return static_cast<int>(d);
}

struct Signed8 {
  // Bytes from 0x80 up count as negative whether or not char is signed: 0xE9 is -23 and sorts
  // before 'a', where strcmp puts it after.
  int operator()(char c) const { return static_cast<signed char>(c); }
};
struct Upper8 {
  // std::toupper is undefined for negative values other than EOF, hence the cast. Folding upwards
  // shows in the order: 'a' against '_' gives 65 - 95 = -30.
  int operator()(char c) const { return std::toupper(static_cast<unsigned char>(c)); }
};
struct Wide {
  int64_t operator()(wchar_t c) const { return c; }
};
struct UpperWide {
  int64_t operator()(wchar_t c) const {
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  }
};

template <class C, class Map>
errno_t Compare(const C* dest, size_t dmax, const C* src, int* indicator, Map map,
                const CompareTexts& t) {
  if (indicator == nullptr) return Fail(t.indicator_null, SAFE_LIB_ENULL);
  *indicator = 0;
  if (dest == nullptr) return Fail(t.dest_null, SAFE_LIB_ENULL);
  if (src == nullptr) return Fail(t.src_null, SAFE_LIB_ENULL);
  if (dmax == 0) return Fail(t.dmax_zero, SAFE_LIB_EZERO);
  for (size_t i = 0;; ++i) {
    // dmax pairs compared equal without either string ending.
    if (i == dmax) return Fail(t.unterminated, SAFE_LIB_EUNTERM);
    const auto a = map(dest[i]);
    const auto b = map(src[i]);
    // Either terminator ends the walk, so neither string is read past its end: "ab" against "abc"
    // stops at i = 2 with 0 - 99 = -99.
    if (dest[i] == 0 || src[i] == 0 || a != b) {
      *indicator = ClampedDifference(a, b);
      return SAFE_LIB_EOK;
    }
  }
}

constexpr CompareTexts kStrcmp = {"strcmp_s: indicator is null", "strcmp_s: dest is null",
                                  "strcmp_s: src is null", "strcmp_s: dmax is 0",
                                  "strcmp_s: dest is unterminated"};
constexpr CompareTexts kStrcasecmp = {
    "strcasecmp_s: indicator is null", "strcasecmp_s: dest is null",
    "strcasecmp_s: src is null", "strcasecmp_s: dmax is 0",
    "strcasecmp_s: dest is unterminated"};
constexpr CompareTexts kWcscmp = {"wcscmp_s: indicator is null", "wcscmp_s: dest is null",
                                  "wcscmp_s: src is null", "wcscmp_s: dmax is 0",
                                  "wcscmp_s: dest is unterminated"};
constexpr CompareTexts kWcsicmp = {"wcsicmp_s: indicator is null", "wcsicmp_s: dest is null",
                                   "wcsicmp_s: src is null", "wcsicmp_s: dmax is 0",
                                   "wcsicmp_s: dest is unterminated"};

}  // namespace

extern "C" {

errno_t strcmp_s(const char* dest, rsize_t dmax, const char* src, int* indicator) {
  return Compare(dest, dmax, src, indicator, Signed8{}, kStrcmp);
}

errno_t strcasecmp_s(const char* dest, rsize_t dmax, const char* src, int* indicator) {
  return Compare(dest, dmax, src, indicator, Upper8{}, kStrcasecmp);
}

errno_t wcscmp_s(const wchar_t* dest, rsize_t dmax, const wchar_t* src, int* indicator) {
  return Compare(dest, dmax, src, indicator, Wide{}, kWcscmp);
}

errno_t wcsicmp_s(const wchar_t* dest, rsize_t dmax, const wchar_t* src, int* indicator) {
  return Compare(dest, dmax, src, indicator, UpperWide{}, kWcsicmp);
}

errno_t wcsncmp_s(const wchar_t* dest, const wchar_t* src, rsize_t n, int* indicator) {
  if (indicator == nullptr) return Fail("wcsncmp_s: indicator is null", SAFE_LIB_ENULL);
  *indicator = 0;
  if (dest == nullptr) return Fail("wcsncmp_s: dest is null", SAFE_LIB_ENULL);
  if (src == nullptr) return Fail("wcsncmp_s: src is null", SAFE_LIB_ENULL);
  if (n == 0) return Fail("wcsncmp_s: n is 0", SAFE_LIB_EZERO);
  // The index stops at n - 1 at the latest: for n = 3, L"abcd" and L"abce" stop at 2 and store 0.
  // A non-zero dest[i] equal to src[i] also rules out the end of src.
  size_t i = 0;
  while (i + 1 < n && dest[i] != 0 && dest[i] == src[i]) ++i;
  *indicator = ClampedDifference(dest[i], src[i]);
  return SAFE_LIB_EOK;
}

}  // extern "C"

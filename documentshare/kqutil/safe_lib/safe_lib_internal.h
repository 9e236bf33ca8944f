// Helpers shared by the checked functions' sources.
#ifndef DOCUMENTSHARE_KQUTIL_SAFE_LIB_SAFE_LIB_INTERNAL_H_
#define DOCUMENTSHARE_KQUTIL_SAFE_LIB_SAFE_LIB_INTERNAL_H_

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace safe_lib_detail {

static_assert(sizeof(wchar_t) == 4, "wide characters must be 32 bits");

// Sends a violation to the handler in force and hands the code back.
inline errno_t Fail(const char* msg, errno_t code) {
  invoke_safe_lib_constraint_handler(msg, nullptr, code);
  return code;
}

// Characters of `s` before its terminator, at most `lim`, reading no
// character at or beyond index `lim`. A `lim` so large that s + lim would
// leave the address space reads up to the terminator instead.
inline size_t BoundedLen(const char* s, size_t lim) {
  if (lim > UINTPTR_MAX - reinterpret_cast<uintptr_t>(s)) {
    size_t n = std::strlen(s);
    return n < lim ? n : lim;
  }
  return ::strnlen(s, lim);
}

inline size_t BoundedLen(const wchar_t* s, size_t lim) {
  if (lim > (UINTPTR_MAX - reinterpret_cast<uintptr_t>(s)) / sizeof(wchar_t)) {
    size_t n = std::wcslen(s);
    return n < lim ? n : lim;
  }
  return ::wcsnlen(s, lim);
}

// Distance in characters from `lo` up to `hi` (hi >= lo), or SIZE_MAX when
// the addresses are not a whole number of characters apart, so that a
// character-by-character walk from one can never land on the other.
template <class C>
inline size_t CharGap(const C* lo, const C* hi) {
  uintptr_t bytes = reinterpret_cast<uintptr_t>(hi) - reinterpret_cast<uintptr_t>(lo);
  if (bytes % sizeof(C) != 0) return SIZE_MAX;
  return bytes / sizeof(C);
}

// The implementations CopyBounded chooses from; tests call them directly.
// The vector one needs a processor with AVX2.
size_t CopyBoundedScan(char* w, const char* s, size_t lim);
size_t CopyBoundedScan(wchar_t* w, const wchar_t* s, size_t lim);
#if defined(__x86_64__)
#define SAFE_LIB_HAVE_COPY_AVX2 1
size_t CopyBoundedAvx2(char* w, const char* s, size_t lim);
// Set before main; until then the portable copy is used.
extern const bool g_cpu_has_avx2;
#endif

// Copies `s` to `w` up to and including its terminator, but no more than
// `lim` characters, and returns the terminator's index (or `lim` when none
// came first). Only characters below `lim` decide the result, and exactly the
// characters copied are written. The caller guarantees that the first `lim`
// characters of both ranges do not overlap.
inline size_t CopyBounded(char* w, const char* s, size_t lim) {
#if defined(SAFE_LIB_HAVE_COPY_AVX2)
  if (g_cpu_has_avx2) return CopyBoundedAvx2(w, s, lim);
#endif
  return CopyBoundedScan(w, s, lim);
}

inline size_t CopyBounded(wchar_t* w, const wchar_t* s, size_t lim) {
  return CopyBoundedScan(w, s, lim);
}

// Copies and fills from this size up go to the C library's vector routines,
// which beat any portable word loop there.
constexpr size_t kBulkBytes = 256;

}  // namespace safe_lib_detail

#endif  // DOCUMENTSHARE_KQUTIL_SAFE_LIB_SAFE_LIB_INTERNAL_H_

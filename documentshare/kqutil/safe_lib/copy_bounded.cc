// Bounded string copy: the inner loop of every checked string copy.
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "documentshare/kqutil/safe_lib/safe_lib_internal.h"

namespace safe_lib_detail {

namespace {

template <class C>
size_t ScanAndCopy(C* w, const C* s, size_t lim) {
  // Block by block, so that the copy reads what the scan just brought into
  // the cache.
  constexpr size_t kBlock = 4096 / sizeof(C);
  size_t done = 0;
  while (done < lim) {
    const size_t step = std::min(lim - done, kBlock);
    const size_t n = BoundedLen(s + done, step);
    if (n < step) {
      std::memcpy(w + done, s + done, (n + 1) * sizeof(C));
      return done + n;
    }
    std::memcpy(w + done, s + done, step * sizeof(C));
    done += step;
  }
  return lim;
}

}  // namespace

size_t CopyBoundedScan(char* w, const char* s, size_t lim) { return ScanAndCopy(w, s, lim); }

size_t CopyBoundedScan(wchar_t* w, const wchar_t* s, size_t lim) {
  return ScanAndCopy(w, s, lim);
}

#if defined(__x86_64__)

const bool g_cpu_has_avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

namespace {

// Copies k (1 to 32) bytes with unaligned moves that touch only [0, k) of
// either side. Loads come before stores. Uninstrumented like the copy it is
// inlined into: instrumented locals inside an uninstrumented frame leave
// their shadow marks behind on the stack.
__attribute__((target("avx2"), always_inline, no_sanitize_address, no_sanitize_thread)) inline void CopyUpTo32(
    char* w, const char* s, size_t k) {
  if (k >= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + k - 16), b);
  } else if (k >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + k - 8, 8);
    std::memcpy(w, &a, 8);
    std::memcpy(w + k - 8, &b, 8);
  } else if (k >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + k - 4, 4);
    std::memcpy(w, &a, 4);
    std::memcpy(w + k - 4, &b, 4);
  } else if (k >= 2) {
    uint16_t a, b;
    std::memcpy(&a, s, 2);
    std::memcpy(&b, s + k - 2, 2);
    std::memcpy(w, &a, 2);
    std::memcpy(w + k - 2, &b, 2);
  } else if (k == 1) {
    *w = *s;
  }
}

// Completes a copy whose bytes below `done` are already written by copying
// [done, end): one 32-byte move ending at `end` when there is room behind it
// (it rewrites some bytes with the values they already have), else exactly.
__attribute__((target("avx2"), always_inline, no_sanitize_address, no_sanitize_thread)) inline void Finish(
    char* w, const char* s, size_t done, size_t end) {
  if (end >= 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + end - 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + end - 32), v);
  } else {
    CopyUpTo32(w + done, s + done, end - done);
  }
}

}  // namespace

// One pass, 32 bytes at a time. Aligned loads take whole 32-byte blocks,
// which never cross a page, so they may take in bytes around the string that
// the caller does not own (hence no address- or thread-sanitizer
// instrumentation here: to the latter they look like reads of freed blocks);
// those bytes are masked out and never decide anything. Unaligned loads and
// all stores cover only bytes below both the terminator and `lim`.
__attribute__((target("avx2"), no_sanitize_address, no_sanitize_thread)) size_t CopyBoundedAvx2(char* w,
                                                                            const char* s,
                                                                            size_t lim) {
  if (lim == 0) return 0;
  const __m256i zero = _mm256_setzero_si256();
  const size_t mis = reinterpret_cast<uintptr_t>(s) & 31u;
  const __m256i first = _mm256_load_si256(reinterpret_cast<const __m256i*>(s - mis));
  uint32_t zeros =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(first, zero))) >> mis;
  size_t head = 32 - mis;
  if (head >= lim) {
    head = lim;
    if (lim < 32) zeros &= (1u << lim) - 1u;
  }
  if (zeros != 0) {
    const size_t n = static_cast<size_t>(__builtin_ctz(zeros));
    CopyUpTo32(w, s, n + 1);
    return n;
  }
  CopyUpTo32(w, s, head);
  size_t done = head;
  // s + done is 32-byte aligned from here on. Single blocks up to a 128-byte
  // boundary, then four at a time, loaded before any is looked at: an
  // aligned group never crosses a page, so with the terminator in its first
  // block the other three are past the string but in the same page. (A
  // page test on every group cost more than the groups' compares.)
  while (done < lim) {
    if ((reinterpret_cast<uintptr_t>(s + done) & 127u) == 0) {
      while (lim - done >= 128) {
        const char* p = s + done;
        const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(p + 64));
        const __m256i d = _mm256_load_si256(reinterpret_cast<const __m256i*>(p + 96));
        const __m256i low = _mm256_min_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(c, d));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, zero)) != 0) break;
        char* q = w + done;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 32), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 64), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 96), d);
        done += 128;
      }
      if (done == lim) break;
    }
    // One block: where the terminator lies, the limit falls, or on the way
    // to a 128-byte boundary.
    const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(s + done));
    zeros = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero)));
    const size_t left = lim - done;
    if (left < 32) zeros &= (1u << left) - 1u;
    if (zeros != 0) {
      const size_t n = done + static_cast<size_t>(__builtin_ctz(zeros));
      Finish(w, s, done, n + 1);
      return n;
    }
    if (left < 32) {
      Finish(w, s, done, lim);
      return lim;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + done), v);
    done += 32;
  }
  return lim;
}

#endif  // __x86_64__

}  // namespace safe_lib_detail

// Checked memory copy, move, fill and compare.
#include <cstdint>
#include <cstring>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "documentshare/kqutil/safe_lib/safe_lib_internal.h"

using safe_lib_detail::Fail;

namespace {

// Zeroes the whole destination, then reports.
errno_t ZeroAndFail(void* dest, size_t dmax, const char* msg, errno_t code) {
  // Clears all dmax bytes, not just the part to be copied, so a caller that ignores the error
  // finds zeros and no stale data. Callers must have checked dest and dmax already.
  mem_prim_set(dest, dmax, 0);
  return Fail(msg, code);
}

// First non-zero difference of two unsigned bytes over n bytes, else 0.
int FirstDifference(const unsigned char* a, const unsigned char* b, size_t n) {
  constexpr size_t kBlock = 256;
  while (n > 0) {
    size_t step = n < kBlock ? n : kBlock;
    // memcmp promises only the sign of its result, so it serves to skip equal blocks quickly. In
    // the first unequal block the byte loop finds the exact difference: 5 against 9 gives -4.
    if (std::memcmp(a, b, step) != 0) {
      for (size_t i = 0; i < step; ++i) {
        if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
      }
    }
    a += step;
    b += step;
    n -= step;
  }
  return 0;
}

}  // namespace

extern "C" {

// The order of the checks matters. Until dest and dmax are known to be usable, a failure writes
// nothing; after that, each failure clears the destination. A zero-length copy counts as an error
// and clears it too.
errno_t memcpy_s(void* dest, rsize_t dmax, const void* src, rsize_t smax) {
  if (dest == nullptr) return Fail("memcpy_s: dest is NULL", SAFE_LIB_ENULL);
  if (dmax == 0) return Fail("memcpy_s: dmax is 0", SAFE_LIB_EZERO);
  if (dmax >= SAFE_LIB_MEM_MAX) return Fail("memcpy_s: dmax exceeds max", SAFE_LIB_EMAX);
  if (smax == 0) return ZeroAndFail(dest, dmax, "memcpy_s: smax is 0", SAFE_LIB_EZERO);
  if (smax > dmax) return ZeroAndFail(dest, dmax, "memcpy_s: smax exceeds dmax", SAFE_LIB_EMAX);
  if (src == nullptr) return ZeroAndFail(dest, dmax, "memcpy_s: src is NULL", SAFE_LIB_ENULL);
  // Both sizes are below 256 MiB, so the sums cannot wrap.
  const uintptr_t d = reinterpret_cast<uintptr_t>(dest);
  const uintptr_t s = reinterpret_cast<uintptr_t>(src);
  // The two directions use different lengths. A source above dest must lie beyond all of dmax,
  // even if fewer bytes are copied: with dest 100, dmax 50, src 120 and smax 10, the copy would
  // end at 110 but is still refused. Clearing dest then also wipes the source bytes inside it.
  // Equal addresses match neither half.
  if ((d > s && d < s + smax) || (s > d && s < d + dmax)) {
    return ZeroAndFail(dest, dmax, "memcpy_s: overlap undefined", SAFE_LIB_EOVERLAP);
  }
  // The ranges are now disjoint or identical; large copies skip a call level.
  if (dest == src) return SAFE_LIB_EOK;
  if (smax >= safe_lib_detail::kBulkBytes) {
    std::memcpy(dest, src, smax);
  } else {
    mem_prim_move(dest, src, smax);
  }
  return SAFE_LIB_EOK;
}

// Makes the checks of memcpy_s except the overlap test, since both routines used below handle
// overlapping ranges.
errno_t memmove_s(void* dest, rsize_t dmax, const void* src, rsize_t smax) {
  if (dest == nullptr) return Fail("memmove_s: dest is null", SAFE_LIB_ENULL);
  if (dmax == 0) return Fail("memmove_s: dmax is 0", SAFE_LIB_EZERO);
  if (dmax >= SAFE_LIB_MEM_MAX) return Fail("memmove_s: dmax exceeds max", SAFE_LIB_EMAX);
  if (smax == 0) return ZeroAndFail(dest, dmax, "memmove_s: smax is 0", SAFE_LIB_EZERO);
  if (smax > dmax) return ZeroAndFail(dest, dmax, "memmove_s: smax exceeds max", SAFE_LIB_EMAX);
  if (src == nullptr) return ZeroAndFail(dest, dmax, "memmove_s: src is null", SAFE_LIB_ENULL);
  if (smax >= safe_lib_detail::kBulkBytes) {
    std::memmove(dest, src, smax);
  } else {
    mem_prim_move(dest, src, smax);
  }
  return SAFE_LIB_EOK;
}

errno_t cs_memset_s(void* dest, rsize_t len, uint32_t value) {
  if (dest == nullptr) return Fail("memset_s: dest is null", SAFE_LIB_ENULL);
  if (len == 0) return Fail("memset_s: len is 0", SAFE_LIB_EZERO);
  if (len >= SAFE_LIB_MEM_MAX) return Fail("memset_s: len exceeds max", SAFE_LIB_EMAX);
  // Only the low 8 bits of value count: 0x1FF fills with 0xFF.
  mem_prim_set(dest, len, static_cast<uint8_t>(value));
  return SAFE_LIB_EOK;
}

errno_t memzero_s(void* dest, rsize_t len) {
  if (dest == nullptr) return Fail("memzero_s: dest is null", SAFE_LIB_ENULL);
  if (len == 0) return Fail("memzero_s: len is 0", SAFE_LIB_EZERO);
  if (len >= SAFE_LIB_MEM_MAX) return Fail("memzero_s: len exceeds max", SAFE_LIB_EMAX);
  mem_prim_set(dest, len, 0);
  return SAFE_LIB_EOK;
}

errno_t memcmp_s(const void* dest, rsize_t dmax, const void* src, rsize_t smax, int* diff) {
  // diff comes first because every later path writes to it. It holds -1 on failure, but -1 is also
  // a real result for bytes such as 4 and 5, so only the return code tells the two apart.
  if (diff == nullptr) return Fail("memcmp_s: diff is null", SAFE_LIB_ENULL);
  *diff = -1;
  if (dest == nullptr) return Fail("memcmp_s: dest is null", SAFE_LIB_ENULL);
  if (src == nullptr) return Fail("memcmp_s: src is null", SAFE_LIB_ENULL);
  if (dmax == 0) return Fail("memcmp_s: dmax is 0", SAFE_LIB_EZERO);
  if (dmax >= SAFE_LIB_MEM_MAX) return Fail("memcmp_s: dmax exceeds max", SAFE_LIB_EMAX);
  if (smax == 0) return Fail("memcmp_s: smax is 0", SAFE_LIB_EZERO);
  // Only smax bytes are compared, so dest may hold more data after an equal beginning and still
  // give 0.
  if (smax > dmax) return Fail("memcmp_s: smax exceeds dmax", SAFE_LIB_EMAX);
  if (dest == src) {
    *diff = 0;
    return SAFE_LIB_EOK;
  }
  *diff = FirstDifference(static_cast<const unsigned char*>(dest),
                          static_cast<const unsigned char*>(src), smax);
  return SAFE_LIB_EOK;
}

}  // extern "C"

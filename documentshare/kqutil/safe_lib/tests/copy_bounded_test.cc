// The bounded copy under every string copy, each implementation on its own:
// all source alignments against the vector block size, terminators and
// limits on both sides of every block edge, and zero bytes right before the
// string and right after the limit, which must never count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "documentshare/kqutil/safe_lib/safe_lib_internal.h"

namespace {

using CopyFn = size_t (*)(char*, const char*, size_t);

// Long enough for the vector copy's groups of four blocks, which start at a
// 128-byte boundary past the first block.
constexpr size_t kMaxLen = 420;

void CheckImplementation(CopyFn copy, const char* name) {
  const size_t misalignments[] = {0, 1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 63};
  const size_t dest_offsets[] = {0, 3, 16};
  const size_t lims[] = {0,  1,  2,   3,   15,  16,  17,  31,  32,  33,  63,
                         64, 65, 127, 128, 129, 130, 140, 141, 160, 255, 256, 257,
                         287, 288, 289, 383, 384, 385, 415, 416, 417, SIZE_MAX};
  // Source: 64-byte aligned storage, zeros everywhere but the string.
  std::vector<char> src_store(64 + 64 + kMaxLen + 64, 0);
  std::vector<char> dst_store(64 + 32 + kMaxLen + 64);
  char* const src_base =
      reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(src_store.data()) + 63) & ~uintptr_t{63});
  auto untouched = [](const char* from, const char* to) {
    return std::all_of(from, to, [](char c) { return c == '#'; });
  };
  int failures = 0;
  for (size_t mis : misalignments) {
    std::fill(src_store.begin(), src_store.end(), 0);
    char* const s = src_base + 64 + mis;
    for (size_t len = 0; len <= kMaxLen; ++len) {
      if (len > 0) s[len - 1] = static_cast<char>('a' + len % 26);
      for (size_t dof : dest_offsets) {
        for (size_t lim : lims) {
          std::fill(dst_store.begin(), dst_store.end(), '#');
          char* const w = dst_store.data() + 32 + dof;
          const size_t got = copy(w, s, lim);
          const size_t want = len < lim ? len : lim;
          const size_t copied = len < lim ? len + 1 : lim;
          const bool ok = got == want && std::memcmp(w, s, copied) == 0 &&
                          untouched(dst_store.data(), w) &&
                          untouched(w + copied, dst_store.data() + dst_store.size());
          if (!ok && ++failures <= 5) {
            ADD_FAILURE() << name << " mis=" << mis << " len=" << len << " dof=" << dof
                          << " lim=" << lim << " returned " << got << " want " << want;
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(CopyBounded, PortableScan) {
  CheckImplementation(
      [](char* w, const char* s, size_t lim) { return safe_lib_detail::CopyBoundedScan(w, s, lim); },
      "scan");
}

TEST(CopyBounded, Dispatched) {
  CheckImplementation(
      [](char* w, const char* s, size_t lim) { return safe_lib_detail::CopyBounded(w, s, lim); },
      "dispatched");
}

#if defined(SAFE_LIB_HAVE_COPY_AVX2)
TEST(CopyBounded, Avx2) {
  if (!safe_lib_detail::g_cpu_has_avx2) GTEST_SKIP() << "no AVX2 on this processor";
  CheckImplementation(safe_lib_detail::CopyBoundedAvx2, "avx2");
}
#endif

// A string that ends just before an unmapped page, copied under a limit far
// beyond it: no load may reach into that page.
void CheckStringBeforeAGuardPage(CopyFn copy, const char* name) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* const map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* const first = static_cast<char*>(map);
  ASSERT_EQ(mprotect(first + page, page, PROT_NONE), 0);
  std::vector<char> dst(page + 64);
  // Terminators on every byte of the last 160 bytes, the string starting at
  // every alignment against the vector block.
  for (size_t tail = 1; tail <= 160; ++tail) {
    for (size_t len : {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{33}, size_t{200}, size_t{600}}) {
      if (len + 1 > tail + 600) continue;
      char* const end = first + page - tail;  // the terminator's place
      if (end - static_cast<ptrdiff_t>(len) < first) continue;
      char* const s = end - len;
      std::memset(s, 'x', len);
      *end = '\0';
      const size_t got = copy(dst.data(), s, dst.size());
      EXPECT_EQ(got, len) << name << " tail=" << tail << " len=" << len;
    }
  }
  munmap(map, 2 * page);
}

TEST(CopyBounded, AStringBeforeAnUnmappedPageIsCopiedWithoutTouchingIt) {
  CheckStringBeforeAGuardPage(
      [](char* w, const char* s, size_t lim) { return safe_lib_detail::CopyBoundedScan(w, s, lim); },
      "scan");
#if defined(SAFE_LIB_HAVE_COPY_AVX2)
  if (safe_lib_detail::g_cpu_has_avx2) CheckStringBeforeAGuardPage(safe_lib_detail::CopyBoundedAvx2, "avx2");
#endif
}

TEST(CopyBounded, Wide) {
  const wchar_t src[] = L"abcdefghij";
  for (size_t lim : {size_t{0}, size_t{1}, size_t{9}, size_t{10}, size_t{11}, SIZE_MAX}) {
    wchar_t dst[12];
    std::wmemset(dst, L'#', 12);
    const size_t got = safe_lib_detail::CopyBounded(dst, src, lim);
    const size_t copied = lim > 10 ? 11 : lim;
    EXPECT_EQ(got, lim > 10 ? 10 : lim);
    EXPECT_EQ(std::wmemcmp(dst, src, copied), 0);
    for (size_t i = copied; i < 12; ++i) EXPECT_EQ(dst[i], L'#') << lim << " " << i;
  }
}

}  // namespace

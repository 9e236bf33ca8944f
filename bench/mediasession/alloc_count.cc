/*
 * Raises one process-wide atomic count in the replaced operator new, before malloc is tried, so
 * that a benchmark can read it either side of its loop and take the difference.
 */
#include "bench/mediasession/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocs{0};
}  // namespace

long BenchAllocCount() { return g_allocs.load(std::memory_order_relaxed); }
void BenchCountAlloc() { g_allocs.fetch_add(1, std::memory_order_relaxed); }

// GCC takes the free inside a replaced delete for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  BenchCountAlloc();
  // A zero-byte request asks for one byte, since malloc(0) may return null, which here means
  // bad_alloc.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

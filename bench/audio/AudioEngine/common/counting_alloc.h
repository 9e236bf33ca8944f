// A counting operator new for the audio benchmarks' allocation goals: the
// including file (one per benchmark binary) gets the replaced operators and
// g_allocs, the number of allocations so far.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocs{0};
}  // namespace

// Out of line, so the compiler never pairs an inlined malloc with a delete.
#define COUNTING __attribute__((noinline))

COUNTING void* operator new(size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
COUNTING void* operator new[](size_t n) { return operator new(n); }
COUNTING void* operator new(size_t n, const std::nothrow_t&) noexcept {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
COUNTING void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
COUNTING void operator delete(void* p) noexcept { std::free(p); }
COUNTING void operator delete[](void* p) noexcept { std::free(p); }
COUNTING void operator delete(void* p, size_t) noexcept { std::free(p); }
COUNTING void operator delete[](void* p, size_t) noexcept { std::free(p); }

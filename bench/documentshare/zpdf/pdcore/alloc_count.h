// Counts every heap allocation of the benchmark's process: include it in
// exactly one source of a benchmark binary.
#pragma once

#include <cstddef>
#include <cstdint>

uint64_t g_allocs = 0;  // read by other sources of the same binary

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc and free (a block from the C library's own
// malloc would reach its free): count the single-object C++ allocations.
#include <cstdlib>
#include <new>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++g_allocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#else
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* malloc(size_t n) {
  ++g_allocs;
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
  ++g_allocs;
  return __libc_calloc(n, m);
}
#endif

// Counts every heap allocation of the benchmark's process: include it in
// exactly one source of a benchmark binary.
#pragma once

#include <cstddef>
#include <cstdint>

uint64_t g_allocs = 0;  // read by other sources of the same binary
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

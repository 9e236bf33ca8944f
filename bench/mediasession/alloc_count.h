// Counts every C++ allocation of the benchmark process (operator new is
// replaced over malloc in alloc_count.cc), for per-call allocation figures.
#pragma once

long BenchAllocCount();
// For allocators outside operator new (OpenSSL's).
void BenchCountAlloc();

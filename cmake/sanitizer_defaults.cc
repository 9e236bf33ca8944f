// Defaults every sanitized executable starts with; ASAN_OPTIONS and
// LSAN_OPTIONS still add to them or override each of them.
//
// intercept_tls_get_addr: the runtimes of GCC 12 and clang 14 take a dynamic
// TLS block that starts 16 bytes into a page for one from the allocator glibc
// dropped in 2.25, and read the two words before it as its bounds. Where a
// block lands there by chance, the leak check's stop-the-world tracer follows
// them and dies with SIGSEGV at exit, after a test has passed. glibc now
// takes these blocks from malloc, so the leak check sees them as heap blocks
// without the interceptor.
//
// QVX_ALLOC_MAY_FAIL (fuzz targets whose code under test checks its
// allocations): an allocation over 1 GiB fails and returns null instead of
// stopping the process, wherever the target is run from.
#ifdef QVX_ALLOC_MAY_FAIL
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0:allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#else
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

// The undefined-behaviour checks' suppressions (scripts/ubsan.supp, copied
// into the build tree): checks that outside libraries' own code trips.
#ifdef QVX_UBSAN_SUPPRESSIONS
extern "C" const char* __ubsan_default_options() { return "suppressions=" QVX_UBSAN_SUPPRESSIONS; }
#endif

// The matched suppressions are not listed: a fuzz target checks for leaks
// after many inputs, and the list would follow each of them in its log.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// The leak check's suppressions: the outside libraries' process-long caches
// listed in scripts/lsan.supp, built in so that no test, fuzz target or tool
// runs without them, whoever starts it.
extern "C" const char* __lsan_default_suppressions() {
  return
#include "qvx_lsan_suppressions.inc"
      ;
}

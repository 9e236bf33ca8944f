// Defaults every sanitized executable starts with; ASAN_OPTIONS still
// overrides each of them.
//
// intercept_tls_get_addr: the runtimes of GCC 12 and clang 14 take a dynamic
// TLS block that starts 16 bytes into a page for one from the allocator glibc
// dropped in 2.25, and read the two words before it as its bounds. Where a
// block lands there by chance, the leak check's stop-the-world tracer follows
// them and dies with SIGSEGV at exit, after a test has passed. glibc now
// takes these blocks from malloc, so the leak check sees them as heap blocks
// without the interceptor.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

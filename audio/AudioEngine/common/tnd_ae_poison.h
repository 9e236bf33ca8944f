// Pooled memory is marked unusable while it sits on a free list, so the
// address sanitizer still reports use after release.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TNDAE_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TNDAE_HAS_ASAN 1
#endif
#endif

#ifdef TNDAE_HAS_ASAN
#include <sanitizer/asan_interface.h>
inline void TndAePoison(void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
inline void TndAeUnpoison(void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
inline void TndAePoison(void*, size_t) {}
inline void TndAeUnpoison(void*, size_t) {}
#endif

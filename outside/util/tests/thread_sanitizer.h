// Whether this build runs under ThreadSanitizer, which reports the
// deliberately wrong unlocks that some tests make to reach failure paths.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define QVX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QVX_THREAD_SANITIZER 1
#endif
#endif
#ifndef QVX_THREAD_SANITIZER
#define QVX_THREAD_SANITIZER 0
#endif

// Asking ahead for a cache line that is about to be written.
#pragma once

namespace cm_detail {

// A plain prefetch would fetch the line shared and leave the write to wait
// for the other core after all.
#if defined(__x86_64__)
inline void PrefetchForWrite(const void* aAt) { __asm__ volatile("prefetchw %0" : : "m"(*static_cast<const char*>(aAt))); }
#else
inline void PrefetchForWrite(const void* aAt) { __builtin_prefetch(aAt, 1); }
#endif

}  // namespace cm_detail

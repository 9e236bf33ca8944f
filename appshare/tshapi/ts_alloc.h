// The share engine's allocator: every block the engine hands to a caller
// is released with TShFreeMem. Sizes are 64-bit so that no caller's
// product wraps on its way in.
#pragma once

#include <cstddef>
#include <cstdint>

void* TShAllocMem(uint64_t size);
void* TShReallocMem(void* block, uint64_t size);
void TShFreeMem(void* block);

// The playback side's names for the same allocator.
inline void* AS_AllocMem(uint64_t size) { return TShAllocMem(size); }
inline void AS_FreeMem(void* block) { TShFreeMem(block); }

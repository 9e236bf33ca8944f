// Memory for interpreters and their PDU bytes. A recording's index makes a
// million small objects at once and frees them together, so they are cut
// from large chunks in turn; each piece still has its own life (freed by
// itself, in any order), and a chunk is emptied when its last piece goes.
//
// The thread that cuts a piece must be the one that frees it (playback is
// single-threaded). Under AddressSanitizer a chunk is poisoned but for its
// live pieces, so a use after free or past a piece is still reported.
//
// An emptied chunk is kept for reuse while fewer than eight (8 MB) are
// kept (a jump parses the whole index again right after the old
// interpreters went); beyond that it goes back to the heap.
#pragma once

#include <cstddef>

namespace pdintp_pool {

// 16-byte aligned; never null (std::bad_alloc).
[[gnu::malloc, gnu::returns_nonnull, gnu::assume_aligned(16)]] void* Alloc(size_t size);
// Null does nothing.
void Free(void* p);
// Chunks in use on this thread (live pieces, or the one being cut).
size_t ChunksForTesting();
// Empty chunks kept for reuse on this thread (at most 8).
size_t SpareChunksForTesting();
// Gives the kept empty chunks back to the heap.
void ReleaseSpareChunks();

}  // namespace pdintp_pool

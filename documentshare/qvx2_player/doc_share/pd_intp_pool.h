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

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>

namespace pdintp_pool {

namespace detail {

// Interpreters hold nothing wider than a pointer; PDU bytes are bytes.
inline constexpr size_t kAlign = 8;
inline constexpr size_t kChunkSize = 1 << 20;
// Larger pieces get a heap block of their own.
inline constexpr size_t kLargest = kChunkSize / 8;

struct Chunk {
  // Bytes cut so far, head included (low half), and pieces not yet freed,
  // plus one while the chunk is being cut (high half): a cut counts both
  // in one addition.
  uint64_t state = 0;
  Chunk* next = nullptr;  // in the spare list
};
inline constexpr uint64_t kOnePiece = uint64_t{1} << 32;
inline constexpr size_t Used(uint64_t state) { return static_cast<uint32_t>(state); }
inline constexpr size_t Live(uint64_t state) { return static_cast<size_t>(state >> 32); }

// Sizes are kept only where a freed piece is poisoned (as the sanitizer's
// own header tells whether it is on).
#if defined(__SANITIZE_ADDRESS__)
#define PDINTP_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PDINTP_POOL_POISONS 1
#endif
#endif
#if defined(PDINTP_POOL_POISONS)
inline constexpr bool kKeepsSizes = true;
#undef PDINTP_POOL_POISONS
#else
inline constexpr bool kKeepsSizes = false;
#endif
// Before every piece, one word: how far the header lies from the start
// of its chunk (low half; 0 for a heap block of its own, where the
// chunk's head lies in a chunk) and, under AddressSanitizer, the piece's
// size (high half, up to kLargest). One word: a piece takes little room,
// and one store.
using Header = uint64_t;
inline constexpr Header MakeHeader(size_t offset, size_t size) {
  return static_cast<Header>(offset) | (kKeepsSizes ? static_cast<Header>(size) << 32 : 0);
}
inline constexpr size_t HeaderOffset(Header h) { return static_cast<size_t>(h & 0xFFFFFFFFu); }
// 0 where sizes are not kept.
inline constexpr size_t HeaderSize(Header h) { return static_cast<size_t>(h >> 32); }

// Stands for the chunk being cut before a thread's first: full, so that
// the first cut takes a chunk with no test of its own. Never written.
extern Chunk g_none;
// The chunk being cut on this thread (&g_none before the first).
extern constinit thread_local Chunk* t_current;
// Out of line: the cut of a piece keeps its few instructions without the
// registers a new chunk or a heap block needs.
[[gnu::noinline, gnu::cold]] Chunk* NextChunk();
[[gnu::noinline]] void* Own(size_t size);

}  // namespace detail

// 8-byte aligned; never null (std::bad_alloc). Inline: a parse cuts a
// piece per record, and the call cost as much as the cut.
[[gnu::malloc, gnu::returns_nonnull, gnu::assume_aligned(8)]] inline void* Alloc(size_t size) {
  using detail::Chunk;
  using detail::Header;
  if (size > detail::kLargest) return detail::Own(size);
  const size_t need = sizeof(Header) + (size + detail::kAlign - 1) / detail::kAlign * detail::kAlign;
  Chunk* c = detail::t_current;
  if (detail::Used(c->state) + need > detail::kChunkSize) c = detail::NextChunk();
  const size_t at = detail::Used(c->state);
  auto* h = reinterpret_cast<Header*>(reinterpret_cast<unsigned char*>(c) + at);
  c->state += need + detail::kOnePiece;
  // Under AddressSanitizer a piece's header stays poisoned but while it is
  // written or read here.
  ASAN_UNPOISON_MEMORY_REGION(h, sizeof(Header));
  *h = detail::MakeHeader(at, size);
  ASAN_POISON_MEMORY_REGION(h, sizeof(Header));
  ASAN_UNPOISON_MEMORY_REGION(h + 1, size);
  return h + 1;
}
// Null does nothing.
void Free(void* p);
// Chunks in use on this thread (live pieces, or the one being cut).
size_t ChunksForTesting();
// Empty chunks kept for reuse on this thread (at most 8).
size_t SpareChunksForTesting();
// Gives the kept empty chunks back to the heap.
void ReleaseSpareChunks();

}  // namespace pdintp_pool

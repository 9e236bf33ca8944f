#include "documentshare/qvx2_player/doc_share/pd_intp_pool.h"

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace pdintp_pool {
namespace {

using detail::Chunk;
using detail::Header;
using detail::kAlign;
using detail::kChunkSize;
using detail::t_current;

constexpr size_t kChunkHead = (sizeof(Chunk) + kAlign - 1) / kAlign * kAlign;

// Empty chunks kept for the next parse (a jump parses the whole index
// again right after the tree let go of the old interpreters); a few only,
// so that little memory stays held after a recording is closed.
constexpr size_t kSpares = 8;

thread_local size_t t_chunks = 0;
thread_local size_t t_spareCount = 0;
thread_local Chunk* t_spares = nullptr;
// Set when the thread's cutter is gone: nothing is kept from then on.
thread_local bool t_closing = false;

// Under AddressSanitizer everything of a chunk but its live pieces is
// poisoned, so a use after free or past the end is still reported.
void Poison(void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void Unpoison(void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }

void Release(Chunk* c) {
  c->state -= detail::kOnePiece;
  if (detail::Live(c->state) != 0) return;
  --t_chunks;
  if (t_spareCount < kSpares && !t_closing) {
    // Its pieces are poisoned already; only the chunk's head is not.
    c->next = t_spares;
    t_spares = c;
    ++t_spareCount;
    return;
  }
  Unpoison(c, kChunkSize);
  std::free(c);
}

void FreeSpares() {
  while (Chunk* c = t_spares) {
    t_spares = c->next;
    Unpoison(c, kChunkSize);
    std::free(c);
  }
  t_spareCount = 0;
}

Chunk* NewChunk() {
  ++t_chunks;
  if (Chunk* c = t_spares) {
    t_spares = c->next;
    --t_spareCount;
    return new (c) Chunk;
  }
  void* mem = std::aligned_alloc(kAlign, kChunkSize);
  if (mem == nullptr) {
    --t_chunks;
    throw std::bad_alloc();
  }
  Poison(static_cast<unsigned char*>(mem) + kChunkHead, kChunkSize - kChunkHead);
  return new (mem) Chunk;
}

// The closer, made with the thread's first chunk, gives the chunk being
// cut and the kept chunks back when the thread ends.
struct Closer {
  bool armed = false;
  ~Closer() {
    t_closing = true;
    if (t_current != &detail::g_none) Release(t_current);
    t_current = &detail::g_none;
    FreeSpares();
  }
};
thread_local Closer t_closer;

}  // namespace

namespace detail {

Chunk g_none{kChunkSize, nullptr};
constinit thread_local Chunk* t_current = &g_none;

Chunk* NextChunk() {
  Chunk* fresh = NewChunk();
  if (t_current != &g_none) {
    Release(t_current);
  } else {
    t_closer.armed = true;  // constructs it for this thread
  }
  fresh->state = kChunkHead | kOnePiece;
  t_current = fresh;
  return fresh;
}

void* Own(size_t size) {
  void* p = std::malloc(sizeof(Header) + size);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<Header*>(p) = MakeHeader(0, 0);
  return static_cast<Header*>(p) + 1;
}

}  // namespace detail

void Free(void* p) {
  if (p == nullptr) return;
  Header* h = static_cast<Header*>(p) - 1;
  Unpoison(h, sizeof(Header));
  const size_t offset = detail::HeaderOffset(*h);
  if (offset == 0) {
    std::free(h);
    return;
  }
  auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<unsigned char*>(h) - offset);
  const size_t size = detail::HeaderSize(*h);
  Poison(h, sizeof(Header));
  Poison(p, size);
  Release(c);
}

size_t ChunksForTesting() { return t_chunks; }
size_t SpareChunksForTesting() { return t_spareCount; }
void ReleaseSpareChunks() { FreeSpares(); }

}  // namespace pdintp_pool

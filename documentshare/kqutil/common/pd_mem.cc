/*
 * Hands out heap memory and builds owned copies of strings, data blocks and variants on top of it.
 * The copies get their memory from PDAllocMem, which counts calls in process-wide atomics and can
 * be told to refuse them, so an allocation failure can be provoked in the copying code. What a
 * copy returns belongs to the caller, who gives it back through PDFreeMem or one of the Clear
 * functions. The Copy functions overwrite their destination without freeing what it held.
 */
#include "documentshare/include/hmf/kq/pd_mem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

constexpr size_t kMaxBlock = size_t(1) << 31;

std::atomic<uint64_t> g_allocCalls{0};
std::atomic<size_t> g_allocLastSize{0};
std::atomic<bool> g_allocFailing{false};
std::atomic<uint64_t> g_allocFailFrom{0};

tagPDStrA NoStrA() { return tagPDStrA{0, nullptr}; }
tagPDStrW NoStrW() { return tagPDStrW{0, nullptr}; }

}  // namespace

void* PDAllocMem(size_t size) {
  // The count is taken before the checks, so refused calls count too. Adding 1 makes it one-based:
  // after a reset, PDAllocMemFailFrom(3) lets calls 1 and 2 through.
  const uint64_t call = g_allocCalls.fetch_add(1, std::memory_order_relaxed) + 1;
  g_allocLastSize.store(size, std::memory_order_relaxed);
  if (size >= kMaxBlock || g_allocFailing.load(std::memory_order_relaxed)) return nullptr;
  const uint64_t from = g_allocFailFrom.load(std::memory_order_relaxed);
  if (from != 0 && call >= from) return nullptr;
  return std::malloc(size);
}

PDAllocMemStats PDAllocMemGetStats() {
  return PDAllocMemStats{g_allocCalls.load(std::memory_order_relaxed),
                         g_allocLastSize.load(std::memory_order_relaxed)};
}

void PDAllocMemSetFailing(bool failing) {
  g_allocFailing.store(failing, std::memory_order_relaxed);
}

void PDAllocMemFailFrom(uint64_t n) { g_allocFailFrom.store(n, std::memory_order_relaxed); }

void PDAllocMemResetStats() {
  g_allocFailFrom.store(0, std::memory_order_relaxed);
  g_allocCalls.store(0, std::memory_order_relaxed);
  g_allocLastSize.store(0, std::memory_order_relaxed);
  g_allocFailing.store(false, std::memory_order_relaxed);
}

void* PDAllocMem0(size_t size) {
  void* p = PDAllocMem(size);
  if (p != nullptr && size > 0) std::memset(p, 0, size);
  return p;
}

void PDFreeMem(void* p) { std::free(p); }

// Resizing an existing block bypasses the call count and the forced failures; only the null case
// goes through PDAllocMem.
void* PDReallocMem(void* p, size_t size) {
  if (p == nullptr) return PDAllocMem(size);
  if (size >= kMaxBlock) return nullptr;
  // realloc(p, 0) would free p and answer null, which callers take as
  // "failed, old block still valid".
  return std::realloc(p, size == 0 ? 1 : size);
}

// Bypasses PDAllocMem, so neither its size limit nor its counters and forced failures apply.
void* PDCalloc(size_t count, size_t size) { return std::calloc(count, size); }

int PDZeroMem(void* p, size_t len) { return cs_memset_s(p, len, 0); }

void PDVdDataInit(tagPDVdData* v) {
  if (v == nullptr) return;
  v->size = 0;
  v->bytes = nullptr;
}

// Resetting after the free means that a second clear frees only null.
void PDVdDataClear(tagPDVdData* v) {
  if (v == nullptr) return;
  PDFreeMem(v->bytes);
  PDVdDataInit(v);
}

// Does not free dest's old bytes: PDVariantCopy calls it while dest still holds src's own pointer,
// and freeing that would destroy the source.
bool PDVdDataCopy(tagPDVdData* dest, const tagPDVdData* src) {
  if (dest == nullptr || src == nullptr) return false;
  if (src->bytes == nullptr || src->size == 0) {
    PDVdDataInit(dest);
    return true;
  }
  void* block = PDAllocMem(src->size);
  if (block == nullptr) {
    dest->size = 0;
    dest->bytes = nullptr;
    return false;
  }
  std::memcpy(block, src->bytes, src->size);
  dest->size = src->size;
  dest->bytes = static_cast<unsigned char*>(block);
  return true;
}

tagPDStrA clonePDStrinA(const tagPDStrA& s) {
  if (s.length == 0 || s.chars == nullptr) return NoStrA();
  return assignPDStringA(s.chars, s.length);
}

tagPDStrW clonePDStringW(const tagPDStrW& s) {
  if (s.length == 0 || s.units == nullptr) return NoStrW();
  // Widening before the addition keeps the largest 32-bit length from wrapping to 0 where size_t
  // has 64 bits. 3 units need 4 * 2 = 8 bytes.
  const size_t units = size_t(s.length) + 1;
  auto* block = static_cast<uint16_t*>(PDAllocMem(units * sizeof(uint16_t)));
  if (block == nullptr) return NoStrW();
  std::memcpy(block, s.units, size_t(s.length) * sizeof(uint16_t));
  block[s.length] = 0;
  return tagPDStrW{s.length, block};
}

// Copies exactly n bytes without looking for a terminator, so p must have n readable ones.
tagPDStrA assignPDStringA(const char* p, uint32_t n) {
  if (p == nullptr || n == 0) return NoStrA();
  auto* block = static_cast<char*>(PDAllocMem(size_t(n) + 1));
  if (block == nullptr) return NoStrA();
  std::memcpy(block, p, n);
  block[n] = 0;
  return tagPDStrA{n, block};
}

void PDVariantInit(tagPDVariantEx* v) {
  if (v != nullptr) std::memset(v, 0, sizeof(*v));
}

void PDVariantClear(tagPDVariantEx* v) {
  if (v == nullptr) return;
  switch (v->type) {
    case kPDVarStrA:
      PDFreeMem(v->strA.chars);
      break;
    case kPDVarData:
      PDFreeMem(v->data.bytes);
      break;
    case kPDVarStrW:
      PDFreeMem(v->strW.units);
      break;
    case kPDVarBlock:
      PDFreeMem(v->block.bytes);
      break;
    default:
      break;
  }
  PDVariantInit(v);
}

bool PDVariantCopy(tagPDVariantEx* dest, const tagPDVariantEx* src) {
  if (dest == nullptr || src == nullptr) return false;
  // Brings over the type and the plain values, but also src's pointers; the cases below must
  // replace those, or both variants would free the same block.
  std::memcpy(dest, src, sizeof(*dest));
  switch (src->type) {
    case kPDVarStrA:
      dest->strA = clonePDStrinA(src->strA);
      break;
    case kPDVarStrW:
      dest->strW = clonePDStringW(src->strW);
      break;
    case kPDVarData:
      if (!PDVdDataCopy(&dest->data, &src->data)) {
        dest->type = 0;
        return false;
      }
      break;
    case kPDVarBlock:
      // Dropped first so that an empty source block leaves no shared pointer in dest.
      dest->block.bytes = nullptr;
      if (src->block.size != 0 && src->block.bytes != nullptr) {
        void* copy = PDAllocMem(src->block.size);
        if (copy == nullptr) {
          dest->block.size = 0;
          return false;
        }
        std::memcpy(copy, src->block.bytes, src->block.size);
        dest->block.bytes = copy;
      }
      break;
    default:
      break;
  }
  return true;
}

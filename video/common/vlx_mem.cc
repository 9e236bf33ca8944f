/*
 * Pads a request, gets a raw block through the derived class and rounds its start up to the
 * alignment. Allocate() and Reallocate() both size a request through GetWantedSize().
 * CorrectMemPointer() derives the data pointer from m_pRaw, and Free() gives back m_pRaw, not the
 * aligned start.
 */
#include "video/common/vlx_mem.h"

#include <cstdint>
#include <cstdlib>

size_t GetAlignedSize(size_t size, size_t alignment) {
  if (alignment < 2 || size % alignment == 0) return size;
  return (size / alignment + 1) * alignment;
}

void* CorrectAlignedMemPointer(void* p, size_t alignment) {
  return reinterpret_cast<void*>(GetAlignedSize(reinterpret_cast<uintptr_t>(p), alignment));
}

size_t CVlxAlignedMem::GetWantedSize(size_t size) const {
  if (m_ulAlignment < 2) return size;
  // A size this close to the top would wrap round to a small block.
  if (size > SIZE_MAX - 2 * m_ulAlignment) return 0;
  // With alignment 16, size 100 becomes 16 + 112 = 128; a raw start 8 past a multiple loses 8 and
  // leaves 120, enough for the 112.
  return m_ulAlignment + GetAlignedSize(size, m_ulAlignment);
}

long CVlxAlignedMem::Estimate(size_t size) const {
  const size_t wanted = GetWantedSize(size);
  // A wanted 0 is a failure just for a nonzero size: with alignment below 2, a request of 0 needs
  // 0.
  if (wanted == 0 && size != 0) return -1;
  return static_cast<long>(m_ulAllocatedSize) - static_cast<long>(wanted);
}

void CVlxAlignedMem::CorrectMemPointer() { m_pData = CorrectAlignedMemPointer(m_pRaw, m_ulAlignment); }

bool CVlxAlignedMem::Allocate(size_t size) {
  Free();
  const size_t wanted = GetWantedSize(size);
  if (wanted == 0 && size != 0) return false;
  size_t allocated = 0;
  void* raw = DoAllocate(wanted, allocated);
  if (raw == nullptr) return false;
  m_pRaw = raw;
  m_ulAllocatedSize = allocated;
  m_ulDataSize = size;
  CorrectMemPointer();
  return true;
}

bool CVlxAlignedMem::Reallocate(size_t size) {
  // The null test matters for size 0 without alignment: Estimate() gives 0 on an empty object,
  // which looks like a fit.
  if (Estimate(size) < 0 || m_pRaw == nullptr) return Allocate(size);
  m_ulDataSize = size;
  CorrectMemPointer();
  return true;
}

void CVlxAlignedMem::Free() {
  if (m_pRaw != nullptr) DoFree(m_pRaw);
  m_pRaw = nullptr;
  m_ulAllocatedSize = 0;
  m_pData = nullptr;
  m_ulDataSize = 0;
}

// DoFree is the derived class's, gone by now: the derived destructor has
// freed the block already.
CVlxAlignedMem::~CVlxAlignedMem() = default;

CVlxHeapMem::~CVlxHeapMem() { Free(); }

void* CVlxHeapMem::DoAllocate(size_t size, size_t& allocated) {
  void* block = std::malloc(size);
  allocated = block != nullptr ? size : 0;
  return block;
}

void CVlxHeapMem::DoFree(void* block) { std::free(block); }

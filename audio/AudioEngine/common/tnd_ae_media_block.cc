/*
 * Wraps PCM buffers in counted objects and recycles both halves: the object's storage through a
 * locked free list, the sample buffer through m_MemPool. The constructor puts the read and write
 * positions at the buffer's start; a writer copies at the write position and then advances it, a
 * reader advances the read position behind it, and the destructor gives the buffer back by its
 * capacity. Reuse bypasses both lists while a keeper holds the only reference. A block that got no
 * buffer has zero capacity, which callers can detect through GetWriteSpace.
 */
#include "audio/AudioEngine/common/tnd_ae_media_block.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_poison.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"

namespace {

constexpr char kSource[] = "AudioEngine/src/common/TndAeMediaBlock";

// Storage for block objects, reused LIFO like the buffers. Never destroyed:
// blocks may die during static destruction.
struct SlotList {
  std::mutex mu;
  std::vector<void*> free;
};

alignas(16) const unsigned char kSilence[CTndAeMediaBlock::kPoolBlockSize] = {};

SlotList& Slots() {
  static SlotList* const slots = new SlotList;
  return *slots;
}

}  // namespace

CTndMemPool CTndAeMediaBlock::m_MemPool(CTndAeMediaBlock::kPoolBlockSize,
                                        CTndAeMediaBlock::kPoolBlockCount);

unsigned char* CTndAeMediaBlock::SilentFrame() { return const_cast<unsigned char*>(kSilence); }

void* CTndAeMediaBlock::operator new(size_t size) {
  if (size == sizeof(CTndAeMediaBlock)) {
    SlotList& s = Slots();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.free.empty()) {
      void* p = s.free.back();
      s.free.pop_back();
      TndAeUnpoison(p, size);
      return p;
    }
  }
  // At least a whole block, because operator delete lists whatever it is given and a later new
  // hands it out as a full slot.
  return ::operator new(sizeof(CTndAeMediaBlock) > size ? sizeof(CTndAeMediaBlock) : size);
}

// Only blocks themselves come here (nothing derives from them), so every
// slot has the block's size.
void CTndAeMediaBlock::operator delete(void* p) {
  if (p == nullptr) return;
  SlotList& s = Slots();
  // Must come before the slot is listed: from then on another thread may take and unpoison it, and
  // a late poison would hit a live block.
  TndAePoison(p, sizeof(CTndAeMediaBlock));
  std::lock_guard<std::mutex> lock(s.mu);
  s.free.push_back(p);
}

CTndAeMediaBlock::CTndAeMediaBlock(unsigned size) {
  std::memset(&m_WaveFormat, 0, sizeof m_WaveFormat);
  std::memset(&m_Property, 0, sizeof m_Property);
  std::memset(&m_QoEInfo, 0, sizeof m_QoEInfo);
  unsigned char* buffer = m_MemPool.Alloc(size);
  // With a null buffer all four stay null, so capacity and write space are 0 and a nonzero step is
  // refused.
  m_pBeginPtr = m_pReadPtr = m_pWritePtr = m_pEndPtr = buffer;
  if (buffer == nullptr) {
    TndAeAssertFailed(kSource, __LINE__, "m_pBeginPtr");
    return;
  }
  // A request for 960 bytes ends 12000 bytes on, one for 20000 ends at 20000. The destructor
  // derives the same figure for Free from the two pointers.
  m_pEndPtr = buffer + (size <= kPoolBlockSize ? kPoolBlockSize : size);
}

CTndAeMediaBlock* CTndAeMediaBlock::Reuse(CTndAeMediaBlock*& kept, unsigned size) {
  // Capacities must match exactly: a kept block of 20000 is not reused for 960 bytes, which call
  // for 12000. A kept block without a buffer has capacity 0 and never matches, so the next call
  // tries a new one. Old samples stay in a reused buffer.
  const size_t capacity = size <= kPoolBlockSize ? kPoolBlockSize : size;
  // Acquire: what the last other holder did before its Release is seen.
  if (kept != nullptr && kept->m_nRef.load(std::memory_order_acquire) == 1 && kept->GetCapacity() == capacity) {
    std::memset(&kept->m_WaveFormat, 0, sizeof kept->m_WaveFormat);
    std::memset(&kept->m_Property, 0, sizeof kept->m_Property);
    std::memset(&kept->m_QoEInfo, 0, sizeof kept->m_QoEInfo);
    kept->m_pReadPtr = kept->m_pWritePtr = kept->m_pBeginPtr;
    return kept;
  }
  if (kept != nullptr) kept->Release();
  kept = new CTndAeMediaBlock(size);
  // The keeper's reference, the one that the count of 1 tested above stands for.
  kept->AddRef();
  return kept;
}

CTndAeMediaBlock::~CTndAeMediaBlock() {
  const size_t capacity = GetCapacity();
  if (capacity == 0) {
    TndAeAssertFailed(kSource, __LINE__, "dwBlockSize");
    return;
  }
  m_MemPool.Free(m_pBeginPtr, static_cast<unsigned>(capacity));
}

int CTndAeMediaBlock::GetLeftLength() {
  if (m_pWritePtr < m_pReadPtr) {
    TndAeAssertFailed(kSource, __LINE__, "m_pWritePtr >= m_pReadPtr");
    return 0;
  }
  return static_cast<int>(m_pWritePtr - m_pReadPtr);
}

unsigned CTndAeMediaBlock::GetWriteSpace() {
  if (m_pEndPtr < m_pWritePtr) {
    TndAeAssertFailed(kSource, __LINE__, "m_pEndPtr >= m_pWritePtr");
    return 0;
  }
  return static_cast<unsigned>(m_pEndPtr - m_pWritePtr);
}

// Each check compares distances, never forms a pointer outside the buffer.
int CTndAeMediaBlock::AdvanceWritePtr(unsigned long aStep) {
  if (aStep > static_cast<size_t>(m_pEndPtr - m_pWritePtr)) {
    TndAeAssertFailed(kSource, __LINE__, "m_pEndPtr >= m_pWritePtr + aStep");
    return TNDAE_ERR_BLOCK_OVERRUN;
  }
  m_pWritePtr += aStep;
  return TNDAE_SUCCESS;
}

// Reading cannot pass what was written: with read at 200 and write at 1160, a step of 960 empties
// the block and 961 is refused.
int CTndAeMediaBlock::AdvanceReadPtr(unsigned long aStep) {
  if (aStep > static_cast<size_t>(m_pWritePtr - m_pReadPtr)) {
    TndAeAssertFailed(kSource, __LINE__, "m_pWritePtr >= m_pReadPtr + aStep");
    return TNDAE_ERR_BLOCK_OVERRUN;
  }
  m_pReadPtr += aStep;
  return TNDAE_SUCCESS;
}

// Makes bytes already read unread again, at most back to the buffer's start.
int CTndAeMediaBlock::BackwardReadPtr(unsigned long aStep) {
  if (aStep > static_cast<size_t>(m_pReadPtr - m_pBeginPtr)) {
    TndAeAssertFailed(kSource, __LINE__, "m_pReadPtr - aStep >= m_pBeginPtr");
    return TNDAE_ERR_BLOCK_OVERRUN;
  }
  m_pReadPtr -= aStep;
  return TNDAE_SUCCESS;
}

// Withdraws unread bytes only: the limit is the read position, not the buffer's start.
int CTndAeMediaBlock::BackwardWritePtr(unsigned long aStep) {
  if (aStep > static_cast<size_t>(m_pWritePtr - m_pReadPtr)) {
    TndAeAssertFailed(kSource, __LINE__, "m_pWritePtr - aStep >= m_pReadPtr");
    return TNDAE_ERR_BLOCK_OVERRUN;
  }
  m_pWritePtr -= aStep;
  return TNDAE_SUCCESS;
}

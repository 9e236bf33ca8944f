/*
 * Buffers move between the heap, the free list and the callers, with the vector's end as the top
 * of the stack. Construction fills the list, Alloc pops from it and tops it up when it is empty,
 * Free pushes back, and destruction releases what is on the list at that moment. A buffer is
 * poisoned while it is listed and unpoisoned while a caller holds it, over the whole block size
 * whatever size was asked for.
 */
#include "audio/AudioEngine/common/tnd_mem_pool.h"

#include <new>

#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_poison.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {
constexpr char kSource[] = "AudioEngine/src/common/TndAeMediaBlock";
using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;
}  // namespace

CTndMemPool::CTndMemPool(unsigned blockSize, unsigned count)
    : m_dwMaxBlockSize(blockSize), m_dwMemSize(count) {
  CreateMemPool();
}

CTndMemPool::~CTndMemPool() { DestroyMemPool(); }

int CTndMemPool::CreateMemPool() {
  if (m_dwMemSize == 0 || m_dwMaxBlockSize == 0) {
    TndAeAssertFailed(kSource, __LINE__, "m_dwMemSize && m_dwMaxBlockSize");
    return TNDAE_ERR_INVALID_PARAM;
  }
  Guard guard(m_Mutex);
  m_MemPool.reserve(m_dwMemSize);
  for (uint32_t i = 0; i < m_dwMemSize; ++i) {
    m_MemPool.push_back(new unsigned char[m_dwMaxBlockSize]);
    TndAePoison(m_MemPool.back(), m_dwMaxBlockSize);
  }
  return TNDAE_SUCCESS;
}

int CTndMemPool::DestroyMemPool() {
  Guard guard(m_Mutex);
  for (unsigned char* p : m_MemPool) {
    TndAeUnpoison(p, m_dwMaxBlockSize);
    delete[] p;
  }
  m_MemPool.clear();
  return TNDAE_SUCCESS;
}

unsigned char* CTndMemPool::Alloc(unsigned size) {
  if (size > m_dwMaxBlockSize) return new (std::nothrow) unsigned char[size];
  Guard guard(m_Mutex);
  if (m_MemPool.empty()) AddMemPoolItem(10);
  // Checked a second time because AddMemPoolItem skips allocations that fail and still returns
  // success.
  if (m_MemPool.empty()) {
    TndAeAssertFailed(kSource, __LINE__, "!m_MemPool.empty()");
    return nullptr;
  }
  unsigned char* p = m_MemPool.back();
  if (p == nullptr) {
    TndAeAssertFailed(kSource, __LINE__, "pRet");
    return nullptr;
  }
  m_MemPool.pop_back();
  TndAeUnpoison(p, m_dwMaxBlockSize);
  return p;
}

int CTndMemPool::AddMemPoolItem(unsigned count) {
  if (count == 0) {
    TndAeAssertFailed(kSource, __LINE__, "dwItemNumber");
    return TNDAE_ERR_INVALID_PARAM;
  }
  m_dwMemSize += count;
  for (unsigned i = 0; i < count; ++i) {
    unsigned char* p = new (std::nothrow) unsigned char[m_dwMaxBlockSize];
    if (p == nullptr) continue;
    TndAePoison(p, m_dwMaxBlockSize);
    m_MemPool.push_back(p);
  }
  return TNDAE_SUCCESS;
}

int CTndMemPool::Free(unsigned char* buffer, unsigned size) {
  if (buffer == nullptr) {
    TndAeAssertFailed(kSource, __LINE__, "pPointer");
    return TNDAE_ERR_NULL_POINTER;
  }
  // The size given here picks the path, so it must fall on the same side of the block size as in
  // Alloc: with blocks of 100 bytes, 80 goes back to the list and 200 to delete[].
  if (size > m_dwMaxBlockSize) {
    delete[] buffer;
    return TNDAE_SUCCESS;
  }
  // Poisoned before the push: once listed, another thread can pop the buffer, and poisoning it
  // then would hit its new holder.
  TndAePoison(buffer, m_dwMaxBlockSize);
  Guard guard(m_Mutex);
  m_MemPool.push_back(buffer);
  return TNDAE_SUCCESS;
}

size_t CTndMemPool::GetFreeCount() {
  Guard guard(m_Mutex);
  return m_MemPool.size();
}

// A pool of equal buffers (m_dwMaxBlockSize bytes) on a LIFO free list:
// the buffer freed last is handed out first. An empty pool grows by 10
// buffers; it never shrinks. Larger requests are plain heap arrays, taken
// and freed without the lock. Buffers handed out are not tracked.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/util/cm_mutex_thread_recursive.h"

class CTndMemPool {
 public:
  CTndMemPool(unsigned blockSize, unsigned count);
  CTndMemPool(const CTndMemPool&) = delete;
  CTndMemPool& operator=(const CTndMemPool&) = delete;
  ~CTndMemPool();

  int CreateMemPool();
  int DestroyMemPool();
  unsigned char* Alloc(unsigned size);
  // Takes no lock of its own: Alloc calls it holding the pool's lock.
  int AddMemPoolItem(unsigned count);
  int Free(unsigned char* buffer, unsigned size);

  // Buffers made so far, and those on the free list now.
  uint32_t GetMemSize() const { return m_dwMemSize; }
  size_t GetFreeCount();

 private:
  CCmMutexThreadRecursive m_Mutex;
  std::vector<unsigned char*> m_MemPool;
  uint32_t m_dwMaxBlockSize;
  uint32_t m_dwMemSize;
};

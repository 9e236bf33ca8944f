// Fixed-size blocks and the first-in first-out list of items that refer to
// them. The pool hands out blocks of its own size from a free list made at
// CreateMemPool (null once none is free) and plain arrays of any other
// size. The list keeps {length, time stamp, block} items in a ring sized
// for the pool, so queueing and taking items allocate nothing. Neither
// locks: the owner serialises access.
#pragma once

#include <cstdint>
#include <vector>

class CMmVlxSendController;

class CMmVlxMemPool {
 public:
  CMmVlxMemPool(unsigned long blockSize, unsigned long blockCount);
  ~CMmVlxMemPool();
  CMmVlxMemPool(const CMmVlxMemPool&) = delete;
  CMmVlxMemPool& operator=(const CMmVlxMemPool&) = delete;

  // Pre-allocates the blocks once; a zero size or count writes the
  // assertion line and allocates nothing. 0, or -1 for that case.
  int CreateMemPool();
  // Frees the blocks; blocks still handed out must not be used after it.
  void DestroyMemPool();
  void* Alloc(unsigned long size);
  // A null block only writes the assertion line.
  void Free(void* block, unsigned long size);

  unsigned long GetBlockSize() const { return m_dwMaxBlockSize; }
  unsigned long GetFreeCount() const { return static_cast<unsigned long>(m_FreeList.size()); }

 private:
  bool Owns(const void* block) const;

  unsigned long m_dwMaxBlockSize;
  unsigned long m_dwBlockCount;
  unsigned long m_dwMemSize;
  unsigned char* m_pStorage = nullptr;
  std::vector<void*> m_FreeList;
};

class CMmVlxDataBuff {
 public:
  struct DataItem {
    uint16_t wLength = 0;
    uint32_t dwTimeStamp = 0;
    unsigned char* pBlock = nullptr;
  };

  // The controller is not used.
  CMmVlxDataBuff(unsigned long blockSize, unsigned long blockCount, CMmVlxSendController* controller);
  ~CMmVlxDataBuff();  // ClearBuff
  CMmVlxDataBuff(const CMmVlxDataBuff&) = delete;
  CMmVlxDataBuff& operator=(const CMmVlxDataBuff&) = delete;

  int CreateMemPool() { return m_Pool.CreateMemPool(); }
  // A pool block, null when none is free.
  unsigned char* AllocBlock() { return static_cast<unsigned char*>(m_Pool.Alloc(m_Pool.GetBlockSize())); }
  void FreeBlock(unsigned char* block) { m_Pool.Free(block, m_Pool.GetBlockSize()); }

  // Appends at the tail; 0.
  int PushItem(const DataItem& item);
  // Removes the oldest item into item and gives 1; 0, item unchanged, when
  // the list is empty.
  int PopItem(DataItem& item);
  // Every queued block back to the pool, the list empty; 0.
  int DropAllPackets();
  // DropAllPackets, then the pool's blocks are destroyed; 0.
  int ClearBuff();

  unsigned long GetItemCount() const { return m_dwCount; }
  unsigned long GetFreeBlockCount() const { return m_Pool.GetFreeCount(); }

 private:
  CMmVlxMemPool m_Pool;
  std::vector<DataItem> m_Items;  // ring
  unsigned long m_dwHead = 0;
  unsigned long m_dwCount = 0;
};

// Fixed-size blocks and the first-in first-out list of items that refer to
// them. The pool hands out blocks of its own size from a free list made at
// CreateMemPool (null once none is free) and plain arrays of any other
// size. The list keeps {length, time stamp, block, priority} items in a
// ring sized for the pool, so queueing and taking items allocate nothing.
// With a send controller as owner the queue also sends against a byte
// budget (each packet costs its length + 27) and drops its least
// important packets; the padding queue sends its packets round and round
// and keeps them. Neither locks: the owner serialises access.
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
    uint16_t wPriority = 0;  // 0 most important .. 15
  };

  static constexpr unsigned long kPacketOverhead = 27;
  static constexpr unsigned long kDeliveryFailed = 0xFFFFFFFFul;

  // owner receives what DeliveryPackets sends; null for a plain queue.
  CMmVlxDataBuff(unsigned long blockSize, unsigned long blockCount, CMmVlxSendController* owner);
  virtual ~CMmVlxDataBuff();  // ClearBuff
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

  // Sends the oldest packets through the owner until one costs more than
  // what is left of budget (overdraft = the excess) or the queue is empty
  // (overdraft 0); the bytes accounted. A packet is never held back once
  // its turn comes.
  virtual unsigned long DeliveryPackets(unsigned long& overdraft, unsigned long budget, unsigned long now);
  // Every packet of the largest priority value above 0; with only
  // priority 0 queued, everything once the queue is 5 x the limit long.
  void DropSomePackets();
  void GetDropPriority(int& priority);

  unsigned long GetItemCount() const { return m_dwCount; }
  unsigned long GetFreeBlockCount() const { return m_Pool.GetFreeCount(); }
  unsigned long GetLimit() const { return m_dwLimit; }
  void SetLimit(unsigned long limit) { m_dwLimit = limit; }
  CMmVlxMemPool& Pool() { return m_Pool; }

 protected:
  DataItem& Front() { return m_Items[m_dwHead]; }
  // The oldest item moves to the tail, block and all.
  void Rotate();
  void Send(unsigned long now, const DataItem& item);

  CMmVlxSendController* m_pOwner;

 private:
  CMmVlxMemPool m_Pool;
  unsigned long m_dwLimit = 200;
  std::vector<DataItem> m_Items;  // ring
  unsigned long m_dwHead = 0;
  unsigned long m_dwCount = 0;
};

class CMmVlxPaddingDataBuff : public CMmVlxDataBuff {
 public:
  CMmVlxPaddingDataBuff(unsigned long blockSize, unsigned long blockCount, CMmVlxSendController* owner);
  ~CMmVlxPaddingDataBuff() override;
  // Round-robin over the queue, keeping every packet; nothing for an
  // empty queue or a budget of 0.
  unsigned long DeliveryPackets(unsigned long& overdraft, unsigned long budget, unsigned long now) override;
};

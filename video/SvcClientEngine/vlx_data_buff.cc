/*
 * Recycles fixed-size blocks and queues them for sending. A block goes from AllocBlock through
 * PushItem to DeliveryPackets, which hands it to the owner and then frees it or, in the padding
 * queue, keeps it. CreateMemPool has to run before AllocBlock, since an unfilled free list yields
 * null. A queued item carries the duty to free its block, and PopItem passes that duty to its
 * caller.
 */
#include "video/SvcClientEngine/vlx_data_buff.h"

#include "video/SvcClientEngine/vlx_send_controller.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {
constexpr const char* kModule = "client/SvcClientEngine/VlxDataBuff";
}  // namespace

CMmVlxMemPool::CMmVlxMemPool(unsigned long blockSize, unsigned long blockCount)
    : m_dwMaxBlockSize(blockSize), m_dwBlockCount(blockCount), m_dwMemSize(blockSize * blockCount) {}

CMmVlxMemPool::~CMmVlxMemPool() { DestroyMemPool(); }

int CMmVlxMemPool::CreateMemPool() {
  if (!(m_dwMemSize && m_dwMaxBlockSize)) {
    VLX_ASSERT_TRACE(kModule, "(m_dwMemSize && m_dwMaxBlockSize)");
    return -1;
  }
  if (m_pStorage != nullptr) return 0;
  m_pStorage = new unsigned char[m_dwMemSize];
  m_FreeList.clear();
  m_FreeList.reserve(m_dwBlockCount);
  // Handed out lowest first.
  for (unsigned long i = m_dwBlockCount; i > 0; --i) m_FreeList.push_back(m_pStorage + (i - 1) * m_dwMaxBlockSize);
  return 0;
}

void CMmVlxMemPool::DestroyMemPool() {
  m_FreeList.clear();
  delete[] m_pStorage;
  m_pStorage = nullptr;
}

bool CMmVlxMemPool::Owns(const void* block) const {
  const auto* p = static_cast<const unsigned char*>(block);
  return m_pStorage != nullptr && p >= m_pStorage && p < m_pStorage + m_dwMemSize;
}

void* CMmVlxMemPool::Alloc(unsigned long size) {
  // Only the exact block size comes from the pool; smaller requests go to the heap too, so Free
  // must be given the same size.
  if (size != m_dwMaxBlockSize) return new unsigned char[size];
  if (m_FreeList.empty()) return nullptr;
  void* block = m_FreeList.back();
  m_FreeList.pop_back();
  return block;
}

void CMmVlxMemPool::Free(void* block, unsigned long size) {
  if (block == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pPointer)");
    return;
  }
  // The address is checked as well as the size, because a queue may hold heap blocks, which
  // FreeBlock releases with the pool's size.
  if (size == m_dwMaxBlockSize && Owns(block)) {
    m_FreeList.push_back(block);
    return;
  }
  delete[] static_cast<unsigned char*>(block);
}

CMmVlxDataBuff::CMmVlxDataBuff(unsigned long blockSize, unsigned long blockCount, CMmVlxSendController* owner)
    : m_pOwner(owner), m_Pool(blockSize, blockCount), m_Items(blockCount > 0 ? blockCount : 1) {}

CMmVlxDataBuff::~CMmVlxDataBuff() { ClearBuff(); }

int CMmVlxDataBuff::PushItem(const DataItem& item) {
  if (m_dwCount == m_Items.size()) {
    // Only items of blocks from outside the pool can outgrow the ring.
    std::vector<DataItem> grown(m_Items.size() * 2);
    // Unwraps while copying: with 4 slots and head 3, slots 3, 0, 1, 2 become 0 to 3 of 8, and the
    // new item lands in 4.
    for (unsigned long i = 0; i < m_dwCount; ++i) grown[i] = m_Items[(m_dwHead + i) % m_Items.size()];
    m_Items.swap(grown);
    m_dwHead = 0;
  }
  m_Items[(m_dwHead + m_dwCount) % m_Items.size()] = item;
  ++m_dwCount;
  return 0;
}

int CMmVlxDataBuff::PopItem(DataItem& item) {
  if (m_dwCount == 0) return 0;
  item = m_Items[m_dwHead];
  m_dwHead = (m_dwHead + 1) % m_Items.size();
  --m_dwCount;
  return 1;
}

int CMmVlxDataBuff::DropAllPackets() {
  DataItem item;
  while (PopItem(item) == 1) {
    if (item.pBlock != nullptr) FreeBlock(item.pBlock);
  }
  m_dwHead = 0;
  return 0;
}

int CMmVlxDataBuff::ClearBuff() {
  // Queued blocks go back first: once the storage is gone, Owns fails and Free would pass a pool
  // address to delete[].
  DropAllPackets();
  m_Pool.DestroyMemPool();
  return 0;
}

void CMmVlxDataBuff::Rotate() {
  // Needs at least one item. With 4 slots, head 0 and 3 items, the item moves from slot 0 to slot
  // 3 and the head to 1.
  const DataItem item = m_Items[m_dwHead];
  m_dwHead = (m_dwHead + 1) % m_Items.size();
  m_Items[(m_dwHead + m_dwCount - 1) % m_Items.size()] = item;
}

void CMmVlxDataBuff::Send(unsigned long now, const DataItem& item) {
  if (m_pOwner != nullptr) m_pOwner->SmoothDelivery(now, item.pBlock, item.wLength);
}

unsigned long CMmVlxDataBuff::DeliveryPackets(unsigned long& overdraft, unsigned long budget, unsigned long now) {
  unsigned long total = 0;
  while (m_dwCount > 0) {
    DataItem item = Front();
    if (item.pBlock == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(_item.m_pData)");
      return kDeliveryFailed;
    }
    Send(now, item);
    PopItem(item);
    FreeBlock(item.pBlock);
    const unsigned long cost = item.wLength + kPacketOverhead;
    total += cost;
    // With a budget of 1000, two 500-byte packets cost 527 each: the first leaves 473, the second
    // overdraws by 54 and the total is 1054. A budget used up exactly still lets the next packet
    // go.
    if (cost > budget) {
      overdraft = cost - budget;
      return total;
    }
    budget -= cost;
  }
  overdraft = 0;
  return total;
}

void CMmVlxDataBuff::GetDropPriority(int& priority) {
  int m = 0;
  for (unsigned long i = 0; i < m_dwCount; ++i) {
    const int p = m_Items[(m_dwHead + i) % m_Items.size()].wPriority;
    if (p > m) m = p;
  }
  priority = m;
}

void CMmVlxDataBuff::DropSomePackets() {
  int m = 0;
  GetDropPriority(m);
  if (m > 0) {
    // Compact the ring in place, keeping the order of the others.
    unsigned long kept = 0, dropped = 0;
    for (unsigned long i = 0; i < m_dwCount; ++i) {
      DataItem& item = m_Items[(m_dwHead + i) % m_Items.size()];
      if (item.wPriority == m) {
        if (item.pBlock != nullptr) FreeBlock(item.pBlock);
        ++dropped;
        continue;
      }
      // kept never passes i, so no unread item is overwritten. Priorities 3, 0, 3, 1 leave 0, 1.
      m_Items[(m_dwHead + kept) % m_Items.size()] = item;
      ++kept;
    }
    m_dwCount = kept;
    if (dropped > 0)
      VLX_WARNING_TRACE("[Send Control] CMmVlxDataBuff::DropSomePackets, priorty= "
                        << m << ", drop_packet_num = " << dropped << ", m_DataBuff.size() = " << m_dwCount);
    return;
  }
  // With the default limit of 200, priority 0 packets stay until 1000 are queued.
  if (m_dwCount >= 5 * m_dwLimit) {
    DropAllPackets();
    VLX_WARNING_TRACE("[Send Control] CMmVlxDataBuff::DropSomePackets, full buffer size, m_DataBuff.size() ="
                      << m_dwCount);
  }
}

CMmVlxPaddingDataBuff::CMmVlxPaddingDataBuff(unsigned long blockSize, unsigned long blockCount,
                                             CMmVlxSendController* owner)
    : CMmVlxDataBuff(blockSize, blockCount, owner) {
  VLX_INFO_TRACE("CMmVlxPaddingDataBuff(), create!");
}

CMmVlxPaddingDataBuff::~CMmVlxPaddingDataBuff() { VLX_INFO_TRACE("CMmVlxPaddingDataBuff(), end!"); }

unsigned long CMmVlxPaddingDataBuff::DeliveryPackets(unsigned long& overdraft, unsigned long budget,
                                                     unsigned long now) {
  // Without this check an empty queue would read an unused slot, and a budget of 0 would still
  // send one packet.
  if (GetItemCount() == 0 || budget == 0) {
    overdraft = 0;
    return 0;
  }
  unsigned long total = 0;
  for (;;) {
    const DataItem item = Front();
    if (item.pBlock == nullptr) {
      VLX_ASSERT_TRACE(kModule, "(_item.m_pData)");
      // The error code takes the place of the byte count; the 32-bit cast stops sign extension
      // where unsigned long is wider.
      return static_cast<unsigned long>(static_cast<uint32_t>(VLX_E_POINTER));
    }
    Send(now, item);
    Rotate();
    // Each pass costs at least 27, so the loop ends. A single 100-byte packet against a budget of
    // 300 goes out three times: 381 bytes, overdraft 81.
    const unsigned long cost = item.wLength + kPacketOverhead;
    total += cost;
    if (cost > budget) {
      overdraft = cost - budget;
      return total;
    }
    budget -= cost;
  }
}

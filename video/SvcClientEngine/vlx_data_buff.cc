#include "video/SvcClientEngine/vlx_data_buff.h"

#include "video/common/vlx_trace.h"

namespace {
constexpr const char* kModule = "client/SvcClientEngine/MmVlxDataBuff";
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
  if (size == m_dwMaxBlockSize && Owns(block)) {
    m_FreeList.push_back(block);
    return;
  }
  delete[] static_cast<unsigned char*>(block);
}

CMmVlxDataBuff::CMmVlxDataBuff(unsigned long blockSize, unsigned long blockCount, CMmVlxSendController*)
    : m_Pool(blockSize, blockCount), m_Items(blockCount > 0 ? blockCount : 1) {}

CMmVlxDataBuff::~CMmVlxDataBuff() { ClearBuff(); }

int CMmVlxDataBuff::PushItem(const DataItem& item) {
  if (m_dwCount == m_Items.size()) {
    // Only items of blocks from outside the pool can outgrow the ring.
    std::vector<DataItem> grown(m_Items.size() * 2);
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
  DropAllPackets();
  m_Pool.DestroyMemPool();
  return 0;
}

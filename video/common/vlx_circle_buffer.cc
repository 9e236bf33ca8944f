/*
 * Stores each item by copying it into the node at the write position and then moving that position
 * on, while the reader copies out of the node at the read position and follows it round. Equal
 * positions mean an empty ring. InitialArray must have built the ring before anything can be
 * stored. Every store first lets DecreaseBuffer consider giving nodes back, and an item that meets
 * a full ring may make IncreaseBuffer add nodes and is then tried again.
 */
#include "video/common/vlx_circle_buffer.h"

#include <cstring>

#include "video/common/vlx_trace.h"

namespace {
constexpr int kGrowStep = 5;
constexpr int kShrinkStep = 5;
constexpr int kShrinkFreeNodes = 11;  // free nodes that count as "much free"
constexpr int kShrinkStores = 3000;
}  // namespace

CDirectArrayBase::CDirectArrayBase(unsigned long blockSize)
    : m_dwBlockSize(blockSize == 0 ? kDefaultBlockSize : blockSize) {}

CDirectArrayBase::~CDirectArrayBase() { RemoveAll(); }

CDirectArrayBase::Node* CDirectArrayBase::NewNode() {
  Node* node = new Node;
  node->pData = new unsigned char[m_dwBlockSize];
  return node;
}

void CDirectArrayBase::DeleteNode(Node* node) {
  delete[] node->pData;
  delete node;
}

// One node is kept empty so that a full ring differs from an empty one: 10 nodes hold at most 9
// items.
bool CDirectArrayBase::IsFull(Node* write) const {
  return write->pNext.load(std::memory_order_acquire) == m_pRead.load(std::memory_order_acquire);
}

int CDirectArrayBase::InitialArray(signed char growable, int count) {
  // A count of 10 or less is ignored and the present node count stands, with whatever earlier
  // growth or shrinking made of it.
  if (count > 10) m_nNodeCount = count;
  m_bGrowable = growable != 0;
  RemoveAll();
  Node* first = NewNode();
  Node* last = first;
  for (int i = 1; i < m_nNodeCount; ++i) {
    Node* node = NewNode();
    last->pNext.store(node, std::memory_order_relaxed);
    last = node;
  }
  last->pNext.store(first, std::memory_order_release);
  m_pRead.store(first, std::memory_order_release);
  m_pWrite.store(first, std::memory_order_release);
  return 1;
}

unsigned long CDirectArrayBase::Add(tagPacketElemNode& element) {
  // A null element stores nothing and must not grow the ring either.
  if (element.pData == nullptr) return 1;
  Node* write = m_pWrite.load(std::memory_order_relaxed);
  if (write != nullptr && !IsFull(write)) {
    if (element.dwLen > m_dwBlockSize) {
      VLX_WARNING_TRACE("data len is bigger than buffer");
      return 2;
    }
    DecreaseBuffer();
    write->dwType = element.dwType;
    if (element.dwLen > 0) std::memcpy(write->pData, element.pData, element.dwLen);
    write->dwLen = element.dwLen;
    write->dwRecvTime = element.dwRecvTime;
    // Counted before it is published, so the reader never takes the count
    // below what it has read.
    m_dwCount.fetch_add(1, std::memory_order_acq_rel);
    // The release store hands the filled node over: a reader that sees the new position also sees
    // the fields written above.
    m_pWrite.store(write->pNext.load(std::memory_order_relaxed), std::memory_order_release);
    return 0;
  }
  if (static_cast<unsigned long>(m_nNodeCount) < m_dwMaxCount && m_bGrowable) {
    // The new free nodes follow the write node, so the second call finds room and does not grow
    // again. With the limit at 500, 495 nodes become 500 and the next full ring refuses items.
    if (IncreaseBuffer(kGrowStep) != 0) return Add(element);
    VLX_WARNING_TRACE("IncreaseBuffer fail");
    return 3;
  }
  VLX_WARNING_TRACE("Circle buffer full!");
  return 1;
}

unsigned long CDirectArrayBase::Read(tagPacketElemNode& element) {
  if (element.pData == nullptr) return 0;
  Node* read = m_pRead.load(std::memory_order_relaxed);
  if (read == nullptr) {
    m_dwCount.store(0, std::memory_order_release);
    return 0;
  }
  if (read == m_pWrite.load(std::memory_order_acquire)) return 0;
  Node* next = read->pNext.load(std::memory_order_acquire);
  if (read->pData == nullptr) {
    m_pRead.store(next, std::memory_order_release);
    return 0;
  }
  // An item that does not fit stays in the ring and comes up again on the next call.
  if (read->dwLen > element.dwLen) {
    VLX_WARNING_TRACE("Read buffer len is shorter than data, m_pEnd->dwLen=" << read->dwLen
                                                                            << ",elem.dwLen=" << element.dwLen);
    return 0;
  }
  const unsigned long length = read->dwLen;
  if (length > 0) std::memcpy(element.pData, read->pData, length);
  element.dwType = read->dwType;
  element.dwRecvTime = read->dwRecvTime;
  m_dwCount.fetch_sub(1, std::memory_order_acq_rel);
  // This comes last: once the read position has moved, the producer may refill or free the node,
  // so everything needed from it is copied out before.
  m_pRead.store(next, std::memory_order_release);
  return length;
}

// The block pointer is good until the producer's next Add, which may refill or free the node if
// the reader has passed it by then.
bool CDirectArrayBase::PeekOldest(tagPacketElemNode& element) const {
  Node* read = m_pRead.load(std::memory_order_acquire);
  if (read == nullptr || read == m_pWrite.load(std::memory_order_acquire)) return false;
  element.dwType = read->dwType;
  element.pData = read->pData;
  element.dwLen = read->dwLen;
  element.dwRecvTime = read->dwRecvTime;
  return true;
}

int CDirectArrayBase::IncreaseBuffer(int count) {
  VLX_INFO_TRACE("IncreaseBuffer");
  if (count <= 0) return 0;
  Node* first = NewNode();
  Node* last = first;
  for (int i = 1; i < count; ++i) {
    Node* node = NewNode();
    last->pNext.store(node, std::memory_order_relaxed);
    last = node;
  }
  Node* write = m_pWrite.load(std::memory_order_relaxed);
  // Without a built ring there is nothing to link to, so the new chain is freed and 0 tells Add
  // that growth failed.
  if (write == nullptr) {
    for (Node* node = first; node != nullptr;) {
      Node* next = node->pNext.load(std::memory_order_relaxed);
      DeleteNode(node);
      node = next;
    }
    return 0;
  }
  // The new nodes go right after the write node, among the free ones.
  last->pNext.store(write->pNext.load(std::memory_order_relaxed), std::memory_order_relaxed);
  write->pNext.store(first, std::memory_order_release);
  m_nNodeCount += count;
  VLX_INFO_TRACE("IncreaseBuffer, LEN_OF_LIST = " << m_nNodeCount);
  return 1;
}

int CDirectArrayBase::DecreaseBuffer() {
  Node* write = m_pWrite.load(std::memory_order_relaxed);
  Node* read = m_pRead.load(std::memory_order_acquire);
  if (write == nullptr || read == nullptr || IsFull(write)) {
    m_nShrinkCount = 0;
    return 0;
  }
  // The reader only moves up to the write node, so what lies strictly
  // between the write node and the read node is free and the writer's alone.
  int free = 0;
  for (Node* node = write->pNext.load(std::memory_order_relaxed); node != read && free < kShrinkFreeNodes;
       node = node->pNext.load(std::memory_order_relaxed)) {
    ++free;
  }
  if (free < kShrinkFreeNodes) {
    m_nShrinkCount = 0;
    return 0;
  }
  // One store that finds fewer than 11 free nodes restarts the count. A shrink does not, so the
  // stores after it give back five more each while 11 are still free.
  if (++m_nShrinkCount < kShrinkStores) return 0;
  for (int i = 0; i < kShrinkStep; ++i) {
    Node* victim = write->pNext.load(std::memory_order_relaxed);
    if (victim == m_pRead.load(std::memory_order_acquire)) continue;
    write->pNext.store(victim->pNext.load(std::memory_order_relaxed), std::memory_order_release);
    DeleteNode(victim);
    --m_nNodeCount;
  }
  VLX_INFO_TRACE("DecreaseBuffer, LEN_OF_LIST = " << m_nNodeCount);
  return 1;
}

// The write node is deleted last because the loop needs it as its end mark. The node count is left
// alone, so InitialArray can rebuild at the same size.
int CDirectArrayBase::RemoveAll() {
  Node* write = m_pWrite.load(std::memory_order_relaxed);
  if (write != nullptr) {
    Node* node = write->pNext.load(std::memory_order_relaxed);
    while (node != write) {
      Node* next = node->pNext.load(std::memory_order_relaxed);
      DeleteNode(node);
      node = next;
    }
    DeleteNode(write);
  }
  m_pWrite.store(nullptr, std::memory_order_release);
  m_pRead.store(nullptr, std::memory_order_release);
  return 1;
}

void CDirectArrayBase::SetMaxCount(unsigned long maximum) {
  if (maximum < kMinMaxCount) {
    VLX_WARNING_TRACE("CDirectArrayBase::SetMaxCount,dwMaxCount=" << maximum << ",less than " << kMinMaxCount
                                                                  << ",set to " << kMinMaxCount);
    maximum = kMinMaxCount;
  }
  m_dwMaxCount = maximum;
}

// The queue between the thread that feeds a video listen channel and its
// data pump: a ring of nodes, each with its own block, that items are copied
// into and out of in arrival order. It grows by five nodes when full (up to
// the maximum node count) and gives back five free nodes at a time after a
// long stretch in which much of it stayed free.
//
// One producer (Add) and one consumer (Read), no lock between them. The
// producer alone moves the write node and changes the ring's shape, only
// among free nodes; the consumer alone moves the read node. Node links, the
// two positions and the stored count are atomics published with release and
// read with acquire, so neither side sees a half-written node. Building,
// RemoveAll and deletion need the consumer held off.
#pragma once

#include <atomic>
#include <cstdint>

enum : unsigned long {
  VLX_RTP = 0,
  VLX_ENCODED_FRAME = 1,
};

struct tagPacketElemNode {
  unsigned long dwType = 0;
  unsigned char* pData = nullptr;
  // On Add the octets to store; on Read the room at pData.
  unsigned long dwLen = 0;
  unsigned long dwRecvTime = 0;  // ms
};

class CDirectArrayBase {
 public:
  static constexpr unsigned long kDefaultBlockSize = 65536;
  static constexpr unsigned long kMinMaxCount = 500;

  // A block size of 0 means kDefaultBlockSize. Not built: InitialArray.
  explicit CDirectArrayBase(unsigned long blockSize);
  ~CDirectArrayBase();
  CDirectArrayBase(const CDirectArrayBase&) = delete;
  CDirectArrayBase& operator=(const CDirectArrayBase&) = delete;

  // Builds the ring anew with the node count (count when above 10); 1.
  int InitialArray(signed char growable, int count);
  // 0 stored; 1 full; 2 longer than a block; 3 the ring could not grow.
  unsigned long Add(tagPacketElemNode& element);
  // The octets read into element (with its kind and receive time), or 0.
  unsigned long Read(tagPacketElemNode& element);
  // Producer side: the oldest stored element's fields, its data left in
  // the ring (the producer never overwrites a node that holds data); false
  // when nothing is stored.
  bool PeekOldest(tagPacketElemNode& element) const;
  int IncreaseBuffer(int count);
  int DecreaseBuffer();
  int RemoveAll();
  void SetMaxCount(unsigned long maximum);

  unsigned long GetBlockSize() const { return m_dwBlockSize; }
  int GetNodeCount() const { return m_nNodeCount; }
  unsigned long GetCount() const { return m_dwCount.load(std::memory_order_acquire); }
  unsigned long GetMaxCount() const { return m_dwMaxCount; }

 private:
  struct Node {
    unsigned long dwType = 0;
    unsigned char* pData = nullptr;  // block of m_dwBlockSize octets, owned
    unsigned long dwLen = 0;
    unsigned long dwRecvTime = 0;
    std::atomic<Node*> pNext{nullptr};
  };

  Node* NewNode();
  static void DeleteNode(Node* node);
  bool IsFull(Node* write) const;

  std::atomic<Node*> m_pWrite{nullptr};
  std::atomic<Node*> m_pRead{nullptr};
  const unsigned long m_dwBlockSize;
  int m_nNodeCount = 10;
  std::atomic<unsigned long> m_dwCount{0};
  bool m_bGrowable = true;
  int m_nShrinkCount = 0;
  unsigned long m_dwMaxCount = kMinMaxCount;
};

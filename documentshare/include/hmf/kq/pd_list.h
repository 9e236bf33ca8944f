// The doubly linked list the document model's object and pointer lists
// (zpdf/pdcore/model/pd_ob_list.h) are made of, its nodes from blocks of
// blockSize nodes. A position
// is a node's address as unsigned long, 0 for none. The lists never own
// their elements. Positions passed in must be the list's own; GetHead and
// GetTail need a non-empty list.
#pragma once

#include <cstddef>
#include <cstdint>


// A block of nodes: the header (the next block) followed by the data.
struct CPlex {
  CPlex* pNext;

  // Null when the block cannot be allocated.
  static CPlex* Create(CPlex*& chain, size_t count, size_t elementSize);
  void* data() { return this + 1; }
  // Deletes this block and every block after it.
  void FreeDataChain();
};

namespace pdlist_detail {

// The one implementation behind both lists.
template <class E>
class CListT {
 public:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    E data;
  };

  explicit CListT(int blockSize) : m_nBlockSize(blockSize > 0 ? blockSize : 1) {}
  CListT(const CListT&) = delete;
  CListT& operator=(const CListT&) = delete;
  ~CListT() { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }

  E& GetHead() { return m_pNodeHead->data; }
  E GetHead() const { return m_pNodeHead->data; }
  E& GetTail() { return m_pNodeTail->data; }
  E GetTail() const { return m_pNodeTail->data; }
  unsigned long GetHeadPosition() const { return Pos(m_pNodeHead); }
  unsigned long GetTailPosition() const { return Pos(m_pNodeTail); }

  E& GetNext(unsigned long& pos) {
    CNode* node = Node(pos);
    pos = Pos(node->pNext);
    return node->data;
  }
  E& GetPrev(unsigned long& pos) {
    CNode* node = Node(pos);
    pos = Pos(node->pPrev);
    return node->data;
  }
  E& GetAt(unsigned long pos) { return Node(pos)->data; }
  void SetAt(unsigned long pos, E element) { Node(pos)->data = element; }

  // 0 when no node can be allocated.
  unsigned long AddHead(E element) {
    CNode* node = NewNode(nullptr, m_pNodeHead);
    if (node == nullptr) return 0;
    node->data = element;
    if (m_pNodeHead != nullptr) {
      m_pNodeHead->pPrev = node;
    } else {
      m_pNodeTail = node;
    }
    m_pNodeHead = node;
    return Pos(node);
  }
  unsigned long AddTail(E element) {
    CNode* node = NewNode(m_pNodeTail, nullptr);
    if (node == nullptr) return 0;
    node->data = element;
    if (m_pNodeTail != nullptr) {
      m_pNodeTail->pNext = node;
    } else {
      m_pNodeHead = node;
    }
    m_pNodeTail = node;
    return Pos(node);
  }
  // Counted, so that a list can be added to itself.
  void AddHead(const CListT& other) {
    CNode* n = other.m_pNodeTail;
    for (int left = other.m_nCount; left > 0; --left, n = n->pPrev) AddHead(n->data);
  }
  void AddTail(const CListT& other) {
    CNode* n = other.m_pNodeHead;
    for (int left = other.m_nCount; left > 0; --left, n = n->pNext) AddTail(n->data);
  }

  // Null on an empty list.
  E RemoveHead() {
    if (m_pNodeHead == nullptr) return E{};
    CNode* old = m_pNodeHead;
    E element = old->data;
    m_pNodeHead = old->pNext;
    if (m_pNodeHead != nullptr) {
      m_pNodeHead->pPrev = nullptr;
    } else {
      m_pNodeTail = nullptr;
    }
    FreeNode(old);
    return element;
  }
  E RemoveTail() {
    if (m_pNodeTail == nullptr) return E{};
    CNode* old = m_pNodeTail;
    E element = old->data;
    m_pNodeTail = old->pPrev;
    if (m_pNodeTail != nullptr) {
      m_pNodeTail->pNext = nullptr;
    } else {
      m_pNodeHead = nullptr;
    }
    FreeNode(old);
    return element;
  }

  unsigned long InsertBefore(unsigned long pos, E element) {
    if (pos == 0) return AddHead(element);
    CNode* old = Node(pos);
    CNode* node = NewNode(old->pPrev, old);
    if (node == nullptr) return 0;
    node->data = element;
    if (old->pPrev != nullptr) {
      old->pPrev->pNext = node;
    } else {
      m_pNodeHead = node;
    }
    old->pPrev = node;
    return Pos(node);
  }
  unsigned long InsertAfter(unsigned long pos, E element) {
    if (pos == 0) return AddTail(element);
    CNode* old = Node(pos);
    CNode* node = NewNode(old, old->pNext);
    if (node == nullptr) return 0;
    node->data = element;
    if (old->pNext != nullptr) {
      old->pNext->pPrev = node;
    } else {
      m_pNodeTail = node;
    }
    old->pNext = node;
    return Pos(node);
  }

  void RemoveAt(unsigned long pos) {
    CNode* old = Node(pos);
    if (old == m_pNodeHead) {
      m_pNodeHead = old->pNext;
    } else {
      old->pPrev->pNext = old->pNext;
    }
    if (old == m_pNodeTail) {
      m_pNodeTail = old->pPrev;
    } else {
      old->pNext->pPrev = old->pPrev;
    }
    FreeNode(old);
  }

  void RemoveAll() {
    m_pNodeHead = nullptr;
    m_pNodeTail = nullptr;
    m_nCount = 0;
    m_pNodeFree = nullptr;
    if (m_pBlocks != nullptr) m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
  }

  unsigned long FindIndex(int index) const {
    if (index < 0 || index >= m_nCount) return 0;
    CNode* n = m_pNodeHead;
    while (index-- > 0) n = n->pNext;
    return Pos(n);
  }

  unsigned long Find(E element, unsigned long after) const {
    CNode* n = after == 0 ? m_pNodeHead : Node(after)->pNext;
    for (; n != nullptr; n = n->pNext) {
      if (n->data == element) return Pos(n);
    }
    return 0;
  }

  // How many node blocks are held; for tests.
  int BlockCountForTesting() const {
    int blocks = 0;
    for (CPlex* p = m_pBlocks; p != nullptr; p = p->pNext) ++blocks;
    return blocks;
  }

 private:
  static unsigned long Pos(CNode* node) { return reinterpret_cast<unsigned long>(node); }
  static CNode* Node(unsigned long pos) { return reinterpret_cast<CNode*>(pos); }

  CNode* NewNode(CNode* prev, CNode* next) {
    if (m_pNodeFree == nullptr) {
      CPlex* block = CPlex::Create(m_pBlocks, static_cast<size_t>(m_nBlockSize), sizeof(CNode));
      if (block == nullptr) return nullptr;
      // Pushed last to first, so the block's first node is taken first.
      CNode* nodes = static_cast<CNode*>(block->data());
      for (int i = m_nBlockSize - 1; i >= 0; --i) {
        nodes[i].pNext = m_pNodeFree;
        m_pNodeFree = &nodes[i];
      }
    }
    CNode* node = m_pNodeFree;
    m_pNodeFree = node->pNext;
    node->pPrev = prev;
    node->pNext = next;
    node->data = E{};
    ++m_nCount;
    return node;
  }

  // An emptied list gives back its blocks.
  void FreeNode(CNode* node) {
    node->pNext = m_pNodeFree;
    m_pNodeFree = node;
    if (--m_nCount == 0) RemoveAll();
  }

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  int m_nCount = 0;
  CNode* m_pNodeFree = nullptr;
  CPlex* m_pBlocks = nullptr;
  int m_nBlockSize;
};

}  // namespace pdlist_detail


/*
 * Allocates raw element blocks behind a small link header, newest first, and frees a whole chain
 * at once.
 */
#include "documentshare/include/hmf/kq/pd_list.h"

#include <new>

CPlex* CPlex::Create(CPlex*& chain, size_t count, size_t elementSize) {
  // Dividing avoids a product that wraps round and yields too small a block.
  if (count == 0 || elementSize == 0 || count > (SIZE_MAX - sizeof(CPlex)) / elementSize) {
    return nullptr;
  }
  unsigned char* raw = new (std::nothrow) unsigned char[sizeof(CPlex) + count * elementSize];
  if (raw == nullptr) return nullptr;
  CPlex* block = new (raw) CPlex{chain};
  chain = block;
  return block;
}

void CPlex::FreeDataChain() {
  CPlex* p = this;
  while (p != nullptr) {
    // The link must be read before its block is freed.
    CPlex* next = p->pNext;
    delete[] reinterpret_cast<unsigned char*>(p);
    p = next;
  }
}

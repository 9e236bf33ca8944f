// File blocks into a receiver of a 128001-byte file: nothing is written
// outside the announced size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"

namespace {

// Keeps one file receiver for the whole run and hands it every input as a shared block, so bytes
// written by earlier inputs stay counted. The check therefore looks at how much one call adds, not
// at the total.
struct Node : CPDNodeBase {
  Node() : CPDNodeBase(nullptr) {}
};

CFileReceiving* Receiver() {
  static CFileReceiving* rx = [] {
    auto* node = new Node;
    PDFileInfo info(1, L"a.b", nullptr, 0);
    // One byte past 128000, so a block at that offset has room for a single byte.
    info.m_dwSize = 128001;
    info.m_dwFirstID = 100;
    info.m_dwEndID = 103;
    CPDUWriteArchive ar;
    info.Pack(ar);
    CPDCommPool* pool = node->GetDataTranser().GetCommPool(1);
    if (!pool->ReceiveFile(1, ar.GetFirst(), ar.GetFirst() + ar.GetSize())) std::abort();
    return pool->FindReceiver(1);
  }();
  return rx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFileReceiving* rx = Receiver();
  const unsigned long before = rx->GetWritten();
  ZU::CMemory block(data, static_cast<uint32_t>(size));
  CDataRequest request(nullptr);
  rx->OnSharedData(request, 100, block.GetHandle() ? static_cast<unsigned long>(*block.GetHandle()) : 0);
  // The subtraction is unsigned, so a count that went down would wrap to a huge value and abort
  // too.
  if (rx->GetWritten() - before > 128001) std::abort();
  return 0;
}

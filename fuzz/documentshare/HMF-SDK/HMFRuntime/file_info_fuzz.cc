// Packed file information: what unpacks must pack back to bytes that
// unpack to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PDFileInfo info;
  if (!info.Unpack(data, data + size)) return 0;
  CPDUWriteArchive ar;
  info.Pack(ar);
  PDFileInfo again;
  if (!again.Unpack(ar.GetFirst(), ar.GetFirst() + ar.GetSize())) std::abort();
  if (again.m_dwSize != info.m_dwSize || again.m_added != info.m_added ||
      again.m_dwFirstID != info.m_dwFirstID || again.m_dwEndID != info.m_dwEndID) {
    std::abort();
  }
  return 0;
}

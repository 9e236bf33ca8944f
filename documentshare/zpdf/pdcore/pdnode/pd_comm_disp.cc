/*
 * Builds the records that own a copy of received bytes and packs a share description for sending.
 * The constructors copy from a plain buffer or a memory-table block into the document engine's
 * allocator, and the destructors free that copy, so the caller's buffer need not outlive the
 * record.
 */
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"

#include <cstring>

#include "documentshare/include/hmf/kq/kq_memory_table.h"
#include "documentshare/include/hmf/kq/pd_mem.h"

namespace {

// A copy of size bytes from the document engine's allocator, or null.
unsigned char* CopyBytes(const unsigned char* data, unsigned long size) {
  if (data == nullptr || size == 0) return nullptr;
  auto* copy = static_cast<unsigned char*>(PDAllocMem(size));
  if (copy != nullptr) std::memcpy(copy, data, size);
  return copy;
}

}  // namespace

PDShareInfo::PDShareInfo(unsigned long id, unsigned long globalId, const unsigned char* data,
                         unsigned long size)
    : m_dwID(id), m_dwGlobalID(globalId) {
  m_pData = CopyBytes(data, size);
  // The size is set only once the copy exists, so a failed or empty copy reads as null with size 0
  // and Pack never reads past it.
  if (m_pData != nullptr) m_dwSize = size;
}

PDShareInfo::~PDShareInfo() { PDFreeMem(m_pData); }

void PDShareInfo::Release(int) { delete this; }

void PDShareInfo::Pack(CPDUWriteArchive& ar) const {
  ar << m_dwGlobalID;
  ar.WriteBlock(m_pData, m_dwSize);
}

CPDCommDispSharedData::CPDCommDispSharedData(unsigned long id, unsigned long memHandle)
    : CPDCommDisp(PD_DISP_SHAREDDATA), m_dwID(id) {
  uint32_t size = 0;
  if (memHandle == 0 || KQMemoryGetSize(static_cast<uint32_t>(memHandle), &size) != KQMEM_OK ||
      size == 0)
    return;
  auto* copy = static_cast<unsigned char*>(PDAllocMem(size));
  if (copy == nullptr) return;
  uint32_t n = size;
  if (KQMemoryRead(static_cast<uint32_t>(memHandle), 0, copy, &n) != KQMEM_OK) {
    PDFreeMem(copy);
    return;
  }
  // The members are set only after the read succeeds. An early return above leaves the record with
  // null data and size 0.
  m_pData = copy;
  m_dwSize = size;
}

CPDCommDispSharedData::CPDCommDispSharedData(unsigned long id, const unsigned char* data,
                                             unsigned long size)
    : CPDCommDisp(PD_DISP_SHAREDDATA), m_dwID(id) {
  m_pData = CopyBytes(data, size);
  if (m_pData != nullptr) m_dwSize = size;
}

CPDCommDispSharedData::~CPDCommDispSharedData() { PDFreeMem(m_pData); }

/*
 * Stores a clip as one byte, one 32-bit value and a counted block of bytes, and writes the same
 * layout back. The clip object owns its block: SetData frees the old one, the destructor the last
 * one. Reading checks the size field before it replaces anything.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_sound_video.h"

#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"

CPDClipObject::~CPDClipObject() { PDFreeMem(m_pData); }

// The held block is freed first, so data must not be that same block.
void CPDClipObject::SetData(unsigned char* data, uint32_t size) {
  PDFreeMem(m_pData);
  m_pData = data;
  m_nDataSize = size;
}

bool CPDClipObject::ReadCoreData_Early(CPDArchive& ar) {
  unsigned char a = 0;
  uint32_t b = 0, size = 0;
  ar >> a >> b >> size;
  if (ar.HasReadError() || !pdobj::Fits(ar, size)) return false;
  SetValues(a, b);
  if (size == 0) {
    SetData(nullptr, 0);
    return true;
  }
  auto* block = static_cast<unsigned char*>(PDAllocMem(size));
  SetData(block, size);
  if (block != nullptr) ar.ReadExact(block, size);
  return true;
}

bool CPDClipObject::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_byValueA << static_cast<unsigned int>(m_nValueB) << static_cast<unsigned int>(m_nDataSize);
  if (m_pData != nullptr && m_nDataSize != 0) ar.Write(m_pData, m_nDataSize);
  return true;
}

int CPDClipObject::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDClipObject*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  if (m_byValueA != o->m_byValueA || m_nValueB != o->m_nValueB || m_nDataSize != o->m_nDataSize ||
      (m_pData == nullptr) != (o->m_pData == nullptr)) {
    return 0;
  }
  // Sizes are known to be equal here, so one length serves both blocks.
  return m_pData == nullptr || std::memcmp(m_pData, o->m_pData, m_nDataSize) == 0 ? 1 : 0;
}

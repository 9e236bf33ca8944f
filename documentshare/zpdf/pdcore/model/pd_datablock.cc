#include "documentshare/zpdf/pdcore/model/pd_datablock.h"

#include <algorithm>

#include "documentshare/include/hmf/kq/kq_memory_table.h"

CPDDataBlock::~CPDDataBlock() {
  Release();
  m_byRecordFlag = 0;
}

CPDDataBlock& CPDDataBlock::operator=(const CPDDataBlock& other) {
  m_byRecordFlag = other.m_byRecordFlag;
  m_dwGroupID = other.m_dwGroupID;
  m_dwID = other.m_dwID;
  m_dwHandle = other.m_dwHandle;
  return *this;
}

int CPDDataBlock::Alloc(unsigned long size) {
  Release();
  uint32_t handle = 0;
  if (size > KQMEM_MAX_BLOCK || KQMemoryAlloc(static_cast<uint32_t>(size), &handle) != KQMEM_OK) {
    m_dwHandle = 0;
    return 1;
  }
  m_dwHandle = handle;
  return 0;
}

int CPDDataBlock::Release() {
  if (m_dwHandle == 0) {
    m_dwID = 0;
    return 1;
  }
  KQMemoryRelease(m_dwHandle);
  m_dwHandle = 0;
  return 0;
}

int CPDDataBlock::FromHandle(unsigned long handle) {
  m_dwHandle = static_cast<uint32_t>(handle);
  return AddRef();
}

int CPDDataBlock::AddRef() {
  if (m_dwHandle == 0) return 1;
  KQMemoryAddRef(m_dwHandle);
  return 0;
}

unsigned long CPDDataBlock::GetSize() const {
  uint32_t size = 0;
  if (m_dwHandle == 0 || KQMemoryGetSize(m_dwHandle, &size) != KQMEM_OK) return 0;
  return size;
}

unsigned long CPDDataBlock::Write(unsigned long offset, const void* data, unsigned long length) {
  if (m_dwHandle == 0 || offset > UINT32_MAX || length > UINT32_MAX) return 0;
  const uint32_t n = static_cast<uint32_t>(length);
  return KQMemoryWrite(m_dwHandle, static_cast<uint32_t>(offset), data, &n) == KQMEM_OK ? length : 0;
}

unsigned long CPDDataBlock::Read(unsigned long offset, void* data, unsigned long length) {
  if (m_dwHandle == 0 || offset > UINT32_MAX || length > UINT32_MAX) return 0;
  const uint32_t n = static_cast<uint32_t>(length);
  return KQMemoryRead(m_dwHandle, static_cast<uint32_t>(offset), data, &n) == KQMEM_OK ? length : 0;
}

bool CPDDataBlock::SerializeTo(CPDArchive& ar) {
  if (m_dwHandle == 0) {
    ar << static_cast<unsigned int>(0);
    return false;
  }
  const uint32_t size = static_cast<uint32_t>(GetSize());
  ar << size;
  // Copied out in pieces: no second copy of the whole block.
  unsigned char chunk[16384];
  for (uint32_t at = 0; at < size;) {
    const uint32_t n = std::min<uint32_t>(sizeof chunk, size - at);
    if (Read(at, chunk, n) != n) return false;
    if (ar.Write(chunk, n) != static_cast<long>(n)) return false;
    at += n;
  }
  return true;
}

bool CPDDataBlock::SerializeFrom(CPDArchive& ar) {
  Release();  // a held reference is given back, not leaked
  m_dwID = 0;
  uint32_t n = 0;
  if (!ar.ReadExact(&n, 4)) return false;
  if constexpr (std::endian::native == std::endian::big) ar.Swap(&n, 4);
  if (n == 0) return false;
  // A length beyond the bytes there is refused; nothing is taken.
  if (n > static_cast<unsigned long>(ar.GetReadableSize())) {
    ar.SetReadError(true);
    return false;
  }
  if (Alloc(n) != 0) {
    ar.Seek(CPDArchive::PDSeekCurrent, static_cast<long>(n));  // stay in step
    return false;
  }
  unsigned char chunk[16384];
  for (uint32_t at = 0; at < n;) {
    const uint32_t k = std::min<uint32_t>(sizeof chunk, n - at);
    if (!ar.ReadExact(chunk, k) || Write(at, chunk, k) != k) {
      Release();
      return false;
    }
    at += k;
  }
  return true;
}

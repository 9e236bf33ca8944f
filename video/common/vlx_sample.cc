#include "video/common/vlx_sample.h"

CVlxSample::~CVlxSample() { delete m_pHeap; }

long CVlxSample::AddRef() {
  CVlxMutexGuardT<CVlxMutex> guard(m_Lock);
  return ++m_lRefCount;
}

long CVlxSample::Release() {
  long count;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_Lock);
    // Already free: a second entry on the free list would hand the sample
    // out twice.
    if (m_lRefCount <= 0) return 0;
    count = --m_lRefCount;
  }
  if (count != 0) return count;
  m_dwSize = 0;
  if (m_pAllocator != nullptr) m_pAllocator->ReleaseSample(this);
  return 0;
}

bool CVlxSample::Resize(unsigned long size) {
  if (m_pHeap == nullptr) m_pHeap = new CVlxHeapMem(0);
  m_dwSize = 0;
  if (!m_pHeap->Reallocate(size)) return false;
  m_dwSize = size;
  m_pData = static_cast<unsigned char*>(m_pHeap->GetData());
  return true;
}

int CVlxSample::SetPointer(unsigned char* p) {
  if (p == nullptr || m_pHeap == nullptr) return 0;
  auto* begin = static_cast<unsigned char*>(m_pHeap->GetData());
  if (begin != nullptr && p >= begin && p <= begin + m_pHeap->GetDataSize()) m_pData = p;
  return 0;
}

int CVlxSample::SetSize(unsigned long size) {
  if (m_pHeap != nullptr) {
    if (size > m_pHeap->GetDataSize()) return 0;
    m_dwSize = size;
    return 1;
  }
  if (size != 0) return 0;
  m_dwSize = 0;
  return 1;
}

void CVlxSampleAllocator::CVlxSampleList::Remove(CVlxSample* sample) {
  for (CVlxSample** link = &m_pFirst; *link != nullptr; link = &(*link)->m_pNext) {
    if (*link == sample) {
      *link = sample->m_pNext;
      sample->m_pNext = nullptr;
      --m_nCount;
      return;
    }
  }
}

CVlxSample* CVlxSampleAllocator::GetSample(unsigned long size) {
  CVlxSample* sample = nullptr;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_Lock);
    sample = m_List.m_pFirst;
    if (sample != nullptr) {
      m_List.m_pFirst = sample->m_pNext;
      sample->m_pNext = nullptr;
      --m_List.m_nCount;
    }
  }
  if (sample == nullptr) sample = new CVlxSample(this);
  {
    CVlxMutexGuardT<CVlxMutex> guard(sample->m_Lock);
    sample->m_lRefCount = 1;
  }
  if (sample->Resize(size)) return sample;
  sample->Release();
  return nullptr;
}

void CVlxSampleAllocator::ReleaseSample(CVlxSample* sample) {
  if (sample == nullptr) return;
  CVlxMutexGuardT<CVlxMutex> guard(m_Lock);
  sample->m_pNext = m_List.m_pFirst;
  m_List.m_pFirst = sample;
  ++m_List.m_nCount;
}

void CVlxSampleAllocator::Free() {
  for (;;) {
    CVlxSample* sample;
    {
      CVlxMutexGuardT<CVlxMutex> guard(m_Lock);
      sample = m_List.m_pFirst;
      if (sample == nullptr) return;
      m_List.m_pFirst = sample->m_pNext;
      --m_List.m_nCount;
    }
    delete sample;
  }
}

int CVlxSampleAllocator::GetFreeCount() {
  CVlxMutexGuardT<CVlxMutex> guard(m_Lock);
  return m_List.m_nCount;
}

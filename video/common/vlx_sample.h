// Reference-counted byte buffers that go back to their allocator's free
// list, block kept, when their last reference goes: the listen channel's
// layer sample pool. Free samples are reused last in, first out; only Free()
// (and the allocator's destructor) deletes them.
#pragma once

#include "video/common/vlx_mem.h"
#include "video/common/vlx_mutex.h"

class CVlxSampleAllocator;

class CVlxSample {
 public:
  explicit CVlxSample(CVlxSampleAllocator* allocator) : m_pAllocator(allocator) {}
  virtual ~CVlxSample();
  CVlxSample(const CVlxSample&) = delete;
  CVlxSample& operator=(const CVlxSample&) = delete;

  long AddRef();
  // The new count; 0 when the sample went back to its allocator. A release
  // of a sample that is already free does nothing.
  long Release();
  // At least size valid octets; the block grows (contents not kept) only
  // when it is too small.
  bool Resize(unsigned long size);

  unsigned long GetSize() const { return m_dwSize; }
  unsigned char* GetPointer() const { return m_pData; }
  // Moves the data pointer within the block; other pointers change nothing.
  int SetPointer(unsigned char* p);
  // 1 when size fits the block (only 0 without one), else 0.
  int SetSize(unsigned long size);

 private:
  friend class CVlxSampleAllocator;

  unsigned char* m_pData = nullptr;
  unsigned long m_dwSize = 0;
  long m_lRefCount = 0;
  CVlxHeapMem* m_pHeap = nullptr;
  CVlxSample* m_pNext = nullptr;
  CVlxSampleAllocator* m_pAllocator;
  CVlxMutex m_Lock;
};

class CVlxSampleAllocator {
 public:
  struct CVlxSampleList {
    CVlxSample* m_pFirst = nullptr;
    int m_nCount = 0;
    // Unlinks sample when it is on the list; takes no lock.
    void Remove(CVlxSample* sample);
  };

  CVlxSampleAllocator() = default;
  ~CVlxSampleAllocator() { Free(); }
  CVlxSampleAllocator(const CVlxSampleAllocator&) = delete;
  CVlxSampleAllocator& operator=(const CVlxSampleAllocator&) = delete;

  // One reference, at least size valid octets; null when no block is had.
  CVlxSample* GetSample(unsigned long size);
  void ReleaseSample(CVlxSample* sample);
  void Free();

  int GetFreeCount();

 private:
  CVlxSampleList m_List;
  CVlxMutex m_Lock;
};

// Memory blocks whose usable start is aligned. A request of size octets
// takes one whole alignment unit of slack (alignment + size rounded up), so
// the aligned start always fits; alignments below 2 take none. No lock: the
// owner serialises access.
#pragma once

#include <cstddef>

// Size rounded up to a multiple of alignment (alignment >= 2), else size.
size_t GetAlignedSize(size_t size, size_t alignment);
void* CorrectAlignedMemPointer(void* p, size_t alignment);

class CVlxMem {
 public:
  virtual ~CVlxMem() = default;
};

class CVlxAlignedMem : public CVlxMem {
 public:
  // Keeps the block (and its contents) when size still fits, else the
  // result of Allocate(size), which keeps nothing.
  virtual bool Reallocate(size_t size);
  virtual void Free();
  // A new block; false, with the block left empty, when none is had.
  virtual bool Allocate(size_t size);
  ~CVlxAlignedMem() override;

  // Spare octets after a request of size; negative when it does not fit.
  long Estimate(size_t size) const;
  // 0 when the size cannot be represented.
  size_t GetWantedSize(size_t size) const;
  size_t GetAllocatedSize() const { return m_ulAllocatedSize; }
  size_t GetDataSize() const { return m_ulDataSize; }
  void* GetData() const { return m_pData; }
  void* GetRaw() const { return m_pRaw; }
  void CorrectMemPointer();
  void PrepareMemChecking() {}
  int Check() const { return 0; }

 protected:
  explicit CVlxAlignedMem(size_t alignment) : m_ulAlignment(alignment) {}
  virtual void* DoAllocate(size_t size, size_t& allocated) = 0;
  virtual void DoFree(void* block) = 0;

  void* m_pData = nullptr;
  size_t m_ulDataSize = 0;
  size_t m_ulAllocatedSize = 0;
  const size_t m_ulAlignment;
  void* m_pRaw = nullptr;
};

// Raw blocks from the system heap.
class CVlxHeapMem : public CVlxAlignedMem {
 public:
  explicit CVlxHeapMem(size_t alignment) : CVlxAlignedMem(alignment) {}
  ~CVlxHeapMem() override;

 protected:
  void* DoAllocate(size_t size, size_t& allocated) override;
  void DoFree(void* block) override;
};

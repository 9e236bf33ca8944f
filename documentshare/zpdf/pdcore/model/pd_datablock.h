// One block of shared data (a page's content, a sharing-object table, a
// cached object) in a reference-counted block of the memory-block table,
// with the session's entity id, the document's group id and the recorder's
// flag. Stored as a 32-bit length and the bytes.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDDataBlock : public CPDObject {
 public:
  CPDDataBlock() = default;
  explicit CPDDataBlock(unsigned long size) { Alloc(size); }
  ~CPDDataBlock() override;
  // Copies the fields and the handle without a reference: the caller
  // releases its old handle before and calls AddRef after.
  CPDDataBlock& operator=(const CPDDataBlock& other);
  CPDDataBlock(const CPDDataBlock&) = delete;

  // Virtual slots after those of CPDObject. True on success.
  virtual bool SerializeTo(CPDArchive& ar);
  virtual bool SerializeFrom(CPDArchive& ar);

  // 0 on success, 1 on failure.
  int Alloc(unsigned long size);
  int Release();
  int FromHandle(unsigned long handle);
  int AddRef();

  // Bytes copied: length, or 0 without a handle or for a range outside
  // the block (nothing is copied then).
  unsigned long Write(unsigned long offset, const void* data, unsigned long length);
  unsigned long Read(unsigned long offset, void* data, unsigned long length);

  unsigned long GetSize() const;
  unsigned long GetHandle() const { return m_dwHandle; }
  unsigned long GetID() const { return m_dwID; }
  void SetID(unsigned long id) { m_dwID = static_cast<uint32_t>(id); }
  unsigned long GetGroupID() const { return m_dwGroupID; }
  void SetGroupID(unsigned long id) { m_dwGroupID = static_cast<uint32_t>(id); }
  unsigned char GetQVX2RecordFlag() const { return m_byRecordFlag; }
  void SetQVX2RecordFlag(unsigned char flag) { m_byRecordFlag = flag; }
  bool operator!() const { return m_dwHandle == 0; }
  bool IsUniversal() const { return m_dwHandle != 0 && m_dwID != 0; }

 private:
  unsigned char m_byRecordFlag = 0;
  uint32_t m_dwGroupID = 0;
  uint32_t m_dwID = 0;
  uint32_t m_dwHandle = 0;
};
